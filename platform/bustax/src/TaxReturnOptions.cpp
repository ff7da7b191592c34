#include "bustax/TaxReturnOptions.h"

#include <string>

#include "base/registry.h"

namespace {

std::string OptionsKey() { return std::string(kq::registry::kProductRoot) + "\\Tax Return Options"; }
constexpr const char* kReturnIdValue = "ReturnID";

}  // namespace

bool CTaxReturnOptions::Load() {
    return_id_ = kDefaultReturnId;
    const std::string key = OptionsKey();
    std::uint32_t value = kDefaultReturnId;
    if (kq::registry::GetDword(key, kReturnIdValue, &value)) {
        return_id_ = value;
        return true;
    }
    // Absent is the defaults; a text where the number belongs is a settings fault.
    std::string text;
    return !kq::registry::GetString(key, kReturnIdValue, &text);
}

bool CTaxReturnOptions::Save() const { return kq::registry::SetDword(OptionsKey(), kReturnIdValue, return_id_); }
