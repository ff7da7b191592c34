/*
 * Lets the user view and change one asset's allowance figures, one CTAP of the accounting period
 * at a time. EditAssetPeriod opens the form, ShowAssetPeriodOnForm fills it from
 * g_AssetPeriodRecord, StoreAssetPeriodFromForm takes it back into that record, and
 * SaveAssetPeriod adjusts the pools and writes the record. Choosing another CTAP in the box runs
 * the store and show steps again without writing. The functions share the form values, the asset
 * record and g_CurrentCTAPData, which decides the CTAP being shown, so these must be loaded before
 * the form is opened.
 */
#include "screens/capital_allowances/assets/AssetPeriodUI.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "busobjects/MultipleTrade.h"
#include "bustax/assetfiles.h"
#include "bustax/writeaccess.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/capital_allowances/assets/AssetAllowanceFigures.h"
#include "computation/capital_allowances/assets/AssetPeriodChecks.h"
#include "computation/capital_allowances/assets/AssetPeriodFile.h"
#include "computation/capital_allowances/assets/AssetPoolAdjustment.h"
#include "computation/capital_allowances/assets/IndividualAssetsList.h"
#include "records/capital_allowances/AssetRecords.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "records/client/ClientRecord.h"
#include "screens/client/PageForms.h"
#include "records/client/MultipleTradesHelper.h"
#include "helpers/kqhelpers.h"
#include "recordstore/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "screens/capital_allowances/assets/FixedAssetForm.h"
#include "shell/OldFormHelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

using namespace assetform;

// g_Fields holds the addresses of these members, so the form is reset by assigning to this object.
AssetPeriodFormValues g_AssetPeriodForm{};
// The net value a save passes to the pools: a transfer already in the record starts it negative,
// and a ticked transfer adds the disposal value when the form is stored.
double g_TransferToPoolTotal = 0;
// A copy of the AIA that ShowAssetPeriodOnForm puts on the form; an entry in the form's own AIA
// field leaves it as it was.
double g_ShownAIA = 0;
double g_ShownAddition = 0;
std::uint8_t g_AIAFieldEnabled = 1;
double g_CountedAIA = 0;
bool g_AssetIsMotorGroup = false;

