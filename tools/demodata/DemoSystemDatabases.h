#pragma once
// The demo data's system databases, the resource packages the application
// loads at start-up from "<folder>/0002":
//   system.rdb              the root task graph (0xbd13a52e: the entry node
//                           and a FrameSync node, each the other's
//                           successor), the root render graph (0x024496ee:
//                           its root node only), and one object database
//                           per scene database of the three start-up lists,
//                           empty but for the first, which holds the Frame
//                           object the FrameSync node paces by
//   PELKSystemResource.rdb  an empty object database (the engine's own
//                           resources: none in the demo)
//   PreviewResource.rdb     the same, the last required database
// The optional system databases are left out: start-up skips them.

#include "tools/datawriters/PackageWriter.h"

#include <cstdint>
#include <string>

namespace demodata {

inline constexpr const char* kSystemDatabaseFolder = "0002";
// The Frame object's name hash and its frames per second.
inline constexpr std::uint32_t kDemoFrameNameHash = 0x46524d45u;
inline constexpr std::uint32_t kDemoFramesPerSecond = 60;

// The files above, each as its bytes.
datawriters::Bytes BuildSystemResourcePackage();
datawriters::Bytes BuildEngineResourcePackage();
datawriters::Bytes BuildPreviewResourcePackage();

// Writes the three packages into "<folder>/0002"; kWriteOk, kWriteNoFolder
// or kWriteFileFailed (with the path in *pFailedPath when not null).
int WriteDemoSystemDatabases(const std::string& folder, std::string* pFailedPath);

} // namespace demodata
