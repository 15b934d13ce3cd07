/*
 * Turns outside text into an ordered_json tree and reads typed values back out, reporting failure
 * through return values. ParseJson is a thin form of ParseJsonText, which checks the size first,
 * the depth during the parse, and hands the tree over last. The Read functions look up a key with
 * FindMember and pass the value to the matching As function, which holds the type and range rules.
 * AsInt32 and AsFloat narrow what AsInt and AsDouble have accepted. No state is kept between
 * calls.
 */
#include "platform/io/json_io.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Thrown from inside the parse callback to stop at once: a discarded subtree would still be
// walked to its end, and a 100000-deep file should cost no more than 64 levels.
struct DepthExceeded {};

} // namespace

JsonParseResult ParseJsonText(std::string_view text, Json& out, size_t maxBytes, int maxDepth) {
    JsonParseResult result;
    // Checked before the parser runs, so an oversized text costs no parsing. A text of exactly
    // maxBytes passes.
    if (text.size() > maxBytes) {
        result.error = fmt::format("JSON text too large: {} bytes (limit {})", text.size(), maxBytes);
        return result;
    }
    // The callback sees the number of open containers around the one that starts.
    auto limitDepth = [maxDepth](int depth, Json::parse_event_t event, Json&) {
        // With maxDepth 64 the root starts at depth 0, the 64th nested container at 63 and passes,
        // and the 65th at 64 and throws. Scalars are not counted.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth + 1 > maxDepth)
            throw DepthExceeded{};
        return true;
    };
    try {
        // Parsed into a local first: an exception part way through leaves the caller's `out` as it
        // was.
        Json parsed = Json::parse(text.begin(), text.end(), limitDepth, /*allow_exceptions=*/true);
        out = std::move(parsed);
        result.ok = true;
    } catch (const DepthExceeded&) {
        // DepthExceeded has no std::exception base, so it needs its own handler; the two below
        // would let it through.
        result.error = fmt::format("JSON nested deeper than {} levels", maxDepth);
    } catch (const Json::exception& e) {
        // The parser quotes the bytes it last read; keep them out of the log (the text may hold a secret).
        result.error = e.what();
        // Keeps the position and the reason that stand before the marker. A message without the
        // marker stays whole.
        if (const size_t quote = result.error.find("; last read:"); quote != std::string::npos) result.error.resize(quote);
    } catch (const std::exception& e) {
        result.error = fmt::format("JSON parse failed: {}", e.what());
    }
    return result;
}

bool ParseJson(std::string_view text, Json& out, std::string* error, size_t maxBytes, int maxDepth) {
    JsonParseResult result = ParseJsonText(text, out, maxBytes, maxDepth);
    // On success this writes an empty string, so a message from an earlier call does not linger.
    if (error) *error = result.error;
    return result.ok;
}

// The pointer leads into `obj` itself. ordered_json keeps its members in a vector, so adding or
// erasing one can leave the pointer dangling.
const Json* FindMember(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

bool AsInt(const Json& value, int64_t minValue, int64_t maxValue, int64_t& out) {
    int64_t v = 0;
    // Must come before is_number_integer(), which is also true for unsigned values. The parser
    // stores 5 as unsigned and -5 as signed.
    if (value.is_number_unsigned()) {
        uint64_t u = value.get<uint64_t>();
        // 9223372036854775808 (2^63) fits uint64_t but not int64_t, so it is refused here instead
        // of turning negative in the cast.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        v = static_cast<int64_t>(u);
    } else if (value.is_number_integer()) {
        v = value.get<int64_t>();
    } else if (value.is_number_float()) {
        // 1e3 and 3.0 arrive here and read as 1000 and 3, while 2.5 fails the trunc test. Integers
        // too long for 64 bits are parsed as floats and fail the range test.
        double d = value.get<double>();
        // [-2^63, 2^63) is exactly the doubles that convert to int64 without overflow.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return false;
        v = static_cast<int64_t>(d);
    } else {
        return false;
    }
    // Both limits are inclusive.
    if (v < minValue || v > maxValue) return false;
    out = v;
    return true;
}

bool AsInt32(const Json& value, int32_t minValue, int32_t maxValue, int32_t& out) {
    int64_t v = 0;
    // The int32_t limits widen to int64_t, so whatever passes fits the narrowing cast below.
    if (!AsInt(value, minValue, maxValue, v)) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool AsDouble(const Json& value, double& out) {
    // Integers count as numbers too; beyond 2^53 they may be rounded to the nearest double.
    if (!value.is_number()) return false;
    double d = value.get<double>();
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
}

bool AsFloat(const Json& value, float& out) {
    double d = 0;
    // Compared as a double, before narrowing: 1e39 is above FLT_MAX (about 3.4e38) and fails. Tiny
    // values such as 1e-50 pass and become 0.
    if (!AsDouble(value, d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return false;
    out = static_cast<float>(d);
    return true;
}

bool AsBool(const Json& value, bool& out) {
    if (!value.is_boolean()) return false;
    out = value.get<bool>();
    return true;
}

bool AsString(const Json& value, std::string& out) {
    if (!value.is_string()) return false;
    // get_ref reads the stored string in place, so the assignment makes the only copy.
    out = value.get_ref<const std::string&>();
    return true;
}

bool ReadInt(const Json& obj, std::string_view key, int64_t minValue, int64_t maxValue, int64_t& out) {
    const Json* v = FindMember(obj, key);
    // A missing key gives a null pointer, and && stops before it is dereferenced. The other Read
    // functions rely on the same order.
    return v && AsInt(*v, minValue, maxValue, out);
}

bool ReadInt32(const Json& obj, std::string_view key, int32_t minValue, int32_t maxValue, int32_t& out) {
    const Json* v = FindMember(obj, key);
    return v && AsInt32(*v, minValue, maxValue, out);
}

bool ReadFloat(const Json& obj, std::string_view key, float& out) {
    const Json* v = FindMember(obj, key);
    return v && AsFloat(*v, out);
}

bool ReadDouble(const Json& obj, std::string_view key, double& out) {
    const Json* v = FindMember(obj, key);
    return v && AsDouble(*v, out);
}

bool ReadBool(const Json& obj, std::string_view key, bool& out) {
    const Json* v = FindMember(obj, key);
    return v && AsBool(*v, out);
}

bool ReadString(const Json& obj, std::string_view key, std::string& out) {
    const Json* v = FindMember(obj, key);
    return v && AsString(*v, out);
}

std::string DumpJson(const Json& j, int indent) {
    try {
        return j.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
    } catch (const std::exception& e) {
        Log::Error(fmt::format("JSON dump failed: {}", e.what()));
        // No successful dump is empty (a null value gives "null"), so callers can tell a failure
        // by the empty string.
        return {};
    }
}

} // namespace engine
