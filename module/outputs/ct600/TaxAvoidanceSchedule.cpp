// Printed schedule 16: the tax avoidance schemes of the CTAP that do not fit page CT600J, each with its reference
// and the end of the accounting period in which the advantage arises.
#include <string>
#include <vector>

#include "outputs/ct600/PrintedSchedules.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/TaxAvoidanceSchemes.h"
#include "recordstore/kqhelpers.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/rp.h"

namespace {

constexpr RP_COLUMN_ROW kTitleSet[] = {{1000, 60, 1, 10, 52, 1, 1, 1}, {}};
// The three columns match the three headings by position, as both the heading loop and the row
// cells count from 1000. The empty row ends the set.
constexpr RP_COLUMN_ROW kSchemesSet[] = {{1000, 8, 1, 10, 52, 1, 1, 1},
                                         {1001, 30, 1, 10, 52, 1, 1, 1},
                                         {1002, 30, 1, 10, 52, 1, 1, 1},
                                         {}};

}  // namespace

// The title and headings are printed before the schemes are fetched, so a CTAP without valid
// schemes still gets them, with no rows below.
void PrintTaxAvoidanceSchedule(RP_INIT_t*) {
    const std::int32_t code = g_ComputeCTAPCode;
    if (IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting())
        wrapper->SetReportPeriod(17, g_CTaxCurrency.client_ref, GetCTAPStartDate(code), GetCTAPEndDate(code), 1);
    rp_selectset(rp_columnset(0, kTitleSet, 0, 0, 0));
    rp_flushlb();
    rp_flushlb();
    rp_gotocolumn(1000);
    (void)rp_print("%a%s", 13, "Disclosure of Tax Avoidance Schemes\n");
    rp_selectset(rp_columnset(0, kSchemesSet, 0, 0, 0));
    rp_flushlb();
    const char* headings[] = {"Number", "Scheme reference number",
                              "End of accounting period in which the expected advantage arises"};
    for (int i = 0; i < 3; ++i) {
        rp_gotocolumn(1000 + i);
        (void)rp_print("%a%s", 21, headings[i]);
    }
    // The first flush ends the heading line; the second leaves an empty line above the schemes.
    rp_flushlb();
    rp_flushlb();
    // Fetched by client and period, which can take in more than one CTAP, hence the test on the
    // CTAP's code in the loop.
    const std::vector<TaxAvoidanceScheme> schemes =
        TaxAvoidanceSchemesOf(PMCO_INT_REF{2, g_CTaxCurrency.client_ref.client_no}, g_CTaxCurrency.period_id);
    // Counts printed schemes, not fetched ones, so the numbers have no gaps. If the first and
    // third of three schemes pass the test below, they are numbered 1 and 2.
    int n = 0;
    for (const TaxAvoidanceScheme& s : schemes) {
        // A scheme has to belong to this CTAP and this period and be marked valid; failing one of
        // these skips it without using up a number.
        if (s.ctap_code != code || s.period_id != g_CTaxCurrency.period_id || !s.valid) continue;
        rp_gotocolumn(1000);
        (void)rp_print("%d", ++n);
        rp_gotocolumn(1001);
        (void)rp_print("%s", s.reference.c_str());
        rp_gotocolumn(1002);
        (void)rp_print("%s", kq::DateText(s.advantage_period_end).c_str());
        rp_flushlb();
    }
}
