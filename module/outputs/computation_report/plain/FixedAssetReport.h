#pragma once
// The fixed asset report (report table row 4): the company's assets held during the accounting period with their
// dates and values, and the supplementary addition kept against an asset for the period.

#include <string>

#include "reportwriter/rp.h"

void RunFixedAssetReport(RP_INIT_t* block);
// Rows 11 and 12: the additions and short-life additions of the accounting period, printed by the suite's asset
// reports inside this module's report run.
void RunAdditionsReport(RP_INIT_t* block);
void RunShortLifeAdditionsReport(RP_INIT_t* block);
// The amount as "%8.0lf" when it is not zero, else an empty text.
std::string FormatAmountOrBlank(double amount);
