#include "tests/support/RawImage.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {
namespace {

void PutU32(std::string* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint32_t GetU32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return v;
}

}  // namespace

bool WriteRawImage(const std::filesystem::path& path, const RawImage& image)
{
    std::string bytes = "GRAW";
    PutU32(&bytes, image.width);
    PutU32(&bytes, image.height);
    PutU32(&bytes, image.bytesPerPixel);
    bytes.append(reinterpret_cast<const char*>(image.pixels.data()), image.pixels.size());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

bool ReadRawImage(const std::filesystem::path& path, RawImage* image, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open " + path.string();
        return false;
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string bytes = buffer.str();
    if (bytes.size() < 16 || bytes.compare(0, 4, "GRAW") != 0) {
        *error = path.string() + " is no raw image";
        return false;
    }
    image->width = GetU32(bytes, 4);
    image->height = GetU32(bytes, 8);
    image->bytesPerPixel = GetU32(bytes, 12);
    const std::uint64_t size = std::uint64_t{image->width} * image->height * image->bytesPerPixel;
    if (image->bytesPerPixel == 0 || image->bytesPerPixel > 16 || bytes.size() - 16 != size) {
        *error = path.string() + ": the pixel bytes do not match the sizes";
        return false;
    }
    image->pixels.assign(bytes.begin() + 16, bytes.end());
    return true;
}

std::string CompareRawImages(const RawImage& expected, const RawImage& actual, int tolerance)
{
    std::ostringstream out;
    if (expected.width != actual.width || expected.height != actual.height ||
        expected.bytesPerPixel != actual.bytesPerPixel || expected.pixels.size() != actual.pixels.size()) {
        out << "sizes differ: expected " << expected.width << "x" << expected.height << "x" << expected.bytesPerPixel
            << ", got " << actual.width << "x" << actual.height << "x" << actual.bytesPerPixel;
        return out.str();
    }
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
        if (std::abs(int{expected.pixels[i]} - int{actual.pixels[i]}) > tolerance) {
            if (differing++ == 0) first = i;
        }
    }
    if (differing == 0) return {};
    const std::size_t pixel = first / expected.bytesPerPixel;
    out << differing << " channel(s) differ; first at x " << pixel % expected.width << ", y "
        << pixel / expected.width << ", channel " << first % expected.bytesPerPixel << ": expected "
        << int{expected.pixels[first]} << ", got " << int{actual.pixels[first]};
    return out.str();
}

std::filesystem::path TestDataFolder()
{
    return std::filesystem::path(GORV_TEST_DATA_DIR);
}

}  // namespace testsupport
