// Printed schedule 15: the CT600H royalty payments that do not fit the facsimile, one row per payment on a landscape
// page, the address lines one under the other.
#include <cstring>
#include <string>

#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/CrossBorderRoyalties.h"
#include "recordstore/kqerror.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/rp.h"

namespace {

constexpr RP_COLUMN_ROW kPaymentsTitleSet[] = {{1000, 18, 2, 10, 10, 1, 1, 1}, {}};
// The ids run from 1000 in the order of the headings array in PrintRoyaltyPaymentsHeading, which
// finds its column by index. The empty row ends the set.
constexpr RP_COLUMN_ROW kPaymentsSet[] = {{1000, 18, 2, 10, 10, 1, 1, 1}, {1001, 18, 2, 10, 10, 1, 1, 1},
                                          {1002, 12, 2, 10, 10, 1, 1, 1}, {1003, 12, 5, 10, 10, 2, 4, 1},
                                          {1004, 8, 2, 10, 10, 1, 1, 1},  {1005, 16, 1, 10, 10, 4, 4, 1},
                                          {1006, 13, 5, 10, 10, 2, 4, 1}, {1007, 20, 2, 10, 10, 1, 1, 1},
                                          {}};
// Shared by the gross amount, the rate and the tax deducted, so a change here alters all three
// columns.
constexpr const char* kAmountSpec = "de:2 co:ye";

template <std::size_t N>
std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Gives rp_setfooter a plain function to call, which passes on the result of PrintPageHeader.
int PageFooter() { return PrintPageHeader(); }

}  // namespace

// Prints the title in a one-column set, then the headings in the payments set. The payments set is
// still selected on return, not the one the caller had.
void PrintRoyaltyPaymentsHeading() {
    const std::uint16_t before = rp_currentset();
    rp_selectset(rp_columnset(0, kPaymentsTitleSet, 0, 0, 0));
    (void)rp_print("@%a%s", 1000, 43, "Details of payments made");
    rp_flushlb();
    rp_flushlb();
    rp_selectset(before);

    rp_selectset(rp_columnset(0, kPaymentsSet, 0, 0, 0));
    // Everything printed until rp_columnheadingoff belongs to the column headings, so the line of
    // units has to stay inside the pair.
    rp_columnheadingon();
    const char* headings[] = {"Recipient",         "Address", "Payment Type",  "Gross paid",
                              "Royalty Agreement", "Rate",    "Tax deducted", "Notes"};
    for (int i = 0; i < 8; ++i) (void)rp_print("@%a%s", 1000 + i, 51, headings[i]);
    // Ends the line of names so that the units print on a second heading line, under the gross,
    // tax and rate columns.
    rp_flushlb();
    (void)rp_print("@%a%s", 1003, 51, "\u00a3");
    (void)rp_print("@%a%s", 1006, 51, "\u00a3");
    (void)rp_print("@%a%s", 1005, 51, "%");
    rp_lines(2);
    rp_columnheadingoff();
}

// Calls no reader of its own, unlike schedules 10 to 14: it takes the royalty rows as the CTAP's
// record holds them.
void PrintCrossBorderRoyaltiesSchedule(RP_INIT_t*) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    const CT600CrossBorderRoyaltyNode* rows = record != nullptr ? record->cross_border_royalties.rows : nullptr;
    // Set before the data is checked, so both ways out of the function have to turn the page back
    // with rp_orientation(0, 0).
    rp_orientation(1, 0);
    if (IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting())
        wrapper->SetReportPeriod(16, g_CTaxCurrency.client_ref, GetCTAPStartDate(g_ComputeCTAPCode),
                                 GetCTAPEndDate(g_ComputeCTAPCode), 1);
    rp_setfooter(PageFooter, 0, 0);
    // A missing record and an empty list end alike: error 601 is logged and no heading is printed.
    if (rows == nullptr) {
        _exgen_error(601, "No data could be retrieved (CT600H Cross Border Royalty Payments)", 0, "CT600Printing",
                     __LINE__);
        rp_orientation(0, 0);
        return;
    }
    PrintRoyaltyPaymentsHeading();
    const std::uint16_t payments = rp_columnset(0, kPaymentsSet, 0, 0, 0);
    rp_selectset(payments);
    for (const CT600CrossBorderRoyaltyNode* r = rows; r != nullptr; r = r->next) {
        // Each payment is written between rp_bufferon and rp_bufferoff as one unit, since its
        // address can take up to five lines.
        rp_bufferon(-1, 0);
        (void)rp_print("@%s", 1000, Field(r->recipient_name).c_str());
        const std::string address[5] = {Field(r->address_line1), Field(r->address_line2), Field(r->address_line3),
                                        Field(r->address_line4), Field(r->postcode)};
        // Empty address lines are skipped, so the postcode follows the last filled line without a
        // gap.
        for (const std::string& line : address)
            if (!line.empty()) (void)rp_print("@%s\r", 1001, line.c_str());
        (void)rp_print("@%s", 1002, Field(r->royalty_type).c_str());
        (void)rp_print("@%ulf", 1003, r->gross_amount, kAmountSpec);
        // The agreement and the notes are optional; when empty, their columns are simply not
        // visited.
        if (r->agreement[0] != '\0') (void)rp_print("@%s", 1004, Field(r->agreement).c_str());
        (void)rp_print("@%ulf", 1005, r->rate, kAmountSpec);
        (void)rp_print("@%ulf", 1006, r->tax_deducted, kAmountSpec);
        if (r->notes[0] != '\0') (void)rp_print("@%s", 1007, Field(r->notes).c_str());
        // The first flush ends the payment's row and the second leaves an empty line before the
        // next.
        rp_flushlb();
        rp_flushlb();
        rp_bufferoff(0);
        // Selects the payments set again for the next row, using the handle taken before the loop.
        rp_selectset(payments);
    }
    rp_orientation(0, 0);
}
