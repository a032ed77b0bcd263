#include "game/data/archive/WorldData.h"

#include "game/data/archive/FieldSerializers.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>

namespace {

constexpr std::array<std::int32_t, CWorldData::kOrderDefaultCount> kResetOrderDefaults{1, 0, 0, 2, 2, 1, 1};
constexpr std::uint16_t kResetWordTriple = 0xFFFF;

constexpr int kHoursPerStep = 2;
constexpr int kHoursPerDay = 24;
constexpr int kDaysPerMonth = 30;
constexpr int kMonthsPerYear = 12;

// Archives of version 24 or lower carry a block after value J that nothing
// reads any more: 72 rows of 12 bytes, 36 words and one int32 (940 bytes).
constexpr int kDroppedBlockBytes = 72 * 12;
constexpr int kDroppedBlockWords = 36;

void SetFirstDay(GameDate& date)
{
    MakeGameDate(date, 0, 1, 1, 0);
}

bool IsFlagIndex(int n)
{
    return n >= 0 && n < CWorldData::kFlagCount;
}

void SetBit(std::array<std::uint32_t, CWorldData::kFlagWords>& words, int n, bool bOn)
{
    if (!IsFlagIndex(n)) return;
    const std::uint32_t nMask = 1u << (n % 32);
    std::uint32_t& nWord = words[static_cast<std::size_t>(n / 32)];
    nWord = bOn ? (nWord | nMask) : (nWord & ~nMask);
}

bool TestBit(const std::array<std::uint32_t, CWorldData::kFlagWords>& words, int n)
{
    return IsFlagIndex(n) && (words[static_cast<std::size_t>(n / 32)] >> (n % 32) & 1u) != 0;
}

} // namespace

CWorldData::CWorldData()
{
    SetFirstDay(m_dateA);
    SetFirstDay(m_startDate);
    SetFirstDay(m_currentDate);
    SetFirstDay(m_nextCoalitionDate);
    Reset();
}

void CWorldData::Reset()
{
    m_szTitle = {};
    m_nValueA = 0;
    m_nFocusPerson = 0;
    SetFirstDay(m_dateA);
    m_nValueB = 0;
    SetFirstDay(m_startDate);
    SetFirstDay(m_currentDate);
    m_nPlayerForce = 0;
    m_nValueC = 0;
    m_nValueD = 0;
    m_nValueE = 0;
    m_nScenarioKind = 0;
    m_nValueF = 0;
    m_nValueG = 1;
    m_nValueH = 1;
    m_wordTriple.fill(kResetWordTriple);
    m_byteTriple[2] = 0; // the first two bytes keep their values
    m_nElapsedDays = 0;
    m_nElapsedTenDays = 0;
    m_nElapsedMonths = 0;
    m_nSeedValue = 0;
    m_flagBits = {};
    m_eventFlagBits = {};
    m_packedDates = {};
    m_wordTable = {};
    // value I keeps its value
    m_byteBlock = {};
    m_byteGrid = {};
    m_nStateFlags = 0;
    m_nValueJ = 0;
    m_nCoalitionTarget = 0;
    m_nCoalitionLeader = 0;
    m_nPairWord = 0;
    m_nLogRingPosition = 0;
    m_nCoalitionMonths = 0;
    m_listedForces.Clear();
    m_nListedPersonCount = 0;
    m_listedPersons = {};
    m_listedValues = {};
    m_orderDefaults = kResetOrderDefaults;
    m_nByteK = 0;
    m_nDuelCount = 0;
    m_nByteL = 0;
    m_nAchievementBlock = 0;
    SetFirstDay(m_nextCoalitionDate);
    m_bGameOver = false;
    m_nPlayerCapturedCities = 0;
    m_bRankPromotionNotice = false;
    m_nLifetimeSetting = 0;
    m_nDisasterSetting = 0;
    m_nFixedHeirSetting = 0;
    m_nScenarioFlags = 0;
    m_nNewGameFlag = 0;
    m_nResumedWord = 0;
}

void CWorldData::CountPlayerCapturedCity()
{
    if (m_nPlayerCapturedCities < kMaxPlayerCapturedCities) ++m_nPlayerCapturedCities;
}

