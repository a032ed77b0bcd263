// pending: the encircling movie's stage over the services that exist so
// far. The real build will play its camera flights as camera events of the
// map scene, keep effect handles of the effect manager with their frames,
// switch the controls' flag bit and the main music channel, and ask the
// movie selection for movie 9. Until then: the camera of the strategy map
// view (when one is installed) moves at once, sounds and the ruler's voice
// go to the game's sound player, the ruler's still and the white cover are
// the movie's layouts over the UI framework's stand-in (their animations
// end at once), and no effect or movie can be made, so the presentation
// goes from its flight to its return (the hexes change hands in the turn
// step all the same).

#include "game/app/states/EncirclingOccupationMovie.h"
#include "game/app/states/GameStateManager.h"
#include "game/app/states/LordPersonStillLayout.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/map/CameraZoomLevels.h"
#include "game/map/GameSoundPlayer.h"
#include "game/map/StrategyMapView.h"

#include <memory>
#include <new>

namespace {

class CPendingEncirclingMovieStage final : public IEncirclingMovieStage {
public:
    void Enter() override {}
    void Leave() override {}

    bool HasMapView() const override { return GetStrategyMapView() != nullptr; }
    bool IsCameraEventRunning() const override { return false; }
    SCameraAttitude GetCameraAttitude() const override
    {
        SCameraAttitude attitude;
        if (const CStrategyMapView* const pView = GetStrategyMapView()) {
            const auto& position = pView->GetCameraCtrl().GetPosition();
            attitude.m_position = {position[0], position[1], position[2], 1.0f};
            attitude.m_fDistance = position[3];
        }
        return attitude;
    }
    void FocusOnHex(int nHexId, int nTime) override
    {
        FocusMapCameraOnHex(nHexId, 0, nTime, GetCameraDistanceForZoomLevel(kFlightZoomLevel),
                            GetCameraPitchForZoomLevel(kFlightZoomLevel));
    }
    void MoveCameraTo(const SCameraAttitude& attitude, int nTime) override { Move(attitude, nTime); }
    vexa::SVector4 GetHexPosition(int nHexId) const override
    {
        return GetMapOverlay().GetHexPositionWithHeight(nHexId);
    }

    bool CreateStill(int nPersonId) override
    {
        const CGorvData* const pRoot = GetGorvData();
        if (!pRoot) return false;
        // Person ids above 6000 read person 0.
        const CPersonData* const pPerson = pRoot->FindPerson(nPersonId > kMaxPersonId ? 0 : nPersonId);
        m_pStill.reset(new (std::nothrow) CLordPersonStillLayout);
        if (!m_pStill) return false;
        m_pStill->Create(0, 0, nullptr, pPerson);
        m_pStill->SetVisible(false);
        m_pStill->Register();
        return true;
    }
    void PlayStillIn() override
    {
        if (!m_pStill) return;
        m_pStill->SetVisible(true);
        m_pStill->StopAnimes();
        m_pStill->PlayStateAnime(0, "in", 0, 0.0f, 1.0f);
    }
    bool IsStillPlayingIn() const override { return m_pStill && m_pStill->IsInAnimePlaying(); }
    void FlashStill() override
    {
        if (m_pStill && m_pStill->GetOffset()) m_pStill->GetOffset()->PlayAnime("flash", 0, 0.1f);
    }
    void HideStill() override
    {
        if (m_pStill) m_pStill->SetVisible(false);
    }
    void CreateCover() override
    {
        m_pCover.reset(new (std::nothrow) CCmnColorOut);
        if (!m_pCover) return;
        CreateWhiteCoverLayout(*m_pCover);
        SetCoverPartColors(*m_pCover, kCoverColour);
        m_pCover->SetVisible(false);
        m_pCover->Register();
    }
    void PlayCover(bool bIn) override
    {
        if (!m_pCover) return;
        m_pCover->SetVisible(true);
        m_pCover->PlayAnime(bIn ? "white_out_in" : "white_out_out", 0, 1.0f);
    }
    bool IsCoverPlaying() const override { return m_pCover && m_pCover->IsAnimePlaying("white_out_in"); }
    void DestroyLayouts() override
    {
        for (CUILayout* const pLayout :
             {static_cast<CUILayout*>(m_pCover.get()), static_cast<CUILayout*>(m_pStill.get())}) {
            if (!pLayout) continue;
            pLayout->Unregister();
            pLayout->Terminate();
        }
        m_pCover.reset();
        m_pStill.reset();
    }
    const CLordPersonStillLayout* GetStill() const { return m_pStill.get(); }
    const CCmnColorOut* GetCover() const { return m_pCover.get(); }

    void PlaySound(int nSoundId) override { PlaySoundEffect(GetGameSoundPlayer(), nSoundId, 0); }
    void PlayVoice(int nPersonId, int nVoiceKind) override
    {
        PlayPersonVoice(GetGameSoundPlayer(), nVoiceKind, nPersonId, 0);
    }
    int StartScreenEffect(int) override { return 0; }
    int StartEffectAt(int, const vexa::SVector4&, float, std::uint32_t) override { return 0; }
    int GetEffectFrame(int) const override { return 0; }
    void KeepEffect(int, bool) override {}
    void ReleaseEffect(int) override {}

    bool IsMovieAvailable(int) const override { return false; }
    void PushMovie(int) override {}

private:
    static constexpr int kMaxPersonId = 6000;
    // The flight to the pocket ends at zoom level 3's distance and pitch.
    static constexpr int kFlightZoomLevel = 3;
    // Alpha 255, red, green and blue 242.
    static constexpr std::uint32_t kCoverColour = 0xFFF2F2F2u;

    std::unique_ptr<CLordPersonStillLayout> m_pStill;
    std::unique_ptr<CCmnColorOut> m_pCover;

    static void Move(const SCameraAttitude& attitude, int nTime)
    {
        CStrategyMapView* const pView = GetStrategyMapView();
        if (!pView) return;
        SCameraMoveRequest request;
        request.m_position = {attitude.m_position.x, attitude.m_position.y, attitude.m_position.z,
                              attitude.m_fDistance};
        request.m_settings = {nTime, 0, 0};
        pView->GetCameraCtrl().RequestMove(request);
    }
};

} // namespace

IEncirclingMovieStage& GetPendingEncirclingMovieStage()
{
    static CPendingEncirclingMovieStage s_stage;
    return s_stage;
}
