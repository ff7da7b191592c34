// The lines of the capital allowances report's table: one per individually treated asset of the CTAP and one per
// pool, each added to the report's running totals.
#include <cmath>
#include <cstdio>
#include <string>

#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "busobjects/HybridRateCalculation.h"
#include "busobjects/PeriodData.h"
#include "computation/capital_allowances/AssetCTAPValues.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"
#include "taxdata/LegislationDates.h"

namespace {

constexpr std::size_t kAssetNameCharacters = 54;
// The width of the table's name column.
constexpr std::size_t kNameColumnCharacters = 20;

double Round(double value) { return BTSHFunctions::round(value); }

// The characters (not bytes) of UTF-8 text.
std::size_t Characters(const std::string& text) {
    // In UTF-8 the second and later bytes of a character have 10 as their top bits, so counting
    // the other bytes counts characters: "£5" is three bytes but two characters.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A line's name with its writing-down allowance rate after it, within the name column: a name too long for both
// gives up its end so that the rate is always read.
std::string NameWithRate(const std::string& name, const std::string& rate) {
    // "Special pool" with "6%" needs 12 + 1 + 2 = 15 of the 20 characters and stays whole. A
    // 25-character name with "18%" leaves room for 20 - 1 - 3 = 16 characters of the name. The
    // rate must be shorter than the column, because the subtraction is unsigned.
    if (Characters(name) + 1 + Characters(rate) <= kNameColumnCharacters) return name + " " + rate;
    const std::size_t room = kNameColumnCharacters - 1 - Characters(rate);
    std::string cut;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++at) {
        // The counter moves only on a byte that starts a character, so the cut falls between
        // characters and never inside one.
        if ((static_cast<unsigned char>(name[at]) & 0xC0) != 0x80 && characters++ == room) break;
        cut += name[at];
    }
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut + " " + rate;
}

// Holds the heading back until a line is really printed, so a table without lines gets no heading.
// Clearing the flag keeps the following lines from printing it again.
void TitleWhenPending() {
    CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    if (s.heading_pending == 0) return;
    PrintCapitalAllowancesHeading();
    s.heading_pending = 0;
}

// One pool's figures as its line shows them and the totals take them.
struct PoolLine {
    // The car pool's line is filled by position, in the order of these fields, so reordering them
    // would silently move its figures to other columns.
    double wdv_bf = 0;
    double additions = 0;
    double disposals = 0;
    double balancing = 0;  // positive a charge, negative an allowance
    double allowances = 0;
    double wdv_cf = 0;
};

// Adds the pool to the running totals; its balancing figure is a charge when `isCharge`, else its negation is an
// allowance. Answers the line's balancing charge and balancing allowance.
void AddPoolToTotals(const PoolLine& pool, bool isCharge, double* charge, double* allowance) {
    // A balancing figure of -250 with isCharge false gives an allowance of 250, which is also
    // added to ballow_total, while the charge stays 0. The caller decides isCharge, and both
    // outputs are reset first, so one pool's figures cannot carry over into the next pool's line.
    CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    s.wdv_bf_total += pool.wdv_bf;
    s.additions_total += pool.additions;
    s.disposals_total += pool.disposals;
    wda_total += pool.allowances;
    s.wdv_cf_total += pool.wdv_cf;
    *charge = 0.0;
    *allowance = 0.0;
    if (isCharge) {
        *charge = pool.balancing;
        bcharge_total += pool.balancing;
    } else {
        *allowance = -pool.balancing;
        ballow_total += -pool.balancing;
    }
}

void PrintPoolLine(const char* name, int rateType, const PoolLine& pool, double charge, double allowance,
                   bool headingOff) {
    TitleWhenPending();
    rp_selectset(g_CapitalAllowancesReport.pool_set);
    if (headingOff) rp_columnheadingoff();
    const std::string label = NameWithRate(name, WritingDownRateText(rateType));
    // Each @ takes a column number, and each %ulf takes a double followed by its format. The
    // arguments must keep to that pattern, since a variable argument list does not convert an int
    // to a double.
    rp_print("@%s@%ulf@%ulf@%ulf@%ulf@%ulf@%ulf@%ulf\n", 1000, label.c_str(), 1001, pool.wdv_bf, kPoolLineSpec, 1002, pool.additions, kPoolLineSpec, 1003, pool.disposals,
             kPoolLineSpec, 1004, charge, kPoolLineSpec, 1005, allowance, kPoolLineSpec, 1006, pool.allowances,
             kPoolLineSpec, 1007, pool.wdv_cf, kPoolLineSpec);
    ++g_CapitalAllowancesReport.lines_printed;
}

}  // namespace

