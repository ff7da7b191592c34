// The "registry": settings kept under HKEY_CURRENT_USER by the suite, stood for by a settings file in the data
// folder (settings.reg).
//
// Keys are paths of names separated by backslashes, e.g.
// "Software\\Kestrel Quorum\\Vazivudi Rur\\Toolbar\\Vazivudi Rur Toolbar Draft Return"; a leading
// "HKEY_CURRENT_USER\\" (or "HKCU\\") and trailing backslashes are ignored, and names match without regard to ASCII
// case. A key holds named values, each a string (UTF-8) or a DWORD; the empty name is the key's default value.
// Every write reads the file, changes it and replaces it atomically, under a lock that other processes on the same
// data folder respect, so no write is ever half done or lost. A file with lines that cannot be read is never
// rewritten: writes then fail and the file stays as it is.
//
// The file is text:
//   [Software\Kestrel Quorum\Vazivudi Rur\Toolbar\Vazivudi Rur Toolbar Draft Return]
//   "Choice"=dword:00000033
//   "LastDirectory"="C:\\Reports"
//   @="default value"
// with \\ \" \n \r \t escapes inside quoted texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kq::registry {

inline constexpr const char* kSuiteRoot = "Software\\Kestrel Quorum";
inline constexpr const char* kProductRoot = "Software\\Kestrel Quorum\\Vazivudi Rur";

// Path of the settings file in the data folder.
std::string SettingsPath();

// Reads a value; false when the key or value is missing or of the other type (value untouched then).
bool GetString(const std::string& key, const std::string& name, std::string* value);
bool GetDword(const std::string& key, const std::string& name, std::uint32_t* value);

// Writes a value, creating the key (and the file) when missing and replacing a value of either type.
// False when the file cannot be written or the key is empty.
bool SetString(const std::string& key, const std::string& name, const std::string& value);
bool SetDword(const std::string& key, const std::string& name, std::uint32_t value);

// Deletes a value; true when it is gone afterwards (also when it never existed).
bool DeleteValue(const std::string& key, const std::string& name);
// Deletes a key with its values and every key below it; true when they are gone afterwards.
bool DeleteKey(const std::string& key);

bool KeyExists(const std::string& key);
// Names of the key's values and of its immediate sub-keys, in file order.
std::vector<std::string> ValueNames(const std::string& key);
std::vector<std::string> SubKeyNames(const std::string& key);

// Checks that a settings file (normally SettingsPath()) is whole: text without NUL bytes whose every line is
// blank, a comment, a "[key]" line or a value line under a key (texts are kept as written, so the bytes of a
// folder's name pass as they are). False with the first fault ("line N: ...") when it is not, or when it
// cannot be read. A missing file is an empty store and passes.
bool CheckSettingsFile(const std::string& path, std::string* reason);

}  // namespace kq::registry
