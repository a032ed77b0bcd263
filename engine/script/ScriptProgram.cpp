#include "engine/script/ScriptProgram.h"

#include "engine/script/ScriptGlobals.h"
#include "engine/script/ScriptThread.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pelk::script {
namespace {

constexpr std::uint16_t kCodeSectionWord = 53;
constexpr std::uint16_t kBuiltinSlotLimit = kBuiltinCount;

bool ReadU16(MemoryImageReader& reader, std::uint16_t& out)
{
    std::uint8_t b[2];
    if (!reader.Read(b, 2))
        return false;
    out = host::LoadU16Le(b);
    return true;
}

bool ReadU32(MemoryImageReader& reader, std::uint32_t& out)
{
    std::uint8_t b[4];
    if (!reader.Read(b, 4))
        return false;
    out = host::LoadU32Le(b);
    return true;
}

// A count of records of at least nMinBytes each must fit in what is left,
// so that nothing is allocated for a count the image cannot hold.
bool CountFits(const MemoryImageReader& reader, std::uint32_t nCount, std::size_t nMinBytes)
{
    return static_cast<std::size_t>(nCount) * nMinBytes <= reader.GetRemaining();
}

// Reads n characters and the terminating zero; yields the text in the image.
bool ReadText(MemoryImageReader& reader, std::uint16_t nLength, const char*& out)
{
    const std::uint8_t* const pText = reader.GetBase() + reader.GetPosition();
    if (!reader.Skip(nLength + 1u) || pText[nLength] != 0)
        return false;
    out = reinterpret_cast<const char*>(pText);
    return true;
}

// A name list: u16 count; per name u16 length, u32 hash, characters, 0.
bool ReadNameList(MemoryImageReader& reader, vexa::IMemoryAllocator* pAllocator, ScriptTable<ScriptName>& out)
{
    std::uint16_t nCount = 0;
    if (!ReadU16(reader, nCount) || !CountFits(reader, nCount, 7) || !out.Allocate(pAllocator, nCount))
        return false;
    for (ScriptName& name : out) {
        if (!ReadU16(reader, name.length) || !ReadU32(reader, name.hash) || !ReadText(reader, name.length, name.text))
            return false;
    }
    return true;
}

bool ReadNumberList(MemoryImageReader& reader, vexa::IMemoryAllocator* pAllocator, ScriptTable<std::uint16_t>& out)
{
    std::uint16_t nCount = 0;
    if (!ReadU16(reader, nCount) || !CountFits(reader, nCount, 2) || !out.Allocate(pAllocator, nCount))
        return false;
    for (std::uint16_t& n : out) {
        if (!ReadU16(reader, n))
            return false;
    }
    return true;
}

std::string_view NameText(const ScriptName& name) { return {name.text, name.length}; }

// Sorts items by (key & mask), then by the tie order, and builds the index
// of mask + 2 entries: entry k is the first item whose masked key is k or
// more, the last entry the end.
template <class T, class Key, class Less>
bool BuildHashIndex(vexa::IMemoryAllocator* pAllocator, ScriptTable<T>& items, std::uint32_t nMask,
                    ScriptTable<std::uint32_t>& index, Key key, Less tieLess)
{
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        const std::uint32_t ka = key(a) & nMask;
        const std::uint32_t kb = key(b) & nMask;
        return ka != kb ? ka < kb : tieLess(a, b);
    });
    if (!index.Allocate(pAllocator, nMask + 2))
        return false;
    std::uint32_t nItem = 0;
    for (std::uint32_t k = 0; k <= nMask; ++k) {
        while (nItem < items.Count() && (key(items[nItem]) & nMask) < k)
            ++nItem;
        index[k] = nItem;
    }
    index[nMask + 1] = items.Count();
    return true;
}

} // namespace

std::uint32_t HashIndexMask(std::uint32_t nCount)
{
    if (nCount < 2)
        return 0;
    std::uint32_t nPower = 1;
    while (nPower < nCount)
        nPower <<= 1;
    return nPower - 1;
}

