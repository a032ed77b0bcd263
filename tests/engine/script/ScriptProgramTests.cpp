#include "ScriptTestVm.h"

#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace scripttest {
namespace {

CScriptImageBuilder SmallImage()
{
    CScriptImageBuilder b;
    b.Global("count", ScriptSlot::Integer(7));
    b.Global("ratio", ScriptSlot::Decimal(0.5f));
    b.Global("pelk::math::AbsF", ScriptSlot::HostFunction());
    b.Import("other::value", 1);
    b.numberLists[0] = {1, 2, 3};
    b.numberLists[2] = {0xffff};
    b.BuiltinSlot(1, 2);
    b.Constant("hello");
    b.Constant("");
    b.Code().Op(op::PushZero).Op(op::Yield);
    return b;
}

TEST(ScriptProgram, LoadKeepsEveryTableOfTheImage)
{
    ScriptTestVm vm;
    const ScriptProgram* const p = vm.Load(SmallImage().Build());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetGlobalCount(), 3);
    ASSERT_EQ(p->GetNames().Count(), 4u);
    ASSERT_EQ(p->GetSymbols().Count(), 3u);
    EXPECT_EQ(std::string(p->GetNames()[3].text), "other::value");
    EXPECT_EQ(p->GetNames()[3].hash, pelk::HashStringCombine32("other::value"));
    ASSERT_EQ(p->GetImports().Count(), 1u);
    EXPECT_EQ(p->GetImports()[0].resolved, kEmptyAddress);
    EXPECT_EQ(p->GetImports()[0].expectedKind, 1);
    EXPECT_EQ(p->GetOpenImports().Count(), 1u);
    ASSERT_EQ(p->GetNumberList(0).Count(), 3u);
    EXPECT_EQ(p->GetNumberList(0)[2], 3);
    EXPECT_EQ(p->GetNumberList(1).Count(), 0u);
    EXPECT_EQ(p->GetNumberList(2)[0], 0xffff);
    ASSERT_EQ(p->GetBuiltinSlots().Count(), 1u);
    EXPECT_EQ(p->GetBuiltinSlots()[0].slot, 2);
    ASSERT_EQ(p->GetConstants().Count(), 2u);
    EXPECT_EQ(std::string(p->GetConstants()[0].text), "hello");
    EXPECT_EQ(p->GetConstants()[0].length, 5);
    EXPECT_EQ(p->GetConstants()[1].length, 0);
    // Code offsets count from the start of the code section: word 53, the
    // count, three slots, then two instructions.
    EXPECT_EQ(p->GetCode().begin, 4u + 3 * 8);
    EXPECT_EQ(p->GetCode().end, 4u + 3 * 8 + 4);
    EXPECT_EQ(p->GetCode().pc, p->GetCode().begin);
    EXPECT_EQ(p->GetInitialValues().end - p->GetInitialValues().begin, 24u);
}

TEST(ScriptProgram, LoadsWithAndWithoutTheAlignmentByte)
{
    // Constants of length 1 and 2 shift the code size field by one byte, so
    // one of the two images needs the alignment byte.
    for (const char* text : {"a", "ab"}) {
        CScriptImageBuilder b;
        b.Global("x", ScriptSlot::Integer(-5));
        b.Constant(text);
        b.Code().Op(op::Yield);
        ScriptTestVm vm;
        const Instance i = vm.Start(b);
        ASSERT_NE(i.globals, nullptr) << text;
        EXPECT_EQ(static_cast<std::int32_t>(Global(i, 0).payload), -5) << text;
        EXPECT_TRUE(i.Thread().Run());
        EXPECT_TRUE(i.Thread().IsFinished()) << text;
    }
}

TEST(ScriptProgram, RefusesBrokenImages)
{
    CScriptImageBuilder stamp = SmallImage();
    stamp.stamp[3] = '2';
    CScriptImageBuilder word = SmallImage();
    word.codeWord = 52;
    CScriptImageBuilder builtin = SmallImage();
    builtin.BuiltinSlot(15, 0);
    CScriptImageBuilder symbol = SmallImage();
    symbol.Symbol(40, 0, 1);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
    };
    std::vector<Case> cases = {
        {"stamp differs in one character", stamp.Build()},
        {"code section without word 53", word.Build()},
        {"built-in index above 14", builtin.Build()},
        {"symbol naming no name", symbol.Build()},
    };
    // A name count far beyond the bytes that follow.
    std::vector<std::uint8_t> bigCount = SmallImage().Build();
    bigCount[25] = 0xff;
    bigCount[26] = 0xff;
    cases.push_back({"name count beyond the image", bigCount});
    // A name whose terminating byte is not zero.
    std::vector<std::uint8_t> unterminated = SmallImage().Build();
    unterminated[27 + 6 + 5] = 'x';
    cases.push_back({"unterminated name", unterminated});
    ScriptTestVm vm;
    for (const Case& c : cases)
        EXPECT_EQ(vm.Load(c.image), nullptr) << c.what;
    // Every truncation of a good image fails; the whole image loads.
    const std::vector<std::uint8_t> good = SmallImage().Build();
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_EQ(vm.Load({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)}), nullptr) << n;
    EXPECT_NE(vm.Load(good), nullptr);
}

