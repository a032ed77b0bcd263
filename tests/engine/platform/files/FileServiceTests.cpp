#include "engine/platform/files/FileBlockCache.h"
#include "engine/platform/files/FileDevice.h"
#include "host/Error.h"
#include "host/FileFaults.h"
#include "tests/engine/platform/files/FileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace vexa;
using filetest::CScriptedFile;
using filetest::CTestService;
using filetest::CWorkerGate;
using filetest::kAllDevices;
using filetest::MakeConfig;
using filetest::WaitUntilDone;

constexpr std::uint32_t kRead = kFileAccessRead;
constexpr std::uint32_t kWrite = kFileAccessWrite;
constexpr std::uint32_t kReadWrite = kFileAccessRead | kFileAccessWrite;

std::string Digits(std::size_t count)
{
    std::string text(count, '0');
    for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char>('0' + i % 10);
    return text;
}

// A service in drive mode with host paths, X: (fixed) current and D: (disc).
class FileServiceTest : public filetest::CDriveFixture {
protected:
    void SetUp() override
    {
        CDriveFixture::SetUp();
        MakeService(MakeConfig(kAllDevices | kFileServiceHostPaths));
        ASSERT_EQ(Service().AddMount(u"X:", u"X:"), kFileOk);
        ASSERT_EQ(Service().AddMount(u"D:", u"D:"), kFileOk);
    }

    void MakeService(const FileServiceConfig& config)
    {
        m_pService.reset();
        m_pService = std::make_unique<CTestService>(config);
        ASSERT_EQ(m_pService->GetCreateCode(), kFileOk);
    }

    FileService& Service() { return *m_pService->Get(); }

    std::int32_t Open(const char* path, std::uint32_t mode, FileHandle* pHandle, bool bAsync = false,
                      std::int32_t priority = 2)
    {
        return Service().Open(path, mode, priority, pHandle, nullptr, bAsync);
    }
    FileHandle OpenOk(const char* path, std::uint32_t mode)
    {
        FileHandle handle = 0;
        EXPECT_EQ(Open(path, mode, &handle), kFileOk) << path;
        return handle;
    }
    // A waited read at the position; "<code>" on failure.
    std::string ReadString(FileHandle handle, std::size_t count)
    {
        std::string out(count, '\0');
        std::uint64_t queued = 0;
        const std::int32_t code = Service().Read(handle, out.data(), count, &queued, false);
        if (code != kFileOk) return "<" + std::to_string(code) + ">";
        out.resize(queued);
        return out;
    }
    std::int32_t WriteString(FileHandle handle, const std::string& bytes)
    {
        return Service().Write(handle, bytes.data(), bytes.size(), nullptr, false);
    }

    std::unique_ptr<CTestService> m_pService;
};

TEST(FileServiceLifetime, CreateRefusesMissingPiecesAndShortBlocks)
{
    const FileServiceConfig config = MakeConfig(kAllDevices, 4, 1);
    std::vector<std::byte> memory(config.GetRequiredSize());
    FileService* service = reinterpret_cast<FileService*>(1);
    EXPECT_EQ(FileService::Create(nullptr, &config, memory.data(), memory.size()), kFileErrorInvalidArgument);
    EXPECT_EQ(FileService::Create(&service, nullptr, memory.data(), memory.size()), kFileErrorInvalidArgument);
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(FileService::Create(&service, &config, nullptr, memory.size()), kFileErrorInvalidArgument);
    EXPECT_EQ(FileService::Create(&service, &config, memory.data(), memory.size() - 1), kFileErrorInvalidArgument);
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(FileService::Destroy(nullptr), nullptr);
    // The exact size is enough, wherever the block starts.
    std::vector<std::byte> shifted(config.GetRequiredSize() + 8);
    ASSERT_EQ(FileService::Create(&service, &config, shifted.data() + 8, config.GetRequiredSize()), kFileOk);
    EXPECT_EQ(FileService::Destroy(service), shifted.data() + 8);
}

TEST(FileServiceLifetime, InitializeRefusesBadConfigurations)
{
    struct Case {
        const char* label;
        FileServiceConfig config;
    };
    FileServiceConfig cache = MakeConfig(kAllDevices | kFileServiceBlockCache);
    cache.m_nBlockCacheBytes = -1;
    FileServiceConfig highPriority = MakeConfig(kAllDevices);
    highPriority.m_nWorkerPriority = 3;
    FileServiceConfig lowPriority = MakeConfig(kAllDevices);
    lowPriority.m_nWorkerPriority = -3;
    const Case cases[] = {
        {"no handles", MakeConfig(kAllDevices, 0, 1)},
        {"no mounts", MakeConfig(kAllDevices, 4, 0)},
        {"no device", MakeConfig(kFileServiceHostPaths, 4, 1)},
        {"priority 3", highPriority},
        {"priority -3", lowPriority},
        {"negative cache size", cache},
    };
    for (const Case& c : cases) {
        std::vector<std::byte> memory(std::max<std::size_t>(c.config.GetRequiredSize(), 1 << 16));
        FileService* service = nullptr;
        EXPECT_EQ(FileService::Create(&service, &c.config, memory.data(), memory.size()), kFileErrorInvalidArgument)
            << c.label;
        EXPECT_EQ(service, nullptr) << c.label;
    }
}

TEST(FileServiceLifetime, OneServicePerProcess)
{
    const FileServiceConfig config = MakeConfig(kAllDevices, 2, 1);
    auto first = std::make_unique<CTestService>(config);
    ASSERT_EQ(first->GetCreateCode(), kFileOk);
    {
        CTestService second(config);
        EXPECT_EQ(second.GetCreateCode(), kFileErrorContextHasService);
    }
    first.reset();
    CTestService third(config);
    EXPECT_EQ(third.GetCreateCode(), kFileOk);
}

TEST(FileServiceLifetime, AfterShutdownEveryCallReportsInactive)
{
    CTestService service(MakeConfig(kAllDevices, 2, 1));
    ASSERT_EQ(service.GetCreateCode(), kFileOk);
    EXPECT_EQ(service->Shutdown(), kFileOk);
    EXPECT_EQ(service->Shutdown(), kFileErrorNotActive);
    FileHandle handle = 0;
    EXPECT_EQ(service->Open("a", kRead, 2, &handle, nullptr, false), kFileErrorNotActive);
    EXPECT_EQ(service->AddMount(u"C:", u"C:"), kFileErrorNotActive);
    EXPECT_EQ(service->GetState(12345 * 64, nullptr), -1);
    EXPECT_EQ(service->GetPriority(12345 * 64), kFileDefaultPriority);
    EXPECT_EQ(service->Tell(12345 * 64), 0u);
}

