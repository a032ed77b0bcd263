// The rank of a force and its kingdom: the change of rank with its rewards
// and news, the choice of a kingdom at rank 1, and the periodic promotion of
// the forces the computer plays.

#include "game/rules/forces/ForceRank.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceServices.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

using record_ids::kNarratorId;
constexpr int kHexCount = 48400;
constexpr int kExperienceEffectKind = 76;
constexpr int kFoundableKingdom7 = 7;
constexpr int kLogKindForceNews = 1;
constexpr std::int32_t kKingdomChoiceTitle = 1452;

// The loyalty a rank change gives an officer who is not the ruler's kin:
// by rank 1..8, {base, same doctrine as the ruler}, plain and outside case.
struct SLoyaltyGain {
    int m_nBase;
    int m_nSameDoctrine;
    int m_nOutsideBase;
    int m_nOutsideSameDoctrine;
};
constexpr std::array<SLoyaltyGain, 9> kLoyaltyGains = {{
    {0, 0, 0, 0}, // rank 0 changes no loyalty
    {8, 12, 4, 8},
    {6, 9, 3, 6},
    {4, 6, 2, 4},
    {2, 3, 1, 2},
    {2, 3, 1, 2},
    {2, 3, 1, 2},
    {2, 3, 1, 2},
    {2, 3, 1, 2},
}};

// A kin of the ruler gets nothing from a change of rank: sworn sibling,
// spouse, parent or child.
bool IsRulersKin(const CPersonData* pPerson, const CPersonData* pRuler)
{
    return SharesKinGroup(pPerson, pRuler) || RefersToPerson(pPerson, pRuler) || IsKinOf(pPerson, pRuler) ||
           IsKinOf(pRuler, pPerson);
}

int PublicOrderGain(int nRank, bool bFocusForce)
{
    if (nRank == 1) return bFocusForce ? 25 : 15;
    if (nRank == 2) return 10;
    if (nRank == 3) return 5;
    return 0;
}

void RaiseOfficersLoyalty(const CForceData& force, const CPersonData& ruler, int nRank, bool bOutside)
{
    if (nRank < 1 || nRank > 8) return;
    const SLoyaltyGain& gain = kLoyaltyGains[static_cast<std::size_t>(nRank)];
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(force, 0)) {
        if (!IsValidRecord(pPerson) || pPerson == &ruler || IsRulersKin(pPerson, &ruler)) continue;
        const bool bSame = pPerson->GetDoctrineId() == ruler.GetDoctrineId();
        const int nGain = bOutside ? (bSame ? gain.m_nOutsideSameDoctrine : gain.m_nOutsideBase)
                                   : (bSame ? gain.m_nSameDoctrine : gain.m_nBase);
        pPerson->SetAttachment(std::min(100, pPerson->GetAttachment() + nGain));
    }
}

void RaisePublicOrder(const CForceData& force, int nGain)
{
    if (nGain <= 0) return;
    for (CCityData* const pCity : CForceCityIterator::RangeOf(force)) {
        if (!IsValidRecord(pCity)) continue;
        for (CAreaData* const pArea : CCityAreaIterator::RangeOf(*pCity)) {
            if (!IsValidRecord(pArea) || pArea->GetForceId() != force.GetId()) continue;
            pArea->SetByteA(std::clamp(pArea->GetPublicOrder() + nGain, 0, 100));
        }
    }
}

// The news of the change: the first text names the force, the second is
// spoken by the player's adviser (or the narrator for another force).
void LogRankChange(const CForceData& force, const CWorldData& world, int nRank, bool bOutside)
{
    const bool bPlayer = force.IsPlayerForce();
    const int nSpeaker = bPlayer ? GetDistrictSpeakerId(world.GetPlayerMainDistrict()) : kNarratorId;
    if (!IsValidRecord(FindValidPerson(nSpeaker)) && nSpeaker != kNarratorId) return;
    std::uint32_t nFirst = 0;
    std::uint32_t nSecond = 0;
    if (nRank == 1) {
        nFirst = bOutside ? 10852 : 10850;
        nSecond = bOutside ? (bPlayer ? 21287 : 21298) : (bPlayer ? 21272 : 21282);
    } else {
        nFirst = bOutside ? 10828 : 10827;
        nSecond = bOutside ? (bPlayer ? 21263 : 21266) : (bPlayer ? 21257 : 21260);
    }
    const CForceData* const pPlayer = world.GetPlayerForce();
    const int nPlayerRuler = IsValidRecord(pPlayer) ? pPlayer->GetRulerId() : 0;
    const int nFocus = world.GetFocusPersonId();

    ClearMessageParams();
    SetMessageParamForce(force.GetId(), 0);
    SetMessageParamForce(force.GetId(), 1);
    if (nRank != 1 && !bOutside) SetMessageParamPerson(nFocus, 0);
    const char* const pszFirst = FormatGameMessage(nFirst);
    const std::string first = pszFirst ? pszFirst : "";

    ClearMessageParams();
    SetMessageParamPerson(nSpeaker, 0);
    SetMessageParamPerson(nPlayerRuler, 1);
    if (nRank != 1 && bOutside) {
        SetMessageParamPerson(force.GetRulerId(), 2);
    } else {
        SetMessageParamPerson(nFocus, 2);
        SetMessageParamPerson(force.GetRulerId(), 3);
    }
    SetMessageParamForce(force.GetId(), 0);
    const char* const pszSecond = FormatGameMessage(nSecond);
    const std::string second = pszSecond ? pszSecond : "";

    const CDistrictData* const pDistrict = force.GetMainDistrict();
    AddGameLogRecord(kLogKindForceNews, IsValidRecord(pDistrict) ? pDistrict->GetId() : 0, 0, true,
                     world.GetElapsedDays(), first, second, nSpeaker, true, false, false);
}

