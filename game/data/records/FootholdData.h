#pragma once
// Footholds: the cities and gates a force holds and governs from. Every
// foothold has a system-wide foothold id (cities 1..51, gates 52..61), which
// is also the id of the map object that gives it its hex and durability. A
// city carries its own economy; a gate has soldiers and morale of its own,
// while its stocks, force and district follow the city that owns the area
// of its hex.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <string_view>

class CCityAreaIterator;
class CFootholdArmyUnitIterator;
class CFootholdPersonIterator;
template <class TIterator> class CRelationRange;

class CAreaData;
class CArmyUnitData;
class CCityData;
class CDistrictData;
class CForceData;
class CHexData;
class CObjectData;
class CPersonData;

// The three amounts a trade offers (low, middle, high).
struct STradeAmounts {
    int m_nLow = 0;
    int m_nMiddle = 0;
    int m_nHigh = 0;
    bool operator==(const STradeAmounts&) const = default;
};

class CFootholdData : public CBasicRecord {
public:
    // The begin and end of the walk over what this record owns (see
    // RelationIterators.h).
    void BeginArmyUnits(CFootholdArmyUnitIterator& iterator) const;
    void EndArmyUnits(CFootholdArmyUnitIterator& iterator) const;
    void BeginPersons(CFootholdPersonIterator& iterator, int nFilterValue = 0) const;
    void EndPersons(CFootholdPersonIterator& iterator, int nFilterValue = 0) const;
    CRelationRange<CFootholdPersonIterator> GetPersonRange(int nFilterValue = 0) const;

    static constexpr int kNeighbourCount = 10;
    static constexpr int kStatusCount = 3;
    static constexpr int kResetMorale = 100;
    static constexpr int kResetMaxDurability = 6000;
    static constexpr int kNoStatusTarget = 255;
    // Durability reported for a foothold without a valid map object.
    static constexpr int kDefaultObjectDurability = 6000;
    static constexpr int kMaxStatusValue = 240;
    // A person held captive at a foothold.
    static constexpr int kCaptiveStatus = 6;

    ~CFootholdData() override;
    CFootholdData(const CFootholdData&) = delete;
    CFootholdData& operator=(const CFootholdData&) = delete;

    DataTypeCode GetDataType() const override { return DataTypeCode::Foothold; }
    bool SerializeState(ArchiveStream& stream) override;
    bool SerializeFixed(ArchiveStream& stream) override;
    // Clamps stocks, soldiers, morale and durability to their caps.
    void AfterLoad() override;

    // Slots 8 to 22.
    virtual int GetDurabilityCap() const;
    // A unit of a force not friendly to the foothold's stands within 3 rings
    // of a city or 2 rings of a gate.
    virtual bool IsEnemyNear() const;
    // The ring of hexes around the foothold's cover: 12 at distance 2 for a
    // city, the 6 neighbours for a gate; the list size.
    virtual int GetSurroundingHexes(qlib::ptr_list<CHexData*>& list) const;
    virtual int GetDistrictId() const { return m_nDistrictId; }
    // District record of GetDistrictId (above 51: district 0).
    CDistrictData* GetDistrict() const;
    virtual void SetDistrictId(int nDistrictId);
    virtual int GetGold() const { return m_nGold; }
    // Stores gold clamped to 0..gold cap; returns the cap.
    virtual int SetGold(int nGold);
    virtual int GetFood() const { return m_nFood; }
    virtual int SetFood(int nFood);
    // The two stocks as the offer rules name them: the stock is the gold,
    // the second stock the food.
    int GetStock() const { return GetGold(); }
    int GetSecondStock() const { return GetFood(); }
    // The id of the force that holds the foothold, 0 when none.
    virtual int GetForceId() const = 0;
    virtual int GetGoldCap() const;
    virtual int GetFoodCap() const;
    virtual int GetSoldierCap() const;
    // Returns the foothold to its defaults, fixed fields included.
    virtual void Reset();

    int GetFootholdNumber() const { return m_nFootholdNumber; }
    void SetFootholdNumber(int nNumber) { m_nFootholdNumber = static_cast<std::uint8_t>(nNumber); }
    int GetFootholdId() const { return m_nFootholdId; }
    void SetFootholdId(int nId);
    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetReading() const { return FieldText(m_szReading); }
    void SetReading(std::string_view text) { SetFieldText(m_szReading, text); }

