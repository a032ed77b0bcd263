#pragma once
// An army unit on the strategy map: a body of soldiers led by a person,
// standing on a hex, moving along a short route towards a target, carrying
// gold and food, belonging to a troops record and, through its leader's
// district, to a force. The root keeps 501 records (ids 0..500); record 0 is
// the none record and 501 stands for "no army unit" wherever a unit id is
// stored. A record is in use while its unit state is non-zero; the rules
// take a free record when an army departs and reset it when the unit is
// dissolved. Army units exist only in saves.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <memory>

class CCampaignData;
class CDistrictData;
class CFacilityData;
class CObjectData;
class CFootholdData;
class CForceData;
class CFormationData;
class CHexData;
class CPersonData;
class CPersonalityData;
class CTacticsData;
class CTerrainData;
class CTroopsData;

// The effect values of personalities summed by effect kind 0..100.
using EffectTable = std::array<std::int32_t, 101>;

class CArmyUnitData : public CBasicRecord {
public:
    static constexpr int kTacticsSlots = 3;
    static constexpr int kGaugeSlots = 3;
    // The status gauges (0: not in force), which footholds share: no attack
    // (noAttack), hold position (holdPosition), bound to the locked target
    // (lockedTargetFlag).
    static constexpr int kNoAttackGauge = 0;
    static constexpr int kHoldPositionGauge = 1;
    static constexpr int kLockedTargetGauge = 2;
    static constexpr int kCounterSetASlots = 3;
    static constexpr int kCounterSetBSlots = 6;
    static constexpr int kCounterSetCSlots = 6;
    static constexpr int kRouteSlots = 5;
    static constexpr int kMemberSlots = 36;
    static constexpr int kPersonalityLists = 9;
    static constexpr int kLinkedUnits = 3;
    static constexpr int kStateFlags = 3;
    // Gauges and counters run 0..240.
    static constexpr int kMaxCounter = 240;
    // The stored form of a unit in a save.
    static constexpr int kStoredBytes = 257;
    // Unit id meaning "no army unit", the related unit after a reset.
    static constexpr int kNoUnit = 501;
    // Target kind meaning "no target".
    static constexpr int kNoTargetKind = 255;
    // Order kinds of the returns to the leader's home city and home gate.
    static constexpr int kOrderReturnHomeCity = 11;
    static constexpr int kOrderReturnHomeGate = 12;
    static constexpr int kMaxCampaign = 50;

    // Builds the nine personality lists empty and resets the record; the
    // lists go with the record.
    CArmyUnitData();

    DataTypeCode GetDataType() const override { return DataTypeCode::ArmyUnit; }
    // In use (a non-zero state) and led by someone; unit 0 never. The
    // leader's own validity is not tested.
    bool IsValid() const override;
    // Saves only: the 257-byte stored form (see ArmyUnitData.cpp), whose
    // order is not the order of the fields here. Scenarios store nothing.
    bool SerializeState(ArchiveStream& stream) override;

    int GetId() const;
    // Every field to its free-record default: 0, except the related unit
    // (501), the hex, hex words F, G, M and the next hex (48400) and both
    // target kinds (255); the personality lists are emptied. A visual still
    // held is forgotten, not released: the world reset releases the visuals
    // first.
    void Reset();

    // The unit kind (stored as the unit state; 0 a free record, 1 a fighting
    // unit, 2 a transport unit, other kinds in use).
    int GetUnitKind() const { return m_nUnitKind; }
    void SetUnitKind(int nKind);
    // Leader person id (0 none).
    int GetLeader() const { return m_nLeader; }
    void SetLeader(int nPersonId);
    int GetWordA() const { return m_nWordA; }
    void SetWordA(int nValue);
    int GetSoldiers() const { return m_nSoldiers; }
    void SetSoldiers(int nSoldiers);
    int GetWoundedSoldiers() const { return m_nWoundedSoldiers; }
    void SetWoundedSoldiers(int nSoldiers);

    // Morale, 0..the force limit.
    int GetMorale() const { return m_nMorale; }
    // Morale := v clamped to 0..GetForceLimit (and to the byte it is kept
    // in).
    void SetLimitedValue(int nValue);
    // Morale := morale + d, clamped the same way.
    void AddMorale(int nDelta);

