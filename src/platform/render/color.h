#pragma once
// Colours: RGBA floats 0..1 in a glm::vec4 (scene files write them as [r, g, b, a]).
#include <optional>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

using Color = glm::vec4;

namespace Colors {
inline const Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline const Color black{0.0f, 0.0f, 0.0f, 1.0f};
inline const Color red{1.0f, 0.0f, 0.0f, 1.0f};
inline const Color green{0.0f, 1.0f, 0.0f, 1.0f};
inline const Color blue{0.0f, 0.0f, 1.0f, 1.0f};
inline const Color yellow{1.0f, 0.92f, 0.016f, 1.0f};
inline const Color cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline const Color magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline const Color gray{0.5f, 0.5f, 0.5f, 1.0f};
inline const Color grey = gray;
inline const Color clear{0.0f, 0.0f, 0.0f, 0.0f};
} // namespace Colors

// The blend from a (t = 0) to b (t = 1); t is limited to 0..1.
inline Color LerpColor(const Color& a, const Color& b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}
inline Color WithAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
std::optional<Color> ParseHexColor(std::string_view text);

} // namespace engine
