#include "tests/support/ScriptImageWriter.h"

#include "tests/support/ByteBuilder.h"

#include <bit>
#include <stdexcept>

namespace testsupport {

ScriptSlot ScriptSlot::Decimal(float v) { return {std::bit_cast<std::uint32_t>(v), 3, 0}; }

std::uint32_t ScriptNameHash(std::string_view text)
{
    std::uint32_t h = 0;
    for (const char c : text)
        h ^= static_cast<std::uint32_t>(static_cast<std::int8_t>(c)) + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

CScriptAssembler::Label CScriptAssembler::NewLabel()
{
    m_labels.push_back(UINT32_MAX);
    return static_cast<Label>(m_labels.size() - 1);
}

CScriptAssembler& CScriptAssembler::Bind(Label label)
{
    m_labels.at(label) = Position();
    return *this;
}

CScriptAssembler& CScriptAssembler::U16(std::uint16_t v)
{
    m_code.push_back(static_cast<std::uint8_t>(v));
    m_code.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

CScriptAssembler& CScriptAssembler::U32(std::uint32_t v)
{
    return U16(static_cast<std::uint16_t>(v)).U16(static_cast<std::uint16_t>(v >> 16));
}

CScriptAssembler& CScriptAssembler::F32(float v) { return U32(std::bit_cast<std::uint32_t>(v)); }

CScriptAssembler& CScriptAssembler::Slot(const ScriptSlot& slot)
{
    return U32(slot.payload).U16(slot.kind).U16(slot.extra);
}

CScriptAssembler& CScriptAssembler::PushInts(const std::vector<std::int32_t>& values)
{
    Op(op::PushIntegers, static_cast<std::uint16_t>(values.size()));
    for (const std::int32_t v : values)
        U32(static_cast<std::uint32_t>(v));
    return *this;
}

CScriptAssembler& CScriptAssembler::PushDecs(const std::vector<float>& values)
{
    Op(op::PushDecimals, static_cast<std::uint16_t>(values.size()));
    for (const float v : values)
        F32(v);
    return *this;
}

CScriptAssembler& CScriptAssembler::DeclareBlock(const std::vector<ScriptSlot>& slots)
{
    Op(op::DeclareBlock, static_cast<std::uint16_t>(slots.size()));
    for (const ScriptSlot& s : slots)
        Slot(s);
    return *this;
}

CScriptAssembler& CScriptAssembler::Branch(std::uint16_t opcode, Label target)
{
    Op(opcode);
    m_fixups.push_back({m_code.size(), target, false});
    return U32(0);
}

CScriptAssembler& CScriptAssembler::JumpBack(Label target)
{
    Op(op::JumpBack);
    m_fixups.push_back({m_code.size(), target, true});
    return U32(0);
}

std::vector<std::uint8_t> CScriptAssembler::Finish() const
{
    std::vector<std::uint8_t> code = m_code;
    for (const Fixup& f : m_fixups) {
        const std::uint32_t target = m_labels.at(f.target);
        if (target == UINT32_MAX)
            throw std::logic_error("script label used but never bound");
        const auto after = static_cast<std::int64_t>(f.at + 4);
        const auto offset = static_cast<std::uint32_t>(f.back ? after - target : target - after);
        for (int k = 0; k < 4; ++k)
            code[f.at + k] = static_cast<std::uint8_t>(offset >> (8 * k));
    }
    return code;
}

std::uint16_t CScriptImageBuilder::Name(std::string_view text, std::optional<std::uint32_t> hash)
{
    m_names.push_back({std::string(text), hash ? *hash : ScriptNameHash(text)});
    return static_cast<std::uint16_t>(m_names.size() - 1);
}

std::uint16_t CScriptImageBuilder::Slot(const ScriptSlot& value)
{
    m_globals.push_back(value);
    return static_cast<std::uint16_t>(m_globals.size() - 1);
}

std::uint16_t CScriptImageBuilder::Global(std::string_view name, const ScriptSlot& value)
{
    const std::uint16_t slot = Slot(value);
    Symbol(Name(name), slot, 1);
    return slot;
}

std::uint16_t CScriptImageBuilder::Function(std::string_view name, CScriptAssembler::Label entry)
{
    const std::uint16_t slot = Global(name, ScriptSlot{0, 5, 0});
    m_functionSlots.emplace_back(slot, entry);
    return slot;
}

void CScriptImageBuilder::Symbol(std::uint16_t name, std::uint16_t slot, std::uint16_t kind)
{
    m_symbols.push_back({name, slot, kind});
}

std::uint16_t CScriptImageBuilder::Import(std::string_view name, std::uint16_t expectedKind)
{
    m_imports.push_back({Name(name), expectedKind});
    return static_cast<std::uint16_t>(m_imports.size() - 1);
}

void CScriptImageBuilder::BuiltinSlot(std::uint16_t builtin, std::uint16_t slot) { m_builtins.push_back({builtin, slot}); }

std::uint16_t CScriptImageBuilder::Constant(std::string_view text)
{
    m_constants.emplace_back(text);
    return static_cast<std::uint16_t>(m_constants.size() - 1);
}

std::uint32_t CScriptImageBuilder::CodeOffset(CScriptAssembler::Label label) const
{
    return 4 + 8 * static_cast<std::uint32_t>(m_globals.size()) + m_code.LabelPosition(label);
}

std::vector<std::uint8_t> CScriptImageBuilder::Build() const
{
    CByteBuilder b;
    b.U8(static_cast<std::uint8_t>(stamp.size())).Bytes(stamp);
    b.U16(static_cast<std::uint16_t>(m_names.size()));
    for (const NameEntry& n : m_names)
        b.U16(static_cast<std::uint16_t>(n.text.size())).U32(n.hash).CString(n.text);
    b.U16(static_cast<std::uint16_t>(m_symbols.size()));
    for (const SymbolEntry& s : m_symbols)
        b.U16(s.name).U16(s.slot).U16(s.kind);
    b.U16(static_cast<std::uint16_t>(m_imports.size()));
    for (const Pair& p : m_imports)
        b.U16(p.a).U16(p.b);
    for (const auto& list : numberLists) {
        b.U16(static_cast<std::uint16_t>(list.size()));
        for (const std::uint16_t n : list)
            b.U16(n);
    }
    b.U16(static_cast<std::uint16_t>(m_builtins.size()));
    for (const Pair& p : m_builtins)
        b.U16(p.a).U16(p.b);
    b.U16(static_cast<std::uint16_t>(m_constants.size()));
    for (const std::string& c : m_constants)
        b.U16(static_cast<std::uint16_t>(c.size())).CString(c);

    std::vector<ScriptSlot> globals = m_globals;
    for (const auto& [slot, label] : m_functionSlots)
        globals[slot].payload = CodeOffset(label);
    const std::vector<std::uint8_t> code = m_code.Finish();
    const auto codeSize = static_cast<std::uint32_t>(4 + 8 * globals.size() + code.size());
    b.U32(codeSize);
    if (b.Size() % 2 != 0)
        b.U8(0xcc);
    b.U16(codeWord).U16(static_cast<std::uint16_t>(globals.size()));
    for (const ScriptSlot& s : globals)
        b.U32(s.payload).U16(s.kind).U16(s.extra);
    b.Bytes(code);
    return b.Take();
}

std::uint16_t EmitFibFunction(CScriptImageBuilder& b)
{
    auto& code = b.Code();
    const auto entry = code.NewLabel();
    const auto recurse = code.NewLabel();
    const std::uint16_t fib = b.Function("fib", entry);
    code.Bind(entry).DeclareBlock({ScriptSlot::Integer(0), ScriptSlot::Integer(0)});
    code.Op(op::PushBlockRef, 1, 0).Op(op::Assign);
    code.Op(op::LoadBlock, 1, 0).PushInt(2).Op(op::Less).Branch(op::JumpIfFalse, recurse);
    code.Op(op::Mark).Op(op::LoadBlock, 1, 0).Op(op::ReturnBlocks);
    code.Bind(recurse);
    code.Op(op::Mark).Op(op::LoadBlock, 1, 0).Op(op::PushOne).Op(op::Subtract).Op(op::ScriptCall, fib);
    code.Op(op::PushBlockRef, 1, 1).Op(op::Assign);
    code.Op(op::Mark).Op(op::LoadBlock, 1, 0).PushInt(2).Op(op::Subtract).Op(op::ScriptCall, fib);
    code.Op(op::LoadBlock, 1, 1).Op(op::Add).Op(op::ReturnBlocks);
    return fib;
}

} // namespace testsupport
