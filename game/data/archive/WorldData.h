#pragma once
// The world state: the single record of the world's scalar state (title,
// calendar dates and the clock, elapsed-time counters, the player's force,
// flag bit sets, the packed date table, short lists and the defaults new
// orders start from). The world root owns one; scenarios and saves store it
// after the record tables.

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/data/archive/GameDate.h"
#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>

class CCityData;
class CDistrictData;
class CForceData;
class CPersonData;

// Values of the running game that are never stored, among them two flags
// the game flow and the tutorial set.
class CWorldTempData {
public:
    struct SEntry {
        std::int64_t m_nValueA = 0;
        std::int64_t m_nValueB = 0;
        std::int64_t m_nValueC = 0;
        std::int32_t m_nValueD = 0;
    };

    virtual ~CWorldTempData() = default;

    // The game flow's flag and the tutorial's flag: 0 or 1.
    int GetFlowFlag() const { return m_values[0]; }
    void SetFlowFlag(bool bOn) { m_values[0] = bOn ? 1 : 0; }
    int GetTutorialFlag() const { return m_values[1]; }
    void SetTutorialFlag(bool bOn) { m_values[1] = bOn ? 1 : 0; }

private:
    std::array<SEntry, 4> m_entries{};
    std::array<std::int32_t, 19> m_values{};
};

class CWorldData : public CBasicRecord {
public:
    static constexpr int kFlagCount = 1024;
    static constexpr int kFlagWords = kFlagCount / 32;
    static constexpr int kPackedDateCount = 1024;
    static constexpr int kWordTableSize = 100;
    static constexpr int kListedPersonSlots = 5;
    static constexpr int kOrderDefaultCount = 7;
    static constexpr int kMaxPackedYear = 350;
    static constexpr int kMaxPlayerCapturedCities = 9999;

    CWorldData();

    DataTypeCode GetDataType() const override { return DataTypeCode::World; }
    bool IsValid() const override { return true; }
    // The stored layout; a scenario stores only the leading part.
    bool SerializeState(ArchiveStream& stream) override;

    // The values of a newly built or cleared world.
    void Reset();

    // The world clock: two hours on. Returns 0 when the step began a new
    // ten-day period (day 1, 11 or 21), else 1.
    int AdvanceTwoHours();
    // Moves the clock to a date and adds the days between to the elapsed
    // counters (ten-day periods and months as whole tens and thirties).
    void SetDateCountingElapsed(const GameDate& date);

    // Entry n (0..1023) of the packed dates: (year << 9) | (month << 5) | day
    // with the day clamped to 1..30, the month to 1..12 and the year to
    // 0..350. Other n are ignored.
    void SetPackedDate(int n, int nYear, int nMonth, int nDay);
    std::uint32_t GetPackedDate(int n) const;
    // Splits entry n; false (and zeros) for an n out of range.
    bool UnpackDateEntry(int n, int& nYear, int& nMonth, int& nDay) const;

    // Flag bits 0..1023; other n are ignored (false when read).
    void SetFlagBitA(int n, bool bOn);
    bool TestFlag(int n) const;
    void SetEventFlag(int n, bool bOn);
    bool TestEventFlag(int n) const;

    // The listed forces: emptied, then the id of every given force in order.
    template <class TForces> void SetListedForces(const TForces& forces)
    {
        m_listedForces.Clear();
        for (const auto* pForce : forces) {
            if (pForce) m_listedForces.Append(pForce->GetId());
        }
    }
    const qlib::list<int>& GetListedForces() const { return m_listedForces; }
    qlib::list<int>& GetListedForces() { return m_listedForces; }

