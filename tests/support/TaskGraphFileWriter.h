#pragma once
// Task-graph file images (written by the graph-file writer of the data
// writers) in the form the loader hands them over: IndexTaskGraphFile walks
// the records by their size words as the loader's record index does.

#include "engine/framework/TaskGraphBuild.h"
#include "engine/framework/TaskGraphObject.h"
#include "tools/datawriters/GraphFileWriter.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// The node items of a file image (empty when a size word leads past the end).
std::vector<pelk::TaskGraphNodeItem> IndexTaskGraphFile(const std::vector<std::uint8_t>& file);

// A file image as the task-graph file resource type hands it over once
// loaded: the header copy and the items of the records, over the image.
struct SLoadedTaskGraphFile {
    explicit SLoadedTaskGraphFile(std::vector<std::uint8_t> file);
    SLoadedTaskGraphFile(const SLoadedTaskGraphFile&) = delete;
    SLoadedTaskGraphFile& operator=(const SLoadedTaskGraphFile&) = delete;

    std::vector<std::uint8_t> m_file;
    std::vector<pelk::TaskGraphFileItem> m_items;
    pelk::TaskGraphFileIndex m_index;
};

} // namespace testsupport
