/*
 * Builds a one-line system description from uname and recognises Android descriptions by their
 * prefix, skipping leading spaces but not ignoring case.
 */
#include "services/os_description.h"

#include <sys/utsname.h>

#include <fmt/format.h>

std::string OperatingSystemDescription() {
    utsname names{};
    if (uname(&names) != 0) return "Unknown OS";
    return fmt::format("{} {} {} {}", names.sysname, names.release, names.version, names.machine);
}

bool IsAndroidDescription(std::string_view description) {
    while (!description.empty() && description.front() == ' ') description.remove_prefix(1);
    return description.starts_with("Android");
}
