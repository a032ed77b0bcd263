#include "game/services/environment/GameSystemData.h"

#include <atomic>
#include <iterator>

namespace {

// Thresholds of the count checks.
constexpr std::int32_t kItemCountNeeded = 50;
constexpr std::int32_t kEventCountNeeded = 20;
constexpr std::int32_t kFirstCountedEventFlag = 1;
constexpr std::int32_t kLastCountedEventFlag = 58;
constexpr std::int32_t kAreaCountNeeded = 200;
constexpr std::int32_t kPersonCountNeeded = 200;
constexpr std::int32_t kLastTacticId = 130;

// Achievement numbers.
constexpr std::int32_t kAchievementCompletion = 0;
constexpr std::int32_t kAchievementItems = 12;
constexpr std::int32_t kAchievement13 = 13;
constexpr std::int32_t kAchievementEvents = 14;
constexpr std::int32_t kAchievementTactics = 15;
constexpr std::int32_t kAchievementAreas = 16;
constexpr std::int32_t kAchievementPersons = 17;
constexpr std::int32_t kAchievementDoctrineBase = 17; // doctrine d unlocks 17 + d
constexpr std::int32_t kAchievementEvent7Or8 = 29;
constexpr std::int32_t kAchievementEvent39 = 30;
constexpr std::int32_t kAchievementAreaLevelBase = 31; // development values 1..3: 31..33
constexpr std::int32_t kAchievement34 = 34;
constexpr std::int32_t kAchievement35 = 35;
constexpr std::int32_t kAchievement36 = 36;
constexpr std::int32_t kAchievementSteps = 37;

// Rank kinds an event can give, in the order of achievements 24..28.
constexpr std::int32_t kRankGiftKinds[] = {1, 3, 5, 6, 7};
constexpr std::int32_t kAchievementRankGiftBase = 24;

const SAchievementStamp kClearedStamp{};

std::atomic<IAchievementWorld*> g_pWorld{nullptr};

bool SystemLocalTime(std::tm& time)
{
    const std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, &time) != nullptr;
}

std::atomic<LocalTimeQuery> g_pClock{&SystemLocalTime};

bool InRange(std::int32_t n, std::int32_t nCount)
{
    return n >= 0 && n < nCount;
}

bool IsPlayerForceValid()
{
    const IAchievementWorld* const pWorld = GetAchievementWorld();
    return pWorld != nullptr && pWorld->IsPlayerForceValid();
}

// A check with the gate flag returns false while the gate is closed.
bool IsBlocked(bool bGate)
{
    return bGate && !IsAchievementGateOpen();
}

} // namespace

GameSystemData::GameSystemData()
{
    Initialize();
}

void GameSystemData::Initialize()
{
    m_screenFlags.reset();
    m_unlocked.reset();
    m_stamps.fill(kClearedStamp);
    m_ruleFlags.reset();
    m_stepFlags.reset();
    m_eventFlags.reset();
    m_bChanged = true;
}

bool GameSystemData::IsUnlocked(std::int32_t nAchievement) const
{
    return InRange(nAchievement, kAchievementCount) &&
           m_unlocked.test(static_cast<std::size_t>(nAchievement));
}

const SAchievementStamp& GameSystemData::GetUnlockStamp(std::int32_t nAchievement) const
{
    return InRange(nAchievement, kAchievementCount) ? m_stamps[static_cast<std::size_t>(nAchievement)]
                                                    : kClearedStamp;
}

void GameSystemData::SetEventFlag(std::int32_t n, bool bSet)
{
    if (!IsAchievementGateOpen() || !InRange(n, kEventFlagCount)) return;
    m_bChanged = true;
    m_eventFlags.set(static_cast<std::size_t>(n), bSet);
    if (bSet) AchievementBook::CheckEventAchievements(*this, n, true, true);
}

void GameSystemData::SetStepFlag(std::int32_t n, bool bSet)
{
    if (!IsAchievementGateOpen() || !InRange(n, kStepFlagCount)) return;
    m_bChanged = true;
    m_stepFlags.set(static_cast<std::size_t>(n), bSet);
    if (bSet) AchievementBook::CheckSteps(*this, true, true);
}