TEST(FileServiceLifetime, RequiredSizeAndStandardConfigurations)
{
    const FileServiceConfig app = MakeApplicationFileServiceConfig();
    EXPECT_EQ(app.m_nFlags, 0x60007u);
    EXPECT_EQ(app.m_nHandleCount, 36);
    EXPECT_EQ(app.m_nExtraMounts, 3);
    EXPECT_EQ(app.m_nWorkerPriority, 1);
    EXPECT_EQ(app.GetMountCount(), 4);
    const FileServiceConfig fallback = MakeDefaultFileServiceConfig();
    EXPECT_EQ(fallback.m_nFlags, 0x20007u);
    EXPECT_EQ(fallback.m_nHandleCount, 5);
    EXPECT_EQ(fallback.GetMountCount(), 1);

    FileServiceConfig config = MakeConfig(kFileServiceHardDisk, 4, 1);
    const std::size_t base = config.GetRequiredSize();
    config.m_nHandleCount = 5;
    const std::size_t oneMore = config.GetRequiredSize();
    EXPECT_GT(oneMore, base);
    config.m_nFlags |= kFileServiceBlockCache;
    config.m_nBlockCacheBytes = 100000;
    EXPECT_GE(config.GetRequiredSize(), oneMore + 100032);
    config.m_nBlockCacheBytes = 0;
    config.m_nFlags &= ~kFileServiceBlockCache; // the size is counted only with the flag
    EXPECT_EQ(config.GetRequiredSize(), oneMore);
}

TEST(FileServiceLifetime, DevicesStartWithTheirNamesAndTheConfiguredPriority)
{
    FileServiceConfig config = MakeConfig(kFileServiceDisc | kFileServiceNetwork, 2, 1);
    config.m_nWorkerPriority = -2;
    CTestService service(config);
    ASSERT_EQ(service.GetCreateCode(), kFileOk);
    EXPECT_EQ(service->GetDevice(kFileDeviceHardDisk), nullptr);
    FileDevice* const disc = service->GetDevice(kFileDeviceDisc);
    FileDevice* const network = service->GetDevice(kFileDeviceNetwork);
    ASSERT_NE(disc, nullptr);
    ASSERT_NE(network, nullptr);
    EXPECT_STREQ(disc->GetThreadName(), "VexaFsThread_Disc");
    EXPECT_STREQ(network->GetThreadName(), "VexaFsThread_Nw");
    EXPECT_EQ(disc->GetWorkerPriority(), -2);
    EXPECT_TRUE(disc->IsRunning());
    EXPECT_FALSE(disc->Writes());
    EXPECT_TRUE(network->Writes());
}

TEST_F(FileServiceTest, HandlesThatTheTableDoesNotHoldAreInvalid)
{
    WriteX("a.bin", "abc");
    const FileHandle valid = OpenOk("a.bin", kRead);
    const FileHandle slotBytes = static_cast<FileHandle>(sizeof(FileHandleRecord));
    const FileHandle values[] = {
        0, 1, 63, -1, valid + 64, valid ^ 1, valid + 8 * slotBytes * 8, std::numeric_limits<FileHandle>::max(),
    };
    for (const FileHandle value : values) {
        char buffer[4];
        FileHandle copy = value;
        FileInfo info;
        FileHandle range = 0;
        EXPECT_EQ(Service().Read(value, buffer, 1, nullptr, false), kFileErrorInvalidHandle) << value;
        EXPECT_EQ(Service().Write(value, buffer, 1, nullptr, false), kFileErrorInvalidHandle) << value;
        EXPECT_EQ(Service().Seek(value, 0, 0, nullptr, false), kFileErrorInvalidHandle) << value;
        EXPECT_EQ(Service().Flush(value, false), kFileErrorInvalidHandle) << value;
        EXPECT_EQ(Service().SetPriority(value, 3), kFileErrorInvalidHandle) << value;
        EXPECT_EQ(Service().GetFileInfo(value, &info), kFileErrorInvalidHandle) << value;
        EXPECT_EQ(Service().OpenRange(value, 0, 1, kRead, 2, &range), kFileErrorInvalidHandle) << value;
        EXPECT_EQ(Service().Close(&copy, false), kFileErrorInvalidHandle) << value;
        EXPECT_EQ(copy, value);
        EXPECT_EQ(Service().GetPriority(value), kFileDefaultPriority) << value;
        EXPECT_EQ(Service().GetState(value, nullptr), kFileStateFree) << value;
        EXPECT_EQ(Service().Tell(value), 0u) << value;
        EXPECT_EQ(Service().GetSize(value), 0u) << value;
    }
    EXPECT_EQ(Service().GetState(valid, nullptr), kFileStateReady);
}

TEST_F(FileServiceTest, StaleHandleStaysInvalidWhenItsSlotIsReused)
{
    WriteX("a.bin", "abc");
    FileHandle first = OpenOk("a.bin", kRead);
    const FileHandle stale = first;
    ASSERT_EQ(Service().Close(&first, false), kFileOk);
    EXPECT_EQ(first, 0);
    const FileHandle second = OpenOk("a.bin", kRead);
    EXPECT_EQ(second / 64, stale / 64); // the same slot
    EXPECT_NE(second, stale);
    EXPECT_EQ(ReadString(stale, 1), "<-16>");
    EXPECT_EQ(ReadString(second, 3), "abc");
}

// A second device: the same open on a mount given by the caller, below its
// root whatever the current mount is, and only on a mount of the service.
TEST_F(FileServiceTest, OpenOnDeviceOpensBelowTheGivenMountsRootOnly)
{
    m_temp.WriteFile("d/sub/b.bin", "on the disc");
    m_temp.WriteFile("b.bin", "outside every mount");
    FileMount* pDisc = nullptr;
    char16_t resolved[kFilePathChars];
    ASSERT_EQ(Service().ResolvePath(u"D:/", &pDisc, resolved, kFilePathChars, false), kFileOk);
    ASSERT_NE(pDisc, nullptr);
    FileHandle handle = 0;
    EXPECT_NE(Open("sub/b.bin", kRead, &handle), kFileOk) << "the current mount is X:";

    FileMount stranger;
    struct Case {
        const char* m_pszPath;
        FileMount* m_pDevice;
        std::int32_t m_nCode;
    };
    const Case cases[] = {
        {"sub/b.bin", pDisc, kFileOk},
        {"\\sub\\.\\b.bin", pDisc, kFileOk},          // leading separators and "." are taken below the root
        {"sub/../sub/b.bin", pDisc, kFileOk},
        {"../b.bin", pDisc, kFileErrorUnresolvedPath}, // never above the root
        {"sub/c.bin", pDisc, kFileErrorNotFound},
        {"sub/b.bin", &stranger, kFileErrorInvalidArgument}, // not a mount of the service
        {"sub/b.bin", nullptr, kFileErrorInvalidArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszPath);
        handle = 0;
        EXPECT_EQ(Service().OpenOnDevice(c.m_pszPath, kRead, 2, c.m_pDevice, &handle, false), c.m_nCode);
        if (c.m_nCode != kFileOk) continue;
        EXPECT_EQ(ReadString(handle, 64), "on the disc");
        EXPECT_EQ(Service().Close(&handle, false), kFileOk);
    }
}

