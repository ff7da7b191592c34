/*
 * Checks and recalculates the figures of one asset on its period screen. The field checks correct
 * the form values, work the allowance and the written-down value out again and redisplay what
 * changed, while CheckAssetPeriodForm tests the form as a whole. The code shares the form values,
 * the asset record ass_rec, the shown CTAP g_CurrentCTAPData and the last shown or counted
 * figures. A transfer to the pool and an AIA entry also change CTAP data directly, so the first
 * CTAP's general pool can be copied with KeepFirstCTAPGeneralPool before editing and put back
 * afterwards.
 */
#include "computation/capital_allowances/assets/AssetPeriodChecks.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "busobjects/AIALimitCalculation.h"
#include "busobjects/CapitalAllowancesCalculation.h"
#include "busobjects/HybridRateCalculation.h"
#include "bustax/assetfiles.h"
#include "bustax/btshfunctions.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/capital_allowances/assets/AssetAllowanceFigures.h"
#include "computation/capital_allowances/assets/AssetPeriodFile.h"
#include "screens/capital_allowances/assets/AssetPeriodUI.h"
#include "records/capital_allowances/AssetRecords.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/capital_allowances/FirstYearAllowanceRate.h"
#include "records/client/ClientRecord.h"
#include "helpers/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"

using namespace assetform;

namespace {

AssetPeriodFormValues& V() { return g_AssetPeriodForm; }

// The first CTAP's main pool block as it stood when the screen opened.
ap_data g_KeptGeneralPool{};
bool g_GeneralPoolKept = false;

bool EnvironQualifies() {
    return g_CTaxCurrency.account_period != nullptr && g_CTaxCurrency.account_period->QualifiesForEnvironAllow();
}

ap_data* FirstGeneralPool() {
    ctap_datastruct* first = g_CTaxCurrency.ctap_data;
    return first != nullptr ? first->general_pool : nullptr;
}

// The WDV carried forward worked out again; an asset disposed of in the shown CTAP turns it into its balancing
// figure.
void ReworkWDVCarriedForward() {
    AssetPeriodFormValues& v = V();
    v.wdv_cf = CalculateWDVCarriedForward(v.wdv_bf, v.addition, v.disposal, v.balancing, v.wda, v.aia);
    const CCTAP shown(&g_CurrentCTAPData);
    if (shown.IsInPeriod(ass_rec.disposal_date)) {
        // A worked figure of 300 with a balancing of 0 becomes a balancing of -300 and nothing
        // carried forward.
        v.balancing -= v.wdv_cf;
        RedisplayAssetField(kBalancing);
        v.wdv_cf = 0;
    }
    RedisplayAssetField(kWDVCarriedForward);
}

// `ass_rec`'s 100% flag for one computation, the environmental rule applied when asked.
class EnvironmentalRule {
public:
    // The rate lookups are given the flag from the global record, so it is set to 'Y' there for
    // this object's lifetime. The initialiser saves the old value before the body can change it.
    explicit EnvironmentalRule(bool apply) : kept_(ass_rec.fya100_flag) {
        if (apply && ass_rec.environ_friend_flag == 'Y' && EnvironQualifies()) ass_rec.fya100_flag = 'Y';
    }
    ~EnvironmentalRule() { ass_rec.fya100_flag = kept_; }
    EnvironmentalRule(const EnvironmentalRule&) = delete;
    EnvironmentalRule& operator=(const EnvironmentalRule&) = delete;

private:
    char kept_;
};

// The result is a fraction, used as it stands as a multiplier, unlike the first-year rates, which
// are percentages and are divided by 100.
double SpecialRate(const CCTAP& ctap) {
    CHybridRateCalculation hybrid;
    hybrid.Initialise(ctap.GetStartDate(), ctap.GetEndDate(), CHybridRateCalculation::kSpecialRate,
                      g_CTaxCurrency.business_type);
    return hybrid.CalculateHybridRate();
}

}  // namespace

