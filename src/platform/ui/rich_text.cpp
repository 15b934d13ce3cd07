/*
 * Turns marked-up text into styled runs or plain text. Walk does the scanning for both public
 * parsers: it gathers plain characters in a buffer, asks ReadTag about every '<', and hands the
 * buffer to a visitor with the style in force whenever a recognised tag changes that style.
 * ParseRichText builds runs from those visits and StripRichText joins the text alone, so both
 * agree on what counts as a tag. RichTextColor also decides whether a colour tag is valid.
 */
#include "platform/ui/rich_text.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {

// The colour is packed as 0xRRGGBB, red in the highest byte. There is no alpha; RichTextColor
// gives these names an alpha of 1.
struct NamedColor {
    std::string_view name;
    unsigned rgb;
};
// Names are matched exactly, so "Red" is not found and a tag using it stays in the text.
constexpr std::array kNames = {
    NamedColor{"aqua", 0x00ffff},     NamedColor{"black", 0x000000},  NamedColor{"blue", 0x0000ff},
    NamedColor{"brown", 0xa52a2a},    NamedColor{"cyan", 0x00ffff},   NamedColor{"darkblue", 0x0000a0},
    NamedColor{"fuchsia", 0xff00ff},  NamedColor{"green", 0x008000},  NamedColor{"grey", 0x808080},
    NamedColor{"gray", 0x808080},     NamedColor{"lightblue", 0xadd8e6}, NamedColor{"lime", 0x00ff00},
    NamedColor{"magenta", 0xff00ff},  NamedColor{"maroon", 0x800000}, NamedColor{"navy", 0x000080},
    NamedColor{"olive", 0x808000},    NamedColor{"orange", 0xffa500}, NamedColor{"purple", 0x800080},
    NamedColor{"red", 0xff0000},      NamedColor{"silver", 0xc0c0c0}, NamedColor{"teal", 0x008080},
    NamedColor{"white", 0xffffff},    NamedColor{"yellow", 0xffff00},
};

// Strips one pair of matching quotes. A lone quote or a mismatched pair such as "red' comes back
// unchanged and then fails as a value.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

struct Style {
    Color color;
    bool bold = false, italic = false;
    int size = 0;
};

enum class TagKind { Color, Bold, Italic, Size };

// Reads the tag starting at text[i] == '<'. Sets `length`; false when it is not a known tag.
bool ReadTag(std::string_view text, size_t i, size_t& length, bool& closing, TagKind& kind, std::string_view& value) {
    // For "<size=24>" at i = 0, `end` is 8, `length` 9 and the body "size=24", which splits at '='
    // into name and value. The outputs may already be written when the result is false, so they
    // count only on true.
    const size_t end = text.find('>', i + 1);
    if (end == std::string_view::npos) return false;
    std::string_view body = text.substr(i + 1, end - i - 1);
    length = end - i + 1;
    closing = !body.empty() && body.front() == '/';
    if (closing) body.remove_prefix(1);
    const size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    value = eq == std::string_view::npos ? std::string_view{} : Unquote(body.substr(eq + 1));
    if (name == "color") kind = TagKind::Color;
    else if (name == "b") kind = TagKind::Bold;
    else if (name == "i") kind = TagKind::Italic;
    else if (name == "size") kind = TagKind::Size;
    else return false;
    // A closing tag may carry no value: "</color=red>" is left as text.
    if (closing) return eq == std::string_view::npos;
    // Checked here because Walk dereferences the parsed colour without testing it again.
    if (kind == TagKind::Color) return RichTextColor(value).has_value();
    if (kind == TagKind::Size) {
        // One to four digits means at most 9999, so the std::stoi in Walk can neither throw nor
        // overflow.
        if (value.empty() || value.size() > 4) return false;
        for (char c : value)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    }
    return eq == std::string_view::npos;
}

template <class Visit> void Walk(std::string_view text, const Color& base, Visit&& visit) {
    // Each entry holds the style to return to, so closing a tag restores a saved copy instead of
    // undoing single attributes.
    std::vector<std::pair<TagKind, Style>> stack;   // the style before each open tag
    Style style{base};
    std::string pending;
    for (size_t i = 0; i < text.size();) {
        size_t length = 0;
        bool closing = false;
        TagKind kind{};
        std::string_view value;
        if (text[i] == '<' && ReadTag(text, i, length, closing, kind, value)) {
            if (closing) {
                // Close the innermost open tag of this kind; a closing tag with none open stays as text.
                int found = -1;
                for (int k = static_cast<int>(stack.size()) - 1; k >= 0; --k)
                    if (stack[static_cast<size_t>(k)].first == kind) { found = k; break; }
                if (found < 0) {
                    pending.append(text.substr(i, length));
                    i += length;
                    continue;
                }
                // The buffered text belongs to the old style, so it is handed over before the
                // style changes. It can be empty when tags touch.
                visit(pending, style);
                pending.clear();
                // Tags opened inside the closed one end with it. In "<b><i>x</b>y" the y is plain,
                // and a later "</i>" finds nothing open.
                style = stack[static_cast<size_t>(found)].second;
                stack.resize(static_cast<size_t>(found));
            } else {
                visit(pending, style);
                pending.clear();
                stack.emplace_back(kind, style);
                switch (kind) {
                case TagKind::Color: {
                    Color c = *RichTextColor(value);
                    // The factor is the base alpha, not that of an enclosing colour tag, so
                    // nesting does not fade twice. With a base alpha of 0.5, "red" gets 0.5 at any
                    // depth.
                    c.a *= base.a;
                    style.color = c;
                    break;
                }
                case TagKind::Bold: style.bold = true; break;
                case TagKind::Italic: style.italic = true; break;
                case TagKind::Size: style.size = std::stoi(std::string(value)); break;
                }
            }
            i += length;
            continue;
        }
        // A '<' that starts no known tag is copied alone, and scanning goes on right behind it. In
        // "a < b <b>x" the real tag is therefore still found.
        pending += text[i++];
    }
    visit(pending, style);
}

} // namespace

std::optional<Color> RichTextColor(std::string_view v) {
    // The length test limits hex colours to the 7 and 9 character forms, whatever else
    // ParseHexColor accepts.
    if (auto hex = ParseHexColor(v); hex && (v.size() == 7 || v.size() == 9)) return hex;
    for (const NamedColor& n : kNames) {
        if (n.name == v)
            return Color{static_cast<float>((n.rgb >> 16) & 0xff) / 255.0f, static_cast<float>((n.rgb >> 8) & 0xff) / 255.0f,
                         static_cast<float>(n.rgb & 0xff) / 255.0f, 1.0f};
    }
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text, const Color& base) {
    std::vector<TextRun> runs;
    Walk(text, base, [&](const std::string& part, const Style& s) {
        if (part.empty()) return;
        if (!runs.empty()) {
            TextRun& last = runs.back();
            // Neighbours of equal style are joined, so "a<b></b>c" gives one run "ac": the empty
            // bold part is dropped above and both letters share the base style.
            if (last.color == s.color && last.bold == s.bold && last.italic == s.italic && last.size == s.size) {
                last.text += part;
                return;
            }
        }
        runs.push_back(TextRun{part, s.color, s.bold, s.italic, s.size});
    });
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    Walk(text, Color(1.0f), [&](const std::string& part, const Style&) { out += part; });
    return out;
}

} // namespace engine
