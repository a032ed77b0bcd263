#include "game/rules/armies/ArmyComposition.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/PersonRelations.h"

namespace {

constexpr int kEffectAggressive = 1;
constexpr int kEffectBalanced = 2;
constexpr int kEffectDefensive = 3;

} // namespace

void ArmyCompositionProposal::LoadDefaults()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    const CPersonData* const pLeader = FindValidPerson(m_nLeaderId);
    if (!pWorld || !pLeader) return;
    for (int n = 0; n < kOptionCount; ++n) m_options[static_cast<std::size_t>(n)] = pWorld->GetOrderDefault(n);
    // Option k of the rule is m_options[k - 1].
    if (GetPersonalityEffectValue(pLeader, kEffectAggressive) != 0) {
        m_options[0] = 2;
        m_options[1] = 0;
    }
    if (GetPersonalityEffectValue(pLeader, kEffectBalanced) != 0) {
        m_options[0] = 1;
        m_options[1] = 1;
        m_options[2] = 0;
    }
    if (GetPersonalityEffectValue(pLeader, kEffectDefensive) != 0) {
        m_options[2] = 1;
        m_options[3] = 2;
    }
}
