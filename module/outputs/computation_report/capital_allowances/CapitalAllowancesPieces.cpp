/*
 * Prints the additions check and the non-trading warning, and runs the capital allowances and
 * capital assets reports over the CTAPs of the loaded period. The check borrows its column sets
 * from g_CapitalAllowancesReport, prints the asset records' total, then lists the accounts side
 * through a small line printer that also keeps the sum. Both runs copy a CTAP's result into
 * g_CurrentCTAPData before printing it, because the capital allowances table reads the CTAP from
 * there. The report wrapper may be null, so its begin and end calls are made only when there is
 * one, and a failed end is reported as an error.
 */
#include "outputs/computation_report/capital_allowances/CapitalAllowancesPieces.h"

#include <cstring>
#include <string>

#include "records/client/PostingMasterCTAX.h"
#include "bustax/btshfunctions.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/AccountPeriod.h"
#include "capassets/CGTDevuCalculation.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReportDriver.h"
#include "records/client/AccountDescriptionHelper.h"
#include "records/client/ClientRecord.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "outputs/computation_report/TaxPostings.h"
#include "recordstore/kqerror.h"
#include "reporting/WrapReporting.h"
#include "outputs/computation_report/BlackBox.h"
#include "records/client/HostContext.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

constexpr const char* kSource = "CorporationTaxReporting";
// The same text as kReportTotalSpec in CapitalAllowancesReport.h, and kLineSpec the same as
// kSectionLineSpec there. They are separate constants, so a change to the report's figures does
// not reach the check unless it is made here too.
constexpr const char* kTotalSpec = "de:0 ne:ns ne:br ro:ne co:ye ze:ni cs:uk";
constexpr const char* kLineSpec = "de:0 ne:ns ne:br ro:ne co:ye ze:bl";

constexpr const char* kOldChartHeading =
    "%aCAPITAL ALLOWANCES COMPUTATION -%a\rADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE WITH TOTAL ADDITIONS "
    "PER TRIAL BALANCE OF GROUPS 134 TO 137, GROUPS 139 TO 142, AND GROUP 148\n\n";
constexpr const char* kVersion2Heading =
    "%aCAPITAL ALLOWANCES COMPUTATION -%a\rADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE WITH TOTAL ADDITIONS "
    "PER TRIAL BALANCE OF ACCOUNT(S)\n\n";

// The accounts-production additions of the check, printed one per line in the check set under their heading line.
class AccountsAdditionsLines {
public:
    AccountsAdditionsLines(std::uint16_t headingSet, std::uint16_t lineSet) : heading_(headingSet), lines_(lineSet) {}

    // The heading waits for the first line, so a check without account lines never shows it. Each
    // total is rounded before it is both printed and added, which keeps the sum equal to the
    // figures on the page. The sign is turned: a total of -1200 prints as 1200 and adds 1200 to
    // the sum. The line set is left selected, so the caller selects its own set again afterwards.
    void Print(std::uint32_t number, const std::string& description, double total) {
        if (count_ == 0) {
            rp_selectset(heading_);
            rp_print("@Additions registered in Ruvizevo Duzedorada:\n", 1000);
        }
        rp_selectset(lines_);
        const double rounded = BTSHFunctions::round(total);
        // The arguments follow the format in order: each @ takes a column number, and %ulf takes
        // the amount and then its specification. A column added to the format needs its number
        // added at the same place here.
        rp_print("@%d@%s@%ulf\n", 1000, static_cast<int>(number), 1001, description.c_str(), 1002, -rounded, kLineSpec);
        sum_ -= rounded;
        ++count_;
    }
    int count() const { return count_; }
    double sum() const { return sum_; }

private:
    std::uint16_t heading_;
    std::uint16_t lines_;
    int count_ = 0;
    double sum_ = 0.0;
};

void PrintOldChartAdditions(const G_CURRENCY& client, AccountsAdditionsLines* lines) {
    const std::vector<BT_GROUP_ACCOUNT_ROW> groups = CBusinessTaxAccounts::GetGroupAccounts();
    // Goes through the additions list up to its zero group and looks each group up in the
    // group-account table, which ends at kGroupAccountsEnd. The line shows the group's number and
    // chart description, not those of the account the total came from.
    for (const BT_ADDITIONS_ROW& entry : CBusinessTaxAccounts::GetAdditionsListCTax()) {
        if (entry.group == 0) break;
        for (const BT_GROUP_ACCOUNT_ROW& row : groups) {
            if (row.group == kGroupAccountsEnd) break;
            if (row.group != entry.group) continue;
            // Only the group's first account is looked at.
            const double total = CAccountTotalHelper::acc_total(BT_ORBA_ACCOUNT{row.account, row.sub_account, 0, 0});
            if (total != 0.0) {
                char description[32] = {};
                AccountDescriptionHelper().GetChartAccountDescription(static_cast<std::int32_t>(row.group), description,
                                                                      sizeof description, client.chart_code);
                lines->Print(row.group, description, total);
            }
            break;
        }
    }
}

