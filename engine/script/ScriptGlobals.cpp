#include "engine/script/ScriptGlobals.h"

#include "engine/script/ScriptProgram.h"
#include "engine/script/ScriptThread.h"

#include <cstring>
#include <new>

namespace pelk::script {
namespace {

constexpr std::size_t kSlotAlignment = 128;

std::uint16_t BuiltinYield(ScriptHostCall& call)
{
    call.DropArguments();
    call.GetThread().RequestYield(kStatusBuiltinYield);
    return 0;
}

std::uint16_t BuiltinDiscard(ScriptHostCall& call)
{
    call.DropArguments();
    return 0;
}

// One boolean argument: false stops the run with the break status, true
// does nothing. Anything else fails the call.
std::uint16_t BuiltinBreak(ScriptHostCall& call)
{
    if (call.GetArgumentCount() != 1)
        return kHostCallFailed;
    ScriptValue argument;
    bool bValue = false;
    if (!call.PopArguments({&argument, 1}) || !GetScriptBoolean(argument, bValue))
        return kHostCallFailed;
    if (!bValue)
        call.GetThread().RequestYield(kStatusBuiltinBreak);
    return 0;
}

VariableSlot* AllocateSlots(vexa::IMemoryAllocator* pAllocator, std::uint32_t nCount)
{
    return static_cast<VariableSlot*>(ScriptAllocate(pAllocator, sizeof(VariableSlot) * nCount, kSlotAlignment));
}

} // namespace

ScriptBuiltinTable* CreateBuiltinTable(vexa::IMemoryAllocator* pAllocator)
{
    auto* const pTable = static_cast<ScriptBuiltinTable*>(ScriptAllocate(pAllocator, sizeof(ScriptBuiltinTable), 16));
    if (!pTable)
        return nullptr;
    pTable->allocator = pAllocator;
    for (std::uint16_t i = 0; i < kBuiltinCount; ++i)
        pTable->functions[i] = BuiltinDiscard;
    pTable->functions[0] = nullptr;
    pTable->functions[1] = BuiltinYield;
    pTable->functions[8] = BuiltinBreak;
    pTable->functions[14] = BuiltinBreak;
    return pTable;
}

void DestroyBuiltinTable(ScriptBuiltinTable* pTable)
{
    if (pTable)
        ScriptFree(pTable->allocator, pTable);
}

ScriptGlobals::~ScriptGlobals() { ScriptFree(m_pAllocator, m_pSlots); }

std::size_t ScriptGlobals::GetHeaderSize(std::uint16_t nFunctionCapacity)
{
    return AlignUp(sizeof(ScriptGlobals), 16) + sizeof(ScriptHostCallback) * nFunctionCapacity;
}

// The globals and a fixed function table, laid into a block of
// GetHeaderSize bytes.
ScriptGlobals* ScriptGlobals::BuildHeader(std::uint8_t* pBlock, vexa::IMemoryAllocator* pAllocator,
                                          std::uint16_t nFunctionCapacity)
{
    ScriptGlobals* const pGlobals = new (pBlock) ScriptGlobals();
    pGlobals->m_pAllocator = pAllocator;
    pGlobals->m_functions.InitFixed(
        reinterpret_cast<ScriptHostCallback*>(pBlock + AlignUp(sizeof(ScriptGlobals), 16)), nFunctionCapacity);
    return pGlobals;
}

ScriptGlobals* ScriptGlobals::Create(vexa::IMemoryAllocator* pAllocator, const ScriptProgram& program,
                                     std::uint16_t nFunctionCapacity, std::uint16_t nExtraSlots, bool bSeparateArrays)
{
    if (program.GetGlobalCount() + static_cast<std::uint32_t>(nExtraSlots) > 0xffff || !program.GetBuiltinTable())
        return nullptr;
    ScriptGlobals* pGlobals = nullptr;
    if (bSeparateArrays) {
        pGlobals = ScriptNew<ScriptGlobals>(pAllocator);
        if (!pGlobals)
            return nullptr;
        pGlobals->m_pAllocator = pAllocator;
        if (!pGlobals->m_functions.InitGrowable(pAllocator, nFunctionCapacity)) {
            Destroy(pGlobals);
            return nullptr;
        }
    } else {
        auto* const pBlock = static_cast<std::uint8_t*>(ScriptAllocate(pAllocator, GetHeaderSize(nFunctionCapacity), 16));
        if (!pBlock)
            return nullptr;
        pGlobals = BuildHeader(pBlock, pAllocator, nFunctionCapacity);
    }
    if (!pGlobals->InitFromProgram(program, nExtraSlots)) {
        Destroy(pGlobals);
        return nullptr;
    }
    return pGlobals;
}

ScriptGlobals* ScriptGlobals::CreateInBlock(vexa::IMemoryAllocator* pAllocator, const ScriptProgram& program,
                                            std::uint16_t nFunctionCapacity, std::uint16_t nExtraSlots,
                                            void* pBlock, std::size_t nBlockSize)
{
    if (program.GetGlobalCount() + static_cast<std::uint32_t>(nExtraSlots) > 0xffff || !program.GetBuiltinTable() ||
        !pBlock || reinterpret_cast<std::uintptr_t>(pBlock) % 16 != 0 || nBlockSize < GetHeaderSize(nFunctionCapacity))
        return nullptr;
    ScriptGlobals* const pGlobals = BuildHeader(static_cast<std::uint8_t*>(pBlock), pAllocator, nFunctionCapacity);
    pGlobals->m_bSuppliedHeader = true;
    if (!pGlobals->InitFromProgram(program, nExtraSlots)) {
        Destroy(pGlobals);
        return nullptr;
    }
    return pGlobals;
}

// The slots of a program's instance: its initial values, the block space
// cleared, the built-in function slots set (up to the first entry that
// names no global).
bool ScriptGlobals::InitFromProgram(const ScriptProgram& program, std::uint16_t nExtraSlots)
{
    const std::uint32_t nGlobals = program.GetGlobalCount();
    const std::uint32_t nSlotCount = nGlobals + nExtraSlots;
    m_pSlots = AllocateSlots(m_pAllocator, nSlotCount);
    if (!m_pSlots)
        return false;
    m_nSlotCount = static_cast<std::uint16_t>(nSlotCount);
    m_pBuiltins = program.GetBuiltinTable();
    const CodeSegment& initial = program.GetInitialValues();
    for (std::uint32_t i = 0; i < nGlobals; ++i)
        m_pSlots[i] = LoadVariableSlot(initial.data + initial.begin + kStoredSlotSize * i);
    std::memset(static_cast<void*>(m_pSlots + nGlobals), 0, sizeof(VariableSlot) * nExtraSlots);
    for (const ScriptBuiltinSlot& entry : program.GetBuiltinSlots()) {
        if (entry.slot >= nGlobals)
            break;
        VariableSlot& slot = m_pSlots[entry.slot];
        slot.kind = kVarHostFunction;
        slot.payload = Pack16(0, entry.builtin);
    }
    m_block = VariableBlock{0, static_cast<std::uint16_t>(nGlobals), program.GetCode().begin};
    return true;
}

ScriptGlobals* ScriptGlobals::CreateCopy(const ScriptGlobals& source, vexa::IMemoryAllocator* pAllocator,
                                         std::uint16_t nExtraSlots)
{
    const std::uint32_t nSlotCount = source.m_nSlotCount + static_cast<std::uint32_t>(nExtraSlots);
    if (nSlotCount > 0xffff)
        return nullptr;
    ScriptGlobals* const pGlobals = ScriptNew<ScriptGlobals>(pAllocator);
    if (!pGlobals)
        return nullptr;
    pGlobals->m_pAllocator = pAllocator;
    pGlobals->m_pSlots = AllocateSlots(pAllocator, nSlotCount);
    if (!pGlobals->m_pSlots || !pGlobals->m_functions.InitGrowable(pAllocator, source.m_functions.Count())) {
        Destroy(pGlobals);
        return nullptr;
    }
    pGlobals->m_nSlotCount = static_cast<std::uint16_t>(nSlotCount);
    std::memcpy(pGlobals->m_pSlots, source.m_pSlots, sizeof(VariableSlot) * source.m_nSlotCount);
    std::memset(static_cast<void*>(pGlobals->m_pSlots + source.m_nSlotCount), 0, sizeof(VariableSlot) * nExtraSlots);
    pGlobals->m_block = source.m_block;
    pGlobals->m_pBuiltins = source.m_pBuiltins;
    for (std::uint32_t i = 0; i < source.m_functions.Count(); ++i)
        pGlobals->m_functions.Push(source.m_functions[i]);
    return pGlobals;
}

void ScriptGlobals::Destroy(ScriptGlobals* pGlobals)
{
    if (!pGlobals)
        return;
    if (pGlobals->m_bSuppliedHeader)
        pGlobals->~ScriptGlobals();
    else
        ScriptDelete(pGlobals->m_pAllocator, pGlobals);
}

std::uint16_t ScriptGlobals::RegisterFunction(ScriptHostCallback pCallback)
{
    if (kBuiltinCount + m_functions.Count() >= kNoFunction || !m_functions.Push(pCallback))
        return kNoFunction;
    return static_cast<std::uint16_t>(kBuiltinCount + m_functions.Count() - 1);
}

bool ScriptGlobals::GetFunction(std::uint16_t nIndex, ScriptHostCallback& out) const
{
    if (nIndex < kBuiltinCount) {
        if (!m_pBuiltins)
            return false;
        out = m_pBuiltins->functions[nIndex];
        return true;
    }
    if (nIndex - kBuiltinCount >= static_cast<int>(m_functions.Count()))
        return false;
    out = m_functions[nIndex - kBuiltinCount];
    return true;
}

bool ScriptThread::BindHostFunction(const ScriptHostBinding& binding)
{
    if (!m_pProgram || !m_pGlobals)
        return false;
    std::uint16_t nSlot = 0;
    switch (binding.mode) {
    case HostBindMode::Name:
    case HostBindMode::NameAndHash: {
        if (!binding.name)
            return false;
        const std::uint32_t nHash =
            binding.mode == HostBindMode::Name ? HashStringCombine32(binding.name) : binding.hash;
        const ScriptSymbol* const pSymbol = m_pProgram->FindSymbol(binding.name, nHash);
        if (!pSymbol)
            return false;
        nSlot = pSymbol->slot;
        break;
    }
    case HostBindMode::SlotIndex:
        nSlot = binding.index;
        break;
    default:
        return false;
    }
    const VariableAddress address = MakeAddress(0, nSlot);
    VariableSlot slot{};
    if (!ResolveVariable(*this, address, slot) || slot.kind != kVarHostFunction)
        return false;
    const std::uint16_t nIndex = m_pGlobals->RegisterFunction(binding.callback);
    if (nIndex == kNoFunction)
        return false;
    slot.payload = Pack16(0, nIndex);
    return StoreVariable(*this, slot, address);
}

} // namespace pelk::script
