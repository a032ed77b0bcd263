#include "engine/script/CodeObjects.h"

#include "engine/framework/FixedObjectTypeInfo.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/framework/script/ScriptSupport.h"
#include "engine/platform/context/DebugLog.h"
#include "engine/script/HostFunctionTypeInfo.h"
#include "engine/script/ScriptGlobals.h"
#include "engine/script/ScriptProgram.h"
#include "engine/script/ScriptThread.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>

namespace pelk::script {

namespace {

constexpr vexa::SAllocationTag kCodeTag{kCodeBlockTag, 0, 0};

const ScriptBuiltinTable* g_pEnvironment = nullptr;


// The creation parameters in the order the type lists them.
const PropertyDescriptor kCodeProperties[] = {
    {0x1000000u, kByteCodeHash, "ByteCode", ""},
    {0x1000000u, kDebugInfoHash, "DebugInfo", ""},
    {0x5000000u, kReferredScriptCodeHash, "ReferredScriptCode", ""},
    {0x5000000u, kReferredHostFunctionHash, "ReferredHostFunction", ""},
    {0x1000008u, kEvaluatorParametersHash, "EvaluatorParameters", ""},
    {0x5000000u, kReferredObjectHashArrayHash, "ReferredObjectHashArray", ""},
};
constexpr std::uint32_t kCodePropertyCount = sizeof(kCodeProperties) / sizeof(kCodeProperties[0]);

// One creation parameter's value and its size in bytes (0: absent).
struct ParameterValue {
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    std::uint32_t count = 0;
};

ParameterValue FindValue(const CreationParameterList& list, std::uint32_t nHash, std::uint32_t nType)
{
    const CreationParameter* const pEntry = FindCreationParameter(list, nHash, nType);
    if (!pEntry || !pEntry->m_pValue)
        return {};
    const std::size_t nBytes = GetParameterValueBytes(pEntry->m_nFlags);
    if (nBytes == 0)
        return {};
    return {static_cast<const std::uint8_t*>(pEntry->m_pValue), nBytes, GetElementCount(pEntry->m_nFlags)};
}

std::uint32_t HashAt(const ParameterValue& value, std::uint32_t n)
{
    std::uint32_t nHash = 0;
    std::memcpy(&nHash, value.data + 4 * std::size_t{n}, 4);
    return nHash;
}

// Takes one handle and one strong reference on the object of each name;
// an unknown name leaves a null entry.
void AcquireReferredRecords(CFrameworkContext* pContext, CTask* pTask, const ParameterValue& names,
                            ObjectRecord** ppOut)
{
    for (std::uint32_t i = 0; i < names.count; ++i) {
        ppOut[i] = nullptr;
        ObjectSlot* const pSlot = AcquireObjectByNameHash(pContext, pTask, HashAt(names, i));
        if (!pSlot)
            continue;
        ObjectRecord* const pRecord = GetSlotObject(pSlot);
        if (pRecord) {
            AddObjectReference(pRecord);
            ppOut[i] = pRecord;
        }
        ReleaseAcquiredObject(pSlot, pTask, pContext);
    }
}

void ReleaseReferredRecords(CFrameworkContext* pContext, ObjectRecord** ppRecords, std::uint32_t nCount)
{
    for (std::uint32_t i = 0; ppRecords && i < nCount; ++i) {
        if (ppRecords[i])
            ReleaseObjectThroughSlot(ppRecords[i], pContext);
        ppRecords[i] = nullptr;
    }
}

void MarkBuilt(ObjectRecord* pRecord)
{
    std::uint32_t nWord = pRecord->m_nStateWord.load();
    while (!pRecord->m_nStateWord.compare_exchange_weak(nWord, nWord | kBuildStagesMask)) {
    }
}

// A type hash of "ReferredHostFunction" without a registered type info is
// passed over and reported, unless it is the hash reported last (so a
// script loaded many times does not repeat the message).
void ReportUnknownHostFunction(std::uint32_t nHash)
{
    static std::atomic<std::uint32_t> s_nLastReported{0};
    if (s_nLastReported.exchange(nHash) != nHash)
        vexa::PrintDebugMessage("Code: no host function of type 0x%08x; scripts cannot call it\n", nHash);
}

constexpr std::uint32_t kCodeBases[] = {kScriptCategoryHash, kBehaviorCategoryHash};

class CCodeTypeInfo final : public CFixedObjectTypeInfo {
public:
    CCodeTypeInfo() : CFixedObjectTypeInfo("Code", kCodeTypeHash, kCodeBases, 2, nullptr) {}

    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override
    {
        std::uint32_t nFilled = 0;
        for (std::uint32_t i = nFirst; i < kCodePropertyCount && nFilled < nCount; ++i)
            pOut[nFilled++] = kCodeProperties[i];
        return nFilled;
    }
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override;
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override;
    // Creation builds the object completely.
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t& nStage, bool&) override
    {
        nStage = kBuildStageCount;
        return true;
    }
};

CCodeTypeInfo g_codeType;

// Releases what a Code object holds apart from its referred records, then
// the block.
void DestroyCodeBlock(CodeObject* pCode, vexa::IMemoryAllocator* pAllocator)
{
    pCode->~CodeObject();
    pAllocator->Free(pCode);
}

bool FailCreation(CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    pRecord->m_pInstance = nullptr;
    ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
    return false;
}

bool CCodeTypeInfo::CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                   const CreationParameterList* pParams)
{
    if (!pContext || !pRecord)
        return false;
    const CreationParameterList list = pParams ? *pParams : CreationParameterList{};
    const ParameterValue byteCode = FindValue(list, kByteCodeHash, kValueUInt8);
    const ParameterValue debugInfo = FindValue(list, kDebugInfoHash, kValueUInt8);
    const ParameterValue codes = FindValue(list, kReferredScriptCodeHash, kValueUInt32);
    const ParameterValue hosts = FindValue(list, kReferredHostFunctionHash, kValueUInt32);
    const ParameterValue evaluator = FindValue(list, kEvaluatorParametersHash, kValueUInt8);
    const ParameterValue objects = FindValue(list, kReferredObjectHashArrayHash, kValueUInt32);

    // Without byte code there is no program: the record is built without
    // an object.
    if (!byteCode.data) {
        pRecord->m_pInstance = nullptr;
        MarkBuilt(pRecord);
        return true;
    }
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    const ScriptBuiltinTable* const pBuiltins = GetScriptEnvironment();
    if (!pAllocator || !pBuiltins)
        return FailCreation(pContext, pRecord);

    // The block: the object, the referred-code pointers, the byte code at a
    // multiple of 128 bytes, the debug information, the referred-object
    // pointers at a multiple of 8.
    const std::size_t nCodesAt = AlignUp(sizeof(CodeObject), 8);
    const std::size_t nBlockBytes = nCodesAt + sizeof(ObjectRecord*) * codes.count + 128 + byteCode.bytes +
                                    debugInfo.bytes + 8 + sizeof(ObjectRecord*) * objects.count;
    auto* const pBlock = static_cast<std::uint8_t*>(pAllocator->AllocateAligned(nBlockBytes, 128, &kCodeTag));
    if (!pBlock)
        return FailCreation(pContext, pRecord);
    const std::size_t nByteCodeAt = AlignUp(nCodesAt + sizeof(ObjectRecord*) * codes.count, 128);
    const std::size_t nDebugAt = nByteCodeAt + byteCode.bytes;
    const std::size_t nObjectsAt = AlignUp(nDebugAt + debugInfo.bytes, 8);

    auto* const pCode = new (pBlock) CodeObject;
    pCode->m_pBuiltins = pBuiltins;
    std::memcpy(pCode->m_anEvaluatorParameters, kDefaultEvaluatorParameters, 8);
    // A value shorter than eight bytes keeps the defaults for the rest.
    if (evaluator.data)
        std::memcpy(pCode->m_anEvaluatorParameters, evaluator.data, evaluator.bytes < 8 ? evaluator.bytes : 8);
    std::uint8_t* const pByteCode = pBlock + nByteCodeAt;
    std::memcpy(pByteCode, byteCode.data, byteCode.bytes);

    const auto fail = [&] {
        DestroyCodeBlock(pCode, pAllocator);
        return FailCreation(pContext, pRecord);
    };

    // The program, loaded from the copy it keeps reading.
    pCode->m_pProgram = ScriptProgram::Create(pAllocator, pBuiltins, 4, 8, true);
    MemoryImageReader programReader(pByteCode, byteCode.bytes);
    if (!pCode->m_pProgram || !pCode->m_pProgram->Load(programReader))
        return fail();

    // The debug information: the script's side table.
    if (debugInfo.data) {
        std::uint8_t* const pDebug = pBlock + nDebugAt;
        std::memcpy(pDebug, debugInfo.data, debugInfo.bytes);
        MemoryImageReader debugReader(pDebug, debugInfo.bytes);
        pCode->m_pDebugInfo = ScriptAuxTable::Load(pAllocator, debugReader);
        if (!pCode->m_pDebugInfo)
            return fail();
    }

    // The prototype thread.
    pCode->m_pPrototypeThread = ScriptHostCall::Create(pAllocator, pBuiltins, ScriptStackCapacities{}, true);
    if (!pCode->m_pPrototypeThread)
        return fail();
    pCode->m_pPrototypeThread->GetThread().SetAuxTable(pCode->m_pDebugInfo);

    // The referred codes and objects, held for the object's life.
    pCode->m_ppReferredCodes = codes.count ? reinterpret_cast<ObjectRecord**>(pBlock + nCodesAt) : nullptr;
    pCode->m_nReferredCodeCount = codes.count;
    AcquireReferredRecords(pContext, pTask, codes, pCode->m_ppReferredCodes);
    pCode->m_ppReferredObjects = objects.count ? reinterpret_cast<ObjectRecord**>(pBlock + nObjectsAt) : nullptr;
    pCode->m_nReferredObjectCount = objects.count;
    AcquireReferredRecords(pContext, pTask, objects, pCode->m_ppReferredObjects);

    // The host-function table, the prototype thread bound to it and the
    // program, and the referred programs linked in.
    pCode->m_pHostFunctionTable = CreateHostFunctionTable(pAllocator, *pCode->m_pProgram, hosts.count,
                                                          pCode->m_anEvaluatorParameters[7]);
    bool bBound = pCode->m_pHostFunctionTable &&
                  pCode->m_pPrototypeThread->Start(pCode->m_pProgram, pCode->m_pHostFunctionTable);
    for (std::uint32_t i = 0; bBound && i < pCode->m_nReferredCodeCount; ++i) {
        const ObjectRecord* const pReferred = pCode->m_ppReferredCodes[i];
        if (!pReferred || !pReferred->m_pInstance)
            continue;
        const CodeObject* const pOther = GetCodeObject(pReferred);
        bBound = pOther && LinkReferredProgram(*pCode->m_pProgram, *pOther);
    }
    if (!bBound) {
        ReleaseReferredRecords(pContext, pCode->m_ppReferredCodes, pCode->m_nReferredCodeCount);
        ReleaseReferredRecords(pContext, pCode->m_ppReferredObjects, pCode->m_nReferredObjectCount);
        return fail();
    }

    // The referred host functions bound by name.
    for (std::uint32_t i = 0; i < hosts.count; ++i) {
        ITypeInfo* const pInfo = FindTypeInfoByHash(pContext, HashAt(hosts, i));
        if (!pInfo) {
            ReportUnknownHostFunction(HashAt(hosts, i));
            continue;
        }
        BindHostFunctionTypeInfo(pInfo, pCode->m_pPrototypeThread->GetThread());
    }

    pRecord->m_pInstance = pCode;
    MarkBuilt(pRecord);
    return true;
}

