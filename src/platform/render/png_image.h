#pragma once
// PNG pictures (textures and sprites) read into RGBA pixels, within a pixel budget: a picture over
// it, or whose header does not match its data, is refused before any pixel memory is taken.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// 4096x4096: 64 MB of RGBA. Shipped pictures are far smaller.
inline constexpr int64_t kMaxPicturePixels = int64_t{4096} * 4096;
inline constexpr size_t kMaxPictureFileBytes = 32 * 1024 * 1024;

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // width * height * 4, top row first unless flipped
};

// The header's size; false (with the reason) when the bytes are no PNG or the picture is over the
// pixel budget.
bool ReadPngHeader(std::string_view bytes, int& width, int& height, std::string* error = nullptr);
// Decodes the whole picture; false (with the reason) for anything ReadPngHeader refuses, a file whose
// chunks are cut short or fail their checksums, a header that claims more pixels than the compressed
// data can hold, or a body that does not decode. `flipRows`: bottom row first (GL's order).
bool DecodePng(std::string_view bytes, PngImage& out, bool flipRows, std::string* error = nullptr);
// The file at `path`: false when it is missing (error "missing"), too large, or refused.
bool LoadPngFile(const std::string& path, PngImage& out, bool flipRows, std::string* error = nullptr);

} // namespace engine
