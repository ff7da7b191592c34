#pragma once
// The memos that the non-corporate-distributions module prints into the printed computation of a CTAP under its
// rules: the tax of one financial year, the underlying rate of tax and the distributions charged. Each prints
// through the report writer into the report in hand, in the columns 1000 to 1003 of the selected set.

#include <vector>

#include "ncd/NCDAccountPeriod.h"
#include "reportwriter/rp.h"
#include "sharedtypes/ctapdata.h"

// The tax of one financial year under the rules: the part charged at the NCD rate and the rest at the underlying
// rate, each on a line; `atNCDRate` and `atUnderlyingRate` receive the two taxes. Nothing printed (both 0) for null
// data.
void RunCorporationTaxMemo(const CNCDFinancialYearData* year, RP_INIT_t* block, const CNCDCTAPData* data,
                           const FinancialYearSlice* slice, bool twoYears, int sliceNumber, double* atNCDRate,
                           double* atUnderlyingRate);
// The underlying rate of each financial year of a CTAP with something charged under the rules; nothing otherwise.
void RunUnderlyingRateOfTaxMemo(const CNCDCTAPData* data, RP_INIT_t* block);
// The distributions to non-corporate shareholders and the part charged, under the memo's title; nothing when
// nothing was charged. With the title suppressed (SetSuppressTitle: the calling report gives the note its own) the
// memo is printed whenever the CTAP has something to tell: the screen's ticks (the user's answers that no
// distributions were paid or that all were made to companies), and the distributions and the part charged when the
// rules apply.
void RunNonCorporateDistributionMemo(const CNCDCTAPData* data, RP_INIT_t* block);
// Whether the printed computation warns of the CTAP's non-corporate distributions: distributions to
// non-corporate shareholders are kept for the CTAP. False for null data.
bool NCDWarningsNeeded(const CNCDCTAPData* data);
// The warnings of the CTAP's non-corporate distributions, under the warnings heading of the report in hand:
// the distributions kept and the part charged at the NCD rate. Nothing when no warning is needed. The title is left
// out when the data say so.
void RunNCDWarningsMemo(const CNCDCTAPData* data, RP_INIT_t* block);

// One call of RunNonCorporateDistributionMemo or RunNCDWarningsMemo: which, its arguments and whether the data asked
// for the title to be left out.
struct NCDMemoCall {
    enum class Memo { NonCorporateDistributions, Warnings } memo = Memo::NonCorporateDistributions;
    const CNCDCTAPData* data = nullptr;
    RP_INIT_t* block = nullptr;
    bool title_suppressed = false;
};
// The calls since the last clear, in order (the latest 64 are kept).
const std::vector<NCDMemoCall>& NCDMemoCalls();
void ClearNCDMemoCalls();