bool CWorldData::SerializeState(ArchiveStream& stream)
{
    // 1. Title, values, focus person and the first three dates.
    stream.SerializeArray(m_szTitle); // 17
    stream.Serialize(m_nValueA);      // i32
    stream.Serialize(m_nFocusPerson); // u16
    SerializeGameDate(m_dateA, stream);
    stream.Serialize(m_nValueB); // i32
    SerializeGameDate(m_startDate, stream);
    SerializeGameDate(m_currentDate, stream);
    // 2. Seven int32 values.
    stream.Serialize(m_nValueC);
    stream.Serialize(m_nValueD);
    stream.Serialize(m_nValueE);
    stream.Serialize(m_nScenarioKind);
    stream.Serialize(m_nValueF);
    stream.Serialize(m_nValueG);
    stream.Serialize(m_nValueH);
    // 3. The word triple, then the byte triple.
    stream.SerializeArray(m_wordTriple);
    if (stream.GetVersion() >= kVersionWorldByteTriple) stream.SerializeArray(m_byteTriple);
    // 4. Elapsed time.
    stream.Serialize(m_nElapsedDays);
    stream.Serialize(m_nElapsedTenDays);
    stream.Serialize(m_nElapsedMonths);
    // 5. The game's random seed travels with the world, so that a loaded
    // game goes on with the same draws. A seed that could not be read is not
    // taken.
    std::int32_t nSeed = stream.IsReading() ? 0 : GetRandomSeed();
    stream.Serialize(nSeed);
    if (stream.IsReading() && IsStreamClean(stream)) SetRandomSeed(nSeed);
    // 6. The seed value and an int32 kept as 0.
    stream.Serialize(m_nSeedValue);
    std::int32_t nDropped = 0;
    stream.Serialize(nDropped);
    // 7. A scenario stores nothing more.
    if (stream.IsScenario()) return IsStreamClean(stream);

    // 8. Flag words in pairs, packed dates, word table and the small values.
    for (int i = 0; i < kFlagWords; ++i) {
        stream.Serialize(m_flagBits[static_cast<std::size_t>(i)]);
        stream.Serialize(m_eventFlagBits[static_cast<std::size_t>(i)]);
    }
    stream.SerializeArray(m_packedDates);                    // 1024 x u32
    stream.SerializeArray(m_wordTable);                      // 100 x u16
    stream.Serialize(m_nValueI);                             // i32
    stream.SerializeArray(m_byteBlock);                      // 3
    for (auto& row : m_byteGrid) stream.SerializeArray(row); // 3 x 4, row by row
    stream.Serialize(m_nStateFlags);                         // u8
    stream.Serialize(m_nValueJ);                             // i32
    // 9. The dropped block, read and passed over.
    if (stream.GetVersion() < kVersionWorldBlockDropped) {
        std::array<std::uint8_t, kDroppedBlockBytes> bytes{};
        std::array<std::uint16_t, kDroppedBlockWords> words{};
        std::int32_t nValue = 0;
        stream.SerializeArray(bytes);
        stream.SerializeArray(words);
        stream.Serialize(nValue);
    }
    // 10. The current pair, the log ring position, the listed forces, and
    // only then the player's force.
    stream.Serialize(m_nCoalitionTarget);
    stream.Serialize(m_nCoalitionLeader);
    stream.Serialize(m_nPairWord);
    stream.Serialize(m_nLogRingPosition);
    stream.Serialize(m_nCoalitionMonths);
    SerializeIntList(m_listedForces, stream);
    stream.Serialize(m_nPlayerForce);
    // 11. Listed persons, order defaults and the last values.
    stream.Serialize(m_nListedPersonCount);
    stream.SerializeArray(m_listedPersons);
    stream.SerializeArray(m_listedValues);
    stream.SerializeArray(m_orderDefaults);
    stream.Serialize(m_nByteK);
    stream.Serialize(m_nByteL);
    stream.Serialize(m_nAchievementBlock); // value M
    SerializeGameDate(m_nextCoalitionDate, stream);
    return IsStreamClean(stream);
}

int CWorldData::AdvanceTwoHours()
{
    GameDate& date = m_currentDate;
    date.m_nHour = static_cast<std::int8_t>(date.m_nHour + kHoursPerStep);
    if (date.m_nHour < kHoursPerDay) return 1;

    ++m_nElapsedDays;
    date.m_nHour = 0;
    date.m_nDay = static_cast<std::int8_t>(date.m_nDay + 1);
    if (date.m_nDay > kDaysPerMonth) {
        ++m_nElapsedMonths;
        date.m_nDay = 1;
        date.m_nMonth = static_cast<std::int8_t>(date.m_nMonth + 1);
        if (date.m_nMonth > kMonthsPerYear) {
            date.m_nYear = static_cast<std::int16_t>(date.m_nYear + 1);
            date.m_nMonth = 1;
        }
    }
    if (date.m_nDay % 10 == 1) {
        ++m_nElapsedTenDays;
        return 0;
    }
    return 1;
}

void CWorldData::SetDateCountingElapsed(const GameDate& date)
{
    const std::int32_t nDays =
        ((date.m_nYear - m_currentDate.m_nYear) * kMonthsPerYear - m_currentDate.m_nMonth + date.m_nMonth) *
            kDaysPerMonth -
        m_currentDate.m_nDay + date.m_nDay;
    m_nElapsedDays += nDays;
    m_nElapsedTenDays += nDays / 10;
    m_nElapsedMonths += nDays / kDaysPerMonth;
    m_currentDate.m_nYear = date.m_nYear;
    m_currentDate.m_nMonth = date.m_nMonth;
    m_currentDate.m_nDay = date.m_nDay;
    m_currentDate.m_nHour = date.m_nHour;
}