    // Formations: one for land, one for water terrain.
    int GetLandFormation() const { return m_nLandFormation; }
    int GetWaterFormation() const { return m_nWaterFormation; }
    // Id 0..20, refused when that formation is a water formation.
    void SetLandFormation(int nFormationId);
    // Id 0..20, taken only when that formation is a water formation.
    void SetWaterFormation(int nFormationId);
    // The water formation on a valid terrain with its water bit (even when
    // that formation is 0), else the land formation.
    int GetFormationId() const;
    // The per-cent bonus the force's policies give the unit's formation; 100
    // for an invalid unit, a special force or a formation outside 1..20
    // (game/rules/forces).
    int GetFormationPolicyBonus() const;
    // Formation record of GetFormationId (above 20: formation 0).
    CFormationData* GetFormation() const;
    bool IsFormation19Or20() const;
    bool IsFormation8To10() const;

    // Tactics ids of the three slots; 0 for another slot.
    int GetTacticsId(int nSlot) const;
    void SetTacticsId(int nSlot, int nTacticsId);
    // Tactics record of a slot (ids above 130: tactics 0).
    CTacticsData* GetTactics(int nSlot) const;
    // Clears the list and adds the valid tactics record of each slot in
    // order; the list size.
    int CollectTactics(qlib::ptr_list<CTacticsData*>& list) const;

    // The three status gauges (status kinds 22, 23, 24), 0..240; 0 = none.
    int GetGauge(int nSlot) const;
    // Gauge slot 0..2 := gauge + d clamped to 0..240; other slots change
    // nothing.
    void AddToGauge(int nSlot, int nDelta);
    // Counter sets A (0..2) and C (0..5): counter := counter + d clamped to
    // 0..240, and the new value; another n changes nothing and gives 0.
    int GetCounterA(int n) const;
    int AddToCounterSetA(int n, int nDelta);
    int GetCounterC(int n) const;
    int AddToCounterSetC(int n, int nDelta);
    // Counter set B (0..5), kept for the rules.
    int GetCounterB(int n) const;
    void SetCounterB(int n, int nValue);

    // The condition flags (stored as the unit flags).
    int GetConditionFlags() const { return m_nConditionFlags; }
    void SetConditionFlags(int nFlags);
    // Condition flag bit 0, which marks the areas the unit stands in for the
    // rules.
    bool IsFlagBit0Set() const { return (m_nConditionFlags & 1u) != 0; }
    int GetRelatedUnit() const { return m_nRelatedUnit; }
    void SetRelatedUnit(int nUnitId);
    // The related unit word holds the unit's sequence number: its number
    // among the units of its leader's home foothold (0..500).
    int GetSequenceNumber() const { return m_nRelatedUnit; }
    void SetSequenceNumber(int nNumber) { SetRelatedUnit(nNumber); }

    // Position and route.
    int GetHexId() const { return m_nHex; }
    void SetHexId(int nHexId);
    // Hex record of the unit's hex (above 48399: hex 0).
    CHexData* GetRecordHex() const;
    CHexData* GetHex() const { return GetRecordHex(); }
    // Route step n (0..4), 48400 for none; 48400 for another n.
    int GetRouteHex(int n) const;
    void SetRouteHex(int n, int nHexId);
    int GetNextHex() const { return m_nNextHex; }
    void SetNextHex(int nHexId);
    // Terrain record of the unit's hex (hex above 48399: hex 0; terrain
    // above 30: terrain 0).
    CTerrainData* GetTerrain() const;
    bool IsOnTerrain(int nTerrainId) const;

    // Order and targets.
    int GetOrderKind() const { return m_nOrderKind; }
    void SetOrderKind(int nKind);
    int GetTargetKind() const { return m_nTargetKind; }
    int GetTargetIndex() const { return m_nTargetIndex; }
    void SetTarget(int nKind, int nIndex);
    // The locked engagement target (stored as the current target).
    int GetLockedTargetKind() const { return m_nLockedTargetKind; }
    int GetLockedTargetIndex() const { return m_nLockedTargetIndex; }
    void SetLockedTarget(int nKind, int nIndex);
    // The record of (target kind, target index) by the root's lookup by kind
    // and id; null for a kind that lookup does not resolve.
    IGameData* GetTargetRecord() const;

