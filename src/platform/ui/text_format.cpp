/*
 * Turns numbers, bools and text into display strings, alone or inside a "{index,width:format}"
 * template. FormatCompositeArgs scans the template, hands each well-formed hole to FormatValue and
 * pads the result. FormatValue picks one of three routes: the default text, a standard letter
 * format, or a custom pattern run by FormatCustom. Fixed-point routes get their digits from
 * DecimalDigits, while default and "G" texts build a digit string and exponent that LayoutGeneral
 * arranges. Both digit sources work on magnitudes of finite values, so callers filter out NaN and
 * infinity first and add the sign themselves. No state is kept between calls.
 */
#include "platform/ui/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "platform/log/log.h"

namespace engine {
namespace {

// Upper limit on digits after the point; "F99" still yields 60 of them.
constexpr int kMaxDecimals = 60;
// Bounds the alignment width, so a template cannot ask for a huge run of padding.
constexpr int kMaxWidth = 1000;

// Plain range test: unlike std::isdigit it ignores the locale and accepts negative char values,
// which UTF-8 bytes can be.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The exact decimal digits of |v| rounded half away from zero to `decimals` places.
void DecimalDigits(double v, int decimals, std::string& intPart, std::string& fracPart) {
    // The sign is dropped here and callers put it back. The value must be finite, because the text
    // of an infinity or NaN has no '.' to split at.
    v = std::fabs(v);
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    // 20 guard digits decide the midpoint from the exact binary value, not from a rounded one.
    std::string s = fmt::format("{:.{}f}", v, decimals + 20);
    const size_t dot = s.find('.');
    std::string digits = s.substr(0, dot) + s.substr(dot + 1);
    const size_t intLen = dot;
    const size_t keep = intLen + static_cast<size_t>(decimals);
    // The first dropped digit alone decides. 0.125 at 2 decimals gives digits "0125000...", keep
    // is 3, digits[3] is '5', so "012" becomes "013" and the fraction is "13".
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    size_t carryLen = intLen;
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
        // All kept digits were 9, so the number grows by one integer digit. 9.99 at 1 decimal
        // keeps "99", which turns to "00" and then "100"; carryLen becomes 2 and the split gives
        // "10" and "0".
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++carryLen;
        } else {
            ++digits[static_cast<size_t>(i)];
        }
    }
    intPart = digits.substr(0, carryLen);
    fracPart = digits.substr(carryLen);
    const size_t nz = intPart.find_first_not_of('0');
    // Leading zeros go, so an integer part of zero comes back as an empty string. Custom patterns
    // rely on this to print ".5" for "#.#"; Fixed puts the single "0" back.
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

// Relies on DecimalDigits having stripped the integer zeros. It tests the rounded digits, so
// -0.004 at 2 decimals counts as zero and loses its minus.
bool IsZeroDigits(const std::string& intPart, const std::string& fracPart) {
    return intPart.empty() && fracPart.find_first_not_of('0') == std::string::npos;
}

std::string Group(const std::string& intDigits) {
    std::string out;
    const size_t n = intDigits.size();
    for (size_t i = 0; i < n; ++i) {
        // Counts from the right: with 7 digits a comma falls before i = 1 and i = 4, giving
        // "1,234,567". The i > 0 test prevents a leading comma for "123".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += intDigits[i];
    }
    return out;
}

// Float and Double both keep their value in d. Integers above 2^53 may round here, which is why
// "D" and "X" read the integer fields directly instead.
double AsDouble(const FormatArg& a) {
    switch (a.kind) {
    case FormatArg::Kind::Signed: return static_cast<double>(a.i);
    case FormatArg::Kind::Unsigned: return static_cast<double>(a.u);
    default: return a.d;
    }
}

bool IsNumber(const FormatArg& a) {
    return a.kind == FormatArg::Kind::Signed || a.kind == FormatArg::Kind::Unsigned || a.kind == FormatArg::Kind::Float ||
           a.kind == FormatArg::Kind::Double;
}
bool IsInteger(const FormatArg& a) { return a.kind == FormatArg::Kind::Signed || a.kind == FormatArg::Kind::Unsigned; }

// Shortest digits and decimal exponent: value = 0.d1d2d3... * 10^(exp+1), i.e. d1.d2d3 * 10^exp.
void ShortestDigits(double v, bool single, std::string& digits, int& exponent) {
    char buf[64];
#ifdef __EMSCRIPTEN__
    // The browser build's C++ library writes no floating-point numbers with to_chars: the fewest
    // digits that read back as the same value, found one precision at a time.
    const double magnitude = std::fabs(v);
    int length = 0;
    // Starts at one significant digit and stops at the first text that reads back equal, so the
    // shortest one wins. Precision 17 means 18 significant digits, more than a double needs to
    // round-trip.
    for (int precision = 0; precision <= 17; ++precision) {
        length = std::snprintf(buf, sizeof buf, "%.*e", precision, magnitude);
        const double back = std::strtod(buf, nullptr);
        // A float is compared as a float: 0.1f widened to double is 0.100000001490116..., yet
        // "1e-01" already reads back as the same float, so the result is "0.1".
        if (single ? static_cast<float>(back) == static_cast<float>(magnitude) : back == magnitude) break;
    }
    std::string s(buf, static_cast<size_t>(std::max(length, 0)));
#else
    std::to_chars_result r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(std::fabs(v)), std::chars_format::scientific)
                                    : std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    // to_chars writes no terminating null, so the length has to come from r.ptr.
    std::string s(buf, r.ptr);
#endif
    const size_t e = s.find('e');
    digits.clear();
    for (size_t i = 0; i < e; ++i)
        if (IsDigit(s[i])) digits += s[i];
    // atoi accepts the explicit sign after the 'e', so "e+20" gives 20 and "e-05" gives -5.
    exponent = std::atoi(s.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// General layout of significant digits: fixed while -5 < exponent < threshold, else d.dddE+xx.
std::string LayoutGeneral(bool negative, const std::string& digits, int exponent, int threshold) {
    std::string out = negative ? "-" : "";
    // Zero is written without a sign, whatever the caller passed in negative.
    if (digits == "0") return "0";
    if (exponent > -5 && exponent < threshold) {
        if (exponent >= 0) {
            std::string intPart = digits.substr(0, std::min(digits.size(), static_cast<size_t>(exponent) + 1));
            // Fills the places between the last significant digit and the point: digits "15" with
            // exponent 3 become "1500". With "125" and exponent 1 nothing is added and the result
            // is "12.5".
            intPart.append(static_cast<size_t>(exponent) + 1 - intPart.size(), '0');
            out += intPart;
            if (digits.size() > static_cast<size_t>(exponent) + 1) out.append(1, '.').append(digits, static_cast<size_t>(exponent) + 1);
        } else {
            // Digits "5" with exponent -3 get two zeros after the point: "0.005".
            out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out.append(1, '.').append(digits, 1);
    out += exponent < 0 ? "E-" : "E+";
    // The exponent has at least two digits, so 0.00001 prints as "1E-05" and 1e300 as "1E+300".
    out += fmt::format("{:02d}", std::abs(exponent));
    return out;
}

// The float/double distinction must reach FormatNumber, since it selects both the round-trip
// precision and the point where exponent notation starts.
std::string DefaultText(const FormatArg& a) {
    switch (a.kind) {
    case FormatArg::Kind::Signed: return std::to_string(a.i);
    case FormatArg::Kind::Unsigned: return std::to_string(a.u);
    case FormatArg::Kind::Bool: return a.b ? "True" : "False";
    case FormatArg::Kind::Text: return a.text;
    case FormatArg::Kind::Float: return FormatNumber(a.d, true);
    case FormatArg::Kind::Double: return FormatNumber(a.d, false);
    }
    return {};
}

// --- Custom numeric patterns ---

struct Token {
    // Only Literal tokens carry text; the other types are fully described by their type.
    enum Type { Zero, Hash, Point, Comma, Percent, Literal } type;
    std::string text;
};

// Works on a single section. Escapes and quotes are resolved here, so the later passes see quoted
// '0', '#' or ';' as plain Literal text.
std::vector<Token> Tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        switch (c) {
        case '0': tokens.push_back({Token::Zero, {}}); break;
        case '#': tokens.push_back({Token::Hash, {}}); break;
        case '.': tokens.push_back({Token::Point, {}}); break;
        case ',': tokens.push_back({Token::Comma, {}}); break;
        case '%': tokens.push_back({Token::Percent, {}}); break;
        case '\\':
            // The character after the backslash is taken as it is and skipped by the increment; a
            // backslash at the very end adds no token.
            if (i + 1 < pattern.size()) tokens.push_back({Token::Literal, std::string(1, pattern[++i])});
            break;
        case '\'':
        case '"': {
            const size_t end = pattern.find(c, i + 1);
            // An unclosed quote takes the rest of the section as literal text.
            const size_t stop = end == std::string_view::npos ? pattern.size() : end;
            tokens.push_back({Token::Literal, std::string(pattern.substr(i + 1, stop - i - 1))});
            // Leaves i on the closing quote, and the loop's own increment steps past it.
            i = stop;
            break;
        }
        default: tokens.push_back({Token::Literal, std::string(1, c)});
        }
    }
    return tokens;
}

// Makes two passes over the tokens. The first counts placeholders and finds scaling and grouping,
// which must be known before the value can be rounded; the second writes the digits into the
// placeholders and copies the literals.
std::string FormatCustom(double value, std::string_view pattern) {
    // Sections: positive;negative;zero.
    std::vector<std::string_view> sections;
    size_t start = 0;
    for (size_t i = 0; i <= pattern.size(); ++i) {
        if (i == pattern.size() || pattern[i] == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        } else if (pattern[i] == '\\') {
            ++i;
        } else if (pattern[i] == '\'' || pattern[i] == '"') {
            const size_t end = pattern.find(pattern[i], i + 1);
            // Quoted text is jumped over so that a ';' in it does not split. For an unclosed
            // quote, i stops on the last character so that the increment still reaches the end and
            // the final section is pushed.
            i = end == std::string_view::npos ? pattern.size() - 1 : end;
        }
    }
    std::string_view section = sections[0];
    bool explicitSign = false;
    // The choice uses the value before scaling and rounding. An empty negative section falls back
    // to the first one, which then gets an automatic minus.
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        explicitSign = true; // the negative section writes its own sign
    }

    std::vector<Token> tokens = Tokenize(section);
    // firstZeroInt is the index of the leftmost '0' among the integer placeholders, or -1 when
    // there is none.
    int percents = 0, decimalsMax = 0, decimalsMin = 0, intPlaceholders = 0, firstZeroInt = -1;
    bool seenPoint = false, grouping = false;
    int scaleCommas = 0, pendingCommas = 0;
    for (const Token& t : tokens) {
        switch (t.type) {
        case Token::Zero:
        case Token::Hash:
            if (seenPoint) {
                ++decimalsMax;
                // Ends up as the position of the last '0' after the point, so a '#' before it is
                // required too: "0.0#" needs one decimal, "0.#0" needs two.
                if (t.type == Token::Zero) decimalsMin = decimalsMax;
            } else {
                // Commas between two integer placeholders turn on thousands grouping, as in
                // "#,##0". Commas before the first placeholder have no effect, since the count is
                // cleared either way.
                if (pendingCommas > 0 && intPlaceholders > 0) grouping = true;
                pendingCommas = 0;
                if (t.type == Token::Zero && firstZeroInt < 0) firstZeroInt = intPlaceholders;
                ++intPlaceholders;
            }
            break;
        case Token::Point:
            if (!seenPoint) {
                // Commas directly left of the point divide by 1000 each: "0,.0" shows 1500 as
                // "1.5".
                scaleCommas += pendingCommas;
                pendingCommas = 0;
            }
            seenPoint = true;
            break;
        case Token::Comma:
            if (!seenPoint) ++pendingCommas;
            break;
        case Token::Percent: ++percents; break;
        case Token::Literal: break;
        }
    }
    // Without a point, commas at the end of the integer part scale in the same way: "0,," turns
    // 2500000 into 2.5, which rounds to "3".
    if (!seenPoint) scaleCommas += pendingCommas;

    double v = value;
    for (int i = 0; i < percents; ++i) v *= 100.0;
    for (int i = 0; i < scaleCommas; ++i) v /= 1000.0;
    if (!std::isfinite(v)) return FormatNumber(v); // a percent scale pushed a huge value past the largest double
    std::string intDigits, fracDigits;
    DecimalDigits(v, decimalsMax, intDigits, fracDigits);
    const bool zero = IsZeroDigits(intDigits, fracDigits);
    // Zero is judged after scaling and rounding, so 0.004 under "0.00;-0.00;none" prints "none".
    // The recursion ends after one level because the section passed on holds no separating ';'.
    if (zero && sections.size() >= 3 && !sections[2].empty()) return FormatCustom(0.0, sections[2]);
    while (static_cast<int>(fracDigits.size()) > decimalsMin && !fracDigits.empty() && fracDigits.back() == '0') fracDigits.pop_back();
    // Each placeholder from the first '0' to the point is required, even a '#': "#0#" has 3
    // placeholders with the first zero at index 1, so at least 2 digits are written.
    const int minInt = firstZeroInt < 0 ? 0 : intPlaceholders - firstZeroInt;
    if (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');

    // The minus goes ahead of everything, literals included: -5 under "$0" gives "-$5".
    std::string out = (v < 0 && !zero && !explicitSign) ? "-" : "";
    int intIndex = 0;
    size_t fracIndex = 0;
    seenPoint = false;
    const int n = static_cast<int>(intDigits.size());
    for (const Token& t : tokens) {
        switch (t.type) {
        case Token::Zero:
        case Token::Hash:
            if (!seenPoint) {
                if (grouping) {
                    // The first placeholder writes the whole grouped integer part; later ones only
                    // advance intIndex.
                    if (intIndex == 0) out += Group(intDigits);
                } else {
                    // Aligns digits to placeholders from the right. For 12345 under "00-00", j
                    // starts at 1, so the first placeholder writes the surplus "12" and the rest
                    // follow: "123-45". A negative j means the number is too short for this
                    // placeholder, which writes nothing.
                    const int j = n - intPlaceholders + intIndex; // digit for this placeholder
                    if (intIndex == 0 && j >= 0) out += intDigits.substr(0, static_cast<size_t>(j) + 1);
                    else if (j >= 0) out += intDigits[static_cast<size_t>(j)];
                }
                ++intIndex;
            } else if (fracIndex < fracDigits.size()) {
                out += fracDigits[fracIndex++];
            }
            break;
        case Token::Point:
            // The point depends on fraction digits being left after optional zeros were trimmed:
            // "0.##" shows 5 as "5", with no trailing point.
            if (!seenPoint && !fracDigits.empty()) out += '.';
            seenPoint = true;
            break;
        case Token::Comma: break;
        case Token::Percent: out += '%'; break;
        case Token::Literal: out += t.text; break;
        }
    }
    return out;
}

// Accepts one ASCII letter with up to two digits, so precision is 0 to 99, or -1 when omitted.
// Anything else, such as "00" or "#,##0", returns false and is treated as a custom pattern; the
// outputs count only on true.
bool ParseStandard(std::string_view format, char& letter, int& precision) {
    if (format.empty() || format.size() > 3) return false;
    const char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    precision = -1;
    if (format.size() > 1) {
        precision = 0;
        for (size_t i = 1; i < format.size(); ++i) {
            if (!IsDigit(format[i])) return false;
            precision = precision * 10 + (format[i] - '0');
        }
    }
    letter = c;
    return true;
}

std::string Fixed(double v, int decimals, bool group) {
    std::string intDigits, fracDigits;
    DecimalDigits(v, decimals, intDigits, fracDigits);
    const bool zero = IsZeroDigits(intDigits, fracDigits);
    if (intDigits.empty()) intDigits.push_back('0');
    // A negative value that rounds to zero gets no minus: -0.004 with 2 decimals is "0.00".
    std::string out = (v < 0 && !zero) ? "-" : "";
    out += group ? Group(intDigits) : intDigits;
    if (!fracDigits.empty()) out.append(1, '.').append(fracDigits);
    return out;
}

} // namespace

// NaN and the infinities are answered first because ShortestDigits needs scientific text with an
// 'e' in it.
std::string FormatNumber(double value, bool single) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::string digits;
    int exponent = 0;
    ShortestDigits(value, single, digits, exponent);
    // The threshold sets where exponent notation begins: a float 1234567 stays fixed but 1e7
    // becomes "1E+07"; a double switches at 1E+15.
    return LayoutGeneral(value < 0 && digits != "0", digits, exponent, single ? 7 : 15);
}

