#pragma once
// What the event scripts ask of the layers above them and of the message
// tables, through hooks those layers install (game/data/world/ServiceHook.h).
//
//   IEventTexts         the texts the scripts show and describe: game
//                       messages formatted with the current message
//                       parameters, data messages, event texts. Default:
//                       the game's message tables. Tests install a recorder
//                       that keeps the message ids and the parameters set
//                       at the time, and never the wording.
//   IEventPresentation  the strategy map's effect manager, its map view's
//                       camera and the game sound player. Default (no map
//                       shown): no effect starts, the camera stands still
//                       at zero, nothing sounds.
//
// The application installs its own at start-up and removes them at
// shut-down (null restores the default); install and remove while no event
// runs.

#include <cstdint>
#include <vector>

class CPersonData;

class IEventTexts {
public:
    virtual ~IEventTexts() = default;
    // Game message nId with the current message parameters.
    virtual const char* GetGameMessage(std::int32_t nId);
    // Data message nId (below 3000), else the empty text.
    virtual const char* GetDataMessage(std::int32_t nId);
    // Row nRow (0..2483) of the first data message table, the one the
    // category texts (status, relation level and section names) come from;
    // the empty text otherwise.
    virtual const char* GetBoundedDataMessage(std::int32_t nRow);
    // Text n (below 1000) of the event text table, else the empty text.
    virtual const char* GetEventText(std::int32_t n);
};

IEventTexts& GetEventTexts();
IEventTexts* SetEventTexts(IEventTexts* pTexts);

// A handle of a started effect; 0 is none.
using EventEffectHandle = std::uint64_t;

// A camera move request of the strategy map view: four position values and
// three settings of its camera controller.
struct SEventCameraRequest {
    float m_position[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    std::int32_t m_settings[3] = {0, 0, 0};
    bool m_bValid = false;
};

class IEventPresentation {
public:
    virtual ~IEventPresentation() = default;
    // Starts an effect at the origin with identity rotation and unit scale;
    // 0 when none started.
    virtual EventEffectHandle PlayEffectAtOrigin(std::int32_t nEffectId, std::int32_t nParameter)
    {
        (void)nEffectId;
        (void)nParameter;
        return 0;
    }
    virtual void StopEffect(EventEffectHandle hEffect) { (void)hEffect; }
    // The map camera controller's four current position values and three
    // current settings; false when there is no map view.
    virtual bool GetCamera(float (&position)[4], std::int32_t (&settings)[3]) const
    {
        (void)position;
        (void)settings;
        return false;
    }
    // Hands a request to the camera controller's move operation.
    virtual void MoveCamera(const SEventCameraRequest& request) { (void)request; }
    // Moves the camera over the hex, taking nMs.
    virtual void MoveCameraToHex(std::int32_t nHexId, std::int32_t nMs)
    {
        (void)nHexId;
        (void)nMs;
    }
    // The game sound player: the background music switches to a track
    // (fading over a second); a sound effect plays (-1 plays nothing);
    // every playing sound effect stops.
    virtual void PlayMusic(std::int32_t nTrack) { (void)nTrack; }
    virtual void PlaySoundEffect(std::int32_t nSoundId) { (void)nSoundId; }
    virtual void StopSoundEffects() {}
};

IEventPresentation& GetEventPresentation();
IEventPresentation* SetEventPresentation(IEventPresentation* pPresentation);

// The still pictures of the event layout, each with its own leaving
// animation ("stl_event_out", "stl_event_komono_out", "stl_item_out",
// "stl_tut_out").
enum class EEventStill : std::int32_t { Event, Small, Item, Tutorial };

// The presentation object of a playing event (the event view of the
// screens); the presentation actions draw on it. Durations are
// milliseconds; a negative one takes the operation's default. Persons are
// records of the world, null for none. The operations that wait park the
// playing event's thread until the wait ends. The base shows nothing and
// never waits (an event run without a screen).
class IEventView {
public:
    virtual ~IEventView() = default;

    // Fades to black over nMs (1000 when negative) and waits for the fade,
    // then hides the five portraits and the message window and closes the
    // event layout.
    virtual void BlackOut(std::int32_t nMs) { (void)nMs; }
    // Only while the screen is blacked out: fades back in over nMs (1000
    // when negative) and waits for the fade.
    virtual void BlackIn(std::int32_t nMs) { (void)nMs; }
    // Moves the strategy-map camera to the hex over nMs (1500 when
    // negative) and waits that long.
    virtual void MoveCameraToHex(std::int32_t nHexId, std::int32_t nMs)
    {
        (void)nHexId;
        (void)nMs;
    }
    // Background kind 6 (a background still) or 5 (an event still without
    // its frame part); an image of 0 or less hides the background.
    virtual void SetBackground(std::int32_t nKind, std::int32_t nImage)
    {
        (void)nKind;
        (void)nImage;
    }
    // Open the event layout when needed and show the picture.
    virtual void ShowEventStill(std::int32_t nPictureId) { (void)nPictureId; }
    virtual void ShowEventSmallStill(std::int32_t nPictureId) { (void)nPictureId; }
    virtual void ShowItemStill(std::int32_t nPictureId) { (void)nPictureId; }
    virtual void ShowTutorialStill(std::int32_t nPictureId) { (void)nPictureId; }
    // The still leaves with its animation.
    virtual void HideStill(EEventStill eStill) { (void)eStill; }

    // Forgets every person placed on the view.
    virtual void ResetStandingPositions() {}
    // Places a person (or none) with a text (or none) at position 0..4.
    virtual void SetStandingPerson(std::int32_t nPosition, const CPersonData* pPerson, const char* pszText)
    {
        (void)nPosition;
        (void)pPerson;
        (void)pszText;
    }
    // The "dark_in" animation on the five portraits.
    virtual void DarkenPortraits() {}
    // The two-person layout: P in portrait 3, Q in portrait 4.
    virtual void SetPortraits(const CPersonData* pP, const CPersonData* pQ)
    {
        (void)pP;
        (void)pQ;
    }
    // The three-person layout: P in portrait 1, Q in 0, R in 2.
    virtual void SetPortraits3(const CPersonData* pP, const CPersonData* pQ, const CPersonData* pR)
    {
        (void)pP;
        (void)pQ;
        (void)pR;
    }
    // Takes the listed persons' portraits off; an empty list empties every
    // occupied position.
    virtual void HidePersons(std::int32_t nValue, const std::vector<const CPersonData*>& persons)
    {
        (void)nValue;
        (void)persons;
    }

    virtual void SetMessageWindowVisible(bool bVisible) { (void)bVisible; }
    // Game message nMessageId told by the narrator, page by page with an
    // input wait after each page.
    virtual void ShowNarration(std::int32_t nMessageId) { (void)nMessageId; }
    // Game message nMessageId spoken by the person.
    virtual void ShowPersonSpeech(const CPersonData* pPerson, std::int32_t nMessageId)
    {
        (void)pPerson;
        (void)nMessageId;
    }
    // The person (and a second person, or none) as message persons 0 and
    // 1, the name text of data message nNameMessageId (none when -1), then
    // game message nMessageId page by page with an input wait after each.
    virtual void ShowPersonMessageById(const CPersonData* pPerson, std::int32_t nMessageId,
                                       const CPersonData* pSecond, std::int32_t nNameMessageId)
    {
        (void)pPerson;
        (void)nMessageId;
        (void)pSecond;
        (void)nNameMessageId;
    }

    // Waits nMs, or until the player presses on.
    virtual void PushTimeWait(std::int32_t nMs) { (void)nMs; }
    virtual void PushInputWait() {}
};
