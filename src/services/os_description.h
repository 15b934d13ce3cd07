#pragma once
// The operating-system description text, as the ad set-up logs and checks it.
#include <string>

// "<system> <release> <version> <machine>" from uname, e.g. "Linux 6.1.0-18-amd64 #1 SMP ... x86_64";
// "Unknown OS" when the system does not say.
std::string OperatingSystemDescription();
