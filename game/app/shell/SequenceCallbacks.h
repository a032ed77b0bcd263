#pragma once
// The sequence engine's callbacks of the application: the hold counters of
// the keys and buttons a sequence may wait on, updated once per frame from
// the input device, and the question whether a sequence input code is held
// or newly pressed. The application keeps one delegator.
//
// Main thread: the counters are written and read on the frame's thread.

#include "engine/framework/PendingSequenceCommands.h"
#include "engine/objects/input/PendingInputObject.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vexa {
class IMemoryAllocator;
}

// The input device's view the counters are taken from: whether it is
// active, and its state byte per key or button code (non-zero: down).
using SSequenceInputDevice = vexa::SInputDeviceStates;

// Command id of the custom input command, the only command the application
// makes for the sequence engine.
inline constexpr std::uint32_t kCustomInputCommandId = 100;

// The custom input command (id 100): waits until the sequence's owner
// reports its input code newly pressed. Its one parameter gives the code.
class CCustomInputCommand final : public vexa::seq::ISequenceCommand {
public:
    // True only for exactly one parameter whose object exists.
    bool CheckParameters() override;
    // The first parameter's value becomes the input code.
    bool ReadParameters() override;
    // Waiting.
    void Begin() override;
    // Finished once the owner reports the code newly pressed, else waiting
    // (also without an owner).
    void Update() override;
    std::int32_t GetInputCode() const { return m_nInputCode; }

private:
    std::int32_t m_nInputCode = 0;
};

// A custom input command in a holder taken from the allocator (tag {48, 0})
// with one reference held for the caller (ReleaseSequenceCommand); null
// without an allocator or when the allocation fails.
CCustomInputCommand* AllocateCustomInputCommand(vexa::IMemoryAllocator* pAllocator);

// Drops the reference CreateCommand took on the command's holder; the last
// one destroys the command and gives the holder back to its allocator.
void ReleaseSequenceCommand(vexa::seq::ISequenceCommand* pCommand);

class CSequenceEngineCallbackDelegator final : public pelk::impl_vexa::CSequenceEngineCallbackDelegatorBase {
public:
    static constexpr std::size_t kCounterCount = 40;
    static constexpr std::int16_t kMaxHold = 0x7FFF;

    // One frame: each used counter rises by one while its code is down on
    // an active device (stopping at 0x7FFF) and drops to 0 otherwise;
    // without a device every counter drops to 0.
    void UpdateInputCounters(const SSequenceInputDevice* pDevice);
    // Sequence codes 100..103 (counters 0..3), 150..153 (4..7) and
    // 1000..1003 (20..23). With bExact the code must be newly pressed this
    // frame (counter 1), else held (counter above 0). False while disabled
    // and for other codes.
    bool IsInputActive(std::int32_t nCode, bool bExact) const;

    // Only id 100 makes a command: a custom input command in a holder taken
    // from the sequence engine's allocator (tag {48, 0}) with one reference
    // held for the caller (ReleaseSequenceCommand). Null for any other id,
    // without an allocator or when the allocation fails.
    vexa::seq::ISequenceCommand* CreateCommand(std::uint32_t nId, vexa::IMemoryAllocator* pAllocator);

    // The sequence engine's calls. The frame's start updates the counters
    // from the first device of the user interface manager object (all
    // cleared while the object or its device is missing); an input query
    // is IsInputActive with the exact flag; a command is made on the
    // context's first allocator, the one the sequence engine runs on.
    void OnFrameBegin(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, float fFrameTime) override;
    bool QueryInput(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, std::int32_t nCode,
                    std::int32_t nExact) override;
    vexa::seq::ISequenceCommand* CreateCommand(pelk::CTask* pTask, pelk::CFrameworkContext* pContext,
                                               std::uint32_t nId, std::uint32_t nIndex) override;

    void SetEnabled(bool bEnabled) { m_nEnabled = bEnabled ? 1 : 0; }
    bool IsEnabled() const { return m_nEnabled != 0; }
    std::int16_t GetCounter(std::size_t nIndex) const { return nIndex < kCounterCount ? m_anCounters[nIndex] : 0; }

private:
    std::array<std::int16_t, kCounterCount> m_anCounters{};
    std::uint8_t m_nEnabled = 0;
};

// The sequence engine's step settings of an object: a mask word, a flags
// word, four words (the second and fourth -1 by default) and the step in
// seconds.
struct SSequenceStepSettings {
    std::uint32_t m_nMask = 0x1FFFFFFu;
    std::uint32_t m_nFlags = 0;
    std::int32_t m_anWords[4] = {0, -1, 0, -1};
    float m_fStep = 1.0f / 60.0f;
};
inline constexpr std::uint32_t kSequenceStepFlagHalfRate = 0x20u;
// The mask bit that follows bit 3 of the strategy map view's flag byte.
inline constexpr std::uint32_t kSequenceStepMaskViewFlag = 0x400000u;
inline constexpr std::uint8_t kSequenceStepViewFlag = 0x08;

// The object whose step settings the application sets up: its current
// record (false when it has none) and the record written back.
class ISequenceStepTarget {
public:
    virtual ~ISequenceStepTarget() = default;
    virtual bool GetStepSettings(SSequenceStepSettings& out) const = 0;
    virtual void SetStepSettings(const SSequenceStepSettings& settings) = 0;
};

// The target's current settings (or the defaults when it has none) with a
// step of 1/30 s and the half-rate flag; the mask's 0x400000 set when
// bViewFlag, cleared otherwise. Written back to the target.
void SetupSequenceStep(ISequenceStepTarget& target, bool bViewFlag);

// A sequence parameter of three 32-bit components that the sequence engine
// reads (Get) and writes (Set) whole.
class CSequenceVectorParameter {
public:
    using Components = std::array<std::uint32_t, 3>;
    void Get(Components& out) const { out = m_anComponents; }
    void Set(const Components& in) { m_anComponents = in; }

private:
    Components m_anComponents{};
};

// The movie a request asks for: an index (0 none, at most 20).
struct SMovieSelection {
    std::int32_t m_nMovieIndex = 0;
    std::int32_t m_nSecond = 0;
};
SMovieSelection& GetMovieSelection();

// The path of the selected movie, "./0003/<name>.wmv", into a 1024-byte
// path field (cut to fit, always terminated); 0 and the field left alone
// when no movie is selected, the index is out of range or it has no name.
// pNameOf gives a movie's name by its index (null when it has none).
std::int32_t GetMoviePath(const SMovieSelection& selection, const char* (*pNameOf)(std::int32_t nIndex),
                          char (&path)[1024]);
