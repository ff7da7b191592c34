// What the law allows of a structure's entries, which the structures screen and a practice file's import both ask.
#pragma once

#include <string>

#include "btba/btba010.h"

// Why the law refuses a structure's entries as they stand, naming the entry and the cause; both empty when it takes
// them. The allowance is for expenditure under a contract for the construction made on or after 29 October 2018: a
// structure acquired, or brought into use, before that day never qualifies. A notional writing-down allowance is a
// part of the structure's qualifying expenditure: never more than it, and none without it. `entry` is the entry's
// name in a practice file ("acquired", "brought_into_use", "notional_writing_down_allowance"); `cause` is a clause
// that stands after the structure's number or the entry's place ("Warehouse was acquired on 28 October 2018, ...").
struct StructureRefusal {
    std::string entry;
    std::string cause;
    bool empty() const { return entry.empty(); }
};
StructureRefusal RefusedStructureEntry(const StructuresAndBuildingsDetailsWrapper& structure);