TEST(ScriptProgram, SymbolIndexMaskAndLookups)
{
    struct Case {
        int symbols;
        std::uint32_t mask;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{4, 3}, Case{5, 7}, Case{9, 15}}) {
        CScriptImageBuilder b;
        for (int k = 0; k < c.symbols; ++k)
            b.Global("sym" + std::to_string(k), ScriptSlot::Integer(k));
        b.Code().Op(op::Yield);
        ScriptTestVm vm;
        const ScriptProgram* const p = vm.Load(b.Build());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetSymbolMask(), c.mask) << c.symbols;
        for (int k = 0; k < c.symbols; ++k) {
            const std::string name = "sym" + std::to_string(k);
            const ScriptSymbol* const s = p->FindSymbol(name, pelk::HashStringCombine32(name.c_str()));
            ASSERT_NE(s, nullptr) << name;
            EXPECT_EQ(s->slot, k);
        }
        EXPECT_EQ(p->FindSymbol("missing", pelk::HashStringCombine32("missing")), nullptr);
    }
}

TEST(ScriptProgram, NamesSharingAMaskedHashAreBothFound)
{
    CScriptImageBuilder b;
    // Three symbols: mask 3; hashes 4 and 8 both fall in bucket 0.
    b.Symbol(b.Name("zeta", 4), b.Slot(ScriptSlot::Integer(1)), 1);
    b.Symbol(b.Name("alpha", 8), b.Slot(ScriptSlot::Integer(2)), 1);
    b.Symbol(b.Name("alphabet", 0x0c), b.Slot(ScriptSlot::Integer(3)), 1);
    b.Symbol(b.Name("mid", 1), b.Slot(ScriptSlot::Integer(4)), 1);
    b.Code().Op(op::Yield);
    ScriptTestVm vm;
    const ScriptProgram* const p = vm.Load(b.Build());
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetSymbolMask(), 3u);
    struct Case {
        const char* name;
        std::uint32_t hash;
        int slot;  // -1: not found
    };
    const Case cases[] = {
        {"zeta", 4, 0}, {"alpha", 8, 1}, {"alphabet", 0x0c, 2}, {"mid", 1, 3},
        {"alpha", 0x10, 1},   // any hash of the same bucket finds it
        {"alpha", 1, -1},     // another bucket does not
        {"alph", 8, -1},      // a prefix is not the name
    };
    for (const Case& c : cases) {
        const ScriptSymbol* const s = p->FindSymbol(c.name, c.hash);
        if (c.slot < 0)
            EXPECT_EQ(s, nullptr) << c.name;
        else
            ASSERT_TRUE(s && s->slot == c.slot) << c.name;
    }
}

TEST(ScriptProgram, FindGlobalWantsKindOneAndASlotBelowTheCount)
{
    CScriptImageBuilder b;
    b.Global("ok", ScriptSlot::Integer(1));
    b.Symbol(b.Name("local"), 0, 2);
    b.Symbol(b.Name("beyond"), 5, 1);
    b.Code().Op(op::Yield);
    ScriptTestVm vm;
    const ScriptProgram* const p = vm.Load(b.Build());
    ASSERT_NE(p, nullptr);
    const ScriptGlobalLookup ok = p->FindGlobal("ok", pelk::HashStringCombine32("ok"));
    EXPECT_TRUE(ok.valid);
    EXPECT_EQ(ok.address, MakeAddress(0, 0));
    EXPECT_FALSE(p->FindGlobal("local", pelk::HashStringCombine32("local")).valid);
    EXPECT_FALSE(p->FindGlobal("beyond", pelk::HashStringCombine32("beyond")).valid);
    EXPECT_FALSE(p->FindGlobal("none", pelk::HashStringCombine32("none")).valid);
}

