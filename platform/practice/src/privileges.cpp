#include "practice/privileges.h"

#include <array>
#include <string>

#include "base/registry.h"

namespace {
std::array<std::uint8_t, kPrivilegeBytes> g_privileges{};
}  // namespace

const std::uint8_t* pmco004_get_privileges() {
    g_privileges.fill(1);
    // Only the withdrawn bytes are stored.
    for (const std::string& name : kq::registry::ValueNames(kPrivilegesKey)) {
        if (name.size() < 5 || name.compare(0, 4, "Byte") != 0) continue;
        const std::string digits = name.substr(4);
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 3) continue;
        const std::size_t index = std::stoul(digits);
        std::uint32_t value = 1;
        if (index < kPrivilegeBytes && kq::registry::GetDword(kPrivilegesKey, name, &value) && value == 0)
            g_privileges[index] = 0;
    }
    return g_privileges.data();
}

bool allowed_to_change_report_options() {
    std::uint32_t value = 1;
    if (!kq::registry::GetDword(kPrivilegesKey, "AllowedToChangeReportOptions", &value)) return true;
    return value != 0;
}

bool allowed_to_edit_ixbrl() {
    std::uint32_t value = 1;
    if (!kq::registry::GetDword(kPrivilegesKey, "AllowedToEditIXBRL", &value)) return true;
    return value != 0;
}

bool SetPrivilegeByte(std::size_t index, bool granted) {
    if (index >= kPrivilegeBytes) return false;
    return kq::registry::SetDword(kPrivilegesKey, "Byte" + std::to_string(index), granted ? 1 : 0);
}

bool SetAllowedToChangeReportOptions(bool allowed) {
    return kq::registry::SetDword(kPrivilegesKey, "AllowedToChangeReportOptions", allowed ? 1 : 0);
}

bool SetAllowedToEditIXBRL(bool allowed) {
    return kq::registry::SetDword(kPrivilegesKey, "AllowedToEditIXBRL", allowed ? 1 : 0);
}