    const GameDate& GetCurrentDate() const { return m_currentDate; }
    void SetCurrentDate(const GameDate& date) { m_currentDate = date; }
    const GameDate& GetStartDate() const { return m_startDate; }
    void SetStartDate(const GameDate& date) { m_startDate = date; }
    int GetPlayerForceId() const { return m_nPlayerForce; }
    void SetPlayerForceId(int nForceId);
    int GetFocusPersonId() const { return m_nFocusPerson; }
    void SetFocusPersonId(int nPersonId);
    std::int32_t GetScenarioKind() const { return m_nScenarioKind; }
    void SetScenarioKind(std::int32_t nKind) { m_nScenarioKind = nKind; }
    std::int32_t GetElapsedDays() const { return m_nElapsedDays; }
    std::int32_t GetElapsedTenDayPeriods() const { return m_nElapsedTenDays; }
    std::int32_t GetElapsedMonths() const { return m_nElapsedMonths; }
    std::int32_t GetSeedValue() const { return m_nSeedValue; }
    void SetSeedValue(std::int32_t nValue) { m_nSeedValue = nValue; }
    int GetLogRingPosition() const { return m_nLogRingPosition; }
    void SetLogRingPosition(int nPosition);
    // Bit 0 of the state flags (the game runs every force by the AI).
    bool GetStateFlagBit0() const { return (m_nStateFlags & 1u) != 0; }
    int GetStateFlags() const { return m_nStateFlags; }
    void SetStateFlags(int nFlags) { m_nStateFlags = static_cast<std::uint8_t>(nFlags); }
    int GetOrderDefault(int n) const;
    // The commander duels started this turn (at most 3), cleared by the
    // turn's first step. Byte K carries the event-person flags, which must
    // survive the turn; the count lives with the running world only (a load
    // starts it at 0, which lets at most three more duels happen).
    int GetDuelCount() const { return m_nDuelCount; }
    void SetDuelCount(int nCount) { m_nDuelCount = static_cast<std::uint8_t>(nCount); }

    CWorldTempData& GetTempData() { return m_tempData; }

    // The commander slots: how many of the five are open (the player's rank
    // decides, see SetAssignedSlotCountFromRank), their person ids and a
    // value each. Slots outside 0..4 read 0 and are not written.
    int GetListedPersonCount() const { return m_nListedPersonCount; }
    void SetListedPersonCount(int nCount);
    int GetListedPersonId(int n) const;
    std::int32_t GetListedValue(int n) const;
    void SetListedPerson(int n, int nPersonId, std::int32_t nValue);
    // The world's title, as the save header shows it.
    const TextField<17>& GetTitle() const { return m_szTitle; }
    // The first value after the current date (the save header keeps its low
    // byte).
    std::int32_t GetValueC() const { return m_nValueC; }
    std::int32_t GetValueE() const { return m_nValueE; }
    void SetValueE(std::int32_t nValue) { m_nValueE = nValue; }
    // The coalition (the stored "current pair"): the target force (0 =
    // none), the leading force, the months left (0: none runs) and the
    // earliest date a new one may form. Setters take the id or count as
    // stored, cut to a byte.
    int GetCoalitionTargetForceId() const { return m_nCoalitionTarget; }
    void SetCoalitionTargetForceId(int nForceId) { m_nCoalitionTarget = static_cast<std::uint8_t>(nForceId); }
    int GetCoalitionLeaderForceId() const { return m_nCoalitionLeader; }
    void SetCoalitionLeaderForceId(int nForceId) { m_nCoalitionLeader = static_cast<std::uint8_t>(nForceId); }
    int GetCoalitionMonths() const { return m_nCoalitionMonths; }
    void SetCoalitionMonths(int nMonths) { m_nCoalitionMonths = static_cast<std::uint8_t>(nMonths); }
    const GameDate& GetNextCoalitionDate() const { return m_nextCoalitionDate; }
    void SetNextCoalitionDate(const GameDate& date) { m_nextCoalitionDate = date; }
    // The event-person flags (byte K): bit 0 tells that the special person
    // 5006 is present (found by a search), bit 1 the special person 5008.
    static constexpr int kEventPerson5006 = 1;
    static constexpr int kEventPerson5008 = 2;
    int GetEventPersonFlags() const { return m_nByteK; }
    void SetEventPersonFlags(int nFlags) { m_nByteK = static_cast<std::uint8_t>(nFlags); }
    // Byte L, the world's level byte: the AI's choice among candidate
    // attack routes draws with 0 below 11, 1 for 11..20 and 2 from 21 up.
    int GetLevelByte() const { return m_nByteL; }
    void SetLevelByte(int nLevel) { m_nByteL = static_cast<std::uint8_t>(nLevel); }
    // The world's 32 achievement bits (value I), bit n for n 0..31; false
    // and no change for any other n.
    static constexpr int kAchievementBitCount = 32;
    bool TestAchievementBit(int n) const;
    void SetAchievementBit(int n, bool bOn);
    // The two achievement counters (words 0 and 1 of the word table); 0 and
    // no change for any other n.
    static constexpr int kAchievementCounterCount = 2;
    int GetAchievementCounter(int n) const;
    void SetAchievementCounter(int n, int nValue);
    // A non-zero word here keeps achievements from unlocking for this game
    // (value M of the stored layout).
    std::int32_t GetAchievementBlockWord() const { return m_nAchievementBlock; }
    void SetAchievementBlockWord(std::int32_t nValue) { m_nAchievementBlock = nValue; }

