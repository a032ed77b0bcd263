#pragma once
// pending: the common dialog animator and the control manager's animation
// queries. The real animator loads its "cmn_ani_info" layout, registers
// itself with the control manager and plays the "ani_header_in" family of
// open animations with the blur-in (and their close counterparts); the
// control manager answers whether any registered layout's "in" or "out"
// animation is still playing. Until the control framework exists there is
// no animation: nothing ever plays, and registering, unregistering and
// releasing change nothing.

#include <vector>

namespace pelk {
class CFrameworkContext;
}

class CCmnDlgAnim {
public:
    CCmnDlgAnim() = default;
    CCmnDlgAnim(const CCmnDlgAnim&) = delete;
    CCmnDlgAnim& operator=(const CCmnDlgAnim&) = delete;

    void PlayOpen() {}
    void PlayClose() {}
    bool IsOpenPlaying() const { return false; }
    bool IsClosePlaying() const { return false; }
    // Runs animation kind nKind on the controls.
    void Animate(int nKind, const std::vector<void*>& controls)
    {
        (void)nKind;
        (void)controls;
    }
    void Register() {}
    void Unregister() {}
    void Release(pelk::CFrameworkContext* pContext) { (void)pContext; }
};

namespace ControlManager {
inline bool IsAnyInAnimePlaying()
{
    return false;
}
inline bool IsAnyOutAnimePlaying()
{
    return false;
}
} // namespace ControlManager