    // The governor choice (game/rules/persons/GovernorChoice.cpp): among
    // the persons of the foothold who are at home, the ruler, then a
    // district head, then the larger ability total, command limit,
    // effective ability 0 and 1, then the smaller id; the none person
    // (record 0) when nobody qualifies.
    CPersonData* ChooseGovernor() const;
    // The person (none or invalid: nobody) becomes governor; a replaced
    // governor who is neither ruler nor district head goes back to
    // officer, and so does the new one's status become governor unless he
    // is a ruler or district head. Always 1.
    int SetGovernor(CPersonData* pPerson);

    // Puts the foothold into district nDistrictId (ids outside 1..51 leave
    // it districtless) with the person who takes it over (may be null); with
    // bMovePersons its persons take the district. The foothold's former
    // district is reviewed unless bSkipReview stops the assignment first
    // (game/rules/forces/FootholdTransfer.cpp). Always 1.
    int AssignToDistrict(int nDistrictId, CPersonData* pPerson, bool bSkipReview, bool bMovePersons);

    int GetGovernorId() const { return m_nGovernor; }
    void SetGovernorId(int nPersonId);
    // Person record of the governor (ids above 6000: person 0).
    CPersonData* GetGovernor() const;
    // The army unit the governor leads from, army unit 0 otherwise.
    CArmyUnitData* GetGovernorArmyUnit() const;

    int GetSoldiers() const { return m_nSoldiers; }
    void SetSoldiers(int nSoldiers);
    int GetWoundedSoldiers() const { return m_nWounded; }
    void SetWoundedSoldiers(int nWounded) { m_nWounded = nWounded; }
    int GetMorale() const { return m_nMorale; }
    // Morale := v clamped to 0..the force limit of the foothold's force.
    void SetLimitedValue(int nMorale);
    void AddMorale(int nDelta);
    int GetMaxDurability() const { return m_nMaxDurability; }
    void SetMaxDurability(int nValue);
    // Wounded soldiers who return to service (game/rules/persons/Recovery.cpp):
    // whether they may now (valid, soldiers below the cap, wounded left, no
    // enemy near, no army unit of the foothold with soldiers), and the
    // return itself, which also brings the garrison's morale towards the
    // level the governor gives new soldiers.
    bool CanRecoverWounded() const;
    void RecoverWounded();
    // The foothold's own tactics (0 none; ids above 130 read tactics 0).
    int GetTacticsId() const { return m_nTacticsId; }
    void SetTacticsId(int nValue) { m_nTacticsId = static_cast<std::uint8_t>(nValue); }
    int GetStatus(int nSlot) const;
    void SetStatus(int nSlot, int nValue);
    // Status byte := byte + d clamped to 0..240; other slots change nothing.
    void AddToStatus(int nSlot, int nDelta);
    // The wait after a tactics of the foothold (0..240); no tactics until
    // it is back at 0.
    int GetTacticsWait() const { return m_nTacticsWait; }
    void AddToTacticsWait(int nDelta);
    int GetStatusTargetKind() const { return m_nStatusTargetKind; }
    int GetStatusTargetIndex() const { return m_nStatusTargetIndex; }
    void SetStatusTarget(int nKind, int nIndex);
    // Whether the foothold may use its tactics against the target (kind,
    // id): a valid foothold with a tactics, its valid governor standing in
    // it healthy or lightly wounded, its tactics wait and no-attack gauge at
    // 0, and, while bound to its locked target, only against that target
    // (game/rules/battle/AttackResolution.cpp).
    bool CanUseTactics(int nTargetKind, int nTargetId) const;
    int GetDamageLevel() const { return m_nDamageLevel; }
    void SetDamageLevel(int nLevel);
    // Stores the damage level the object's endurance now gives, when it
    // changed; a city of the player's, or one a unit of the player's within
    // 3 hexes can engage, shows the movie of level 2 or 3 as it is reached
    // (game/rules/map/MapObjects.cpp). Nothing for an invalid foothold or
    // attacking unit.
    void UpdateDamageLevel(const CArmyUnitData* pAttacker);

    int GetNeighbour(int nSlot) const;
    void SetNeighbour(int nSlot, int nFootholdId);
    // nId is one of the neighbour bytes (0 matches an empty slot).
    bool HasNeighbourFoothold(int nId) const;
    // The valid neighbours other than the foothold itself, in slot order.
    int GetNeighborFootholds(qlib::ptr_list<CFootholdData*>& list) const;
    // One of the neighbouring footholds belongs to a force the foothold's
    // force may act against (game/rules/armies/ArmyComposition.cpp).
    bool BordersHostileFoothold() const;
    // The cities reachable directly or across one or two gates, in order of
    // first discovery, each once, never the foothold itself.
    int GetReachableFootholds(qlib::ptr_list<CFootholdData*>& list) const;
    bool CanReachCity(int nCityId) const;