ScriptProgram* ScriptProgram::Create(vexa::IMemoryAllocator* pAllocator, const ScriptBuiltinTable* pBuiltins,
                                     std::uint16_t nModuleCapacity, std::uint16_t nRemapCapacity,
                                     bool bSeparateArrays)
{
    if (!pBuiltins)
        return nullptr;
    if (bSeparateArrays) {
        ScriptProgram* const pProgram = ScriptNew<ScriptProgram>(pAllocator);
        if (!pProgram)
            return nullptr;
        pProgram->m_pAllocator = pAllocator;
        pProgram->m_pBuiltins = pBuiltins;
        if (!pProgram->m_modules.InitGrowable(pAllocator, nModuleCapacity) ||
            !pProgram->m_remap.InitGrowable(pAllocator, nRemapCapacity) ||
            !pProgram->m_openImports.InitGrowable(pAllocator, 0)) {
            Destroy(pProgram);
            return nullptr;
        }
        return pProgram;
    }
    auto* const pBlock =
        static_cast<std::uint8_t*>(ScriptAllocate(pAllocator, GetHeaderSize(nModuleCapacity, nRemapCapacity), 16));
    if (!pBlock)
        return nullptr;
    ScriptProgram* const pProgram = BuildHeader(pBlock, pAllocator, pBuiltins, nModuleCapacity, nRemapCapacity);
    pProgram->m_bOwnBlock = true;
    if (!pProgram->m_openImports.InitGrowable(pAllocator, 0)) {
        Destroy(pProgram);
        return nullptr;
    }
    return pProgram;
}

std::size_t ScriptProgram::GetHeaderSize(std::uint16_t nModuleCapacity, std::uint16_t nRemapCapacity)
{
    return AlignUp(sizeof(ScriptProgram), 16) + AlignUp(sizeof(ScriptModuleEntry) * nModuleCapacity, 16) +
           sizeof(std::uint16_t) * nRemapCapacity;
}

// The program, its module list and its remap table in one block of
// GetHeaderSize bytes.
ScriptProgram* ScriptProgram::BuildHeader(std::uint8_t* pBlock, vexa::IMemoryAllocator* pAllocator,
                                          const ScriptBuiltinTable* pBuiltins, std::uint16_t nModuleCapacity,
                                          std::uint16_t nRemapCapacity)
{
    const std::size_t nModulesAt = AlignUp(sizeof(ScriptProgram), 16);
    const std::size_t nRemapAt = nModulesAt + AlignUp(sizeof(ScriptModuleEntry) * nModuleCapacity, 16);
    ScriptProgram* const pProgram = new (pBlock) ScriptProgram();
    pProgram->m_pAllocator = pAllocator;
    pProgram->m_pBuiltins = pBuiltins;
    pProgram->m_modules.InitFixed(reinterpret_cast<ScriptModuleEntry*>(pBlock + nModulesAt), nModuleCapacity);
    pProgram->m_remap.InitFixed(reinterpret_cast<std::uint16_t*>(pBlock + nRemapAt), nRemapCapacity);
    return pProgram;
}

ScriptProgram* ScriptProgram::CreateInBlock(vexa::IMemoryAllocator* pAllocator, const ScriptBuiltinTable* pBuiltins,
                                            std::uint16_t nModuleCapacity, std::uint16_t nRemapCapacity,
                                            void* pBlock, std::size_t nBlockSize, ScriptImport* pImports,
                                            std::uint16_t nImportCapacity, ScriptStringConstant* pConstants,
                                            std::uint16_t nConstantCapacity)
{
    if (!pBuiltins || !pBlock || reinterpret_cast<std::uintptr_t>(pBlock) % 16 != 0 ||
        nBlockSize < GetHeaderSize(nModuleCapacity, nRemapCapacity))
        return nullptr;
    ScriptProgram* const pProgram =
        BuildHeader(static_cast<std::uint8_t*>(pBlock), pAllocator, pBuiltins, nModuleCapacity, nRemapCapacity);
    pProgram->m_bSuppliedHeader = true;
    pProgram->m_imports.Supply(pImports, nImportCapacity);
    pProgram->m_constants.Supply(pConstants, nConstantCapacity);
    if (!pProgram->m_openImports.InitGrowable(pAllocator, 0)) {
        Destroy(pProgram);
        return nullptr;
    }
    return pProgram;
}

void ScriptProgram::Destroy(ScriptProgram* pProgram)
{
    if (!pProgram)
        return;
    if (pProgram->m_bSuppliedHeader)
        pProgram->~ScriptProgram();
    else
        ScriptDelete(pProgram->m_pAllocator, pProgram);
}