// Takes the accounts and their amounts straight from account group 317 of the posting master.
// Without a posting master no line is printed, and the check then shows its zero total.
void PrintVersion2Additions(const G_CURRENCY& client, AccountsAdditionsLines* lines) {
    if (client.posting_master == nullptr) return;
    for (const POSTING& account : client.posting_master->GetAccountGroup317()) {
        if (account.amount == 0.0) continue;
        const BT_ORBA_ACCOUNT key{account.account.account, 0, 0, 0};
        lines->Print(key.account, AccountDescriptionHelper().GetAccountDescriptionString(&key), account.amount);
    }
}

}  // namespace

void PrintCapitalAllowancesAdditionsCheck() {
    // Kept so that the closing line can go back into the set the caller had selected, after the
    // check has moved through two others.
    const std::uint16_t warnings = rp_currentset();
    EnsureAdditionsCheckSets();
    // A reference, not a copy, so it shows the sets the call above may just have made.
    const CapitalAllowancesReportState& sets = g_CapitalAllowancesReport;
    const G_CURRENCY& client = g_CTaxCurrency;
    const bool version2 = client.version2 != 0;

    // Still in the caller's warnings set; the summary set is selected only after the heading. The
    // 4 and 0 fill the heading's two %a marks.
    rp_print(version2 ? kVersion2Heading : kOldChartHeading, 4, 0);
    rp_selectset(sets.summary_set);
    rp_print("@Additions registered in Vazivudi Rur@%ulf\n\n", 1000, 1001, SumNonPooledAssetFiguresForCTAP(),
             kTotalSpec);

    AccountsAdditionsLines lines(sets.summary_set, sets.check_set);
    if (version2) PrintVersion2Additions(client, &lines);
    else PrintOldChartAdditions(client, &lines);

    // The line printer leaves the check set selected when it has printed anything, and the totals
    // below belong in the summary set.
    rp_selectset(sets.summary_set);
    // With no lines a zero total is printed. A single line is its own total, so only a blank line
    // follows. From two lines on, the sum is printed between rules: lines of 1200 and 300 give
    // 1500.
    if (lines.count() == 0) {
        rp_print("Additions registered in Ruvizevo Duzedorada:@%ulf\n\n", 1001, 0.0, kTotalSpec);
    } else if (lines.count() == 1) {
        rp_print("\n");
    } else {
        basic::SingleRule(1001);
        rp_print("\n");
        rp_print("@%ulf\n\n", 1001, lines.sum(), kTotalSpec);
        basic::DoubleRule(1001);
        rp_print("\n\n");
    }
    rp_selectset(warnings);
    rp_print("   PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY\n");
    rp_bufferon(-1, 0);
}

// No column set is selected here, so the caller's current set has to have a column 1000 for the
// texts.
void PrintNonTradingAdditionsWarning() {
    rp_print("%aAdditions in a non-trading period.%a\n", 2, 0);
    static const char* const kTexts[] = {
        "Warning - Vazivudi Rur has detected additions in a non-trading corporation tax accounting period.  These "
        "additions should be moved to a trading period.\n",
        "If the additions have been entered under Edit / Capital Allowances / A - Maintain Asset Details please amend "
        "the asset's date of purchase and WDA start date to be within a trading CTAP and then use option B - "
        "Re-calculate individual assets and D - Recalculate Asset Pools to update the computation.\n",
        "If the additions have been entered under Edit / Capital Allowances / Maintain Asset Pools then please use "
        "option D - Re-calculate Asset Pools to clear the pools and then use option E - Maintain Asset to enter the "
        "additions into a trading CTAP.",
    };
    // The text goes in as an argument rather than as the format, so rp_print does not read marks
    // such as % or @ in the format out of it.
    for (const char* text : kTexts) rp_print("@%s\n", 1000, text);
}

