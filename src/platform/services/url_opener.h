#pragma once
// The system's facility to open an address (the store page of the rating prompt).
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // True when the address was accepted.
    virtual bool OpenUrl(std::string_view address) = 0;
};

// "market:" and "https:" addresses (scheme in lower case) are the only ones handed to the system.
bool IsAllowedUrlScheme(std::string_view address);

struct LocalUrlOpenerSettings {
    // Hand allowed addresses to `xdg-open` (the desktop build). Off: only log and record.
    bool launchSystemOpener = false;
};

// Logs "Open URL: <address>" and records it. Addresses holding control characters or spaces
// are refused (they could forge log lines). With `launchSystemOpener`, an address with an
// allowed scheme is passed to xdg-open as one argument of its own, never through a shell;
// the call does not wait for it.
class LocalUrlOpener final : public IUrlOpener {
public:
    explicit LocalUrlOpener(LocalUrlOpenerSettings settings = {}) : m_settings(settings) {}

    bool OpenUrl(std::string_view address) override;
    const std::vector<std::string>& OpenedUrls() const { return m_opened; }

private:
    LocalUrlOpenerSettings m_settings;
    std::vector<std::string> m_opened;
};

} // namespace engine
