#pragma once
// Composite formatting for texts shown to the player: "{index[,alignment][:format]}" holes filled from
// the arguments, "{{" and "}}" for literal braces.
//
//   FormatComposite("{0:00}:{1:00}", 3, 7)   -> "03:07"
//   FormatComposite("+{0} RAGE!", 5)         -> "+5 RAGE!"
//   FormatComposite("-{0}%", 25)             -> "-25%"
//   FormatComposite("{0,5}|{1,-3}|", 42, "a") -> "   42|a  |"
//
// Default forms: integers in decimal; floats in their shortest exact form ("10", "0.1", "1E+20");
// bools "True"/"False"; enumerations by their name (when the enum has a name table) else the number.
// Number formats: standard D/d[n], F/f[n], N/n[n], P/p[n], X/x[n], G/g; or custom patterns of
// 0 # . , % with literal text, quotes and up to three ';' sections (positive;negative;zero).
// Midpoints round away from zero. A bad hole (index out of range, unclosed brace) is logged and
// written through as it stands; formatting never fails.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/scene/enum_names.h"

namespace engine {

struct FormatArg {
    enum class Kind { Signed, Unsigned, Float, Double, Bool, Text };
    Kind kind = Kind::Text;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0.0;
    bool b = false;
    std::string text;
};

template <class T> FormatArg MakeFormatArg(const T& value) {
    using V = std::decay_t<T>;
    FormatArg a;
    if constexpr (std::is_same_v<V, bool>) {
        a.kind = FormatArg::Kind::Bool;
        a.b = value;
    } else if constexpr (std::is_enum_v<V>) {
        if constexpr (HasEnumNames<V>::value) {
            const std::string_view name = EnumToString(value);
            if (!name.empty()) {
                a.text = std::string(name);
                return a;
            }
        }
        a.kind = FormatArg::Kind::Signed;
        a.i = static_cast<int64_t>(value);
    } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
        a.kind = FormatArg::Kind::Signed;
        a.i = value;
    } else if constexpr (std::is_integral_v<V>) {
        a.kind = FormatArg::Kind::Unsigned;
        a.u = value;
    } else if constexpr (std::is_same_v<V, float>) {
        a.kind = FormatArg::Kind::Float;
        a.d = value;
    } else if constexpr (std::is_floating_point_v<V>) {
        a.kind = FormatArg::Kind::Double;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_same_v<V, char>) {
        a.text = std::string(1, value);
    } else {
        a.text = std::string(std::string_view(value));
    }
    return a;
}

std::string FormatCompositeArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args> std::string FormatComposite(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatCompositeArgs(format, {});
    } else {
        const FormatArg list[] = {MakeFormatArg(args)...};
        return FormatCompositeArgs(format, list);
    }
}

// One value in one format ("00", "F1", "N0", ...), as a hole "{0:format}" would show it.
std::string FormatValue(const FormatArg& value, std::string_view format);

// The default text of a float or double ("10", "0.5", "1E+20").
std::string FormatNumber(double value, bool isSinglePrecision = false);

} // namespace engine
