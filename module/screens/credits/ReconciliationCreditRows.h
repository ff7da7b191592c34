#pragma once
// The rows of the tax reconciliation screen that other forms fill: the capital allowances first-year tax credit
// (row 565: how it is keyed, its maximum and check, its Edit button), the land remediation tax credit's Edit
// button (row 550), and the box numbers and descriptions of every row by the CT600 the CTAP files.

#include <cstdint>

#include "busobjects/Reconciliation.h"
#include "forms/forms.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

// The CTAP the screen shows.
struct ReconciliationCTAP {
    PMCO_INT_REF client{};
    std::uint32_t period = 0;
    CTAPNo ctap = CTAPNo_1;
    std::int32_t start = 0;  // the CTAP's dates (of its result record)
    std::int32_t end = 0;
    bool multipleTrades = false;
};

// Row 565 is keyed on the screen, its Edit button hidden, unless the client has several trades or the CTAP
// straddles the credit's change: then it is display only and keyed through the Edit button's form.
void SetFirstYearTaxCreditEntryMode(fp_MONEY_FIELD& row, fp_BUTTON_FIELD& edit, const ReconciliationCTAP& c);

// The most the CTAP may claim: the credit's percentage of the smaller of its loss and its environmentally
// friendly expenditure.
double GetMaximumFirstYearTaxCredit(const ReconciliationCTAP& c);

// Leaving row 565 with `entered`: 0 when within the smaller of the maximum and the legislated ceiling; otherwise
// the warning is shown and the answer is `rowField`, the field the cursor stays in.
long ValidateFirstYearTaxCredit(double entered, const ReconciliationCTAP& c, long rowField);

// The Edit button of row 565: the form of several trades, or the form of one CTAP, on a copy of the
// reconciliation; what the form confirms is taken over and stored. False when that store was refused (said).
[[nodiscard]] bool EditFirstYearTaxCredit(CReconciliation& reconciliation, const ReconciliationCTAP& c);

// The Edit button of row 550: the land remediation tax credit form on a copy of the reconciliation, for the
// CTAP's own dates; what it confirms is taken over and stored. False when that store was refused (said).
[[nodiscard]] bool EditLandRemediationTaxCredit(CReconciliation& reconciliation, const ReconciliationCTAP& c);

// The box-number labels and descriptions of the screen's twenty rows for the CT600 a CTAP starting on `start`
// files, and which of the two captions of row 570 shows.
void SetReconciliationBoxLabels(fp_FORM& form, std::int32_t start);