TEST_F(FileServiceTest, OpenWaitsOrReturnsAtOnce)
{
    WriteX("a.bin", "abc");
    FileHandle handle = 0;
    ASSERT_EQ(Open("a.bin", kRead, &handle), kFileOk);
    EXPECT_EQ(Service().GetState(handle, nullptr), kFileStateReady);
    EXPECT_EQ(Service().GetSize(handle), 3u);

    FileHandle queued = 0;
    FileHandle missing = 0;
    {
        CWorkerGate gate(Service(), 2); // holds the hard-disk worker
        ASSERT_EQ(Open("a.bin", kRead, &queued, true), kFileOk);
        ASSERT_EQ(Open("nothing.bin", kRead, &missing, true), kFileOk);
        EXPECT_NE(queued, 0);
        EXPECT_EQ(Service().GetState(queued, nullptr), kFileStateOpenQueued);
        EXPECT_EQ(Service().GetSize(queued), 0u);
    }
    std::int32_t error = 0;
    EXPECT_EQ(WaitUntilDone(Service(), queued), kFileStateReady);
    EXPECT_EQ(WaitUntilDone(Service(), missing, &error), kFileStateFailed);
    EXPECT_EQ(error, kFileErrorNotFound);
    EXPECT_EQ(ReadString(missing, 1), "<-26>"); // the kept error
    // A failed asynchronous open still holds its slot until it is closed.
    const std::int32_t freeBefore = Service().CountFreeSlots();
    EXPECT_EQ(Service().Close(&missing, false), kFileOk);
    EXPECT_EQ(Service().CountFreeSlots(), freeBefore + 1);
    EXPECT_EQ(ReadString(queued, 3), "abc");
}

TEST_F(FileServiceTest, OpenFailuresReportTheirCodeAndFreeTheirSlot)
{
    WriteX("a.bin", "abc");
    struct Case {
        const char* path;
        std::uint32_t mode;
        std::int32_t priority;
        std::int32_t code;
    };
    const Case cases[] = {
        {"missing.bin", kRead, 2, kFileErrorNotFound},
        {"no/such/folder/a.bin", kReadWrite | kFileModeCreate, 2, kFileErrorOs},
        {"missing.bin", kRead | kFileModeCreate, 2, kFileErrorNotFound}, // creating needs write access
        {"missing.bin", kWrite, 2, kFileErrorNotFound},
        {"a.bin", 0, 2, kFileErrorInvalidArgument},
        {"a.bin", kRead, 8, kFileErrorCannotQueue},
        {"a.bin", kRead, -1, kFileErrorCannotQueue},
        {"D:\\a.bin", kWrite | kFileModeCreate, 2, kFileErrorNotWritable},
        {"D:\\a.bin", kReadWrite, 2, kFileErrorNotWritable},
        {"\\\\server\\share\\a.bin", kRead, 2, kFileErrorUnresolvedPath},
        {"Q:\\a.bin", kRead, 2, kFileErrorUnresolvedPath}, // no mount, no drive
        {"\xFF\xFF", kRead, 2, kFileErrorConversion},
    };
    const std::int32_t freeSlots = Service().CountFreeSlots();
    const std::int32_t freeRecords = Service().CountFreeRecords();
    for (const Case& c : cases) {
        FileHandle handle = 0;
        EXPECT_EQ(Open(c.path, c.mode, &handle, false, c.priority), c.code) << c.path << " mode " << c.mode;
        EXPECT_EQ(handle, 0) << c.path;
        EXPECT_EQ(Service().CountFreeSlots(), freeSlots) << c.path;
        EXPECT_EQ(Service().CountFreeRecords(), freeRecords) << c.path;
    }
}

TEST_F(FileServiceTest, FullTablesRefuseWithoutChangingThem)
{
    MakeService(MakeConfig(kAllDevices, 2, 1));
    ASSERT_EQ(Service().AddMount(u"X:", u"X:"), kFileOk);
    WriteX("a.bin", "abc");
    const FileHandle first = OpenOk("a.bin", kRead);
    const FileHandle second = OpenOk("a.bin", kRead);
    FileHandle third = 0;
    EXPECT_EQ(Open("a.bin", kRead, &third), kFileErrorNoFreeSlot);
    FileHandle window = 0;
    EXPECT_EQ(Service().OpenRange(first, 0, 1, kRead, 2, &window), kFileErrorNoFreeSlot);
    EXPECT_EQ(Service().CountFreeSlots(), 0);
    EXPECT_EQ(Service().CountFreeRecords(), 0);
    EXPECT_EQ(ReadString(first, 3), "abc");
    EXPECT_EQ(ReadString(second, 3), "abc");
}

TEST_F(FileServiceTest, ReadersShareAFileAndAWriterHasItAlone)
{
    WriteX("a.bin", "abc");
    FileHandle reader1 = OpenOk("a.bin", kRead);
    const FileHandle reader2 = OpenOk("a.bin", kRead);
    FileHandle handle = 0;
    EXPECT_EQ(Open("a.bin", kReadWrite, &handle), kFileErrorOs);
    EXPECT_EQ(ReadString(reader2, 3), "abc");
    Service().Close(&reader1, false);
    FileHandle reader2Copy = reader2;
    Service().Close(&reader2Copy, false);

    const FileHandle writer = OpenOk("a.bin", kWrite);
    EXPECT_EQ(Open("a.bin", kRead, &handle), kFileErrorOs);
    EXPECT_EQ(Open("a.bin", kWrite, &handle), kFileErrorOs);
    EXPECT_NE(writer, 0);
}

TEST_F(FileServiceTest, CreationRules)
{
    struct Case {
        const char* label;
        std::uint32_t mode;
        bool bExists;
        std::int32_t code;
        std::uint64_t size;
        const char* after; // the file's bytes afterwards; null: no file
    };
    const Case cases[] = {
        {"create empties", kWrite | kFileModeCreate, true, kFileOk, 0, ""},
        {"create keeps", kWrite | kFileModeCreate | kFileModeKeepExisting, true, kFileOk, 5, "hello"},
        {"create makes", kReadWrite | kFileModeCreate, false, kFileOk, 0, ""},
        {"create-or-open makes", kWrite | kFileModeCreate | kFileModeKeepExisting, false, kFileOk, 0, ""},
        {"open needs the file", kReadWrite, false, kFileErrorNotFound, 0, nullptr},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(m_temp / "x" / "c.bin");
        if (c.bExists) WriteX("c.bin", "hello");
        FileHandle handle = 0;
        EXPECT_EQ(Open("c.bin", c.mode, &handle), c.code) << c.label;
        if (c.code != kFileOk) {
            EXPECT_FALSE(std::filesystem::exists(m_temp / "x" / "c.bin")) << c.label;
            continue;
        }
        EXPECT_EQ(Service().GetSize(handle), c.size) << c.label;
        EXPECT_EQ(Service().Close(&handle, false), kFileOk);
        EXPECT_EQ(ReadX("c.bin"), c.after) << c.label;
    }
}