void GameSystemData::SetScreenFlag(std::int32_t n, bool bSet)
{
    if (!IsAchievementGateOpen() || !InRange(n, kScreenFlagCount)) return;
    m_bChanged = true;
    m_screenFlags.set(static_cast<std::size_t>(n), bSet);
}

void GameSystemData::SetRuleFlag(std::int32_t n, bool bSet)
{
    if (!IsAchievementGateOpen() || !InRange(n, kRuleFlagCount)) return;
    m_bChanged = true;
    m_ruleFlags.set(static_cast<std::size_t>(n), bSet);
}

bool GameSystemData::IsEventFlagSet(std::int32_t n) const
{
    return InRange(n, kEventFlagCount) && m_eventFlags.test(static_cast<std::size_t>(n));
}

bool GameSystemData::IsStepFlagSet(std::int32_t n) const
{
    return InRange(n, kStepFlagCount) && m_stepFlags.test(static_cast<std::size_t>(n));
}

bool GameSystemData::IsScreenFlagSet(std::int32_t n) const
{
    return InRange(n, kScreenFlagCount) && m_screenFlags.test(static_cast<std::size_t>(n));
}

bool GameSystemData::IsRuleFlagSet(std::int32_t n) const
{
    return InRange(n, kRuleFlagCount) && m_ruleFlags.test(static_cast<std::size_t>(n));
}

GameSystemData& GetSystemConfig()
{
    static GameSystemData s_data;
    return s_data;
}

IAchievementWorld* SetAchievementWorld(IAchievementWorld* pWorld)
{
    return g_pWorld.exchange(pWorld, std::memory_order_acq_rel);
}

IAchievementWorld* GetAchievementWorld()
{
    return g_pWorld.load(std::memory_order_acquire);
}

bool IsAchievementGateOpen()
{
    const IAchievementWorld* const pWorld = GetAchievementWorld();
    return pWorld == nullptr || pWorld->AreAchievementsAllowed();
}

LocalTimeQuery SetAchievementClock(LocalTimeQuery pQuery)
{
    return g_pClock.exchange(pQuery ? pQuery : &SystemLocalTime, std::memory_order_acq_rel);
}

void AchievementBook::Unlock(GameSystemData& data, std::int32_t nAchievement, bool bSet)
{
    if (!InRange(nAchievement, kAchievementCount) || !IsAchievementGateOpen()) return;
    const auto nIndex = static_cast<std::size_t>(nAchievement);
    data.m_bChanged = true;
    if (!bSet) {
        data.m_unlocked.reset(nIndex); // the stamp of the earlier unlock stays
        return;
    }
    if (!data.m_unlocked.test(nIndex)) {
        std::tm now{};
        if (g_pClock.load(std::memory_order_acquire)(now)) {
            SAchievementStamp& stamp = data.m_stamps[nIndex];
            stamp.m_nYear = static_cast<std::int16_t>(now.tm_year + 1900);
            stamp.m_nMonth = static_cast<std::int8_t>(now.tm_mon + 1);
            stamp.m_nDay = static_cast<std::int8_t>(now.tm_mday);
            stamp.m_nHour = static_cast<std::int8_t>(now.tm_hour);
        }
    }
    data.m_unlocked.set(nIndex);
}

void AchievementBook::UnlockCompletion(GameSystemData& data)
{
    for (std::int32_t n = 1; n < kAchievementCount; ++n)
        if (!data.IsUnlocked(n)) return;
    Unlock(data, kAchievementCompletion, true);
}

bool AchievementBook::Grant(GameSystemData& data, std::int32_t nAchievement, bool bCompletion)
{
    Unlock(data, nAchievement, true);
    if (bCompletion) UnlockCompletion(data);
    return true;
}

bool AchievementBook::CheckItemCount(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate) || !IsPlayerForceValid()) return false;
    if (GetAchievementWorld()->CountPlayerForceItems() < kItemCountNeeded) return false;
    return Grant(data, kAchievementItems, bCompletion);
}

