#pragma once
// A test stand-in for the texts of the event scripts (IEventTexts,
// game/events/EventHooks.h): every text asked for is recorded with its
// message id and the message parameters set at that moment (persons,
// forces, numbers, footholds and strings of slots 0..4), and answered with a text of its own
// that names the id ("<G31948>" for a game message, "<D1268>" for a data
// message, "<E31>" for an event text) unless the test gave one. Tests
// check ids and parameters, never the wording of the game's messages.
// Installs itself for its lifetime.

#include "game/events/EventHooks.h"
#include "tests/support/RuleRecorders.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace worldbuild {

struct SEventTextCall {
    // 'G' game message, 'D' data message, 'B' row of the first data message
    // table, 'E' event text
    char m_kind = 'G';
    std::int32_t m_nId = 0;
    std::array<std::int32_t, 5> m_persons{};
    std::array<std::int32_t, 5> m_forces{};
    std::array<std::int32_t, 5> m_numbers{};
    std::array<std::int32_t, 5> m_footholds{};
    std::array<std::string, 5> m_strings{};
};

class CRecordingEventTexts final : public IEventTexts {
public:
    const char* GetGameMessage(std::int32_t nId) override { return Record('G', nId); }
    const char* GetDataMessage(std::int32_t nId) override { return Record('D', nId); }
    const char* GetBoundedDataMessage(std::int32_t nRow) override { return Record('B', nRow); }
    const char* GetEventText(std::int32_t n) override { return Record('E', n); }

    // The text answered for a kind and id from now on.
    void SetText(char kind, std::int32_t nId, std::string text) { m_texts[{kind, nId}] = std::move(text); }
    const std::vector<SEventTextCall>& Calls() const { return m_calls; }
    // The ids asked for, in order, of one kind.
    std::vector<std::int32_t> Ids(char kind) const;
    void Clear() { m_calls.clear(); }

private:
    const char* Record(char kind, std::int32_t nId);

    std::vector<SEventTextCall> m_calls;
    std::map<std::pair<char, std::int32_t>, std::string> m_texts;
    std::deque<std::string> m_answers; // keeps every answered text alive
    CHookInstallation<IEventTexts, &SetEventTexts> m_installation{this};
};

// A stand-in for the map presentation of the events: effects get handles
// 1, 2, 3, ... and are recorded with their stops; the camera is a value the
// test sets and moves are recorded (a move over a hex as well); music and
// sound effects are recorded.
class CRecordingEventPresentation final : public IEventPresentation {
public:
    EventEffectHandle PlayEffectAtOrigin(std::int32_t nEffectId, std::int32_t nParameter) override
    {
        m_started.push_back({nEffectId, nParameter});
        return ++m_nLastHandle;
    }
    void StopEffect(EventEffectHandle hEffect) override { m_stopped.push_back(hEffect); }
    bool GetCamera(float (&position)[4], std::int32_t (&settings)[3]) const override
    {
        if (!m_bHasView) return false;
        for (int i = 0; i < 4; ++i) position[i] = m_camera[static_cast<std::size_t>(i)];
        for (int i = 0; i < 3; ++i) settings[i] = m_settings[static_cast<std::size_t>(i)];
        return true;
    }
    void MoveCamera(const SEventCameraRequest& request) override
    {
        m_moves.push_back(request);
        for (int i = 0; i < 4; ++i) m_camera[static_cast<std::size_t>(i)] = request.m_position[i];
    }
    void PlayMusic(std::int32_t nTrack) override { m_music.push_back(nTrack); }
    void PlaySoundEffect(std::int32_t nSoundId) override { m_soundEffects.push_back(nSoundId); }
    void StopSoundEffects() override { ++m_nSoundStops; }
    // A move over a hex puts the camera's first value at the hex id.
    void MoveCameraToHex(std::int32_t nHexId, std::int32_t nMs) override
    {
        m_hexMoves.push_back({nHexId, nMs});
        m_camera[0] = static_cast<float>(nHexId);
    }

    bool m_bHasView = true;
    std::array<float, 4> m_camera{};
    std::array<std::int32_t, 3> m_settings{};
    std::vector<std::pair<std::int32_t, std::int32_t>> m_started;
    std::vector<EventEffectHandle> m_stopped;
    std::vector<SEventCameraRequest> m_moves;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_hexMoves; // hex, duration
    std::vector<std::int32_t> m_music;
    std::vector<std::int32_t> m_soundEffects;
    int m_nSoundStops = 0;

private:
    EventEffectHandle m_nLastHandle = 0;
    CHookInstallation<IEventPresentation, &SetEventPresentation> m_installation{this};
};

} // namespace worldbuild
