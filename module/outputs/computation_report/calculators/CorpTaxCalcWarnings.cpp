/*
 * Gathers the material for two warnings about one CTAP, with Calculate as the entry point. The
 * caller's warning flag decides whether the additions side is worked out; the disagreement itself
 * is not tested here, both sides are just collected for the report. The NCD test follows whatever
 * the flag says. Results stay in the public fields, and the account lines are appended to those
 * already held, so an object is meant for a single Calculate call.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcWarnings.h"

#include <cstdio>
#include <sstream>

#include "bustax/btshfunctions.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/AccountPeriod.h"
#include "ncd/NCDMemos.h"
#include "outputs/computation_report/calculators/CTAPWarningFlags.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/client/AccountDescriptionHelper.h"
#include "records/client/Brokers.h"
#include "records/client/ClientRecord.h"
#include "records/client/PostingMasterCTAX.h"
#include "taxdata/LegislationDates.h"

namespace {

constexpr int kAdditionsFlag = 3;
constexpr const char* kWarningStart = "ADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE WITH ";
constexpr const char* kVersion2Accounts = "TOTAL ADDITIONS PER TRIAL BALANCE OF ACCOUNT(S)";
constexpr const char* kOldChartGroups =
    "TOTAL ADDITIONS PER TRIAL BALANCE OF GROUPS 134 TO 137,\nGROUPS 139 TO 142, AND GROUP 148";

double Round(double v) { return BTSHFunctions::round(v); }

}  // namespace

void CorpTaxCalcWarnings::Calculate() {
    if (warning_flags != nullptr && warning_flags->flags[kAdditionsFlag] != 0) {
        additions_warning = 1;
        CheckAdditions();
    }
    CheckNCDWarnings();
}

void CorpTaxCalcWarnings::CheckAdditions() {
    const bool version2 = client_record != nullptr && client_record->version2 != 0;
    std::ostringstream text;
    if (version2) text << kWarningStart << kVersion2Accounts;
    else text << kWarningStart << "\n" << kOldChartGroups;
    additions_warning_text = text.str();
    additions_message = additions_warning_text;
    // This sum takes no arguments and reads the globally loaded client, so client_record must be
    // that same client for the two sides to be comparable. It covers every CTAP of the accounting
    // period, not just the one held here.
    additions_per_fixed_assets = SumNonPooledAssetFiguresForCTAP();

    int count = 0;
    double sum = 0;
    // Turns the sign round, so a trial balance total of -1500 gives a line of 1500 and raises the
    // sum by 1500. Rounding each line before adding keeps the total equal to the lines shown.
    auto addLine = [&](std::uint32_t account, std::string description, double total) {
        additions_lines.push_back(AdditionsCheckLine{static_cast<double>(account), std::move(description), -Round(total)});
        sum -= Round(total);
        ++count;
    };
    if (version2) {
        if (client_record->posting_master != nullptr) {
            for (const POSTING& entry : client_record->posting_master->GetAccountGroup317()) {
                char item[32];
                std::snprintf(item, sizeof item, "%d/%d, ", static_cast<int>(entry.account.account),
                              static_cast<int>(entry.account.sub_account));
                // The account is named in the message before the zero test, so one with no
                // additions still appears there although it gets no line.
                additions_message += item;
                if (entry.amount == 0.0) continue;
                // The sub-account is left at 0, so the description is looked up for the main
                // account.
                const BT_ORBA_ACCOUNT key{entry.account.account, 0, 0, 0};
                addLine(entry.account.account, AccountDescriptionHelper().GetAccountDescriptionString(&key),
                        entry.amount);
            }
        }
    } else if (client_record != nullptr) {
        const std::vector<BT_GROUP_ACCOUNT_ROW> groups = CBusinessTaxAccounts::GetGroupAccounts();
        for (const BT_ADDITIONS_ROW& entry : CBusinessTaxAccounts::GetAdditionsListCTax()) {
            // Group 0 marks the end of the additions list.
            if (entry.group == 0) break;
            for (const BT_GROUP_ACCOUNT_ROW& row : groups) {
                if (row.group == kGroupAccountsEnd) break;
                if (row.group != entry.group) continue;
                // Only the first row of the entry is looked at, whatever its total.
                const double total = CAccountTotalHelper::acc_total(BT_ORBA_ACCOUNT{row.account, row.sub_account, 0, 0});
                if (total != 0.0) {
                    char description[61] = {};
                    AccountDescriptionHelper().GetChartAccountDescription(static_cast<std::int32_t>(row.account),
                                                                          description, sizeof description,
                                                                          client_record->chart_code);
                    addLine(row.account, description, total);
                }
                break;
            }
        }
    }
    if (count >= 2) additions_lines_total = sum;
}

void CorpTaxCalcWarnings::CheckNCDWarnings() {
    if (client_record == nullptr || ctap == nullptr) return;
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(client_record);
    if (period == nullptr) return;
    const CNCDCTAPData* data = period->GetCTAPData(static_cast<int>(ctap->GetCTAPNo()));
    // The period has to overlap the NCD legislation: ending on the start date is enough, while
    // starting on the end date is already too late. A client with a profits record gets no
    // warning.
    if (period->GetEndDate() >= CDatesDEvu::NCDLegislationStartDate &&
        period->GetStartDate() < CDatesDEvu::NCDLegislationEndDate && NCDWarningsNeeded(data) &&
        client_record->has_profits_record == 0)
        ncd_warnings = 1;
}
