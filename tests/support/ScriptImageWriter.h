#pragma once
// Builds compiled script images in the engine's stored form, for tests and
// benchmarks: the version stamp, the name, symbol and import tables, the
// three number lists, the built-in function slots, the string constants, the
// code size with its alignment byte, and the code section (word 53, the
// global count, the initial slots, the instructions). The assembler emits
// each of the 68 instructions with its operands; labels give jump offsets and
// function entries.
//
// Encodes on its own: nothing here includes the machine's headers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

inline constexpr std::string_view kScriptStamp = "2011-04-29T14:26:48+0900";

// Opcode numbers, named for the tests.
namespace op {
enum : std::uint16_t {
    AssignMany = 1, Assign = 2, Mark = 3, Add = 4, AndBranch = 5, BitAnd = 6, BitOr = 7, BitXor = 8,
    Divide = 9, Equal = 10, Greater = 11, GreaterEqual = 12, Less = 13, LessEqual = 14, Multiply = 15,
    NotEqual = 16, OrBranch = 17, Subtract = 18, Remainder = 19, PushFalse = 21, PushTrue = 22, Call = 25,
    HostCall = 27, HostCallToLocal = 28, HostCallLocal = 29, ScriptCall = 31, Jump = 34, JumpBack = 35,
    JumpIfFalse = 36, LoopExit = 37, LoopExitBlocks = 38, Return = 39, ReturnBlocks = 40, PushInteger = 41,
    PushZero = 42, PushOne = 43, PushIntegers = 44, PushDecimal = 45, PushDecimals = 46, PushString = 47,
    LoopBegin = 48, LoopTest = 49, Negate = 50, Not = 51, DropBlock = 52, DeclareBlock = 53, ToDecimal = 54,
    CeilToInteger = 55, FloorToInteger = 56, RoundToInteger = 57, PushVarRef = 58, LoadVar = 59,
    LoadVarToLocal = 60, PushBlockRef = 61, LoadBlock = 62, LoadBlockToLocal = 63, FollowVarRef = 64,
    FollowVarLoad = 65, FollowBlockRef = 67, FollowBlockLoad = 68, ElementRef = 73, ElementLoad = 74,
    SpreadArray = 76, MemberRef = 77, MemberLoad = 78, PushLocal = 80, ReserveLocals = 81, Yield = 82,
};
} // namespace op

// One 8-byte variable slot: payload, kind, extra word.
struct ScriptSlot {
    std::uint32_t payload = 0;
    std::uint16_t kind = 0;
    std::uint16_t extra = 0;

    static ScriptSlot Integer(std::int32_t v) { return {static_cast<std::uint32_t>(v), 1, 0}; }
    static ScriptSlot Boolean(bool v) { return {v ? 1u : 0u, 2, 0}; }
    static ScriptSlot Decimal(float v);
    static ScriptSlot String(std::uint16_t module, std::uint16_t constant)
    {
        return {static_cast<std::uint32_t>(module) | (static_cast<std::uint32_t>(constant) << 16), 4, 0};
    }
    static ScriptSlot HostFunction() { return {0, 6, 0}; }
    static ScriptSlot Array(std::uint16_t count) { return {count, 7, 0}; }
    static ScriptSlot UnboundRef() { return {0, 8, 0}; }
    static ScriptSlot Structure(std::uint16_t count) { return {count, 9, 0}; }
    static ScriptSlot Import(std::uint16_t index) { return {index, 10, 0}; }
    static ScriptSlot BoundRef(std::uint16_t module, std::uint16_t slot)
    {
        return {static_cast<std::uint32_t>(module) | (static_cast<std::uint32_t>(slot) << 16), 11, 0};
    }
    static ScriptSlot UnboundRef2() { return {0, 14, 0}; }
    static ScriptSlot BoundRef2(std::uint16_t module, std::uint16_t slot)
    {
        return {static_cast<std::uint32_t>(module) | (static_cast<std::uint32_t>(slot) << 16), 15, 0};
    }
};

class CScriptAssembler {
public:
    using Label = std::uint32_t;

    Label NewLabel();
    // Binds the label to the next instruction.
    CScriptAssembler& Bind(Label label);
    // Position of the next byte, counted from the first instruction.
    std::uint32_t Position() const { return static_cast<std::uint32_t>(m_code.size()); }