    // Whether an army unit may depart from the foothold: 0 yes; 1 the
    // foothold or its district is not valid; 2 the district has no
    // departures left; 3 fewer than 1000 soldiers; 4 nobody ready to lead;
    // 5 the world holds 500 army units (game/rules/armies/ArmyUnitRemoval.cpp).
    int CheckCanDepart() const;
    bool CanDepart() const { return CheckCanDepart() == 0; }

    // The foothold falls to the district of the capturing unit (either may
    // be null: nobody takes it over); bQuiet suppresses its announcement
    // (game/rules/battle).
    void CaptureByArmyUnit(CDistrictData* pDistrict, CArmyUnitData* pUnit, bool bQuiet);

    // The foothold's status gauges run out on the status ticks, and its
    // tactics wait drops by 1 (game/rules/turn/ArmyUnitSteps.cpp).
    void DecayStatusGauges();

    // Statuses put on the foothold by tactics, as for army units
    // (game/rules/armies/ArmyUnitStatuses.cpp): the governor's immunities
    // and resistances count (only statuses 0 and 2 have immunities of
    // their own; status 1 is never blocked nor announced), status 2 binds
    // the foothold to what stands at the source hex.
    int TryInflictStatus(const CArmyUnitData* pAttacker, int nSlot, int nAmount, int nSourceHexId, bool bGenericLog,
                         bool bImmunityLog, const char* pszCause);
    void TryInflictAllStatuses(const CArmyUnitData* pAttacker, int nAmount, int nSourceHexId, const char* pszCause);
    void LogStatusResult(int nSlot, int nEffectKind, const char* pszCause, bool bGenericLog) const;

    // The map object whose id is the foothold id (above 3000: object 0).
    CObjectData* GetObject() const;
    // Hex record of the map object; hex 0 when the object is not valid or
    // its hex id lies beyond the map.
    CHexData* GetHex() const;
    // Hex id of the map object; 48400 when the object is not valid.
    int GetHexId() const;
    // The map object's durability; 6000 when the object is not valid.
    int GetObjectParam() const;
    // Durability := v clamped to 0..min(durability cap, 9999), when the map
    // object is valid.
    void SetMapObjectValue(int nValue);
    void AddMapObjectValue(int nDelta);
    // The area of the foothold's hex (above 500: area 0).
    CAreaData* GetArea() const;
    int GetAreaId() const;
    // The city that owns the area of the foothold's hex; city 0 when that
    // area is not valid.
    CCityData* GetCity() const;
    CForceData* GetForce() const;
    // The route from this foothold's hex to the other's for this foothold's
    // force: its hex records appended to the list and its total cost in
    // nCost (0 first). False when either foothold is not valid, their forces
    // differ or no route is found (game/rules/armies/HexRoutes.cpp).
    bool BuildRouteToFoothold(const CFootholdData* pOther, qlib::ptr_list<CHexData*>& list, int& nCost) const;
    unsigned GetForceLimit() const;
    bool IsPlayerFoothold() const;
    bool IsInPlayerRulerDistrict() const;

    // Persons at the foothold (the foothold person iterator, filter 0).
    int CountPersons() const;
    // Every captive (status 6) held at the foothold, in person-list order.
    int CollectCaptives(qlib::ptr_list<CPersonData*>& list) const;

    // Estimate of the turn's expenses (first and second stock; the first
    // only for nArgument 1); nothing changes (ComputeTurnValuePairRule in
    // its estimate mode).
    void ComputeTurnValues(int nArgument, int (&pair)[2]);
    // Estimate of the coming month's gold, food and soldiers; nothing changes
    // but the areas' last-yield words.
    void ComputeNextMonthValues(int nArgument, int (&values)[3]);
    // The record tests of the officers' proposals
    // (game/rules/proposals/ProposalSupport.cpp).
    // The first stock is low: at most three times the month's first-stock
    // deductions v (GetMonthlyGoldSpent), or else the forecast's first value
    // below v x 110 / 100. The forecast is the monthly rule, in its estimate
    // mode, for the month and day ten hours after the world date.
    bool IsStock1Low();
    // The same with the second stock, its deductions and the forecast's
    // second value.
    bool IsStock2Low();
    // (The foothold's persons, by its person range with filter 0, who are
    // not in an army unit, + 1) x 5000.
    int GetOfficerSoldierCapacity() const;
    // The id is the foothold's own (a city's foothold id is its city-pool
    // position; a gate's, 52..61, names no city), or CanReachCity holds.
    bool IsSameOrReachableCity(int nCityId) const;
    // One of the ten neighbour ids gives a valid foothold of a force this
    // foothold's force may attack, whose soldiers x 70 / 100 are at least
    // this foothold's soldiers.
    bool IsOutnumberedByEnemyNeighbour() const;