namespace {

// The library takes the control id of the field to return to; the checks answer its number.
template <long (*Check)(int, int)>
long ToControl(int field, int event) {
    // Zero, negative and out-of-range answers pass through unchanged; field numbers alone are
    // turned into control ids.
    const long n = Check(field, event);
    return n > 0 && n <= kCTAP ? kControlIds[n] : n;
}
long ValidateForm() {
    const long n = CheckAssetPeriodForm();
    return n > 0 && n <= kCTAP ? kControlIds[n] : n;
}

// Field number n is entry n - 1, so the order here must follow the field numbers. ClearShownFields
// also relies on the entries from kTransfer to kAIA, the tick apart, pointing at doubles. The CTAP
// exit needs no ToControl, as it answers 0 on every path.
fpg_FIELD g_Fields[13] = {
    {7, FPT_TEXT, 0x1, nullptr, nullptr, nullptr, g_AssetPeriodForm.category, kControlIds[kCategory]},
    {32, FPT_TEXT, 0x801, nullptr, nullptr, nullptr, g_AssetPeriodForm.description, kControlIds[kDescription]},
    {1, FPT_TICK, 0, nullptr, &ToControl<CheckTransferToPoolField>, nullptr, g_AssetPeriodForm.transfer,
     kControlIds[kTransfer]},
    {15, FPT_MONEY, 0x821, nullptr, &ToControl<CheckWDVBroughtForwardField>, nullptr, &g_AssetPeriodForm.wdv_bf,
     kControlIds[kWDVBroughtForward]},
    {15, FPT_MONEY, 0x21, nullptr, &ToControl<CheckAdditionField>, nullptr, &g_AssetPeriodForm.addition,
     kControlIds[kAddition]},
    {15, FPT_MONEY, 0x821, nullptr, nullptr, nullptr, &g_AssetPeriodForm.disposal, kControlIds[kDisposal]},
    {15, FPT_MONEY, 0x20, &WDAFieldEntry, &ToControl<CheckWDAField>, &ToControl<CalculateAllowanceField>,
     &g_AssetPeriodForm.wda, kControlIds[kWDA]},
    {15, FPT_MONEY, 0x821, nullptr, nullptr, nullptr, &g_AssetPeriodForm.balancing, kControlIds[kBalancing]},
    {15, FPT_MONEY, 0x821, nullptr, nullptr, nullptr, &g_AssetPeriodForm.wdv_cf, kControlIds[kWDVCarriedForward]},
    {15, FPT_MONEY, 0x20, nullptr, &ToControl<CheckAIAField>, nullptr, &g_AssetPeriodForm.aia, kControlIds[kAIA]},
    {1, FPT_TICK, 0, nullptr, &ToControl<CheckSpecialRateField>, nullptr, g_AssetPeriodForm.special,
     kControlIds[kSpecial]},
    {32, FPT_TEXT, 0x801, nullptr, nullptr, nullptr, g_AssetPeriodForm.trade, kControlIds[kTradeName]},
    {60, FPT_LIST, 0x800, nullptr, &ChangeAssetPeriodCTAP, nullptr, &g_AssetPeriodForm.ctap_line, kControlIds[kCTAP]},
};

// The static trade label has no entry in g_Fields, so it is shown or hidden by its control id and
// not by a field number.
const fp_DIALOG_REGISTRATION kAssetPeriodDialog{
    {3923,
     "Change Asset Details",
     {{kControlIds[kCTAP], "Corporation Tax Accounting Period"},
      {kControlIds[kCategory], "Category/Number"},
      {kControlIds[kDescription], "Description:"},
      {kControlIds[kTransfer], "&Transfer to Pool?"},
      {kControlIds[kWDVBroughtForward], "WDV B/fwd"},
      {kControlIds[kAddition], "&Addition"},
      {kControlIds[kDisposal], "&Disposal"},
      {kControlIds[kWDA], "&WDA/FYA"},
      {kControlIds[kBalancing], "Bal. Charge/Allowance"},
      {kControlIds[kWDVCarriedForward], "WDV C/fwd"},
      {kControlIds[kAIA], "A&IA"},
      {kControlIds[kSpecial], "Applies at Special Rate?"},
      {kControlIds[kTradeName], "Trade name"},
      {kTradeLabel, "Trade name", fp_CONTROL_KIND::Static}}}};

// The pair the CTAP box carries for its exit.
CAccountPeriod* g_BoxPeriod = nullptr;
// Points at the caller's object, which must outlive the open form; EditAssetPeriod clears it
// before closing.
const CAsset* g_BoxAsset = nullptr;

// Set and cleared as a group, so opening a field undoes all that closing it did.
constexpr unsigned kClosed = FP_FLAG_PROTECT | FP_FLAG_GREYED | FP_FLAG_SKIP;

// Answers null when the period, its collection or the numbered CTAP is absent; callers must test
// for it.
const CCTAP* CTAPOf(const CAccountPeriod* period, int number) {
    if (period == nullptr || period->GetCTAPCollection() == nullptr) return nullptr;
    return period->GetCTAPCollection()->Get(static_cast<CTAPNo>(number));
}

bool EnvironQualifies() {
    return g_CTaxCurrency.account_period != nullptr && g_CTaxCurrency.account_period->QualifiesForEnvironAllow();
}

// The tick lies inside the numeric range but is text, so the loop steps over it: writing a double
// there would overrun its buffer.
void ClearShownFields() {
    for (int n = kTransfer; n <= kAIA; ++n)
        if (n != kTransfer) *static_cast<double*>(g_Fields[n - 1].data) = 0;
    g_AssetPeriodForm.transfer[0] = '\0';
    g_AssetPeriodForm.special[0] = '\0';
}

}  // namespace