    // Values kept for the rules, named by letter until a rule shows what
    // they mean. Byte H is a kind value kept beside the order kind; the army
    // unit message attributes 'I' to 'L' test it for 8, 11, 12 and 14. Hex
    // words F, G and M hold hex ids.
    int GetByteB() const { return m_nByteB; }
    void SetByteB(int nValue);
    int GetByteD() const { return m_nByteD; }
    void SetByteD(int nValue);
    int GetByteE() const { return m_nByteE; }
    void SetByteE(int nValue);
    int GetByteH() const { return m_nByteH; }
    void SetByteH(int nValue);
    int GetByteJ() const { return m_nByteJ; }
    void SetByteJ(int nValue);
    int GetHexWordF() const { return m_nHexWordF; }
    void SetHexWordF(int nHexId);
    int GetHexWordG() const { return m_nHexWordG; }
    void SetHexWordG(int nHexId);
    int GetHexWordM() const { return m_nHexWordM; }
    void SetHexWordM(int nHexId);

    // Troops and campaign.
    int GetTroopsId() const { return m_nTroopsId; }
    // Troops id := id clamped to 0..500. When the unit leaves its troops
    // (the new id is 0 or another one) and the old troops (not troops 0) is
    // no longer valid without it, the troops rule releases that troops.
    void SetTroopsId(int nTroopsId);
    CTroopsData* GetTroops() const;
    int GetCampaignId() const { return m_nCampaignId; }
    void SetCampaignId(int nCampaignId);
    // Campaign record of the campaign id (above 50: campaign 0).
    CCampaignData* GetCampaign() const;

    // Stocks carried.
    std::uint32_t GetGold() const { return m_nGold; }
    void SetGold(std::uint32_t nGold) { m_nGold = nGold; }
    std::uint32_t GetFood() const { return m_nFood; }
    void SetFood(std::uint32_t nFood) { m_nFood = nFood; }

    // Member slots 0..35: a personality id (1..200, 0 empty), the person
    // whose personality it is (member value A; the world's personality lists
    // are rebuilt from it) and value B, which no rule reads yet; another
    // slot reads 0 and changes nothing.
    int GetMemberPersonality(int nSlot) const;
    void SetMemberPersonality(int nSlot, int nPersonalityId);
    int GetMemberPerson(int nSlot) const;
    void SetMemberPerson(int nSlot, int nPersonId);
    int GetMemberValueB(int nSlot) const;
    void SetMemberValueB(int nSlot, int nValue);

    // Linked (supporting) units 0..2; another n reads 0 / unit 0 and changes
    // nothing.
    int GetLinkedUnitId(int n) const;
    CArmyUnitData* GetLinkedUnit(int n) const;
    void SetLinkedUnit(int n, int nUnitId);

    // State flags 0..2; another n reads false and changes nothing.
    bool HasStateFlag(int n) const;
    void SetStateFlag(int n, bool bOn);

    // Bits of the AI's behaviour nodes.
    std::uint32_t GetAIActionFlags() const { return m_nAIActionFlags; }
    void SetAIActionFlags(std::uint32_t nFlags) { m_nAIActionFlags = nFlags; }

    // The leader and what follows from him. Record results are never null
    // with a root: an invalid link gives record 0 of the target pool.
    CPersonData* GetLeaderPerson() const;
    // Leader -> his district -> that district's force when the district is
    // valid; 0 when the leader or the district is not valid.
    int GetForceId() const;
    CForceData* GetForce() const;
    std::uint32_t GetForceLimit() const;
    bool BelongsToForce51() const;
    // Force 46..50.
    bool BelongsToSpecialForce() const;
    CDistrictData* GetLeaderDistrict() const;
    int GetLeaderDistrictId() const;
    // The leader's home foothold; foothold 0 / id 0 when he is not valid.
    CFootholdData* GetHomeFoothold() const;
    // The colour of the unit's force (the leader's force colour); the
    // default colour for a unit not valid, marked for annihilation, or with
    // no valid leader (game/rules/forces/ForceRelations.h).
    std::uint32_t GetForceColor(int nVariant) const;
    // The check whether the unit still has a way home after hexes changed
    // hands (the army units' morale and reach rules).
    void UpdateHomeRouteState();
    int GetHomeFootholdId() const;
    // Kind and index of the leader's home foothold: 5 and the city id, 6 and
    // the gate number 1..10; 5 and 0 when the leader is not valid.
    void GetLeaderHomeLocation(int& nKind, int& nIndex) const;
    // The leader's effective ability n; 0 when he is not valid.
    int GetLeaderEffectiveAbility(int n) const;
    // The leader's personality in slot 0..8 while its enable bit is set;
    // 0 otherwise.
    int GetLeaderPersonality(int nSlot) const;
    // Slot 0..8 of the leader: the personality counter := v clamped to
    // 0..720, or the enable bit. The leader's validity is not tested.
    void SetLeaderPersonalityTimer(int nSlot, int nValue);
    void SetLeaderPersonalityEnabled(int nSlot, bool bOn);

