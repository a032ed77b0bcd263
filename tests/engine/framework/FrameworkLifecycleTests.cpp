#include "engine/framework/FrameworkLifecycle.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ResourceFileTypes.h"
#include "engine/framework/ResourcePackages.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/LockedAllocators.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/HeadlessRenderer.h"
#include "tools/datawriters/ObjectDatabaseWriter.h"
#include "tools/datawriters/ResourcePackageWriter.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestObjectType.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

constexpr std::uint32_t kLampType = 0x7101;

FrameworkContextSettings Settings(vexa::IMemoryAllocator* pAllocator, IRenderer* pRenderer)
{
    FrameworkContextSettings settings;
    settings.m_pAllocatorA = pAllocator;
    settings.m_pAllocatorB = pAllocator;
    settings.m_pRenderer = pRenderer;
    settings.m_nNameCapacity = 64;
    return settings;
}

TEST(FrameworkLifecycle, TheContextIsSetUpFromItsSwitches)
{
    testsupport::CCountingAllocator allocator;
    testsupport::CHeadlessRenderer renderer;
    CFrameworkContext context(nullptr);
    FrameworkContextSettings settings = Settings(&allocator, &renderer);
    settings.m_bHeaderChecksOff = true;
    settings.m_bNameLookups = true;
    context.StateWord().store(0xffff);
    ASSERT_TRUE(ConstructFrameworkContext(&context, settings));
    EXPECT_EQ(context.StateWord().load(), 0u);
    EXPECT_EQ(context.ModeWord().load(), kContextModeKeepPropertyTables | kContextModeSkipDatabaseHeaderCheck |
                                             kContextModeFetchOptionalNames);
    EXPECT_EQ(context.Frames().m_nFrame, 2u);
    EXPECT_EQ(context.Frames().m_nLastCommitted, 1u);
    EXPECT_EQ(context.Frames().m_nDisplayed, 0u);
    EXPECT_EQ(context.Frames().m_nCommitInterval, 1u);
    EXPECT_NE(context.NameTree(), nullptr);
    EXPECT_EQ(context.GetRenderer(), &renderer);

    // An open registration is closed on the way out, and the name tree goes.
    ASSERT_TRUE(BeginTypeRegistration(&context, 4));
    DestroyFrameworkContext(&context);
    EXPECT_EQ(context.StateWord().load() & kContextStateTypeRegistrationOpen, 0u);
    EXPECT_EQ(context.NameTree(), nullptr);
    EXPECT_EQ(renderer.m_log, std::vector<std::string>{"flush 1"});
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);

    testsupport::CCountingAllocator refusing;
    refusing.FailAfter(0);
    EXPECT_FALSE(ConstructFrameworkContext(&context, Settings(&refusing, &renderer))) << "no room for the name tree";
}

// A package of three object database files, brought up through the guarded
// package steps, whose scene databases are pushed with real loading and
// popped by the context's end.
class FrameworkPackagesTest : public ::testing::Test {
protected:
    FrameworkPackagesTest() : m_context(m_engine.GetEngineContext()) { m_allocator.Init(1 << 22, 4); }
    void SetUp() override
    {
        ASSERT_TRUE(m_engine.IsReady());
        ASSERT_TRUE(ConstructFrameworkContext(&m_context, Settings(&m_allocator, &m_renderer)));
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 8));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kLampType, &m_lamps));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kSceneDatabaseTypeHash, GetSceneDatabaseTypeInfo()));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kObjectDatabaseFileTypeHash, &ObjectDatabaseFileTypeInfo()));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        std::vector<datawriters::ResourceEntryDraft> entries;
        for (std::uint32_t i = 0; i < 3; ++i) {
            datawriters::ResourceEntryDraft entry;
            entry.m_nKeyHash = 0xa00 + i;
            entry.m_nTypeHash = kObjectDatabaseFileTypeHash;
            entry.m_parameters = {{1, 1, kObjectDatabaseFlagHash, {0}}}; // objects made at once
            const std::vector<std::uint8_t> image = datawriters::WriteObjectDatabaseFile(
                {datawriters::InstanceEntry(0x10 + i, kLampType), datawriters::InstanceEntry(0x20 + i, kLampType)});
            entry.m_payload.assign(image.begin(), image.end());
            entry.m_nCreationWord = image.size();
            entries.push_back(entry);
        }
        const std::vector<std::uint8_t> package = datawriters::BuildResourcePackage(entries);
        m_folder.WriteFile("scene.rdb", std::vector<unsigned char>(package.begin(), package.end()));
    }

    testsupport::CTempFolder m_folder;
    testsupport::CEngineFixture m_engine{m_folder.Path()};
    // Locked: the scheduler thread frees unloaded files through it while the
    // main thread frees records.
    vexa::CContextLockedMallocAllocator m_allocator;
    testsupport::CHeadlessRenderer m_renderer;
    CFrameworkContext m_context;
    testsupport::CTestObjectType m_lamps{kLampType, "Lamp"};
};

