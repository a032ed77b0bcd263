#pragma once
// A compiled program: the image of one script module (names with their
// hashes, symbols with a hash index, imports, string constants, the initial
// globals and the code), the list of other module instances its code reaches
// (module numbers 2 and up), and the linking of its imports against them.
//
// Image layout, little-endian, offsets counted from the start of the image:
//   version stamp   8-bit length (at most 128) + characters
//   names           u16 count; per name u16 length n, u32 hash, n chars, 0
//   symbols         u16 count; per symbol u16 name, u16 slot, u16 kind
//   imports         u16 count; per import u16 name, u16 expected kind
//   3 number lists  u16 count + that many u16 each (kept, never read)
//   built-in slots  u16 count; per entry u16 built-in index, u16 slot
//   constants       u16 count; per constant u16 length n, n chars, 0
//   code size       u32
//   alignment       one byte when the bytes read so far are odd
//   code section    u16 53, u16 global count g, g × 8-byte VariableSlot,
//                   then the instructions up to the end of the section
// Code offsets (function entries, jump targets, the program's code start)
// count from the start of the code section.
//
// The image stays owned by the caller and must outlive the program.

#include "engine/framework/script/ScriptSupport.h"
#include "engine/script/ScriptMemory.h"
#include "engine/script/ScriptValue.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pelk::script {

struct ScriptBuiltinTable;

// A stretch of code or data in an image; pc counts from data like begin and
// end.
struct CodeSegment {
    const std::uint8_t* data = nullptr;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t pc = 0;
};

struct ScriptName {
    const char* text;
    std::uint16_t length;
    std::uint32_t hash;
};

inline constexpr std::uint32_t kSymbolGlobal = 1;  // a global variable or function of this module

struct ScriptSymbol {
    std::uint32_t kind;
    std::uint16_t slot;
    std::uint16_t name;
};

struct ScriptImport {
    VariableAddress resolved;  // kEmptyAddress while open
    std::uint16_t name;
    std::uint16_t expectedKind;
};

struct ScriptBuiltinSlot {
    std::uint16_t builtin;  // 0-14
    std::uint16_t slot;
};

struct ScriptModuleEntry {
    CodeSegment code;
    ScriptThread* thread;
    ScriptGlobals* globals;
    std::uint16_t remapBase;
};

struct ScriptGlobalLookup {
    VariableAddress address = kEmptyAddress;
    bool valid = false;
};

inline constexpr std::uint16_t kNoModule = 0xffff;

class ScriptProgram {
public:
    // An empty program. With bSeparateArrays the module list and remap table
    // grow; otherwise they share the program's own block and hold at most
    // the given capacities. Null without a built-in table or memory.
    static ScriptProgram* Create(vexa::IMemoryAllocator* pAllocator, const ScriptBuiltinTable* pBuiltins,
                                 std::uint16_t nModuleCapacity, std::uint16_t nRemapCapacity,
                                 bool bSeparateArrays);
    // The same with a prebuilt header: the program, its fixed module list
    // and remap table laid into a block the creator supplies (16-byte
    // aligned, at least GetHeaderSize bytes), and its import and constant
    // tables laid into the creator's arrays, which a later Load fills and
    // which hold at most the given counts. None of them is freed with the
    // program. Null for a missing table or block, a misaligned or short
    // block.
    static ScriptProgram* CreateInBlock(vexa::IMemoryAllocator* pAllocator, const ScriptBuiltinTable* pBuiltins,
                                        std::uint16_t nModuleCapacity, std::uint16_t nRemapCapacity, void* pBlock,
                                        std::size_t nBlockSize, ScriptImport* pImports, std::uint16_t nImportCapacity,
                                        ScriptStringConstant* pConstants, std::uint16_t nConstantCapacity);
    static std::size_t GetHeaderSize(std::uint16_t nModuleCapacity, std::uint16_t nRemapCapacity);
    static void Destroy(ScriptProgram* pProgram);

    // Reads an image; a failed load leaves a program that may only be
    // destroyed.
    bool Load(MemoryImageReader& reader);

    const ScriptSymbol* FindSymbol(std::string_view name, std::uint32_t nHash) const;
    ScriptGlobalLookup FindGlobal(std::string_view name, std::uint32_t nHash) const;
    // The module number under which this program's code reaches the thread's
    // module (appending it and merging its own modules when new); kNoModule
    // when a fixed-capacity list or remap table is full or the thread has no
    // program.
    std::uint16_t RegisterModule(ScriptThread& thread);
    // Resolves what it can of the open imports against the thread's module.
    bool Link(ScriptThread& thread);

