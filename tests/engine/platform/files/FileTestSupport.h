#pragma once
// Fixtures of the file-service tests: a service created in a block the test
// owns, a drive table with a fixed drive X: and a CD-ROM drive D: over
// temporary folders, a scripted custom file that logs its calls and can fail
// or hold its worker at will, and a wait for asynchronous requests.

#include "engine/platform/files/FileRecords.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/files/WideString.h"
#include "host/Drives.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace filetest {

// A service in a block of its own, destroyed with the object.
class CTestService {
public:
    explicit CTestService(const vexa::FileServiceConfig& config) : m_memory(config.GetRequiredSize())
    {
        m_nCode = vexa::FileService::Create(&m_pService, &config, m_memory.data(), m_memory.size());
    }
    ~CTestService()
    {
        if (m_pService != nullptr) {
            EXPECT_EQ(vexa::FileService::Destroy(m_pService), m_memory.data());
        }
    }
    CTestService(const CTestService&) = delete;
    CTestService& operator=(const CTestService&) = delete;

    vexa::FileService* operator->() const { return m_pService; }
    vexa::FileService* Get() const { return m_pService; }
    std::int32_t GetCreateCode() const { return m_nCode; }

private:
    std::vector<std::byte> m_memory;
    vexa::FileService* m_pService = nullptr;
    std::int32_t m_nCode = 0;
};

inline vexa::FileServiceConfig MakeConfig(std::uint32_t nFlags, std::int32_t nHandles = 8, std::int32_t nMounts = 3)
{
    vexa::FileServiceConfig config;
    config.m_nFlags = nFlags;
    config.m_nHandleCount = nHandles;
    config.m_nExtraMounts = nMounts;
    config.m_nWorkerPriority = 1;
    return config;
}

inline constexpr std::uint32_t kAllDevices = vexa::kFileServiceDeviceMask;

// Waits until an asynchronous request has left its queued state.
inline std::int32_t WaitUntilDone(vexa::FileService& service, vexa::FileHandle handle, std::int32_t* pError = nullptr)
{
    for (;;) {
        const std::int32_t state = service.GetState(handle, pError);
        if (state < vexa::kFileStateOpenQueued || state > vexa::kFileStateFlushQueued) return state;
        host::SleepMs(0);
    }
}

// X: is a fixed drive over <temp>/x, D: a CD-ROM drive over <temp>/d.
class CDriveFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_temp / "x");
        std::filesystem::create_directories(m_temp / "d");
        ASSERT_TRUE(host::SetDrive('X', (m_temp / "x").string(), host::kDriveFixed));
        ASSERT_TRUE(host::SetDrive('D', (m_temp / "d").string(), host::kDriveCdrom));
    }

    std::filesystem::path WriteX(std::string_view relative, std::string_view bytes) const
    {
        return m_temp.WriteFile(std::string("x/") + std::string(relative), bytes);
    }
    std::string ReadX(std::string_view relative) const
    {
        return testsupport::CTempFolder::ReadFile(m_temp / "x" / relative);
    }

    testsupport::CTempFolder m_temp;
    host::CDriveTableScope m_drives;
};

// What the scripted custom file did, in order, across every scripted file
// that shares the log.
struct SCustomCall {
    std::string m_szFile;
    char m_cOperation = '?'; // o open, c close, r read, w write, s seek, f flush
    std::uint64_t m_nOffset = 0;
    std::uint64_t m_nCount = 0;
    std::uint32_t m_nThread = 0;
};

