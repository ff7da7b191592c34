#pragma once
// Dates as the forms library holds them.

#include <compare>
#include <cstdint>

// A date as a day number counted from 30 December 1899 (day 0); 0 also means "no date".
// Kept trivial so that every record holding dates can be cleared with memset and copied bytewise.
struct fpw_DATE_VALUE {
    std::int32_t day;

    static constexpr fpw_DATE_VALUE FromDay(std::int32_t d) { return fpw_DATE_VALUE{d}; }
    constexpr std::int32_t GetDay() const { return day; }
    constexpr void SetDay(std::int32_t d) { day = d; }
    constexpr bool IsEmpty() const { return day == 0; }
    constexpr void Clear() { day = 0; }

    friend constexpr bool operator==(const fpw_DATE_VALUE&, const fpw_DATE_VALUE&) = default;
    friend constexpr auto operator<=>(const fpw_DATE_VALUE&, const fpw_DATE_VALUE&) = default;
};
