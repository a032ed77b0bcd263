// pending: the encircling movie's stage over the services that exist so
// far. The real build will play its camera flights as camera events of the
// map scene, keep effect handles of the effect manager with their frames,
// create the ruler's still ("08_02_12_houisenryo" with its picture part
// "08_02_12_houi_offset_00") and the white cover ("cmn_out_white") as UI
// layouts, switch the controls' flag bit and the main music channel, and
// ask the movie selection for movie 9. Until then: the camera of the
// strategy map view (when one is installed) moves at once, sounds and the
// ruler's voice go to the game's sound player, and no layout, effect or
// movie can be made, so the presentation goes from its flight to its
// return (the hexes change hands in the turn step all the same).

#include "game/app/states/EncirclingOccupationMovie.h"

#include "game/data/world/MapOverlayHooks.h"
#include "game/map/GameSoundPlayer.h"
#include "game/map/StrategyMapView.h"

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
        const vexa::SVector4 position = GetHexPosition(nHexId);
        Move({position, 0.0f, 0.0f, 0.0f}, nTime);
    }
    void MoveCameraTo(const SCameraAttitude& attitude, int nTime) override { Move(attitude, nTime); }
    vexa::SVector4 GetHexPosition(int nHexId) const override
    {
        return GetMapOverlay().GetHexPositionWithHeight(nHexId);
    }

    bool CreateStill(int) override { return false; }
    void PlayStillIn() override {}
    bool IsStillPlayingIn() const override { return false; }
    void FlashStill() override {}
    void HideStill() override {}
    void CreateCover() override {}
    void PlayCover(bool) override {}
    bool IsCoverPlaying() const override { return false; }
    void DestroyLayouts() override {}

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
