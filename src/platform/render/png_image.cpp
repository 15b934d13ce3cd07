#include "platform/render/png_image.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <stb/stb_image.h>

#include "platform/io/files.h"

namespace engine {
namespace {

bool Refuse(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

} // namespace

bool ReadPngHeader(std::string_view bytes, int& width, int& height, std::string* error) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 || bytes.substr(12, 4) != "IHDR")
        return Refuse(error, "not a PNG file");
    auto big = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    const uint32_t w = big(16), h = big(20);
    if (w == 0 || h == 0) return Refuse(error, "a picture without pixels");
    if (uint64_t{w} * h > static_cast<uint64_t>(kMaxPicturePixels))
        return Refuse(error, fmt::format("{}x{} pixels, over the budget of {} pixels", w, h, kMaxPicturePixels));
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool DecodePng(std::string_view bytes, PngImage& out, bool flipRows, std::string* error) {
    int width = 0, height = 0;
    if (!ReadPngHeader(bytes, width, height, error)) return false;
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return Refuse(error, "file too large");
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(flipRows ? 1 : 0);
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h,
                              &channels, 4),
        stbi_image_free);
    stbi_set_flip_vertically_on_load(0);
    if (!pixels) return Refuse(error, fmt::format("does not decode ({})", stbi_failure_reason() ? stbi_failure_reason() : "?"));
    if (w != width || h != height) return Refuse(error, "the header does not match the picture");
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    return true;
}

bool LoadPngFile(const std::string& path, PngImage& out, bool flipRows, std::string* error) {
    std::string bytes, reason;
    const ReadFileStatus status = ReadWholeFile(path, bytes, kMaxPictureFileBytes, &reason);
    if (status == ReadFileStatus::Missing) return Refuse(error, "missing");
    if (status != ReadFileStatus::Ok) return Refuse(error, reason);
    return DecodePng(bytes, out, flipRows, error);
}

} // namespace engine