TEST_F(FileServiceTest, HostPathsFallBackWhenAllowed)
{
    WriteX("data/a.bin", "abc");
    m_temp.WriteFile("d/disc.bin", "disc");
    MakeService(MakeConfig(kAllDevices | kFileServiceHostPaths)); // no mounts at all
    struct Case {
        const char* path;
        std::uint32_t mode;
        std::int32_t code;
        std::uint32_t media;
        const char* name;
    };
    const Case cases[] = {
        {"X:\\data\\a.bin", kRead, kFileOk, 2, "X:/data/a.bin"},
        {"x:/data/./a.bin", kRead, kFileOk, 2, "X:/data/a.bin"},
        {"D:\\disc.bin", kRead, kFileOk, 4, "D:/disc.bin"},
        {"D:\\disc.bin", kReadWrite, kFileErrorNotWritable, 0, nullptr},
        {"X:\\data\\a.bin", kRead | kFileModeMountOnly, kFileErrorUnresolvedPath, 0, nullptr},
        {"\\\\server\\share\\a.bin", kRead | kFileModeHostPath, kFileErrorUnresolvedPath, 0, nullptr},
    };
    for (const Case& c : cases) {
        FileHandle handle = 0;
        ASSERT_EQ(Open(c.path, c.mode, &handle), c.code) << c.path;
        if (c.code != kFileOk) continue;
        FileInfo info;
        ASSERT_EQ(Service().GetFileInfo(handle, &info), kFileOk);
        EXPECT_EQ(info.m_nMediaCode, c.media) << c.path;
        EXPECT_STREQ(info.m_szName, c.name);
        EXPECT_EQ(Service().Close(&handle, false), kFileOk);
    }

    MakeService(MakeConfig(kAllDevices)); // host paths not allowed
    FileHandle handle = 0;
    EXPECT_EQ(Open("X:\\data\\a.bin", kRead, &handle), kFileErrorUnresolvedPath);
    EXPECT_EQ(Open("X:\\data\\a.bin", kRead | kFileModeHostPath, &handle), kFileOk);
}

TEST_F(FileServiceTest, DotDotAboveAMountRootIsNoSandboxWithHostPaths)
{
    // The ".." guard stops resolution through the mount; with host paths the
    // same text is then taken relative to the process's current directory.
    WriteX("outside.bin", "out");
    std::filesystem::create_directories(m_temp / "x" / "inner");
    ASSERT_EQ(Service().AddMount(u"X:\\inner", u"I:"), kFileOk);
    ASSERT_EQ(Service().SetCurrentDirectory(u"I:\\"), kFileOk);
    std::string saved;
    ASSERT_TRUE(host::GetCurrentDirectory(saved));
    ASSERT_TRUE(host::SetCurrentDirectory((m_temp / "x" / "inner").string()));
    FileHandle handle = 0;
    const std::int32_t withHostPaths = Open("..\\outside.bin", kRead, &handle);
    const std::int32_t mountOnly = Open("..\\outside.bin", kRead | kFileModeMountOnly, &handle);
    host::SetCurrentDirectory(saved);
    EXPECT_EQ(withHostPaths, kFileOk);
    EXPECT_EQ(mountOnly, kFileErrorUnresolvedPath);
}

TEST_F(FileServiceTest, LetterCaseOfDataFileNamesMayDiffer)
{
    WriteX("Data/Map.BIN", "map");
    const FileHandle handle = OpenOk("data/map.bin", kRead);
    EXPECT_EQ(ReadString(handle, 3), "map");
    // A new file lands in the folder as it is spelled on disk.
    FileHandle created = OpenOk("DATA/new.bin", kWrite | kFileModeCreate);
    EXPECT_EQ(WriteString(created, "n"), kFileOk);
    EXPECT_EQ(Service().Close(&created, false), kFileOk);
    EXPECT_EQ(ReadX("Data/new.bin"), "n");
}

TEST_F(FileServiceTest, AnExistingNameWinsOverItsLetterCaseVariants)
{
    WriteX("d/map.bin", "lower");
    WriteX("d/MAP.BIN", "upper");
    struct Case {
        const char* path;
        std::uint32_t mode;
        std::int32_t code;
        const char* content;
    };
    const Case cases[] = {
        {"d/map.bin", kRead, kFileOk, "lower"},
        {"d/MAP.BIN", kRead, kFileOk, "upper"},
        {"d/map.bin", kReadWrite, kFileOk, "lower"},
        {"D/map.bin", kRead, kFileOk, "lower"},
        {"d/Map.bin", kRead, kFileOk, "upper"}, // no exact name: the first match in byte order
        {"d/none.bin", kRead, kFileErrorNotFound, ""},
        {"D/none.bin", kRead, kFileErrorNotFound, ""},
        {"e/none.bin", kRead, kFileErrorOs, ""}, // no such folder
    };
    for (const Case& c : cases) {
        FileHandle handle = 0;
        EXPECT_EQ(Open(c.path, c.mode, &handle), c.code) << c.path;
        if (c.code != kFileOk) continue;
        EXPECT_EQ(ReadString(handle, 8), c.content) << c.path;
        EXPECT_EQ(Service().Close(&handle, false), kFileOk);
    }
}

TEST_F(FileServiceTest, PathsAndNamesUseTheConfiguredCodePage)
{
    WriteX("\xE8\xA8\xAD\xE5\xAE\x9A.bin", "jp"); // "設定.bin" on disk, in UTF-8
    struct Case {
        std::uint32_t flag;
        const char* path;     // the game's bytes
        const char* foreign;  // the same name in the other code page
    };
    const Case cases[] = {
        {0, "\x90\xDD\x92\xE8.bin", "\xE8\xA8\xAD\xE5\xAE\x9A.bin"},
        {kFileServiceUtf8, "\xE8\xA8\xAD\xE5\xAE\x9A.bin", "\x90\xDD\x92\xE8.bin"},
    };
    for (const Case& c : cases) {
        MakeService(MakeConfig(kAllDevices | c.flag));
        ASSERT_EQ(Service().AddMount(u"X:", u"X:"), kFileOk);
        EXPECT_EQ(FileService::GetCodePage(), c.flag != 0 ? host::ECodePage::kUtf8 : host::ECodePage::kAnsi);
        FileHandle handle = 0;
        ASSERT_EQ(Open(c.path, kRead, &handle), kFileOk) << c.flag;
        FileInfo info;
        ASSERT_EQ(Service().GetFileInfo(handle, &info), kFileOk);
        EXPECT_EQ(std::string(info.m_szName), std::string("X:/") + c.path);
        EXPECT_NE(Open(c.foreign, kRead, &handle), kFileOk) << c.flag;
    }
}

