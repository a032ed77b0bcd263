#pragma once
// pending: the hint balloon of the main screen (CSimpleBalloonLayout) and
// the controller that shows it over a set of controls (CBalloonController).
// The real balloon is a layout that sizes its frame to its text and points
// at the hovered control. Until the main screen's layouts are built the
// balloon keeps its text, its part-two value and its shown flag, and the
// controller follows the control layer's hovered control: when the pointer
// comes onto one of its controls the balloon shows for it and the text
// callback runs once for it; off its controls the balloon hides.
//
//   controller.SetBalloon(&balloon);
//   controller.SetTextCallback([](const void* p) { ... SetBalloonTextAndFit(balloon, text); });
//   controller.AddControl(&button);
//   controller.Update();   // every frame while the screen is shown

#include "game/ui/PendingUILayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSimpleBalloonLayout : public CUILayout {
public:
    const std::string& GetText() const { return m_szText; }
    std::int32_t GetPartTwoValue() const { return m_nPartTwoValue; }

private:
    friend void SetBalloonPartTwoValue(CSimpleBalloonLayout& layout, std::int32_t nValue);
    friend void SetBalloonTextAndFit(CSimpleBalloonLayout& layout, const char* pszText);
    std::string m_szText;
    std::int32_t m_nPartTwoValue = 0;
};

// The value of the balloon's second part (its tail's offset).
void SetBalloonPartTwoValue(CSimpleBalloonLayout& layout, std::int32_t nValue);
// Sets the text (null: empty) and fits the frame to it.
void SetBalloonTextAndFit(CSimpleBalloonLayout& layout, const char* pszText);

class CBalloonController {
public:
    CBalloonController() { Reset(); }
    ~CBalloonController() { Reset(); }
    CBalloonController(const CBalloonController&) = delete;
    CBalloonController& operator=(const CBalloonController&) = delete;

    // No owner; the balloon, the controls and the callback are kept.
    void Reset() { m_pOwner = nullptr; }
    void SetBalloon(CSimpleBalloonLayout* pBalloon) { m_pBalloon = pBalloon; }
    void AddControl(const void* pControl) { m_controls.push_back(pControl); }
    void ClearControls() { m_controls.clear(); }
    void SetTextCallback(std::function<void(const void*)> callback) { m_textCallback = std::move(callback); }
    void Update();
    // Hides the balloon; no control owns it.
    void Hide();

    const void* GetOwner() const { return m_pOwner; }
    const std::vector<const void*>& GetControls() const { return m_controls; }

private:
    std::vector<const void*> m_controls;
    CSimpleBalloonLayout* m_pBalloon = nullptr;
    const void* m_pOwner = nullptr;
    std::function<void(const void*)> m_textCallback;
};
