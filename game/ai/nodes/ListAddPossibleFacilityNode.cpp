#include "game/ai/nodes/ListAddPossibleFacilityNode.h"

#include "game/ai/lists/HeapList.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/FacilityBuilding.h"

#include <vector>

namespace {

// Appends pElement unless the list holds it already.
void AppendUnique(HeapPointerList& list, void* pElement)
{
    if (!FindListElement(list, pElement)) list.AppendToSharedList(pElement);
}

bool HasPersonalityEffectKind(const CPersonData& person, int nKind)
{
    qlib::ptr_list<CPersonalityData*> personalities;
    person.GetPersonalities(personalities);
    for (const CPersonalityData* const pPersonality : personalities) {
        if (pPersonality && (pPersonality->GetEffectKind(0) == nKind || pPersonality->GetEffectKind(1) == nKind))
            return true;
    }
    return false;
}

} // namespace

vexa::BehaviorTreeStatus CListAddPossibleFacilityNode::Execute(vexa::BehaviorTreeInstance* pInstance, void*)
{
    const vexa::BehaviorBlackboard* const pBlackboard = BlackboardOf(pInstance);
    void* pPersonEntry = nullptr;
    void* pHexEntry = nullptr;
    if (!pBlackboard || !pBlackboard->GetPointerByHash(KeyParam(0), pPersonEntry) ||
        !pBlackboard->GetPointerByHash(KeyParam(1), pHexEntry))
        return vexa::kBehaviorTreeFailure;
    const auto* const pPerson = static_cast<const CPersonData*>(pPersonEntry);
    const auto* const pHex = static_cast<const CHexData*>(pHexEntry);
    if (!IsValidRecord(pPerson) || !IsValidRecord(pHex)) return vexa::kBehaviorTreeFailure;
    auto* const pOutput =
        static_cast<HeapPointerList*>(GetOrCreateHeapList(KeyParam(2), kHeapListFacilities, pInstance));
    if (!pOutput) return vexa::kBehaviorTreeFailure;
    pOutput->ClearSharedList();

    const int nForceId = pPerson->GetForceId();
    const CObjectData* const pObject = pHex->GetObject();
    bool bOpen = true;
    if (IsValidRecord(pObject)) {
        const CFacilityData* const pStanding = pObject->GetFacility();
        bOpen = IsValidRecord(pStanding) && pStanding->GetKind() == 4 &&
                !IsForceHostileTo(nForceId, pObject->GetForceId());
    }
    if (bOpen && pHex->IsBuildableFor(nForceId)) {
        qlib::ptr_list<CFacilityData*> terrainFits;
        qlib::ptr_list<CFacilityData*> candidates;
        pHex->CollectBuildableFacilities(terrainFits);
        CollectFacilitiesPersonMayBuild(pPerson, candidates, &terrainFits);
        for (CFacilityData* const pFacility : candidates) {
            const int nRequired = pFacility->GetRequiredPersonalityKind();
            if (nRequired == 0 || HasPersonalityEffectKind(*pPerson, nRequired)) AppendUnique(*pOutput, pFacility);
        }
        if (pHex->GetForceId() != nForceId) {
            std::vector<void*> kindFour;
            for (void* const pElement : *pOutput) {
                if (static_cast<const CFacilityData*>(pElement)->GetKind() == 4) kindFour.push_back(pElement);
            }
            for (void* const pElement : kindFour) pOutput->Remove(pElement);
        }
    }

    // The player's force builds only what each district allows.
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (pWorld && nForceId != 0 && pWorld->GetPlayerForceId() == nForceId) {
        const CDistrictData* const pDistrict = pPerson->GetDistrict();
        const std::uint32_t nMask = pDistrict ? pDistrict->GetFacilityPermissionMask() : 0;
        for (int nId = 1; nId <= record_ids::kMaxFacility; ++nId) {
            if ((nMask >> nId & 1u) == 0) pOutput->Remove(pRoot->GetFacility(nId));
        }
    }
    return vexa::kBehaviorTreeSuccess;
}