TEST_F(FileServiceTest, SeekClampsUnlessAllowedBeyondTheEnd)
{
    WriteX("h.bin", Digits(100));
    const FileHandle handle = OpenOk("h.bin", kRead);
    struct Case {
        std::int64_t offset;
        std::int32_t origin;
        bool bBeyond;
        std::int32_t code;
        std::uint64_t position;
    };
    const Case cases[] = {
        {-10, 2, false, kFileOk, 90},   {10, 2, false, kFileOk, 100},  {10, 2, true, kFileOk, 110},
        {-60, 1, false, kFileOk, 0},    {20, 1, false, kFileOk, 70},   {5, 0, false, kFileOk, 5},
        {-5, 0, false, kFileOk, 0},     {500, 0, false, kFileOk, 100}, {0, 3, false, kFileErrorInvalidArgument, 50},
        {std::numeric_limits<std::int64_t>::max(), 2, true, kFileOk, std::numeric_limits<std::int64_t>::max()},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Service().Seek(handle, 50, 0, nullptr, false), kFileOk);
        std::uint64_t position = 12345;
        EXPECT_EQ(Service().Seek(handle, c.offset, c.origin, &position, c.bBeyond), c.code)
            << c.offset << " from " << c.origin;
        EXPECT_EQ(Service().Tell(handle), c.position) << c.offset << " from " << c.origin;
        if (c.code == kFileOk) {
            EXPECT_EQ(position, c.position);
        }
    }
}

TEST_F(FileServiceTest, ReadsStopAtTheEndOfTheFile)
{
    WriteX("h.bin", Digits(100));
    const FileHandle handle = OpenOk("h.bin", kRead);
    char buffer[32];
    std::uint64_t queued = 99;
    ASSERT_EQ(Service().Seek(handle, 95, 0, nullptr, false), kFileOk);
    EXPECT_EQ(Service().Read(handle, buffer, 10, &queued, false), kFileOk);
    EXPECT_EQ(queued, 5u);
    EXPECT_EQ(std::string(buffer, 5), "56789");
    // At the end and beyond it nothing is read, and that is no error.
    EXPECT_EQ(Service().Read(handle, buffer, 10, &queued, false), kFileOk);
    EXPECT_EQ(queued, 0u);
    EXPECT_EQ(Service().ReadAt(handle, 400, buffer, 10, &queued, false), kFileOk);
    EXPECT_EQ(queued, 0u);
    EXPECT_EQ(Service().GetState(handle, nullptr), kFileStateReady);
    EXPECT_EQ(Service().Read(handle, nullptr, 10, &queued, false), kFileOk); // nothing to store
    ASSERT_EQ(Service().Seek(handle, 0, 0, nullptr, false), kFileOk);
    EXPECT_EQ(Service().Read(handle, nullptr, 10, &queued, false), kFileErrorInvalidArgument);
}

TEST_F(FileServiceTest, ReadAtAdvancesTheSequentialPositionByTheBytesMoved)
{
    // Kept as the engine has it: a read at an explicit offset moves the
    // handle's own position on by the bytes read, not to offset + count.
    WriteX("h.bin", Digits(100));
    const FileHandle handle = OpenOk("h.bin", kRead);
    EXPECT_EQ(ReadString(handle, 10), "0123456789");
    char buffer[5];
    std::uint64_t queued = 0;
    ASSERT_EQ(Service().ReadAt(handle, 50, buffer, 5, &queued, false), kFileOk);
    EXPECT_EQ(std::string(buffer, 5), "01234");
    EXPECT_EQ(Service().Tell(handle), 15u);
    EXPECT_EQ(ReadString(handle, 5), "56789");
}

TEST_F(FileServiceTest, WritesGrowTheFileAndLandOnDisk)
{
    WriteX("w.bin", Digits(100));
    FileHandle handle = OpenOk("w.bin", kReadWrite);
    ASSERT_EQ(Service().Seek(handle, 10, 2, nullptr, true), kFileOk);
    std::uint64_t queued = 0;
    ASSERT_EQ(Service().Write(handle, "tail!", 5, &queued, false), kFileOk);
    EXPECT_EQ(queued, 5u);
    EXPECT_EQ(Service().GetSize(handle), 115u);
    EXPECT_EQ(Service().Tell(handle), 115u);
    ASSERT_EQ(Service().Seek(handle, 0, 0, nullptr, false), kFileOk);
    EXPECT_EQ(WriteString(handle, "AB"), kFileOk);
    EXPECT_EQ(Service().Flush(handle, false), kFileOk);
    EXPECT_EQ(ReadString(handle, 3), "234");
    EXPECT_EQ(Service().Close(&handle, false), kFileOk);
    EXPECT_EQ(ReadX("w.bin"), "AB" + Digits(100).substr(2) + std::string(10, '\0') + "tail!");
}

TEST_F(FileServiceTest, CallsCheckTheStateAndTheAccessOfTheHandle)
{
    WriteX("a.bin", "abc");
    const FileHandle reader = OpenOk("a.bin", kRead);
    char buffer[4];
    EXPECT_EQ(Service().Write(reader, "x", 1, nullptr, false), kFileErrorNotWritable);
    EXPECT_EQ(Service().Flush(reader, false), kFileErrorNotWritable);
    const FileHandle writer = OpenOk("w.bin", kWrite | kFileModeCreate);
    EXPECT_EQ(Service().Read(writer, buffer, 1, nullptr, false), kFileErrorNotReadable);
    EXPECT_EQ(Service().SetPriority(writer, 9), kFileErrorInvalidArgument);
    EXPECT_EQ(Service().SetPriority(writer, 6), kFileOk);
    EXPECT_EQ(Service().GetPriority(writer), 6);

    CWorkerGate gate(Service(), 2);
    ASSERT_EQ(Service().Read(reader, buffer, 3, nullptr, true), kFileOk);
    EXPECT_EQ(Service().GetState(reader, nullptr), kFileStateReadQueued);
    EXPECT_EQ(Service().Tell(reader), 3u); // where the queued read will leave it
    FileHandle copy = reader;
    EXPECT_EQ(Service().Close(&copy, false), kFileErrorBusy);
    EXPECT_EQ(copy, reader);
    EXPECT_EQ(Service().Read(reader, buffer, 1, nullptr, false), kFileErrorBusy);
    EXPECT_EQ(Service().Seek(reader, 0, 0, nullptr, false), kFileErrorBusy);
    ASSERT_EQ(Service().Write(writer, "abcd", 4, nullptr, true), kFileOk);
    EXPECT_EQ(Service().GetSize(writer), 4u); // what the queued write will make it
    EXPECT_EQ(Service().Flush(writer, false), kFileErrorBusy);
    gate.Release();
    EXPECT_EQ(WaitUntilDone(Service(), reader), kFileStateReady);
    EXPECT_EQ(WaitUntilDone(Service(), writer), kFileStateReady);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(Service().Close(&copy, false), kFileOk);
    EXPECT_EQ(copy, 0);
}

TEST_F(FileServiceTest, ShortOsReadFailsTheRequestAndClosesTheFile)
{
    WriteX("h.bin", Digits(100));
    const FileHandle handle = OpenOk("h.bin", kRead);
    FileHandle window = 0;
    ASSERT_EQ(Service().OpenRange(handle, 0, 100, kRead, 2, &window), kFileOk);
    {
        host::CFileFaultScope fault([](const host::SFileFaultQuery& query) -> std::optional<host::SFileFault> {
            if (query.m_eOperation != host::EFileOperation::Read) return std::nullopt;
            return host::SFileFault::CutShort(3);
        });
        EXPECT_EQ(ReadString(handle, 10), "<-21>");
    }
    std::int32_t error = 0;
    EXPECT_EQ(Service().GetState(handle, &error), kFileStateFailed);
    EXPECT_EQ(error, kFileErrorShortTransfer);
    EXPECT_EQ(ReadString(handle, 10), "<-21>"); // the handle keeps its error
    EXPECT_EQ(Service().Seek(handle, 0, 0, nullptr, false), kFileErrorShortTransfer);
    EXPECT_EQ(ReadString(window, 10), "<-28>"); // the file under both is closed
    FileHandle writer = 0;
    EXPECT_EQ(Open("h.bin", kReadWrite, &writer), kFileOk); // nobody holds it any more
}

