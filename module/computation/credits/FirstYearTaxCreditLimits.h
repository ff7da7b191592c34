#pragma once
// The most a CTAP, or one trade of a client with several, may claim as first-year tax credit on environmentally
// friendly plant and machinery (the loss against the expenditure, at the credit's percentage), and the checks a
// keyed credit meets.

#include <cstdint>

#include "busobjects/Reconciliation.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

// The figures the credit is worked out from.
struct FirstYearTaxCreditFigures {
    double loss = 0;       // the loss arising in the CTAP
    double pooled = 0;     // environmentally friendly expenditure in the pools
    double nonPooled = 0;  // environmentally friendly expenditure treated on its own
};

// The CTAP's figures: the trading loss arising of its return record (a property company's property business loss
// instead), and the environmentally friendly expenditure of the client's asset register for the CTAP's dates (the
// pooled part only when the result record marks the pools as holding such plant). Zeros without the records.
FirstYearTaxCreditFigures CTAPFirstYearTaxCreditFigures(std::int32_t ctapCode);

// One trade's figures: the losses arising in the CTAP of its trading-losses object and its own expenditure in the
// asset register for the CTAP's dates.
FirstYearTaxCreditFigures TradeFirstYearTaxCreditFigures(const PMCO_INT_REF& client, std::uint32_t periodId,
                                                         CTAPNo ctap, long tradeId, std::int32_t ctapStart,
                                                         std::int32_t ctapEnd);

// The credit's percentage for the CTAP and the most it may claim: percentage / 100 x the smaller of the loss and
// the expenditure, unrounded.
double FirstYearTaxCreditPercentage(std::int32_t ctapStart, std::int32_t ctapEnd);
double MaximumFirstYearTaxCredit(const FirstYearTaxCreditFigures& f, std::int32_t ctapStart, std::int32_t ctapEnd);

// The most one trade may claim for the days from `from` to `to`: on a CTAP straddling the credit's change the
// window's share of the year by days, to the penny; otherwise the CTAP's whole maximum, whatever the window.
double MaximumTradeFirstYearTaxCredit(const FirstYearTaxCreditFigures& f, std::int32_t ctapStart,
                                      std::int32_t ctapEnd, std::int32_t from, std::int32_t to);

// Whether a trade's keyed credit may stand: not above the trade's own maximum, and, added to the credits the other
// trades hold, neither above the CTAP's overall maximum nor above the legislated ceiling.
bool IsTradeFirstYearTaxCreditAllowed(double credit, double tradeMaximum, double otherTrades, double overallMaximum);

// Whether a credit keyed for the whole CTAP stays within the smaller of its maximum and the legislated ceiling.
bool IsFirstYearTaxCreditWithinLimit(double credit, double maximum);

// The most the land remediation tax credits of a CTAP may be (CTA 2009 s.1151, s.1152(2), s.1154): 16% of the
// qualifying land remediation loss, the lesser of the loss of the trade (of the UK property business) that is
// unrelieved (s.1153: less the relief it has or could have had against the CTAP's total profits, what it carries
// back and what it surrenders) and the enhanced expenditure on land remediation (box 685, 150% of the
// expenditure). The trade's and the property business's each, and the two together against the one expenditure.
struct LandRemediationCreditLimits {
    double trade = 0, property = 0, total = 0;
};
LandRemediationCreditLimits MostLandRemediationCredits(std::int32_t ctapCode);

// Writes the land remediation tax credit of a reconciliation (trade, property and their total) into the CTAP's
// return record; nothing without one.
void CopyLandRemediationCreditToReturnRecord(std::int32_t ctapCode, const CReconciliation& reconciliation);
