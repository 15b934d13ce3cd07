#pragma once
// The operating-system description text, as the ad set-up logs and checks it.
#include <string>
#include <string_view>

// "<system> <release> <version> <machine>" from uname, e.g. "Linux 6.1.0-18-amd64 #1 SMP ... x86_64";
// "Unknown OS" when the system does not say.
std::string OperatingSystemDescription();

// Whether the description is an Android one ("Android OS 9 / API-28 (PKQ1)"): only those carry an
// API level after their first "-"; a desktop kernel release ("4.19.0-14-amd64") does not.
bool IsAndroidDescription(std::string_view description);