    // Clears the list and adds, in the world's person order, every captive
    // whose location is this unit (unit 0: location code 0); the count.
    int CollectCaptivesInArmyUnit(qlib::ptr_list<CPersonData*>& list) const;

    // Hex rules of the unit (game/rules/map/HexGrid.cpp).
    // Clears the list and adds every valid army unit standing within nRings
    // rings of the unit's hex (ids beyond the map: hex 0), in range order;
    // the unit itself is not among them; the count.
    int CollectArmyUnitsInRange(int nRings, qlib::ptr_list<CArmyUnitData*>& list) const;
    // Army rules of the unit (game/rules/armies).
    // The unit's effect table: the values of its received personalities
    // (unless bPermanentOnly) and its leader's personalities, summed by kind;
    // with nKind not 0 only that entry is kept. All 0 for a unit not valid.
    void CollectEffectValues(int nKind, EffectTable& table, bool bPermanentOnly) const;
    // The unit stands in its position for a fire attack (order 16) on its
    // target.
    bool IsClosingOnTarget() const;
    // The unit's leader sets the target hex on fire; a failure on a plain
    // or water hex of its own can set its own hex on fire instead
    // (game/rules/map/HexFire.cpp).
    void FireAttack(CHexData* pTarget);
    // The food the unit draws each turn from its home foothold: the supply
    // of the route from its leader's home, priced by ComputeSupplyCost; 0
    // for an invalid unit or one whose condition flag 2 (supplied by its
    // home) is clear (game/rules/armies/ArmyComposition.cpp).
    int ComputeSupplyDemand() const;
    // Condition flag 2: the home foothold supplies the unit; flag 0x40: it
    // was supplied in full at the last supply.
    static constexpr int kConditionSuppliedByHome = 0x02;
    static constexpr int kConditionSuppliedInFull = 0x40;

    // The stored fields the army rules read, by meaning: the facility order 8
    // builds byte H; the end hex of a facility chain hex
    // word F; the hex of the last position snapshot hex word M; the five
    // signed modifier levels counter set B (0 mobility, 1 attack on units,
    // 2 attack on footholds, 3 defence, 4 siege).
    static constexpr int kFightingUnit = 1;
    static constexpr int kTransportUnit = 2;
    int GetBuildFacilityId() const { return m_nByteH; }
    int GetBuildGoalHexId() const { return m_nHexWordF; }
    int GetSnapshotHexId() const { return m_nHexWordM; }
    void SetSnapshotHexId(int nHexId) { SetHexWordM(nHexId); }
    // The three tactics wait counters (tacticsWait) are counter set A:
    // counter 0 is the wait after a tactics (no tactics until it is back at
    // 0), counters 1 and 2 the charge of the next one.
    int GetTacticsWait(int n) const { return GetCounterA(n); }
    // Counter n := v clamped to 0..240.
    void SetTacticsWait(int n, int nValue) { AddToCounterSetA(n, nValue - GetCounterA(n)); }
    // The timed modifiers the tactics work on: the signed level (counter set
    // B, modifierLevels) and its remaining time (counter set C,
    // modifierTimers) of slot 0..4 of the six condition modifiers.
    static constexpr int kTacticsModifierSlots = 5;
    int GetModifierTimer(int n) const { return n >= 0 && n < kTacticsModifierSlots ? GetCounterC(n) : 0; }
    // The movement fields: the movement points earned towards the next hex
    // (word A, 0..1000), the direction of the last step (byte B), the
    // engage mode (byte D; 2 locks onto hostiles that come near), the
    // behaviour after an order (byte E; 1 return home, 2 stay) and the
    // steps a garrisoned unit waits before it leaves (byte J, 0..9).
    static constexpr int kMaxMovePoints = 1000;
    static constexpr int kMaxSortieCountdown = 9;
    int GetMovePoints() const { return m_nWordA; }
    void SetMovePoints(int nPoints) { SetWordA(nPoints < 0 ? 0 : (nPoints > kMaxMovePoints ? kMaxMovePoints : nPoints)); }
    int GetFacing() const { return m_nByteB; }
    int GetEngageMode() const { return m_nByteD; }
    int GetOrderTextIndex() const { return m_nByteE; }
    int GetSortieCountdown() const { return m_nByteJ; }
    void SetSortieCountdown(int nSteps)
    {
        SetByteJ(nSteps < 0 ? 0 : (nSteps > kMaxSortieCountdown ? kMaxSortieCountdown : nSteps));
    }
    // The head of the route as AdvanceRoute would give it, without dropping
    // a reached waypoint: the route search may run beside the state thread.
    int PeekRouteHead() const;
    // Level n (0..5) sign-extended; 0 for another n.
    int GetModifierLevel(int n) const
    {
        return IsCounterB(n) ? static_cast<std::int8_t>(m_countersB[static_cast<std::size_t>(n)]) : 0;
    }