// A person linked to a kingdom's founding line: the force's family, the
// ruler's family or first parent, or the family or first parent of the
// person named by the ruler's family or of the ruler's first parent.
bool IsLinkedPerson(const CForceData& force, const CPersonData& ruler, int nPersonId)
{
    if (nPersonId == 0) return false;
    if (force.GetFamilyId() == nPersonId || ruler.GetFamilyId() == nPersonId ||
        ruler.GetFirstLinkedPerson() == nPersonId)
        return true;
    for (const int nVia : {ruler.GetFamilyId(), ruler.GetFirstLinkedPerson()}) {
        const CPersonData* const pVia = FindValidPerson(nVia);
        if (pVia && (pVia->GetFamilyId() == nPersonId || pVia->GetFirstLinkedPerson() == nPersonId)) return true;
    }
    return false;
}

bool IsCandidate(const qlib::ptr_list<CKingdomData*>& candidates, int nKingdomId)
{
    for (const CKingdomData* const pKingdom : candidates)
        if (pKingdom->GetId() == nKingdomId) return true;
    return false;
}

// The promotion thresholds by current rank: territory per cent, owned
// states, cities. Rank 9 passes on 2 % or one owned state; rank 2 needs
// only cities.
struct SPromotion {
    float m_fTerritory;
    int m_nStates;
    int m_nCities;
};

bool PassesPromotion(int nRank, float fTerritory, int nStates, int nCities)
{
    switch (nRank) {
    case 9: return (fTerritory >= 2.0f || nStates >= 1) && nCities >= 2;
    case 2: return nCities >= 20;
    default: break;
    }
    static constexpr std::array<SPromotion, 6> kRows = {{
        {5.0f, 1, 3},   // rank 8
        {10.0f, 2, 5},  // rank 7
        {15.0f, 2, 7},  // rank 6
        {25.0f, 3, 10}, // rank 5
        {35.0f, 4, 12}, // rank 4
        {40.0f, 5, 15}, // rank 3
    }};
    if (nRank < 3 || nRank > 8) return false;
    const SPromotion& row = kRows[static_cast<std::size_t>(8 - nRank)];
    return fTerritory >= row.m_fTerritory && nStates >= row.m_nStates && nCities >= row.m_nCities;
}

} // namespace

bool IsKingdomTaken(int nKingdomId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    for (const CForceData* const pForce : pRoot->GetForceList())
        if (pForce && pForce->GetKingdomId() == nKingdomId) return true;
    return false;
}

STerritoryCount CountTerritory(int nForceId)
{
    STerritoryCount count;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return count;
    for (int nHex = 0; nHex < kHexCount; ++nHex) {
        const CHexData* const pHex = pRoot->GetHex(nHex);
        if (!IsValidRecord(pHex) || pHex->GetTerrainMoveCost() == 0) continue;
        ++count.m_nLand;
        if (pHex->GetForceId() == nForceId) ++count.m_nOwned;
    }
    return count;
}

float STerritoryCount::Share() const
{
    return m_nLand > 0 ? static_cast<float>(m_nOwned) * 100.0f / static_cast<float>(m_nLand) : 0.0f;
}

bool PassesRankPromotion(int nRank, float fTerritoryPercent, int nOwnedStates, int nCities)
{
    return PassesPromotion(nRank, fTerritoryPercent, nOwnedStates, nCities);
}

