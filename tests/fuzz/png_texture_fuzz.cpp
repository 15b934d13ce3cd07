// PNG pictures (textures, sprites): any file decodes within the pixel budget to exactly its
// header's size, or is refused with a reason; never more pixel memory than the budget.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/render/png_image.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    engine::PngImage picture;
    std::string error;
    int width = 0, height = 0;
    const bool header = engine::ReadPngHeader(bytes, width, height, &error);
    const bool decoded = engine::DecodePng(bytes, picture, (size & 1) != 0, &error);
    if (!decoded) {
        fuzz::Check(!error.empty(), "a refused picture without a reason");
        return 0;
    }
    fuzz::Check(header, "a picture decodes that its header check refuses");
    fuzz::Check(picture.width == width && picture.height == height, "a picture of another size than its header");
    fuzz::Check(int64_t{picture.width} * picture.height <= engine::kMaxPicturePixels, "a picture over the budget");
    fuzz::Check(picture.rgba.size() == static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4,
                "pixels of another count than the size");
    return 0;
}
