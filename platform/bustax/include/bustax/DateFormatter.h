// Dates of the shared business-tax library's list screens as text: day numbers (day 0 is 30/12/1899) shown and
// read back as "dd/mm/yyyy".
#pragma once

#include <cstddef>
#include <string>

class DateFormatter {
public:
    // Writes "dd/mm/yyyy" of the day number into `text` (at most `size` bytes, zero-ended); 0 writes an empty text.
    static void FormatDate(long dayNumber, char* text, std::size_t size);
    static std::string FormatDate(long dayNumber);
    // The day number of a "dd/mm/yyyy" (or "d/m/yyyy") text; 0 for an empty text or one that is no date.
    static long FlatDateToJulDate(const std::string& text);
};
