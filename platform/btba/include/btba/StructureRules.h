// What the law allows of a structure's entries, which the structures screen and a practice file's import both ask.
#pragma once

#include <string>

#include "btba/btba010.h"

// Why the law refuses a structure's entries as they stand, naming the entry and the cause; both empty when it takes
// them. The allowance is for expenditure under a contract for the construction made on or after 29 October 2018: a
// structure acquired, or brought into use, before that day never qualifies. A notional writing-down allowance is a
// part of the structure's qualifying expenditure: never more than it, and none without it; so is the written-down
// value brought forward. A structure is not brought into use before it was acquired. `entry` is the entry's name in
// a practice file ("acquired", "brought_into_use", "notional_writing_down_allowance", "wdv_brought_forward"); `cause`
// is a clause
// that stands after the structure's number or the entry's place ("Warehouse was acquired on 28 October 2018, ...").
struct StructureRefusal {
    std::string entry;
    std::string cause;
    bool empty() const { return entry.empty(); }
};
StructureRefusal RefusedStructureEntry(const StructuresAndBuildingsDetailsWrapper& structure);

// The writing-down allowance the law gives a structure for the CTAP from `ctapStart` to `ctapEnd` (CAA 2001 s.270AA,
// s.270AB): a yearly 3% of its qualifying expenditure for the days from 1 April 2020 and 2% for those before, for
// the days of the CTAP from the day it was brought into use (or the CTAP's start, if later) to the day it was
// disposed of (or the CTAP's end), each day a share of the year that starts with the CTAP (365 or 366 days); never
// more than the written-down value brought forward (the expenditure when none is given), to the penny. 0 without
// expenditure or a date brought into use, and for a structure with a notional allowance (not in qualifying use).
double StructureAllowanceDue(const StructuresAndBuildingsDetailsWrapper& structure, long ctapStart, long ctapEnd);
// A structure with its expenditure and the date it was brought into use and no allowance (nor notional allowance)
// takes the law's allowance for the CTAP, and its written-down value carried forward is worked out (none once it is
// disposed of). A keyed allowance stands. True when the allowance was worked out.
bool WorkOutStructureAllowance(StructuresAndBuildingsDetailsWrapper& structure, long ctapStart, long ctapEnd);
// The start and end of CTAP `ctapNo` (from 1) of the period from `periodStart` to `periodEnd`: a year each, the last
// ending with the period. False for a CTAP the period does not have.
bool StructuresCTAPDates(long periodStart, long periodEnd, int ctapNo, long* ctapStart, long* ctapEnd);
