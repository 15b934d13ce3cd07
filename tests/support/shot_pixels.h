#pragma once
// Reading the game's screenshots in tests: a PNG as RGB, boxes in it, and how two pictures of the
// same moment differ inside a box.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include <glm/glm.hpp>
#include <stb/stb_image.h>

namespace test_support {

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // pixels, top-left origin, x1/y1 exclusive
    int area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
    // Wholly inside a picture of that size (and not empty).
    bool Inside(int width, int height) const { return x0 >= 0 && y0 >= 0 && x1 <= width && y1 <= height && x1 > x0 && y1 > y0; }
    bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    }
    bool Contains(const Box& b) const { return b.Inside(width, height); }
    glm::ivec3 At(int x, int y) const {
        const unsigned char* p = at(x, y);
        return {p[0], p[1], p[2]};
    }
};

inline Shot LoadShot(const std::filesystem::path& path) {
    Shot s;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &s.width, &s.height, &channels, 3);
    if (!data) return s;
    s.rgb.assign(data, data + static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 3);
    stbi_image_free(data);
    return s;
}

// Colours in the box, quantised to 32 levels a channel: a drawn picture has many, a plain panel few.
inline size_t DistinctColours(const Shot& shot, const Box& box) {
    std::set<int> seen;
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, shot.height); ++y)
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, shot.width); ++x) {
            const unsigned char* p = shot.at(x, y);
            seen.insert((p[0] / 8 << 10) | (p[1] / 8 << 5) | p[2] / 8);
        }
    return seen.size();
}

// Share of the box's pixels that changed clearly between the two pictures.
inline double ChangedShare(const Shot& a, const Shot& b, const Box& box) {
    if (!a.Contains(box) || a.width != b.width || a.height != b.height) return 0.0;
    int changed = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a.at(x, y)[c] - b.at(x, y)[c]));
            changed += d > 24 ? 1 : 0;
        }
    return static_cast<double>(changed) / box.area();
}

} // namespace test_support
