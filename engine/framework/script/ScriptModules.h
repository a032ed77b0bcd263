#pragma once
// The small layer through which framework objects load compiled script
// modules into the script machine: a memory reader with the machine's
// seven-operation reader interface, the module's version check, and holders
// for script programs, script contexts and call frames.
//
// Everything here allocates from a script host allocator with the script
// tag 30, and every helper reports a failed step by null or false, freeing
// what it had made. Holders are used by one thread at a time and live as
// long as the framework object that made them.
//
// The script machine lives in a higher layer (engine/script). It reaches
// this layer through ScriptMachineHooks, which it installs at start-up;
// while none are installed, programs, contexts and call frames cannot be
// made and every such helper fails.

#include "engine/framework/script/ScriptSupport.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <cstddef>
#include <cstdint>

namespace pelk {

class CFrameworkContext;
class CTask;
struct ObjectRecord;

struct ScriptMemoryView {
    const std::uint8_t* m_pData = nullptr;
    std::size_t m_nSize = 0;
};

// The machine's reader interface, in slot order after the destructor.
class IScriptReader {
public:
    virtual ~IScriptReader() = default;
    // Copies nCount bytes and advances; false, copying nothing, when fewer
    // remain.
    virtual bool Read(void* pDestination, std::size_t nCount) = 0;
    // The size of the last read or skip.
    virtual std::size_t GetLastSize() const = 0;
    virtual ScriptMemoryView GetView() const = 0;
    virtual std::size_t GetConsumed() const = 0;
    virtual bool Skip(std::size_t nCount) = 0;
    virtual std::size_t GetRemaining() const = 0;
};

// Reads a view of memory front to back.
class ScriptMemoryReader final : public IScriptReader {
public:
    ScriptMemoryReader(vexa::IMemoryAllocator* pAllocator, const void* pData, std::size_t nSize)
        : m_pAllocator(pAllocator),
          m_image(pData, nSize), m_view{static_cast<const std::uint8_t*>(pData), nSize}
    {
    }
    bool Read(void* pDestination, std::size_t nCount) override;
    std::size_t GetLastSize() const override { return m_nLastSize; }
    ScriptMemoryView GetView() const override { return m_view; }
    std::size_t GetConsumed() const override { return m_image.GetPosition(); }
    bool Skip(std::size_t nCount) override;
    std::size_t GetRemaining() const override { return m_image.GetRemaining(); }

    vexa::IMemoryAllocator* GetOwnAllocator() const { return m_pAllocator; }
    MemoryImageReader& Image() { return m_image; }

private:
    vexa::IMemoryAllocator* m_pAllocator;
    MemoryImageReader m_image;
    ScriptMemoryView m_view;
    std::size_t m_nLastSize = 0;
};

// The reader handed to the machine: forwards to its memory reader, which it
// owns.
class ScriptModuleReader final : public IScriptReader {
public:
    ScriptModuleReader(vexa::IMemoryAllocator* pAllocator, ScriptMemoryReader* pReader)
        : m_pAllocator(pAllocator), m_pReader(pReader)
    {
    }
    ~ScriptModuleReader() override;
    ScriptModuleReader(const ScriptModuleReader&) = delete;
    ScriptModuleReader& operator=(const ScriptModuleReader&) = delete;

    bool Read(void* pDestination, std::size_t nCount) override
    {
        return m_pReader->Read(pDestination, nCount);
    }
    std::size_t GetLastSize() const override { return m_pReader->GetLastSize(); }
    ScriptMemoryView GetView() const override { return m_pReader->GetView(); }
    std::size_t GetConsumed() const override { return m_pReader->GetConsumed(); }
    bool Skip(std::size_t nCount) override { return m_pReader->Skip(nCount); }
    std::size_t GetRemaining() const override { return m_pReader->GetRemaining(); }

