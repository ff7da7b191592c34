// The capital-assets module's report embedded in another module's printed report.
#include <string>
#include <vector>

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

// The element of the non-dimensional computation taxonomy the net gains are tagged with; the taxonomy has none
// for the report's other figures.
constexpr const char* kNetGainsElement = "CGSummaryNetChargeableGains";
constexpr const char* kNetGainsCaption = "Net chargeable gains";

constexpr RP_COLUMN_ROW kRows[] = {
    {1000, 64, 1, 10, 10, 1, 4, 0},
    {1001, 12, 1, 10, 10, 2, 4, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

std::vector<CGTDevuEmbeddedCall>& Calls() {
    static std::vector<CGTDevuEmbeddedCall> calls;
    return calls;
}

constexpr std::size_t kCallsKept = 64;

// The module's gains are one total: it tags them as one disposal of the default asset type.
constexpr int kGainNumber = 1;
constexpr int kDefaultAssetType = 2;
constexpr const char* kGainKey = "Chargeable gains";

}  // namespace

const std::vector<CGTDevuEmbeddedCall>& CGTDevuEmbeddedCalls() { return Calls(); }

void ClearCGTDevuEmbeddedCalls() { Calls().clear(); }

int CGTDevuReportEmbedded(const kqdllctl* host, long start, long end, std::int32_t ctapCode, std::uint32_t periodId,
                          const CapitalGainsEmbedParameters* embed) {
    CGTDevuEmbeddedCall call;
    call.host = host;
    call.start = start;
    call.end = end;
    call.ctap_code = ctapCode;
    call.period_id = periodId;
    const double broughtIn = embed != nullptr && embed->losses_brought_in > 0 ? embed->losses_brought_in : 0.0;
    call.losses_brought_in = broughtIn;
    if (embed != nullptr && embed->kind != kCapitalGainsReportOnItsOwn) {
        call.tagged = true;
        call.tagging = *embed;
        if (embed->context_reference != nullptr) call.context_reference = embed->context_reference;
    }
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
    // The losses brought in come off what the module's own losses leave of the gains.
    if (broughtIn > 0) {
        found = true;
        results.losses_bf += broughtIn;
        results.net_gains = results.net_gains > broughtIn ? results.net_gains - broughtIn : 0.0;
    }
    if (found && call.tagged && embed->context_callback != nullptr) {
        // The contexts of the gain's brought-forward, period and carried-forward figures, each copied at once.
        for (int kind = 0; kind <= 2; ++kind) {
            const char* id = embed->context_callback(kind, kDefaultAssetType, kGainNumber, kGainKey, nullptr);
            call.gain_contexts.emplace_back(id != nullptr ? id : "");
        }
    }
    const bool print = !call.tagged || embed->pass == 0;
    call.printed = print;
    if (Calls().size() >= kCallsKept) Calls().erase(Calls().begin());
    Calls().push_back(call);
    if (!print) return 0;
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
        rp_print("@%s@%ulf\n", 1000, kNetGainsCaption, 1001, results.net_gains, kMoney);
        // Inside a non-dimensional tagged computation the net gains are tagged in the block's year context, on
        // their own line (the gross gains may show the same figure).
        const char* year = call.tagged ? embed->yearContextId : nullptr;
        if (year != nullptr && year[0] != '\0')
            static_cast<void>(XBRLTagFragmentFigure(kNetGainsElement, year, results.net_gains,
                                                    rp_formatamount(results.net_gains, kMoney), kNetGainsCaption));
    }
    rp_print("\n");
    rp_selectset(previous);
    rp_destroyset(set, 0);
    return 0;
}