// Call it before a transfer changes the pool; a second call replaces the earlier copy.
void KeepFirstCTAPGeneralPool() {
    const ap_data* pool = FirstGeneralPool();
    g_GeneralPoolKept = pool != nullptr;
    if (pool != nullptr) g_KeptGeneralPool = *pool;
}

// Works once per copy: the flag is cleared even when the pool no longer exists, so a second call
// changes nothing.
void RestoreFirstCTAPGeneralPool() {
    ap_data* pool = FirstGeneralPool();
    if (g_GeneralPoolKept && pool != nullptr) *pool = g_KeptGeneralPool;
    g_GeneralPoolKept = false;
}

void ForgetFirstCTAPGeneralPool() {
    g_KeptGeneralPool = ap_data{};
    g_GeneralPoolKept = false;
}

// Returns the field's number when the value is refused and 0 when it is accepted. The
// carried-forward value is worked out again in both cases, so the display matches what was typed.
long CheckWDVBroughtForwardField(int field, int /*event*/) {
    long answer = 0;
    if (kqdoubcmp(V().wdv_bf, 1.0) < 0) {
        wp_display("WDV B/Fwd must be 1.00 or greater");
        answer = field;
    }
    ReworkWDVCarriedForward();
    return answer;
}

long CheckWDAField(int /*field*/, int /*event*/) {
    ReworkWDVCarriedForward();
    return 0;
}

long WDAFieldEntry(int, int) { return 0; }

long CheckAdditionField(int /*field*/, int /*event*/) {
    AssetPeriodFormValues& v = V();
    // The allowance is worked out again only when the addition differs from the one last handled,
    // so merely leaving the field keeps an allowance typed by hand.
    if (kqdoubcmp(v.addition, g_ShownAddition) != 0) {
        const CCTAP shown(&g_CurrentCTAPData);
        v.wda = GetAssetWDAForCTAP(shown, v.wdv_bf, v.addition, v.disposal, false, AssetRecordIsPatentOrLicence(),
                                   g_CTaxCurrency.business_type, 0);
        ReworkWDVCarriedForward();
        RedisplayAssetField(kWDA);
    }
    g_ShownAddition = v.addition;
    return 0;
}

// Gives the largest allowance for the asset and tells its kind: false for a first-year allowance,
// true for a writing-down allowance. The first-year rate is looked up only when the purchase falls
// in the shown CTAP; otherwise, or when that rate is 0, the writing-down branch runs.
bool CalculateMaximumAllowance(double& amount, bool environQualifies) {
    const EnvironmentalRule rule(environQualifies);
    const AssetPeriodFormValues& v = V();
    const CCTAP shown(&g_CurrentCTAPData);
    double rate = 0.0;
    if (shown.IsInPeriod(ass_rec.purchase_date))
        rate = FirstYearAllowanceRate().GetRateForClientAndDate(ass_rec.purchase_date, ass_rec.pool_type,
                                                                ass_rec.group, ass_rec.no_fya_flag,
                                                                ass_rec.fya100_flag, ass_rec.additional_flags);
    if (rate != 0.0) {
        amount = (v.addition - v.disposal) * rate / 100.0;
        return false;
    }
    amount = GetAssetWDAForCTAP(shown, v.wdv_bf, v.addition, 0, AssetRecordIsCar(g_CTaxCurrency.business_type),
                                AssetRecordIsPatentOrLicence(), g_CTaxCurrency.business_type, 0);
    return true;
}

long CalculateAllowanceField(int /*field*/, int /*event*/) {
    double amount = 0;
    (void)CalculateMaximumAllowance(amount, false);  // the flags as stored
    V().wda = BTSHFunctions::round(amount);
    RedisplayAssetField(kWDA);
    return 0;
}