TEST_F(FileServiceTest, OsReadErrorIsMappedAndClosesTheFile)
{
    WriteX("h.bin", Digits(100));
    const FileHandle handle = OpenOk("h.bin", kRead);
    host::CFileFaultScope fault([](const host::SFileFaultQuery& query) -> std::optional<host::SFileFault> {
        if (query.m_eOperation != host::EFileOperation::Read) return std::nullopt;
        return host::SFileFault::Fail(host::kErrorIoDevice);
    });
    EXPECT_EQ(ReadString(handle, 10), "<-28>");
}

TEST_F(FileServiceTest, ShortWriteFailsTheRequestButKeepsTheFileOpen)
{
    std::atomic<int> writes{0};
    FileHandle handle = OpenOk("w.bin", kWrite | kFileModeCreate);
    {
        host::CFileFaultScope fault([&](const host::SFileFaultQuery& query) -> std::optional<host::SFileFault> {
            if (query.m_eOperation != host::EFileOperation::Write) return std::nullopt;
            ++writes;
            return host::SFileFault::CutShort(3);
        });
        EXPECT_EQ(WriteString(handle, "0123456789"), kFileErrorShortTransfer);
    }
    EXPECT_EQ(writes.load(), 1);
    EXPECT_EQ(Service().Tell(handle), 3u);
    EXPECT_EQ(Service().GetSize(handle), 3u);
    FileHandle other = 0;
    EXPECT_EQ(Open("w.bin", kRead, &other), kFileErrorOs); // still open for writing
    EXPECT_EQ(Service().Close(&handle, false), kFileOk);
    EXPECT_EQ(ReadX("w.bin"), "012");
}

TEST_F(FileServiceTest, OsWriteErrorIsMappedAndClosesTheFile)
{
    FileHandle handle = OpenOk("w.bin", kWrite | kFileModeCreate);
    {
        host::CFileFaultScope fault([](const host::SFileFaultQuery& query) -> std::optional<host::SFileFault> {
            if (query.m_eOperation != host::EFileOperation::Write) return std::nullopt;
            return host::SFileFault::FailAfter(2, host::kErrorDiskFull);
        });
        EXPECT_EQ(WriteString(handle, "0123456789"), kFileErrorOs);
    }
    FileHandle other = 0;
    EXPECT_EQ(Open("w.bin", kRead, &other), kFileOk); // the failed file was closed
    EXPECT_EQ(ReadString(other, 10), "01");
    EXPECT_EQ(Service().Close(&handle, false), kFileOk);
}

TEST_F(FileServiceTest, FileInfoNamesTheFileAndCarriesItsTimes)
{
    const std::filesystem::path path = WriteX("data/a.bin", "abcdef");
    const FileHandle handle = OpenOk("data/a.bin", kRead);
    host::SFileAttributes attributes;
    ASSERT_TRUE(host::GetFileAttributes(path.string(), attributes));
    FileDateTime lastWrite;
    ToFileDateTime(&lastWrite, attributes.m_times.m_nLastWrite);
    FileInfo info;
    ASSERT_EQ(Service().GetFileInfo(handle, &info), kFileOk);
    EXPECT_EQ(info.m_nKind, kFileInfoKindFile);
    EXPECT_EQ(info.m_nMediaCode, 2u);
    EXPECT_EQ(info.m_nSize, 6u);
    EXPECT_EQ(info.m_lastWriteTime, lastWrite);
    EXPECT_GE(info.m_creationTime.m_nYear, 2000);
    EXPECT_STREQ(info.m_szName, "X:/data/a.bin");
    EXPECT_EQ(Service().GetFileInfo(handle, nullptr), kFileErrorInvalidArgument);

    FileHandle window = 0;
    ASSERT_EQ(Service().OpenRange(handle, 1, 2, kRead, 2, &window), kFileOk);
    ASSERT_EQ(Service().GetFileInfo(window, &info), kFileOk);
    EXPECT_STREQ(info.m_szName, "");
    EXPECT_EQ(info.m_nSize, 2u);
}

TEST_F(FileServiceTest, ClosingOnTheDiscDeviceHappensAtOnce)
{
    m_temp.WriteFile("d/a.bin", "disc");
    FileHandle handle = OpenOk("D:\\a.bin", kRead);
    EXPECT_EQ(ReadString(handle, 4), "disc");
    {
        CWorkerGate gate(Service(), 4); // the disc worker is busy: the close does not need it
        EXPECT_EQ(Service().Close(&handle, true), kFileOk);
        EXPECT_EQ(handle, 0);
    }
}

TEST_F(FileServiceTest, AsynchronousCloseKeepsTheHandleUntilTheSlotIsFreed)
{
    WriteX("a.bin", "abc");
    FileHandle handle = OpenOk("a.bin", kRead);
    const FileHandle value = handle;
    {
        CWorkerGate gate(Service(), 2);
        EXPECT_EQ(Service().Close(&handle, true), kFileOk);
        EXPECT_EQ(handle, value);
        EXPECT_EQ(Service().GetState(value, nullptr), kFileStateCloseQueued);
    }
    EXPECT_EQ(WaitUntilDone(Service(), value), kFileStateFree); // the slot is free: the handle is gone
    FileHandle again = value;
    EXPECT_EQ(Service().Close(&again, false), kFileErrorInvalidHandle);
}

TEST_F(FileServiceTest, WindowsShareTheFileAndOutliveTheirParent)
{
    WriteX("h.bin", Digits(100));
    FileHandle parent = OpenOk("h.bin", kRead);
    const std::int32_t freeRecords = Service().CountFreeRecords();
    FileHandle first = 0;
    FileHandle second = 0;
    ASSERT_EQ(Service().OpenRange(parent, 10, 50, kRead, 3, &first), kFileOk);
    ASSERT_EQ(Service().OpenRange(first, 5, 10, kRead, 2, &second), kFileOk); // rebased: file bytes 15..24
    EXPECT_EQ(Service().CountFreeRecords(), freeRecords); // no second OS open
    EXPECT_EQ(Service().GetState(first, nullptr), kFileStateReady);
    EXPECT_EQ(Service().GetPriority(first), 3);
    EXPECT_EQ(Service().GetSize(first), 50u);
    EXPECT_EQ(ReadString(second, 20), "5678901234");
    std::uint64_t position = 0;
    EXPECT_EQ(Service().Seek(first, -1, 2, &position, false), kFileOk);
    EXPECT_EQ(position, 49u);
    EXPECT_EQ(ReadString(first, 5), "9");

    ASSERT_EQ(Service().Close(&parent, false), kFileOk);
    FileHandle writer = 0;
    EXPECT_EQ(Open("h.bin", kWrite, &writer), kFileErrorOs); // the windows keep it open
    ASSERT_EQ(Service().Seek(first, 0, 0, nullptr, false), kFileOk);
    EXPECT_EQ(ReadString(first, 3), "012");
    ASSERT_EQ(Service().Close(&first, false), kFileOk);
    ASSERT_EQ(Service().Seek(second, 2, 0, nullptr, false), kFileOk);
    EXPECT_EQ(ReadString(second, 3), "789");
    ASSERT_EQ(Service().Close(&second, false), kFileOk);
    EXPECT_EQ(Service().CountFreeRecords(), freeRecords + 1);
    EXPECT_EQ(Open("h.bin", kWrite, &writer), kFileOk); // the last close closed it
}

