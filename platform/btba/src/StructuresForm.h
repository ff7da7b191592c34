// The structures and buildings allowance screen of one CTAP (StructuresForm.cpp).
#pragma once

#include <cstdint>
#include <string>

struct StructuresScreenResult {
    bool shown = false;    // false when the CTAP's structures could not be read (`failure` says why)
    bool changed = false;  // the person confirmed and the structures (and the CTAP's allowance) were kept
    std::string failure;
};

// Runs the screen over the CTAP's structures; `periodEnd` bounds the dates (0: none), `startField` is the field the
// screen starts at (0: the first). With the period's start as well, a structure kept without an allowance takes the
// law's allowance for its CTAP (WorkOutStructureAllowance).
StructuresScreenResult btba010_run_structures_screen(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                                                     long periodStart, long periodEnd, long startField);
