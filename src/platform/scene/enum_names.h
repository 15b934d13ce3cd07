#pragma once
// Name tables for enumerations whose values run 0..N-1. Declare one next to the enum:
//   STOMP_ENUM_NAMES(LevelModeEnum, "free", "normal", "hard1", "hard2");
// and static_assert the table against the enum's last value where the enum has one.
#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

namespace engine {

template <class E> struct EnumNames; // specialise: static constexpr std::array<std::string_view, N> names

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

} // namespace engine

#define STOMP_ENUM_NAMES(E, ...)                                                                     \
    template <> struct engine::EnumNames<E> {                                                      \
        static constexpr std::array names = {__VA_ARGS__};                                           \
    }
