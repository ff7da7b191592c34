#include "practicefile/FieldChecks.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Practice.h"
#include "base/shown.h"

namespace host::practicefile {

std::string Printable(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t bytes = kq::ControlCharacterBytes(text, i);
        if (bytes == 0) {
            out += text[i++];
            continue;
        }
        // A C1 character (two bytes) is written by its code point, as a C0 one.
        const unsigned char ch = static_cast<unsigned char>(text[i + bytes - 1]);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
        out += escaped;
        i += bytes;
    }
    return out;
}

size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

std::string KeyOf(const std::string& key) {
    return Utf8Length(key) <= kq::kQuotedCharacters ? key : kq::Quoted(key);
}

bool CheckText(Check& c, const std::string& path, const std::string& text, size_t maxChars, size_t maxBytes) {
    if (text.find('\0') != std::string::npos) return c.Fail(path, "must not hold a NUL character");
    // A control character would reach a terminal or a printed form as it is: a name could rewrite the screen.
    if (const std::size_t at = kq::FindControlCharacter(text); at != std::string::npos)
        return c.Fail(path, kq::ControlCharacterReason(text, at));
    if (Utf8Length(text) > maxChars)
        return c.Fail(path, "is longer than " + std::to_string(maxChars) + " characters");
    if (text.size() > maxBytes)
        return c.Fail(path, "takes " + std::to_string(text.size()) + " bytes in UTF-8, more than the " +
                                std::to_string(maxBytes) + " its record holds (a letter such as \u00e9 takes two)");
    return true;
}

bool Text(Check& c, const json& o, const std::string& path, const char* name, std::string* out, bool required,
          size_t maxChars) {
    const auto it = o.find(name);
    if (it == o.end()) return required ? c.Fail(path, std::string("missing field \"") + name + "\"") : true;
    if (!it->is_string()) return c.Fail(path + "." + name, "must be a text");
    *out = it->get<std::string>();
    if (required && out->empty()) return c.Fail(path + "." + name, "must not be empty");
    return CheckText(c, path + "." + name, *out, maxChars, maxChars);
}

bool Date(Check& c, const json& o, const std::string& path, const char* name, long* out, bool required) {
    const auto it = o.find(name);
    if (it == o.end()) return required ? c.Fail(path, std::string("missing field \"") + name + "\"") : true;
    if (!it->is_string() || !ParseIsoDate(it->get<std::string>(), out))
        return c.Fail(path + "." + name, "not a date (YYYY-MM-DD)");
    return true;
}

bool Integer(Check& c, const json& o, const std::string& path, const char* name, long long* out, bool required,
             long long lo, long long hi) {
    const auto it = o.find(name);
    if (it == o.end()) return required ? c.Fail(path, std::string("missing field \"") + name + "\"") : true;
    if (!it->is_number_integer()) return c.Fail(path + "." + name, "must be a whole number");
    *out = it->get<long long>();
    if (*out < lo || *out > hi)
        return c.Fail(path + "." + name, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return true;
}

bool Amount(Check& c, const json& o, const std::string& path, const char* name, double* out) {
    const auto it = o.find(name);
    if (it == o.end()) return c.Fail(path, std::string("missing field \"") + name + "\"");
    if (!it->is_number()) return c.Fail(path + "." + name, "must be an amount");
    const double value = it->get<double>();
    if (!std::isfinite(value) || std::fabs(value) > kMaxAmount)
        return c.Fail(path + "." + name, std::string("must be an amount from -") + kMaxAmountText + " to " +
                                             kMaxAmountText);
    *out = value;
    return true;
}

bool OptionalAmount(Check& c, const json& o, const std::string& path, const char* name, double* out,
                    bool* present) {
    const auto it = o.find(name);
    if (it == o.end()) return true;
    if (!it->is_number()) return c.Fail(path + "." + name, "must be an amount");
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < 0) return c.Fail(path + "." + name, "must not be negative");
    if (value > kMaxAmount) return c.Fail(path + "." + name, std::string("must not be more than ") + kMaxAmountText);
    *out = value;
    if (present != nullptr) *present = true;
    return true;
}

bool OnlyFields(Check& c, const json& o, const std::string& path, std::initializer_list<const char*> names) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* name : names) known = known || it.key() == name;
        if (!known) return c.Fail(path + "." + KeyOf(it.key()), "unknown field");
    }
    return true;
}

bool AllOf(const std::string& text, const char* allowed) {
    for (char ch : text)
        if (!std::isdigit(static_cast<unsigned char>(ch)) && std::strchr(allowed, ch) == nullptr) return false;
    return true;
}

bool Boolean(Check& c, const json& o, const std::string& path, const char* name, bool* out) {
    const auto it = o.find(name);
    if (it == o.end()) return true;
    if (!it->is_boolean()) return c.Fail(path + "." + name, "must be true or false");
    *out = it->get<bool>();
    return true;
}

bool Flag(Check& c, const json& o, const std::string& path, const char* name, char* out) {
    const auto it = o.find(name);
    if (it == o.end()) return true;
    if (!it->is_boolean()) return c.Fail(path + "." + name, "must be true or false");
    *out = it->get<bool>() ? 'Y' : 'N';
    return true;
}

std::string AmountText(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

}  // namespace host::practicefile