    // The amounts of a trade of gold (mode not 0) or food (mode 0) at the
    // foothold, from its stock, the offset b and the price c
    // (ProposalTerms.cpp).
    STradeAmounts ComputeTradeAmounts(int nMode, int nB, int nC) const;

    int GetMonthlyGoldSpent() const { return m_nGoldSpent; }
    int GetMonthlyFoodSpent() const { return m_nFoodSpent; }
    void AddGoldSpent(int n) { m_nGoldSpent += n; }
    void AddFoodSpent(int n) { m_nFoodSpent += n; }
    void ClearMonthlySpending() { m_nGoldSpent = 0; m_nFoodSpent = 0; }

    // The hexes the foothold covers (filled by the world rebuild).
    qlib::ptr_list<CHexData*>& GetHexList() { return m_hexes; }
    qlib::ptr_list<CPersonData*>& GetPersonList() { return m_persons; }

    // What the AI keeps on the foothold.
    std::uint32_t GetAiSoldierTarget() const { return m_nAiSoldierTarget; }
    void SetAiSoldierTarget(std::uint32_t nValue) { m_nAiSoldierTarget = nValue; }
    std::uint32_t GetAiValue(int nIndex) const;
    void SetAiValue(int nIndex, std::uint32_t nValue);
    CFootholdData* GetAiTarget() const { return m_pAiTarget; }
    void SetAiTarget(CFootholdData* pFoothold) { m_pAiTarget = pFoothold; }
    void* GetAiReference() const { return m_pAiReference; }
    void SetAiReference(void* pReference) { m_pAiReference = pReference; }
    // The AI's names for these: the foothold it links this one with (the
    // AI target) and the area it links it with (the AI reference).
    CFootholdData* GetAIFoothold() const { return m_pAiTarget; }
    CAreaData* GetAIArea() const { return static_cast<CAreaData*>(m_pAiReference); }
    // The figures the AI's need nodes write: the food need (AI value C),
    // the money need (AI value D) and the transport soldiers (the AI
    // soldier target).
    std::int32_t GetFoodNeed() const { return static_cast<std::int32_t>(m_aiValues[2]); }
    void SetFoodNeed(std::int32_t nNeed) { m_aiValues[2] = static_cast<std::uint32_t>(nNeed); }
    std::int32_t GetMoneyNeed() const { return static_cast<std::int32_t>(m_aiValues[3]); }
    void SetMoneyNeed(std::int32_t nNeed) { m_aiValues[3] = static_cast<std::uint32_t>(nNeed); }
    // The danger class 0..3 the area occupation writes (AI value E): how
    // dangerous the areas assigned to the foothold are to march through.
    std::int32_t GetDangerClass() const { return static_cast<std::int32_t>(m_aiValues[4]); }
    void SetDangerClass(std::int32_t nClass) { m_aiValues[4] = static_cast<std::uint32_t>(nClass); }
    std::int32_t GetTransportSoldiers() const { return static_cast<std::int32_t>(m_nAiSoldierTarget); }
    void SetTransportSoldiers(std::int32_t nSoldiers) { m_nAiSoldierTarget = static_cast<std::uint32_t>(nSoldiers); }
    // The two growth margins of the strategy-start assessment (AI values A
    // and B, n = 0 or 1; kept by a reset).
    std::int32_t GetGrowthMargin(int n) const { return static_cast<std::int32_t>(GetAiValue(n == 1 ? 1 : 0)); }
    void SetGrowthMargin(int n, std::int32_t nMargin) { SetAiValue(n == 1 ? 1 : 0, static_cast<std::uint32_t>(nMargin)); }

protected:
    CFootholdData();
    bool HasValidObject() const;
    // The foothold part of the after-load repair (soldiers, morale and
    // durability).
    void RepairCommon();

