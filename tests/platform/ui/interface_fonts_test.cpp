// The interface's fonts: the display font when it is installed, DejaVu Sans Bold (with a warning)
// when it is not, ImGui's own font when no DejaVu face is there either.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/log/log.h"
#include "platform/ui/imgui/imgui_ui_drawer.h"

namespace {

TEST(InterfaceFonts, AMissingDisplayFontFallsBackToTheBoldFaceWithAWarning) {
    // Machines differ in whether the display font is installed, so the checks on it run only where
    // the file exists. The bold face in faces[1] is expected either way.
    const bool installed = std::filesystem::exists(engine::kDisplayFontFile);
    engine::LogCapture log;
    const engine::InterfaceFonts found = engine::FindInterfaceFonts(engine::kInterfaceFontDir, engine::kDisplayFontFile);
    EXPECT_EQ(found.faces[1], std::string(engine::kInterfaceFontDir) + "/DejaVuSans-Bold.ttf");
    if (installed) {
        EXPECT_EQ(found.display, engine::kDisplayFontFile);
        EXPECT_FALSE(found.displayFallback);
        EXPECT_FALSE(log.ContainsSubstring("no display font"));
    }

    struct Case {
        const char* fontDir;
        const char* display;
        std::string displayWanted;
        const char* warning;
    };
    const std::string bold = std::string(engine::kInterfaceFontDir) + "/DejaVuSans-Bold.ttf";
    // The rows cover a display path with no file, an empty path, and a font directory with no
    // faces. In the last one there is nothing to fall back to, so display stays empty while
    // displayFallback is still true.
    const Case cases[] = {
        {engine::kInterfaceFontDir, "/nonexistent/Display.otf", bold,
         "Interface font: no display font '/nonexistent/Display.otf'; headlines use DejaVu Sans Bold"},
        {engine::kInterfaceFontDir, "", bold, "Interface font: no display font ''; headlines use DejaVu Sans Bold"},
        {"/nonexistent", "/nonexistent/Display.otf", "", "Interface font: no DejaVuSans.ttf in '/nonexistent'; using ImGui's built-in font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        // One capture serves the whole test, so without this a warning from an earlier lookup
        // could satisfy the check for this row.
        log.Clear();
        const engine::InterfaceFonts fallback = engine::FindInterfaceFonts(c.fontDir, c.display);
        EXPECT_TRUE(fallback.displayFallback);
        EXPECT_EQ(fallback.display, c.displayWanted);
        EXPECT_TRUE(log.Contains(c.warning));
    }
}

} // namespace
