// The capital-assets module's report embedded in another module's printed report.
#include <string>

#include "capassets/CGTDevuCalculation.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"
#include "xbrl/XBRL.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"

namespace {

// The module numbers no assets periods of its own: its results are kept under assets period 0.
constexpr std::uint32_t kAssetsPeriod = 0;

constexpr const char* kMoney = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze";

// The elements of the non-dimensional computation taxonomy the report's figures are tagged with.
constexpr const char* kGrossGainsElement = "CGSummaryGrossChargeableGains";
constexpr const char* kLossesOfPeriodElement = "CGSummaryAllowableLossesOfThePeriod";
constexpr const char* kLossesBroughtForwardElement = "CGSummaryAllowableLossesBroughtForward";
constexpr const char* kNetGainsElement = "CGSummaryNetChargeableGains";

constexpr RP_COLUMN_ROW kRows[] = {
    {1000, 64, 1, 10, 10, 1, 4, 0},
    {1001, 12, 1, 10, 10, 2, 4, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

}  // namespace

int CGTDevuReportEmbedded(const kqdllctl* /*host*/, long start, long end, std::int32_t ctapCode,
                          std::uint32_t periodId, const CapitalGainsEmbedParameters* embed) {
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
        // Inside a tagged computation each figure is tagged in the context the block names for it.
        const char* year = embed != nullptr ? embed->yearContextId : nullptr;
        const char* broughtForward = embed != nullptr ? embed->broughtForwardContextId : nullptr;
        const struct {
            const char* label;
            double amount;
            const char* element;
            const char* context;
        } lines[] = {
            {"Chargeable gains", results.gains, kGrossGainsElement, year},
            {"Allowable losses of the period", -results.losses_of_period, kLossesOfPeriodElement, year},
            {"Losses brought forward", -results.losses_bf, kLossesBroughtForwardElement, broughtForward},
            {"Net chargeable gains", results.net_gains, kNetGainsElement, year},
        };
        for (const auto& line : lines) {
            rp_print("@%s@%ulf\n", 1000, line.label, 1001, line.amount, kMoney);
            if (line.context != nullptr && line.context[0] != '\0')
                static_cast<void>(XBRLTagFragmentFigure(line.element, line.context, line.amount,
                                                        rp_formatamount(line.amount, kMoney)));
        }
    }
    rp_print("\n");
    rp_selectset(previous);
    rp_destroyset(set, 0);
    return 0;
}