std::string FormatValue(const FormatArg& a, std::string_view format) {
    // Bools and text ignore the format. That includes enums stored by name, which MakeFormatArg
    // turns into Text.
    if (format.empty() || !IsNumber(a)) return DefaultText(a);
    const double v = AsDouble(a);
    if ((a.kind == FormatArg::Kind::Float || a.kind == FormatArg::Kind::Double) && !std::isfinite(v)) return DefaultText(a);
    char letter = 0;
    int precision = -1;
    if (ParseStandard(format, letter, precision)) {
        const bool upper = letter >= 'A' && letter <= 'Z';
        // Folds the letter to upper case for the switch; upper is kept because "X" and "x" differ
        // in the case of the hex digits.
        switch (upper ? letter : static_cast<char>(letter - 'a' + 'A')) {
        case 'D':
            // Leaving the switch here leads to the warning and default text below it, as for an
            // unknown letter.
            if (!IsInteger(a)) break;
            {
                // Negating the lowest int64 directly would overflow. Adding 1 first gives a value
                // that can be negated, and the final + 1ull is done unsigned, giving 2^63.
                std::string digits = a.kind == FormatArg::Kind::Signed ? std::to_string(a.i < 0 ? -(a.i + 1) + 1ull : static_cast<uint64_t>(a.i))
                                                                       : std::to_string(a.u);
                if (precision > 0 && static_cast<int>(digits.size()) < precision)
                    digits.insert(0, static_cast<size_t>(std::min(precision, kMaxWidth)) - digits.size(), '0');
                // The sign is added after padding and does not count toward the precision: -5 with
                // "D3" is "-005".
                return (a.kind == FormatArg::Kind::Signed && a.i < 0 ? "-" : "") + digits;
            }
        case 'X':
            if (!IsInteger(a)) break;
            {
                // Negative numbers show their 64-bit two's complement form, so -1 gives sixteen f
                // digits even when the argument was a 32-bit int.
                const uint64_t bits = a.kind == FormatArg::Kind::Signed ? static_cast<uint64_t>(a.i) : a.u;
                std::string digits = upper ? fmt::format("{:X}", bits) : fmt::format("{:x}", bits);
                if (precision > 0 && static_cast<int>(digits.size()) < precision)
                    digits.insert(0, static_cast<size_t>(std::min(precision, kMaxWidth)) - digits.size(), '0');
                return digits;
            }
        case 'F': return Fixed(v, precision < 0 ? 2 : precision, false);
        case 'N': return Fixed(v, precision < 0 ? 2 : precision, true);
        case 'P':
            // A finite value can overflow when multiplied by 100, and DecimalDigits cannot take an
            // infinity.
            if (!std::isfinite(v * 100.0)) return FormatNumber(v * 100.0) + " %";
            return Fixed(v * 100.0, precision < 0 ? 2 : precision, true) + " %";
        case 'G':
            if (precision <= 0) return DefaultText(a);
            {
                const int p = std::min(precision, 40);
                // One digit stands before the point, so p - 1 decimals give p significant digits.
                // p is also the exponent threshold: with "G3", 12.345 becomes "12.3" and 1234.5
                // becomes "1.23E+03".
                std::string s = fmt::format("{:.{}e}", std::fabs(v), p - 1);
                const size_t e = s.find('e');
                std::string digits;
                for (size_t i = 0; i < e; ++i)
                    if (IsDigit(s[i])) digits += s[i];
                while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
                return LayoutGeneral(v < 0 && digits != "0", digits, std::atoi(s.c_str() + e + 1), p);
            }
        default: break;
        }
        Log::Warning(fmt::format("FormatComposite: format \"{}\" does not apply to {}; using the default form", format, DefaultText(a)));
        return DefaultText(a);
    }
    return FormatCustom(v, format);
}

