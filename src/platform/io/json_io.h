#pragma once
// JSON from outside the program (files, remote documents): parsed with a size cap and a nesting
// limit, read back with range checks, dumped without throwing. No nlohmann exception leaves here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

inline constexpr size_t kDefaultJsonMaxBytes = 4 * 1024 * 1024;
inline constexpr int kDefaultJsonMaxDepth = 64;

struct JsonParseResult {
    bool ok = false;
    std::string error; // human-readable, empty when ok
};

// Parses outside text into `out`. Fails on bad UTF-8, a syntax error, nesting deeper than
// maxDepth (the root object or array is depth 1) or text longer than maxBytes. `out` is only
// assigned on success.
JsonParseResult ParseJsonText(std::string_view text, nlohmann::ordered_json& out,
                              size_t maxBytes = kDefaultJsonMaxBytes, int maxDepth = kDefaultJsonMaxDepth);
bool ParseJson(std::string_view text, nlohmann::ordered_json& out, std::string* error = nullptr,
               size_t maxBytes = kDefaultJsonMaxBytes, int maxDepth = kDefaultJsonMaxDepth);

// Range-checked reads of obj[key]. Each returns false and leaves `out` untouched when obj is not
// an object, the key is missing, the value has the wrong type, or it is out of range.
// Integers accept JSON integers and floats with an integral value; non-integral numbers fail.
bool ReadInt(const nlohmann::ordered_json& obj, std::string_view key, int64_t minValue, int64_t maxValue,
             int64_t& out);
bool ReadInt32(const nlohmann::ordered_json& obj, std::string_view key, int32_t minValue, int32_t maxValue,
               int32_t& out);
bool ReadFloat(const nlohmann::ordered_json& obj, std::string_view key, float& out);   // finite, in float range
bool ReadDouble(const nlohmann::ordered_json& obj, std::string_view key, double& out); // finite
bool ReadBool(const nlohmann::ordered_json& obj, std::string_view key, bool& out);
bool ReadString(const nlohmann::ordered_json& obj, std::string_view key, std::string& out);

// The same checks on a value itself (array elements, a document's root).
bool AsInt(const nlohmann::ordered_json& value, int64_t minValue, int64_t maxValue, int64_t& out);
bool AsInt32(const nlohmann::ordered_json& value, int32_t minValue, int32_t maxValue, int32_t& out);
bool AsFloat(const nlohmann::ordered_json& value, float& out);
bool AsDouble(const nlohmann::ordered_json& value, double& out);
bool AsBool(const nlohmann::ordered_json& value, bool& out);
bool AsString(const nlohmann::ordered_json& value, std::string& out);

// obj[key] when obj is an object holding key, else nullptr.
const nlohmann::ordered_json* FindMember(const nlohmann::ordered_json& obj, std::string_view key);

// Compact when indent < 0. Never throws: invalid UTF-8 in strings is replaced with U+FFFD;
// any other failure logs an error and gives "".
std::string DumpJson(const nlohmann::ordered_json& j, int indent = -1);

} // namespace engine
