#pragma once
// The ruler's still picture of the encircling occupation's movie: the
// layout "08_02_12_houisenryo" plays "in" as it appears and then "loop"
// for as long as it is shown; its part 1 holds the picture part
// "08_02_12_houi_offset_00", whose parts 1 and 2 show the ruler's picture
// (and which plays "flash" at the movie's flash frame). An empty offset
// layout rides along with it, registered and unregistered with it.

#include "game/ui/PendingUILayout.h"

#include <cstdint>

class CPersonData;

// An offset layout without a layout file of its own.
class COfsLayout final : public CUILayout {};

class CLordPersonStillOffset final : public CUILayout {
public:
    static constexpr const char* kLayoutName = "08_02_12_houi_offset_00";
    // The picture of a valid person on parts 1 and 2; true.
    bool Create(std::int32_t nX, std::int32_t nY, ICmnControl* pParent, const CPersonData* pPerson);
};

class CLordPersonStillLayout final : public CUILayout {
public:
    static constexpr const char* kLayoutName = "08_02_12_houisenryo";

    CLordPersonStillLayout() = default;
    ~CLordPersonStillLayout() override;

    // The layout playing "in" from its start, the picture part bound to
    // part 1 at its size and shown, the offset layout made; true.
    bool Create(std::int32_t nX, std::int32_t nY, ICmnControl* pParent, const CPersonData* pPerson);
    // While "in" plays a loop is due; once it has ended (and the layout is
    // shown) "loop" starts, once.
    void UpdateAnime() override;
    void Terminate() override;
    void Register() override;
    void Unregister() override;
    bool IsInAnimePlaying() const { return IsAnimePlaying("in"); }

    CLordPersonStillOffset* GetOffset() const { return m_pOffset; }
    COfsLayout* GetOfs() const { return m_pOfs; }

private:
    void DeleteChildren();

    CLordPersonStillOffset* m_pOffset = nullptr;
    COfsLayout* m_pOfs = nullptr;
    std::int32_t m_nLoopPending = 0;
};
