#pragma once
// pending: the drag-rectangle selecters of the control framework. The real
// selecter follows the pointer: a drag longer than its threshold draws a
// rectangle, entries entering it are marked (the enter callback) and those
// leaving it unmarked (the leave callback), and letting go finishes it
// (state 4). Until the control framework exists nothing is drawn and no
// pointer is followed: the entries are marked and the state is set by the
// caller that plays the pointer, and the callbacks run as they would.

#include <cstdint>
#include <functional>
#include <vector>

class CArmyUnitData;

class CDragRectSelecter {
public:
    static constexpr std::int32_t kStateIdle = 0;
    static constexpr std::int32_t kStateDragging = 2;
    static constexpr std::int32_t kStateFinished = 4;

    virtual ~CDragRectSelecter() = default;

    void Activate() { m_bActive = true; }
    void Deactivate()
    {
        m_bActive = false;
        m_nState = kStateIdle;
    }
    bool IsActive() const { return m_bActive; }
    std::int32_t GetThreshold() const { return m_nThreshold; }
    // One update: a finished rectangle goes back to idle at the next one.
    void Update();
    std::int32_t GetState() const { return m_nState; }
    void SetState(std::int32_t nState) { m_nState = nState; }

protected:
    std::int32_t m_nThreshold = 0;
    bool m_bActive = false;
    std::int32_t m_nState = kStateIdle;
    std::int32_t m_nUpdatesInState = 0;
};

// The selecter of the player's army units on the strategy map.
class CDragUnitArmySelecter final : public CDragRectSelecter {
public:
    using Callback = std::function<void(CArmyUnitData*)>;

    void Setup(std::int32_t nThreshold, Callback enter, Callback leave);
    // A unit enters or leaves the rectangle; the callbacks run, and only
    // while the selecter is active.
    void MarkEntry(CArmyUnitData* pUnit);
    void UnmarkEntry(CArmyUnitData* pUnit);
    // The units marked now, in the order they entered.
    void CollectSelected(std::vector<CArmyUnitData*>& out) const { out = m_marked; }

private:
    Callback m_enter;
    Callback m_leave;
    std::vector<CArmyUnitData*> m_marked;
};
