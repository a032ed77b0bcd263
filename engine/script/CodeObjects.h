#pragma once
// Compiled scripts as framework objects of the type "Code". The creation
// parameters carry the byte code, optional debug information (the side
// table of the script resource), the Code objects and host functions the
// script refers to, the objects it needs kept alive, and eight evaluator
// parameters that size its runs. Creating the object loads and links the
// program, binds the referred host functions to its prototype thread and
// keeps everything in one block from allocator A (the object allocator),
// tagged 0x3069: the object, the referred-code pointers, at the next
// multiple of 128 bytes a copy of the byte code (which the program reads for
// its whole life), a copy of the debug information, then the referred-object
// pointers.
//
// The host-function table of a Code object is the globals of its prototype
// thread: the program's variables with the referred host functions bound
// in. Every run (InvokeScriptFunction) works on its own copy of it.
//
// Creation and destruction run on the thread that builds or destroys the
// record; the references held on referred records change atomically. Runs
// read a finished Code object without locks.

#include "engine/framework/TypeInfo.h"
#include "engine/script/HostCallFrame.h"

#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>

namespace pelk::script {

class ScriptAuxTable;
class ScriptGlobals;
class ScriptHostCall;
class ScriptProgram;
struct ScriptBuiltinTable;

inline constexpr std::uint32_t kCodeTypeHash = 0xe0d88e3fu;
inline constexpr std::uint32_t kScriptCategoryHash = 0x059adff2u;
inline constexpr std::uint32_t kBehaviorCategoryHash = 0xb79204f9u;
inline constexpr std::uint32_t kCodeBlockTag = 0x3069u;

inline constexpr std::uint32_t kByteCodeHash = 0x7ae38475u;
inline constexpr std::uint32_t kDebugInfoHash = 0x6de669dfu;
inline constexpr std::uint32_t kReferredScriptCodeHash = 0xbef7c3e9u;
inline constexpr std::uint32_t kReferredHostFunctionHash = 0x418a81b1u;
inline constexpr std::uint32_t kEvaluatorParametersHash = 0x39a84a47u;
inline constexpr std::uint32_t kReferredObjectHashArrayHash = 0x6274d665u;

// The eight evaluator parameters, in byte order. Byte 0 is MaxArguments;
// bytes 3 and 6 add up to a run's working memory in units of 2,048 bytes;
// the others size the run's thread (see ScriptInvoke.h).
inline constexpr std::uint8_t kDefaultEvaluatorParameters[8] = {16, 16, 16, 4, 32, 4, 32, 0};

// The instance of a Code object.
class CodeObject {
public:
    virtual ~CodeObject();

    // Runs "zud::from_pelkhost::UpdateBehaviorAd" ("Ad_") with a
    // one-element object array holding the object and the decimal, or, with
    // a second array source, "zud::from_pelkhost::UpdateBehaviorAAd"
    // ("AAd_"). False at once for a null object.
    virtual bool UpdateBehavior(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pObject, float fDecimal,
                                const ScriptArraySource* pSecond);

    ObjectRecord** m_ppReferredCodes = nullptr;   // one per "ReferredScriptCode" entry; null entries for unknown names
    ScriptAuxTable* m_pDebugInfo = nullptr;
    ScriptProgram* m_pProgram = nullptr;
    ScriptHostCall* m_pPrototypeThread = nullptr; // null: the object is unusable
    ObjectRecord** m_ppReferredObjects = nullptr;
    ScriptGlobals* m_pHostFunctionTable = nullptr;
    const ScriptBuiltinTable* m_pBuiltins = nullptr;
    std::uint8_t m_anEvaluatorParameters[8] = {};
    std::uint32_t m_nReferredCodeCount = 0;
    std::uint32_t m_nReferredObjectCount = 0;

    // The bytes of a run's working block: (byte 3 + byte 6) x 2,048.
    std::size_t GetWorkingBlockSize() const;
};

// The script environment Code objects are made in: the machine's built-in
// table that the application's start-up makes. Without one, no Code object
// can be created. Set at start-up (and cleared before the table goes), read
// from any thread afterwards.
void SetScriptEnvironment(const ScriptBuiltinTable* pBuiltins);
const ScriptBuiltinTable* GetScriptEnvironment();

// The host-function table of a Code object: the program's globals with
// room for nReferred host functions after the built-in ones and
// 64 + 16 x nExtraUnits slots of variable space. Null when memory runs out.
ScriptGlobals* CreateHostFunctionTable(vexa::IMemoryAllocator* pAllocator, const ScriptProgram& program,
                                       std::uint32_t nReferred, std::uint8_t nExtraUnits);
// Releases the table held in the field and clears the field.
void ReleaseHostFunctionTable(ScriptGlobals*& pTable);
// Links the referred Code object's program into this program through its
// prototype thread; false when it has none or the link fails.
bool LinkReferredProgram(ScriptProgram& program, const CodeObject& referred);

// The "Code" type info, for the registration lists.
IObjectTypeInfo* GetCodeTypeInfo();

// The Code object of a record, or null when the record is none, has no
// instance or is not of the Code type.
CodeObject* GetCodeObject(const ObjectRecord* pRecord);

} // namespace pelk::script
