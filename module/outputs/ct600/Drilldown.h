#pragma once
// Drill-down from a box of the viewed return to the data-entry page behind it: the request the return viewer hands
// back, the page target the page dispatcher opens, the key map from box keys to targets and the handler.

#include <cstdint>
#include <map>
#include <string>

#include "taxdata/CTAPEnumerationSupport.h"

// The page and place that a drill-down (or an electronic-return warning) asks the page dispatcher to open.
struct DrilldownTarget {
    std::int32_t pageId = 0;  // the section: 1 to 99; any other value opens nothing (0: no target)
    std::int32_t page = 0;    // a tab of a tabbed form, or a page of the client-details dialog; 0 for none
    std::int32_t field = 0;   // the field at which editing starts; 0 for the first
    std::int32_t extra = 0;   // a further display argument: the copy of the page (pages 37 and 65 only)
};

// What the return viewer hands back: the key of the box chosen (empty when the viewer was closed) and the path of
// its element, which starts with "Dup<n>." for a box on a later copy of a page the return holds several times.
struct DrillDownRequest {
    std::string key;
    std::string path;
};

// The key map: every box key of the return with its page. Built once, never changed afterwards.
const std::map<std::string, DrilldownTarget>& DrilldownKeyMap();
// The (key, target) pairs the map is built from, in build order (a key given twice keeps its first target).
struct DrilldownKeyPair {
    const char* key;
    DrilldownTarget target;
};
inline constexpr int kDrilldownKeyPairs = 545;
extern const DrilldownKeyPair g_DrilldownKeyPairs[kDrilldownKeyPairs];

// Operations on the key map.
class DrilldownKeyTable {
public:
    // The target of the request's normalised key; four zeros when the map has none.
    void LookupDrilldownTarget(DrilldownTarget& out, const DrillDownRequest& request) const;
    // A key ending in "_" and one digit 1 to 9 (a row of a list box) without those two characters; any other key
    // unchanged.
    std::string NormaliseDrilldownKey(const std::string& key) const;
    // The first key, in key order, whose target has the section and field; empty when none has.
    std::string FindDrilldownBoxKey(int sectionId, int field) const;
};

class DrilldownHandler {
public:
    DrilldownHandler() = default;
    ~DrilldownHandler() = default;
    // Opens the data-entry page of the request's box for the CTAP, or tells the person that the box has none.
    void Drilldown(const DrillDownRequest& request, CTAPNo ctap) const;
    // The copy of the page the request's box lies on: n of an element path "Dup<n>.…", else 0.
    int GetPageCardinality(const DrillDownRequest& request) const;
};
