#include "engine/framework/script/ScriptModules.h"

#include <atomic>
#include <new>

namespace pelk {
namespace {

constexpr vexa::SAllocationTag kScriptTag{30, 0, 0};

std::atomic<const ScriptMachineHooks*> g_pHooks{nullptr};

const ScriptMachineHooks* Hooks()
{
    return g_pHooks.load(std::memory_order_acquire);
}

template <class T> void* AllocateFor(vexa::IMemoryAllocator* pAllocator)
{
    return pAllocator ? pAllocator->Allocate(sizeof(T), &kScriptTag) : nullptr;
}

} // namespace

bool ScriptMemoryReader::Read(void* pDestination, std::size_t nCount)
{
    if (!m_image.Read(pDestination, nCount)) return false;
    m_nLastSize = nCount;
    return true;
}

bool ScriptMemoryReader::Skip(std::size_t nCount)
{
    if (!m_image.Skip(nCount)) return false;
    m_nLastSize = nCount;
    return true;
}

ScriptModuleReader::~ScriptModuleReader()
{
    if (m_pReader) {
        vexa::IMemoryAllocator* const pAllocator = m_pReader->GetOwnAllocator();
        m_pReader->~ScriptMemoryReader();
        pAllocator->Free(m_pReader);
        m_pReader = nullptr;
    }
}

ScriptModuleReader* CreateScriptModuleReader(vexa::IMemoryAllocator* pAllocator, const void* pData,
                                             std::size_t nSize)
{
    void* const pReaderBlock = AllocateFor<ScriptModuleReader>(pAllocator);
    if (!pReaderBlock) return nullptr;
    void* const pMemoryBlock = AllocateFor<ScriptMemoryReader>(pAllocator);
    if (!pMemoryBlock) {
        pAllocator->Free(pReaderBlock);
        return nullptr;
    }
    auto* const pMemory = new (pMemoryBlock) ScriptMemoryReader(pAllocator, pData, nSize);
    return new (pReaderBlock) ScriptModuleReader(pAllocator, pMemory);
}

void DeleteWithOwnAllocator(ScriptModuleReader* pReader)
{
    if (!pReader) return;
    vexa::IMemoryAllocator* const pAllocator = pReader->GetOwnAllocator();
    pReader->~ScriptModuleReader();
    pAllocator->Free(pReader);
}

bool ReadScriptBytes(IScriptReader& reader, void* pDestination, std::size_t nCount)
{
    if (nCount != 1 && nCount != 2 && nCount != 4) return false;
    return reader.Read(pDestination, nCount);
}

ScriptMemoryView GetReaderView(const IScriptReader& reader)
{
    return reader.GetView();
}

ScriptAllocatorCell* MakeAllocatorCell(vexa::IMemoryAllocator* pAllocator)
{
    void* const pBlock = AllocateFor<ScriptAllocatorCell>(pAllocator);
    return pBlock ? new (pBlock) ScriptAllocatorCell{pAllocator} : nullptr;
}

void FreeAllocatorCell(ScriptAllocatorCell* pCell)
{
    if (pCell && pCell->m_pAllocator) pCell->m_pAllocator->Free(pCell);
}

bool CheckScriptModuleVersion(const ScriptAllocatorCell* pCell, ScriptModuleReader& reader)
{
    if (!pCell || !pCell->m_pAllocator) return false;
    return CheckScriptModuleVersion(pCell->m_pAllocator, reader.GetMemoryReader().Image());
}

void SetScriptMachineHooks(const ScriptMachineHooks* pHooks)
{
    g_pHooks.store(pHooks, std::memory_order_release);
}

const ScriptMachineHooks* GetScriptMachineHooks()
{
    return Hooks();
}

ScriptProgramHolder* CreateScriptProgramHolder(vexa::IMemoryAllocator* pAllocator,
                                               const ScriptProgramOptions& options)
{
    const ScriptMachineHooks* const pHooks = Hooks();
    if (!pHooks || !pHooks->m_pCreateProgram) return nullptr;
    void* const pBlock = AllocateFor<ScriptProgramHolder>(pAllocator);
    if (!pBlock) return nullptr;
    void* const pProgram = pHooks->m_pCreateProgram(options.m_pAllocator ? options.m_pAllocator : pAllocator,
                                                    options.m_nUserWord, (options.m_nFlags & 1u) != 0);
    if (!pProgram) {
        pAllocator->Free(pBlock);
        return nullptr;
    }
    return new (pBlock) ScriptProgramHolder{pAllocator, pProgram};
}

bool LoadScriptModule(ScriptProgramHolder* pHolder, IScriptReader& reader)
{
    const ScriptMachineHooks* const pHooks = Hooks();
    return pHolder && pHolder->m_pProgram && pHooks && pHooks->m_pLoadModuleBody &&
           pHooks->m_pLoadModuleBody(pHolder->m_pProgram, reader);
}

bool FindScriptProgramFunction(ScriptProgramHolder* pHolder, ScriptFunctionHandle& out, const char* pszName,
                               std::size_t nLength)
{
    const ScriptMachineHooks* const pHooks = Hooks();
    return pHolder && pHolder->m_pProgram && pHooks && pHooks->m_pFindFunction &&
           pHooks->m_pFindFunction(pHolder->m_pProgram, out, pszName, nLength);
}

bool LinkScriptProgramModule(ScriptProgramHolder* pHolder, const void* pModule)
{
    const ScriptMachineHooks* const pHooks = Hooks();
    return pHolder && pHolder->m_pProgram && pHooks && pHooks->m_pLinkModule &&
           pHooks->m_pLinkModule(pHolder->m_pProgram, pModule);
}

void DestroyScriptProgramHolder(ScriptProgramHolder* pHolder)
{
    if (!pHolder) return;
    const ScriptMachineHooks* const pHooks = Hooks();
    if (pHolder->m_pProgram && pHooks && pHooks->m_pDestroyProgram)
        pHooks->m_pDestroyProgram(pHolder->m_pProgram);
    pHolder->m_pProgram = nullptr;
    vexa::IMemoryAllocator* const pAllocator = pHolder->m_pAllocator;
    pHolder->~ScriptProgramHolder();
    pAllocator->Free(pHolder);
}

bool CreateScriptContext(ScriptContextCell& cell, const ScriptContextOptions& options)
{
    const ScriptMachineHooks* const pHooks = Hooks();
    if (cell.m_pContext || !options.m_pProgram || !options.m_pProgram->m_pProgram || !pHooks ||
        !pHooks->m_pCreateContext)
        return false;
    cell.m_pContext = pHooks->m_pCreateContext(options.m_pProgram->m_pProgram, options,
                                               kScriptContextParameterWord, (options.m_nFlags & 1u) != 0);
    return cell.m_pContext != nullptr;
}

bool CloneScriptContext(const ScriptContextCell& templateCell, ScriptContextCell& out,
                        const ScriptContextOptions& options)
{
    const ScriptMachineHooks* const pHooks = Hooks();
    if (!templateCell.m_pContext || !pHooks || !pHooks->m_pCloneContext) return false;
    out.m_pContext = pHooks->m_pCloneContext(templateCell.m_pContext, options);
    return out.m_pContext != nullptr;
}

void DestroyScriptContext(ScriptContextCell& cell)
{
    const ScriptMachineHooks* const pHooks = Hooks();
    if (cell.m_pContext && pHooks && pHooks->m_pDestroyContext) pHooks->m_pDestroyContext(cell.m_pContext);
    cell.m_pContext = nullptr;
}

void* CreateScriptInvocation(ScriptInvocationOwner& owner, void* pFrameworkScriptWord,
                             const ScriptContextCell& templateCell, const std::uint8_t (&anOptions)[5],
                             std::uint32_t nStackOption, ScriptProgramHolder* pProgram, void* pUserData,
                             void** ppOut)
{
    if (ppOut) *ppOut = nullptr;
    const ScriptMachineHooks* const pHooks = Hooks();
    if (!pHooks || !pHooks->m_pCreateCallFrame || !pHooks->m_pAttachProgramContext) return nullptr;
    // The context is copied before the frame is made: the machine has no
    // operation that would give back a frame made in vain.
    ScriptContextOptions contextOptions;
    contextOptions.m_pAllocator = owner.m_pAllocator;
    contextOptions.m_pProgram = pProgram;
    contextOptions.m_nStackWord = nStackOption << 8;
    if (!CloneScriptContext(templateCell, owner.m_context, contextOptions)) return nullptr;
    ScriptCallFrameOptions frameOptions;
    frameOptions.m_pAllocator = owner.m_pAllocator;
    frameOptions.m_pFrameworkScriptWord = pFrameworkScriptWord;
    for (int i = 0; i < 5; ++i) frameOptions.m_anOptions[i] = anOptions[i];
    void* const pFrame = pHooks->m_pCreateCallFrame(frameOptions);
    if (!pFrame) {
        DestroyScriptContext(owner.m_context);
        return nullptr;
    }
    if (pUserData && pHooks->m_pSetCallUserData) pHooks->m_pSetCallUserData(pFrame, pUserData);
    pHooks->m_pAttachProgramContext(pFrame, pProgram, &owner.m_context);
    if (ppOut) *ppOut = pFrame;
    return pFrame;
}

bool BindHostFunction(void* pCallback, const char* pszQualifiedName, std::uint32_t nScriptNameHash,
                      void* pFrame)
{
    if (!pCallback) return true;
    const ScriptMachineHooks* const pHooks = Hooks();
    if (!pHooks || !pHooks->m_pAttachNativeFunction) return false;
    const ScriptNativeFunction function{pCallback, kBindByNameAndHash, pszQualifiedName, nScriptNameHash,
                                        0xffff};
    return pHooks->m_pAttachNativeFunction(pFrame, function);
}

} // namespace pelk
