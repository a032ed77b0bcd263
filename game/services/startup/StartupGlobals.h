#pragma once
// The program's start-up globals. The globals that need more than zeroed
// memory are built in a fixed order before the game's main code runs and
// their exit actions run at exit in the reverse order. In place of the
// toolchain's static initialisation (whose order across files is not ours
// to fix) they form one explicit list: InitStartupGlobals builds each in
// turn, ShutdownStartupGlobals (registered with atexit once they are built)
// runs the exit actions last first. The objects
// themselves are function-local statics, so the C++ run-time destroys them
// after the exit actions, again in reverse order of construction.
//
// Globals of other subsystems are registered by those subsystems with
// RegisterStartupGlobal before InitStartupGlobals runs; kGlobalsOwnedElsewhere
// lists those still to come.

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class CPersonData;

using StartupAction = void (*)();

struct SStartupGlobal {
    const char* m_pszName;
    StartupAction m_pInit; // null: nothing to build
    StartupAction m_pExit; // null: no exit action
};

// Appends a global after those already listed; false once the globals are
// built or when the list is full (kMaxRegisteredGlobals).
inline constexpr std::size_t kMaxRegisteredGlobals = 64;
bool RegisterStartupGlobal(const char* pszName, StartupAction pInit, StartupAction pExit);
// Forgets the registered globals (not the built-in ones); false while they
// are built.
bool ClearRegisteredStartupGlobals();

// Builds every global not built yet, in list order, then registers
// ShutdownStartupGlobals to run at exit.
void InitStartupGlobals();
// Runs the exit actions of the built globals, last built first; afterwards
// InitStartupGlobals may build them again.
void ShutdownStartupGlobals();
// How many globals are built now.
std::size_t GetBuiltStartupGlobalCount();
// The built-in list, in construction order.
std::span<const SStartupGlobal> GetBuiltInStartupGlobals();

// ---- The globals of this subsystem ------------------------------------------

// The global list of persons (a pointer list) and the global int list. Each
// takes its handle when built; it has none when its pool was not built yet
// and gets one only when assigned to later.
qlib::ptr_list<CPersonData*>& GetGlobalPersonList();
qlib::list<int>& GetGlobalIntList();

// The global noise permutation, filled by InitGlobalNoiseTable (seed 1).
std::span<const std::uint8_t, 256> GetGlobalNoiseTable();
void InitGlobalNoiseTable();

// The name hash of a post-effect functor: c0 + sum of c_i * 31^(i+1) over the
// bytes of the name (wrapping 32-bit; the first byte counts twice).
constexpr std::uint32_t PostEffectFunctorNameHash(const char* pszName)
{
    if (!pszName || !*pszName) return 0;
    std::uint32_t nHash = static_cast<unsigned char>(pszName[0]);
    std::uint32_t nFactor = 1;
    for (const char* p = pszName; *p; ++p) {
        nFactor *= 31;
        nHash += static_cast<std::uint32_t>(static_cast<unsigned char>(*p)) * nFactor;
    }
    return nHash;
}

struct SPostEffectFunctor {
    const char* m_pszName;
    std::uint32_t m_nNameHash;
};

// The twelve post-effect functors with their name hashes.
inline constexpr std::array<SPostEffectFunctor, 12> kPostEffectFunctors = [] {
    constexpr const char* kNames[12] = {
        "BrightnessAndContrast",         "PostEffectFunctorDOFMerge",
        "PostEffectFunctorDefault",      "ImabeBasedColorCorrect",
        "PostEffectFunctorMGF",          "PostEffectFunctorMRT",
        "PostEffectFunctorOnce",         "PostEffectFunctorRenderAnamorphicStar",
        "PostEffectFunctorRenderHexDOF", "PostEffectFunctorRenderLensFlare",
        "PostEffectFunctorRenderStar",   "PostEffectFunctorSwitchTex",
    };
    std::array<SPostEffectFunctor, 12> functors{};
    for (std::size_t i = 0; i < functors.size(); ++i)
        functors[i] = {kNames[i], PostEffectFunctorNameHash(kNames[i])};
    return functors;
}();

// pending: start-up globals of other subsystems, registered by them once
// they exist (owner, what it is and how it starts).
struct SForeignGlobal {
    const char* m_pszOwner;
    const char* m_pszWhat;
};
inline constexpr SForeignGlobal kGlobalsOwnedElsewhere[] = {
    {"strategy map presentation", "250 four-float records, fourth float 1.0; map view values 0"},
    {"AI script", "32 AI-script table entries, built by their constructors"},
    {"map overlays", "hex map coordinate constant sqrt(3) / 2 x 468 + 12930; 250 four-float records"},
    {"game rules", "an ordered map, empty"},
    {"command screens", "two ordered maps, empty"},
    {"save/load screens",
     "a growable string with index -1; the pending save request (path, comment, slot -1)"},
    {"application shell", "the application window object"},
    {"UI controls and dialogs", "text-item descriptors from constant rectangles"},
    {"unit command screens", "the code to message map of 108 pairs (0 -> 21312 ... 154 -> 21806)"},
    {"graphics device", "two shader name pointers at \"zizClipPlane\""},
    {"material features", "a table of 12 entries of 32 bytes, cleared; an identity 4 x 4 matrix"},
    {"effects and particles", "seven groups of three values 0; a deferred-call object"},
    {"physics", "a deferred-call object"},
    {"screen-layout objects", "the layout name prefix length 13 (\"vexapelk_scl_\")"},
    {"sound library", "two lock and list groups; three stream lock groups"},
    {"swing simulation", "five values copied from constants"},
    {"post-processing",
     "the twelve functor objects (hashes above); a table pointer 16 bytes into a constant table"},
    {"fluid simulation", "four 16-byte values 0 and two deferred-call objects"},
};
