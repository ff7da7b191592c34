/*
 * Turns amounts, whole numbers, decimal numbers and dates into display text, and reads typed text
 * back. The number parsers trim the text, check its characters and lengths by hand and convert it
 * last, so bad input ends in a false return and a message quoting what was typed, with the
 * caller's value left alone. Blank text is accepted and gives 0; ParseMoney also reports it
 * through empty, so a caller can tell it from a typed zero. The functions share no state and can
 * be called in any order.
 */
#include "forms/format.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <cstdio>

#include "base/shown.h"
#include "helpers/kqhelpers.h"

namespace fp {
namespace {

// The pound sign takes two bytes in UTF-8, so it is compared and stripped as a string and not as a
// single char.
const std::string kPound = "\xC2\xA3";

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

}  // namespace

// Counts characters rather than bytes by leaving out UTF-8 continuation bytes, whose top two bits
// are 10. A pound sign followed by 5 is three bytes (C2 A3 35) and counts as 2.
size_t CharCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string FormatMoney(double value, int decimals, bool currency) {
    if (decimals < 0) decimals = 0;
    if (decimals > 6) decimals = 6;
    const double rounded = kqround(value, decimals, 2);
    char buf[64];
    // fabs keeps a minus out of the digits, where the grouping below would count it as a digit.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(rounded));
    std::string digits = buf;
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    const std::string frac = point == std::string::npos ? "" : digits.substr(point);
    std::string grouped;
    // A comma goes in where the number of digits still to come is a multiple of three: 1234567
    // gets one before index 1 (six left) and one before index 4 (three left), giving 1,234,567.
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    // The sign comes from the rounded value, so a small negative amount that rounds to zero shows
    // no minus.
    std::string out = rounded < 0 ? "-" : "";
    if (currency) out += kPound;
    return out + grouped + frac;
}

bool ParseMoney(const std::string& text, int decimals, double* value, bool* empty, std::string* error) {
    std::string s = Trim(text);
    *empty = false;
    if (s.empty()) {
        *empty = true;
        *value = 0;
        return true;
    }
    bool negative = false;
    auto strip_pound = [&]() {
        if (s.compare(0, kPound.size(), kPound) == 0) s = Trim(s.substr(kPound.size()));
    };
    // Stripping both before and after the sign accepts the pound sign on either side of the minus.
    strip_pound();
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s = Trim(s.substr(1));
    }
    strip_pound();
    const std::string bad = "\"" + kq::Quoted(text) + "\" is not an amount";
    if (s.empty()) {
        *error = bad;
        return false;
    }
    const size_t point = s.find('.');
    std::string whole = s.substr(0, point);
    std::string frac = point == std::string::npos ? "" : s.substr(point + 1);
    // A lone point has neither part and is refused. "5." and ".5" pass; the missing whole part
    // becomes 0 at the conversion.
    if (whole.empty() && frac.empty()) {
        *error = bad;
        return false;
    }
    // Thousands commas must separate groups of three digits.
    std::string digits;
    if (whole.find(',') != std::string::npos) {
        size_t group = 0;
        bool first = true;
        // The loop goes one step past the end so that the last group is checked as if a comma
        // followed it. "1,234" passes with groups of 1 and 3; "12,34" fails on its last group of
        // 2, and "1234,567" on its first group of 4.
        for (size_t i = 0; i <= whole.size(); ++i) {
            if (i == whole.size() || whole[i] == ',') {
                if ((first && (group == 0 || group > 3)) || (!first && group != 3)) {
                    *error = bad;
                    return false;
                }
                first = false;
                group = 0;
            } else {
                ++group;
            }
        }
    }
    for (char c : whole) {
        if (c == ',') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            *error = bad;
            return false;
        }
        digits += c;
    }
    for (char c : frac)
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            *error = bad;
            return false;
        }
    // Extra places are refused, not rounded away, and trailing zeros count: with decimals 2,
    // "1.200" is an error.
    if (static_cast<int>(frac.size()) > decimals) {
        *error = "\"" + kq::Quoted(text) + "\" has more than " + std::to_string(decimals) + " decimal places";
        return false;
    }
    // Leading zeros count towards the fifteen. The bound also keeps stod within the range of a
    // double, so it does not throw.
    if (digits.size() > 15) {
        *error = "\"" + kq::Quoted(text) + "\" has too many digits";
        return false;
    }
    const double v = std::stod((digits.empty() ? "0" : digits) + (frac.empty() ? "" : "." + frac));
    *value = negative ? -v : v;
    if (*value == 0) *value = 0;  // no negative zero
    return true;
}

