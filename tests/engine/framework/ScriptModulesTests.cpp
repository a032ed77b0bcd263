#include "engine/framework/script/ScriptModules.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

std::vector<std::uint8_t> Stamped(const std::string& stamp, std::uint8_t nLength)
{
    std::vector<std::uint8_t> bytes{nLength};
    bytes.insert(bytes.end(), stamp.begin(), stamp.end());
    return bytes;
}

class ScriptModulesTest : public ::testing::Test {
protected:
    ScriptModulesTest() { m_allocator.Init(1 << 20, 4); }
    vexa::CMallocMemoryAllocator m_allocator;
};

TEST_F(ScriptModulesTest, TheModuleReaderReadsItsViewAndFreesItselfWithItsAllocator)
{
    const std::uint8_t data[] = {1, 2, 3, 4, 5, 6, 7};
    ScriptModuleReader* pReader = CreateScriptModuleReader(&m_allocator, data, sizeof data);
    ASSERT_NE(pReader, nullptr);
    std::uint32_t nWord = 0;
    EXPECT_TRUE(ReadScriptBytes(*pReader, &nWord, 4));
    EXPECT_EQ(nWord, 0x04030201u);
    EXPECT_EQ(pReader->GetLastSize(), 4u);
    EXPECT_FALSE(ReadScriptBytes(*pReader, &nWord, 3)) << "only 1, 2 or 4 bytes";
    EXPECT_FALSE(pReader->Read(&nWord, 4)) << "three bytes remain";
    EXPECT_EQ(pReader->GetConsumed(), 4u) << "a failed read moves nothing";
    EXPECT_TRUE(pReader->Skip(2));
    EXPECT_EQ(pReader->GetLastSize(), 2u);
    EXPECT_EQ(pReader->GetRemaining(), 1u);
    EXPECT_EQ(GetReaderView(*pReader).m_pData, data);
    EXPECT_EQ(GetReaderView(*pReader).m_nSize, sizeof data);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 2);
    DeleteWithOwnAllocator(pReader);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);

    vexa::CMallocMemoryAllocator tiny;
    tiny.Init(vexa::CMallocMemoryAllocator::kChargedHeaderSize * 2 + sizeof(ScriptModuleReader), 4);
    EXPECT_EQ(CreateScriptModuleReader(&tiny, data, sizeof data), nullptr) << "room for the reader only";
    EXPECT_EQ(tiny.GetUsedBlockCount(), 0) << "the reader is freed again";
}

