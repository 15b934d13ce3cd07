#pragma once
// Name tables for enumerations whose values run 0..N-1. Declare one next to the enum:
//   STOMP_ENUM_NAMES(LevelModeEnum, "free", "normal", "hard1", "hard2");
// The macro checks at compile time that the table fits its enum: the enum is scoped, the values
// 0..N-1 are exactly its enumerators in table order, and no enumerator lies beyond the table, except a
// trailing one spelled `Count` (a size sentinel the table may leave out). A table whose file names
// differ from the enumerators' spellings still has to match them one for one. An enum used as bit
// flags, with gaps, or named apart from its enumerators uses STOMP_ENUM_NAMES_UNCHECKED and says why.
#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

template <class E> struct EnumNames; // specialise: static constexpr std::array names (of const char*)

template <class E, class = void> struct HasEnumNames : std::false_type {};
template <class E> struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::names)>> : std::true_type {};

template <class E> std::string_view EnumToString(E value) {
    const auto index = static_cast<std::size_t>(static_cast<std::underlying_type_t<E>>(value));
    const auto& names = EnumNames<E>::names;
    return index < names.size() ? names[index] : std::string_view{};
}

template <class E> std::optional<E> EnumFromString(std::string_view text) {
    const auto& names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == text) return static_cast<E>(i);
    return std::nullopt;
}

template <class E> constexpr std::size_t EnumCount() { return EnumNames<E>::names.size(); }

namespace enum_reflect {
// The compiler spells a constant template argument in the function's signature: "Type::Name" for an
// enumerator, "(Type)5" for a value that names none (GCC and Clang alike).
template <auto V> constexpr std::string_view Signature() { return __PRETTY_FUNCTION__; }

// The enumerator's own name for the value ("" when the value names none).
template <auto V> constexpr std::string_view EnumeratorName() {
    constexpr std::string_view signature = Signature<V>();
    constexpr std::size_t start = signature.find("V = ") + 4;
    constexpr std::string_view value = signature.substr(start, signature.find_first_of(";]", start) - start);
    std::size_t digits = value.size();
    while (digits > 0 && value[digits - 1] >= '0' && value[digits - 1] <= '9') --digits;
    if (digits > 0 && value[digits - 1] == '-') --digits;
    if (digits < value.size() && digits > 0 && value[digits - 1] == ')') return {};
    const std::size_t scope = value.rfind("::");
    return scope == std::string_view::npos ? value : value.substr(scope + 2);
}

// How far past the table to look for enumerators it leaves out.
inline constexpr std::size_t kScanPastTable = 64;

template <class E, std::size_t... I> constexpr std::array<std::string_view, sizeof...(I)> EnumeratorNames(std::index_sequence<I...>) {
    return {EnumeratorName<static_cast<E>(I)>()...};
}

template <class E> constexpr std::size_t ScanLength(std::size_t tableSize) {
    using U = std::underlying_type_t<E>;
    const std::size_t wanted = tableSize + kScanPastTable;
    const auto top = static_cast<unsigned long long>(std::numeric_limits<U>::max());
    return top < wanted ? static_cast<std::size_t>(top) + 1 : wanted;
}

// Empty when the table fits the enum; otherwise what is wrong.
template <class E, class Name, std::size_t N>
constexpr std::string_view TableProblem(const std::array<Name, N>& names, bool namesMustMatch) {
    constexpr std::size_t scan = ScanLength<E>(N);
    constexpr auto enumerators = EnumeratorNames<E>(std::make_index_sequence<scan>{});
    for (std::size_t i = 0; i < N; ++i) {
        if (i >= scan || enumerators[i].empty()) return "the table has more names than the enum has values 0..N-1";
        if (namesMustMatch && enumerators[i] != std::string_view(names[i])) return "a name differs from its enumerator (order?)";
    }
    for (std::size_t i = N; i < scan; ++i)
        if (!enumerators[i].empty() && !(i == N && enumerators[i] == "Count"))
            return "the enum has an enumerator the table does not name";
    return {};
}

template <class E, bool = std::is_enum_v<E>> struct IsScopedEnum : std::false_type {};
template <class E> struct IsScopedEnum<E, true> : std::bool_constant<!std::is_convertible_v<E, std::underlying_type_t<E>>> {};
template <class E> inline constexpr bool kIsScopedEnum = IsScopedEnum<E>::value;
} // namespace enum_reflect

} // namespace engine

#define STOMP_ENUM_NAMES_UNCHECKED(E, ...)                                                           \
    template <> struct engine::EnumNames<E> {                                                      \
        static constexpr std::array names = {__VA_ARGS__};                                           \
    }

#define STOMP_ENUM_NAMES(E, ...)                                                                     \
    STOMP_ENUM_NAMES_UNCHECKED(E, __VA_ARGS__);                                                     \
    static_assert(::engine::enum_reflect::kIsScopedEnum<E>, "STOMP_ENUM_NAMES: " #E " must be an enum class"); \
    static_assert(::engine::enum_reflect::TableProblem<E>(::engine::EnumNames<E>::names, true).empty(), \
                  "STOMP_ENUM_NAMES(" #E "): the table must name its enumerators 0..N-1, in order")
