/*
 * Fills the tax payable section of the printed return for the CTAP in g_ComputeCTAPCode. The
 * fetcher gathers the boxes of both layouts into one local array, and the filler then refreshes
 * the return record and writes either the short places or the detailed ones, never both. The
 * refresh has to finish before a figure is read, because all the boxes are written from that
 * record. Table rows and filler are tied together only by the place number.
 */
#include "outputs/ct600/pages/return/DeductionsFormFilling.h"

#include "busobjects/AboveTheLine.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/pages/framework/PageBoxes.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxPayable.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "reportwriter/BoxHelper.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

constexpr const char* kSource = "DeductionsFormFilling.cpp";

// The second number of each row is the index that FillDeductionsBoxes writes to as a literal, so a
// slot changed here needs the matching write changed too.
constexpr PageBoxRequest kBoxes[] = {
    {560, 0, "Box 60 could not be retrieved"},   {562, 1, "Box 62 could not be retrieved"},
    {563, 2, "Box 63 could not be retrieved"},   {568, 3, "Box 68 could not be retrieved"},
    {569, 4, "Box 69 could not be retrieved"},   {570, 5, "Box 70 could not be retrieved"},
    {572, 6, "Box 72 could not be retrieved"},   {859, 7, "Box 59 could not be retrieved"},
    {860, 8, "Box 60 could not be retrieved"},   {881, 9, "Box 148 could not be retrieved"},
    {9869, 10, "Box 162 could not be retrieved"}, {9998, 11, "Box 163 could not be retrieved"},
    {861, 12, "Box 61 could not be retrieved"},  {8611, 13, "Box 61A could not be retrieved"},
    {884, 14, "Box 153 could not be retrieved"}, {862, 15, "Box 62 could not be retrieved"},
    {863, 16, "Box 63 could not be retrieved"},  {864, 17, "Box 64 could not be retrieved"},
    {865, 18, "Box 65 could not be retrieved"},  {866, 19, "Box 66 could not be retrieved"},
    {867, 20, "Box 67 could not be retrieved"},  {868, 21, "Box 68 could not be retrieved"},
    {869, 22, "Box 69 could not be retrieved"},  {870, 23, "Box 70 could not be retrieved"},
    {871, 24, "Box 71 could not be retrieved"},  {872, 25, "Box 72 could not be retrieved"},
    {889, 26, "Box 68 Carried could not be retrieved"},
};
// Adding or dropping a row without changing kDeductionsBoxCount stops the build. Only the number
// of rows is checked, so slot numbers must be kept distinct by hand.
static_assert(sizeof kBoxes / sizeof kBoxes[0] == kDeductionsBoxCount);

void Money(double amount, TAXI_BOXDATA* boxes, int place) { CBoxHelper::Money2Box(amount, &boxes[place]); }
// True when the CTAP's loans to participators call for the CT600A.
bool CT600ARequired(std::int32_t code) {
    // The loans are looked up for the client and period held in g_CTaxCurrency, so that record
    // must be the one being printed. No loans object counts as not required.
    const counted_ptr<CCorpLoan> loans =
        busobjects::GetCorpLoan(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id,
                                static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)));
    return loans != nullptr && loans->RequiredCT600A();
}

// An unset flag writes nothing, so the box stays as it was fetched.
void Tick(bool set, TAXI_BOXDATA* boxes, int place) {
    if (set) CBoxHelper::String2Box(kBoxTick, &boxes[place], 0);
}

}  // namespace

int FetchDeductionsBoxes() {
    TAXI_BOXDATA boxes[kDeductionsBoxCount] = {};
    // The number of boxes found is not needed: a missing box has been reported and its slot left
    // cleared, and the filler is given the whole array regardless.
    FetchPageBoxes(kBoxes, kDeductionsBoxCount, boxes, kDeductionsBoxCount, kSource, __LINE__);
    FillDeductionsBoxes(boxes, 1);
    return 0;
}

bool FillDeductionsBoxes(TAXI_BOXDATA* boxes, int fillMode) {
    // The one CTAP being filled throughout: its block is refreshed and its figures are written.
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || boxes == nullptr) return true;
    // Cleared ahead of ReadDeductions, so that the read meets a block marked as not loaded.
    r->deductions.loaded = 0;
    ReadDeductions(code);
    ReadControlledForeignCompanies(code, false);
    CalculateTaxChargeable(code);
    const CT600Deductions& b = r->deductions;
    // Copied only after the three calls above; taken earlier, it would miss what they change.
    const double taxPayable = r->reconciliation.TaxPayable;

    // The short return ends inside this branch, leaving places 7 to 26 as they were fetched.
    if (!IsDetailedReturn(fillMode)) {
        Money(b.MarginalReliefRingFence, boxes, 0);
        Money(b.AdvanceCorporationTax, boxes, 1);
        Money(b.TotalReliefsInTermsOfTax, boxes, 2);
        Money(b.TaxChargeable, boxes, 3);
        Money(b.IncomeTaxDeducted, boxes, 4);
        Money(b.IncomeTaxRepayable, boxes, 5);
        Money(taxPayable, boxes, 6);
        return true;
    }
    Money(r->deductions_and_reliefs.profits, boxes, 7);
    Money(b.MarginalReliefRingFence, boxes, 8);
    Money(b.CVSInvestmentRelief, boxes, 9);
    Money(b.CommunityInvestmentRelief, boxes, 10);
    Money(RingFenceSupplementaryCharge(*r), boxes, 11);
    Money(b.DoubleTaxationRelief, boxes, 12);
    Tick(b.UnderlyingRateRelief == 1, boxes, 13);
    Tick(b.DTRIncludesCarriedBack == 1, boxes, 14);
    Money(b.AdvanceCorporationTax, boxes, 15);
    Money(b.TotalReliefsInTermsOfTax, boxes, 16);
    Money(b.NetCorporationTaxLiability, boxes, 17);
    Tick(b.CT600ABoxCompleted == 1, boxes, 18);
    // Box 66: the tax on loans to participators when there is any; 0 when there is none but the CT600A is
    // required; otherwise empty.
    if (b.TaxPayableOnLoansToParticipators != 0.0)
        Money(b.TaxPayableOnLoansToParticipators, boxes, 19);
    else if (CT600ARequired(code))
        Money(0.0, boxes, 19);
    Money(b.CFCTaxPayable, boxes, 20);
    Money(b.TaxChargeable, boxes, 21);
    Money(b.IncomeTaxDeducted, boxes, 22);
    // A negative amount is passed as 0 here: -120.00 becomes 0.00, while 45.50 goes through
    // unchanged.
    Money(b.IncomeTaxRepayable < 0 ? 0.0 : b.IncomeTaxRepayable, boxes, 23);
    Money(b.LegacyDeduction, boxes, 24);
    Money(taxPayable, boxes, 25);
    // Repeats the figure of place 21 in the separate carried box.
    Money(b.TaxChargeable, boxes, 26);
    return true;
}
