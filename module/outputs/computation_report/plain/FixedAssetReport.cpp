/*
 * Prints three asset reports for the client held in g_CTaxCurrency. The fixed asset report builds
 * its own table: it walks the asset collection, leaves out assets not held in the period, and
 * prints a line for each of the rest, with a supplementary line where the period's record calls
 * for one. The two additions reports leave the printing to report objects and supply only the
 * frame around it. That frame has a fixed order: begin the run, open the PeriodReportPages, print,
 * close the pages, end the run.
 */
#include "outputs/computation_report/plain/FixedAssetReport.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "busobjects/Assets.h"
#include "busobjects/HybridRateCalculation.h"
#include "helpers/kqhelpers.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/plain/PostingReports.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqerror.h"
#include "reportwriter/taxi.h"
#include "taxreports/AdditionsReports.h"

namespace {

constexpr RP_COLUMN_ROW kMessageSet[] = {{0, 80, 0, 40, 0, 0, 0, 1}, {}};
// Each date is right-aligned in a column wider than it, so that a blank always parts it from the amount before it.
constexpr RP_COLUMN_ROW kUpperHeadingSet[] = {{1000, 40, 1, 10, 10, 4, 4, 0}, {1001, 22, 1, 10, 10, 4, 4, 0},
                                              {1002, 22, 1, 10, 10, 4, 4, 0}, {1003, 22, 1, 10, 10, 4, 4, 0},
                                              {1004, 12, 1, 10, 10, 4, 4, 0}, {}};
// The widths (second figure) add up to those of kUpperHeadingSet: 9 + 31 = 40 for number and
// description, 12 + 10 = 22 for each date with its amount, 7 + 5 = 12 for the two flags. Change a
// width here and the matching one there has to follow, or the group headings no longer stand over
// their columns.
constexpr RP_COLUMN_ROW kAssetSet[] = {
    {1000, 9, 1, 10, 10, 1, 1, 0},  {1001, 31, 1, 10, 10, 1, 1, 0}, {1002, 12, 1, 10, 10, 2, 1, 0},
    {1003, 10, 1, 10, 10, 2, 1, 0}, {1004, 12, 1, 10, 10, 2, 1, 0}, {1005, 10, 1, 10, 10, 2, 1, 1},
    {1006, 12, 1, 10, 10, 2, 1, 0}, {1007, 10, 1, 10, 10, 2, 1, 0}, {1008, 7, 1, 10, 10, 4, 4, 0},
    {1009, 5, 1, 10, 10, 4, 4, 0},  {}};
// One less than the 31 of the description column, so a full-length description still leaves a
// blank before the date.
constexpr std::size_t kDescriptionCharacters = 30;
// These two kinds go straight to BeginPlainReport; PostingsReportKind yields only 1, 2, 5 or -1.
constexpr int kAdditionsReportKind = 3;
constexpr int kShortLifeReportKind = 4;

// The period's writing-down allowance rate for a rate-change type, to four places.
double HybridRate(const G_CURRENCY* client, int rateChangeType) {
    const counted_ptr<CHybridRateCalculation> rate = busobjects::GetHybridRateCalculation();
    // The period and the business type are handed over here, so this has to come before the
    // calculation.
    rate->Initialise(client->period_start.GetDay(), client->period_end.GetDay(), rateChangeType,
                     client->business_type);
    return kqround(rate->CalculateHybridRate(), 4, 2);
}

// A date as dd/mm/yyyy; empty for no date.
std::string SlashedDate(long day) {
    // Day 0 stands for no date, as with an asset not disposed of, and leaves its column blank.
    if (day <= 0) return {};
    int d = 0, m = 0, y = 0;
    // A day that cannot be converted is also shown as blank, not as 00/00/0000.
    if (int_to_date(day, &d, &m, &y) != 0) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d, m, y);
    return text;
}

// The first n characters of a UTF-8 text, never cutting inside a character.
std::string FirstCharacters(const std::string& text, std::size_t n) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (binary 10xxxxxx) are not counted, so the cut falls only where a new
        // character starts. With n = 1, "£5" is the bytes C2 A3 35: C2 counts as the first
        // character, A3 is skipped, and 35 ends the loop at i = 2, which returns the whole "£".
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) continue;
        if (characters == n) return text.substr(0, i);
        ++characters;
    }
    return text;
}

}  // namespace

// Rounds to whole pounds and pads to eight places, so 1234.6 gives "1235" after four blanks. Zero
// gives an empty text to keep the table's empty cells clear; Amount8 in the posting report prints
// the 0 instead.
std::string FormatAmountOrBlank(double amount) {
    if (kqdoubcmp(amount, 0.0) == 0) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%8.0lf", amount);
    return text;
}

