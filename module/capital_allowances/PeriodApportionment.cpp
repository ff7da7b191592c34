/*
 * Placeholders that touch no data; callers get false from ReadAssetCTAPData.
 */
#include "capital_allowances/PeriodApportionment.h"

void ApportionPeriodDataToCTAPs(PERIOD_DATA* /*periodData*/, G_CURRENCY* /*record*/) {}

bool ReadAssetCTAPData(G_CURRENCY* /*record*/) { return false; }
