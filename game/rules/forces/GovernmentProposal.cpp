// The automatic government proposal: the designated person and the five
// officer groups, within the force's policy capacity, the seats of each
// group and a ceiling of 10 levels per policy row.

#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/services/environment/ShellHooks.h"

#include <array>
#include <vector>

namespace {

constexpr int kGroupCount = 5;
constexpr int kRowCount = 101;
constexpr int kRowCeiling = 10;
constexpr int kDesignatedMinAbility = 70;
constexpr int kTutorialPersonId = 147;
constexpr int kTutorialRestrictionByte = 5;
constexpr int kTutorialDesignateBit = 0x02;

const CPolicyData* PolicyOf(const CGorvData& root, const CPersonData& person)
{
    const CPolicyData* const pPolicy =
        root.GetPolicy(person.GetPolicyId() > CPolicyData::kMaxEffectId ? 0 : person.GetPolicyId());
    return IsValidRecord(pPolicy) ? pPolicy : nullptr;
}

// The rows of a policy: its effect ids in order up to the first that names
// no valid policy effect record, at most eight.
std::vector<int> RowsOf(const CGorvData& root, const CPolicyData* pPolicy)
{
    std::vector<int> rows;
    if (!pPolicy) return rows;
    for (int n = 0; n < CPolicyData::kEffectSlots; ++n) {
        const int nId = pPolicy->GetEffect(n);
        const CPolicyEffectData* const pEffect =
            root.GetPolicyEffect(nId > CPolicyData::kMaxEffectId ? 0 : nId);
        if (!IsValidRecord(pEffect)) break;
        rows.push_back(nId);
    }
    return rows;
}

int Rating(const CPersonData* pPerson)
{
    int nNear = 0;
    return pPerson->GetPolicyRating(nNear, false);
}

class CProposal {
public:
    CProposal(const CGorvData& root, const CForceData& force) : m_root(root)
    {
        for (int n = 0; n < kGroupCount; ++n) m_seats[static_cast<std::size_t>(n)] = force.GetGroupValue(n);
    }

    void RaiseRows(const CPersonData& person)
    {
        for (const int nRow : RowsOf(m_root, PolicyOf(m_root, person)))
            m_levels[static_cast<std::size_t>(nRow)] += person.GetPolicyBonus();
    }

    // The group of the person's policy when it has a free seat; -1 when the
    // policy is not valid, names a group beyond the five (no seat counter
    // exists for it) or the group is full.
    int FreeGroupOf(const CPersonData& person) const
    {
        const CPolicyData* const pPolicy = PolicyOf(m_root, person);
        if (!pPolicy) return -1;
        const int nGroup = pPolicy->GetOfficerGroup();
        if (nGroup < 0 || nGroup >= kGroupCount || m_seats[static_cast<std::size_t>(nGroup)] <= 0) return -1;
        return nGroup;
    }

    bool FitsUnderCeiling(const CPersonData& person) const
    {
        for (const int nRow : RowsOf(m_root, PolicyOf(m_root, person))) {
            if (m_levels[static_cast<std::size_t>(nRow)] + person.GetPolicyBonus() > kRowCeiling)
                return false;
        }
        return true;
    }

    bool HasRowBelowCeiling(const CPersonData& person) const
    {
        for (const int nRow : RowsOf(m_root, PolicyOf(m_root, person))) {
            if (m_levels[static_cast<std::size_t>(nRow)] < kRowCeiling) return true;
        }
        return false;
    }

    void Seat(CPersonData* pPerson, int nGroup, std::array<qlib::ptr_list<CPersonData*>, 5>& groups)
    {
        RaiseRows(*pPerson);
        m_nBudget -= Rating(pPerson);
        groups[static_cast<std::size_t>(nGroup)].AppendToSharedList(pPerson);
        --m_seats[static_cast<std::size_t>(nGroup)];
    }