TEST_F(FrameworkPackagesTest, PackagesComeUpInOrderAndTheEndPopsEveryScene)
{
    EXPECT_FALSE(AddResourcePackage(&m_context, "scene.rdb", 0, vexa::kFileDefaultPriority)) << "not begun";
    EXPECT_FALSE(OpenResourcePackages(&m_context, 0x10000)) << "not begun";
    m_context.StateWord().fetch_or(kContextStateRunLoopStarted);
    EXPECT_FALSE(BeginResourcePackages(&m_context, 1, nullptr, nullptr, 0)) << "the run loop runs";
    m_context.StateWord().fetch_and(~kContextStateRunLoopStarted);
    ASSERT_TRUE(BeginResourcePackages(&m_context, 1, nullptr, nullptr, 0));
    EXPECT_FALSE(BeginResourcePackages(&m_context, 1, nullptr, nullptr, 0)) << "already registering";
    ASSERT_TRUE(AddResourcePackage(&m_context, "scene.rdb", 0, vexa::kFileDefaultPriority));
    ASSERT_TRUE(OpenResourcePackages(&m_context, 0x10000));
    EXPECT_EQ(m_context.StateWord().load() & kContextStatePackagesRegistering, 0u);
    EXPECT_FALSE(AddResourcePackage(&m_context, "scene.rdb", 0, vexa::kFileDefaultPriority)) << "opened";
    EXPECT_FALSE(BeginResourcePackages(&m_context, 1, nullptr, nullptr, 0)) << "the table holds a package";

    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(PushSceneDatabaseObject(&m_context, nullptr, 0xa00 + i, false, false)) << i;
        while (!StepPendingSceneDatabaseBuild(&m_context, nullptr)) {
        }
    }
    EXPECT_EQ(m_context.StateWord().load() & kContextStateSceneDepthMask, 3u);
    EXPECT_EQ(m_lamps.Live(), 6) << "the files were loaded by the scheduler and every object made";
    ObjectSlot* const pSlot = AcquireObjectByNameHash(&m_context, nullptr, 0x21);
    ASSERT_NE(pSlot, nullptr);
    EXPECT_NE(GetSlotObject(pSlot), nullptr);
    ReleaseAcquiredObject(pSlot, nullptr, &m_context);

    m_renderer.m_log.clear();
    DestroyFrameworkContext(&m_context);
    EXPECT_EQ(m_lamps.Live(), 0) << "all three scene databases were popped";
    EXPECT_EQ(m_context.StateWord().load() & kContextStateSceneDepthMask, 0u);
    // Each pop flushes the renderer, and so does every wait step of the
    // resource table's close (how many there are depends on the scheduler's
    // timing); the last flush is the end's own.
    ASSERT_FALSE(m_renderer.m_log.empty());
    EXPECT_EQ(m_renderer.m_log.back(), "flush 1");
    EXPECT_GE(std::count(m_renderer.m_log.begin(), m_renderer.m_log.end(), std::string("flush 0")), 3);
    EXPECT_EQ(std::count(m_renderer.m_log.begin(), m_renderer.m_log.end(), std::string("flush 0")) + 1,
              static_cast<std::ptrdiff_t>(m_renderer.m_log.size()));
    EXPECT_EQ(m_context.Resources().m_pScheduler, nullptr) << "the table is closed";
}

} // namespace
} // namespace pelk
