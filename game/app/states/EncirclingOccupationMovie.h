#pragma once
// The encircling occupation's movie state and the parameter record with
// which it is pushed. The pusher builds the record on its stack with its own
// copies of the two lists, pushes "CEncirclingOccupationMovieState" and
// parks its worker until the movie ends; the state takes its own copies as
// it is constructed, so the pusher releases the record's lists at once.
//
// The presentation, one phase step per update while the state is on top:
//   0 the camera flies to the first area not yet the force's (no map view
//     or no such area: straight to 9); 1 the ruler's still picture plays
//     "in"; 2 his voice and screen effect 96 (not started: 9); 3 sounds on
//     the effect's frames, the still's flash at frame 33, the white cover
//     from frame 71; 4 the cover has whited out: the still goes, movie 9
//     plays when available; 5 the cover whites in and effect 97 rises over
//     every area; 6 from frame 26 of that wave, effect 98 in the force's
//     colour; 7 past frame 30 of it the hexes at distance 0 change; 8 one
//     ring further out per update until every area's hexes have changed;
//     9 after 30 updates the camera flies back, and once it has landed the
//     state closes and releases the waiting worker.
// A wave of effects none of which started ends at once, so the
// presentation always reaches phase 9 and the worker is always released
// (also when the state is taken down before the end).
//
// The services of the map, the sounds and the screen layouts that the
// movie uses are reached through its stage (IEncirclingMovieStage).

#include "game/app/states/FlowStates.h"

#include "engine/platform/math/EngineMath.h"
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

// Pushes the movie of the player's occupation and parks the current game
// state's worker until it ends; nothing while the main game state is
// returning to the title or without a current game state.
void ShowEncirclingOccupation(int nForceId, const qlib::ptr_list<CAreaData*>& areas,
                              const qlib::ptr_list<CHexData*>& hexes, CCityData* pCity);

// Where the map camera stands: its position, distance and angles.
struct SCameraAttitude {
    vexa::SVector4 m_position{0.0f, 0.0f, 0.0f, 1.0f};
    float m_fDistance = 0.0f;
    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
};

// The map, sound and layout services of the movie. An effect handle of 0
// is an effect that did not start.
class IEncirclingMovieStage {
public:
    virtual ~IEncirclingMovieStage() = default;

    // Entering and leaving: the controls' flag bit 1 cleared (set again as
    // it leaves), the main music channel resumed (paused) with a 1000 ms
    // fade.
    virtual void Enter() = 0;
    virtual void Leave() = 0;

    // The strategy map view exists.
    virtual bool HasMapView() const = 0;
    // The main map camera's camera event runs.
    virtual bool IsCameraEventRunning() const = 0;
    virtual SCameraAttitude GetCameraAttitude() const = 0;
    // Flies the camera to the hex over nTime, ending at zoom level 3's
    // distance and pitch.
    virtual void FocusOnHex(int nHexId, int nTime) = 0;
    // Flies the camera back to the attitude over nTime.
    virtual void MoveCameraTo(const SCameraAttitude& attitude, int nTime) = 0;
    virtual vexa::SVector4 GetHexPosition(int nHexId) const = 0;

    // The ruler's still picture (layout "08_02_12_houisenryo"), made hidden;
    // false when it cannot be made.
    virtual bool CreateStill(int nPersonId) = 0;
    // Shown and playing "in" from a stopped state.
    virtual void PlayStillIn() = 0;
    virtual bool IsStillPlayingIn() const = 0;
    // Its picture part plays "flash".
    virtual void FlashStill() = 0;
    virtual void HideStill() = 0;
    // The white cover ("cmn_out_white", part 1 in 242/242/242), made hidden.
    virtual void CreateCover() = 0;
    // Shown and playing "white_out_in" (bIn) or "white_out_out".
    virtual void PlayCover(bool bIn) = 0;
    virtual bool IsCoverPlaying() const = 0;
    // Unregisters, terminates and deletes the still and the cover.
    virtual void DestroyLayouts() = 0;

