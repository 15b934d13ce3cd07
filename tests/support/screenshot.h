#pragma once
// A screenshot read back for the whole-program picture tests: pixels by position (top-left origin),
// how many colours a box holds and how much of a box differs between two pictures.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include <glm/glm.hpp>
#include <stb/stb_image.h>

namespace test_support {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    glm::ivec3 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Colours in the box, quantised to 32 levels per channel.
    size_t DistinctColours(int x0, int y0, int x1, int y1) const {
        std::set<int> seen;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                const glm::ivec3 c = At(x, y) / 8;
                seen.insert((c.r << 10) | (c.g << 5) | c.b);
            }
        return seen.size();
    }
    // Share of the box's pixels that differ clearly from `other` (0 for an empty box or pictures of
    // different sizes).
    double ChangedShare(const Picture& other, int x0, int y0, int x1, int y1) const {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width), y1 = std::min(y1, height);
        if (x1 <= x0 || y1 <= y0 || width != other.width || height != other.height) return 0.0;
        int changed = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const glm::ivec3 d = glm::abs(At(x, y) - other.At(x, y));
                changed += std::max({d.r, d.g, d.b}) > 24 ? 1 : 0;
            }
        return static_cast<double>(changed) / ((x1 - x0) * (y1 - y0));
    }
};

inline Picture LoadPicture(const std::filesystem::path& path) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3);
    stbi_image_free(data);
    return p;
}

} // namespace test_support
