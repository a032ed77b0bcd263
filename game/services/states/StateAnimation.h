#pragma once
// How game states reach the common dialog animator and the control
// manager's animation queries, which belong to the control framework above
// this layer. The framework installs its answer; without one (headless
// runs, tests) a state gets no animator and nothing ever plays, so states
// move from opening to open and from closing to closed at once.
//
// Install and remove while no game state runs.

#include <vector>

class CCmnDlgAnim;

namespace pelk {
class CFrameworkContext;
}

class IStateAnimation {
public:
    virtual ~IStateAnimation() = default;
    // A new animator for a pushed state: it loads its "cmn_ani_info" layout
    // and registers itself with the control manager. Null: none.
    virtual CCmnDlgAnim* CreateAnimator() { return nullptr; }
    // Unregisters the animator, releases its resources with the context
    // and destroys it.
    virtual void DestroyAnimator(CCmnDlgAnim* pAnimator, pelk::CFrameworkContext* pContext)
    {
        (void)pAnimator;
        (void)pContext;
    }
    // An open or a close animation of the animator is in progress.
    virtual bool IsAnimatorPlaying(const CCmnDlgAnim& animator) const
    {
        (void)animator;
        return false;
    }
    // The open animation ("ani_header_in" ... and the blur-in), and the close one.
    virtual void PlayOpen(CCmnDlgAnim& animator) { (void)animator; }
    virtual void PlayClose(CCmnDlgAnim& animator) { (void)animator; }
    // Runs animation kind nKind on the controls.
    virtual void Animate(CCmnDlgAnim& animator, int nKind, const std::vector<void*>& controls)
    {
        (void)animator;
        (void)nKind;
        (void)controls;
    }
    // Some registered layout's "in" (or "out") animation is still playing.
    virtual bool IsAnyInAnimationPlaying() const { return false; }
    virtual bool IsAnyOutAnimationPlaying() const { return false; }
};

// The installed answer, or the one without animations.
IStateAnimation& GetStateAnimation();
// Installs the answer (null restores the default); the previous one.
IStateAnimation* SetStateAnimation(IStateAnimation* pAnimation);