    std::uint8_t m_nDistrictId = 0;
    std::int32_t m_nGold = 0;
    std::int32_t m_nFood = 0;

private:
    std::uint8_t m_nFootholdNumber = 0;
    TextField<7> m_szName{};
    TextField<19> m_szReading{};
    std::uint16_t m_nGovernor = 0;
    std::int32_t m_nSoldiers = 0;
    std::int32_t m_nWounded = 0;
    std::uint8_t m_nMorale = 0;
    std::uint16_t m_nMaxDurability = 0;
    std::uint8_t m_nTacticsId = 0;
    std::array<std::uint8_t, kStatusCount> m_status{};
    std::uint16_t m_nTacticsWait = 0;
    std::uint16_t m_nFootholdId = 0;
    std::int32_t m_nGoldSpent = 0;
    std::int32_t m_nFoodSpent = 0;
    std::array<std::uint8_t, kNeighbourCount> m_neighbours{};
    std::uint8_t m_nStatusTargetKind = 0;
    std::uint16_t m_nStatusTargetIndex = 0;
    std::uint8_t m_nDamageLevel = 0;
    // Working state, never stored.
    qlib::ptr_list<CHexData*> m_hexes;
    qlib::ptr_list<CPersonData*> m_persons;
    std::uint32_t m_nAiSoldierTarget = 0;
    std::array<std::uint32_t, 5> m_aiValues{}; // A, B (kept by a reset), C, D, E
    CFootholdData* m_pAiTarget = nullptr;
    void* m_pAiReference = nullptr;
};

class CCityData : public CFootholdData {
public:
    // The begin and end of the walk over what this record owns (see
    // RelationIterators.h).
    void BeginAreas(CCityAreaIterator& iterator) const;
    void EndAreas(CCityAreaIterator& iterator) const;

    static constexpr int kMonthlyValueCount = 31;
    static constexpr int kResetExchangeRate = 10;

    CCityData();
    DataTypeCode GetDataType() const override { return DataTypeCode::City; }
    bool IsValid() const override { return GetId() != 0 && HasValidObject(); }
    bool SerializeState(ArchiveStream& stream) override;
    bool SerializeFixed(ArchiveStream& stream) override;
    void AfterLoad() override;
    int GetSurroundingHexes(qlib::ptr_list<CHexData*>& list) const override;
    // The force of the city's district when that district is in use.
    int GetForceId() const override;
    void Reset() override;
    int GetId() const;
    // An army unit of the world's army-unit list whose force is not
    // friendly to the city's force stands within three rings of the city's
    // hex (the ranges 2 and 3 around it). False for a city without a force
    // (game/rules/proposals/ProposalSupport.cpp).
    bool IsThreatened() const;

    int GetCitySize() const { return m_nCitySize; }
    void SetCitySize(int nSize);
    int GetCityValue(int nIndex) const;
    // City value n (0..2); another n changes nothing.
    void SetCityValue(int nIndex, int nValue)
    {
        if (nIndex >= 0 && nIndex < 3) m_cityValues[static_cast<std::size_t>(nIndex)] = nValue;
    }
    int GetExchangeRate() const { return m_nExchangeRate; }
    void SetExchangeRate(int nRate) { m_nExchangeRate = static_cast<std::uint8_t>(nRate); }
    int GetCityFlags() const { return m_nCityFlags; }
    void SetCityFlags(int nFlags) { m_nCityFlags = static_cast<std::uint8_t>(nFlags); }
    int GetFirstPostHolder() const { return m_nFirstPost; }
    void SetFirstPostHolder(int nPersonId) { m_nFirstPost = static_cast<std::uint16_t>(nPersonId); }
    int GetSecondPostHolder() const { return m_nSecondPost; }
    void SetSecondPostHolder(int nPersonId) { m_nSecondPost = static_cast<std::uint16_t>(nPersonId); }
    int GetStateId() const { return m_nStateId; }
    // Stores the state clamped to 0..22.
    void SetStateId(int nStateId);
    int GetFirstPostCounter() const { return m_nFirstPostCounter; }
    void SetFirstPostCounter(int nValue) { m_nFirstPostCounter = static_cast<std::uint8_t>(nValue); }
    // The city's size is also its chance of a command each month (20 per
    // point plus 10 per cent), and its exchange rate the seasonal value the
    // monthly rules draw.
    int GetFlagChance() const { return m_nCitySize; }
    void SetSeasonValue(int nValue) { SetExchangeRate(nValue); }

