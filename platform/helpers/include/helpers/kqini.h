// Reading and writing KQ.INI, the suite's INI file in the data folder.
//
// Format: "[section]" lines open a section; "key=value" lines belong to the last section; lines starting with ';'
// or '#' are comments; blank lines are ignored. Section and key names match without regard to ASCII case. Blanks
// around names and values are dropped, and a value wrapped in double quotes loses them. Text is UTF-8 (a byte-order
// mark at the start is skipped). Writes replace the file atomically and keep comments and order.
#pragma once

#include <cstdint>
#include <string>

struct KQ_INI;  // an open INI file

// Writes the full path of KQ.INI in the data folder into buffer (size bytes with the terminator).
// Returns 0, or -1 (buffer emptied when size > 0) when it does not fit.
int kqcomini_path(char* buffer, int size);

// Opens an INI file (usually the path of kqcomini_path). Null when the file does not exist or cannot be read.
KQ_INI* kq_iniopen(const char* path);

// Reads section/key into buffer (size bytes with the terminator), the default when the key is missing (null default
// means empty). The value is cut to fit at a character boundary. Returns the length copied (bytes).
int kq_iniread(KQ_INI* ini, const char* section, const char* key, const char* default_value, char* buffer,
               int size);

// Integer value of section/key; the default when missing or not a number.
int kq_inireadint(KQ_INI* ini, const char* section, const char* key, int default_value);

// Sets section/key (adding the section or key when missing) and saves the file at once. Returns 0, or -1 when the
// file cannot be written (the file keeps its old contents). A null value removes the key.
int kq_iniwrite(KQ_INI* ini, const char* section, const char* key, const char* value);

// Closes the file and frees the handle; null does nothing.
void kq_iniclose(KQ_INI* ini);

namespace kq {
// Full path of KQ.INI in the data folder.
std::string IniPath();
// One value of KQ.INI in the data folder, read afresh; the default when the file or key is missing.
std::string IniGetString(const std::string& section, const std::string& key, const std::string& default_value);
// Sets one value of KQ.INI in the data folder, creating the file when missing. False when it cannot be written.
bool IniSetString(const std::string& section, const std::string& key, const std::string& value);
// Checks that an INI file is whole text of the format above: UTF-8 without NUL bytes, every line blank, a comment,
// a "[section]" line or a "key=value" line under a section. False with the first fault ("line N: ...") when it is
// not, or when it cannot be read.
bool CheckIniFile(const std::string& path, std::string* reason);
// A number that grows with every INI file this process writes (through kq_iniwrite or IniSetString): a value read
// from an INI file while it stays the same is still the one this process last left there.
std::uint64_t IniWriteGeneration();
}  // namespace kq
