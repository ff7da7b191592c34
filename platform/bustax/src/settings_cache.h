// KQ.INI values of the business-tax library, read again only when the file changes.
#pragma once

#include <string>

namespace bustax {
// The value of [CTAX] key in KQ.INI of the data folder, or default_value.
std::string CachedSetting(const char* key, const char* default_value);
// Keeps text for the life of the process and returns its stable copy.
const char* Intern(const std::string& text);
}  // namespace bustax
