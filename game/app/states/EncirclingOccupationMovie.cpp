#include "game/app/states/EncirclingOccupationMovie.h"

#include "game/data/records/MapData.h"
#include "game/services/states/StateThreads.h"

#include <algorithm>

void DestroyEncirclingOccupationParam(EncirclingOccupationParam& param)
{
    param.areas.ReleaseSharedList();
    param.hexes.ReleaseSharedList();
}

CEncirclingOccupationMovieState::CEncirclingOccupationMovieState(const EncirclingOccupationParam& param)
    : m_nForce(param.force), m_pCity(param.city), m_pWaiter(param.waiter)
{
    for (CAreaData* pArea : param.areas) {
        if (!pArea) continue;
        const auto found = std::find_if(m_areaHexes.begin(), m_areaHexes.end(),
                                        [pArea](const AreaHexes& entry) { return entry.first == pArea; });
        if (found != m_areaHexes.end()) continue;
        AreaHexes& entry = m_areaHexes.emplace_back(pArea, qlib::ptr_list<CHexData*>());
        const int nAreaId = pArea->GetId();
        for (CHexData* pHex : param.hexes) {
            if (pHex && pHex->GetAreaId() == nAreaId) entry.second.AppendToSharedList(pHex);
        }
    }
}

CEncirclingOccupationMovieState::~CEncirclingOccupationMovieState() = default;

void CEncirclingOccupationMovieState::OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp)
{
    if (m_pWaiter) UnblockGameStateThread(m_pWaiter);
    CPendingClosingState::OnLeave(pContext, pApp);
}