CScriptImageBuilder Exporting(const ScriptSlot& value)
{
    CScriptImageBuilder b;
    b.Global("target", ScriptSlot::Integer(42));
    b.Global("x", value);
    b.Code().Op(op::Yield);
    return b;
}

TEST(ScriptProgram, LinkMatchesTheExpectedKind)
{
    struct Case {
        ScriptSlot exported;
        std::uint16_t expected;
        bool links;
    };
    ScriptSlot function{0, 5, 0};
    const Case cases[] = {
        {ScriptSlot::Integer(1), 1, true},
        {ScriptSlot::Boolean(true), 2, true},
        {ScriptSlot::Decimal(1), 3, true},
        {ScriptSlot::String(0, 0), 4, true},
        {ScriptSlot::Integer(1), 3, false},
        {function, 6, true},              // a script function suits a function import
        {ScriptSlot::HostFunction(), 6, true},
        {function, 5, false},             // expected kind 5 never links
        {ScriptSlot::Array(0), 7, true},
        {ScriptSlot::Structure(0), 9, true},
        {ScriptSlot::Array(0), 9, false},
        {ScriptSlot::BoundRef2(0, 0), 1, true},  // followed to the integer
        {ScriptSlot::Integer(1), 0, false},
        {ScriptSlot::Integer(1), 8, false},
    };
    for (const Case& c : cases) {
        ScriptTestVm vm;
        const Instance exporter = vm.Start(Exporting(c.exported));
        CScriptImageBuilder importer;
        importer.Slot(ScriptSlot::Import(importer.Import("x", c.expected)));
        importer.Code().Op(op::Yield);
        ScriptProgram* const p = vm.Load(importer.Build());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Link(exporter.Thread()), c.links) << c.exported.kind << "/" << c.expected;
        if (c.links) {
            EXPECT_EQ(p->GetImports()[0].resolved, MakeAddress(2, 1));
            EXPECT_EQ(p->GetOpenImports().Count(), 0u);
        }
    }
}

TEST(ScriptProgram, APrebuiltHeaderKeepsItsTablesInTheCreatorsMemory)
{
    ScriptTestVm vm;
    const Instance exporter = vm.Start(Exporting(ScriptSlot::Integer(9)));
    CScriptImageBuilder importer;
    importer.Slot(ScriptSlot::Import(importer.Import("x", 1)));
    importer.Constant("hello");
    importer.Constant("world");
    importer.Code().Op(op::Yield);
    const std::vector<std::uint8_t> image = importer.Build();

    alignas(16) std::array<std::uint8_t, 1024> block{};
    ASSERT_LE(ScriptProgram::GetHeaderSize(4, 8), block.size());
    std::array<ScriptImport, 2> imports{};
    std::array<ScriptStringConstant, 2> constants{};
    ScriptProgram* const p = ScriptProgram::CreateInBlock(vm.Allocator(), vm.Builtins(), 4, 8, block.data(),
                                                          block.size(), imports.data(), 2, constants.data(), 2);
    ASSERT_EQ(static_cast<void*>(p), static_cast<void*>(block.data()));
    pelk::MemoryImageReader reader(image.data(), image.size());
    ASSERT_TRUE(p->Load(reader));
    EXPECT_EQ(p->GetImports().begin(), imports.data());
    EXPECT_EQ(p->GetConstants().begin(), constants.data());
    EXPECT_EQ(std::string(constants[1].text), "world");
    ASSERT_TRUE(p->Link(exporter.Thread()));
    EXPECT_EQ(imports[0].resolved, MakeAddress(2, 1));
    // Neither the block nor the tables go back to the allocator (a free of
    // them would be a bad free of stack memory).
    ScriptProgram::Destroy(p);
    EXPECT_EQ(imports[0].resolved, MakeAddress(2, 1));

    // An image with more constants than the creator's table holds fails.
    ScriptProgram* const q = ScriptProgram::CreateInBlock(vm.Allocator(), vm.Builtins(), 4, 8, block.data(),
                                                          block.size(), imports.data(), 2, constants.data(), 1);
    ASSERT_NE(q, nullptr);
    pelk::MemoryImageReader again(image.data(), image.size());
    EXPECT_FALSE(q->Load(again));
    ScriptProgram::Destroy(q);

    // A missing table, a misaligned or short block give no program.
    EXPECT_EQ(ScriptProgram::CreateInBlock(vm.Allocator(), nullptr, 4, 8, block.data(), block.size(), imports.data(),
                                           2, constants.data(), 2),
              nullptr);
    EXPECT_EQ(ScriptProgram::CreateInBlock(vm.Allocator(), vm.Builtins(), 4, 8, block.data() + 8, block.size() - 8,
                                           imports.data(), 2, constants.data(), 2),
              nullptr);
    EXPECT_EQ(ScriptProgram::CreateInBlock(vm.Allocator(), vm.Builtins(), 4, 8, block.data(),
                                           ScriptProgram::GetHeaderSize(4, 8) - 1, imports.data(), 2,
                                           constants.data(), 2),
              nullptr);
}

