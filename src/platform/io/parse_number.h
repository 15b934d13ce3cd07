#pragma once
// A whole text read as one number: no blanks, no '+', nothing after it. The browser build's C++
// library reads no floating-point numbers with from_chars, so there floats go through strtod.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

template <class T> inline bool ParseNumber(std::string_view text, T& out) {
    T value{};
#ifdef __EMSCRIPTEN__
    // The browser build's C++ library reads no floating-point numbers with from_chars: strtod
    // takes the same text, once leading blanks and a sign from_chars refuses are refused here.
    if constexpr (std::is_floating_point_v<T>) {
        if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) || text.front() == '+') return false;
        const std::string copy(text);
        char* end = nullptr;
        errno = 0;
        value = static_cast<T>(std::strtod(copy.c_str(), &end));
        if (errno == ERANGE || end != copy.c_str() + copy.size()) return false;
        out = value;
        return true;
    } else
#endif
    {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) return false;
        out = value;
        return true;
    }
}

} // namespace engine