void CWorldData::SetPackedDate(int n, int nYear, int nMonth, int nDay)
{
    if (n < 0 || n >= kPackedDateCount) return;
    const auto nPackedYear = static_cast<std::uint32_t>(std::clamp(nYear, 0, kMaxPackedYear));
    const auto nPackedMonth = static_cast<std::uint32_t>(std::clamp(nMonth, 1, kMonthsPerYear));
    const auto nPackedDay = static_cast<std::uint32_t>(std::clamp(nDay, 1, kDaysPerMonth));
    m_packedDates[static_cast<std::size_t>(n)] = nPackedYear << 9 | nPackedMonth << 5 | nPackedDay;
}

std::uint32_t CWorldData::GetPackedDate(int n) const
{
    return n >= 0 && n < kPackedDateCount ? m_packedDates[static_cast<std::size_t>(n)] : 0;
}

bool CWorldData::UnpackDateEntry(int n, int& nYear, int& nMonth, int& nDay) const
{
    const bool bInRange = n >= 0 && n < kPackedDateCount;
    const std::uint32_t nEntry = GetPackedDate(n);
    nYear = static_cast<int>(nEntry >> 9);
    nMonth = static_cast<int>(nEntry >> 5 & 0xF);
    nDay = static_cast<int>(nEntry & 0x1F);
    return bInRange;
}

bool CWorldData::TestAchievementBit(int n) const
{
    if (n < 0 || n >= kAchievementBitCount) return false;
    return (static_cast<std::uint32_t>(m_nValueI) >> n & 1u) != 0;
}

void CWorldData::SetAchievementBit(int n, bool bOn)
{
    if (n < 0 || n >= kAchievementBitCount) return;
    const std::uint32_t nMask = 1u << n;
    const std::uint32_t nBits = static_cast<std::uint32_t>(m_nValueI);
    m_nValueI = static_cast<std::int32_t>(bOn ? nBits | nMask : nBits & ~nMask);
}

int CWorldData::GetAchievementCounter(int n) const
{
    if (n < 0 || n >= kAchievementCounterCount) return 0;
    return m_wordTable[static_cast<std::size_t>(n)];
}

void CWorldData::SetAchievementCounter(int n, int nValue)
{
    if (n < 0 || n >= kAchievementCounterCount) return;
    m_wordTable[static_cast<std::size_t>(n)] = static_cast<std::uint16_t>(nValue);
}

void CWorldData::SetFlagBitA(int n, bool bOn)
{
    SetBit(m_flagBits, n, bOn);
}

bool CWorldData::TestFlag(int n) const
{
    return TestBit(m_flagBits, n);
}

void CWorldData::SetEventFlag(int n, bool bOn)
{
    SetBit(m_eventFlagBits, n, bOn);
}

bool CWorldData::TestEventFlag(int n) const
{
    return TestBit(m_eventFlagBits, n);
}

void CWorldData::SetPlayerForceId(int nForceId)
{
    m_nPlayerForce = static_cast<std::uint8_t>(std::clamp(nForceId, 0, record_ids::kMaxForce));
}

void CWorldData::SetFocusPersonId(int nPersonId)
{
    m_nFocusPerson = static_cast<std::uint16_t>(std::clamp(nPersonId, 0, record_ids::kMaxPersonId));
}

void CWorldData::SetListedPersonCount(int nCount)
{
    m_nListedPersonCount = static_cast<std::uint8_t>(std::clamp(nCount, 0, kListedPersonSlots));
}

int CWorldData::GetListedPersonId(int n) const
{
    return n >= 0 && n < kListedPersonSlots ? m_listedPersons[static_cast<std::size_t>(n)] : 0;
}

std::int32_t CWorldData::GetListedValue(int n) const
{
    return n >= 0 && n < kListedPersonSlots ? m_listedValues[static_cast<std::size_t>(n)] : 0;
}

void CWorldData::SetListedPerson(int n, int nPersonId, std::int32_t nValue)
{
    if (n < 0 || n >= kListedPersonSlots) return;
    m_listedPersons[static_cast<std::size_t>(n)] =
        static_cast<std::uint16_t>(std::clamp(nPersonId, 0, record_ids::kMaxPersonId));
    m_listedValues[static_cast<std::size_t>(n)] = nValue;
}

void CWorldData::SetLogRingPosition(int nPosition)
{
    m_nLogRingPosition = static_cast<std::uint16_t>(std::clamp(nPosition, 0, record_ids::kMaxLog));
}

int CWorldData::GetOrderDefault(int n) const
{
    return n >= 0 && n < kOrderDefaultCount ? m_orderDefaults[static_cast<std::size_t>(n)] : 0;
}

int AdvanceWorldClock()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->AdvanceTwoHours() : 0;
}
