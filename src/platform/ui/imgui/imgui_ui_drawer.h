#pragma once
// Draws the world's interface through Dear ImGui's draw lists (the OpenGL3 renderer of ImGui), in
// the UI system's draw order, over the 3D pass:
//   - every graphic's vertex list (so mesh effects such as gradients show), its colour times the
//     canvas groups' alpha; Image sprites from the assets (plain rectangles without one), radial fills
//     cut as fans, linear fills as the graphic cuts them; RawImage pictures (off-screen camera
//     pictures or assets) through their uvRect;
//   - images with a RoundedFrame as rounded, shaded, bordered panels with a drop shadow;
//   - texts in DejaVu Sans (bold and oblique faces for the styles), or in the display font for
//     texts whose font is "display" (headlines, numbers), with their rich-text colour and size runs,
//     wrapped to their rectangle and aligned in it, with their outline and drop shadow;
//   - widgets' looks: pressed and disabled buttons darken, a toggle that is on shows a check mark,
//     a slider's fill rectangle shows up to its value, and a slider with no graphics of its own
//     draws a plain bar;
//   - scroll views clip their content to their viewport.
// Layout (anchors, canvas scale, the safe area through the panels that follow it) is the UI
// system's; this class only converts its pixels (lower-left origin) to the window's.
// Needs the GL context current for every call, including destruction. One drawer per context.
#include <memory>
#include <string>

#include "platform/ui/rect.h"

namespace engine {

class World;
class GlRenderBackend;
struct LocalAdShow;
struct LocalBannerState;

// Where the interface's fonts are read from (Debian's fonts-dejavu-core and fonts-league-spartan).
inline constexpr const char* kInterfaceFontDir = "/usr/share/fonts/truetype/dejavu";
inline constexpr const char* kDisplayFontFile = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf";

// The font files the interface loads: the four DejaVu faces (regular, bold, oblique, bold oblique;
// "" where missing) and the display font. A missing display font falls back to the bold face, a
// missing regular face to ImGui's built-in font; each fallback is logged as a warning.
struct InterfaceFonts {
    std::string faces[4];
    std::string display;
    bool displayFallback = false;
};
InterfaceFonts FindInterfaceFonts(const std::string& fontDir, const std::string& displayFont);

class ImGuiUiDrawer {
public:
    explicit ImGuiUiDrawer(GlRenderBackend& backend, std::string fontDir = kInterfaceFontDir, std::string displayFont = kDisplayFontFile);
    ~ImGuiUiDrawer();
    ImGuiUiDrawer(const ImGuiUiDrawer&) = delete;
    ImGuiUiDrawer& operator=(const ImGuiUiDrawer&) = delete;

    // Draws the interface of `world` on a surface of width x height pixels.
    void Draw(World& world, int width, int height, float deltaSeconds);

    // A full-screen advert panel over everything, drawn with the next Draw (nullptr: none).
    void SetAdvert(const LocalAdShow* show) { m_advert = show; }
    // The banner advert along its edge, under the advert panel (nullptr or not shown: none).
    void SetBanner(const LocalBannerState* banner) { m_banner = banner; }
    // The advert panel's close button as last drawn (pixels, lower-left origin); empty when none.
    Rect advertCloseButton() const { return m_closeButton; }

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    const LocalAdShow* m_advert = nullptr;
    const LocalBannerState* m_banner = nullptr;
    Rect m_closeButton{};
};

} // namespace engine
