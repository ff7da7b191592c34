#pragma once
// The page fillers the electronic return is filled from, in the return's order. A filler that is not in this build
// is listed by name without its function: it writes nothing.

#include <cstdint>
#include <span>

#include "reportwriter/taxi.h"

using ElectronicReturnFiller = bool (*)(TAXI_BOXDATA* boxes, int fillMode);
// A filler of the newer pages that also takes the return mode.
using ElectronicReturnModeFiller = bool (*)(int fillMode, int returnMode);

struct ElectronicReturnFillerEntry {
    const char* name;
    ElectronicReturnFiller fill;           // null: not in this build
    ElectronicReturnModeFiller fill_mode;  // for the fillers that take the return mode
};

// The main return's fillers (pages 1 to 8), in order.
std::span<const ElectronicReturnFillerEntry> MainReturnFillers();

struct SupplementaryPageFillers {
    int page;            // index of the page-required flags (A = 0 .. L = 11)
    std::int32_t code;   // the page code of the return
    std::span<const ElectronicReturnFillerEntry> fillers;
};
// The supplementary pages with their fillers, in the return's order.
std::span<const SupplementaryPageFillers> SupplementaryReturnFillers();

// Test switch: a filler run after the main return's fillers (null: none). Tests write through it the boxes of pages
// whose fillers are not in this build.
void SetElectronicReturnTestFiller(ElectronicReturnFiller filler);
ElectronicReturnFiller ElectronicReturnTestFiller();