    // Ratings (ArmyEvaluation.cpp).
    // The senior leader bonus: 0 below age 60 or without effect 31, else
    // effect 31 plus 1..5 by the leader's age.
    int ComputeSeniorLeaderBonus(bool bPermanentOnly) const;
    // Clears the list and adds the units within two rings that support this
    // one (same district, no gauge set, bond level 3 or more); the count.
    int CollectSupportingUnits(qlib::ptr_list<CArmyUnitData*>& list) const;
    // 0 or 1 when the soldiers reach the formation's first or second
    // threshold (second first), else 2.
    int GetFormationTier() const;
    // The force's aptitude per cent for the current formation's policy
    // group: 100 + the group's policy value, 100 when there is none.
    int GetFormationAptitude() const;

    // Encirclement and tactics (Encirclement.cpp).
    // The pressure of hostiles within three rings of the hex (null: the
    // unit's own hex) in per cent; 0 while the leader's active personality
    // carries effect 51.
    int EvaluateEncirclement(const CHexData* pHex) const;
    // Hostile units without gauges and hostile map objects (each once)
    // within n rings of the centre (48400: the unit's hex).
    int CountHostilesInRange(int nRings, int nCentreHexId) const;
    // New lists the caller owns: the army units and map objects on the hexes
    // within n rings of the centre (48400: the unit's hex), in range order.
    std::unique_ptr<qlib::ptr_list<CArmyUnitData*>> CollectArmyUnitsAround(int nRings, int nCentreHexId) const;
    std::unique_ptr<qlib::ptr_list<CObjectData*>> CollectObjectsAround(int nRings, int nCentreHexId) const;
    // Clears the list and adds the tactics the unit may use where it stands:
    // its own on land, up to three of its leader's that fit the formation on
    // water.
    void CollectAvailableTactics(qlib::ptr_list<CTacticsData*>& list) const;
    // Entry n of that list; null when it is shorter.
    CTacticsData* GetNthAvailableTactics(int n) const;

    // Commander duels (game/rules/battle/CommanderDuels.cpp).
    // Whether the unit may take part in a duel at all: a fighting unit of
    // more than 1000 soldiers with morale, on a dry hex without a timed
    // condition and not of terrain 7, led by a leader neither heavily
    // wounded nor out of stamina, of a valid force other than 46..51.
    bool CanDuel() const;
    // The best opponent among the candidates that stand on this unit's six
    // neighbour hexes and may be engaged from here; null when none.
    CArmyUnitData* FindDuelOpponent(const qlib::ptr_list<CArmyUnitData*>& candidates) const;

    // Remark flags (byte, not stored): value 8 makes the leader remark on
    // standing away from the player's main district.
    int GetExtraFlags() const { return m_nExtraFlags; }
    void SetExtraFlags(int nFlags) { m_nExtraFlags = static_cast<std::uint8_t>(nFlags); }