// Moves the asset into the pool: its whole value leaves as a disposal and its other figures become
// 0. The warning only informs; the transfer goes on after it.
void ApplyTransferToPool(bool environQualifies) {
    if (IsTransferWarningCase(g_CTaxCurrency.business_type, ass_rec.purchase_date, g_AssetIsMotorGroup,
                              ass_rec.additional_flags, ass_rec.price, ass_rec.pool_type))
        wp_messagebox(CStringTableDEvu::GetString(208).c_str(), CStringTableDEvu::GetString(585).c_str());
    AssetPeriodFormValues& v = V();
    const ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    const bool car = AssetRecordIsCar(g_CTaxCurrency.business_type);
    ap_data* pool = FirstGeneralPool();
    if (pool != nullptr && ((car && ass_rec.environ_friend_flag == 'Y' && environQualifies) ||
                            (!car && ass_rec.pool_type == 'G'))) {
        pool->add_fya100 += r.addfya100;
        pool->fya100 = pool->add_fya100;
        if (pool->add >= r.addfya100) pool->add -= r.addfya100;
    }
    // Brought forward 400 and an addition of 100 give a disposal of 500.
    v.disposal = v.wdv_bf + v.addition;
    v.wda = v.aia = v.wdv_cf = v.balancing = 0;
    g_ShownAIA = 0;
    for (int f : {kWDA, kAIA, kDisposal, kSpecial, kWDVCarriedForward, kBalancing}) EnableAssetField(f, false);
    for (int f : {kDisposal, kWDVCarriedForward, kBalancing, kSpecial, kWDA, kAIA}) RedisplayAssetField(f);
}

// Takes back the form side of a transfer and gives the asset its largest allowance again. It also
// runs for 'N' or a blank when no transfer was made.
void ClearTransferToPool(bool environQualifies) {
    AssetPeriodFormValues& v = V();
    const ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    ap_data* pool = FirstGeneralPool();
    if (pool != nullptr && ass_rec.environ_friend_flag == 'Y' && environQualifies) {
        if (pool->add_fya100 >= r.addfya100) pool->add_fya100 -= r.addfya100;
        if (pool->fya100 >= r.addfya100) pool->fya100 -= r.addfya100;
    }
    v.disposal = 0;
    double amount = 0;
    (void)CalculateMaximumAllowance(amount, true);
    v.wda = amount;
    v.wdv_cf = CalculateWDVCarriedForward(v.wdv_bf, v.addition, 0, 0, v.wda, v.aia);
    EnableAssetField(kWDA, true);
    EnableAssetField(kSpecial, true);
    if (g_AIAFieldEnabled == 1) EnableAssetField(kAIA, true);
    for (int f : {kDisposal, kWDVCarriedForward, kWDA, kSpecial}) RedisplayAssetField(f);
}

long CheckTransferToPoolField(int field, int event) {
    // Other events must not get through, because a pass can change the pool totals.
    if (event != FP_EXIT_PUSHED && event != FP_EXIT_LEFT) return 0;
    const char t = V().transfer[0];
    if (t != 'Y' && t != 'N' && t != '\0' && t != ' ') {
        wp_display("Please enter 'Y', 'N' or BLANK");
        return field;
    }
    if (t == 'Y')
        ApplyTransferToPool(EnvironQualifies());
    else
        ClearTransferToPool(EnvironQualifies());
    return 0;
}

// Applies the pool's rate to what the AIA leaves. Special pool assets use the hybrid special rate,
// general pool assets the first-year rate or, when that is 0, the main rate; for another pool type
// the rate stays 0 and so does the allowance.
void RecalculateWDAAfterAIA() {
    AssetPeriodFormValues& v = V();
    const CCTAP shown(&g_CurrentCTAPData);
    double rate = 0.0;
    if (ass_rec.pool_type == 'S') {
        rate = SpecialRate(shown);
    } else if (ass_rec.pool_type == 'G') {
        rate = FirstYearAllowanceRate().GetRateForAsset(ass_rec.purchase_date, ass_rec.pool_type, ass_rec.group,
                                                        ass_rec.no_fya_flag, ass_rec.fya100_flag,
                                                        ass_rec.additional_flags, shown.GetStartDate(),
                                                        shown.GetEndDate(), 0, 0, v.special[0] == 'Y') /
               100.0;
        if (rate == 0.0) {
            // The main rate for the CTAP's length: the allowance on one pound.
            rate = CWDACalculation::CalculateWDA(1.0, g_CTaxCurrency.ca_basis, shown.GetStartDate(),
                                                 shown.GetEndDate(), AssetRecordIsPatentOrLicence(),
                                                 g_CTaxCurrency.business_type, 0);
        }
    }
    // Brought forward 1,000, an addition of 500, an AIA of 500 and a rate of 0.2 give 200.
    v.wda = kqround((v.wdv_bf + v.addition - v.aia) * rate, 0, 0);
    RedisplayAssetField(kWDA);
}