// The count must match the size of g_Fields, and the number must match the dialog registered
// above.
fpg_FORM g_AssetPeriodFormTable{"3923", 3923, g_Fields, 13, &ValidateForm};

// Clears what one asset leaves behind, so the next starts afresh; the AIA field flag goes back to
// 1 and not to zero like the figures.
void ResetAssetPeriodScreenState() {
    g_AssetPeriodForm = AssetPeriodFormValues{};
    g_TransferToPoolTotal = 0;
    g_ShownAIA = 0;
    g_ShownAddition = 0;
    g_AIAFieldEnabled = 1;
    g_CountedAIA = 0;
    g_AssetIsMotorGroup = false;
    g_BoxPeriod = nullptr;
    g_BoxAsset = nullptr;
    ForgetFirstCTAPGeneralPool();
}

// A CTAP number outside 1 to 4 counts as 1, which keeps the result usable as an index for the four
// per-CTAP slots of the record.
int ShownCTAPNumber() {
    const int n = static_cast<int>(g_CurrentCTAPData.ctap_no);
    return n >= 1 && n <= 4 ? n : 1;
}

// Without a loaded period the answer is 1, so callers take the path that uses the whole-period
// figures.
int CTAPsOfLoadedPeriod() {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    if (period == nullptr || period->GetCTAPCollection() == nullptr) return 1;
    return period->GetCTAPCollection()->GetNumberOfCTAPs();
}

// Takes a field number, unlike ShowAssetControl, which takes a control id. Numbers outside the
// table are ignored.
void EnableAssetField(int field, bool enabled) {
    if (field < 1 || field > kCTAP) return;
    if (enabled)
        ClearOldFormFieldFlagsAndRedraw(&g_AssetPeriodFormTable, field, kClosed);
    else
        SetOldFormFieldFlagsAndRedraw(&g_AssetPeriodFormTable, field, kClosed);
}

void ShowAssetControl(long controlId, bool shown) {
    if (fp_FORM* form = fpg_formobject(&g_AssetPeriodFormTable)) form->show_field(controlId, shown);
}

void RedisplayAssetField(int field) { disp_field(&g_AssetPeriodFormTable, field); }

// The earliest CTAP that ends on or after the purchase date; -1 when the asset was bought after
// the last one or there is no collection.
int FirstCTAPOfAsset(const CAsset& asset, const CCTAPCollection* ctaps) {
    if (ctaps == nullptr) return -1;
    for (int n = 1; n <= ctaps->GetNumberOfCTAPs(); ++n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        if (ctap != nullptr && ctap->GetEndDate() >= asset.GetPurchase_date()) return n;
    }
    return -1;
}

// Searches backwards for the latest CTAP that starts by the disposal date and does not follow a
// transfer. trans_ctap counts from 0: with 1 stored, CTAP 3 fails because 2 > 1, and CTAP 2 passes
// because 1 <= 1. Answers -1 when none fits.
int LastCTAPOfAsset(const CAsset& asset, const CCTAPCollection* ctaps) {
    if (ctaps == nullptr) return -1;
    const ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    for (int n = ctaps->GetNumberOfCTAPs(); n >= 1; --n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        if (ctap == nullptr) continue;
        const bool held = asset.GetDisposal_date() == 0 || ctap->GetStartDate() <= asset.GetDisposal_date();
        const bool beforeTransfer = r.trans_to_pool != 'Y' || n - 1 <= r.trans_ctap;
        if (held && beforeTransfer) return n;
    }
    return -1;
}