bool ScriptProgram::ReadNames(MemoryImageReader& reader) { return ReadNameList(reader, m_pAllocator, m_names); }

bool ScriptProgram::ReadSymbols(MemoryImageReader& reader)
{
    std::uint16_t nCount = 0;
    if (!ReadU16(reader, nCount) || !CountFits(reader, nCount, 6) || !m_symbols.Allocate(m_pAllocator, nCount))
        return false;
    for (ScriptSymbol& symbol : m_symbols) {
        std::uint16_t nKind = 0;
        if (!ReadU16(reader, symbol.name) || !ReadU16(reader, symbol.slot) || !ReadU16(reader, nKind))
            return false;
        if (symbol.name >= m_names.Count())
            return false;
        symbol.kind = nKind;
    }
    m_nSymbolMask = HashIndexMask(nCount);
    const auto hashOf = [this](const ScriptSymbol& s) { return m_names[s.name].hash; };
    const auto nameLess = [this](const ScriptSymbol& a, const ScriptSymbol& b) {
        return NameText(m_names[a.name]) < NameText(m_names[b.name]);
    };
    return BuildHashIndex(m_pAllocator, m_symbols, m_nSymbolMask, m_symbolIndex, hashOf, nameLess);
}

bool ScriptProgram::ReadImports(MemoryImageReader& reader)
{
    std::uint16_t nCount = 0;
    if (!ReadU16(reader, nCount) || !CountFits(reader, nCount, 4) || !m_imports.Allocate(m_pAllocator, nCount) ||
        !m_openImports.EnsureCapacity(nCount))
        return false;
    m_openImports.Clear();
    for (std::uint16_t i = 0; i < nCount; ++i) {
        ScriptImport& import = m_imports[i];
        import.resolved = kEmptyAddress;
        if (!ReadU16(reader, import.name) || !ReadU16(reader, import.expectedKind) || import.name >= m_names.Count())
            return false;
        m_openImports.Push(i);
    }
    return true;
}

bool ScriptProgram::Load(MemoryImageReader& reader)
{
    m_pImageBase = reader.GetBase();
    m_nImageStart = reader.GetPosition();
    if (!CheckScriptModuleVersion(m_pAllocator, reader) || !ReadNames(reader) || !ReadSymbols(reader) ||
        !ReadImports(reader))
        return false;
    for (auto& list : m_numberLists) {
        if (!ReadNumberList(reader, m_pAllocator, list))
            return false;
    }
    std::uint16_t nCount = 0;
    if (!ReadU16(reader, nCount) || !CountFits(reader, nCount, 4) || !m_builtinSlots.Allocate(m_pAllocator, nCount))
        return false;
    for (ScriptBuiltinSlot& entry : m_builtinSlots) {
        if (!ReadU16(reader, entry.builtin) || !ReadU16(reader, entry.slot) || entry.builtin >= kBuiltinSlotLimit)
            return false;
    }
    if (!ReadU16(reader, nCount) || !CountFits(reader, nCount, 3) || !m_constants.Allocate(m_pAllocator, nCount))
        return false;
    for (ScriptStringConstant& constant : m_constants) {
        if (!ReadU16(reader, constant.length) || !ReadText(reader, constant.length, constant.text))
            return false;
    }
    std::uint32_t nCodeSize = 0;
    if (!ReadU32(reader, nCodeSize))
        return false;
    if (((reader.GetPosition() - m_nImageStart) & 1) != 0 && !reader.Skip(1))
        return false;
    const std::uint8_t* const pSection = reader.GetBase() + reader.GetPosition();
    std::uint16_t nWord = 0;
    std::uint16_t nGlobals = 0;
    if (nCodeSize < 4 || nCodeSize > reader.GetRemaining() || !ReadU16(reader, nWord) ||
        nWord != kCodeSectionWord || !ReadU16(reader, nGlobals))
        return false;
    const std::uint32_t nCodeStart = 4u + 8u * nGlobals;
    if (nCodeStart > nCodeSize)
        return false;
    reader.Skip(nCodeSize - 4);
    m_nGlobalCount = nGlobals;
    m_initialValues = CodeSegment{pSection, 4, nCodeStart, 4};
    m_code = CodeSegment{pSection, nCodeStart, nCodeSize, nCodeStart};
    return true;
}