bool PrintCapitalAssetsReportOfCTAP(long periodStart, long periodEnd, std::int32_t ctapCode, std::uint32_t periodId,
                                    const CapitalGainsEmbedParameters* embed) {
    // The module's report states the gains the computation charges: with the losses the computation brings into
    // the CTAP beside the module's own (an earlier CTAP's of the period, or the period before's).
    CapitalGainsEmbedParameters parameters;
    if (embed != nullptr)
        parameters = *embed;
    else
        parameters.kind = kCapitalGainsReportOnItsOwn;
    // Set after the copy, so it replaces whatever the caller's parameters held, while the caller's
    // own structure stays as it was.
    parameters.losses_brought_in = CapitalLossesBroughtInBesideTheModule(ctapCode);
    const BlackBoxTemplate::ModuleFunction holder =
        BlackBoxTemplate::MakeModuleHandle("kelvcar1.dll", "CGTDevuReportEmbedded", __LINE__, kSource);
    // The module gets a pointer to the local parameters, which is good only for the length of this
    // call.
    const std::optional<int> answer =
        CallModuleFunctionFor<int>(holder, static_cast<const kqdllctl*>(g_HostContext), periodStart, periodEnd,
                                   ctapCode, periodId, static_cast<const CapitalGainsEmbedParameters*>(&parameters));
    // Tells only whether the call could be made; the number the module answered is not passed on.
    return answer.has_value();
}

void RunTaggedCapitalAllowancesReport(RP_INIT_t* block) {
    G_CURRENCY& client = g_CTaxCurrency;
    g_IsFirstCTAP = 1;
    // Codes start at 6 for the first CTAP, so CTAP n is reported under code n + 5, for example 7
    // for the second.
    g_ReportCTAPCode = 6;
    if (client.account_period == nullptr) return;
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (wrapper != nullptr) wrapper->BeginReportRun(block);
    const CCTAPCollection* ctaps = client.account_period->GetCTAPCollection();
    const int last = static_cast<int>(ctaps->GetLastCTAPNo());
    for (int n = 1; n <= last; ++n) {
        CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        // A company with several trades prints each trade's pools in turn within the CTAP's report. A CTAP the
        // person chose is printed alone.
        const bool chosen = g_PrintedComputationCTAP == 0 || g_PrintedComputationCTAP == n;
        // A missing CTAP and one that was not chosen both end up without a result and are passed
        // over in the same way.
        ctap_datastruct* result = ctap != nullptr && chosen ? ctap->GetCTAXResult() : nullptr;
        if (result != nullptr) {
            std::memcpy(&g_CurrentCTAPData, result, sizeof g_CurrentCTAPData);
            RunCapitalAllowancesReport(block, result);
            // Cleared only after a report has been printed, so the flag marks the first CTAP that
            // is printed, not CTAP 1.
            g_IsFirstCTAP = 0;
        }
        // Moves on for skipped CTAPs as well, which keeps the code in step with the CTAP's number.
        ++g_ReportCTAPCode;
    }
    if (wrapper != nullptr && !wrapper->EndReportRun())
        _exgen_error(0, "The capital allowances report could not be written", 0, kSource, __LINE__);
}

void RunCapitalAssetsReport(RP_INIT_t* block) {
    G_CURRENCY& client = g_CTaxCurrency;
    if (block == nullptr || client.account_period == nullptr) return;
    const CAccountPeriod& period = *client.account_period;
    const CCTAPCollection* ctaps = period.GetCTAPCollection();
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    // Unlike the capital allowances run, this one opens a single report here and prints every CTAP
    // into it.
    if (wrapper != nullptr) {
        wrapper->BeginReportRun(block);
        wrapper->BeginReport(block);
    }
    for (int n = 1; n <= ctaps->GetNumberOfCTAPs(); ++n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        if (ctap == nullptr) break;  // the report ends here, closed as after its last CTAP
        if (wrapper != nullptr) wrapper->SetReportPeriod(18, client.client_ref, ctap->GetStartDate(), ctap->GetEndDate(), 1);
        const auto code = static_cast<std::int32_t>(
            CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n), false));
        // Each CTAP's pages open with the company, the report's title and the CTAP's dates.
        if (const ctap_datastruct* result = GetCTAPDataForCTAP(code); result != nullptr) {
            std::memcpy(&g_CurrentCTAPData, result, sizeof g_CurrentCTAPData);
            // Only the first CTAP needs a new page here; the later ones start on the page thrown
            // at the end of the round before.
            if (n == 1) rp_throwpage();
            rp_setheader(PrintCapitalAssetsReportHeader);
        }
        if (!PrintCapitalAssetsReportOfCTAP(period.GetStartDate(), period.GetEndDate(), code,
                                            static_cast<std::uint32_t>(client.period_id)))
            break;  // no capital-assets module: nothing to print for any CTAP
        rp_throwpage();
    }
    // Both breaks in the loop arrive here too. The header is taken off before the report is
    // closed, so it does not stay set for whatever is printed next.
    rp_setheader(nullptr);
    rp_logicalclose();
    if (wrapper != nullptr) {
        // The report is ended before the run that contains it, the reverse of the order in which
        // they were begun.
        wrapper->EndReport();
        if (!wrapper->EndReportRun())
            _exgen_error(0, "The capital assets report could not be written", 0, kSource, __LINE__);
    }
}