// Each test looks at the requested CTAP, not at an earlier test's replacement, so several messages
// can appear and the last one decides. The result can be -1, which the caller must handle. A CTAP
// that does not exist is handed back as requested, without a message.
int ChooseCTAPForAsset(const CAsset& asset, int requested, const CCTAPCollection* ctaps) {
    int shown = requested;
    const CCTAP* ctap = ctaps != nullptr ? ctaps->Get(static_cast<CTAPNo>(requested)) : nullptr;
    if (ctap == nullptr) return shown;
    if (ctap->GetEndDate() < asset.GetPurchase_date()) {
        wp_messagebox("Assets", "Asset purchased in a future CTAP.");
        shown = FirstCTAPOfAsset(asset, ctaps);
    }
    if (asset.GetDisposal_date() != 0 && asset.GetDisposal_date() < ctap->GetStartDate()) {
        wp_messagebox("Assets", "Asset disposed of in a previous CTAP.");
        shown = LastCTAPOfAsset(asset, ctaps);
    }
    const ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    // trans_ctap counts from 0 and requested from 1: a transfer stored as 0 happened in CTAP 1, so
    // a request for CTAP 2 is refused because 0 < 1.
    if (requested >= 2 && r.trans_to_pool == 'Y' && r.trans_ctap < requested - 1) {
        wp_messagebox("Assets", "Asset transferred to pool in previous CTAP.");
        shown = LastCTAPOfAsset(asset, ctaps);
    }
    return shown;
}

// Opens the fields that suit the CTAP in g_CurrentCTAPData, so that must be set first. The answer
// is false when both the purchase and the disposal fall in the shown CTAP; the special-rate tick
// does not count towards it.
bool SetAlterableAssetFields(CAccountPeriod* /*accountPeriod*/, const CAsset& asset) {
    const CCTAP shown(&g_CurrentCTAPData);
    bool alterable = false;
    // Closed first because the same form serves each CTAP the user picks, and a field opened for
    // the previous one would otherwise stay open.
    EnableAssetField(kWDA, false);
    EnableAssetField(kTransfer, false);
    if (!shown.IsInPeriod(asset.GetDisposal_date())) {
        EnableAssetField(kWDA, true);
        EnableAssetField(kTransfer, true);
        alterable = true;
    }
    // In the CTAP of purchase the addition is the asset's own cost, so it is closed to entry
    // there.
    if (!shown.IsInPeriod(asset.GetPurchase_date())) {
        EnableAssetField(kAddition, true);
        alterable = true;
    } else {
        EnableAssetField(kAddition, false);
    }
    // The special-rate tick: offered only where the special rate can apply to an asset of its own.
    const bool specialOffered = g_CTaxCurrency.period_end.GetDay() >= CDatesDEvu::CA2008LTDStartDate;
    ShowAssetControl(kControlIds[kSpecial], specialOffered);
    EnableAssetField(kSpecial, specialOffered);
    return alterable;
}

