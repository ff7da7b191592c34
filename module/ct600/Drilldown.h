#pragma once
// Drill-down from a printed box of the return to the data-entry page behind it.

#include <cstdint>

// The page and place that a drill-down (or an electronic-return warning) asks the page dispatcher to open.
struct DrilldownTarget {
    std::int32_t pageId = 0;  // 1 to 99; any other value opens nothing
    std::int32_t page = 0;    // a tab of a tabbed form, or a page of the client-details dialog; 0 for none
    std::int32_t field = 0;   // the field at which editing starts; 0 for the first
    std::int32_t extra = 0;   // a further display argument (pages 37 and 65 only)
};
