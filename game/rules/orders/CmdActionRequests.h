#pragma once
// The commands of a district that take effect at once instead of sending
// an officer away: domestic officers of areas, the recruiting and training
// officers of a city, rewards, an item granted, a tactics taught, food
// traded, the force's officer groups, banishment, and army and transport
// units sent out. The command screens and the AI's command nodes fill a
// request and call it; each checks what it needs, changes the world and
// spends the district's command points (kept in 0..200). A request whose
// records are not valid changes nothing and answers 0 (or null).

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/rules/armies/ArmyUnitCreation.h"

#include <array>
#include <cstdint>

class CAreaData;
class CArmyUnitData;
class CCityData;
class CFootholdData;
class CForceData;
class CGemData;
class CItemData;
class CPersonData;
class CTacticsData;

namespace immediate_command {
// Command point costs.
inline constexpr int kAreaOfficerCost = 1;
inline constexpr int kFirstPostCost = 1;
inline constexpr int kSecondPostCost = 1;
inline constexpr int kRewardCost = 1;
inline constexpr int kGrantCost = 1;
inline constexpr int kLearningCost = 1;
inline constexpr int kTradeCost = 1;
inline constexpr int kTransportCost = 1;
inline constexpr int kDepartureCost = 1;
// A reward: the gold per person, and the loyalty rise g = draw 0..1 + (75 -
// gap) / kRewardGapDivisor + 3, at most kMaxRewardRise.
inline constexpr int kRewardGold = 100;
inline constexpr int kRewardGapDivisor = 15;
inline constexpr int kMaxRewardRise = 9;
// Person flag bit 1: rewarded this turn.
inline constexpr int kFlagRewarded = 0x02;
// The force's experience for a tactics taught: base + base x effect-76
// value x factor / 100.
inline constexpr int kLearningExperience = 100;
inline constexpr int kLearningExperienceFactor = 1;
inline constexpr int kLearningEffect = 76;
// Route search modes of a departure's first step.
inline constexpr int kRouteModeWater = 4;
inline constexpr int kRouteModeKind15 = 2;
inline constexpr int kRouteModeLand = 1;
} // namespace immediate_command

// Domestic officers: one entry per area.
struct MultiTargetRequest {
    qlib::ptr_list<CAreaData*> m_areas;
    qlib::list<int> m_officers;
    qlib::list<int> m_modes;

    void AddTarget(CAreaData* pArea, int nOfficerId, int nMode);
    // The areas take their officers and modes (mode 1 each when no mode is
    // listed); the district of the first area's city pays for each area
    // that changed. The number of entries applied.
    int ApplyTargets();
};

// The recruiting (first) and training (second) officer of a city; person
// id 0 clears the post.
struct CityPostRequest {
    CCityData* m_pCity = nullptr;
    std::int32_t m_nPersonId = 0;

    // 1 when done; 0 when the city's district lacks the command points (a
    // post is refused, never paid in part) or the city is not valid.
    int AppointFirstPost();
    int AppointSecondPost();

private:
    int AppointPost(bool bFirst, int nCost);
};

// Rewarding officers out of a foothold's gold.
struct PersonListRequest {
    qlib::list<int> m_persons;
    CFootholdData* m_pFoothold = nullptr;

    int Execute();
};

struct ItemGrantRequest {
    CPersonData* m_pPerson = nullptr;
    CItemData* m_pItem = nullptr;

    int Execute();
};

struct LearnTacticsRequest {
    CPersonData* m_pPerson = nullptr;
    CGemData* m_pGem = nullptr;
    CTacticsData* m_pForget = nullptr;
    CForceData* m_pForce = nullptr;

    int Execute();
};

// Food bought (a non-zero buy flag) or sold at a foothold's price.
struct MerchantRequest {
    std::int32_t m_nAmount = 0;
    std::int32_t m_nBuy = 0;
    CFootholdData* m_pFoothold = nullptr;
    CPersonData* m_pPerson = nullptr;

    // 1 when traded; 0 for a request that is not valid, a foothold whose
    // price is 0, or a trade the foothold cannot pay for (gold when buying,
    // food when selling).
    int Execute();
    // The gold a purchase costs and a sale brings at price p (0 for p 0).
    static int PurchaseCost(int nAmount, int nPrice);
    static int SaleProceeds(int nAmount, int nPrice);
};

struct OfficerGroupRequest {
    CForceData* m_pForce = nullptr;
    std::int32_t m_nStrategistId = 0;
    std::array<qlib::list<int>, 5> m_groups;

    // The strategist and the five groups (seven persons each at most, the
    // rest dropped) are set, then the force's derived values refreshed.
    void Apply(int nShow);
};

// 1 when the list is not empty: every valid person leaves his force by
// his status (a governor's foothold gets a new governor; a captive goes
// back to his force).
int BanishPersons(const qlib::ptr_list<CPersonData*>& persons);

// The unit made from the request, or null; the leader is busy either way.
// With the cost flag the leader's district pays one command point; the
// home foothold pays the two formations; the unit takes its first step.
CArmyUnitData* DepartArmyUnit(const ArmyUnitRequest& request, int nCostFlag);
CArmyUnitData* DepartTransportUnit(const TransportRequest& request);
// The first step of a unit that sets out: the route from its hex through
// its next route point (search mode by formation and kind, or the given
// mode when it is not 0); the hex at index 2 on a city hex, 1 elsewhere,
// becomes its next hex when the route is longer than that.
void SetDepartureFirstStep(CArmyUnitData* pUnit, int nMode);