    // Tactics eligibility (AttackResolution.cpp).
    // Whether the unit may use a tactics against the target (kind, id): a
    // valid fighting unit with a tactics available where it stands, its
    // first wait counter and its no-attack gauge at 0, and, while bound to
    // its locked target, only against that target.
    bool CanUseTactics(int nTargetKind, int nTargetId) const;
    // The unit's leader is on the world's short person list and the turns
    // elapsed are at least 3 above his entry's value; false for a unit not
    // valid or a leader not listed.
    bool IsListedLongEnough() const;

    // Whether the unit (which may be null or not valid) may step onto the
    // hex for the force: the hexes the force may hold, cities only for the
    // units aimed at them, gates on their own hex
    // (game/rules/map/HexEntry.cpp).
    static bool CanEnterHex(const CArmyUnitData* pUnit, const CHexData* pHex, int nForceId, bool bOwnObjectRule);

    // Orders, targets and route (ArmyOrders.cpp).
    int GetTargetHexId() const;
    int GetLockedTargetHexId() const;
    int GetTargetForceId() const;
    // The hex the unit heads for now; drops the first waypoint when the unit
    // stands on it.
    int AdvanceRoute();
    CHexData* GetNextHexRecord() const;
    CHexData* GetBuildGoalHex() const;
    // Facility record of the build facility id (above 30: facility 0).
    CFacilityData* GetFacility() const;
    bool HasConditionFlag(int n) const;
    bool HasOrderOtherThanMoveOrAttack() const;
    bool IsReadyToStartFacility() const;
    bool IsReadyToBuildObject() const;
    bool IsReadyToWorkOnObject() const;

    // The unit starts the facility of its build order at its target hex: a
    // new map object of progress 1 whose hex passes to the unit's force,
    // paid from the home foothold's stock (game/rules/map/MapObjects.cpp).
    void BuildFacility();
    // One construction step on the unit's target object (target kind 11):
    // its progress grows by the unit's construction amount up to the
    // facility's build cost; reaching it completes the object
    // (game/rules/map/FacilityConstruction.cpp).
    void BuildObjectStep();
    // After its home foothold changed hands: the leader's home (and the
    // home of the captives the unit carries) becomes the best city of his
    // district, or the unit is removed silently when there is none. 1 when
    // done, 0 for a unit or a leader district that is not usable
    // (game/rules/forces/FootholdTransfer.cpp).
    int RebaseAfterFootholdLoss();
    // Drops the locked target and plans the next route hex again; the
    // route planner's answer (game/rules/armies/ArmyUnitRemoval.cpp).
    std::int64_t ReleaseLockedTarget();

    // Reviews the unit's order (game/rules/movement/OrderReview.cpp).
    void ReviewOrder();

    // Statuses and condition modifiers run out on the status ticks: each
    // status gauge and modifier duration drops by 1 (a modifier's value
    // goes with its last hour), and a unit whose home route is open lowers
    // one tactics wait counter (game/rules/turn/ArmyUnitSteps.cpp).
    void DecayStatusAndModifiers();
    // A fighting unit that ended an occupation (state flag 0) takes the
    // hexes around it: enmity recorded, the hexes captured for its force,
    // its leader's experience, the log lines of the player's gains and
    // losses and a relation loss towards each force harmed
    // (game/rules/turn/ArmyUnitSteps.cpp).
    void OccupyHexes();

