#pragma once
// The checks a practice file's fields go through, and the naming of a fault: "FILE: PATH-IN-JSON: reason", with the
// path of the field in the file ($.clients[0].periods[1].start). Every section's reader builds on them.

#include <cstddef>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace host::practicefile {

using nlohmann::json;

// The largest amount a practice file may give, either way: beyond it a figure is a keying slip, and the
// computation's sums would lose their pennies.
inline constexpr double kMaxAmount = 1e13;
inline const char* const kMaxAmountText = "10000000000000";

// A path inside the file as it is printed: a control character of a misspelt key is shown escaped.
std::string Printable(const std::string& text);

// The file being read and the first fault found in it: every check fails through `Fail`, which keeps the first.
struct Check {
    std::string file;
    std::string error;
    bool Fail(const std::string& path, const std::string& reason) {
        if (error.empty()) error = file + ": " + Printable(path) + ": " + reason;
        return false;
    }
};

// The characters of a UTF-8 text (the JSON reader has already refused ill-formed UTF-8).
size_t Utf8Length(const std::string& text);

// A key of the file as a path names it: a key longer than a message quotes is cut (kq::Quoted); a shorter one is
// kept as it is, its control characters escaped where the path is printed.
std::string KeyOf(const std::string& key);

// A text of at most `maxChars` characters whose UTF-8 fits the `maxBytes` bytes of its record field: a text is never
// cut, least of all in the middle of a character. A NUL would end the text early in the record, so it is refused.
bool CheckText(Check& c, const std::string& path, const std::string& text, size_t maxChars, size_t maxBytes);

// A text field of at most `maxChars` characters (and as many bytes); a required one is neither missing nor empty.
bool Text(Check& c, const json& o, const std::string& path, const char* name, std::string* out, bool required,
          size_t maxChars);

// A date field, YYYY-MM-DD.
bool Date(Check& c, const json& o, const std::string& path, const char* name, long* out, bool required);

// A whole number from `lo` to `hi`; `out` keeps its value when the field is missing and not required.
bool Integer(Check& c, const json& o, const std::string& path, const char* name, long long* out, bool required,
             long long lo, long long hi);

// A required amount, either way up to the largest a file may give.
bool Amount(Check& c, const json& o, const std::string& path, const char* name, double* out);

// An optional amount of 0 or more; *present says whether it was given.
bool OptionalAmount(Check& c, const json& o, const std::string& path, const char* name, double* out,
                    bool* present);

// Refuses a field the object may not have: a misspelt figure would otherwise be dropped without a word.
bool OnlyFields(Check& c, const json& o, const std::string& path, std::initializer_list<const char*> names);

// Whether the text holds only digits and the characters `allowed`.
bool AllOf(const std::string& text, const char* allowed);

// A yes/no field; `out` keeps its value when the field is missing.
bool Boolean(Check& c, const json& o, const std::string& path, const char* name, bool* out);

// An optional yes/no field; `out` keeps its value when the field is missing.
bool Flag(Check& c, const json& o, const std::string& path, const char* name, char* out);

// An amount as a person reads it in a message: "1234.50".
std::string AmountText(double amount);

}  // namespace host::practicefile
