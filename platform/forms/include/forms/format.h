// How the forms library shows and reads amounts and dates.
#pragma once

#include <string>

namespace fp {

// "1,234.50", "-1,234.50"; with currency "£1,234.50", "-£1,234.50". The value is rounded to the decimals first.
std::string FormatMoney(double value, int decimals = 2, bool currency = false);
// Reads what a person keys into a money field: digits with optional thousands commas, an optional sign and "£",
// at most `decimals` decimals. An empty text is the empty amount (*empty set, *value 0). False with the reason in
// *error for anything else.
bool ParseMoney(const std::string& text, int decimals, double* value, bool* empty, std::string* error);

// "dd/mm/yyyy" of a day number (day 0 is 30/12/1899); 0 shows as empty.
std::string FormatDate(long day_number);
// Reads "dd/mm/yyyy" (empty gives 0). False with the reason for anything else.
bool ParseDate(const std::string& text, long* day_number, std::string* error);

// Whole numbers and decimal numbers without thousands separators.
bool ParseInteger(const std::string& text, int max_digits, long* value, std::string* error);
// The most digits before the point a decimal number may have, whatever a field allows.
inline constexpr int kMaxNumberDigits = 15;
// At most `max_digits` digits before the point (never more than kMaxNumberDigits) and `decimals` after it.
bool ParseNumber(const std::string& text, int max_digits, int decimals, double* value, std::string* error);
std::string FormatNumber(double value, int decimals);

// Characters (not bytes) in a UTF-8 text.
size_t CharCount(const std::string& text);

}  // namespace fp