    vexa::IMemoryAllocator* GetOwnAllocator() const { return m_pAllocator; }
    ScriptMemoryReader& GetMemoryReader() { return *m_pReader; }

private:
    vexa::IMemoryAllocator* m_pAllocator;
    ScriptMemoryReader* m_pReader;
};

// A reader over [pData, pData + nSize), or null when an allocation fails.
ScriptModuleReader* CreateScriptModuleReader(vexa::IMemoryAllocator* pAllocator, const void* pData,
                                             std::size_t nSize);
// Runs the destructor and frees the object with its own allocator; null is
// ignored.
void DeleteWithOwnAllocator(ScriptModuleReader* pReader);

// Reads 1, 2 or 4 bytes (other counts are refused).
bool ReadScriptBytes(IScriptReader& reader, void* pDestination, std::size_t nCount);
ScriptMemoryView GetReaderView(const IScriptReader& reader);

// A block that holds the allocator, as the machine's loaders take it.
struct ScriptAllocatorCell {
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
};
ScriptAllocatorCell* MakeAllocatorCell(vexa::IMemoryAllocator* pAllocator);
void FreeAllocatorCell(ScriptAllocatorCell* pCell);
// The module's version stamp, read through the reader with a buffer from
// the cell's allocator (see ScriptSupport.h).
bool CheckScriptModuleVersion(const ScriptAllocatorCell* pCell, ScriptModuleReader& reader);

// ---- Programs, contexts and call frames ---------------------------------------------

// A function found in a program by name (not the script calls' named
// reference, which the script machine keeps).
struct ScriptFunctionHandle {
    std::uint32_t m_nModule = 0;
    std::uint32_t m_nFunction = 0; // the function index shifted left by 16
    std::uint32_t m_nKind = 0;
};

struct ScriptProgramOptions {
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    std::uint64_t m_nUserWord = 0;
    std::uint8_t m_nFlags = 0; // bit 0 goes to the program
};

struct ScriptProgramHolder {
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    void* m_pProgram = nullptr; // the machine's program
};

struct ScriptContextOptions {
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    ScriptProgramHolder* m_pProgram = nullptr;
    std::uint64_t m_anUserWords[2] = {};
    std::uint32_t m_nStackWord = 0;
    std::uint8_t m_nFlags = 0; // bit 0 goes to the context
};

// A script context cell: one word holding the machine's context or null.
struct ScriptContextCell {
    void* m_pContext = nullptr;
};

// What a context is made with: the options' words plus the fixed
// parameter word.
inline constexpr std::uint32_t kScriptContextParameterWord = 0x0401;
inline constexpr std::uint32_t kScriptCallFrameSize = 140;

struct ScriptCallFrameOptions {
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    void* m_pFrameworkScriptWord = nullptr;
    std::uint8_t m_anOptions[5] = {};
    std::uint32_t m_nSize = kScriptCallFrameSize;
};

// A native function bound to a script declaration.
struct ScriptNativeFunction {
    void* m_pCallback = nullptr;
    std::uint32_t m_nBindingKind = 0; // 1 by name, 2 by name and hash, 3 by index
    const char* m_pszName = nullptr;
    std::uint32_t m_nScriptNameHash = 0;
    std::uint16_t m_nFunctionIndex = 0xffff;
};
inline constexpr std::uint32_t kBindByNameAndHash = 2;

// The script machine's operations, installed by the machine.
// pending: the script machine (engine/script) installs these when its
// programs, contexts and call frames are built on this interface; until
// then nothing is installed.
struct ScriptMachineHooks {
    void* (*m_pCreateProgram)(vexa::IMemoryAllocator* pAllocator, std::uint64_t nUserWord,
                              bool bFlag) = nullptr;
    bool (*m_pLoadModuleBody)(void* pProgram, IScriptReader& reader) = nullptr;
    void (*m_pDestroyProgram)(void* pProgram) = nullptr;
    bool (*m_pFindFunction)(void* pProgram, ScriptFunctionHandle& out, const char* pszName,
                            std::size_t nLength) = nullptr;
    bool (*m_pLinkModule)(void* pProgram, const void* pModule) = nullptr;
    void* (*m_pCreateContext)(void* pProgram, const ScriptContextOptions& options,
                              std::uint32_t nParameterWord, bool bFlag) = nullptr;
    void* (*m_pCloneContext)(void* pTemplate, const ScriptContextOptions& options) = nullptr;
    void (*m_pDestroyContext)(void* pContext) = nullptr;
    void* (*m_pCreateCallFrame)(const ScriptCallFrameOptions& options) = nullptr;
    bool (*m_pAttachProgramContext)(void* pFrame, ScriptProgramHolder* pProgram,
                                    ScriptContextCell* pCell) = nullptr;
    void (*m_pSetCallUserData)(void* pFrame, void* pObject) = nullptr;
    bool (*m_pAttachNativeFunction)(void* pFrame, const ScriptNativeFunction& function) = nullptr;
    // Runs "zud::from_pelkhost::UpdateTimelineList" ("iAbd_id") of the code
    // object a Script object holds: clip, the entries as an object array,
    // the flag and the time in; the script's integer and time out. False
    // when the call fails.
    // pending: the script machine installs it; until then every such call
    // fails and callers keep their clip.
    bool (*m_pUpdateTimelineList)(ObjectRecord* pCode, CTask* pTask, CFrameworkContext* pContext,
                                  std::int32_t nClip, ObjectRecord* const* ppEntries, std::uint32_t nCount,
                                  std::uint8_t nFlag, double dTime, std::int32_t* pResult,
                                  double* pTimeOut) = nullptr;
};

// Installs the hooks (null removes them); the machine's start-up only.
void SetScriptMachineHooks(const ScriptMachineHooks* pHooks);
// The installed hooks, or null.
const ScriptMachineHooks* GetScriptMachineHooks();

ScriptProgramHolder* CreateScriptProgramHolder(vexa::IMemoryAllocator* pAllocator,
                                               const ScriptProgramOptions& options);
bool LoadScriptModule(ScriptProgramHolder* pHolder, IScriptReader& reader);
bool FindScriptProgramFunction(ScriptProgramHolder* pHolder, ScriptFunctionHandle& out, const char* pszName,
                               std::size_t nLength);
bool LinkScriptProgramModule(ScriptProgramHolder* pHolder, const void* pModule);
void DestroyScriptProgramHolder(ScriptProgramHolder* pHolder);

// False when the cell already holds a context or the options name no
// program.
bool CreateScriptContext(ScriptContextCell& cell, const ScriptContextOptions& options);
// False when the template cell is empty.
bool CloneScriptContext(const ScriptContextCell& templateCell, ScriptContextCell& out,
                        const ScriptContextOptions& options);
void DestroyScriptContext(ScriptContextCell& cell);

// The owner of an invocation: its allocator and the cell its context goes
// into.
struct ScriptInvocationOwner {
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    ScriptContextCell m_context;
};

// A call frame bound to the program and to a copy of the template context
// (made with the stack option shifted left by 8), with the user data when
// given; null when a step fails.
void* CreateScriptInvocation(ScriptInvocationOwner& owner, void* pFrameworkScriptWord,
                             const ScriptContextCell& templateCell, const std::uint8_t (&anOptions)[5],
                             std::uint32_t nStackOption, ScriptProgramHolder* pProgram, void* pUserData,
                             void** ppOut);

// Binds a host function's callback to its script declaration by name and
// script name hash; a function without callback needs no binding (true).
bool BindHostFunction(void* pCallback, const char* pszQualifiedName, std::uint32_t nScriptNameHash,
                      void* pFrame);

} // namespace pelk
