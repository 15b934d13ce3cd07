#pragma once
// Rich-text markup of interface texts: <color=green>..</color> (a colour name or #RRGGBB[AA], quotes
// allowed), <b>..</b>, <i>..</i> and <size=N>..</size>, nested. The parse gives runs of plain text
// with their style for the renderer. A tag that is not one of these, or is malformed, stays in the
// text as written; tags left open run to the end.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/color.h"

namespace engine {

struct TextRun {
    std::string text;
    Color color{1.0f};
    bool bold = false;
    bool italic = false;
    int size = 0;   // 0: the text's own font size
};

// `base` is the colour outside any colour tag; tag colours keep their own RGB and take base's alpha
// multiplied in (so fading a text fades its coloured parts too).
std::vector<TextRun> ParseRichText(std::string_view text, const Color& base);
// The text with the recognised tags removed.
std::string StripRichText(std::string_view text);
// Rich-text colour names: aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey/gray,
// lightblue, lime, magenta, maroon, navy, olive, orange, purple, red, silver, teal, white, yellow.
std::optional<Color> RichTextColor(std::string_view nameOrHex);

} // namespace engine
