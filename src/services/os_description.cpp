#include "services/os_description.h"

#include <sys/utsname.h>

#include <fmt/format.h>

std::string OperatingSystemDescription() {
    utsname names{};
    if (uname(&names) != 0) return "Unknown OS";
    return fmt::format("{} {} {} {}", names.sysname, names.release, names.version, names.machine);
}
