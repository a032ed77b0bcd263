#pragma once
// The encircling occupation's movie state and the parameter record with
// which it is pushed. The pusher builds the record on its stack with its own
// copies of the two lists, pushes "CEncirclingOccupationMovieState" and
// parks its worker until the movie ends; the state takes its own copies as
// it is constructed, so the pusher releases the record's lists at once.

#include "game/app/states/FlowStates.h"

#include "engine/platform/memory/PtrList.h"

#include <cstdint>
#include <utility>
#include <vector>

class CAreaData;
class CCityData;
class CHexData;

struct EncirclingOccupationParam {
    std::int32_t force = 0;                // the occupying force id
    qlib::ptr_list<CAreaData*> areas;      // the boundary areas, then the enclosed areas
    qlib::ptr_list<CHexData*> hexes;       // the hexes to take
    CCityData* city = nullptr;             // the occupying city, or null
    IGameState* waiter = nullptr;          // the state whose worker waits for the movie
};

// Releases the record's two lists.
void DestroyEncirclingOccupationParam(EncirclingOccupationParam& param);

// pending: the movie's presentation (camera flight, hex changes by ring,
// effects, sounds and the lord's still). Until it is built the state closes
// itself at its first turn; as it leaves it releases the waiting worker and
// runs its completion callback.
class CEncirclingOccupationMovieState final : public CPendingClosingState {
public:
    // One area and the parameter's hexes that lie in it.
    using AreaHexes = std::pair<CAreaData*, qlib::ptr_list<CHexData*>>;

    // Copies waiter, force and city; one entry per area of the list, in the
    // order first met (an area listed twice keeps one entry), holding each
    // hex of the parameter whose area id is the area's id.
    explicit CEncirclingOccupationMovieState(const EncirclingOccupationParam& param);
    ~CEncirclingOccupationMovieState() override;

    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;

    std::int32_t GetForce() const { return m_nForce; }
    CCityData* GetCity() const { return m_pCity; }
    IGameState* GetWaiter() const { return m_pWaiter; }
    const std::vector<AreaHexes>& GetAreaHexes() const { return m_areaHexes; }

private:
    std::int32_t m_nForce = 0;
    CCityData* m_pCity = nullptr;
    IGameState* m_pWaiter = nullptr;
    std::vector<AreaHexes> m_areaHexes;
};