    // The player has lost: every later elimination does nothing. Set once,
    // cleared only by a reset (a new game or a load).
    bool IsGameOver() const { return m_bGameOver; }
    void SetGameOver() { m_bGameOver = true; }
    // Cities the player's ruler district has captured, at most 9999.
    int GetPlayerCapturedCities() const { return m_nPlayerCapturedCities; }
    void CountPlayerCapturedCity();
    // The player's force was raised in rank by a capture; the game flow's
    // advice screen reads and clears the notice.
    bool IsRankPromotionNoticed() const { return m_bRankPromotionNotice; }
    void SetRankPromotionNotice(bool bOn) { m_bRankPromotionNotice = bOn; }

    // The rules' world settings and flag word: the lifetime setting (2
    // switches the lifespan rules off), the fixed heir setting (not 0: the
    // fixed heir table names computer rulers' heirs) and the scenario flag
    // word (bits 0..3: the historical eliminations the player's force
    // carried out, bit 4: a scenario coalition's success).
    // pending: their places among the stored values are not settled; until
    // the layout names them they live with the running world only, 0 after
    // a reset or a load.
    std::int32_t GetLifetimeSetting() const { return m_nLifetimeSetting; }
    void SetLifetimeSetting(std::int32_t nValue) { m_nLifetimeSetting = nValue; }
    // The disaster setting (2 switches the disaster warnings and the
    // disaster map step off); held like the lifetime setting.
    std::int32_t GetDisasterSetting() const { return m_nDisasterSetting; }
    void SetDisasterSetting(std::int32_t nValue) { m_nDisasterSetting = nValue; }
    std::int32_t GetFixedHeirSetting() const { return m_nFixedHeirSetting; }
    void SetFixedHeirSetting(std::int32_t nValue) { m_nFixedHeirSetting = nValue; }
    std::uint32_t GetScenarioFlags() const { return m_nScenarioFlags; }
    void SetScenarioFlags(std::uint32_t nFlags) { m_nScenarioFlags = nFlags; }
    // The new-game word (set while a newly set-up game has not run its
    // start-of-game rules) and the resumed word (a saved game was loaded
    // into the turn it was saved in). Held like the lifetime setting.
    // pending: the title's game set-up and the load set them.
    std::int32_t GetNewGameFlag() const { return m_nNewGameFlag; }
    void SetNewGameFlag(std::int32_t nValue) { m_nNewGameFlag = nValue; }
    std::int32_t GetResumedWord() const { return m_nResumedWord; }
    void SetResumedWord(std::int32_t nValue) { m_nResumedWord = nValue; }

    // --- Queries of the rules, AI and screens (WorldQueries.cpp) ---
    // The player's force (an id above 51 reads force 0).
    CForceData* GetPlayerForce() const;
    CDistrictData* GetPlayerMainDistrict() const;
    // The city the focus person stands in; city 0 when he is not a valid
    // person standing in a city.
    CCityData* GetFocusPersonCity() const;
    // The force of that city when the city is valid, else force 0.
    CForceData* GetFocusPersonForce() const;
    // The person of commander slot n (ids above 6000: person 0).
    CPersonData* GetListedPerson(int n) const;
    // Empties the list and appends the force of every listed force id in
    // order (ids above 51: force 0); the list's element count.
    int CollectListedForces(qlib::ptr_list<CForceData*>& forces) const;
    // The first node of the listed force ids; null when there is none.
    qlib::list<int>::node* GetFirstListedForceNode() const;
    int GetSeason() const;
    int GetNextMonth() const;
    bool IsFirstTenDays() const;
    // The first ten days of a month whose season differs from the previous
    // month's (month 1 follows month 12).
    bool IsSeasonStartPeriod() const;
    bool IsNewYearPeriod() const;
    int GetCurrentHour() const;