void CCodeTypeInfo::DestroyInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (!pRecord)
        return;
    auto* const pCode = static_cast<CodeObject*>(pRecord->m_pInstance);
    if (pCode) {
        ReleaseReferredRecords(pContext, pCode->m_ppReferredCodes, pCode->m_nReferredCodeCount);
        ReleaseReferredRecords(pContext, pCode->m_ppReferredObjects, pCode->m_nReferredObjectCount);
        DestroyCodeBlock(pCode, pContext->GetAllocatorA());
    }
    pRecord->m_pInstance = nullptr;
    ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
}

} // namespace

CodeObject::~CodeObject()
{
    ScriptHostCall::Destroy(m_pPrototypeThread);
    m_pPrototypeThread = nullptr;
    ScriptProgram::Destroy(m_pProgram);
    m_pProgram = nullptr;
    ScriptAuxTable::Destroy(m_pDebugInfo);
    m_pDebugInfo = nullptr;
    ReleaseHostFunctionTable(m_pHostFunctionTable);
}

std::size_t CodeObject::GetWorkingBlockSize() const
{
    return (std::size_t{m_anEvaluatorParameters[3]} + m_anEvaluatorParameters[6]) * 2048;
}

ScriptGlobals* CreateHostFunctionTable(vexa::IMemoryAllocator* pAllocator, const ScriptProgram& program,
                                       std::uint32_t nReferred, std::uint8_t nExtraUnits)
{
    const std::uint32_t nCapacity = nReferred < 0xffffu ? nReferred : 0xffffu;
    return ScriptGlobals::Create(pAllocator, program, static_cast<std::uint16_t>(nCapacity),
                                 static_cast<std::uint16_t>(64u + 16u * nExtraUnits), true);
}

void ReleaseHostFunctionTable(ScriptGlobals*& pTable)
{
    ScriptGlobals::Destroy(pTable);
    pTable = nullptr;
}

bool LinkReferredProgram(ScriptProgram& program, const CodeObject& referred)
{
    return referred.m_pPrototypeThread && program.Link(referred.m_pPrototypeThread->GetThread());
}

void SetScriptEnvironment(const ScriptBuiltinTable* pBuiltins) { g_pEnvironment = pBuiltins; }
const ScriptBuiltinTable* GetScriptEnvironment() { return g_pEnvironment; }

IObjectTypeInfo* GetCodeTypeInfo() { return &g_codeType; }

CodeObject* GetCodeObject(const ObjectRecord* pRecord)
{
    if (!pRecord || pRecord->m_pTypeInfo != &g_codeType)
        return nullptr;
    return static_cast<CodeObject*>(pRecord->m_pInstance);
}

} // namespace pelk::script
