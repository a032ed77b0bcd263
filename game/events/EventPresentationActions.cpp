// The presentation actions: they stage the event's scene on the view of the
// working state (screen fades, the strategy-map camera, backgrounds and
// stills, the persons standing on the view, narration and speech, waits)
// and start and stop the event's map effects, music and sound effects.
// Each describes itself as the empty text and answers 1; without a view
// they draw nothing.
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventRoutines.h"

#include <array>
#include <vector>

namespace GRVEvent {
namespace {

constexpr std::int32_t kDefaultDuration = -1;
constexpr std::int32_t kCameraSettleMs = 1000;
constexpr std::int32_t kLastItem = 200;

// An action that draws on the view; a working state without one draws on a
// view that shows nothing.
using ViewActionFn = void (*)(const CEventFuncDesc&, IEventView&);

class SViewAction final : public SEventFuncHandler {
public:
    constexpr SViewAction(const char* pszName, ViewActionFn pfnAction) : m_pszName(pszName), m_pfnAction(pfnAction)
    {
    }
    std::int32_t Execute(const CEventFuncDesc& desc) const override
    {
        static IEventView s_noView;
        IEventView* const pView = desc.work ? desc.work->m_pView : nullptr;
        m_pfnAction(desc, pView ? *pView : s_noView);
        return 1;
    }
    const char* GetName() const override { return m_pszName; }

private:
    const char* m_pszName;
    ViewActionFn m_pfnAction;
};

std::int32_t HexOf(const CFootholdData* pFoothold)
{
    return IsValidRecord(pFoothold) ? pFoothold->GetHexId() : record_ids::kNoHex;
}

const CPersonData* PersonOrNone(std::int32_t nCode, const CEventFuncDesc& desc)
{
    const CPersonData* const pPerson = ResolvePersonCode(nCode, desc);
    return IsValidRecord(pPerson) ? pPerson : nullptr;
}

// The camera moves over the hex, the screen goes black and the view waits
// a second.
void MoveCameraThenBlackOut(IEventView& view, std::int32_t nHexId, std::int32_t nMs)
{
    view.MoveCameraToHex(nHexId, nMs);
    view.BlackOut(kDefaultDuration);
    view.PushTimeWait(kCameraSettleMs);
}

void ShowOrHideStill(IEventView& view, EEventStill eStill, std::int32_t nPictureId)
{
    if (nPictureId == 0) {
        view.HideStill(eStill);
        return;
    }
    switch (eStill) {
    case EEventStill::Event: view.ShowEventStill(nPictureId); break;
    case EEventStill::Small: view.ShowEventSmallStill(nPictureId); break;
    case EEventStill::Item: view.ShowItemStill(nPictureId); break;
    case EEventStill::Tutorial: view.ShowTutorialStill(nPictureId); break;
    }
}

// Message persons 1, 2 and 3 from the arguments at three positions.
void SetMessagePersons123(const CEventFuncDesc& desc, std::int32_t nFirstArg)
{
    constexpr std::int32_t kLeave = 8; // beyond A7: parameter left as it is
    const std::int32_t indices[5] = {kLeave, nFirstArg, nFirstArg + 1, nFirstArg + 2, kLeave};
    SetMessagePersonsFromArgs(desc, indices);
}

// The effects of SExecShowEffect 1..12: effect id and parameter.
constexpr std::array<std::array<std::int32_t, 2>, 12> kShowEffects = {{
    {135, 2}, {136, 2}, {137, 2}, {138, 2}, {139, 2}, {140, 2},
    {141, 2}, {142, 1}, {143, 1}, {144, 1}, {145, 1}, {146, 2},
}};

class SExecShowEffect final : public SEventFuncHandler {
public:
    std::int32_t Execute(const CEventFuncDesc& desc) const override
    {
        if (!desc.work) return 1;
        const std::int32_t n = desc.Arg(0);
        if (n <= 0) {
            ReleaseEventEffects(*desc.work);
        } else if (n <= static_cast<std::int32_t>(kShowEffects.size())) {
            const auto& effect = kShowEffects[static_cast<std::size_t>(n - 1)];
            PlayEventEffect(*desc.work, effect[0], effect[1]);
        }
        return 1;
    }
    const char* GetName() const override { return "SExecShowEffect"; }
};

// SActPlaySE's sounds 1..92: ids 56..143, then 20..23.
std::int32_t SoundEffectOf(std::int32_t n)
{
    if (n >= 1 && n <= 88) return n + 55;
    if (n >= 89 && n <= 92) return n - 69;
    return -1; // plays nothing
}

class SActPlayBGM final : public SEventFuncHandler {
public:
    std::int32_t Execute(const CEventFuncDesc& desc) const override
    {
        GetEventPresentation().PlayMusic(desc.Arg(0));
        return 1;
    }
    const char* GetName() const override { return "SActPlayBGM"; }
};

class SActPlaySE final : public SEventFuncHandler {
public:
    std::int32_t Execute(const CEventFuncDesc& desc) const override
    {
        const std::int32_t n = desc.Arg(0);
        if (n < 1)
            GetEventPresentation().StopSoundEffects();
        else
            GetEventPresentation().PlaySoundEffect(SoundEffectOf(n));
        return 1;
    }
    const char* GetName() const override { return "SActPlaySE"; }
};

const SViewAction s_blackOut{"SActBlackOut", [](const CEventFuncDesc& d, IEventView& v) { v.BlackOut(d.Arg(0)); }};
const SViewAction s_blackIn{"SActBlackIn", [](const CEventFuncDesc& d, IEventView& v) { v.BlackIn(d.Arg(0)); }};
const SViewAction s_cameraToCity{"SActMoveCameraToCity", [](const CEventFuncDesc& d, IEventView& v) {
                                     MoveCameraThenBlackOut(v, HexOf(ResolveCityCode(d.Arg(0), d)), d.Arg(1));
                                 }};
const SViewAction s_cameraToForce{"SActMoveCameraToForce", [](const CEventFuncDesc& d, IEventView& v) {
                                      const CForceData* const pForce = ResolveForceCode(d.Arg(0), d);
                                      const CFootholdData* const pFoothold =
                                          IsValidRecord(pForce) ? pForce->GetRulerFoothold() : nullptr;
                                      MoveCameraThenBlackOut(v, HexOf(pFoothold), d.Arg(1));
                                  }};
const SViewAction s_cameraToPerson{
    "SActMoveCameraToPersonBelongs", [](const CEventFuncDesc& d, IEventView& v) {
        const CPersonData* const pPerson = ResolvePersonCode(d.Arg(0), d);
        const CGorvData* const pRoot = GetGorvData();
        const CFootholdData* const pFoothold =
            IsValidRecord(pPerson) && pRoot ? pRoot->FindFoothold(pPerson->GetHomeFootholdId()) : nullptr;
        MoveCameraThenBlackOut(v, HexOf(pFoothold), d.Arg(1));
    }};
const SViewAction s_bgStill{"SActShowBgStill", [](const CEventFuncDesc& d, IEventView& v) {
                                v.SetBackground(6, d.Arg(0));
                                v.BlackIn(kDefaultDuration);
                            }};
const SViewAction s_eventDStill{"SActShowEventDStill",
                                [](const CEventFuncDesc& d, IEventView& v) { v.SetBackground(5, d.Arg(0)); }};
const SViewAction s_eventStill{"SActShowEventStill", [](const CEventFuncDesc& d, IEventView& v) {
                                   ShowOrHideStill(v, EEventStill::Event, d.Arg(0));
                               }};
const SViewAction s_smallStill{"SActShowEventSmallStill", [](const CEventFuncDesc& d, IEventView& v) {
                                   ShowOrHideStill(v, EEventStill::Small, d.Arg(0));
                               }};
// Items 1..200: a valid item shows its picture, one not valid shows
// nothing; any other id takes the item still away.
const SViewAction s_itemStill{"SActShowItemStill", [](const CEventFuncDesc& d, IEventView& v) {
                                  const std::int32_t nItem = d.Arg(0);
                                  if (nItem < 1 || nItem > kLastItem) {
                                      v.HideStill(EEventStill::Item);
                                      return;
                                  }
                                  const CGorvData* const pRoot = GetGorvData();
                                  const CItemData* const pItem = pRoot ? pRoot->GetItem(nItem) : nullptr;
                                  if (IsValidRecord(pItem)) v.ShowItemStill(pItem->GetPictureId());
                              }};
const SViewAction s_tutorialStill{"SActShowTutorialStill", [](const CEventFuncDesc& d, IEventView& v) {
                                      ShowOrHideStill(v, EEventStill::Tutorial, d.Arg(0));
                                  }};
const SViewAction s_resetStanding{"SActResetStandingPosition",
                                  [](const CEventFuncDesc&, IEventView& v) { v.ResetStandingPositions(); }};
const SViewAction s_standing2{"SActSetStandingPosition2", [](const CEventFuncDesc& d, IEventView& v) {
                                  const CPersonData* const pP = PersonOrNone(d.Arg(0), d);
                                  const CPersonData* const pQ = PersonOrNone(d.Arg(1), d);
                                  for (const std::int32_t nPosition : {1, 0, 2})
                                      v.SetStandingPerson(nPosition, nullptr, nullptr);
                                  v.DarkenPortraits();
                                  v.SetPortraits(pP, pQ);
                                  v.SetStandingPerson(3, pP, nullptr);
                                  v.SetStandingPerson(4, pQ, nullptr);
                              }};
const SViewAction s_standing3{"SActSetStandingPosition3", [](const CEventFuncDesc& d, IEventView& v) {
                                  const CPersonData* const pP = PersonOrNone(d.Arg(0), d);
                                  const CPersonData* const pQ = PersonOrNone(d.Arg(1), d);
                                  const CPersonData* const pR = PersonOrNone(d.Arg(2), d);
                                  v.SetStandingPerson(3, nullptr, nullptr);
                                  v.SetStandingPerson(4, nullptr, nullptr);
                                  v.DarkenPortraits();
                                  v.SetPortraits3(pP, pQ, pR);
                                  v.SetStandingPerson(1, pP, nullptr);
                                  v.SetStandingPerson(0, pQ, nullptr);
                                  v.SetStandingPerson(2, pR, nullptr);
                              }};
const SViewAction s_hidePersons{"SActHideMessagePerson", [](const CEventFuncDesc& d, IEventView& v) {
                                    std::vector<const CPersonData*> persons;
                                    for (int n = 1; n <= 7; ++n) {
                                        if (d.Arg(n) == 0) continue;
                                        if (const CPersonData* const pPerson = PersonOrNone(d.Arg(n), d))
                                            persons.push_back(pPerson);
                                    }
                                    v.HidePersons(d.Arg(0), persons);
                                }};
const SViewAction s_narration{"SActShowNarration", [](const CEventFuncDesc& d, IEventView& v) {
                                  v.SetMessageWindowVisible(false);
                                  v.ShowNarration(d.Arg(1));
                              }};
const SViewAction s_speech{"SActShowPersonSpeech", [](const CEventFuncDesc& d, IEventView& v) {
                               SetMessagePersons123(d, 3);
                               v.SetMessageWindowVisible(false);
                               v.ShowPersonSpeech(PersonOrNone(d.Arg(0), d), d.Arg(1));
                           }};
const SViewAction s_personMessage{"SActShowPersonMessage", [](const CEventFuncDesc& d, IEventView& v) {
                                      const CPersonData* const pPerson = PersonOrNone(d.Arg(0), d);
                                      if (!pPerson) return;
                                      SetMessagePersons123(d, 3);
                                      v.ShowPersonMessageById(pPerson, d.Arg(1), nullptr, -1);
                                  }};
const SViewAction s_personMessageWithName{"SActShowPersonMessageWithName",
                                          [](const CEventFuncDesc& d, IEventView& v) {
                                              SetMessagePersons123(d, 4);
                                              v.ShowPersonMessageById(PersonOrNone(d.Arg(0), d), d.Arg(1),
                                                                      nullptr, d.Arg(3));
                                          }};
const SViewAction s_hideMessage{"SActHidePersonMessage",
                                [](const CEventFuncDesc&, IEventView& v) { v.SetMessageWindowVisible(false); }};
const SViewAction s_inputWait{"SActInputWait", [](const CEventFuncDesc&, IEventView& v) { v.PushInputWait(); }};
const SExecShowEffect s_showEffect;
const SActPlayBGM s_playBgm;
const SActPlaySE s_playSe;

const SEventHandlerEntry kEntries[] = {
    {82, &s_cameraToCity},
    {83, &s_cameraToForce},
    {84, &s_cameraToPerson},
    {85, &s_bgStill},
    {86, &s_eventDStill},
    {87, &s_eventStill},
    {88, &s_smallStill},
    {89, &s_itemStill},
    {91, &s_playBgm},
    {92, &s_playSe},
    {94, &s_narration},
    {95, &s_speech},
    {96, &s_personMessage},
    {97, &s_personMessageWithName},
    {105, &s_resetStanding},
    {106, &s_standing2},
    {107, &s_standing3},
    {108, &s_hidePersons},
    {109, &s_showEffect},
    {110, &s_blackOut},
    {111, &s_blackIn},
    {241, &s_inputWait},
    {249, &s_hideMessage},
    {253, &s_tutorialStill},
};

} // namespace

std::span<const SEventHandlerEntry> GetPresentationActionHandlers()
{
    return kEntries;
}

} // namespace GRVEvent