// Works out the rate for the dates of the current CTAP and the client's business type. Any rate
// type other than the special pool's is given the main rate.
std::string WritingDownRateText(int rateType) {
    const ctap_datastruct& result = g_CurrentCTAPData;
    const counted_ptr<CHybridRateCalculation> hybrid = busobjects::GetHybridRateCalculation();
    hybrid->Initialise(result.ctap_start.GetDay(), result.ctap_end.GetDay(),
                       rateType == kSpecialRatePool ? CHybridRateCalculation::kSpecialRate
                                                    : CHybridRateCalculation::kMainRate,
                       g_CTaxCurrency.business_type);
    const double percent = hybrid->CalculateHybridPercentage();
    char text[32];
    // A whole percentage prints without decimals and any other with two: 18 gives "18%" and 19.5
    // gives "19.50%".
    if (kqdoubcmp(percent, std::round(percent)) == 0) std::snprintf(text, sizeof text, "%.0f%%", percent);
    else std::snprintf(text, sizeof text, "%.2f%%", percent);
    return text;
}

// A mark on either pool is enough, and a pool that does not exist counts as unmarked.
bool PoolsMerged(const ctap_datastruct& result) {
    return (result.motor_pool != nullptr && result.motor_pool->mergeassets != 0) ||
           (result.general_pool != nullptr && result.general_pool->mergeassets != 0);
}

std::string TableAssetName(const std::string& name) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++at) {
        // A byte that does not continue a character starts one.
        if ((static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) continue;
        // Reached at the start of the 55th character, so the first 54 are kept whole, whatever
        // their length in bytes; a name of exactly 54 characters is returned unchanged.
        if (characters == kAssetNameCharacters) return name.substr(0, at);
        ++characters;
    }
    return name;
}

// Answers false only when the value brought forward, the additions and the disposals are all zero.
// Assets left out for other reasons answer true, as printed ones do, so true does not mean that a
// line was printed.
bool PrintNonPooledAssetLine(const counted_ptr<CAsset>& asset, const counted_ptr<CAssetPeriod>& period) {
    if (asset == nullptr || period == nullptr) return true;
    const ctap_datastruct& result = g_CurrentCTAPData;
    // An asset that went into its pool in an earlier CTAP, or a car that went into a merged general pool, has no
    // line of its own.
    if (period->GetTrans_to_pool() == 'Y' && period->GetTrans_ctap() + 1 < static_cast<std::int32_t>(result.ctap_no))
        return true;
    if (PoolsMerged(result) && asset->GetPool_type() == 'M' && !asset->IsExpensiveCar() &&
        period->GetTrans_to_pool() == 'Y')
        return true;

    const std::string name = TableAssetName(asset->GetDesc1());
    const CCTAPCollection* ctaps =
        g_CTaxCurrency.account_period != nullptr ? g_CTaxCurrency.account_period->GetCTAPCollection() : nullptr;
    const CCTAP* ctap = ctaps != nullptr ? ctaps->Get(static_cast<CTAPNo>(result.ctap_no)) : nullptr;
    if (ctap == nullptr) return true;  // no CTAP of that number in the period: nothing to work out
    AssetCTAPValues values{};
    CalculateAssetCTAPValues(&g_CTaxCurrency, *ctap, values, *asset, *period);
    // This test comes before any total is touched, so an asset without figures leaves the report's
    // totals as they were.
    if (kqdoubcmp(values.wdv_bf, 0) == 0 && kqdoubcmp(values.additions, 0) == 0 &&
        kqdoubcmp(values.disposals, 0) == 0)
        return false;

    CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    // For an asset moved to a pool, the amount leaving is shown as a negative addition instead of
    // a disposal. With 1000 brought forward, no additions and disposals of 1000, the additions
    // column shows -1000, the disposals column 0 and nothing is carried forward.
    const bool transferred = values.transferred == 'Y';
    s.wdv_bf_total += Round(values.wdv_bf);
    double allowance = 0.0;
    if (!transferred) {
        s.additions_total += Round(values.additions);
        s.disposals_total += Round(values.disposals);
        if (kqdoubcmp(values.wda, 0) > 0) {
            wda_total += Round(values.wda);
            allowance = values.wda;
        }
        // Adds to the writing-down amount already in allowance, because the line shows both in one
        // column.
        if (kqdoubcmp(values.aia, 0) > 0) {
            wda_total += values.aia;
            allowance += values.aia;
        }
    } else {
        s.additions_total += Round(values.additions) - Round(values.disposals);
    }

    double balancingAllowance = 0.0;
    double carriedForward = 0.0;
    // A disposed asset ends in a balancing figure and carries nothing forward: -300 becomes a
    // balancing allowance of 300, a positive figure a charge. Only an asset neither disposed of
    // nor transferred has a value carried forward.
    if (values.disposed != 0) {
        if (values.balancing > 0) {
            bcharge_total += Round(values.balancing);
        } else if (values.balancing < 0) {
            balancingAllowance = Round(-values.balancing);
            ballow_total += balancingAllowance;
        }
    } else if (!transferred) {
        carriedForward = CCapitalAllowancesShared::CalculateWDVCarriedForward(
            Round(values.wdv_bf), Round(values.additions), Round(values.disposals), 0, Round(values.wda),
            Round(values.aia));
        if (kqdoubcmp(carriedForward, 0) > 0) s.wdv_cf_total += carriedForward;
    }

    TitleWhenPending();
    rp_selectset(s.pool_set);
    const std::string label = NameWithRate(
        name, WritingDownRateText(period->GetAppliesAtTenPercent() == 'Y' ? kSpecialRatePool : kMainRatePool));
    rp_print("@%s@%ulf@%ulf@%ulf@%ulf@%ulf@%ulf@%ulf\n", 1000, label.c_str(), 1001, Round(values.wdv_bf), kPoolLineSpec,
             1002, transferred ? Round(-values.disposals) : Round(values.additions), kPoolLineSpec, 1003,
             transferred ? 0.0 : Round(values.disposals), kPoolLineSpec, 1004,
             kqdoubcmp(values.balancing, 0) >= 0 ? values.balancing : 0.0, kPoolLineSpec, 1005, balancingAllowance,
             kPoolLineSpec, 1006, Round(allowance), kPoolLineSpec, 1007, carriedForward, kPoolLineSpec);
    return true;
}

