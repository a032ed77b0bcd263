#include "engine/script/ScriptInvoke.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/script/ScriptSupport.h"
#include "engine/script/CodeObjects.h"
#include "engine/script/ScriptGlobals.h"
#include "engine/script/ScriptProgram.h"

#include <new>

namespace pelk::script {

namespace {

constexpr vexa::SAllocationTag kWorkingBlockTag{kCodeBlockTag, 0, 0};
constexpr std::uint16_t kMaxResults = 16;

ScriptDebugHook* g_pDebugHook = nullptr;


// Whether the value's kind is the one the letter takes; letters that take
// no value are not asked.
bool TakesValue(char letter, bool bResult)
{
    return bResult ? (letter == 'i' || letter == 'd' || letter == 'b')
                   : (letter == 'i' || letter == 'd' || letter == 'b' || letter == 'A');
}

bool ValueFits(char letter, bool bResult, const ScriptCallValue& value)
{
    if (bResult) {
        switch (letter) {
        case 'i': return value.kind == ScriptCallValue::kIntegerOut && value.out;
        case 'd': return value.kind == ScriptCallValue::kDecimalOut && value.out;
        default: return value.kind == ScriptCallValue::kBooleanOut && value.out;
        }
    }
    switch (letter) {
    case 'i':
    case 'b': return value.kind == ScriptCallValue::kInteger;
    case 'd': return value.kind == ScriptCallValue::kDecimal;
    default: return value.kind == ScriptCallValue::kArray && value.array;
    }
}

// The caller's values match the signature letter by letter, and there are
// exactly as many as the letters take.
bool ValuesMatch(const char* pszSignature, std::span<const ScriptCallValue> values)
{
    std::size_t k = 0;
    bool bResult = false;
    for (const char* p = pszSignature; *p; ++p) {
        if (*p == '_' && !bResult) {
            bResult = true;
            continue;
        }
        if (!TakesValue(*p, bResult))
            continue;
        if (k >= values.size() || !ValueFits(*p, bResult, values[k]))
            return false;
        ++k;
    }
    return k == values.size();
}

ScriptStackCapacities ThreadCapacities(const std::uint8_t (&p)[8])
{
    ScriptStackCapacities caps;
    caps.values = static_cast<std::uint16_t>(4 * p[1]);
    caps.calls = p[2];
    caps.blocks = static_cast<std::uint16_t>(p[3] == 0 ? 1 : 2 * p[3]);
    caps.marks = p[4];
    caps.locals = p[4];
    caps.loops = static_cast<std::uint16_t>(4 * p[5]);
    return caps;
}

} // namespace

ScriptFunctionRef InitScriptFunctionRef(const char* pszName, const char* pszSignature)
{
    return ScriptFunctionRef{pszName, pszSignature, HashStringCombine32(pszName ? pszName : "")};
}

ScriptGlobalLookup FindScriptFunction(const ScriptProgram& program, const ScriptFunctionRef& function)
{
    if (!function.name)
        return {};
    return program.FindGlobal(function.name, function.nameHash);
}

void SetScriptDebugHook(ScriptDebugHook* pHook) { g_pDebugHook = pHook; }
ScriptDebugHook* GetScriptDebugHook() { return g_pDebugHook; }

ScriptRunAllocator::~ScriptRunAllocator()
{
    ReleaseRunObjects(m_context, nullptr);
    ReleaseHostFunctionTable(m_pHostFunctionTable);
}

ScriptRunAllocator* InitScriptRunAllocator(void* pBlock, CFrameworkContext* pContext, std::size_t nBlockSize,
                                           ScriptUserContext& context, std::uint8_t nMaxArguments)
{
    const std::size_t nArenaStart = AlignUp(sizeof(ScriptRunAllocator), 16);
    if (!pBlock || reinterpret_cast<std::uintptr_t>(pBlock) % 16 != 0 || nBlockSize < nArenaStart)
        return nullptr;
    auto* const pAllocator = new (pBlock) ScriptRunAllocator(context);
    InitScriptUserContext(context, static_cast<std::uint8_t*>(pBlock) + nArenaStart, nBlockSize - nArenaStart);
    context.FrameworkContext = pContext;
    context.Allocator = pAllocator;
    if (!ReserveArgumentBuffer(context, nMaxArguments)) {
        pAllocator->~ScriptRunAllocator();
        context.Allocator = nullptr;
        return nullptr;
    }
    return pAllocator;
}

ScriptHostCall* CreateScriptThread(ScriptRunAllocator& allocator, const CodeObject& code)
{
    if (!code.m_pProgram || !code.m_pHostFunctionTable || !code.m_pBuiltins)
        return nullptr;
    ScriptGlobals* const pTable = ScriptGlobals::CreateCopy(*code.m_pHostFunctionTable, &allocator, 0);
    if (!pTable)
        return nullptr;
    allocator.SetHostFunctionTable(pTable);
    ScriptHostCall* const pHandle =
        ScriptHostCall::Create(&allocator, code.m_pBuiltins, ThreadCapacities(code.m_anEvaluatorParameters), false);
    if (!pHandle)
        return nullptr;
    if (!pHandle->Start(code.m_pProgram, pTable)) {
        ScriptHostCall::Destroy(pHandle);
        return nullptr;
    }
    pHandle->GetThread().SetAuxTable(code.m_pDebugInfo);
    return pHandle;
}

bool RunScriptFunction(const CodeObject& code, CTask* pTask, CFrameworkContext* pContext, ScriptThread& thread,
                       ScriptRunAllocator& allocator, const ScriptFunctionRef* pFunction, std::uint16_t nArguments)
{
    if (pFunction) {
        if (!code.m_pProgram)
            return false;
        const ScriptGlobalLookup target = FindScriptFunction(*code.m_pProgram, *pFunction);
        if (!target.valid || !thread.PrepareCall(target, nArguments))
            return false;
    }
    ScriptUserContext& context = allocator.GetContext();
    context.CurrentTask = pTask;
    thread.SetUserContext(&context);
    const bool bResult = thread.Run();
    // A failed run waits for the debugger while it asks to keep it.
    while (!thread.IsFinished()) {
        if (bResult && !thread.IsHalted())
            break;
        ScriptDebugHook* const pHook = GetScriptDebugHook();
        if (!pHook || !pHook->OnError(pContext, &allocator, thread))
            break;
    }
    context.CurrentTask = nullptr;
    thread.SetUserContext(nullptr);
    return bResult;
}

bool InvokeScriptFunction(const CodeObject* pCode, CTask* pTask, CFrameworkContext* pContext,
                          const ScriptFunctionRef& function, std::span<const ScriptCallValue> values)
{
    if (!pCode || !pCode->m_pPrototypeThread || !function.signature || !ValuesMatch(function.signature, values))
        return false;

    // 1. The working block: the stack when small enough, else the work
    // allocator.
    const std::size_t nBlockSize = pCode->GetWorkingBlockSize();
    alignas(16) std::uint8_t stackBlock[kStackWorkingBlockBytes];
    std::uint8_t* pBlock = stackBlock;
    vexa::IMemoryAllocator* pWorkAllocator = nullptr;
    if (nBlockSize > kStackWorkingBlockBytes) {
        pWorkAllocator = pContext ? pContext->GetAllocatorB() : nullptr;
        pBlock = pWorkAllocator ? static_cast<std::uint8_t*>(pWorkAllocator->AllocateAligned(nBlockSize, 16,
                                                                                              &kWorkingBlockTag))
                                : nullptr;
        if (!pBlock)
            return false;
    }
    const auto release = [&] {
        if (pWorkAllocator)
            pWorkAllocator->Free(pBlock);
    };

    // 2, 3. The empty context at the start, the run allocator after it.
    const std::size_t nAllocatorAt = AlignUp(sizeof(ScriptUserContext), 16);
    if (nBlockSize < nAllocatorAt) {
        release();
        return false;
    }
    auto* const pUser = new (pBlock) ScriptUserContext;
    ScriptRunAllocator* const pAllocator = InitScriptRunAllocator(
        pBlock + nAllocatorAt, pContext, nBlockSize - nAllocatorAt, *pUser, pCode->m_anEvaluatorParameters[0]);
    if (!pAllocator) {
        release();
        return false;
    }

    bool bSucceeded = false;
    // 4, 5. The run's thread.
    ScriptHostCall* const pHandle = CreateScriptThread(*pAllocator, *pCode);
    ScriptDebugHook* const pHook = GetScriptDebugHook();
    if (pHandle) {
        ScriptThread& thread = pHandle->GetThread();
        if (pHook)
            pHook->OnThreadCreated(pContext, pAllocator, thread);

        // 6. The arguments by the letters before "_".
        const ScriptHostCall pusher(thread);
        const char* p = function.signature;
        std::size_t nValue = 0;
        std::uint32_t nArguments = 0;
        bool bPushed = true;
        for (; *p && *p != '_' && bPushed; ++p, ++nArguments) {
            switch (*p) {
            case 'i': bPushed = pusher.PushIntegerResult(values[nValue++].integer); break;
            case 'd': bPushed = pusher.PushDecimalResult(static_cast<float>(values[nValue++].decimal)); break;
            case 'b': bPushed = pusher.PushBooleanResult(values[nValue++].integer != 0); break;
            case 'A': {
                const ScriptArrayHeader* const pArray = CreateScriptArray(*pUser, *values[nValue++].array, true);
                bPushed = pArray && pusher.PushIntegerResult(GetArrayHandle(*pUser, pArray));
                break;
            }
            default: break;
            }
        }

        // 7, 8. The run and its results.
        const bool bRan = bPushed && nArguments <= 0xffff &&
                          RunScriptFunction(*pCode, pTask, pContext, thread, *pAllocator, &function,
                                            static_cast<std::uint16_t>(nArguments));
        ScriptArgument results[kMaxResults];
        std::uint16_t nResults = 0;
        bool bRead = false;
        if (bRan) {
            nResults = thread.GetResultCount();
            bRead = nResults <= kMaxResults && thread.PopResults({results, nResults});
        }

        // 9. The results by the letters after "_".
        std::uint32_t nLetters = 0;
        if (*p == '_') {
            for (++p; *p; ++p) {
                if (!TakesValue(*p, true))
                    continue;
                const ScriptCallValue& target = values[nValue++];
                if (bRead && nLetters < nResults) {
                    const ScriptArgument& result = results[nLetters];
                    switch (*p) {
                    case 'i': GetScriptInteger(result, *static_cast<std::int32_t*>(target.out)); break;
                    case 'd': GetScriptDecimal(result, *static_cast<float*>(target.out)); break;
                    default: GetScriptBoolean(result, *static_cast<bool*>(target.out)); break;
                    }
                }
                ++nLetters;
            }
        }

        // 10, 11.
        bSucceeded = bRead && nLetters == nResults && !thread.IsHalted();
        if (pHook)
            pHook->OnRunEnded(pContext, pAllocator, thread);
        ScriptHostCall::Destroy(pHandle);
    }

    // 12. Everything of the run goes with the block.
    pAllocator->~ScriptRunAllocator();
    pUser->~ScriptUserContext();
    release();
    return bSucceeded;
}

// ---- The Code object's behaviour update ---------------------------------------------

bool CodeObject::UpdateBehavior(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pObject, float fDecimal,
                                const ScriptArraySource* pSecond)
{
    if (!pObject)
        return false;
    ObjectRecord* apObject[1] = {pObject};
    const ScriptArraySource first{apObject, MakeArrayDescriptor(kElementObject, 1)};
    if (!pSecond) {
        const ScriptFunctionRef function = InitScriptFunctionRef("zud::from_pelkhost::UpdateBehaviorAd", "Ad_");
        return InvokeScriptFunction(this, pTask, pContext, function,
                                    {ScriptCallValue::Array(&first), ScriptCallValue::Decimal(fDecimal)});
    }
    const ScriptFunctionRef function = InitScriptFunctionRef("zud::from_pelkhost::UpdateBehaviorAAd", "AAd_");
    return InvokeScriptFunction(this, pTask, pContext, function,
                                {ScriptCallValue::Array(&first), ScriptCallValue::Array(pSecond),
                                 ScriptCallValue::Decimal(fDecimal)});
}

} // namespace pelk::script