    int m_nBudget = 0;

private:
    const CGorvData& m_root;
    std::array<int, kRowCount> m_levels{};
    std::array<int, kGroupCount> m_seats{};
};

bool TutorialDesignatesPerson147()
{
    const STutorialStatus status = GetTutorialStatus();
    return status.m_bRunning &&
           (status.m_restrictions[kTutorialRestrictionByte] & kTutorialDesignateBit) != 0;
}

} // namespace

CPersonData* CForceData::ProposeGovernment(std::array<qlib::ptr_list<CPersonData*>, 5>& groups) const
{
    for (auto& group : groups) group.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValid()) return nullptr;

    qlib::ptr_list<CPersonData*> candidates;
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*this, 0)) {
        if (pPerson && !pPerson->HasStatus(person_status::kRuler)) candidates.AppendToSharedList(pPerson);
    }
    CPersonData* pDesignated = nullptr;
    for (CPersonData* const pPerson : candidates) {
        const int nAbility = pPerson->GetEffectiveAbility(2);
        if (nAbility < kDesignatedMinAbility) continue;
        if (!pDesignated || nAbility > pDesignated->GetEffectiveAbility(2) ||
            (nAbility == pDesignated->GetEffectiveAbility(2) &&
             pPerson->GetPersonId() < pDesignated->GetPersonId()))
            pDesignated = pPerson;
    }
    if (TutorialDesignatesPerson147()) pDesignated = pRoot->FindPerson(kTutorialPersonId);
    if (!IsValidRecord(pDesignated)) pDesignated = nullptr;
    if (pDesignated) candidates.Remove(pDesignated);

    CProposal proposal(*pRoot, *this);
    const CPersonData* const pRuler = GetRuler();
    int nRulerRating = 0;
    if (IsValidRecord(pRuler)) {
        int nNear = 0;
        nRulerRating = pRuler->GetPolicyRating(nNear, true);
        proposal.RaiseRows(*pRuler);
    }
    proposal.m_nBudget = GetPolicyCapacity() - nRulerRating;
    if (pDesignated) proposal.RaiseRows(*pDesignated);

    const CGorvData& root = *pRoot;
    SortRecordList(candidates, [&root](const CPersonData* pA, const CPersonData* pB) {
        const auto Weight = [&root](const CPersonData* pPerson) {
            const CPolicyData* const pPolicy = PolicyOf(root, *pPerson);
            return (pPolicy ? pPolicy->CountEffects() : 1) * pPerson->GetPolicyBonus();
        };
        if (Weight(pA) != Weight(pB)) return Weight(pA) > Weight(pB);
        if (Rating(pA) != Rating(pB)) return Rating(pA) > Rating(pB);
        return pA->GetPersonId() < pB->GetPersonId();
    });
    std::vector<CPersonData*> passedOver;
    for (CPersonData* const pPerson : candidates) {
        const int nGroup = proposal.FreeGroupOf(*pPerson);
        if (Rating(pPerson) <= proposal.m_nBudget && nGroup >= 0 && proposal.FitsUnderCeiling(*pPerson)) {
            proposal.Seat(pPerson, nGroup, groups);
        } else {
            passedOver.push_back(pPerson);
        }
    }
    candidates.ClearSharedList();
    for (CPersonData* const pPerson : passedOver) candidates.AppendToSharedList(pPerson);
    SortRecordList(candidates, [](const CPersonData* pA, const CPersonData* pB) {
        if (Rating(pA) != Rating(pB)) return Rating(pA) < Rating(pB);
        return pA->GetPersonId() < pB->GetPersonId();
    });
    for (CPersonData* const pPerson : candidates) {
        const int nGroup = proposal.FreeGroupOf(*pPerson);
        if (Rating(pPerson) <= proposal.m_nBudget && nGroup >= 0 && proposal.HasRowBelowCeiling(*pPerson))
            proposal.Seat(pPerson, nGroup, groups);
    }
    candidates.ClearSharedList();
    return pDesignated;
}
