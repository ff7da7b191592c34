// The capital-assets module's report embedded in another module's printed report.
#include <string>

#include "capassets/CGTDevuCalculation.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"

namespace {

// The module numbers no assets periods of its own: its results are kept under assets period 0.
constexpr std::uint32_t kAssetsPeriod = 0;

constexpr const char* kMoney = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze";

constexpr RP_COLUMN_ROW kRows[] = {
    {1000, 64, 1, 10, 10, 1, 4, 0},
    {1001, 12, 1, 10, 10, 2, 4, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

}  // namespace

int CGTDevuReportEmbedded(const kqdllctl* /*host*/, long start, long end, std::int32_t ctapCode,
                          std::uint32_t periodId, const CapitalGainsEmbedParameters* /*embed*/) {
    const TBCTRL* toolbar = GetToolBar();
    const PMCO_INT_REF client{kClientKindCompany, toolbar != nullptr ? toolbar->business_no : 0u};
    CAPASS_RESULTS results{};
    bool found = false;
    if (client.client_no != 0 && CGTDevuCalculationStart(client, kAssetsPeriod, periodId, start, end, ctapCode) == 0) {
        CGTDevuCalculationGetResults(&results);
        CGTDevuCalculationEnd();
        found = results.gains != 0.0 || results.losses_of_period != 0.0 || results.losses_bf != 0.0 ||
                results.net_gains != 0.0;
    }
    const std::uint16_t previous = rp_currentset();
    const std::uint16_t set = rp_columnset(0, kRows, 0, 0, 2);
    rp_selectset(set);
    rp_print("@CAPITAL ASSETS REPORT\n", 1000);
    const std::string dates = "Period " + kq::DateText(start) + " to " + kq::DateText(end);
    rp_print("@%s\n\n", 1000, dates.c_str());
    if (!found) {
        rp_print("@No chargeable gains\n", 1000);
    } else {
        rp_print("@Chargeable gains@%ulf\n", 1000, 1001, results.gains, kMoney);
        rp_print("@Allowable losses of the period@%ulf\n", 1000, 1001, -results.losses_of_period, kMoney);
        rp_print("@Losses brought forward@%ulf\n", 1000, 1001, -results.losses_bf, kMoney);
        rp_print("@Net chargeable gains@%ulf\n", 1000, 1001, results.net_gains, kMoney);
    }
    rp_print("\n");
    rp_selectset(previous);
    rp_destroyset(set, 0);
    return 0;
}
