#pragma once
// The Script object type: binds an object to a script code object (named by
// "ScriptCodeObjectNameHash"), which it holds with one reference and one
// strong reference for its whole life, and the framework's call of that
// code's timeline-list script. The script machine, a layer above, makes
// the call through the hook it installs (ScriptMachineHooks).

#include "engine/framework/FixedObjectTypeInfo.h"

#include <cstdint>

namespace pelk {

class CFrameworkContext;
class CTask;
struct ObjectRecord;

inline constexpr std::uint32_t kScriptTypeHash = 0x0e3efb53u;
inline constexpr std::uint32_t kScriptCodeObjectNameHashHash = 0x16b392b0u; // "ScriptCodeObjectNameHash"
inline constexpr std::uint32_t kTimelineCategoryTypeHash = 0x39b33628u;     // "TypeInfo::Object::Timeline"

// The instance of a Script object.
struct CScriptObject {
    ObjectRecord* m_pCode = nullptr;
};

class CScriptTypeInfo final : public CFixedObjectTypeInfo {
public:
    CScriptTypeInfo();
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override;
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override;
    // Complete at creation.
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t& nStage, bool&) override
    {
        nStage = 8;
        return true;
    }

    // A word given at registration; null in this system.
    void* m_pRegistrationWord = nullptr;
};
CScriptTypeInfo* GetScriptObjectTypeInfo();

// Takes the code object of the name with one reference and one strong
// reference; false (no instance, nothing held) when the name has no object
// or memory runs out. Every build stage is done at once.
bool CreateScriptInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                          const CreationParameterList* pParams);
void DestroyScriptInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord);

// Runs the timeline-list script of the Script object held in *ppScript:
// the script's result, or nClip when nClip is negative, when there is no
// Script object or instance, or when the call fails. The script's time
// result is written through pTimeOut when the call succeeds.
std::int32_t CallUpdateTimelineListScript(ObjectRecord* const* ppScript, CTask* pTask, CFrameworkContext* pContext,
                                          std::int32_t nClip, ObjectRecord* const* ppEntries, std::uint32_t nCount,
                                          std::uint8_t nFlag, float* pTimeOut, float fTime);

} // namespace pelk