// Prints the car pool, then the general pool, then the special pool from the current CTAP's
// results. All three pool records must exist and the stored period data must carry the flag 'Y',
// or nothing is printed or totalled.
void do_pools() {
    const G_CURRENCY& client = g_CTaxCurrency;
    const ctap_datastruct& result = g_CurrentCTAPData;
    if (result.general_pool == nullptr || result.motor_pool == nullptr || result.special_pool == nullptr) return;
    const CCTAPCollection* ctaps =
        client.account_period != nullptr ? client.account_period->GetCTAPCollection() : nullptr;
    const int numberOfCTAPs = ctaps != nullptr ? ctaps->GetNumberOfCTAPs() : 1;
    const CPeriodData data = GetPeriodData(client.client_ref, static_cast<std::uint32_t>(client.period_id),
                                           static_cast<int>(result.ctap_no), static_cast<long>(client.trade_no),
                                           numberOfCTAPs <= 1);
    if (data.GetPflag() != 'Y') return;

    const ap_data& motor = *result.motor_pool;
    const ap_data& general = *result.general_pool;
    const ap_data& special = *result.special_pool;
    const bool merged = PoolsMerged(result);
    double charge = 0.0;
    double allowance = 0.0;

    // Merged pools get no car line; the motor figures are added to the general pool below instead,
    // so they enter the totals once.
    if (!merged) {
        const PoolLine car{motor.wdv_bf, motor.add, motor.disp, motor.bchg, motor.wda, motor.wdvcf};
        // The totals are taken before the test for printing, so a pool whose line is left out
        // still counts in them.
        AddPoolToTotals(car, motor.bchg >= 0, &charge, &allowance);
        if (motor.wdv_bf != 0 || motor.add != 0 || motor.disp != 0)
            PrintPoolLine("Car pool", kMainRatePool, car, charge, allowance, false);
    }

    PoolLine main;
    // With 1000 on the general pool and 400 on the motor pool, a merged line starts from 1400 and
    // an unmerged one from 1000.
    main.wdv_bf = general.wdv_bf + (merged ? motor.wdv_bf : 0.0);
    main.additions = general.add + (merged ? motor.add : 0.0) + general.add_fya + general.add_fya40 +
                     general.add_fya100 + general.add_aia;
    main.disposals = general.disp + (merged ? motor.disp : 0.0);
    // The two balancing figures are netted before the sign is tested, so a merged line shows
    // either a charge or an allowance: a charge of 100 and an allowance of 250 (-250) give an
    // allowance of 150.
    main.balancing = general.bchg + (merged ? motor.bchg : 0.0);
    main.allowances = general.wda + (merged ? motor.wda : 0.0) + general.fya + general.fya40 + general.fya100 +
                      general.aia + general.write_off_small_pool_value;
    main.wdv_cf = general.wdvcf;
    CTaxLog::Write("MATRACE file %s, line %i\nend of processing in do_pools()", "PoolTableLines.cpp", __LINE__);
    AddPoolToTotals(main, main.balancing >= 0, &charge, &allowance);
    if (main.wdv_bf != 0 || main.additions != 0 || main.disposals != 0)
        PrintPoolLine("General pool", kMainRatePool, main, charge, allowance, true);

    // The special pool is reported only for account periods ending on or after this date. The car
    // and general pools are already printed and totalled by now, so returning here drops the
    // special pool alone.
    if (client.account_period == nullptr || client.account_period->GetEndDate() < CDatesDEvu::CA2008LTDStartDate)
        return;
    PoolLine sp;
    sp.wdv_bf = special.wdv_bf;
    sp.additions = special.add + special.add_fya100 + special.add_aia;
    sp.disposals = special.disp;
    sp.balancing = special.bchg;
    sp.allowances = special.wda + special.write_off_small_pool_value + special.fya100 + special.aia;
    sp.wdv_cf = special.wdvcf;
    AddPoolToTotals(sp, kqdoubcmp(special.bchg, 0) >= 0, &charge, &allowance);
    if (kqdoubcmp(sp.wdv_bf, 0) > 0 || kqdoubcmp(sp.additions, 0) > 0 || kqdoubcmp(sp.disposals, 0) > 0)
        PrintPoolLine("Special pool", kSpecialRatePool, sp, charge, allowance, true);
}