TEST(ScriptProgram, LinkLeavesUnknownNamesOpenAndRegistersAThreadOnce)
{
    ScriptTestVm vm;
    const Instance first = vm.Start(Exporting(ScriptSlot::Integer(5)));
    CScriptImageBuilder other;
    other.Global("y", ScriptSlot::Integer(6));
    other.Code().Op(op::Yield);
    const Instance second = vm.Start(other);
    CScriptImageBuilder importer;
    importer.Import("x", 1);
    importer.Import("y", 1);
    importer.Code().Op(op::Yield);
    ScriptProgram* const p = vm.Load(importer.Build());
    ASSERT_NE(p, nullptr);

    ASSERT_TRUE(p->Link(first.Thread()));
    EXPECT_EQ(p->GetImports()[0].resolved, MakeAddress(2, 1));
    EXPECT_EQ(p->GetImports()[1].resolved, kEmptyAddress);
    ASSERT_EQ(p->GetOpenImports().Count(), 1u);
    EXPECT_EQ(p->GetOpenImports()[0], 1);

    ASSERT_TRUE(p->Link(first.Thread()));
    EXPECT_EQ(p->GetModules().Count(), 1u);
    EXPECT_EQ(p->GetImports()[0].resolved, MakeAddress(2, 1));

    ASSERT_TRUE(p->Link(second.Thread()));
    EXPECT_EQ(p->GetModules().Count(), 2u);
    EXPECT_EQ(p->GetImports()[1].resolved, MakeAddress(3, 0));
    EXPECT_EQ(p->GetOpenImports().Count(), 0u);
    EXPECT_EQ(p->RegisterModule(second.Thread()), 3);

    // A thread that was never started cannot be linked.
    ScriptHostCall* const idle = vm.NewThread();
    EXPECT_FALSE(p->Link(idle->GetThread()));
}

// Module numbers seen inside a linked program are remapped: the importer
// reaches, through the exporter's bound reference to the exporter's own
// module 2, the third module's variable.
TEST(ScriptProgram, RemapCarriesModuleNumbersOfLinkedPrograms)
{
    ScriptTestVm vm;
    CScriptImageBuilder deepest;
    deepest.Global("deep", ScriptSlot::Integer(77));
    deepest.Code().Op(op::Yield);
    const Instance t2 = vm.Start(deepest);

    CScriptImageBuilder middle;
    middle.Global("ref", ScriptSlot::BoundRef(2, 0));  // module 2 of the middle program
    middle.Code().Op(op::Yield);
    const Instance t1 = vm.Start(middle);
    ASSERT_TRUE(t1.program->Link(t2.Thread()));

    CScriptImageBuilder top;
    const std::uint16_t slot = top.Slot(ScriptSlot::Import(top.Import("ref", 1)));
    top.Code().Op(op::FollowVarLoad, slot).Op(op::Yield);
    const Instance t0 = vm.Start(top);
    ASSERT_TRUE(t0.program->Link(t1.Thread()));
    ASSERT_EQ(t0.program->GetModules().Count(), 2u);
    EXPECT_EQ(t0.program->GetModules()[1].thread, &t2.Thread());
    ASSERT_EQ(t0.program->GetRemap().Count(), 1u);
    EXPECT_EQ(t0.program->GetRemap()[0], 3);

    ASSERT_TRUE(t0.Thread().Run());
    ASSERT_EQ(Values(t0).Count(), 1u);
    EXPECT_EQ(IntAt(t0, 0), 77);
}

TEST(ScriptProgram, AFullModuleTableFailsTheRegistrationAndTheLink)
{
    ScriptTestVm vm;
    CScriptImageBuilder leaf;
    leaf.Global("x", ScriptSlot::Integer(1));
    leaf.Code().Op(op::Yield);
    const Instance a = vm.Start(leaf);
    const Instance b = vm.Start(leaf);
    const Instance withModule = vm.Start(leaf);
    ASSERT_TRUE(withModule.program->Link(a.Thread()));

    CScriptImageBuilder importer;
    importer.Import("x", 1);
    importer.Code().Op(op::Yield);
    // One module entry, in the program's own block.
    ScriptProgram* const p = vm.Load(importer.Build(), false, 1, 4);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Link(a.Thread()));
    EXPECT_EQ(p->RegisterModule(b.Thread()), kNoModule);
    EXPECT_FALSE(p->Link(b.Thread()));

    // A thread whose program brings a module of its own needs two entries.
    ScriptProgram* const q = vm.Load(importer.Build(), false, 1, 4);
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(q->Link(withModule.Thread()));
    EXPECT_EQ(q->GetImports()[0].resolved, kEmptyAddress);
}