// Fills the form from the record for the CTAP in g_CurrentCTAPData. The opening value must be
// known before the balancing figure and the closing value, which are worked out from it.
void ShowAssetPeriodOnForm(CAccountPeriod* accountPeriod, const CAsset& asset) {
    const ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    const int cur = ShownCTAPNumber();
    const int n = CTAPsOfLoadedPeriod();
    AssetPeriodFormValues& v = g_AssetPeriodForm;

    char group[16], number[16];
    std::snprintf(group, sizeof group, "%03u", static_cast<unsigned>(asset.GetGroup()));
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(asset.GetAssetNo()));
    // Group 7, asset 12 shows as 007/12. The limits of three characters a side keep the text
    // within the seven of the category field.
    std::snprintf(v.category, sizeof v.category, "%.3s/%.3s", group, number);
    strncpy2(v.description, asset.GetDesc1().c_str(), sizeof v.description);
    if (MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref)) {
        strncpy2(v.trade, AssetTradeName(asset.GetMultipleTradeID()).c_str(), sizeof v.trade);
    } else {
        v.trade[0] = '\0';
        ShowAssetControl(kControlIds[kTradeName], false);
        ShowAssetControl(kTradeLabel, false);
    }
    // Ticked in the CTAP of the transfer alone; in the others the box stays empty although the
    // record says 'Y'.
    v.transfer[0] = r.trans_ctap == cur - 1 && r.trans_to_pool == 'Y' ? 'Y' : '\0';
    v.transfer[1] = '\0';
    v.special[0] = r.applies_at_ten == 'Y' ? 'Y' : '\0';
    v.special[1] = '\0';
    g_TransferToPoolTotal = 0;

    // With a single CTAP the whole-period fields are the figures; with more, each CTAP has its
    // own.
    v.addition = n == 1 ? r.add_value : GetCTAPAddition(cur);
    v.aia = n == 1 ? r.aia : GetCTAPAIA(cur);
    g_ShownAIA = v.aia;
    g_CountedAIA = v.aia;

    double w = 0.0;
    if (cur == 1) {
        w = r.wdv_bf;
        // CTAP 1 takes the whole-period allowance when no other CTAP follows it, otherwise its own
        // share.
        v.wda = g_CurrentCTAPData.next == nullptr || n == 1 ? r.wda : r.wda_ctap1;
    } else {
        double add = 0, wda = 0, aia = 0;
        // The opening value of a later CTAP is not stored. It is rebuilt from the period's opening
        // value and the totals of the CTAPs before it: for CTAP 3, those of 1 and 2.
        for (int c = 1; c < cur; ++c) {
            add += GetCTAPAddition(c);
            wda += GetCTAPWDA(c);
            aia += GetCTAPAIA(c);
        }
        w = CalculateWDVCarriedForward(r.wdv_bf, add, 0, 0, wda, aia);
        v.wda = GetCTAPWDA(cur);
    }
    const CCTAP shown(&g_CurrentCTAPData);
    // An asset bought in this CTAP has no opening value, and its cost replaces whatever per-CTAP
    // addition was read above.
    if (shown.IsInPeriod(asset.GetPurchase_date())) {
        v.addition = r.add_value;
        v.wdv_bf = 0;
    } else {
        v.wdv_bf = w;
    }
    v.addition = kqround(v.addition, 0, 2);

    if (asset.GetWasAssetDisposedOfInPeriod(shown.GetStartDate(), shown.GetEndDate())) {
        EnableAssetField(kBalancing, false);
        EnableAssetField(kDisposal, false);
        v.disposal = r.disp;
        v.wda = 0;
        v.wdv_cf = 0;
        // A positive result is a charge, a negative one an allowance. With 5,000 brought forward
        // and no addition, proceeds of 6,000 give 1,000 and proceeds of 3,000 give -2,000.
        v.balancing = v.disposal + v.wda - v.wdv_bf - v.addition;
    } else if (r.trans_to_pool == 'Y' && r.trans_ctap == cur - 1) {
        v.disposal = r.disp;
        v.wda = v.wdv_cf = v.balancing = 0;
        for (int f : {kWDA, kWDVCarriedForward, kBalancing, kDisposal}) EnableAssetField(f, false);
        // The pool already holds this value, so the total starts by taking it out. With 1,200
        // transferred it starts at -1,200: storing with the tick still set adds 1,200 back and the
        // pool is left alone, while storing without the tick leaves -1,200 to be removed.
        g_TransferToPoolTotal = -v.disposal;
    } else {
        v.disposal = 0;
        v.balancing = 0;
        v.wdv_cf = CalculateWDVCarriedForward(v.wdv_bf, v.addition, v.disposal, v.balancing, v.wda, v.aia);
    }
    // The AIA is claimed in the CTAP the asset was bought in, unless it carries no AIA.
    const bool aiaOpen = shown.IsInPeriod(asset.GetPurchase_date()) && asset.GetDo_Not_Apply_AIA() != 'Y' &&
                         shown.GetEndDate() >= CDatesDEvu::CA2008LTDStartDate;
    EnableAssetField(kAIA, aiaOpen);
    g_AIAFieldEnabled = aiaOpen ? 1 : 0;
    // The values were written straight into the form's buffers, so the fields must be redrawn to
    // show them. The CTAP box keeps its own line and is left out.
    for (int f = kCategory; f <= kTradeName; ++f) RedisplayAssetField(f);
    g_ShownAddition = v.addition;
    (void)accountPeriod;
}

