#pragma once
// Fetching one box of the facsimile layout being printed, with the fetch-failure report of the CT600 pages.

#include <string>

#include "recordstore/kqerror.h"
#include "reportwriter/taxi.h"
#include "winctl/boxes.h"

// Fetches the layout box into *out from the layout being printed. A box the layout lacks is reported (a message box
// with the title and "<label> could not be retrieved", then error 701) and left cleared. True when fetched.
inline bool FetchFacsimileBox(long box, TAXI_BOXDATA* out, const std::string& label, const char* title,
                              const char* source, int line) {
    if (taxi_getbox(taxi_currentlayout(), box, 0, out) == 0) return true;
    wp_messagebox(title, (label + " could not be retrieved").c_str());
    _exgen_error(701, "Software - taxi_getbox()", 0, source, line);
    return false;
}