TEST_F(FileServiceTest, WindowRulesOnRangeModeAndParent)
{
    WriteX("h.bin", Digits(100));
    const FileHandle parent = OpenOk("h.bin", kRead);
    const FileHandle readWrite = OpenOk("rw.bin", kReadWrite | kFileModeCreate);
    FileHandle window = 0;
    ASSERT_EQ(Service().OpenRange(parent, 10, 20, kRead, 2, &window), kFileOk);
    struct Case {
        const char* label;
        FileHandle parent;
        std::uint64_t offset;
        std::uint64_t size;
        std::uint32_t mode;
        std::int32_t code;
    };
    const Case cases[] = {
        {"whole file", parent, 0, 100, kRead, kFileOk},
        {"empty at the end", parent, 100, 0, kRead, kFileOk},
        {"past the end", parent, 90, 11, kRead, kFileErrorInvalidArgument},
        {"starts past the end", parent, 101, 0, kRead, kFileErrorInvalidArgument},
        {"wraps around", parent, 10, std::numeric_limits<std::uint64_t>::max(), kRead, kFileErrorInvalidArgument},
        {"outside the parent window", window, 15, 6, kRead, kFileErrorInvalidArgument},
        {"write access", parent, 0, 10, kReadWrite, kFileErrorNotWritable},
        {"no access", parent, 0, 10, 0, kFileErrorInvalidArgument},
        {"file open for writing", readWrite, 0, 0, kRead, kFileErrorNotReadable},
    };
    for (const Case& c : cases) {
        FileHandle handle = 0;
        EXPECT_EQ(Service().OpenRange(c.parent, c.offset, c.size, c.mode, 2, &handle), c.code) << c.label;
        if (handle != 0) Service().Close(&handle, false);
    }
    EXPECT_EQ(Service().Write(window, "x", 1, nullptr, false), kFileErrorNotWritable);
    FileHandle handle = 0;
    EXPECT_EQ(Service().OpenRange(parent, 0, 1, kRead, 8, &handle), kFileErrorInvalidArgument);
}

TEST_F(FileServiceTest, CustomFileDeviceFollowsItsMediaCode)
{
    struct Case {
        std::int32_t media;
        std::int32_t code;
        const char* thread; // the worker that opened it (cut to 15 bytes)
        bool bClosesOnCaller;
    };
    const Case cases[] = {
        {0, kFileOk, "VexaFsThread_Hd", false}, {2, kFileOk, "VexaFsThread_Hd", false},
        {3, kFileOk, "VexaFsThread_Nw", false}, {4, kFileOk, "VexaFsThread_Di", true},
        {5, kFileErrorInvalidArgument, nullptr, false}, {-1, kFileErrorInvalidArgument, nullptr, false},
    };
    for (const Case& c : cases) {
        CScriptedFile file("f", "custom");
        const CustomFileInterface custom = file.Interface(c.media);
        FileHandle handle = 0;
        ASSERT_EQ(Service().OpenCustom("name", kRead, 2, &custom, &file, &handle, false), c.code) << c.media;
        if (c.code != kFileOk) continue;
        EXPECT_EQ(file.OpenThreadName(), c.thread);
        FileInfo info;
        ASSERT_EQ(Service().GetFileInfo(handle, &info), kFileOk);
        EXPECT_EQ(info.m_nMediaCode, static_cast<std::uint32_t>(c.media));
        EXPECT_STREQ(info.m_szName, "name");
        EXPECT_EQ(info.m_lastWriteTime, (FileDateTime{2005, 6, 7, 8, 9, 10, 0}));
        EXPECT_EQ(ReadString(handle, 10), "custom");
        ASSERT_EQ(Service().Close(&handle, false), kFileOk);
        EXPECT_EQ(file.CloseCount(), 1);
        EXPECT_EQ(file.CloseThread() == host::CurrentThreadId(), c.bClosesOnCaller) << c.media;
    }
    CScriptedFile file("f", "custom");
    CustomFileInterface custom = file.Interface(2);
    custom.m_pfnFlush = nullptr;
    FileHandle handle = 0;
    EXPECT_EQ(Service().OpenCustom("name", kRead, 2, &custom, &file, &handle, false), kFileErrorInvalidArgument);
}

TEST_F(FileServiceTest, CustomOpenFailuresCloseTheFileAndReturnTheirCode)
{
    CScriptedFile refused("f", "abc");
    refused.m_nOpenCode = -77;
    CScriptedFile noTimes("f", "abc");
    noTimes.m_nGetTimesCode = -55;
    const CustomFileInterface customRefused = refused.Interface(2);
    const CustomFileInterface customNoTimes = noTimes.Interface(2);
    FileHandle handle = 0;
    EXPECT_EQ(Service().OpenCustom("a", kRead, 2, &customRefused, &refused, &handle, false), -77);
    EXPECT_EQ(refused.CloseCount(), 0);
    EXPECT_EQ(Service().OpenCustom("a", kRead, 2, &customNoTimes, &noTimes, &handle, false), -55);
    EXPECT_EQ(noTimes.CloseCount(), 1);
    EXPECT_EQ(handle, 0);
}

TEST_F(FileServiceTest, CustomTransferFailures)
{
    struct Case {
        const char* label;
        std::int32_t seekCode;
        std::int64_t seekSkew;
        std::int32_t readCode;
        std::uint64_t readLimit;
        const char* result;
    };
    const Case cases[] = {
        {"seek refused", -40, 0, 0, UINT64_MAX, "<-40>"},
        {"seek lands elsewhere", 0, 1, 0, UINT64_MAX, "<-28>"},
        {"read refused", 0, 0, -41, UINT64_MAX, "<-41>"},
        {"read short", 0, 0, 0, 2, "<-21>"},
    };
    for (const Case& c : cases) {
        CScriptedFile file("f", Digits(20));
        file.m_nSeekCode = c.seekCode;
        file.m_nSeekSkew = c.seekSkew;
        file.m_nReadCode = c.readCode;
        file.m_nReadLimit = c.readLimit;
        const CustomFileInterface custom = file.Interface(2);
        FileHandle handle = 0;
        ASSERT_EQ(Service().OpenCustom("f", kRead, 2, &custom, &file, &handle, false), kFileOk);
        FileHandle window = 0;
        ASSERT_EQ(Service().OpenRange(handle, 0, 20, kRead, 2, &window), kFileOk);
        ASSERT_EQ(Service().Seek(handle, 5, 0, nullptr, false), kFileOk); // a seek first when it matters
        EXPECT_EQ(ReadString(handle, 4), c.result) << c.label;
        EXPECT_EQ(file.CloseCount(), 1) << c.label; // a failed transfer closes the file
        EXPECT_EQ(ReadString(window, 4), "<-28>") << c.label;
        Service().Close(&window, false);
        Service().Close(&handle, false);
        EXPECT_EQ(file.CloseCount(), 1) << c.label;
    }
}