    CScriptAssembler& Op(std::uint16_t opcode) { return U16(opcode); }
    CScriptAssembler& Op(std::uint16_t opcode, std::uint16_t a) { return U16(opcode).U16(a); }
    CScriptAssembler& Op(std::uint16_t opcode, std::uint16_t a, std::uint16_t b) { return U16(opcode).U16(a).U16(b); }
    CScriptAssembler& Op(std::uint16_t opcode, std::uint16_t a, std::uint16_t b, std::uint16_t c)
    {
        return U16(opcode).U16(a).U16(b).U16(c);
    }
    CScriptAssembler& U16(std::uint16_t v);
    CScriptAssembler& U32(std::uint32_t v);
    CScriptAssembler& F32(float v);
    CScriptAssembler& Slot(const ScriptSlot& slot);

    CScriptAssembler& PushInt(std::int32_t v) { return Op(op::PushInteger).U32(static_cast<std::uint32_t>(v)); }
    CScriptAssembler& PushDec(float v) { return Op(op::PushDecimal).F32(v); }
    CScriptAssembler& PushInts(const std::vector<std::int32_t>& values);
    CScriptAssembler& PushDecs(const std::vector<float>& values);
    CScriptAssembler& DeclareBlock(const std::vector<ScriptSlot>& slots);
    // An instruction with a 32-bit offset to the label, counted from the end
    // of the operand (opcodes 5, 17, 34, 36, 48, 49); JumpBack writes the
    // distance back (opcode 35).
    CScriptAssembler& Branch(std::uint16_t opcode, Label target);
    CScriptAssembler& JumpBack(Label target);
    // A raw 32-bit offset operand, for targets outside the code.
    CScriptAssembler& BranchRaw(std::uint16_t opcode, std::int32_t offset) { return Op(opcode).U32(static_cast<std::uint32_t>(offset)); }

    // Resolves the forward references; every label used must be bound.
    std::vector<std::uint8_t> Finish() const;
    std::uint32_t LabelPosition(Label label) const { return m_labels.at(label); }

private:
    struct Fixup {
        std::size_t at;
        Label target;
        bool back;
    };
    std::vector<std::uint8_t> m_code;
    std::vector<std::uint32_t> m_labels;
    std::vector<Fixup> m_fixups;
};

class CScriptImageBuilder {
public:
    std::string stamp{kScriptStamp};
    std::uint16_t codeWord = 53;
    std::vector<std::uint16_t> numberLists[3];

    // A name with its stored hash (the engine's name hash unless given).
    std::uint16_t Name(std::string_view text, std::optional<std::uint32_t> hash = std::nullopt);
    // A global slot without a symbol.
    std::uint16_t Slot(const ScriptSlot& value);
    // A global slot with a symbol of kind 1 under the name.
    std::uint16_t Global(std::string_view name, const ScriptSlot& value);
    // A script function global whose entry is the label of Code().
    std::uint16_t Function(std::string_view name, CScriptAssembler::Label entry);
    // A symbol record as given (for symbols of other kinds or slots).
    void Symbol(std::uint16_t name, std::uint16_t slot, std::uint16_t kind);
    std::uint16_t Import(std::string_view name, std::uint16_t expectedKind);
    void BuiltinSlot(std::uint16_t builtin, std::uint16_t slot);
    std::uint16_t Constant(std::string_view text);

    CScriptAssembler& Code() { return m_code; }
    // Offset of a label counted from the start of the code section.
    std::uint32_t CodeOffset(CScriptAssembler::Label label) const;

    std::vector<std::uint8_t> Build() const;

private:
    struct NameEntry {
        std::string text;
        std::uint32_t hash;
    };
    struct SymbolEntry {
        std::uint16_t name, slot, kind;
    };
    struct Pair {
        std::uint16_t a, b;
    };
    std::vector<NameEntry> m_names;
    std::vector<SymbolEntry> m_symbols;
    std::vector<Pair> m_imports;
    std::vector<Pair> m_builtins;
    std::vector<std::string> m_constants;
    std::vector<ScriptSlot> m_globals;
    std::vector<std::pair<std::uint16_t, CScriptAssembler::Label>> m_functionSlots;
    CScriptAssembler m_code;
};

// Emits the global function "fib" (n) at the current position of the code
// and yields its slot: the argument goes to a variable block, the way
// compiled code keeps a function's variables, the first call's result to a
// second block variable, and the second call's result is added above the
// mark the return pops.
std::uint16_t EmitFibFunction(CScriptImageBuilder& b);

// The engine's name hash, computed here on its own.
std::uint32_t ScriptNameHash(std::string_view text);

} // namespace testsupport
