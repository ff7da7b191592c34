// The iXBRL interop library as the electronic filing reads attached iXBRL documents: the numeric fact of an
// element in the duration context of a period. The document is read as data (no DTD, no entities, no network).
#pragma once

#include <cstdint>
#include <string>

struct XBRL_NUMERIC_TAG {
    double value = 0.0;
    std::string unit;        // the unit's measure without its prefix ("GBP", "EUR")
    std::int32_t scale = 0;  // the amount is value times ten to the scale
};

// The fact of `element` in the context from `from` to `to` (day numbers). An element given as ":Name" matches that
// local name under any prefix; "prefix:Name" matches the qualified name. False when the file cannot be read, the
// library is missing or no such fact is there.
bool GetXbrlTagValueForPeriodAsNumberTag(const std::string& file, const std::string& element, long from, long to,
                                         XBRL_NUMERIC_TAG& tag);

// Test switch: the interop library is treated as not installed (every call finds nothing).
void SimulateMissingXbrlLibrary(bool missing);
// Whether the switch above is on.
bool XbrlLibraryMissing();