    // --- World maintenance (WorldMaintenance.cpp) ---
    // The player's force becomes the person's force (force 0 for a person
    // of no valid force) and the commander slots follow its rank. Nothing
    // for a null person.
    void SetPlayerFromPerson(const CPersonData* pPerson);

private:
    TextField<17> m_szTitle{};
    std::int32_t m_nValueA = 0;
    std::uint16_t m_nFocusPerson = 0;
    GameDate m_dateA{};
    std::int32_t m_nValueB = 0;
    GameDate m_startDate{};
    GameDate m_currentDate{};
    std::uint8_t m_nPlayerForce = 0;
    std::int32_t m_nValueC = 0;
    std::int32_t m_nValueD = 0;
    std::int32_t m_nValueE = 0;
    std::int32_t m_nScenarioKind = 0;
    std::int32_t m_nValueF = 0;
    std::int32_t m_nValueG = 0;
    std::int32_t m_nValueH = 0;
    std::array<std::uint16_t, 3> m_wordTriple{};
    std::array<std::uint8_t, 3> m_byteTriple{};
    std::int32_t m_nElapsedDays = 0;
    std::int32_t m_nElapsedTenDays = 0;
    std::int32_t m_nElapsedMonths = 0;
    std::int32_t m_nSeedValue = 0;
    std::array<std::uint32_t, kFlagWords> m_flagBits{};
    std::array<std::uint32_t, kFlagWords> m_eventFlagBits{};
    std::array<std::uint32_t, kPackedDateCount> m_packedDates{};
    std::array<std::uint16_t, kWordTableSize> m_wordTable{};
    std::int32_t m_nValueI = 0; // the achievement bits
    std::array<std::uint8_t, 3> m_byteBlock{};
    std::array<std::array<std::uint8_t, 4>, 3> m_byteGrid{};
    std::uint8_t m_nStateFlags = 0;
    std::int32_t m_nValueJ = 0;
    std::uint8_t m_nCoalitionTarget = 0; // pair first force
    std::uint8_t m_nCoalitionLeader = 0; // pair second force
    std::uint16_t m_nPairWord = 0;
    std::uint16_t m_nLogRingPosition = 0;
    std::uint8_t m_nCoalitionMonths = 0; // pair byte
    qlib::list<int> m_listedForces;
    std::uint8_t m_nListedPersonCount = 0;
    std::array<std::uint16_t, kListedPersonSlots> m_listedPersons{};
    std::array<std::int32_t, kListedPersonSlots> m_listedValues{};
    std::array<std::int32_t, kOrderDefaultCount> m_orderDefaults{};
    std::uint8_t m_nByteK = 0; // the event-person flags
    std::uint8_t m_nDuelCount = 0; // running state, not stored
    std::uint8_t m_nByteL = 0; // the level byte
    std::int32_t m_nAchievementBlock = 0; // value M
    GameDate m_nextCoalitionDate{}; // date B
    CWorldTempData m_tempData;
    // Running state of the rules; not stored.
    bool m_bGameOver = false;
    std::uint16_t m_nPlayerCapturedCities = 0;
    bool m_bRankPromotionNotice = false;
    std::int32_t m_nLifetimeSetting = 0;
    std::int32_t m_nDisasterSetting = 0;
    std::int32_t m_nFixedHeirSetting = 0;
    std::uint32_t m_nScenarioFlags = 0;
    std::int32_t m_nNewGameFlag = 0;
    std::int32_t m_nResumedWord = 0;
};

// Runs the world clock's two-hour step on the root's world state; 0 when
// there is no world.
int AdvanceWorldClock();