    virtual void PlaySound(int nSoundId) = 0;
    virtual void PlayVoice(int nPersonId, int nVoiceKind) = 0;
    // Effect at the screen point (0, 0, 0, 1), owned by the state, mode 2.
    virtual int StartScreenEffect(int nEffectId) = 0;
    // Effect at the position, scaled, in the colour (0: its own).
    virtual int StartEffectAt(int nEffectId, const vexa::SVector4& position, float fScale, std::uint32_t nColour) = 0;
    virtual int GetEffectFrame(int nHandle) const = 0;
    // Flag bit 1 of the handle: kept while set.
    virtual void KeepEffect(int nHandle, bool bKeep) = 0;
    // Marks the handle for reset.
    virtual void ReleaseEffect(int nHandle) = 0;

    virtual bool IsMovieAvailable(int nMovie) const = 0;
    // Pushes "CCmnMovieState" with the movie; this state waits under it.
    virtual void PushMovie(int nMovie) = 0;
};

// The installed stage, or the pending one.
IEncirclingMovieStage& GetEncirclingMovieStage();
IEncirclingMovieStage& GetPendingEncirclingMovieStage();
// Installs the stage (null restores the pending one); the previous.
IEncirclingMovieStage* SetEncirclingMovieStage(IEncirclingMovieStage* pStage);

namespace encircling_movie {
inline constexpr int kMinFlightTime = 500;
inline constexpr int kMaxFlightTime = 2000;
// World units of distance per 20 time units of flight.
inline constexpr float kFlightUnits = 468.0f;
inline constexpr int kFlightStep = 20;
inline constexpr int kReturnAfterUpdates = 30;
inline constexpr int kScreenEffect = 96;
inline constexpr int kRiseEffect = 97;
inline constexpr int kColourEffect = 98;
inline constexpr float kRiseScale = 5.0f;
inline constexpr float kColourScale = 3.0f;
inline constexpr int kRiseEndFrame = 26;
inline constexpr int kColourEndFrame = 30;
inline constexpr int kFlashFrame = 33;
inline constexpr int kWhiteOutFrame = 70;
inline constexpr int kTickSound = 36;
inline constexpr int kFlashSound = 37;
inline constexpr int kColourSound = 34;
inline constexpr int kRulerVoice = 10;
inline constexpr int kMovie = 9;
// The flight time for a straight-line distance.
int FlightTimeFor(float fDistance);
} // namespace encircling_movie

class CEncirclingOccupationMovieState final : public CPendingFlowState {
public:
    // One area and the parameter's hexes that lie in it.
    using AreaHexes = std::pair<CAreaData*, qlib::ptr_list<CHexData*>>;

    // Copies waiter, force and city; one entry per area of the list in
    // ascending area id (an area listed twice keeps one entry), holding
    // each hex of the parameter whose area id is the area's id.
    explicit CEncirclingOccupationMovieState(const EncirclingOccupationParam& param);
    ~CEncirclingOccupationMovieState() override;

    bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    // One phase step while the state is the top state.
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;
    // One phase step of the presentation.
    void RunPhaseStep();

    std::int32_t GetForce() const { return m_nForce; }
    CCityData* GetCity() const { return m_pCity; }
    IGameState* GetWaiter() const { return m_pWaiter; }
    const std::vector<AreaHexes>& GetAreaHexes() const { return m_areaHexes; }
    int GetPhase() const { return m_nPhase; }
    int GetFlightTime() const { return m_nFlightTime; }
    int GetRing() const { return m_nRing; }

private:
    void FlyToPocket();
    void StartScreenEffect();
    void FollowScreenEffect();
    void AfterWhiteOut();
    void RaiseEffects();
    void ColourEffects();
    void EndColourWave();
    // Changes the hexes at distance m_nRing from their area's hex; false
    // once every list is empty.
    bool ChangeRing();
    void Return();
    // Closes the state and releases the waiting worker, once.
    void Release();

    int RulerId() const;

    int m_nPhase = 0;
    std::int32_t m_nForce = 0;
    CCityData* m_pCity = nullptr;
    IGameState* m_pWaiter = nullptr;
    std::vector<AreaHexes> m_areaHexes;
    SCameraAttitude m_savedCamera;
    int m_nFlightTime = encircling_movie::kMinFlightTime;
    int m_nScreenEffect = 0;
    std::vector<int> m_riseEffects;
    std::vector<int> m_colourEffects;
    int m_nRing = 0;
    int m_nEndCounter = 0;
    bool m_bHasStill = false;
    bool m_bReturning = false;
    bool m_bReleased = false;
};
