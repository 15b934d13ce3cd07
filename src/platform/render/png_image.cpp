/*
 * Turns PNG bytes into RGBA pixels, with cheap checks before the costly decoding. Loading reads
 * the file under a size limit and hands the bytes on; decoding then tests the header, the pixel
 * budget and the chunk structure before stb_image sees the data. A failed step returns false with
 * a reason, and the output picture is written only after the last check.
 */
#include "platform/render/png_image.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fmt/format.h>
#include <stb/stb_image.h>

#include "platform/io/files.h"

namespace engine {
namespace {

// Always returns false, so a check can report and leave in one statement. `error` may be null when
// the caller does not want the reason.
bool Refuse(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// The caller makes sure that four bytes exist at `at`. The cast matters where char is signed: a
// byte of 0x80 or more would otherwise set all the higher bits. Example: 00 00 01 2C gives 300.
uint32_t BigEndian(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// The table is built once, on the first call.
uint32_t Crc32(std::string_view data) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (char byte : data) c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The file's chunks, each whole inside the file with its checksum right, up to IEND; and enough
// compressed data for the pixels the header claims (deflate packs at most about 1032:1). A file that
// breaks these is not decoded at all: the decoder's time then stays in proportion to the file.
bool CheckChunks(std::string_view bytes, int width, int height, std::string* error) {
    // Starts behind the 8-byte signature. `at` never passes the end of the file, so the
    // subtractions below cannot wrap around.
    size_t at = 8;
    uint64_t compressed = 0;
    bool first = true;
    while (true) {
        // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. Comparing
        // the length with what is left avoids a sum that could overflow.
        if (bytes.size() - at < 12) return Refuse(error, "the file ends inside a chunk");
        const uint32_t length = BigEndian(bytes, at);
        if (length > bytes.size() - at - 12) return Refuse(error, "a chunk runs past the end of the file");
        const std::string_view type = bytes.substr(at + 4, 4);
        if (first && type != "IHDR") return Refuse(error, "the first chunk is not the header");
        first = false;
        // The checksum covers the type and the data but not the length field.
        if (Crc32(bytes.substr(at + 4, 4 + length)) != BigEndian(bytes, at + 8 + length))
            return Refuse(error, fmt::format("the checksum of a {} chunk is wrong", type));
        if (type == "IDAT") compressed += length;
        at += 12 + length;
        if (type == "IEND") break;
    }
    // The rows the header claims (a filter byte each), against what the compressed data can hold.
    const unsigned depth = static_cast<unsigned char>(bytes[24]), colour = static_cast<unsigned char>(bytes[25]);
    // Greyscale and palette pictures have one value per pixel.
    const unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    // Rows are rounded up to whole bytes. Example: 100 x 50 RGBA at 8 bits needs 50 x (1 + 400) =
    // 20050 bytes; 16 compressed bytes allow 20608 and pass, 15 allow 19576 and are refused.
    const uint64_t raw = uint64_t(height) * (1 + (uint64_t(width) * channels * depth + 7) / 8);
    if (compressed == 0 || raw > compressed * 1032 + 4096) return Refuse(error, "the header claims more pixels than the file holds");
    return true;
}

} // namespace

bool ReadPngHeader(std::string_view bytes, int& width, int& height, std::string* error) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach just to the end of the height: signature 8, chunk length 4, type 4, width 4,
    // height 4.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 || bytes.substr(12, 4) != "IHDR")
        return Refuse(error, "not a PNG file");
    const uint32_t w = BigEndian(bytes, 16), h = BigEndian(bytes, 20);
    if (w == 0 || h == 0) return Refuse(error, "a picture without pixels");
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and slip under the
    // budget.
    if (uint64_t{w} * h > static_cast<uint64_t>(kMaxPicturePixels))
        return Refuse(error, fmt::format("{}x{} pixels, over the budget of {} pixels", w, h, kMaxPicturePixels));
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool DecodePng(std::string_view bytes, PngImage& out, bool flipRows, std::string* error) {
    int width = 0, height = 0;
    if (!ReadPngHeader(bytes, width, height, error)) return false;
    // stb_image takes the length as an int, so a larger size must not reach the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return Refuse(error, "file too large");
    if (!CheckChunks(bytes, width, height, error)) return false;
    int w = 0, h = 0, channels = 0;
    // This is a global setting of stb_image, so it is put back right after the call and other
    // loads keep their row order.
    stbi_set_flip_vertically_on_load(flipRows ? 1 : 0);
    // Asking for 4 channels gives RGBA whatever the file holds; the pointer frees the buffer on
    // the early returns too.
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
    // GlTextureCache::Get compares with this exact word to try the next folder without logging, so
    // the two must change together.
    if (status == ReadFileStatus::Missing) return Refuse(error, "missing");
    if (status != ReadFileStatus::Ok) return Refuse(error, reason);
    return DecodePng(bytes, out, flipRows, error);
}

} // namespace engine
