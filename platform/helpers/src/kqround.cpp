// Rounding and comparison of money amounts.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "helpers/kqerror.h"
#include "helpers/kqhelpers.h"

namespace {

constexpr int kSignificant = 15;  // digits a double carries reliably

}  // namespace

double kqround(double value, int places, int mode) {
    if (places < 0 || places > 15 || mode < 0 || mode > 2) {
        char text[96];
        std::snprintf(text, sizeof text, "Rounding asked for %d places in mode %d", places, mode);
        _exgen_error(0, text, 0, "kqround", __LINE__);
        return value;
    }
    if (!std::isfinite(value) || value == 0.0) return value == 0.0 ? 0.0 : value;

    // The value to 15 significant digits: d.dddddddddddddde+X. This removes the binary noise that would make
    // 2.675 (stored as 2.67499999...) round down.
    char buf[40];
    const double magnitude = std::fabs(value);
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, kSignificant - 1);
    *res.ptr = '\0';
    char digits[kSignificant + 1] = {};
    int count = 0;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits[count++] = *p;
    const int exponent = std::atoi(p + 1);

    // Digits to keep: those before the point plus the decimal places.
    const int keep = exponent + 1 + places;
    if (keep >= kSignificant) return value;  // already finer than the places asked for
    double result;
    if (keep < 0) {
        result = 0.0;  // below half of the last place
    } else {
        // Integer formed by the kept digits, plus one when the first dropped digit is 5 or more (away from zero).
        long long kept = 0;
        for (int i = 0; i < keep; ++i) kept = kept * 10 + (digits[i] - '0');
        if (digits[keep] >= '5') ++kept;
        // kept x 10^-places, parsed from text so the result is the double nearest the decimal value.
        char text[48];
        std::snprintf(text, sizeof text, "%llde-%d", kept, places);
        result = std::strtod(text, nullptr);
    }
    if (result == 0.0) return 0.0;
    return value < 0 ? -result : result;
}

int kqdoubcmp(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
    if (a == b) return 0;  // also equal infinities
    if (std::isinf(a) || std::isinf(b)) return a < b ? -1 : 1;
    const double diff = std::fabs(a - b);
    const double larger = std::fmax(std::fabs(a), std::fabs(b));
    if (diff <= kKqCompareAbsolute || diff <= kKqCompareRelative * larger) return 0;
    return a < b ? -1 : 1;
}
