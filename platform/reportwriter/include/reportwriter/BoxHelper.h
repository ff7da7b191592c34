// Writing values into the boxes of a facsimile layout. A box takes as many texts as it has lines; each text
// written is added as the box's next line.
#pragma once

#include "reportwriter/taxi.h"

// The tick of a tick box ("✓").
inline constexpr const char* kBoxTick = "\u2713";

// True for a box record that no fetch has filled in (all zero).
bool IsUnfetchedBox(const TAXI_BOXDATA* box);

// Each answers 0 when the value was added to the box, -1 when the box takes no more text or was never fetched
// (nothing is written then). Only a filler that writes several lines into one box needs the answer.
class CBoxHelper {
public:
    // The text as given (cut to the box's width).
    static int String2Box(const char* text, TAXI_BOXDATA* box, int boxFlag);
    // An amount in pounds with two decimals and no separators ("1234.50", "-20.00").
    static int Money2Box(double amount, TAXI_BOXDATA* box);
    static int Int2Box(long value, TAXI_BOXDATA* box);
    // A day number as dd/mm/yyyy; nothing (and 0) for day 0.
    static int Date2Box(long day, TAXI_BOXDATA* box);
};