// Takes the CTAP's running total, which CheckAIAField moves as the entry changes, and does not add
// up the pools.
double GetAllAIAInPools(const ctap_datastruct& ctap) { return ctap.aia_used; }

namespace {
double PoolsAIAAdditions(const ctap_datastruct& ctap, double ap_data::*member) {
    double sum = 0;
    for (const ap_data* pool : {ctap.general_pool, ctap.special_pool})
        if (pool != nullptr) sum += pool->*member;
    return sum;
}
}  // namespace

double GetAIAInPoolsFY1(const ctap_datastruct& ctap) { return PoolsAIAAdditions(ctap, &ap_data::add_aia_fy1); }
double GetAIAInPoolsFY2(const ctap_datastruct& ctap) { return PoolsAIAAdditions(ctap, &ap_data::add_aia_fy2); }
double GetAIAInPoolsFY3(const ctap_datastruct& ctap) { return PoolsAIAAdditions(ctap, &ap_data::add_aia_fy3); }

double AIALimitAvailable::GetAIAAvailable(double before) const {
    // The asset's own AIA, already inside in_pools, is taken out so it does not count against
    // itself: a limit of 1,000, 700 in pools with 200 of it the asset's, and 100 on short-life
    // assets leave 400.
    return std::max(0.0, limit - (in_pools - before) - short_life);
}

AIAWindowsAvailable GetAIAWindows(std::int32_t businessType, long ctapStart, long ctapEnd, long purchaseDate,
                                  double fy1, double fy2, double fy3, double addition) {
    AIAWindowsAvailable w;
    w.details = CAIALimitCalculation().GetAIADetails(businessType, ctapStart, ctapEnd);
    // The last window that starts on or before the purchase date wins, which relies on the windows
    // being in date order. Three is the limit because only three yearly totals are passed in.
    for (std::size_t i = 0; i < w.details.windows.size() && i < 3; ++i)
        if (purchaseDate >= w.details.windows[i].start) w.window = static_cast<int>(i);
    w.in_windows[0] = fy1;
    w.in_windows[1] = fy2;
    w.in_windows[2] = fy3;
    w.addition = addition;
    return w;
}

double AIAWindowsAvailable::GetAIAAvailable(double /*before*/) const {
    // The room the rules leave: what the spending of the windows can take with the asset's addition in its window,
    // less what it can take without it. The limit itself is the other check's.
    constexpr double kNoLimit = 1e15;
    double with[3] = {in_windows[0], in_windows[1], in_windows[2]};
    with[window] += std::max(0.0, addition);
    const double all = CAIALimitCalculation::MaximumAllowance(details, kNoLimit, with[0], with[1], with[2]);
    const double others =
        CAIALimitCalculation::MaximumAllowance(details, kNoLimit, in_windows[0], in_windows[1], in_windows[2]);
    // If the windows could take 900 with this asset and 600 without it, 300 is left for it.
    return std::max(0.0, kqround(all - others, 2, 2));
}

bool HasAIALimitBeenExceeded(const AIALimitAvailable& limit, const AIAWindowsAvailable& windows, double entered,
                             double before) {
    // Both rules apply, so the smaller room decides; an entry equal to it is allowed.
    const double available = std::min(limit.GetAIAAvailable(before), windows.GetAIAAvailable(before));
    return kqdoubcmp(entered, kqround(available, 2, 2)) > 0;
}