TEST_F(ScriptModulesTest, OnlyTheExactVersionStampIsAccepted)
{
    const std::string stamp(ProgramVersionStamp);
    std::string oneOff = stamp;
    oneOff[5] = '5';
    struct Case {
        const char* pszWhat;
        std::vector<std::uint8_t> bytes;
        bool bAccepted;
    };
    const Case cases[] = {
        {"the stamp", Stamped(stamp, static_cast<std::uint8_t>(stamp.size())), true},
        {"one character differs", Stamped(oneOff, static_cast<std::uint8_t>(stamp.size())), false},
        {"a shorter text", Stamped(stamp.substr(0, 20), 20), false},
        {"a length above 128", Stamped(std::string(129, 'x'), 129), false},
        {"the text cut short", Stamped(stamp.substr(0, 10), static_cast<std::uint8_t>(stamp.size())), false},
    };
    ScriptAllocatorCell* pCell = MakeAllocatorCell(&m_allocator);
    ASSERT_NE(pCell, nullptr);
    for (const Case& c : cases) {
        ScriptModuleReader* pReader = CreateScriptModuleReader(&m_allocator, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(CheckScriptModuleVersion(pCell, *pReader), c.bAccepted) << c.pszWhat;
        DeleteWithOwnAllocator(pReader);
        EXPECT_EQ(m_allocator.GetUsedBlockCount(), 1) << "the text buffer is freed in every case";
    }
    FreeAllocatorCell(pCell);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
}

// A machine that records what the helpers ask of it.
struct SFakeMachine {
    int m_nPrograms = 0, m_nContexts = 0, m_nFrames = 0;
    bool m_bRefuseProgram = false, m_bRefuseClone = false, m_bRefuseFrame = false;
    std::uint64_t m_nUserWord = 0;
    bool m_bProgramFlag = false;
    std::uint32_t m_nParameterWord = 0, m_nStackWord = 0;
    void* m_pUserData = nullptr;
    ScriptContextCell* m_pAttachedCell = nullptr;
    ScriptNativeFunction m_bound;
};
SFakeMachine g_machine;
int g_programStorage, g_contextStorage, g_frameStorage;

ScriptMachineHooks MakeFakeHooks()
{
    ScriptMachineHooks hooks;
    hooks.m_pCreateProgram = [](vexa::IMemoryAllocator*, std::uint64_t nUserWord, bool bFlag) -> void* {
        g_machine.m_nUserWord = nUserWord;
        g_machine.m_bProgramFlag = bFlag;
        if (g_machine.m_bRefuseProgram) return nullptr;
        ++g_machine.m_nPrograms;
        return &g_programStorage;
    };
    hooks.m_pDestroyProgram = [](void*) { --g_machine.m_nPrograms; };
    hooks.m_pLoadModuleBody = [](void*, IScriptReader& reader) { return reader.GetRemaining() == 0; };
    hooks.m_pCreateContext = [](void*, const ScriptContextOptions&, std::uint32_t nWord, bool) -> void* {
        g_machine.m_nParameterWord = nWord;
        ++g_machine.m_nContexts;
        return &g_contextStorage;
    };
    hooks.m_pCloneContext = [](void*, const ScriptContextOptions& options) -> void* {
        g_machine.m_nStackWord = options.m_nStackWord;
        if (g_machine.m_bRefuseClone) return nullptr;
        ++g_machine.m_nContexts;
        return &g_contextStorage;
    };
    hooks.m_pDestroyContext = [](void*) { --g_machine.m_nContexts; };
    hooks.m_pCreateCallFrame = [](const ScriptCallFrameOptions& options) -> void* {
        EXPECT_EQ(options.m_nSize, 140u);
        if (g_machine.m_bRefuseFrame) return nullptr;
        ++g_machine.m_nFrames;
        return &g_frameStorage;
    };
    hooks.m_pAttachProgramContext = [](void*, ScriptProgramHolder*, ScriptContextCell* pCell) {
        g_machine.m_pAttachedCell = pCell;
        return true;
    };
    hooks.m_pSetCallUserData = [](void*, void* pObject) { g_machine.m_pUserData = pObject; };
    hooks.m_pAttachNativeFunction = [](void*, const ScriptNativeFunction& function) {
        g_machine.m_bound = function;
        return true;
    };
    return hooks;
}

class ScriptHoldersTest : public ScriptModulesTest {
protected:
    ScriptHoldersTest()
    {
        g_machine = SFakeMachine{};
        SetScriptMachineHooks(&m_hooks);
    }
    ~ScriptHoldersTest() override { SetScriptMachineHooks(nullptr); }
    ScriptMachineHooks m_hooks = MakeFakeHooks();
};

TEST_F(ScriptHoldersTest, WithoutAMachineNothingIsMade)
{
    SetScriptMachineHooks(nullptr);
    EXPECT_EQ(CreateScriptProgramHolder(&m_allocator, {}), nullptr);
    ScriptProgramHolder holder{&m_allocator, &g_programStorage};
    ScriptContextCell cell;
    EXPECT_FALSE(CreateScriptContext(cell, {&m_allocator, &holder}));
    EXPECT_TRUE(BindHostFunction(nullptr, "a::b", 1, &g_frameStorage)) << "nothing to bind";
    EXPECT_FALSE(BindHostFunction(&g_frameStorage, "a::b", 1, &g_frameStorage));
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
}

TEST_F(ScriptHoldersTest, AProgramHolderOwnsItsProgram)
{
    g_machine.m_bRefuseProgram = true;
    EXPECT_EQ(CreateScriptProgramHolder(&m_allocator, {nullptr, 9, 1}), nullptr);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0) << "the holder is freed when the program cannot be made";
    g_machine.m_bRefuseProgram = false;
    ScriptProgramHolder* pHolder = CreateScriptProgramHolder(&m_allocator, {nullptr, 9, 1});
    ASSERT_NE(pHolder, nullptr);
    EXPECT_EQ(g_machine.m_nUserWord, 9u);
    EXPECT_TRUE(g_machine.m_bProgramFlag);
    ScriptModuleReader* pReader = CreateScriptModuleReader(&m_allocator, "", 0);
    EXPECT_TRUE(LoadScriptModule(pHolder, *pReader));
    DeleteWithOwnAllocator(pReader);
    ScriptFunctionHandle ref;
    EXPECT_FALSE(FindScriptProgramFunction(pHolder, ref, "f", 1))
        << "the machine has no such operation installed";
    DestroyScriptProgramHolder(pHolder);
    EXPECT_EQ(g_machine.m_nPrograms, 0);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
}