// Moves the shown CTAP's entries into the record in memory and carries their effect into the later
// CTAPs. It also adds to g_TransferToPoolTotal, so it must run before that total is passed to
// SaveAssetPeriod.
void StoreAssetPeriodFromForm(CAccountPeriod* accountPeriod) {
    ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    const AssetPeriodFormValues& v = g_AssetPeriodForm;
    const int cur = ShownCTAPNumber();
    const int n = CTAPsOfLoadedPeriod();
    if (n == 1) {
        // An addition keyed over an asset bought in the period keeps the asset's own cost.
        if (r.add_flag != 'Y') r.add_value = v.addition;
        r.aia = v.aia;
        // The slots of CTAP 1 mirror the whole-period figures, so code reading either finds the
        // same amount.
        r.aia_ctap1 = r.aia;
        r.add_ctap1 = r.add_value;
    } else {
        SetCTAPAddition(cur, v.addition);
        SetCTAPAIA(cur, v.aia);
    }
    SetCTAPWDA(cur, v.wda);
    if (n > 1) {
        // Each later allowance depends on the value left by the CTAP before it. After a change in
        // CTAP 1 of 3, the closing value of 1 feeds the allowance of 2, and the closing value of 2
        // feeds that of 3. Earlier CTAPs are not touched.
        double w = CalculateWDVCarriedForward(v.wdv_bf, GetCTAPAddition(cur), 0, 0, v.wda, GetCTAPAIA(cur));
        for (int c = cur + 1; c <= n && c <= 4; ++c) {
            const CCTAP* ctap = CTAPOf(accountPeriod, c);
            if (ctap == nullptr) break;
            const bool transferHere = r.trans_to_pool == 'Y' && r.trans_ctap == c - 1;
            // The disposal value counts only in the CTAP where the asset was disposed of or
            // transferred; the others are worked out with 0.
            const double d = ctap->IsInPeriod(ass_rec.disposal_date) || transferHere ? r.disp : 0.0;
            const double wda = GetAssetWDAForCTAP(*ctap, w, GetCTAPAddition(c), d, false,
                                                  AssetRecordIsPatentOrLicence(), g_CTaxCurrency.business_type, 0);
            w = CalculateWDVCarriedForward(w, GetCTAPAddition(c), 0, 0, wda, GetCTAPAIA(c));
            SetCTAPWDA(c, wda);
        }
    }
    // Only the opening value of CTAP 1 is stored, as those of later CTAPs are derived from it.
    if (cur == 1) r.wdv_bf = v.wdv_bf;
    r.wda = r.wda_ctap1 + r.wda_ctap2 + r.wda_ctap3 + r.wda_ctap4;
    const CCTAP shown(&g_CurrentCTAPData);
    if (shown.IsInPeriod(ass_rec.disposal_date)) r.disp = v.disposal;
    if (v.transfer[0] == 'Y') {
        // With environ_friend_flag 'Y' in a qualifying period the transfer is still recorded, but
        // its value is not added to the total for the pools.
        if (!(ass_rec.environ_friend_flag == 'Y' && EnvironQualifies())) g_TransferToPoolTotal += v.disposal;
        r.trans_to_pool = 'Y';
        r.disp_flag = 'Y';
        r.disp = v.disposal;
        r.trans_ctap = cur - 1;
        if (cur == 1) r.wda_ctap2 = r.wda_ctap3 = r.wda_ctap4 = 0;
    } else if (r.trans_to_pool == 'Y' && r.trans_ctap + 1 == cur) {
        // An empty tick cancels the transfer only in the CTAP it belongs to. With trans_ctap 0 and
        // CTAP 2 on screen, 0 + 1 is not 2 and the transfer stands.
        r.disp_flag = 0;
        r.trans_to_pool = ' ';
    }
    r.applies_at_ten = v.special[0] == 'Y' ? 'Y' : 'N';
}

