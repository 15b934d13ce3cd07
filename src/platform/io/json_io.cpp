/*
 * Turns outside text into an ordered_json tree and reads typed values back out of it. Text passes
 * a size check, then a SAX parse drives a builder that counts open containers, and the finished
 * tree is moved to the caller only when the whole parse succeeded. The Read functions look a key
 * up with FindMember and hand the value to the matching As function, which writes its output only
 * after its last check, so a caller can preset a default and ignore a failed read.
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

// The plain document builder with a nesting limit: it stops at the first container past the limit,
// so a 100000-deep file costs no more than 64 levels. (The parser's callback form would do the
// limit too, but it looks through the whole enclosing container for a discarded value at every
// object's end: quadratic in the length of a long object list.)
class DepthLimitedBuilder {
public:
    // The DOM parser writes straight into `out`, so that object must outlive the builder. With
    // exceptions allowed, a syntax error is thrown out of parse_error and ends in ParseJsonText's
    // catch block.
    DepthLimitedBuilder(Json& out, int maxDepth) : m_dom(out, /*allow_exceptions=*/true), m_maxDepth(maxDepth) {}
    bool depthExceeded() const { return m_exceeded; }

    bool null() { return m_dom.null(); }
    bool boolean(bool v) { return m_dom.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_dom.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_dom.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return m_dom.number_float(v, s); }
    bool string(Json::string_t& v) { return m_dom.string(v); }
    bool binary(Json::binary_t& v) { return m_dom.binary(v); }
    bool key(Json::string_t& v) { return m_dom.key(v); }
    // Open runs first, so a container past the limit never reaches the tree; returning false makes
    // sax_parse stop.
    bool start_object(std::size_t n) { return Open() && m_dom.start_object(n); }
    bool start_array(std::size_t n) { return Open() && m_dom.start_array(n); }
    // Undoes the count of the matching start, so siblings don't add up: [[],[]] peaks at depth 2,
    // not 3.
    bool end_object() { --m_depth; return m_dom.end_object(); }
    bool end_array() { --m_depth; return m_dom.end_array(); }
    template <class Exception> bool parse_error(std::size_t at, const std::string& token, const Exception& e) {
        return m_dom.parse_error(at, token, e);
    }

private:
    // With a limit of 64 the 64th nested container passes and the 65th sets the flag. Scalars
    // don't count, so a bare number parses even with a limit of 0.
    bool Open() {
        if (++m_depth <= m_maxDepth) return true;
        m_exceeded = true;
        return false;
    }
    nlohmann::detail::json_sax_dom_parser<Json> m_dom;
    int m_maxDepth;
    int m_depth = 0;
    bool m_exceeded = false;
};

} // namespace

JsonParseResult ParseJsonText(std::string_view text, Json& out, size_t maxBytes, int maxDepth) {
    JsonParseResult result;
    if (text.size() > maxBytes) {
        result.error = fmt::format("JSON text too large: {} bytes (limit {})", text.size(), maxBytes);
        return result;
    }
    try {
        // A local tree takes the partial result, so a failure midway leaves `out` as it was.
        Json parsed;
        DepthLimitedBuilder builder(parsed, maxDepth);
        const bool complete = Json::sax_parse(text.begin(), text.end(), &builder);
        // Tested before `complete`, because hitting the limit also makes sax_parse return false
        // and would otherwise get the vaguer message.
        if (builder.depthExceeded()) {
            result.error = fmt::format("JSON nested deeper than {} levels", maxDepth);
        } else if (!complete) {
            result.error = "JSON parse failed";
        } else {
            out = std::move(parsed);
            result.ok = true;
        }
    } catch (const Json::exception& e) {
        // The parser quotes the bytes it last read; keep them out of the log (the text may hold a secret).
        result.error = e.what();
        if (const size_t quote = result.error.find("; last read:"); quote != std::string::npos) result.error.resize(quote);
    } catch (const std::exception& e) {
        result.error = fmt::format("JSON parse failed: {}", e.what());
    }
    return result;
}

bool ParseJson(std::string_view text, Json& out, std::string* error, size_t maxBytes, int maxDepth) {
    JsonParseResult result = ParseJsonText(text, out, maxBytes, maxDepth);
    // Also assigned on success, which clears an old message in a reused string.
    if (error) *error = result.error;
    return result.ok;
}

const Json* FindMember(const Json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    // The pointer refers into `obj`; don't keep it past a change to the object's members.
    return it == obj.end() ? nullptr : &*it;
}

bool AsInt(const Json& value, int64_t minValue, int64_t maxValue, int64_t& out) {
    int64_t v = 0;
    // Must come before the is_number_integer test, which is true for unsigned values too: there
    // 18446744073709551615 would turn into -1.
    if (value.is_number_unsigned()) {
        uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        v = static_cast<int64_t>(u);
    } else if (value.is_number_integer()) {
        v = value.get<int64_t>();
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        // [-2^63, 2^63) is exactly the doubles that convert to int64 without overflow.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return false;
        v = static_cast<int64_t>(d);
    } else {
        return false;
    }
    // Both bounds are inclusive.
    if (v < minValue || v > maxValue) return false;
    out = v;
    return true;
}

bool AsInt32(const Json& value, int32_t minValue, int32_t maxValue, int32_t& out) {
    int64_t v = 0;
    if (!AsInt(value, minValue, maxValue, v)) return false;
    // The bounds are int32 values, so the narrowing can't lose anything.
    out = static_cast<int32_t>(v);
    return true;
}

bool AsDouble(const Json& value, double& out) {
    if (!value.is_number()) return false;
    // Integers are accepted as well, but beyond 2^53 they may round: 9007199254740993 becomes
    // 9007199254740992.
    double d = value.get<double>();
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
}

bool AsFloat(const Json& value, float& out) {
    double d = 0;
    // The range is checked before the cast, since converting a double outside float's range is
    // undefined: 1e39 fails here, while 0.1 is just rounded to the nearest float.
    if (!AsDouble(value, d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return false;
    out = static_cast<float>(d);
    return true;
}

bool AsBool(const Json& value, bool& out) {
    // No conversion from other types: 0, 1 and "true" all fail.
    if (!value.is_boolean()) return false;
    out = value.get<bool>();
    return true;
}

bool AsString(const Json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get_ref<const std::string&>();
    return true;
}

bool ReadInt(const Json& obj, std::string_view key, int64_t minValue, int64_t maxValue, int64_t& out) {
    const Json* v = FindMember(obj, key);
    // A missing key stops at the null pointer; a key holding JSON null is found but then fails the
    // type check.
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
        // No JSON value dumps to empty text (an empty string gives two quotes), so callers can
        // tell this failure from a result.
        return {};
    }
}

} // namespace engine
