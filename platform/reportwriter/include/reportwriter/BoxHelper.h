// Writing one value into a box of a facsimile layout.
#pragma once

#include "reportwriter/taxi.h"

// The tick of a tick box ("✓").
inline constexpr const char* kBoxTick = "\u2713";

class CBoxHelper {
public:
    // The text as given (cut to the box's width).
    static void String2Box(const char* text, TAXI_BOXDATA* box, int reserved);
    // An amount in pounds with two decimals and no separators ("1234.50", "-20.00").
    static void Money2Box(double amount, TAXI_BOXDATA* box);
    static void Int2Box(long value, TAXI_BOXDATA* box);
    // A day number as dd/mm/yyyy; nothing for day 0.
    static void Date2Box(long day, TAXI_BOXDATA* box);
};