// Adjusts the pool before writing the record, so that a refused adjustment can still be taken out
// of what is stored. The answer tells whether the record was written; a pool failure is reported
// by message and does not make it false.
bool SaveAssetPeriod(double total, std::uint32_t tradeId) {
    ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    if (ass_rec.environ_friend_flag == 'Y' && ass_rec.pooled_flag == 'Y') r.environ_friend = 1;
    // Doubles as the index of the success message: 1 to 3 for the pool that took the value, 0 for
    // no pool and no message, -2 for a failed adjustment.
    int kind = 0;
    if (kqdoubcmp(total, 0.0) != 0) {
        double amounts[3] = {0, 0, 0};
        // An asset whose allowances run at the special rate goes to the special rate pool, whatever its own pool.
        const char pool = r.applies_at_ten == 'Y' ? 'S' : ass_rec.pool_type;
        switch (pool) {
            case 'G': kind = 1; amounts[0] = total; break;
            case 'M': kind = 2; amounts[1] = total; break;
            case 'S': kind = 3; amounts[2] = total; break;
            default: break;
        }
        if (kind != 0 && AdjustPools(g_CTaxCurrency.business_type, g_CTaxCurrency.period_id, tradeId,
                                     &g_CurrentCTAPData, amounts[0], amounts[1], amounts[2]) != 0) {
            // r refers to the global record that the read below overwrites, so the edits are
            // copied first. The edited allowances are then put back, and the four transfer fields
            // are taken from the stored version.
            kind = -2;
            // The pool has not taken the value: the stored record keeps its transfer as it was.
            ASSET_PERIOD_DATA edited = r;
            // The length is bounded because a code that fills the field may have no terminator.
            const std::string chart(r.code, strnlen(r.code, sizeof r.code));
            if (ReadAssetPeriodRecord(chart.c_str(), static_cast<std::uint32_t>(r.period),
                                      static_cast<std::uint32_t>(r.group), static_cast<std::uint32_t>(r.asset_no))) {
                const ASSET_PERIOD_DATA stored = r;
                r = edited;
                r.trans_to_pool = stored.trans_to_pool;
                r.trans_ctap = stored.trans_ctap;
                r.disp_flag = stored.disp_flag;
                r.disp = stored.disp;
            } else {
                r = edited;
            }
        }
    }
    const bool stored = RewriteAssetPeriodRecord() == 0;
    const int messages[] = {0, 434, 435, 544};
    if (kind == -2)
        wp_messagebox(CStringTableDEvu::GetString(208).c_str(), CStringTableDEvu::GetString(436).c_str());
    else if (kind > 0)
        wp_messagebox(CStringTableDEvu::GetString(208).c_str(), CStringTableDEvu::GetString(messages[kind]).c_str());
    const G_CURRENCY& client = g_CTaxCurrency;
    CTaxBusinessObjectBroker::Event(6, client.client_ref, client.chart_code, client.period_id);
    wp_display(stored ? "Asset details updated" : "The asset details could not be stored.");
    return stored;
}