const ScriptSymbol* ScriptProgram::FindSymbol(std::string_view name, std::uint32_t nHash) const
{
    if (m_symbols.Count() == 0)
        return nullptr;
    const std::uint32_t nBucket = nHash & m_nSymbolMask;
    for (std::uint32_t i = m_symbolIndex[nBucket]; i < m_symbolIndex[nBucket + 1]; ++i) {
        const std::string_view text = NameText(m_names[m_symbols[i].name]);
        if (text < name)
            continue;
        return text == name ? &m_symbols[i] : nullptr;
    }
    return nullptr;
}

ScriptGlobalLookup ScriptProgram::FindGlobal(std::string_view name, std::uint32_t nHash) const
{
    const ScriptSymbol* const pSymbol = FindSymbol(name, nHash);
    if (!pSymbol || pSymbol->kind != kSymbolGlobal || pSymbol->slot >= m_nGlobalCount)
        return {};
    return {MakeAddress(0, pSymbol->slot), true};
}

std::int32_t ScriptProgram::FindModule(const ScriptThread* pThread) const
{
    for (std::uint32_t i = 0; i < m_modules.Count(); ++i) {
        if (m_modules[i].thread == pThread)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Pushes, for each module of the program `from` (whose entry was appended
// last with its remap base set), the number under which this program knows
// it, appending the modules it does not know; then merges the appended
// modules' programs the same way, each with its remap base set to where its
// numbers start.
bool ScriptProgram::Merge(ScriptProgram& from)
{
    std::uint32_t nPending = m_modules.Count() - 1;  // the entry whose program is merged next
    const ScriptProgram* pFrom = &from;
    for (;;) {
        m_modules[nPending].remapBase = static_cast<std::uint16_t>(m_remap.Count());
        const auto& fromModules = pFrom->GetModules();
        for (std::uint32_t i = 0; i < fromModules.Count(); ++i) {
            const ScriptModuleEntry entry = fromModules[i];  // a copy: the push may move the list
            std::int32_t nPosition = FindModule(entry.thread);
            if (nPosition < 0) {
                if (m_modules.Count() + 2 >= kNoModule || !m_modules.Push(entry))
                    return false;
                nPosition = static_cast<std::int32_t>(m_modules.Count() - 1);
            }
            if (m_remap.Count() >= 0xffff || !m_remap.Push(static_cast<std::uint16_t>(nPosition + 2)))
                return false;
        }
        // Entries after nPending are the ones appended by earlier merges;
        // they are merged in order, each once.
        if (++nPending >= m_modules.Count())
            return true;
        const ScriptThread* const pNext = m_modules[nPending].thread;
        pFrom = pNext ? pNext->GetProgram() : nullptr;
        if (!pFrom)
            return false;
    }
}

std::uint16_t ScriptProgram::RegisterModule(ScriptThread& thread)
{
    const std::int32_t nKnown = FindModule(&thread);
    if (nKnown >= 0)
        return static_cast<std::uint16_t>(nKnown + 2);
    ScriptProgram* const pProgram = thread.GetProgram();
    if (!pProgram || m_modules.Count() + 2 >= kNoModule)
        return kNoModule;
    // A full fixed-capacity list or remap table fails the registration: a
    // number that names no entry would only fail every resolution later.
    const ScriptModuleEntry entry{pProgram->GetCode(), &thread, thread.GetGlobals(),
                                  static_cast<std::uint16_t>(m_remap.Count())};
    if (!m_modules.Push(entry))
        return kNoModule;
    const std::uint32_t nPosition = m_modules.Count() - 1;
    if (!Merge(*pProgram))
        return kNoModule;
    return static_cast<std::uint16_t>(nPosition + 2);
}

bool ScriptProgram::Link(ScriptThread& thread)
{
    if (thread.GetRegisters().blocks.Empty())
        return false;
    const std::uint16_t nModule = RegisterModule(thread);
    if (nModule == kNoModule)
        return false;
    const ScriptProgram& target = *thread.GetProgram();
    const ScriptGlobals* const pGlobals = thread.GetGlobals();
    std::uint32_t nStillOpen = 0;
    for (std::uint32_t i = 0; i < m_openImports.Count(); ++i) {
        const std::uint16_t nImport = m_openImports[i];
        ScriptImport& import = m_imports[nImport];
        const ScriptName& name = m_names[import.name];
        const ScriptSymbol* const pSymbol = target.FindSymbol(NameText(name), name.hash);
        if (!pSymbol) {
            m_openImports[nStillOpen++] = nImport;
            continue;
        }
        if (!pGlobals || pSymbol->slot >= pGlobals->GetSlotCount())
            return false;
        const VariableAddress address = MakeAddress(0, pSymbol->slot);
        VariableSlot slot = pGlobals->GetSlots()[pSymbol->slot];
        VariableAddress finalAddress = address;
        if (!FollowReferences(thread, slot, address, slot, finalAddress))
            return false;
        bool bSuits = false;
        switch (import.expectedKind) {
        case kVarInteger:
        case kVarBoolean:
        case kVarDecimal:
        case kVarString:
        case kVarArray:
        case kVarStructure:
            bSuits = slot.kind == import.expectedKind;
            break;
        case kVarHostFunction:
            bSuits = slot.kind == kVarScriptFunction || slot.kind == kVarHostFunction;
            break;
        default:
            break;
        }
        if (!bSuits)
            return false;
        import.resolved = MakeAddress(nModule, pSymbol->slot);
    }
    m_openImports.Cut(nStillOpen);
    return true;
}

ScriptAuxTable* ScriptAuxTable::Load(vexa::IMemoryAllocator* pAllocator, MemoryImageReader& reader)
{
    ScriptAuxTable* const pTable = ScriptNew<ScriptAuxTable>(pAllocator);
    if (!pTable)
        return nullptr;
    pTable->m_pAllocator = pAllocator;
    const auto fail = [pTable]() -> ScriptAuxTable* {
        Destroy(pTable);
        return nullptr;
    };
    ScriptTable<ScriptName> first;
    if (!ReadNameList(reader, pAllocator, first) || !pTable->m_firstNames.Allocate(pAllocator, first.Count()))
        return fail();
    for (std::uint32_t i = 0; i < first.Count(); ++i)
        pTable->m_firstNames[i] = first[i].text;

    std::uint32_t nRecords = 0;
    if (!ReadU32(reader, nRecords) || !CountFits(reader, nRecords, 8) ||
        !pTable->m_records.Allocate(pAllocator, nRecords))
        return fail();
    for (Record& record : pTable->m_records) {
        if (!ReadU32(reader, record.key) || !ReadU16(reader, record.first) || !ReadU16(reader, record.second))
            return fail();
    }
    pTable->m_nRecordMask = HashIndexMask(nRecords);
    if (!BuildHashIndex(pAllocator, pTable->m_records, pTable->m_nRecordMask, pTable->m_recordIndex,
                        [](const Record& r) { return r.key >> 2; },
                        [](const Record& a, const Record& b) { return a.key < b.key; }))
        return fail();

    if (!ReadNameList(reader, pAllocator, pTable->m_secondNames))
        return fail();
    pTable->m_nNameMask = HashIndexMask(pTable->m_secondNames.Count());
    if (!BuildHashIndex(pAllocator, pTable->m_secondNames, pTable->m_nNameMask, pTable->m_nameIndex,
                        [](const ScriptName& n) { return n.hash; },
                        [](const ScriptName& a, const ScriptName& b) { return NameText(a) < NameText(b); }))
        return fail();
    return pTable;
}

void ScriptAuxTable::Destroy(ScriptAuxTable* pTable)
{
    if (pTable)
        ScriptDelete(pTable->m_pAllocator, pTable);
}

const ScriptAuxTable::Record* ScriptAuxTable::FindRecord(std::uint32_t nKey) const
{
    if (m_records.Count() == 0)
        return nullptr;
    const std::uint32_t nBucket = (nKey >> 2) & m_nRecordMask;
    for (std::uint32_t i = m_recordIndex[nBucket]; i < m_recordIndex[nBucket + 1]; ++i) {
        if (m_records[i].key == nKey)
            return &m_records[i];
    }
    return nullptr;
}

const ScriptName* ScriptAuxTable::FindName(std::string_view name, std::uint32_t nHash) const
{
    if (m_secondNames.Count() == 0)
        return nullptr;
    const std::uint32_t nBucket = nHash & m_nNameMask;
    for (std::uint32_t i = m_nameIndex[nBucket]; i < m_nameIndex[nBucket + 1]; ++i) {
        const std::string_view text = NameText(m_secondNames[i]);
        if (text < name)
            continue;
        return text == name ? &m_secondNames[i] : nullptr;
    }
    return nullptr;
}

} // namespace pelk::script