// Order matters: the entry is first cut to the room the limits leave, then to the addition, and
// only the final figure goes into the CTAP's total and the allowance.
long CheckAIAField(int /*field*/, int /*event*/) {
    if (g_AIAFieldEnabled != 1) return 0;
    AssetPeriodFormValues& v = V();
    const CCTAP shown(&g_CurrentCTAPData);
    ctap_datastruct& ctap = g_CurrentCTAPData;
    const int cur = static_cast<int>(ctap.ctap_no);
    const double before = g_CountedAIA;
    const AIALimitAvailable limit = AIALimitAvailable::Create(
        CCapitalAllowancesShared::GetAIALimit(&g_CTaxCurrency, &ctap), GetAllAIAInPools(ctap),
        CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(&g_CTaxCurrency, cur, 0));
    double fy1 = GetAIAInPoolsFY1(ctap);
    const double fy2 = GetAIAInPoolsFY2(ctap);
    const double fy3 = GetAIAInPoolsFY3(ctap);
    // With no split by window, the pools' whole AIA additions count in the first window.
    if (fy1 == 0 && fy2 == 0 && fy3 == 0) fy1 = PoolsAIAAdditions(ctap, &ap_data::add_aia);
    const AIAWindowsAvailable windows =
        GetAIAWindows(g_CTaxCurrency.business_type, shown.GetStartDate(), shown.GetEndDate(), ass_rec.purchase_date,
                      fy1, fy2, fy3, v.addition);
    if (HasAIALimitBeenExceeded(limit, windows, v.aia, before)) {
        const double available = std::min(limit.GetAIAAvailable(before), windows.GetAIAAvailable(before));
        ShowTooMuchAIAClaimedError();
        v.aia = std::min(kqround(available, 2, 2), kqround(g_AssetPeriodRecord.add_value, 0, 2));
        RedisplayAssetField(kAIA);
    }
    if (kqdoubcmp(v.aia, v.addition) > 0) {
        ShowTooMuchAIAClaimedMoreThanPurchasePriceError();
        v.aia = v.addition;
        RedisplayAssetField(kAIA);
    }
    // The CTAP's AIA used moves by the change only, however often the field is left.
    ctap.aia_used += v.aia - g_CountedAIA;
    // With 300 counted before and 500 now, the total has moved by 200; storing 500 makes the next
    // pass move it by 0.
    g_CountedAIA = v.aia;
    if (kqdoubcmp(v.aia, g_ShownAIA) != 0) {
        RecalculateWDAAfterAIA();
        g_ShownAIA = v.aia;
    }
    v.wdv_cf = v.wdv_bf + v.addition - v.wda - v.aia;
    RedisplayAssetField(kWDVCarriedForward);
    return 0;
}

void ShowTooMuchAIAClaimedError() {
    wp_messagebox(CStringTableDEvu::GetString(547).c_str(), CStringTableDEvu::GetString(546).c_str());
}

void ShowTooMuchAIAClaimedMoreThanPurchasePriceError() {
    wp_messagebox(CStringTableDEvu::GetString(547).c_str(),
                  "The annual investment allowance is more than the cost of the asset.");
}

bool IsTransferWarningCase(std::int32_t businessType, long purchaseDate, bool motorGroup, std::uint32_t additionalFlags,
                           double price, char poolType) {
    const int type = FixedAssetLegislationType(businessType, purchaseDate, motorGroup, additionalFlags);
    return (type == 1 || type == 2) && (price == 0 || poolType == 'M');
}

