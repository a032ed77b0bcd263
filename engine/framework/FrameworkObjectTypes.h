#pragma once
// The framework's own small object types:
//
//   Empty           an object without data (its instance is a fixed marker);
//                   built at creation.
//   Folder          holds the objects named by "ObjectNameHashArray" with
//                   one strong reference each (a name not in the tree
//                   leaves a null place); its one build stage builds the
//                   held objects in order and fails when one of them ends
//                   without an instance.
//   ResourceKeeper  holds one use of each resource named by
//                   "ResourceNameHashArray" in its record's dependency
//                   list; built once they are all loaded.
//
// The type infos are process-wide statics; the registry only points to them.

#include "engine/framework/TypeInfo.h"

#include <cstdint>

namespace pelk {

inline constexpr std::uint32_t kEmptyTypeHash = 0xf1fbffbau;
inline constexpr std::uint32_t kFolderTypeHash = 0x63026395u;
inline constexpr std::uint32_t kResourceKeeperTypeHash = 0xbb5cc587u;
inline constexpr std::uint32_t kObjectNameHashArrayHash = 0xe21ff09fu;
inline constexpr std::uint32_t kResourceNameHashArrayHash = 0xed2328eeu;

// The instance of every Empty object.
const void* GetEmptyObjectMarker();

// A Folder's instance: the count and the array of held objects (null where
// a name was not found), the array following the header.
struct FolderInstance {
    std::uint32_t m_nCount = 0;
    ObjectRecord** m_ppObjects = nullptr;
};

IObjectTypeInfo* GetEmptyObjectTypeInfo();
IObjectTypeInfo* GetFolderObjectTypeInfo();
IObjectTypeInfo* GetResourceKeeperObjectTypeInfo();

} // namespace pelk
