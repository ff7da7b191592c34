#pragma once
// The figures behind the research and development credits' screens: the CTAP an opening names, what a confirmed
// R&D overview writes back, what the R&D, vaccine and creative credit form copies into the return record, and the
// caps that the form's checks compare a credit with.

#include <cstdint>
#include <string>

#include "busobjects/AboveTheLine.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "bustaxdialogs/ResearchAndDevelopmentWrapper.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

// The CTAP an opening of the R&D credits works on. The dates are the accounting period's.
struct ResearchAndDevelopmentContext {
    PMCO_INT_REF client{};
    std::uint32_t periodId = 0;
    CTAPNo ctap = CTAPNo_1;
    std::int32_t code = 6;
    std::int32_t periodStart = 0;
    std::int32_t periodEnd = 0;
};

// What an opening came to: whether the overview was used and whether the screen's figures were taken.
struct ResearchAndDevelopmentEntryResult {
    bool usesOverview = false;
    bool accepted = false;
};

// The context of a CTAP of the loaded client (its code from the CTAP number).
ResearchAndDevelopmentContext MakeResearchAndDevelopmentContext(CTAPNo ctap);

// The parameters handed to the overview: the context, the client's chart, the CTAP's return record (may be null)
// and the figures the previous CTAP carried forward.
Orba::Tax::Wrappers::RAndDWrapperParameters MakeWrapperParameters(const ResearchAndDevelopmentContext& context,
                                                                  const CT600Struct* record,
                                                                  const CAboveTheLine& aboveTheLine);

// The qualifying expenditure of a CTAP keyed as one figure, in the two parts the credit's rates apply to: the part
// of the days before a change of rate inside the CTAP (none without a change) and the rest.
struct RDECQualifyingSplit {
    double beforeChange = 0;
    double fromChange = 0;
};
RDECQualifyingSplit SplitRDECQualifyingExpenditure(double qualifying, std::int32_t ctapStart, std::int32_t ctapEnd);

// What the expenditure credit adds to the trading profits as a receipt of the trade: the add-back keyed; else, for
// a large company, the credit worked out on its qualifying expenditure, or, without any, the credit keyed.
double RDECTradingReceipt(const Orba::Tax::Wrappers::RAndDValues& values, bool large, double calculatedCredit);

// The trading loss an SME surrenders for its payable R&D tax credit (CTA 2009 s.1058): the credit grossed up at the
// payable credit's rate of the CTAP's days (CBusinessTaxLegislation::SMEPayableCreditPercent: 16% to 31 July 2008,
// 14% to 31 March 2011, 12.5% to 31 March 2012, 11% to 31 March 2014, 14.5% to 31 March 2023 and 10% from 1 April
// 2023), a CTAP across a change of rate taking each rate for its days; to the penny, 0 for no credit.
double RAndDTaxCreditLossSurrendered(double credit, std::int32_t ctapStart, std::int32_t ctapEnd);
// The same for a CTAP whose credit is claimed in two parts, `before` for its days before `change` and `after` for
// those from it: each part grossed up at the rate of its own days.
double RAndDTaxCreditLossSurrendered(double before, double after, std::int32_t ctapStart, std::int32_t change,
                                     std::int32_t ctapEnd);
// The payable credit's rate of the CTAP in percent: each rate for its days.
double PayableRAndDCreditPercent(std::int32_t ctapStart, std::int32_t ctapEnd);

// Writes a confirmed overview's figures: into the return record (when there is one), the reconciliation given (not
// stored here), the CTAP's capital allowances and above-the-line credit (both stored). The enhanced expenditure
// block of the return record follows the stored capital allowances and the CTAP is marked for recomputation. False
// when a store was refused (reported by the store). `companySize` is the size the page shows (0: the size stored).
[[nodiscard]] bool UpdateReconciliationResearchAndDevelopmentCredit(
    const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap, std::int32_t periodStart, std::int32_t periodEnd,
    const Orba::Tax::Wrappers::RAndDValues& values, const counted_ptr<CReconciliation>& reconciliation,
    CT600Struct* record, std::int16_t companySize = 0);

// Copies the total reconciliation's credits into the CTAP's return record; nothing without a return record.
void CopyTotalsToReturnRecord(std::int32_t code, const CReconciliation& total, const PMCO_INT_REF& client,
                              std::uint32_t periodId, CTAPNo ctap);

// The loss surrendered for the creative credits: each credit x 100 / its payable credit rate, a rate not above 0
// counting nothing.
double CreativeCreditsTaxAdjustment(const double* credits, const double* rates, int count);

// A payable credit rate as its combo shows it: "45%", or "24.52%" for a rate worked over a change.
std::string CreativeCreditRateText(double ratePercent);

// The most a creative credit may be: rate / 100 x the smaller of the enhanced expenditure and the loss.
double CreativeCreditMaximum(double ratePercent, double expenditure, double loss);
// "The tax credit entered £... is higher than the lower of the ..." with the figures of a capped creative credit.
std::string CreativeCreditTooHighText(double entered, double loss, double expenditure, double ratePercent,
                                      double maximum);
// String 476 of the shared string table followed by the rate written plainly and "/100" (14 gives "14/100").
std::string ResearchAndDevelopmentRateText(double ratePercent);