TEST_F(ScriptHoldersTest, ContextsAreMadeOncePerCellAndClonedFromAFullTemplate)
{
    ScriptProgramHolder holder{&m_allocator, &g_programStorage};
    ScriptContextCell cell;
    EXPECT_FALSE(CreateScriptContext(cell, {&m_allocator, nullptr})) << "no program";
    ASSERT_TRUE(CreateScriptContext(cell, {&m_allocator, &holder}));
    EXPECT_EQ(g_machine.m_nParameterWord, 0x0401u);
    EXPECT_FALSE(CreateScriptContext(cell, {&m_allocator, &holder})) << "the cell is taken";
    ScriptContextCell empty, copy;
    EXPECT_FALSE(CloneScriptContext(empty, copy, {}));
    EXPECT_TRUE(CloneScriptContext(cell, copy, {}));
    DestroyScriptContext(copy);
    DestroyScriptContext(cell);
    EXPECT_EQ(cell.m_pContext, nullptr);
    EXPECT_EQ(g_machine.m_nContexts, 0);
}

TEST_F(ScriptHoldersTest, AnInvocationIsACallFrameOverAContextCopyAndLeavesNothingWhenAStepFails)
{
    ScriptProgramHolder holder{&m_allocator, &g_programStorage};
    ScriptContextCell templateCell{&g_contextStorage};
    const std::uint8_t options[5] = {1, 2, 3, 4, 5};
    int userData = 0;
    struct Case {
        const char* pszWhat;
        bool bRefuseClone;
        bool bRefuseFrame;
        bool bMade;
    };
    const Case cases[] = {
        {"the context cannot be copied", true, false, false},
        {"the frame cannot be made", false, true, false},
        {"both made", false, false, true},
    };
    for (const Case& c : cases) {
        g_machine.m_bRefuseClone = c.bRefuseClone;
        g_machine.m_bRefuseFrame = c.bRefuseFrame;
        ScriptInvocationOwner owner{&m_allocator, {}};
        void* pOut = &userData;
        void* pFrame =
            CreateScriptInvocation(owner, nullptr, templateCell, options, 3, &holder, &userData, &pOut);
        EXPECT_EQ(pFrame != nullptr, c.bMade) << c.pszWhat;
        EXPECT_EQ(pOut, pFrame) << c.pszWhat;
        EXPECT_EQ(g_machine.m_nContexts, c.bMade ? 1 : 0) << c.pszWhat;
        EXPECT_EQ(g_machine.m_nFrames, c.bMade ? 1 : 0) << c.pszWhat;
        EXPECT_EQ(g_machine.m_nStackWord, 0x300u) << c.pszWhat;
    }
    EXPECT_EQ(g_machine.m_pUserData, &userData);
    EXPECT_NE(g_machine.m_pAttachedCell, nullptr);

    EXPECT_TRUE(BindHostFunction(&userData, "math::abs", 0x1234u, &g_frameStorage));
    EXPECT_EQ(g_machine.m_bound.m_nBindingKind, 2u);
    EXPECT_STREQ(g_machine.m_bound.m_pszName, "math::abs");
    EXPECT_EQ(g_machine.m_bound.m_nScriptNameHash, 0x1234u);
    EXPECT_EQ(g_machine.m_bound.m_nFunctionIndex, 0xffffu);
}

} // namespace
} // namespace pelk