    // --- Condition modifiers and statuses (game/rules/armies/ArmyUnitStatuses.cpp) ---
    // The six condition modifiers are the signed levels of counter set B
    // (-10..10) with their durations in counter set C (0..240).
    static constexpr int kModifierSlots = 6;
    int GetModifierDuration(int n) const { return GetCounterC(n); }
    // Merges (value, duration) into modifier slot 0..5 by the weight of
    // each side (duration x value squared): a slot with a value and no
    // duration, or with a duration and no value, takes nothing; an empty
    // slot takes the pair as it is. With bAnnounce, a change the player's
    // ruler district should know of is logged, naming the cause: a map
    // object's facility (kind 11) or a tactics (kind 16).
    void ApplyConditionModifier(int nSlot, int nValue, int nDuration, bool bAnnounce, int nCauseKind,
                                int nCauseIndex);
    // The same pair merged into slots 0..4 without announcements, then one
    // line for the player's ruler district naming the cause text.
    void ApplyConditionModifiers(bool bRise, int nValue, int nDuration, const char* pszCause);
    // Tries to raise status gauge 0..2 by an amount, lowered by the unit's
    // resistances (and raised by the attacker's effect 98). 1 when the
    // leader's immunity blocked it (effects 21, 98, then 22..24 by slot),
    // else 0. bGenericLog lets a result without a personality to name be
    // logged; bImmunityLog announces a total immunity (21, 98).
    int TryInflictStatus(const CArmyUnitData* pAttacker, int nSlot, int nAmount, int nSourceHexId, bool bGenericLog,
                         bool bImmunityLog, const char* pszCause);
    // Slots 0, 1 and 2 in turn, a total immunity announced once; the
    // player's unit hears of the attempt when no slot was blocked.
    void TryInflictAllStatuses(const CArmyUnitData* pAttacker, int nAmount, int nSourceHexId, const char* pszCause);
    // The log line of a status result: the leader's personality with the
    // effect kind named when there is one, else (bGenericLog) the cause.
    void LogStatusResult(int nSlot, int nEffectKind, const char* pszCause, bool bGenericLog) const;

    // The strategy map view shows the unit's position (the tactics
    // presentation, game/rules/tactics/TacticsPresentation.cpp).
    bool IsShownInMapView() const;

    // Personality conditions and projection
    // (game/rules/armies/PersonalityProjection.cpp).
    // Whether some army unit within nRings of this one, not marked for
    // annihilation, is of this unit's force (bSameForce) or of another,
    // led by a person of the gender (with bGenderTest) and by the partner
    // (a partner id 1..6000; others let any leader match). In mode 1 every
    // match joins the candidate list once; no hostility is tested.
    bool MatchNearbyUnits(int nRings, bool bSameForce, bool bGenderTest, int nGender, int nPartnerId,
                          int nMode, qlib::ptr_list<CArmyUnitData*>& candidates) const;
    // Hands an activated personality of the leader to the candidates that
    // meet its recipient condition: the unit itself marks the leader's slot
    // active with the duration (at most 720); another unit takes it in its
    // first free received slot, once per projecting leader, and joins the
    // leader's receiver list of that personality. Nothing when the unit or
    // the personality is not valid or the personality is active already.
    void ProjectPersonality(const CPersonalityData* pPersonality,
                            const qlib::ptr_list<CArmyUnitData*>& candidates);

    // Annihilation (game/rules/battle/Annihilation.cpp).
    // One of the 36 received personalities (ids 1..200) is valid and has the
    // kind as its first or second effect kind.
    bool HasPersonalityEffect(int nEffectKind) const;
    // The leader stops projecting his personality slot 0..8: its mask bit
    // and timer cleared, every receiving unit's slots of this leader and
    // personality emptied, the list emptied.
    void WithdrawLeaderPersonality(int nSlot);
    // Empties received slot 0..35; with bNotify the projecting unit first
    // drops this unit from its list for that personality.
    void ClearReceivedPersonalitySlot(int nSlot, bool bNotify);

    // The valid home foothold of the unit's valid leader; null when the
    // unit, the leader or the foothold is not valid.
    CFootholdData* FindHomeFoothold() const;
    // The hex of the leader's home city or gate; 48400 when the home is
    // neither, or the foothold or its map object is not valid.
    int GetLeaderHomeHex() const;

    // The leader's family and given names followed by the unit suffix text,
    // in a temporary text buffer; empty when the unit or its leader is not
    // valid.
    const char* GetName() const;

    // The personality lists: one list of army units for each personality
    // slot of the leader, chosen by the slot holding personality p.
    using UnitListIterator = qlib::ptr_list<CArmyUnitData*>::iterator;
    // The list of the slot holding p (slot 0 when the leader has none).
    UnitListIterator BeginPersonalityList(int nPersonalityId) const;
    UnitListIterator EndPersonalityList(int nPersonalityId) const;
    // 0 when the leader has no such personality.
    int CountPersonalityList(int nPersonalityId) const;
    // Adds the unit unless it is there already; false when the leader has
    // no such personality.
    bool AddToPersonalityList(int nPersonalityId, CArmyUnitData* pUnit);
    bool RemoveFromPersonalityList(int nPersonalityId, CArmyUnitData* pUnit);
    // Empties the list; nothing when the leader has no such personality.
    void ClearPersonalityList(int nPersonalityId);

