// Name tables are checked against their enum when they are declared; here the check itself is shown
// to catch each kind of wrong table (a wrong table in the game fails to compile).
#include <gtest/gtest.h>

#include "platform/scene/enum_names.h"

using engine::enum_reflect::EnumeratorName;
using engine::enum_reflect::TableProblem;

namespace {
enum class Three { First, Second, Third };
enum class WithGap { A = 0, B = 1, Far = 9 };
enum class Counted : unsigned char { A, B, Count };
enum class Flags : unsigned { None = 0, Red = 1, Blue = 2, Both = 3, Big = 8 };
} // namespace

STOMP_ENUM_NAMES(Three, "First", "Second", "Third");
STOMP_ENUM_NAMES(Counted, "A", "B"); // a trailing Count is a size, not a value
// Bit flags have values past the names: the explicit form.
STOMP_ENUM_NAMES_UNCHECKED(Flags, "None", "Red", "Blue", "Both");

static_assert(EnumeratorName<Three::Second>() == "Second");
static_assert(EnumeratorName<static_cast<Three>(7)>().empty());
static_assert(EnumeratorName<static_cast<WithGap>(-3)>().empty());

constexpr std::array<const char*, 3> kThree{"First", "Second", "Third"};
constexpr std::array<const char*, 2> kTwo{"First", "Second"};
constexpr std::array<const char*, 4> kFour{"First", "Second", "Third", "Fourth"};
constexpr std::array<const char*, 3> kSwapped{"Second", "First", "Third"};
constexpr std::array<const char*, 2> kGapNames{"A", "B"};

static_assert(TableProblem<Three>(kThree, true).empty());
static_assert(TableProblem<Three>(kTwo, true) == "the enum has an enumerator the table does not name");
static_assert(TableProblem<Three>(kFour, true) == "the table has more names than the enum has values 0..N-1");
static_assert(TableProblem<Three>(kSwapped, true) == "a name differs from its enumerator (order?)");
static_assert(TableProblem<Three>(kSwapped, false).empty());
static_assert(TableProblem<WithGap>(kGapNames, true) == "the enum has an enumerator the table does not name");
static_assert(TableProblem<Counted>(kGapNames, true).empty());
static_assert(!engine::enum_reflect::kIsScopedEnum<int>);

TEST(EnumNames, TablesReadAndWriteByName) {
    EXPECT_EQ(engine::EnumToString(Three::Third), "Third");
    EXPECT_EQ(engine::EnumFromString<Three>("Second"), Three::Second);
    EXPECT_EQ(engine::EnumFromString<Three>("Fourth"), std::nullopt);
    EXPECT_EQ(engine::EnumToString(static_cast<Three>(3)), "");
    EXPECT_EQ(engine::EnumCount<Counted>(), 2u);
    EXPECT_EQ(engine::EnumToString(Flags::Both), "Both");
    EXPECT_EQ(engine::EnumToString(Flags::Big), "");
}