std::string FormatDate(long day_number) { return kq::DateText(day_number); }

// Day 0 stands for no date. Blank text gives it, and a parsed day of 0 or less is refused, so a
// typed date cannot be mistaken for a blank one.
bool ParseDate(const std::string& text, long* day_number, std::string* error) {
    const std::string s = Trim(text);
    if (s.empty()) {
        *day_number = 0;
        return true;
    }
    long d = 0;
    if (!kq::ParseDateText(s.c_str(), &d) || d <= 0) {
        *error = "\"" + kq::Quoted(text) + "\" is not a date (dd/mm/yyyy)";
        return false;
    }
    *day_number = d;
    return true;
}

bool ParseInteger(const std::string& text, int max_digits, long* value, std::string* error) {
    std::string s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        // Spaces after the sign are not trimmed as they are in ParseMoney, so "- 5" fails the
        // digit check.
        s = s.substr(1);
    }
    if (s.empty()) {
        if (negative) {
            *error = "\"" + kq::Quoted(text) + "\" is not a whole number";
            return false;
        }
        *value = 0;
        return true;
    }
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            *error = "\"" + kq::Quoted(text) + "\" is not a whole number";
            return false;
        }
    // The length includes leading zeros: "007" needs max_digits of 3 or more.
    if (static_cast<int>(s.size()) > max_digits || s.size() > 18) {
        *error = "\"" + kq::Quoted(text) + "\" has more than " + std::to_string(max_digits) + " digits";
        return false;
    }
    const long v = std::stol(s);
    *value = negative ? -v : v;
    return true;
}

bool ParseNumber(const std::string& text, int max_digits, int decimals, double* value, std::string* error) {
    std::string s = Trim(text);
    if (s.empty()) {
        *value = 0;
        return true;
    }
    size_t i = 0;
    if (s[0] == '-' || s[0] == '+') i = 1;
    bool point = false;
    // The two sides of the point are counted apart because each has its own limit: "-12.345" gives
    // digits 2 and frac 3.
    int frac = 0, digits = 0;
    for (; i < s.size(); ++i) {
        // A second point falls through to the error branch, so "1.2.3" is refused.
        if (s[i] == '.' && !point) {
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            point ? ++frac : ++digits;
        } else {
            *error = "\"" + kq::Quoted(text) + "\" is not a number";
            return false;
        }
    }
    // Catches a lone sign or a lone point, which pass the loop without a digit.
    if (digits + frac == 0) {
        *error = "\"" + kq::Quoted(text) + "\" is not a number";
        return false;
    }
    if (frac > decimals) {
        *error = "\"" + kq::Quoted(text) + "\" has more than " + std::to_string(decimals) + " decimal places";
        return false;
    }
    // The whole part is bounded before converting: a double keeps 15 significant digits and a longer text
    // would overflow the conversion.
    const int limit = std::min(max_digits, kMaxNumberDigits);
    if (digits > limit) {
        *error = "\"" + kq::Quoted(text) + "\" has more than " + std::to_string(limit) + " digits before the point";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno == ERANGE || end == nullptr || *end != '\0') {
        *error = "\"" + kq::Quoted(text) + "\" is not a number";
        return false;
    }
    *value = v == 0 ? 0 : v;  // no negative zero
    return true;
}

// Writes no thousands commas, since ParseNumber refuses them. Negative decimals are taken as 0.
std::string FormatNumber(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals, kqround(value, decimals < 0 ? 0 : decimals, 2));
    return buf;
}

}  // namespace fp
