/*
 * Turns hex colour text into floats; every character is checked before any arithmetic, so the -1
 * that Hex gives for a bad digit never reaches the sums.
 */
#include "platform/render/color.h"

namespace engine {
namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<Color> ParseHexColor(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    const std::string_view d = text.substr(1);
    for (char c : d)
        if (Hex(c) < 0) return std::nullopt;
    Color out{0.0f, 0.0f, 0.0f, 1.0f};
    if (d.size() == 3 || d.size() == 4) {
        // A short digit counts as itself doubled: "8" is 8 * 17 = 136, the same as "88", and "f"
        // gives 255, exactly 1.0.
        for (size_t i = 0; i < d.size(); ++i) out[static_cast<int>(i)] = static_cast<float>(Hex(d[i]) * 17) / 255.0f;
        return out;
    }
    if (d.size() == 6 || d.size() == 8) {
        for (size_t i = 0; i < d.size() / 2; ++i)
            out[static_cast<int>(i)] = static_cast<float>(Hex(d[2 * i]) * 16 + Hex(d[2 * i + 1])) / 255.0f;
        return out;
    }
    return std::nullopt;
}

} // namespace engine