TEST(ScriptAuxTable, LoadsAndFindsRecordsAndNames)
{
    testsupport::CByteBuilder b;
    b.U16(1).U16(3).U32(testsupport::ScriptNameHash("one")).CString("one");
    b.U32(3);
    for (const std::uint32_t key : {0x100u, 0x204u, 0x30u})
        b.U32(key).U16(static_cast<std::uint16_t>(key)).U16(7);
    b.U16(2);
    for (const char* name : {"beta", "alpha"})
        b.U16(static_cast<std::uint16_t>(std::string(name).size())).U32(testsupport::ScriptNameHash(name)).CString(name);
    const std::vector<std::uint8_t> bytes = b.Take();

    ScriptTestVm vm;
    pelk::MemoryImageReader reader(bytes.data(), bytes.size());
    ScriptAuxTable* const t = ScriptAuxTable::Load(vm.Allocator(), reader);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->GetFirstNames()[0]), "one");
    for (const std::uint32_t key : {0x100u, 0x204u, 0x30u}) {
        const ScriptAuxTable::Record* const r = t->FindRecord(key);
        ASSERT_NE(r, nullptr) << key;
        EXPECT_EQ(r->first, static_cast<std::uint16_t>(key));
        EXPECT_EQ(r->second, 7);
    }
    EXPECT_EQ(t->FindRecord(0x104), nullptr);
    ASSERT_NE(t->FindName("alpha", testsupport::ScriptNameHash("alpha")), nullptr);
    ASSERT_NE(t->FindName("beta", testsupport::ScriptNameHash("beta")), nullptr);
    EXPECT_EQ(t->FindName("gamma", testsupport::ScriptNameHash("gamma")), nullptr);
    ScriptAuxTable::Destroy(t);

    for (std::size_t n = 0; n < bytes.size(); ++n) {
        pelk::MemoryImageReader cut(bytes.data(), n);
        EXPECT_EQ(ScriptAuxTable::Load(vm.Allocator(), cut), nullptr) << n;
    }
}

} // namespace
} // namespace scripttest

namespace scripttest {
namespace {

// A call through an import runs the linked module's code: its string
// constants are its own (module 2 of the caller's numbering), and the return
// comes back to the caller's segment.
TEST(ScriptProgram, CallsIntoALinkedModuleUseThatModulesCodeAndConstants)
{
    ScriptTestVm vm;
    CScriptImageBuilder library;
    library.Constant("from the library");
    auto& lib = library.Code();
    const auto greet = lib.NewLabel();
    library.Global("pad", ScriptSlot::Integer(0));
    library.Function("greet", greet);
    lib.Op(op::Yield).Bind(greet).Op(op::PushString, 0).Op(op::Return);
    const Instance l = vm.Start(library);

    CScriptImageBuilder main;
    main.Constant("from main");
    const std::uint16_t f = main.Slot(ScriptSlot::Import(main.Import("greet", 6)));
    main.Code().Op(op::Mark).Op(op::Call, f).Op(op::PushString, 0).Op(op::Yield);
    const Instance m = vm.Start(main);
    ASSERT_TRUE(m.program->Link(l.Thread()));
    ASSERT_TRUE(m.Thread().Run());
    ASSERT_EQ(Values(m).Count(), 2u);
    EXPECT_EQ(Values(m)[0].payload, Pack16(2, 0));
    EXPECT_EQ(Values(m)[1].payload, Pack16(0, 0));
    const char* texts[2] = {};
    for (std::uint32_t k = 0; k < 2; ++k) {
        ScriptValue v;
        ASSERT_TRUE(ToHostValue(m.Thread(), Values(m)[k], v));
        ASSERT_TRUE(GetScriptReference(v, texts[k]));
    }
    EXPECT_STREQ(texts[0], "from the library");
    EXPECT_STREQ(texts[1], "from main");
    EXPECT_EQ(m.Thread().GetRegisters().frames.Count(), 1u);
    EXPECT_EQ(m.Thread().GetCurrentModule(), 0);
}

} // namespace
} // namespace scripttest