class CCallLog {
public:
    void Add(const SCustomCall& call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }
    std::vector<SCustomCall> Calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // The files of the read calls, in order, one letter each.
    std::string ReadOrder() const
    {
        std::string order;
        for (const SCustomCall& call : Calls()) {
            if (call.m_cOperation == 'r') order += call.m_szFile;
        }
        return order;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    std::vector<std::uint64_t> ReadSizes() const
    {
        std::vector<std::uint64_t> sizes;
        for (const SCustomCall& call : Calls()) {
            if (call.m_cOperation == 'r') sizes.push_back(call.m_nCount);
        }
        return sizes;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<SCustomCall> m_calls;
};

// A custom file over a byte string. Every operation is logged; a test sets
// the codes operations fail with, cuts reads short, or holds the worker in
// a chosen read until it lets it go.
class CScriptedFile {
public:
    CScriptedFile(std::string name, std::string content, CCallLog* pLog = nullptr)
        : m_szName(std::move(name)), m_content(std::move(content)), m_pLog(pLog)
    {
    }

    vexa::CustomFileInterface Interface(std::int32_t nMediaCode) const
    {
        vexa::CustomFileInterface custom;
        custom.m_nMediaCode = nMediaCode;
        custom.m_nReadChunkFirst = m_nChunk;
        custom.m_nReadChunkNext = m_nChunk;
        custom.m_nWriteChunkFirst = m_nChunk;
        custom.m_nWriteChunkNext = m_nChunk;
        custom.m_pfnOpen = &OpenCall;
        custom.m_pfnClose = &CloseCall;
        custom.m_pfnRead = &ReadCall;
        custom.m_pfnWrite = &WriteCall;
        custom.m_pfnSeek = &SeekCall;
        custom.m_pfnGetSize = &GetSizeCall;
        custom.m_pfnGetTimes = &GetTimesCall;
        custom.m_pfnFlush = &FlushCall;
        return custom;
    }

    // Settings, made before the file is opened.
    std::uint64_t m_nChunk = 0; // 0: the device's chunk sizes
    std::int32_t m_nOpenCode = 0;
    std::int32_t m_nGetTimesCode = 0;
    std::int32_t m_nSeekCode = 0;
    std::int64_t m_nSeekSkew = 0; // a seek lands this far from where it was asked to
    std::int32_t m_nReadCode = 0;
    std::uint64_t m_nReadLimit = UINT64_MAX;
    // Holds the worker in the read call with this index (0-based) until
    // Release(); Reached() is set when it gets there.
    int m_nHoldRead = -1;

    void WaitReached() { m_reached.Wait(); }
    void Release() { m_release.Set(); }

    std::string Content() const
    {
        std::lock_guard lock(m_mutex);
        return m_content;
    }
    int CloseCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_nCloses;
    }
    std::uint32_t OpenThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_nOpenThread;
    }
    std::uint32_t CloseThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_nCloseThread;
    }
    std::string OpenThreadName() const
    {
        std::lock_guard lock(m_mutex);
        return m_szOpenThreadName;
    }

private:
    static CScriptedFile& Self(void* pUser) { return *static_cast<CScriptedFile*>(pUser); }
    void Log(char operation, std::uint64_t offset, std::uint64_t count)
    {
        if (m_pLog != nullptr) m_pLog->Add({m_szName, operation, offset, count, host::CurrentThreadId()});
    }

    static std::int32_t OpenCall(const char* pszName, std::uint32_t, std::uint64_t* pContext, void* pUser);
    static void CloseCall(std::uint64_t, void* pUser);
    static std::int32_t ReadCall(std::uint64_t, void* pBuffer, std::uint64_t nCount, std::uint64_t* pRead,
                                 void* pUser);
    static std::int32_t WriteCall(std::uint64_t, const void* pBuffer, std::uint64_t nCount, std::uint64_t* pWritten,
                                  void* pUser);
    static std::int32_t SeekCall(std::uint64_t, std::uint64_t nOffset, std::int32_t, std::uint64_t* pNew, void* pUser);
    static std::int32_t GetSizeCall(std::uint64_t, std::uint64_t* pSize, void* pUser);
    static std::int32_t GetTimesCall(std::uint64_t, vexa::FileDateTime* pCreation, vexa::FileDateTime* pWrite,
                                     vexa::FileDateTime* pAccess, void* pUser);
    static std::int32_t FlushCall(std::uint64_t, void* pUser);

    std::string m_szName;
    mutable std::mutex m_mutex;
    std::string m_content;
    CCallLog* m_pLog;
    std::uint64_t m_nPosition = 0;
    int m_nReads = 0;
    int m_nCloses = 0;
    std::uint32_t m_nOpenThread = 0;
    std::uint32_t m_nCloseThread = 0;
    std::string m_szOpenThreadName;
    host::CEvent m_reached{host::EEventReset::kManual, false};
    host::CEvent m_release{host::EEventReset::kManual, false};
};

// Holds the worker of one device (picked by a custom file's media code:
// 2 hard disk, 4 disc) inside a read until Release(), so that a test can
// queue requests behind it and see in which order they are served.
class CWorkerGate {
public:
    CWorkerGate(vexa::FileService& service, std::int32_t nMediaCode) : m_service(service), m_file("g", "gate")
    {
        m_file.m_nHoldRead = 0;
        const vexa::CustomFileInterface custom = m_file.Interface(nMediaCode);
        EXPECT_EQ(m_service.OpenCustom("gate", vexa::kFileAccessRead, 7, &custom, &m_file, &m_nHandle, false),
                  vexa::kFileOk);
        EXPECT_EQ(m_service.Read(m_nHandle, m_buffer, 1, nullptr, true), vexa::kFileOk);
        m_file.WaitReached();
    }
    ~CWorkerGate()
    {
        Release();
        m_service.Close(&m_nHandle, false);
    }
    CWorkerGate(const CWorkerGate&) = delete;
    CWorkerGate& operator=(const CWorkerGate&) = delete;

    void Release()
    {
        if (m_bReleased) return;
        m_bReleased = true;
        m_file.Release();
        WaitUntilDone(m_service, m_nHandle);
    }

private:
    vexa::FileService& m_service;
    CScriptedFile m_file;
    vexa::FileHandle m_nHandle = 0;
    char m_buffer[4] = {};
    bool m_bReleased = false;
};

} // namespace filetest