int CForceData::ChangeRank(int nRank, int nKingdomId)
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || !IsValid() || !IsValidRecord(pRoot->GetRank(nRank)) || GetKingdomId() == 6) return 0;
    CPersonData* const pRuler = GetRuler();
    if (!IsValidRecord(pRuler)) return 0;
    const int nNewRank = nRank > 10 ? 0 : nRank;

    const CPersonData* const pFocus = FindValidPerson(pWorld->GetFocusPersonId());
    bool bOutside = !IsValidRecord(pFocus);
    if (!bOutside && nNewRank == 1) {
        const CHexData* const pHex = pFocus->GetHex();
        bOutside = !IsValidRecord(pHex) || pHex->GetForceId() != GetId();
    }

    if (nNewRank == 1) {
        if (nKingdomId < 1 || nKingdomId > 100) {
            ChooseKingdom();
        } else {
            SetKingdomId(nKingdomId);
            GetRulePresentation().RefreshForceColours();
        }
        if (!IsValidRecord(GetKingdom())) return 0;
        if (IsPlayerForce()) GetRulePresentation().RefreshMainTopLayout(pRuler->GetDistrictId());
    }

    RaiseOfficersLoyalty(*this, *pRuler, nNewRank, bOutside);
    const CForceData* const pFocusForce = pWorld->GetFocusPersonForce();
    RaisePublicOrder(*this, PublicOrderGain(nNewRank, IsValidRecord(pFocusForce) && pFocusForce == this));

    if (nNewRank == 1 || nNewRank == 2) {
        const int nBase = nNewRank == 1 ? 10000 : 5000;
        const int nPercent = 1 * GetPersonalityEffectValue(pRuler, kExperienceEffectKind);
        AddExperiencePoints(nBase + nBase * nPercent / 100);
    }

    SetAssignedSlotCountFromRank(pWorld, this, nNewRank);
    SetRankId(nNewRank);
    LogRankChange(*this, *pWorld, nNewRank, bOutside);
    return 1;
}

bool CForceData::ChooseKingdom()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || !IsValid()) return false;
    const bool bFocusForce = pWorld->GetFocusPersonForce() == this;
    const bool bComputer = !IsPlayerForce();

    qlib::ptr_list<CKingdomData*> candidates;
    for (int nId = 1; nId <= 100; ++nId) {
        CKingdomData* const pKingdom = pRoot->GetKingdom(nId);
        if (!IsValidRecord(pKingdom)) continue;
        const bool bOpen = (pKingdom->GetKingdomFlags() & CKingdomData::kFlagOpenToAll) != 0;
        if (!bOpen && !(nId == kFoundableKingdom7 && bFocusForce)) continue;
        if (bComputer) {
            bool bOwnsBoth = true;
            for (int n = 0; n < 2; ++n) {
                const int nCity = pKingdom->GetRequiredCityId(n);
                const CCityData* const pCity = nCity >= 1 && nCity <= 46 ? pRoot->GetCity(nCity) : nullptr;
                if (!IsValidRecord(pCity) || pCity->GetForceId() != GetId()) bOwnsBoth = false;
            }
            if (!bOwnsBoth) continue;
        }
        if (IsKingdomTaken(nId)) continue;
        candidates.AppendToSharedList(pKingdom);
    }
    const int nCount = static_cast<int>(candidates.Size());
    if (nCount == 0) return false;

    const CKingdomData* pChoice = nullptr;
    if (!bComputer) {
        const int nPick = GetRuleDialogs().ChooseCandidate(kKingdomChoiceTitle, nCount);
        int nAt = 0;
        for (const CKingdomData* const pKingdom : candidates)
            if (nAt++ == nPick) pChoice = pKingdom;
    } else {
        const CPersonData* const pRuler = GetRuler();
        if (IsValidRecord(pRuler)) {
            // The great houses found their own kingdoms first.
            static constexpr std::array<std::array<int, 2>, 4> kLinkedKingdoms = {{
                {1, 521}, {2, 551}, {3, 952}, {4, 344}}};
            for (const auto& link : kLinkedKingdoms) {
                if (IsCandidate(candidates, link[0]) && IsLinkedPerson(*this, *pRuler, link[1])) {
                    pChoice = pRoot->GetKingdom(link[0]);
                    break;
                }
            }
            if (!pChoice && IsCandidate(candidates, 5) &&
                (GetFamilyId() == 32 || pRuler->GetFirstLinkedPerson() == 32))
                pChoice = pRoot->GetKingdom(5);
            if (!pChoice && pRuler->GetPrestige() >= 20 && IsCandidate(candidates, kFoundableKingdom7) &&
                RandomBelowSeeded(100, 1, GetId(), 0, 0, 0) < 30)
                pChoice = pRoot->GetKingdom(kFoundableKingdom7);
        }
        if (!pChoice) {
            const int nPick = nCount >= 2 ? RandomBelowSeeded(nCount, 1, GetId(), 0, 0, 0) : 0;
            int nAt = 0;
            for (const CKingdomData* const pKingdom : candidates)
                if (nAt++ == nPick) pChoice = pKingdom;
        }
    }
    if (!IsValidRecord(pChoice)) return false;
    SetKingdomId(std::clamp(pChoice->GetId(), 0, 100));
    GetRulePresentation().RefreshForceColours();
    return true;
}

bool CForceData::TryRankUp()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValid() || GetRankId() <= 1 || !IsValidRecord(pRoot->GetRank(GetRankId() - 1))) return false;
    // The player's force rises only through events and captures.
    if (IsPlayerForce()) return false;
    qlib::ptr_list<CStateData*> states;
    const int nStates = CollectOwnedStates(states);
    const int nCities = CountCities();
    const float fShare = CountTerritory(GetId()).Share();
    if (!PassesPromotion(GetRankId(), fShare, nStates, nCities)) return false;
    ChangeRank(GetRankId() - 1, 0);
    return true;
}