    // The monthly rules of the city (game/rules/turn/TurnRuleSteps.cpp).
    // The second post's upkeep: with the cost at hand and a second post
    // holder, the city and each of its gates gain morale by the post's
    // training gain, the holder gains experience, and the cost is paid once
    // when any of them gained. bPreviewOnly changes nothing. 0 when the
    // city cannot pay or has no holder, else 1.
    int RunSecondPostUpkeep(bool bPreviewOnly);
    // Each area's growth rises by (17 + rand(3)) x (rate + 1) x growth /
    // 10000, more by its governor's personality effect 35 (per cent).
    void GrowAreaValues();
    // Draws the twelve months' values (all twelve, every call) and keeps the
    // current month's, lowered by 10 % when an area has flag bit 2 and
    // raised by 20 % when one has flag bit 4; the value kept. Nothing (0,
    // no draw) for a city that is not valid.
    int RollSeasonValue();

    int GetMonthlyGoldIncome() const { return m_nGoldIncome; }
    int GetMonthlyFoodIncome() const { return m_nFoodIncome; }
    int GetMonthlySoldierGain() const { return m_nSoldierGain; }
    void AddGoldIncome(int n) { m_nGoldIncome += n; }
    void AddFoodIncome(int n) { m_nFoodIncome += n; }
    void AddSoldierGain(int n) { m_nSoldierGain += n; }
    int GetMonthlyValue(int nIndex) const;
    void SetMonthlyValue(int nIndex, int nValue);
    void ClearMonthlyIncome();

    // Growth (game/rules/forces/CityGrowth.cpp): a city of a computer-run
    // force of scale 1..3 whose area is secure and developed enough may grow;
    // growing raises the scale by one (at most 4) and logs it.
    bool MayGrow() const;
    void Grow();

    // The monthly decay of the city's unattended areas: every area without
    // an assigned person loses 1..5 levels' worth of each development value
    // and 1..5 public order. 1 for a city of a force, else 0 and no change
    // (game/rules/persons/MonthlyDepartures.cpp).
    int DecayUnattendedAreas();
    // Per-cent chance per area of a disaster warning of the kind at this
    // season start (game/rules/forces/AreaDisasters.cpp).
    int GetDisasterWarningChance(int nKind) const;
    // Raises the uprising of the city's worst area on the given free hexes
    // (each unit made takes its hex out of the list);
    // true when at least one army unit was raised
    // (game/rules/forces/Uprisings.cpp).
    bool RaiseUprising(qlib::ptr_list<CHexData*>& hexes);

    // Areas of the city (the city area iterator).
    int CountAreas() const;
    // Appends every gate of the world's gate list whose city is this one.
    int GetGates(qlib::ptr_list<CFootholdData*>& list) const;

    void CreateVisual();
    void ReleaseVisual();
    void* GetVisual() const { return m_pVisual; }

private:
    std::uint8_t m_nCitySize = 0;
    std::array<std::int32_t, 3> m_cityValues{};
    std::uint8_t m_nExchangeRate = 0;
    std::uint8_t m_nCityFlags = 0;
    std::uint16_t m_nFirstPost = 0;
    std::uint16_t m_nSecondPost = 0;
    std::uint8_t m_nStateId = 0;
    std::uint8_t m_nFirstPostCounter = 0;
    std::int32_t m_nGoldIncome = 0;
    std::int32_t m_nFoodIncome = 0;
    std::int32_t m_nSoldierGain = 0;
    std::array<std::int32_t, kMonthlyValueCount> m_monthlyValues{};
    void* m_pVisual = nullptr;
    std::uint32_t m_nSpare = 0;
};

class CGateData : public CFootholdData {
public:
    CGateData();
    DataTypeCode GetDataType() const override { return DataTypeCode::Gate; }
    bool IsValid() const override { return GetId() != 0 && HasValidObject(); }
    // Reads the foothold id as the gate number + 51 (gates 1..10: 52..61).
    bool SerializeFixed(ArchiveStream& stream) override;
    void AfterLoad() override;
    // The district of the gate's city, when it belongs to the gate's force.
    int GetDistrictId() const override;
    void SetDistrictId(int) override {}
    // Stocks are the city's.
    int GetGold() const override;
    int SetGold(int nGold) override;
    int GetFood() const override;
    int SetFood(int nFood) override;
    int GetGoldCap() const override;
    int GetFoodCap() const override;
    // The force that owns the centre hex of the area the gate stands in.
    int GetForceId() const override;
    int GetId() const;

    void CreateVisual();
    void ReleaseVisual();
    void* GetVisual() const { return m_pVisual; }

private:
    void* m_pVisual = nullptr;
};
