#pragma once
// A running engine for tests of game code that reads and writes files: an
// engine context with the application's file-service configuration on an
// allocator of its own, fronted by a framework context, with the process's
// current folder (and so the file service's current directory) at a folder
// the test gives, usually a CTempFolder. Game paths such as "0000/Map.bin"
// then name files below that folder, and absolute POSIX paths work too
// (C: is the root). Everything is undone when the object goes: the contexts
// are released and the current folder is restored.
//
//   testsupport::CTempFolder m_folder;
//   testsupport::CEngineFixture m_engine{m_folder.Path()};  // after m_folder
//   ... ASSERT_TRUE(m_engine.IsReady());

#include "engine/framework/EngineStart.h"

#include <filesystem>
#include <string>

namespace testsupport {

class CEngineFixture {
public:
    explicit CEngineFixture(const std::filesystem::path& folder);
    ~CEngineFixture();
    CEngineFixture(const CEngineFixture&) = delete;
    CEngineFixture& operator=(const CEngineFixture&) = delete;

    // False (and a test failure recorded) when the engine could not start.
    bool IsReady() const { return m_engine.IsStarted(); }
    vexa::EngineContext* GetEngineContext() const { return m_engine.GetEngineContext(); }
    vexa::FileService* GetFileService() const { return m_engine.GetFileService(); }

private:
    std::string m_previousFolder;
    pelk::CEngineStart m_engine;
};

} // namespace testsupport
