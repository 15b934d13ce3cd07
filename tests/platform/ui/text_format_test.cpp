/*
 * Pins down the text FormatComposite produces for numbered holes such as {0:00}, whose optional
 * alignment and format follow the index. A table covers the well-formed cases, and two further
 * tests cover holes that cannot be filled and percent values beyond the range of a double. Bad
 * input is expected to give text plus a log line, not an exception.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/text_format.h"

using namespace engine;

namespace {
struct FormatCase {
    const char* label;
    // The call is stored and made later inside the loop, so that a failure is reported under its
    // label; it also lets rows pass different argument types.
    std::function<std::string()> format;
    const char* expected;
};
} // namespace

TEST(FormatComposite, FormsAndPatterns) {
    // Several rows sit on rounding edges. 0.25 is exact in binary, so F1 meets a true midpoint and
    // goes away from zero to 0.3, while 1.005 is stored slightly below its decimal value and F2
    // gives 1.00. Sections split by semicolons serve positive, negative and zero values in turn,
    // and the negative section writes no sign of its own: -5 becomes (5). Alignment 5 pads 42 on
    // the left to five characters, and -3 pads "a" on the right to three.
    const FormatCase cases[] = {
        {"two-digit clock", [] { return FormatComposite("{0:00}:{1:00}", 3, 7); }, "03:07"},
        {"pattern never cuts digits", [] { return FormatComposite("{0:00}", 125); }, "125"},
        {"float into 00 rounds", [] { return FormatComposite("{0:00}", 5.7f); }, "06"},
        {"negative into 00", [] { return FormatComposite("{0:00}", -3); }, "-03"},
        {"literal prefix and suffix", [] { return FormatComposite("+{0} RAGE!", 5); }, "+5 RAGE!"},
        {"percent sign outside the hole", [] { return FormatComposite("-{0}%", 25); }, "-25%"},
        {"three holes", [] { return FormatComposite("{0} {1} {2}", "Level:", 2, 3.5); }, "Level: 2 3.5"},
        {"bool", [] { return FormatComposite("Ads: {0}", true); }, "Ads: True"},
        {"enum by name", [] { return FormatComposite("{0}", TouchPhase::Moved); }, "Moved"},
        {"float default whole", [] { return FormatComposite("{0}", 10.0f); }, "10"},
        {"float default shortest", [] { return FormatComposite("{0}", 0.1f); }, "0.1"},
        {"float default large", [] { return FormatComposite("{0}", 1e20f); }, "1E+20"},
        {"double default small", [] { return FormatComposite("{0}", 1.5e-5); }, "1.5E-05"},
        {"double default nine digits", [] { return FormatComposite("{0}", 123456789.0); }, "123456789"},
        {"F2", [] { return FormatComposite("{0:F2}", 3.14159); }, "3.14"},
        {"F1 midpoint away from zero", [] { return FormatComposite("{0:F1}", 0.25); }, "0.3"},
        {"F2 below the midpoint", [] { return FormatComposite("{0:F2}", 1.005); }, "1.00"},
        {"N0 groups", [] { return FormatComposite("{0:N0}", 1234567); }, "1,234,567"},
        {"D3 pads", [] { return FormatComposite("{0:D3}", -7); }, "-007"},
        {"X hex", [] { return FormatComposite("{0:X}", 255); }, "FF"},
        {"P0", [] { return FormatComposite("{0:P0}", 0.25); }, "25 %"},
        {"custom grouping", [] { return FormatComposite("{0:#,##0}", 1234.5); }, "1,235"},
        {"optional decimals kept", [] { return FormatComposite("{0:0.##}", 2.5); }, "2.5"},
        {"optional decimals dropped", [] { return FormatComposite("{0:0.##}", 2.0); }, "2"},
        {"sections negative", [] { return FormatComposite("{0:0;(0);zero}", -5); }, "(5)"},
        {"sections zero", [] { return FormatComposite("{0:0;(0);zero}", 0); }, "zero"},
        {"rounded to zero has no sign", [] { return FormatComposite("{0:0}", -0.4); }, "0"},
        {"alignment", [] { return FormatComposite("{0,5}|{1,-3}|", 42, "a"); }, "   42|a  |"},
        {"escaped braces", [] { return FormatComposite("{{{0}}}", 1); }, "{1}"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.label);
        // format() returns a std::string, so this compares characters and not pointers.
        EXPECT_EQ(c.format(), c.expected);
    }
}

TEST(FormatComposite, BadHolesAreLoggedAndWrittenThrough) {
    LogCapture cap;
    // Index 1 needs a second argument and one was passed; the hole is copied to the output
    // unchanged.
    EXPECT_EQ(FormatComposite("a {1} b", 5), "a {1} b");
    EXPECT_TRUE(cap.ContainsSubstring("argument 1 is missing"));
    EXPECT_EQ(FormatComposite("open {0", 5), "open {0");
    EXPECT_EQ(FormatComposite("{0:D2}", 1.5), "1.5");   // D needs an integer: the default form
    // One line for each of the three calls above: the missing argument, the unclosed brace and the
    // D format given a fraction.
    EXPECT_EQ(cap.lines().size(), 3u);
}

// A percent scale can carry a huge finite value past the largest double.
TEST(FormatComposite, PercentOfAHugeValueDoesNotOverflowIntoACrash) {
    // 1e307 times 100 is 1e309, above the largest double of about 1.8e308, so the scaled value is
    // infinite and has no digits to lay out. P0 still appends its percent sign, whereas the custom
    // pattern in the next check gives way entirely to the bare word.
    EXPECT_EQ(FormatComposite("{0:P0}", 1e307), "Infinity %");
    EXPECT_EQ(FormatComposite("{0:0%}", -1e307), "-Infinity");
    EXPECT_EQ(FormatComposite("{0:P0}", 0.5), "50 %");
}