// 'Y' applies the special rate unless the asset was disposed of within the client's period, both
// ends included; any other value goes back to the largest allowance under the stored flags and
// clears the disposal.
long CheckSpecialRateField(int field, int event) {
    if (field != kSpecial || (event != FP_EXIT_PUSHED && event != FP_EXIT_LEFT)) return 0;
    AssetPeriodFormValues& v = V();
    const G_CURRENCY& client = g_CTaxCurrency;
    const CCTAP shown(&g_CurrentCTAPData);
    if (v.special[0] == 'Y') {
        const bool disposedInPeriod = ass_rec.disposal_date != 0 &&
                                      ass_rec.disposal_date >= client.period_start.GetDay() &&
                                      ass_rec.disposal_date <= client.period_end.GetDay();
        if (!disposedInPeriod) {
            v.wda = (v.wdv_bf + v.addition - v.aia) * SpecialRate(shown);
            // The two checks that follow are called as if their fields had been left, so the value
            // carried forward follows the new allowance.
            RedisplayAssetField(kWDA);
            (void)CheckWDAField(kWDA, event);
            (void)CheckAIAField(kAIA, event);
        }
    } else {
        v.disposal = 0;
        RedisplayAssetField(kDisposal);
        double amount = 0;
        (void)CalculateMaximumAllowance(amount, false);
        v.wda = amount;
        v.wdv_cf = CalculateWDVCarriedForward(v.wdv_bf, v.addition, 0, 0, v.wda, v.aia);
        RedisplayAssetField(kWDA);
        RedisplayAssetField(kWDVCarriedForward);
        EnableAssetField(kWDA, true);
    }
    return 0;
}

// Returns the number of the first field that fails, or 0 when the form passes. The order counts:
// the hard limit on the allowance comes before the one the user may override.
long CheckAssetPeriodForm() {
    AssetPeriodFormValues& v = V();
    const bool transfer = v.transfer[0] == 'Y';
    if (transfer && kqdoubcmp(v.wda, 0.0) != 0) {
        wp_messagebox("Warning", "WDA MUST be ZERO if transfer to pool wanted");
        return kWDA;
    }
    if (transfer && AssetAppearsInLaterPeriods(&g_CTaxCurrency, ass_rec.group, ass_rec.asset_no)) {
        wp_display("Cannot mark asset as transferred to pool - asset appears in later periods");
        return kTransfer;
    }
    if (!transfer) v.transfer[0] = ' ';
    if (v.wda < 0) {
        wp_messagebox("Warning", "WDA should not be negative.");
        return kWDA;
    }
    // No allowance is more than what the asset is worth to the allowances: its value brought forward and its
    // addition, less the AIA on it. Unlike the rate's limit below, this one cannot be overridden.
    const double value = v.wdv_bf + v.addition - v.aia;
    // Both sides are rounded alike before comparing, so a difference lost in rounding does not
    // refuse the form; a value of 0 or less allows nothing.
    if (BTSHFunctions::round(v.wda) > BTSHFunctions::round(value > 0 ? value : 0.0)) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "WDA/FYA of %.2lf is more than the asset's value of %.2lf (WDV B/fwd and Addition less AIA).",
                      v.wda, value > 0 ? value : 0.0);
        wp_messagebox("Warning", text);
        return kWDA;
    }
    double max = 0;
    const bool isWDA = CalculateMaximumAllowance(max, true);
    if (BTSHFunctions::round(v.wda) > BTSHFunctions::round(max)) {
        char text[81];
        if (max <= 0)
            std::snprintf(text, sizeof text, "%s should be ZERO - ignore this restriction (Y/N)? ", isWDA ? "WDA" : "FYA");
        else
            std::snprintf(text, sizeof text, "%s should range from 0 to %.2lf - ignore this restriction (Y/N)? ",
                          isWDA ? "WDA" : "FYA", max);
        // Unless the user answers yes, the allowance is set to the maximum and the form is refused
        // this time, so the corrected figure can be seen; answering yes goes on to the remaining
        // checks.
        if (wp_promptbox("FYA Error", text, WP_YESNO, WP_NOKEY, 0) != WP_YESKEY) {
            v.wda = BTSHFunctions::round(max);
            RedisplayAssetField(kWDA);
            return kWDA;
        }
    }
    // Disposal and balancing are passed as 0, so this tests the allowance and the AIA alone
    // against the asset's value.
    if (v.wda > 0 && CalculateWDVCarriedForward(v.wdv_bf, v.addition, 0, 0, v.wda, v.aia) < 0) {
        wp_messagebox("Warning", "WDV C/Fwd must be zero or greater");
        return kWDA;
    }
    if (v.aia < 0) {
        wp_messagebox("Warning", "AIA should not be negative.");
        return kAIA;
    }
    return 0;
}
