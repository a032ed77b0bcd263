#pragma once
// The scripts' timeline and debug host functions:
//   pelk::timeline::ClipTimelineList     "iiii*_i"  hands a clip to a timeline-list script and
//                                                   answers its integer
//   pelk::timeline::IsNeedDrawCollision  "_b"       whether collision shapes are drawn: never
//   pelk::dbg::Trace                     "ibs*_"    the trace statement; no text reaches any output
// and the call of a timeline-list script's "zud::from_pelkhost::UpdateTimelineList"
// ("iAbd_id") that ClipTimelineList makes, which the framework's own
// timeline-list update reaches too.
//
// ClipTimelineList (v, timeline-list object name hash, object array handle,
// object name hash[, flag[, decimal]]): the timeline-list object is a
// "Script" object whose instance's first word is the record of its Code
// object. The first eight elements of the object array go to the script,
// element 4 replaced by the object of the second name (null when unknown).
// Both objects are acquired for the duration of the call. The answer is v
// when the timeline-list object or its Code object is missing, when v is
// negative, or when the script fails. The call fails (the machine's
// failure value, nothing written) when more than six arguments are passed,
// when v, the names or the handle are no integers, or when the handle names
// no object array of at least eight elements.

#include "engine/framework/ScriptObject.h"
#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk {
class CFrameworkContext;
class CTask;
struct ObjectRecord;
} // namespace pelk

namespace pelk::script {

class CodeObject;

inline constexpr std::uint32_t kScriptObjectTypeHash = ::pelk::kScriptTypeHash;

std::uint16_t ClipTimelineList(ScriptHostCall& call);
std::uint16_t IsNeedDrawCollision(ScriptHostCall& call);
std::uint16_t Trace(ScriptHostCall& call);

// Runs "zud::from_pelkhost::UpdateTimelineList" of the Code object with
// the clip, the entries as an object array sharing the caller's entries,
// the flag and the time; stores the script's decimal through pTimeOut and
// answers its integer. The clip when the code is null, the clip is
// negative, or the call fails (then pTimeOut is untouched).
std::int32_t UpdateTimelineListScript(const CodeObject* pCode, CTask* pTask, CFrameworkContext* pContext,
                                      std::int32_t nClip, ObjectRecord** ppEntries, std::uint32_t nCount,
                                      bool bFlag, float* pTimeOut, float fTime);

// Installs the framework's script-machine hooks this machine serves (the
// timeline-list call of CallUpdateTimelineListScript); the engine context's
// creation calls it and RemoveScriptMachineHooks before the machine goes.
void InstallScriptMachineHooks();
void RemoveScriptMachineHooks();

} // namespace pelk::script
