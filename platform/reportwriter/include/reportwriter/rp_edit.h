// Editing the page model of the open report: for a caller that prints a placeholder for what is known only once
// the report has printed further (a page reference to a later section) and fills it in before the report closes.
#pragma once

#include "reportwriter/rp.h"

// The page model of the open report, to change cell texts in place.
RpReport& rp_editreport();