// Runs when a line is chosen in the CTAP box, and does nothing until EditAssetPeriod has set the
// period and asset.
long ChangeAssetPeriodCTAP(int /*field*/, int event) {
    if (event != FP_EXIT_CHOICE || g_BoxPeriod == nullptr || g_BoxAsset == nullptr) return 0;
    const int requested = g_AssetPeriodForm.ctap_line + 1;
    // Must come before g_CurrentCTAPData changes: the store files the entries under the CTAP it
    // names, and the redisplay overwrites them.
    StoreAssetPeriodFromForm(g_BoxPeriod);
    const CCTAPCollection* ctaps = g_BoxPeriod->GetCTAPCollection();
    int shown = ChooseCTAPForAsset(*g_BoxAsset, requested, ctaps);
    // No CTAP suits the asset, so the form stays on the one already shown.
    if (shown < 1) shown = ShownCTAPNumber();
    if (shown != requested) {
        // The box counts lines from 0 and CTAPs from 1; it is moved so that it names the CTAP
        // really shown.
        g_AssetPeriodForm.ctap_line = shown - 1;
        RedisplayAssetField(kCTAP);
    }
    const CCTAP* ctap = CTAPOf(g_BoxPeriod, shown);
    if (ctap == nullptr || ctap->GetCTAXResult() == nullptr) return 0;
    g_CurrentCTAPData = *ctap->GetCTAXResult();
    ClearShownFields();
    (void)SetAlterableAssetFields(g_BoxPeriod, *g_BoxAsset);
    ShowAssetPeriodOnForm(g_BoxPeriod, *g_BoxAsset);
    return 0;
}

// Runs the form for one asset from opening to closing. The asset's period record must already be
// in g_AssetPeriodRecord; if the form cannot be opened, nothing but the form values has changed.
void EditAssetPeriod(CAccountPeriod* accountPeriod, const CAsset& asset) {
    g_AssetPeriodForm = AssetPeriodFormValues{};
    const int cur = ShownCTAPNumber();
    if (open_form(&g_AssetPeriodFormTable) != 0) return;
    g_CurrentCTAPCode = static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(cur), false));
    if (fp_FORM* form = fpg_formobject(&g_AssetPeriodFormTable))
        if (auto* box = dynamic_cast<fp_COMBO_FIELD*>(form->find_field(kControlIds[kCTAP]))) {
            FillCTAPPeriodCombo(g_CurrentCTAPCode, *box);
            g_AssetPeriodForm.ctap_line = cur - 1;
            box->set_index(cur - 1);
        }
    // With one CTAP there is nothing to choose, so the box is protected.
    if (CTAPsOfLoadedPeriod() == 1) SetOldFormFieldFlags(&g_AssetPeriodFormTable, kCTAP, FP_FLAG_PROTECT);
    g_BoxPeriod = accountPeriod;
    g_BoxAsset = &asset;
    g_AssetIsMotorGroup = IsMotorAssetCategory(static_cast<long>(asset.GetGroup()));
    ClearShownFields();
    const bool alterable = SetAlterableAssetFields(accountPeriod, asset);
    ShowAssetPeriodOnForm(accountPeriod, asset);
    const bool canWrite = write_access();
    // Without write access the form still opens for viewing, with no warning, and confirming it
    // stores nothing.
    if (canWrite && !alterable) {
        wp_messagebox("Warning", "There are no fields which can be altered");
    } else {
        // Taken before the user can touch the transfer tick, so that leaving without a save has a
        // block to go back to.
        KeepFirstCTAPGeneralPool();
        const bool confirmed = ProcessOldForm(&g_AssetPeriodFormTable, 0, 0) != 0;
        if (confirmed && canWrite) {
            StoreAssetPeriodFromForm(accountPeriod);
            (void)SaveAssetPeriod(g_TransferToPoolTotal, asset.GetMultipleTradeID());  // it reported a failure
            g_PoolsRecalculated = 1;
            if (g_AssetPeriodRecord.trans_to_pool == 'Y')
                wp_display("The pool additions have been changed by the transfer: check the pools.");
        } else {
            // Nothing is stored: the main pool block the transfer tick changed is put back.
            RestoreFirstCTAPGeneralPool();
        }
    }
    // Both point at objects of the caller, so they must not remain set after the return.
    g_BoxPeriod = nullptr;
    g_BoxAsset = nullptr;
    close_form(&g_AssetPeriodFormTable);
}