TEST_F(FileServiceTest, CustomWritesGrowTheFile)
{
    CScriptedFile file("f", "abc");
    const CustomFileInterface custom = file.Interface(2);
    FileHandle handle = 0;
    ASSERT_EQ(Service().OpenCustom("f", kReadWrite, 2, &custom, &file, &handle, false), kFileOk);
    ASSERT_EQ(Service().Seek(handle, 0, 2, nullptr, false), kFileOk);
    EXPECT_EQ(WriteString(handle, "defg"), kFileOk);
    EXPECT_EQ(Service().GetSize(handle), 7u);
    EXPECT_EQ(Service().Flush(handle, false), kFileOk);
    EXPECT_EQ(file.Content(), "abcdefg");
    ASSERT_EQ(Service().Seek(handle, 1, 0, nullptr, false), kFileOk);
    EXPECT_EQ(ReadString(handle, 3), "bcd");
    EXPECT_EQ(Service().Close(&handle, false), kFileOk);
}

TEST_F(FileServiceTest, ShutdownRefusesWhileRequestsAreQueued)
{
    WriteX("a.bin", "abc");
    const FileHandle handle = OpenOk("a.bin", kRead);
    char buffer[4];
    {
        CWorkerGate gate(Service(), 2);
        ASSERT_EQ(Service().Read(handle, buffer, 3, nullptr, true), kFileOk);
        EXPECT_EQ(Service().Shutdown(), kFileErrorBusy);
        EXPECT_TRUE(Service().IsActive());
    }
    EXPECT_EQ(WaitUntilDone(Service(), handle), kFileStateReady);
    EXPECT_EQ(Service().Shutdown(), kFileOk); // the open file is closed with it
    FileHandle writer = 0;
    MakeService(MakeConfig(kAllDevices));
    ASSERT_EQ(Service().AddMount(u"X:", u"X:"), kFileOk);
    EXPECT_EQ(Open("a.bin", kWrite, &writer), kFileOk);
}

class FileServiceCacheTest : public FileServiceTest {
protected:
    void SetUp() override
    {
        CDriveFixture::SetUp();
        FileServiceConfig config = MakeConfig(kAllDevices | kFileServiceBlockCache);
        config.m_nBlockCacheBytes = 4 * (kFileCachePageBytes + static_cast<std::int32_t>(sizeof(FileCachePage)));
        MakeService(config);
        ASSERT_EQ(Service().AddMount(u"X:", u"X:"), kFileOk);
    }

    // Counts the reads that reach the host file layer.
    host::CFileFaultScope m_counter{[this](const host::SFileFaultQuery& query) -> std::optional<host::SFileFault> {
        if (query.m_eOperation == host::EFileOperation::Read) ++m_nOsReads;
        return std::nullopt;
    }};
    std::atomic<int> m_nOsReads{0};
};

TEST_F(FileServiceCacheTest, RepeatedReadsComeFromTheCache)
{
    ASSERT_TRUE(Service().GetBlockCache()->IsActive());
    WriteX("c.bin", Digits(200));
    const FileHandle cached = OpenOk("c.bin", kRead | kFileModeBlockCache);
    EXPECT_EQ(ReadString(cached, 100), Digits(100));
    EXPECT_EQ(m_nOsReads.load(), 1);
    ASSERT_EQ(Service().Seek(cached, 10, 0, nullptr, false), kFileOk);
    EXPECT_EQ(ReadString(cached, 50), Digits(100).substr(10, 50));
    EXPECT_EQ(m_nOsReads.load(), 1);
    EXPECT_EQ(Service().Tell(cached), 60u);
    // A handle without the cache bit reads the file.
    const FileHandle plain = OpenOk("c.bin", kRead);
    EXPECT_EQ(ReadString(plain, 10), Digits(10));
    EXPECT_EQ(m_nOsReads.load(), 2);
}

TEST_F(FileServiceCacheTest, MixedRangeReadsTheFileButKeepsCachedBytes)
{
    WriteX("c.bin", std::string(200, 'o'));
    const FileHandle handle = OpenOk("c.bin", kRead | kFileModeBlockCache);
    EXPECT_EQ(ReadString(handle, 100), std::string(100, 'o'));
    // The file changes behind the service's back (past the share table).
    {
        std::fstream file(m_temp / "x" / "c.bin", std::ios::in | std::ios::out | std::ios::binary);
        file << std::string(200, 'n');
    }
    // Half cached, half not: the whole range comes from the file...
    EXPECT_EQ(ReadString(handle, 60), std::string(60, 'n'));
    // ...and the bytes the cache held before stay as they were.
    ASSERT_EQ(Service().Seek(handle, 50, 0, nullptr, false), kFileOk);
    const int readsBefore = m_nOsReads.load();
    EXPECT_EQ(ReadString(handle, 100), std::string(50, 'o') + std::string(50, 'n'));
    EXPECT_EQ(m_nOsReads.load(), readsBefore);
}

TEST_F(FileServiceCacheTest, WritesReplaceCachedBytes)
{
    WriteX("c.bin", Digits(100));
    const FileHandle handle = OpenOk("c.bin", kReadWrite | kFileModeBlockCache);
    EXPECT_EQ(ReadString(handle, 100), Digits(100));
    ASSERT_EQ(Service().Seek(handle, 10, 0, nullptr, false), kFileOk);
    EXPECT_EQ(WriteString(handle, "ZZ"), kFileOk);
    ASSERT_EQ(Service().Seek(handle, 0, 0, nullptr, false), kFileOk);
    const int readsBefore = m_nOsReads.load();
    std::string expected = Digits(100);
    expected.replace(10, 2, "ZZ");
    EXPECT_EQ(ReadString(handle, 100), expected);
    EXPECT_EQ(m_nOsReads.load(), readsBefore);
}

TEST(FileServiceCache, TooSmallACacheStaysInactive)
{
    FileServiceConfig config = MakeConfig(kAllDevices | kFileServiceBlockCache | kFileServiceMirrorCache);
    config.m_nBlockCacheBytes = 1000;
    config.m_nMirrorEntries = 4;
    CTestService service(config);
    ASSERT_EQ(service.GetCreateCode(), kFileOk);
    ASSERT_NE(service->GetBlockCache(), nullptr);
    EXPECT_FALSE(service->GetBlockCache()->IsActive());
}

} // namespace
