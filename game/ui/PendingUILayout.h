#pragma once
// pending: the control classes of the common UI control framework that the
// game flow's layouts are built on: ICmnControl (a control with a parent,
// a shown flag and its registration with the control manager), CCmnLayout
// (a control with named animations) and CUILayout (a layout loaded from
// its layout file with its part table). The real framework loads the
// layout file, draws the panes, plays the animations over frames and hands
// registered controls their input. Until it exists a layout keeps what the
// callers set and ask: its layout name, position, parent, shown flag,
// registration, the animations asked for and the parts bound; creation
// succeeds, an animation plays in no time (never "playing"), and nothing
// is drawn. The white screen cover (CCmnColorOut) keeps its corner colour.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ICmnControl {
public:
    ICmnControl() = default;
    virtual ~ICmnControl() = default;
    ICmnControl(const ICmnControl&) = delete;
    ICmnControl& operator=(const ICmnControl&) = delete;

    // Per-frame steps of the control manager.
    virtual void Update() {}
    virtual void UpdateAnime() {}
    // Takes the control down: unregistered, members reset.
    virtual void Terminate()
    {
        Unregister();
        ResetMembers();
    }
    virtual void ResetMembers() {}
    virtual void Register() { m_bRegistered = true; }
    virtual void Unregister() { m_bRegistered = false; }

    void SetParent(ICmnControl* pParent) { m_pParent = pParent; }
    ICmnControl* GetParent() const { return m_pParent; }
    void SetPosition(std::int32_t nX, std::int32_t nY)
    {
        m_nX = nX;
        m_nY = nY;
    }
    std::int32_t GetX() const { return m_nX; }
    std::int32_t GetY() const { return m_nY; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsVisible() const { return m_bVisible; }
    // Shown with all its parents.
    bool IsShown() const;
    bool IsRegistered() const { return m_bRegistered; }

private:
    ICmnControl* m_pParent = nullptr;
    std::int32_t m_nX = 0;
    std::int32_t m_nY = 0;
    bool m_bVisible = true;
    bool m_bRegistered = false;
};

class CCmnLayout : public ICmnControl {
public:
    // Plays the named animation (loop mode 0: once).
    void PlayAnime(const char* pszName, std::int32_t nLoopMode, float fValue);
    void StopAnimes() { ++m_nStops; }
    // The animations asked for, in order, and how often all were stopped.
    const std::vector<std::string>& GetPlayedAnimes() const { return m_played; }
    std::int32_t GetStopCount() const { return m_nStops; }

protected:
    std::vector<std::string> m_played;
    std::int32_t m_nStops = 0;
};

// What the stand-in records of a part's texture: its kind and id (0, 0
// when none was set).
struct SPartTexture {
    std::int32_t m_nKind = 0;
    std::int32_t m_nId = 0;
};

class CUILayout : public CCmnLayout {
public:
    // Loads the layout file and its part table at a position under a
    // parent; a null name makes an empty layout. True.
    bool Create(std::int32_t nX, std::int32_t nY, ICmnControl* pParent, const char* pszLayoutName);
    void PlayAnimeFromStart(const char* pszName) { PlayAnime(pszName, 0, 1.0f); }
    void PlayStateAnime(std::int32_t nRow, const char* pszName, std::int32_t nLoop, float fValue,
                        float fSpeed);
    // True while the named animation runs; the stand-in plays none.
    bool IsAnimePlaying(const char* pszName) const;
    // Shows a child layout inside this one (the child is not owned).
    void ShowChildLayout(bool bShow, ICmnControl* pChild);

    const std::string& GetLayoutName() const { return m_szLayoutName; }
    bool IsCreated() const { return m_bCreated; }

    // The part table as far as the stand-in keeps it.
    void SetPartTexture(std::int32_t nPart, const SPartTexture& texture)
    {
        m_parts[nPart].m_texture = texture;
    }
    SPartTexture GetPartTexture(std::int32_t nPart) const;
    void BindPart(std::int32_t nPart, ICmnControl* pControl) { m_parts[nPart].m_pBound = pControl; }
    ICmnControl* GetBoundControl(std::int32_t nPart) const;
    // Colours a part with a colour of the colour table (0: none set).
    void SetPartColor(std::int32_t nPart, std::int32_t nColourId) { m_parts[nPart].m_nColourId = nColourId; }
    std::int32_t GetPartColor(std::int32_t nPart) const;

private:
    struct SPart {
        SPartTexture m_texture;
        ICmnControl* m_pBound = nullptr;
        std::int32_t m_nColourId = 0;
    };
    std::string m_szLayoutName;
    bool m_bCreated = false;
    std::map<std::int32_t, SPart> m_parts;
};

// A part of a layout's part table (1-based as the layout files number
// them) and what can be done with it.
struct SPartSize {
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
};
SPartSize GetPartSize(const CUILayout& layout, std::int32_t nPart);
// Binds a control to a part (the control follows the part's place).
void BindControlToPart(CUILayout& layout, std::int32_t nPart, ICmnControl* pControl, std::int32_t nKind);
// Shows texture id nId of kind nKind (2: a person's picture) on a part.
void SetPartTextureById(CUILayout& layout, std::int32_t nPart, std::int32_t nKind, std::int32_t nId);
SPartTexture GetPartTexture(const CUILayout& layout, std::int32_t nPart);
// The control bound to a part, or null.
ICmnControl* GetBoundControl(const CUILayout& layout, std::int32_t nPart);

// The screen colour cover.
class CCmnColorOut final : public CUILayout {
public:
    std::uint32_t GetCornerColour() const { return m_nCornerColour; }
    void SetCornerColour(std::uint32_t nArgb) { m_nCornerColour = nArgb; }

private:
    std::uint32_t m_nCornerColour = 0;
};
// The cover on the layout "cmn_out_white"; true.
bool CreateWhiteCoverLayout(CCmnColorOut& cover);
// One ARGB colour on the four corners of part 1.
void SetCoverPartColors(CCmnColorOut& cover, std::uint32_t nArgb);

// pending: a button's behaviour: the layout file the button is made of and
// what the button shows in each of its states. The control framework calls
// the state operations as the button's state changes; until it exists the
// callers do. The base plays nothing; its decide state falls back to the
// push state and its disabled focus and push states to the disabled state;
// its decide sound is 0.
class ICmnBtnBehavior {
public:
    ICmnBtnBehavior() = default;
    virtual ~ICmnBtnBehavior() = default;
    ICmnBtnBehavior(const ICmnBtnBehavior&) = delete;
    ICmnBtnBehavior& operator=(const ICmnBtnBehavior&) = delete;

    virtual const char* GetLayoutName() const { return nullptr; }
    virtual void OnNormal(CUILayout& button) { (void)button; }
    virtual void OnFocus(CUILayout& button) { (void)button; }
    virtual void OnPush(CUILayout& button) { (void)button; }
    virtual void OnDisabled(CUILayout& button) { (void)button; }
    virtual void OnDecide(CUILayout& button) { OnPush(button); }
    virtual void OnDisabledFocus(CUILayout& button) { OnDisabled(button); }
    virtual void OnDisabledPush(CUILayout& button) { OnDisabled(button); }
    virtual std::int32_t GetDecideSoundId() const { return 0; }

protected:
    // The behaviour's animation player: the named animation once, rate 1.
    static void PlayStateAnime(CUILayout& button, const char* pszName) { button.PlayAnime(pszName, 0, 1.0f); }
};