std::string FormatCompositeArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t i = 0;
    // Copies the faulty piece unchanged and moves i past it, so the scan goes on after an error
    // and cannot stall. The offsets are relative to the whole template.
    auto bad = [&](size_t from, size_t to, std::string_view why) {
        Log::Warning(fmt::format("FormatComposite: {} in \"{}\"", why, format));
        out.append(format.substr(from, to - from));
        i = to;
    };
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                i += 2;
            } else {
                bad(i, i + 1, "a lone '}'");
            }
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // The first '}' closes the hole, even one inside quotes, so a format spec cannot contain a
        // brace.
        const size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) {
            bad(i, format.size(), "an unclosed '{'");
            continue;
        }
        const std::string_view item = format.substr(i + 1, close - i - 1);
        size_t p = 0;
        auto skipSpaces = [&] {
            while (p < item.size() && item[p] == ' ') ++p;
        };
        skipSpaces();
        // At most six digits are read, which keeps index from overflowing. A seventh digit is left
        // unread and makes the hole malformed further down.
        size_t index = 0;
        const size_t digitsStart = p;
        while (p < item.size() && IsDigit(item[p]) && p - digitsStart < 6) index = index * 10 + static_cast<size_t>(item[p++] - '0');
        if (p == digitsStart) {
            bad(i, close + 1, "a format item without an argument number");
            continue;
        }
        skipSpaces();
        int width = 0;
        bool ok = true;
        if (p < item.size() && item[p] == ',') {
            ++p;
            skipSpaces();
            bool left = false;
            if (p < item.size() && item[p] == '-') {
                left = true;
                ++p;
            }
            const size_t ws = p;
            while (p < item.size() && IsDigit(item[p]) && p - ws < 6) width = width * 10 + (item[p++] - '0');
            // A comma must be followed by at least one digit, so "{0,}" and "{0,-}" are malformed.
            ok = p > ws;
            width = std::min(width, kMaxWidth);
            // From here the sign of width carries the alignment: negative pads on the right,
            // positive on the left.
            if (left) width = -width;
            skipSpaces();
        }
        std::string_view formatSpec;
        if (ok && p < item.size()) {
            // Everything after the colon is passed on unchanged, spaces included. An empty spec,
            // as in "{0:}", selects the default text.
            if (item[p] == ':') formatSpec = item.substr(p + 1);
            else ok = false;
        }
        if (!ok) {
            bad(i, close + 1, "a malformed format item");
            continue;
        }
        if (index >= args.size()) {
            bad(i, close + 1, fmt::format("argument {} is missing ({} given)", index, args.size()));
            continue;
        }
        std::string text = FormatValue(args[index], formatSpec);
        // Width is a minimum counted in bytes: longer text is not cut, and a multi-byte UTF-8
        // character counts as several.
        const size_t w = static_cast<size_t>(std::abs(width));
        if (text.size() < w) {
            if (width > 0) text.insert(0, w - text.size(), ' ');
            else text.append(w - text.size(), ' ');
        }
        out += text;
        i = close + 1;
    }
    return out;
}

} // namespace engine
