#pragma once
// A tiny image file for reference images of the GPU tests: the bytes "GRAW",
// then width, height and bytes per pixel (u32 little-endian each), then the
// rows of pixels, top row first, without padding. No compression and no
// colour management: what the GPU wrote is what the file holds.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct RawImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bytesPerPixel = 4;
    std::vector<std::uint8_t> pixels;   // width x height x bytesPerPixel
};

bool WriteRawImage(const std::filesystem::path& path, const RawImage& image);
// False (and *error says why) for a missing file, a wrong magic, or sizes
// that do not match the bytes.
bool ReadRawImage(const std::filesystem::path& path, RawImage* image, std::string* error);

// Compares two images channel by channel; an empty string when they match
// within the tolerance, else the first differing pixel and the count.
std::string CompareRawImages(const RawImage& expected, const RawImage& actual, int tolerance);

// The folder of the committed test data (tests/data of the source tree).
std::filesystem::path TestDataFolder();

}  // namespace testsupport