    vexa::IMemoryAllocator* GetAllocator() const { return m_pAllocator; }
    const ScriptBuiltinTable* GetBuiltinTable() const { return m_pBuiltins; }
    std::uint16_t GetGlobalCount() const { return m_nGlobalCount; }
    const CodeSegment& GetInitialValues() const { return m_initialValues; }
    const CodeSegment& GetCode() const { return m_code; }
    const ScriptTable<ScriptName>& GetNames() const { return m_names; }
    const ScriptTable<ScriptSymbol>& GetSymbols() const { return m_symbols; }
    std::uint32_t GetSymbolMask() const { return m_nSymbolMask; }
    const ScriptTable<ScriptImport>& GetImports() const { return m_imports; }
    const GrowableArray<std::uint16_t>& GetOpenImports() const { return m_openImports; }
    const ScriptTable<std::uint16_t>& GetNumberList(int n) const { return m_numberLists[n]; }
    const ScriptTable<ScriptBuiltinSlot>& GetBuiltinSlots() const { return m_builtinSlots; }
    const ScriptTable<ScriptStringConstant>& GetConstants() const { return m_constants; }
    const GrowableArray<ScriptModuleEntry>& GetModules() const { return m_modules; }
    const GrowableArray<std::uint16_t>& GetRemap() const { return m_remap; }

    // The constant record {module, index} names in the thread's numbering.
    const ScriptStringConstant* GetConstant(std::uint16_t nIndex) const
    {
        return nIndex < m_constants.Count() ? &m_constants[nIndex] : nullptr;
    }

    // Made and freed through Create and Destroy only.
    ScriptProgram() = default;
    ~ScriptProgram() = default;

private:

    static ScriptProgram* BuildHeader(std::uint8_t* pBlock, vexa::IMemoryAllocator* pAllocator,
                                      const ScriptBuiltinTable* pBuiltins, std::uint16_t nModuleCapacity,
                                      std::uint16_t nRemapCapacity);
    bool ReadNames(MemoryImageReader& reader);
    bool ReadSymbols(MemoryImageReader& reader);
    bool ReadImports(MemoryImageReader& reader);
    bool Merge(ScriptProgram& from);
    std::int32_t FindModule(const ScriptThread* pThread) const;

    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    const ScriptBuiltinTable* m_pBuiltins = nullptr;
    bool m_bOwnBlock = false;
    bool m_bSuppliedHeader = false;  // the header block came from the creator: not freed
    const std::uint8_t* m_pImageBase = nullptr;
    std::size_t m_nImageStart = 0;
    std::uint16_t m_nGlobalCount = 0;
    ScriptTable<ScriptStringConstant> m_constants;
    ScriptTable<ScriptName> m_names;
    ScriptTable<ScriptSymbol> m_symbols;
    ScriptTable<std::uint32_t> m_symbolIndex;  // mask + 2 entries
    std::uint32_t m_nSymbolMask = 0;
    ScriptTable<ScriptImport> m_imports;
    GrowableArray<std::uint16_t> m_openImports;
    ScriptTable<std::uint16_t> m_numberLists[3];
    ScriptTable<ScriptBuiltinSlot> m_builtinSlots;
    CodeSegment m_initialValues;
    CodeSegment m_code;
    GrowableArray<ScriptModuleEntry> m_modules;
    GrowableArray<std::uint16_t> m_remap;
};

// The side table a script resource may carry; the interpreter never reads
// it. Records are found by key, names by text and hash.
class ScriptAuxTable {
public:
    struct Record {
        std::uint32_t key;
        std::uint16_t first;
        std::uint16_t second;
    };

    static ScriptAuxTable* Load(vexa::IMemoryAllocator* pAllocator, MemoryImageReader& reader);
    static void Destroy(ScriptAuxTable* pTable);

    const ScriptTable<const char*>& GetFirstNames() const { return m_firstNames; }
    const ScriptTable<Record>& GetRecords() const { return m_records; }
    const ScriptTable<ScriptName>& GetSecondNames() const { return m_secondNames; }
    const Record* FindRecord(std::uint32_t nKey) const;
    const ScriptName* FindName(std::string_view name, std::uint32_t nHash) const;

    // Made and freed through Load and Destroy only.
    ScriptAuxTable() = default;
    ~ScriptAuxTable() = default;

private:

    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    ScriptTable<const char*> m_firstNames;
    ScriptTable<Record> m_records;
    ScriptTable<std::uint32_t> m_recordIndex;
    std::uint32_t m_nRecordMask = 0;
    ScriptTable<ScriptName> m_secondNames;
    ScriptTable<std::uint32_t> m_nameIndex;
    std::uint32_t m_nNameMask = 0;
};

// The mask of a hash index over n entries: 2^k − 1 for the smallest 2^k ≥ n,
// 0 below 2 entries.
std::uint32_t HashIndexMask(std::uint32_t nCount);

} // namespace pelk::script
