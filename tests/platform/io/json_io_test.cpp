/*
 * Feeds JSON text and values through the parse, read and dump helpers and checks both the result
 * and what is left alone on failure. Parsing is bounded by size and nesting depth, the typed
 * readers refuse a wrong type or range without touching the output, and dumping copes with bytes
 * that are not UTF-8. Sentinel values such as "untouched" and -777 reveal a write on a failed
 * path.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/io/json_io.h"

using namespace engine;
using Json = nlohmann::ordered_json;

namespace {
// Builds empty arrays inside one another: a depth of 3 gives "[[[]]]".
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }
} // namespace

TEST(JsonIo, ParseAcceptsAndRejects) {
    struct Case { std::string text; bool ok; };
    // The default depth limit lies between 64 and 65. The 100000 case must be refused by that
    // limit before recursion can use up the stack, and 1e400 because it overflows a double.
    const Case cases[] = {
        {R"({"a":1,"b":[true,null,"x"]})", true},
        {Nested(64), true},
        {Nested(65), false},
        {Nested(100000), false},
        {"{\"a\":\"\xff\"}", false}, // bad UTF-8 inside a string
        {"{\"a\":1", false},
        {"", false},
        {"NaN", false},
        {"1e400", false},
        {"{\"a\":1} trailing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Json out = "untouched";
        std::string error;
        EXPECT_EQ(ParseJson(c.text, out, &error), c.ok);
        if (c.ok) {
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(out, "untouched");
        }
    }
}

TEST(JsonIo, SizeCapAndDepthLimitAreParameters) {
    Json out;
    std::string error;
    // "[1,2,3]" is 7 bytes long, so a cap of 6 refuses it and a cap of 7 lets it through.
    EXPECT_FALSE(ParseJson("[1,2,3]", out, &error, 6));
    EXPECT_NE(error.find("too large"), std::string::npos);
    EXPECT_TRUE(ParseJson("[1,2,3]", out, &error, 7));
    EXPECT_TRUE(ParseJson(R"({"a":{"b":1}})", out, nullptr, 100, 2));
    // The array is the third level, after the two objects, and counts although it is empty.
    EXPECT_FALSE(ParseJson(R"({"a":{"b":[]}})", out, &error, 100, 2));
    EXPECT_NE(error.find("deeper"), std::string::npos);
}

TEST(JsonIo, ParseKeepsKeyOrder) {
    Json out;
    ASSERT_TRUE(ParseJson(R"({"z":1,"a":2,"m":3})", out));
    EXPECT_EQ(DumpJson(out), R"({"z":1,"a":2,"m":3})");
}

TEST(JsonIo, ReadIntChecksTypeIntegralityAndRange) {
    Json obj;
    ASSERT_TRUE(ParseJson(R"({"i":42,"neg":-5,"big":3000000000,"huge":18446744073709551615,
        "f":1.9,"fi":7.0,"s":"12","b":true,"n":null,"e":1e300})", obj));
    struct Case { const char* key; int64_t min, max; bool ok; int64_t value; };
    const int64_t i32min = std::numeric_limits<int32_t>::min(), i32max = std::numeric_limits<int32_t>::max();
    // "huge" is 2^64-1: a plain cast to int64_t would turn it into -1 and pass the range check. A
    // float is taken when it is whole, so 7.0 reads as 7 and 1.9 is refused instead of cut to 1.
    const Case cases[] = {
        {"i", 0, 100, true, 42},     {"i", 0, 41, false, 0},      {"neg", 0, 10, false, 0},
        {"neg", -5, 10, true, -5},   {"big", i32min, i32max, false, 0},
        {"big", 0, INT64_MAX, true, 3000000000}, {"huge", INT64_MIN, INT64_MAX, false, 0},
        {"f", 0, 10, false, 0},      {"fi", 0, 10, true, 7},       {"s", 0, 100, false, 0},
        {"b", 0, 1, false, 0},       {"n", 0, 1, false, 0},        {"e", INT64_MIN, INT64_MAX, false, 0},
        {"missing", 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int64_t out = -777;
        EXPECT_EQ(ReadInt(obj, c.key, c.min, c.max, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : -777);
    }
    int32_t out32 = 9;
    // 3000000000 is above the int32_t maximum of 2147483647, and a narrowing cast would have
    // stored -1294967296.
    EXPECT_FALSE(ReadInt32(obj, "big", i32min, i32max, out32));
    EXPECT_EQ(out32, 9);
    EXPECT_TRUE(ReadInt32(obj, "neg", i32min, i32max, out32));
    EXPECT_EQ(out32, -5);
    int64_t fromArray = 0;
    EXPECT_FALSE(ReadInt(Json::array({1}), "i", 0, 1, fromArray)); // not an object
}

TEST(JsonIo, ReadOtherTypesRejectMismatches) {
    Json obj;
    ASSERT_TRUE(ParseJson(R"({"f":2.5,"i":3,"big":1e300,"s":"txt","b":false,"n":null})", obj));
    float f = -1;
    EXPECT_TRUE(ReadFloat(obj, "f", f));
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(ReadFloat(obj, "i", f));
    EXPECT_EQ(f, 3.0f);
    EXPECT_FALSE(ReadFloat(obj, "big", f)); // finite as a double, not as a float
    EXPECT_FALSE(ReadFloat(obj, "s", f));
    EXPECT_EQ(f, 3.0f);
    double d = 0;
    EXPECT_TRUE(ReadDouble(obj, "big", d));
    EXPECT_EQ(d, 1e300);
    EXPECT_FALSE(ReadDouble(obj, "b", d));

    bool b = true;
    EXPECT_TRUE(ReadBool(obj, "b", b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(ReadBool(obj, "i", b)); // 1/0 are not flags
    EXPECT_FALSE(ReadBool(obj, "n", b));

    std::string s = "keep";
    EXPECT_FALSE(ReadString(obj, "n", s));
    EXPECT_FALSE(ReadString(obj, "i", s));
    EXPECT_EQ(s, "keep");
    EXPECT_TRUE(ReadString(obj, "s", s));
    EXPECT_EQ(s, "txt");
}

TEST(JsonIo, DumpNeverThrows) {
    Json j = Json::object();
    // The literal is split because "\xffb" would be read as a single hex escape.
    j["bad"] = std::string("a\xff" "b");
    j["n"] = 1;
    // The invalid byte comes out as U+FFFD, whose UTF-8 form is ef bf bd, and the text around it
    // is kept.
    EXPECT_EQ(DumpJson(j), "{\"bad\":\"a\xef\xbf\xbd" "b\",\"n\":1}");
    EXPECT_EQ(DumpJson(Json::array({1, 2}), 1), "[\n 1,\n 2\n]");
}