    // The map visual, made through the unit manager. Create does nothing
    // for a unit kept inside its home foothold, without a unit manager, or
    // while a visual is held.
    void CreateVisual();
    void ReleaseVisual();
    void* GetVisual() const { return m_pVisual; }
    // What the unit's map object shows, for a valid unit that has one
    // (game/rules/map/HexOrders.cpp): the hexes its heading turns to, and
    // its display level raised to at least n (1 a plain hit, 2 a tactics).
    void PassHexesToPresentation(const int* pHexIds, int nCount) const;
    void RaisePresentationLevel(int nLevel) const;

private:
    static bool IsCounterB(int n) { return n >= 0 && n < kCounterSetBSlots; }
    // The slot 0..8 of the leader holding personality p, or -1.
    int FindLeaderPersonalitySlot(int nPersonalityId) const;
    // The personality list of that slot, slot 0 when there is none.
    const qlib::ptr_list<CArmyUnitData*>& PersonalityListOf(int nPersonalityId) const;
    // The leader when he is a valid person, else null.
    const CPersonData* GetValidLeader() const;
    // The leader record by id (above 6000: person 0), or null when no
    // person carries the id; for the operations that act on him untested.
    CPersonData* FindLeader() const;

    std::uint8_t m_nUnitKind = 0;
    std::uint16_t m_nLeader = 0;
    std::uint16_t m_nWordA = 0;
    std::uint16_t m_nSoldiers = 0;
    std::uint16_t m_nWoundedSoldiers = 0;
    std::uint8_t m_nMorale = 0;
    std::uint8_t m_nLandFormation = 0;
    std::uint8_t m_nWaterFormation = 0;
    std::array<std::uint8_t, kTacticsSlots> m_tactics{};
    std::array<std::uint8_t, kCounterSetASlots> m_countersA{};
    std::array<std::uint8_t, kGaugeSlots> m_gauges{};
    std::uint8_t m_nConditionFlags = 0;
    std::uint16_t m_nRelatedUnit = 0;
    std::uint16_t m_nHex = 0;
    std::array<std::uint16_t, kRouteSlots> m_route{};
    std::uint8_t m_nByteB = 0;
    std::uint8_t m_nOrderKind = 0;
    std::uint8_t m_nTargetKind = 0;
    std::uint16_t m_nTargetIndex = 0;
    std::uint8_t m_nLockedTargetKind = 0;
    std::uint16_t m_nLockedTargetIndex = 0;
    std::uint8_t m_nByteD = 0;
    std::uint8_t m_nByteE = 0;
    std::uint16_t m_nHexWordF = 0;
    std::uint16_t m_nHexWordG = 0;
    std::uint8_t m_nByteH = 0;
    std::uint16_t m_nNextHex = 0;
    std::array<std::uint8_t, kCounterSetBSlots> m_countersB{};
    std::array<std::uint8_t, kCounterSetCSlots> m_countersC{};
    std::uint8_t m_nByteJ = 0;
    std::uint16_t m_nTroopsId = 0;
    std::uint32_t m_nGold = 0;
    std::uint32_t m_nFood = 0;
    std::array<std::uint8_t, kMemberSlots> m_memberPersonalities{};
    std::array<std::uint16_t, kMemberSlots> m_memberPersons{}; // member values A
    std::array<std::uint16_t, kMemberSlots> m_memberValuesB{};
    std::uint8_t m_nCampaignId = 0;
    // Not stored.
    void* m_pVisual = nullptr;
    std::uint8_t m_nStateFlags = 0;
    std::uint16_t m_nHexWordM = 0;
    std::array<qlib::ptr_list<CArmyUnitData*>, kPersonalityLists> m_personalityLists;
    std::array<std::uint16_t, kLinkedUnits> m_linkedUnits{};
    std::uint32_t m_nAIActionFlags = 0;
    std::uint8_t m_nExtraFlags = 0;
};
