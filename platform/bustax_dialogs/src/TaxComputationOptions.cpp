/*
 * Lays out the dialog of suppression ticks for the corporation tax computation and manages the
 * tick fields behind it. The layout is a static table that ties control numbers to captions, while
 * the form builds one heap-allocated field for each tick index and frees them all when it is
 * destroyed. Nothing here loads or stores the ticks' values.
 */
#include "bustaxdialogs/TaxComputationOptions.h"

namespace {

const fp_DIALOG_REGISTRATION kDialog{{
    kTaxComputationOptionsDialog,
    "Corporation Tax Computation Options",
    {
        {kTaxComputationOptionsConfigureGroup, "Configure Computation", fp_CONTROL_KIND::Group},
        {31201, "Suppress &Capital Allowances Addition Warning"},
        {31202, "Suppress &Directors' Remuneration Memo"},
        {31203, "Suppress &Non-trading CTAP Reports"},
        {31204, "Suppress &Trade Computation"},
        {kTaxComputationOptionsEnhancedGroup, "Enhanced Computation", fp_CONTROL_KIND::Group},
        {31205, "Suppress Coversheet"},
        {31206, "Suppress Agent details"},
        {31207, "Suppress Loan Relationships"},
        {31208, "Suppress Property Income"},
        {31209, "Suppress Overseas Income"},
        {31210, "Suppress Capital Gains"},
        {31211, "Suppress Associated Companies"},
        {31212, "Suppress Overdrawn Directors Loan Account"},
        {31213, "Suppress Other Income"},
        {31214, "Suppress Deductions and Reliefs"},
        {31215, "Suppress Table of Contents"},
        {31216, "Suppress Exchange Rate Note"},
        {31217, "Suppress Group Relief"},
        {31218, "Suppress Payment Due date details"},
        {31219, "Suppress Losses Deduction Allowance"},
        {31220, "Suppress Controlled Foreign Companies"},
        {1, "OK"},
        {2, "Cancel"},
    },
}};

}  // namespace

CTaxComputationOptions::CTaxComputationOptions() : fp_FORM(kTaxComputationOptionsDialog) {
    // Fields exist just for the ids TickId gives for 0 up to the tick count, so a tick added to
    // the table also needs the count and TickId to cover it.
    for (int i = 0; i < kTaxComputationOptionsTicks; ++i) ticks_[static_cast<std::size_t>(i)] = new fp_TICK_FIELD(TickId(i));
}

CTaxComputationOptions::~CTaxComputationOptions() {
    // The form owns these fields; this body runs before the fp_FORM base is destroyed.
    for (fp_TICK_FIELD* tick : ticks_) delete tick;
}