bool AchievementBook::Unlock13(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate)) return false;
    return Grant(data, kAchievement13, bCompletion);
}

bool AchievementBook::CheckEventCount(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate) || !IsPlayerForceValid()) return false;
    std::int32_t nSet = 0;
    for (std::int32_t n = kFirstCountedEventFlag; n <= kLastCountedEventFlag; ++n)
        if (data.IsEventFlagSet(n)) ++nSet;
    if (nSet < kEventCountNeeded) return false;
    return Grant(data, kAchievementEvents, bCompletion);
}

bool AchievementBook::CheckTacticSlots(GameSystemData& data, const AchievementTacticSlots* pTactics,
                                       bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate) || pTactics == nullptr) return false;
    for (const std::uint8_t nTactic : *pTactics)
        if (nTactic < 1 || nTactic > kLastTacticId) return false;
    return Grant(data, kAchievementTactics, bCompletion);
}

bool AchievementBook::CheckAreaCount(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate) || !IsPlayerForceValid()) return false;
    if (GetAchievementWorld()->CountPlayerForceAreas() < kAreaCountNeeded) return false;
    return Grant(data, kAchievementAreas, bCompletion);
}

bool AchievementBook::CheckPersonCount(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate) || !IsPlayerForceValid()) return false;
    if (GetAchievementWorld()->CountPlayerForcePersons() < kPersonCountNeeded) return false;
    return Grant(data, kAchievementPersons, bCompletion);
}

bool AchievementBook::CheckDoctrine(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate) || !IsPlayerForceValid()) return false;
    const std::int32_t nDoctrine = GetAchievementWorld()->GetPlayerForceDoctrine();
    if (nDoctrine < 1 || nDoctrine > 6) return false;
    return Grant(data, kAchievementDoctrineBase + nDoctrine, bCompletion);
}

bool AchievementBook::CheckRankGift(GameSystemData& data, std::int32_t nKind, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate)) return false;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kRankGiftKinds)); ++i)
        if (kRankGiftKinds[i] == nKind) return Grant(data, kAchievementRankGiftBase + i, bCompletion);
    return false;
}

bool AchievementBook::CheckEventAchievements(GameSystemData& data, std::int32_t nEventFlag, bool bGate,
                                             bool bCompletion)
{
    if (IsBlocked(bGate)) return false;
    bool bHeld = false;
    if (data.IsEventFlagSet(nEventFlag)) {
        if (nEventFlag == 7 || nEventFlag == 8) bHeld = Grant(data, kAchievementEvent7Or8, bCompletion);
        if (nEventFlag == 39) bHeld = Grant(data, kAchievementEvent39, bCompletion);
    }
    const bool bEventCount = CheckEventCount(data, true, true);
    return bHeld || bEventCount;
}

bool AchievementBook::CheckAreaLevels(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate) || !IsPlayerForceValid()) return false;
    const std::uint32_t nLevels = GetAchievementWorld()->GetPlayerAreaTopLevels();
    bool bHeld = false;
    for (std::int32_t i = 0; i < 3; ++i) {
        if ((nLevels >> i) & 1u) {
            Unlock(data, kAchievementAreaLevelBase + i, true);
            bHeld = true;
        }
    }
    if (bHeld && bCompletion) UnlockCompletion(data);
    return bHeld;
}

bool AchievementBook::Unlock34(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate)) return false;
    return Grant(data, kAchievement34, bCompletion);
}

bool AchievementBook::Unlock35(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate)) return false;
    return Grant(data, kAchievement35, bCompletion);
}

bool AchievementBook::Unlock36(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate)) return false;
    return Grant(data, kAchievement36, bCompletion);
}

bool AchievementBook::CheckSteps(GameSystemData& data, bool bGate, bool bCompletion)
{
    if (IsBlocked(bGate) || !IsPlayerForceValid()) return false;
    for (std::int32_t n = 0; n < kStepFlagCount; ++n)
        if (!data.IsStepFlagSet(n)) return false;
    return Grant(data, kAchievementSteps, bCompletion);
}