void RunFixedAssetReport(RP_INIT_t* block) {
    G_CURRENCY* client = &g_CTaxCurrency;
    BeginPostingsReport(block, client, kFixedAssetReportTitle);
    // Held in an optional so that reset() can close the pages before EndPostingsReport; left to
    // the end of the function, the destructor would run after the run had ended.
    std::optional<PeriodReportPages> pages(std::in_place, "Fixed assets report");
    const std::uint16_t message = rp_columnset(0, kMessageSet, 0, 0, 2);
    const std::uint16_t upper = rp_columnset(0, kUpperHeadingSet, 0, 0, 2);
    const std::uint16_t assetSet = rp_columnset(0, kAssetSet, 0, 0, 2);

    const long start = client->period_start.GetDay();
    const long end = client->period_end.GetDay();
    const counted_ptr<CAssetCollection> assets =
        busobjects::GetAssetCollection(client->client_ref, client->chart_code, start, end, false);
    // The figures the individual-assets table keeps for the period, by asset.
    const counted_ptr<CAssetPeriodCollection> periods =
        busobjects::GetAssetPeriodCollection(client->client_ref, client->chart_code, client->period_id);
    // Set with the headings, which wait for the first asset that qualifies; it also decides
    // whether the closing message is needed.
    bool printed = false;
    const int count = assets ? assets->GetNumberOfAssets() : 0;
    for (int i = 0; i < count && rp_userquit() == 0; ++i) {
        const counted_ptr<CAsset> asset = assets->GetAsset(i);
        if (!asset) continue;
        const long disposed = asset->GetDisposal_date();
        // Both limits are inclusive: an asset bought on the last day or disposed of on the first
        // day is still listed. A disposal date of 0 means still held, and without that test it
        // would count as earlier than the start.
        if (asset->GetPurchase_date() > end || (disposed != 0 && disposed < start)) continue;
        if (!printed) {
            rp_selectset(upper);
            rp_print("@Initial WDV@Purchase@Disposal\n", 1001, 1002, 1003);
            rp_selectset(assetSet);
            rp_print("@Cat/No.@Description@Date@Value@Date@Price@Date@Proceeds@Pool?@Car?\n", 1000, 1001, 1002, 1003,
                     1004, 1005, 1006, 1007, 1008, 1009);
            rp_print("@ £@ £@ £\n", 1003, 1005, 1007);
            printed = true;
        }
        rp_selectset(assetSet);
        const std::string description = FirstCharacters(asset->GetDesc1(), kDescriptionCharacters);
        const char pooled = asset->GetPooled_flag() == 'Y' ? 'Y' : ' ';
        const char car = asset->GetPool_type() == 'M' ? 'Y' : ' ';
        const std::string wdaStart = SlashedDate(asset->GetWDAStartDate());
        const std::string bought = SlashedDate(asset->GetPurchase_date());
        const std::string sold = SlashedDate(disposed);
        const std::string initial = FormatAmountOrBlank(asset->GetInitial_wdv());
        const std::string price = FormatAmountOrBlank(asset->GetPrice());
        const std::string proceeds = FormatAmountOrBlank(asset->GetDisposal_value());
        // In the argument list each column number comes just before the values of its "@" field,
        // so 1000 is followed by two values for "%d/%d". The texts are kept in named strings above
        // because rp_print receives only their pointers.
        rp_print("@%d/%d@%s@%s@%s@%s@%s@%s@%s@%c@%c\n", 1000, static_cast<int>(static_cast<std::int16_t>(asset->GetGroup())),
                 static_cast<int>(static_cast<std::int16_t>(asset->GetAssetNo())), 1001, description.c_str(), 1002,
                 wdaStart.c_str(), 1003, initial.c_str(), 1004, bought.c_str(), 1005, price.c_str(), 1006,
                 sold.c_str(), 1007, proceeds.c_str(), 1008, pooled, 1009, car);
        // An asset without a record for the period prints no supplementary line.
        const counted_ptr<CAssetPeriod> period =
            periods ? periods->GetAssetPeriod(asset->GetGroup(), asset->GetAssetNo()) : counted_ptr<CAssetPeriod>();
        // The supplementary line needs a non-zero amount and an add flag other than 'Y'. It is
        // dated with the first day of the period and uses columns 1002 and 1003, under the Initial
        // WDV heading.
        if (period && period->GetAdd_flag() != 'Y' && kqdoubcmp(period->GetAdd_value(), 0.0) != 0) {
            const std::string from = SlashedDate(start);
            rp_print("@Supplementary addition@%s@%s\n", 1001, 1002, from.c_str(), 1003,
                     FormatAmountOrBlank(period->GetAdd_value()).c_str());
        }
    }
    // Also reached when assets exist but all of them fall outside the period.
    if (!printed) {
        rp_selectset(message);
        rp_print("\nNo fixed assets details have been registered\n");
    }
    rp_destroyset(assetSet, 0);
    rp_destroyset(upper, 0);
    rp_destroyset(message, 0);
    pages.reset();
    EndPostingsReport(block);
}

void RunAdditionsReport(RP_INIT_t* block) {
    G_CURRENCY* client = &g_CTaxCurrency;
    BeginPlainReport(block, client, kAdditionsReportKind, client->period_start.GetDay(), client->period_end.GetDay());
    {
        // The inner block ends the life of the pages before EndPostingsReport is called.
        const PeriodReportPages pages("Additions report");
        CAdditions additions(client, true, HybridRate(client, 0), HybridRate(client, 2));
        // A failed read is reported, but the run is still closed below in the usual way.
        if (!additions.printAdditionsReport(block))
            _exgen_error(0, "The asset register of the period could not be read", 0, "FixedAssetReport", __LINE__);
    }
    EndPostingsReport(block);
}

// Same frame as RunAdditionsReport, but the report object takes the period's dates instead of
// hybrid rates.
void RunShortLifeAdditionsReport(RP_INIT_t* block) {
    G_CURRENCY* client = &g_CTaxCurrency;
    const long start = client->period_start.GetDay();
    const long end = client->period_end.GetDay();
    BeginPlainReport(block, client, kShortLifeReportKind, start, end);
    {
        const PeriodReportPages pages("Short life additions report");
        CShortLifeAssetsReport report(client, start, end);
        if (!report.printShortLifeAssetsReport(block))
            _exgen_error(0, "The asset register of the period could not be read", 0, "FixedAssetReport", __LINE__);
    }
    EndPostingsReport(block);
}
