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
//   IEventPresentation  the strategy map's effect manager and its map
//                       view's camera. Default (no map shown): no effect
//                       starts, the camera stands still at zero.
//
// The application installs its own at start-up and removes them at
// shut-down (null restores the default); install and remove while no event
// runs.

#include <cstdint>

class IEventTexts {
public:
    virtual ~IEventTexts() = default;
    // Game message nId with the current message parameters.
    virtual const char* GetGameMessage(std::int32_t nId);
    // Data message nId (below 3000), else the empty text.
    virtual const char* GetDataMessage(std::int32_t nId);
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
};

IEventPresentation& GetEventPresentation();
IEventPresentation* SetEventPresentation(IEventPresentation* pPresentation);

// The presentation object of a playing event (the event view of the
// screens); the presentation actions draw on it.
class IEventView {
public:
    virtual ~IEventView() = default;
};
