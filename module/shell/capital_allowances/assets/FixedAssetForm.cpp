#include "screens/capital_allowances/assets/FixedAssetForm.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "btba/btba010.h"
#include "busobjects/CapitalAllowancesCalculation.h"
#include "bustax/assetfiles.h"
#include "cardatabase/CarDatabase.h"
#include "computation/capital_allowances/assets/AssetGroupChangeValidation.h"
#include "computation/capital_allowances/assets/AssetPeriodFile.h"
#include "bustaxdialogs/MultipleTradesComboBox.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/SpecialRateFirstYear.h"
#include "forms/FormHelper.h"
#include "records/client/AccountDescriptionHelper.h"
#include "records/capital_allowances/AssetRecords.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "outputs/computation_report/TodayDate.h"
#include "recordstore/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "shell/OldFormHelpers.h"
#include "taxdata/CO2Limits.h"
#include "taxdata/CapitalAllowanceRates.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

using namespace fixedassetform;

FixedAssetFormValues g_FixedAssetForm{};

namespace {

// Whether the energy-saving tick is offered for the purchase keyed (below).
bool EnvironOffered();

constexpr long kControls[kFields + 1] = {0,     10030, 10001, 10031, 10003, 10005, 10006, 10008, 10010, 10012, 10014,
                                         10016, 10018, 10020, 10023, 10022, 10021, 10024, 10029, 10025, 10027, 10026,
                                         10028, 10041, 10042, 10043, 10044, 50257, 1003,  1240,  1241,  50258};
constexpr unsigned kClosed = FP_FLAG_PROTECT | FP_FLAG_GREYED | FP_FLAG_SKIP;

// Form state while it is open.
bool g_Adding = false;
int g_LegislationType = 0;
double g_SavedInitialWDV = 0;
long g_SavedWDAStart = 0;
bool g_FirstPurchaseStepDone = false;  // the adding mode's first pass of the purchase-date steps
long g_LastCategory = 0;               // the last category accepted
bool g_GroupChangeAllowed = true;      // the category of the asset being changed may be changed
// The trade choice box (made each time the form opens, destroyed when it closes) and its combo's chosen line.
std::unique_ptr<MultipleTradesComboBox> g_TradeBox;
int g_TradeChoice = -1;
// The asset as read and the form as it stood once opened for a change: what the form does not show of the asset
// (a car's pool treated on its own, flags it has no tick for, a WDA start it offered in place of none) is kept when
// what it shows is confirmed unchanged.
bool g_Loaded = false;
ASSET_MAIN_DATA g_LoadedAsset{};
FixedAssetFormValues g_LoadedForm{};
// The additional flags the form has ticks for (FlagsFromTicks); the others are kept as they are.
constexpr std::uint32_t kTickedFlags = 1 | 2 | 32 | 64 | 128 | 256;
constexpr long kTradeLabel = 10045;
constexpr long kTradeCombo = 10047;
constexpr long kCarDetailsBox = 10037;

using Orba::Tax::Wrappers::CarDatabaseForm;
using Orba::Tax::Wrappers::VehicleFuelTypes;

long ToControl(long field) { return field > 0 && field <= kFields ? kControls[field] : field; }

long ExitPurchaseDate(int field, int reason);
long ExitDisposalDate(int field, int reason);
long ExitCategory(int field, int reason);
long ExitMoney(int field, int reason);
long EnterInitialWDV(int field, int reason);
long EnterWDAStart(int field, int reason);
long ExitWDAStart(int field, int reason);
long ExitMakeModel(int field, int reason);
long ExitFuel(int field, int reason);
template <long (*Exit)(int, int)>
long Wrapped(int field, int reason) { return ToControl(Exit(field, reason)); }
long Validate() { return ToControl(ValidateAssetForm()); }

fpg_FIELD MakeTick(int n) {
    return {1, FPT_TICK, 0, nullptr, &Wrapped<ExitClaimTick>, nullptr, g_FixedAssetForm.ticks[n], kControls[n]};
}

fpg_FIELD g_Fields[kFields + 1] = {
    {73, FPT_TEXT, 0x40801, nullptr, nullptr, nullptr, g_FixedAssetForm.title, kControls[kTitle]},
    // A category and an asset number run to six digits, as the register's records and the practice file keep them.
    {6, FPT_INTEGER, 0x408, nullptr, &Wrapped<ExitCategory>, nullptr, &g_FixedAssetForm.category,
     kControls[kCategory]},
    {30, FPT_TEXT, 0x801, nullptr, nullptr, nullptr, g_FixedAssetForm.category_text, kControls[kCategoryText]},
    {6, FPT_INTEGER, 0xC09, nullptr, nullptr, nullptr, &g_FixedAssetForm.number, kControls[kNumber]},
    {50, FPT_TEXT, 0, nullptr, nullptr, nullptr, g_FixedAssetForm.desc1, kControls[kDesc1]},
    {50, FPT_TEXT, 0, nullptr, nullptr, nullptr, g_FixedAssetForm.desc2, kControls[kDesc2]},
    {15, FPT_MONEY, 0x428 | FP_FLAG_NO_NEGATIVES, nullptr, &Wrapped<ExitMoney>, nullptr, &g_FixedAssetForm.price,
     kControls[kPrice]},
    {15, FPT_MONEY, 0x428 | FP_FLAG_NO_NEGATIVES, &EnterInitialWDV, &Wrapped<ExitMoney>, nullptr,
     &g_FixedAssetForm.initial_wdv, kControls[kInitialWDV]},
    {10, FPT_DATE, 0x800, nullptr, &Wrapped<ExitPurchaseDate>, nullptr, &g_FixedAssetForm.purchase_date,
     kControls[kPurchaseDate]},
    {10, FPT_DATE, 0x8, &EnterWDAStart, &Wrapped<ExitWDAStart>, nullptr, &g_FixedAssetForm.wda_start,
     kControls[kWDAStart]},
    {10, FPT_DATE, 0x800, nullptr, &Wrapped<ExitDisposalDate>, nullptr, &g_FixedAssetForm.disposal_date,
     kControls[kDisposalDate]},
    {15, FPT_MONEY, 0x429, nullptr, nullptr, nullptr, &g_FixedAssetForm.supplementary, kControls[kSupplementary]},
    {15, FPT_MONEY, 0x428 | FP_FLAG_NO_NEGATIVES, nullptr, &Wrapped<ExitMoney>, nullptr, &g_FixedAssetForm.proceeds,
     kControls[kProceeds]},
    MakeTick(14), MakeTick(15), MakeTick(16), MakeTick(17), MakeTick(18), MakeTick(19), MakeTick(20), MakeTick(21),
    MakeTick(22),
    {127, FPT_TEXT, 0x409, nullptr, &Wrapped<ExitMakeModel>, nullptr, g_FixedAssetForm.make_model,
     kControls[kMakeModel]},
    {30, FPT_TEXT, 0x409, nullptr, &Wrapped<ExitFuel>, nullptr, g_FixedAssetForm.fuel, kControls[kFuel]},
    {11, FPT_TEXT, 0x409, nullptr, &Wrapped<ExitCO2Field>, nullptr, g_FixedAssetForm.co2, kControls[kCO2]},
    MakeTick(26), MakeTick(27), MakeTick(28), MakeTick(29), MakeTick(30), MakeTick(31),
    // The trade combo, driven by the trade choice box; after the numbered fields.
    {40, FPT_LIST, 0, nullptr, nullptr, nullptr, &g_TradeChoice, kTradeCombo},
};

const fp_DIALOG_REGISTRATION kAssetDialog{
    {3728,
     "Assets",
     {{kControls[kTitle], "Add new asset details", fp_CONTROL_KIND::Static},
      {kControls[kCategory], "Asset category"},
      {kControls[kCategoryText], "Category description"},
      {kControls[kNumber], "Asset number"},
      {kControls[kDesc1], "De&scription"},
      {kControls[kDesc2], "Description line 2"},
      {kControls[kPrice], "P&urchase price"},
      {kControls[kInitialWDV], "&Initial WDV"},
      {kControls[kPurchaseDate], "Da&te of purchase"},
      {kControls[kWDAStart], "&WDA start date"},
      {kControls[kDisposalDate], "&Date of disposal"},
      {kControls[kSupplementary], "Supplementary additions"},
      {kControls[kProceeds], "P&roceeds of disposal"},
      {kControls[kGeneralPool], "Include in &general pool"},
      {kControls[kExpensiveCar], "Expensive &motor vehicle restriction"},
      {kControls[kExclude], "&Exclude from capital allowances"},
      {kControls[kNoFYA], "&No FYA"},
      {kControls[kFYA100], "Qua&lifies for 100% FYA including low emission cars"},
      {kControls[kLeased], "Leased"},
      {kControls[kEnviron], "&Qualifies as energy saving or environmentally beneficial"},
      {kControls[kSpecialPool], "Include in special rate pool"},
      {kControls[kNoAIA], "Do not apply &AIA"},
      {kCarDetailsBox, "Car Details", fp_CONTROL_KIND::Group},
      {kControls[kMakeModel], "Make/Model"},
      {kControls[kFuel], "Fuel Type"},
      {kControls[kCO2], "Carbon dioxide (CO2) emissions"},
      {kControls[kCarRulesOff], "Motor car rules do not apply (Post April 2009)"},
      {kControls[kZeroGoodsVehicle], "Zero emissions goods vehicle"},
      {kControls[kEnterpriseZone], "Enterprise Zones"},
      {kControls[kChargePoint], "Qualifies for Electric charge-&point allowance"},
      {kControls[kResearch], "Qualifies as a Research and Development allowance"},
      {kControls[kZeroCar], "Zero emissions cars"},
      {kTradeLabel, "Trade name", fp_CONTROL_KIND::Static},
      {kTradeCombo, "Trade name"}}}};

// Copies text into a bounded field, cut at a character boundary.
void CopyText(char* out, std::size_t size, const char* text) {
    std::size_t n = strnlen(text, size - 1);
    while (n > 0 && n < std::strlen(text) && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

void Enable(int field, bool on) {
    if (on)
        ClearOldFormFieldFlagsAndRedraw(&g_FixedAssetFormTable, field, kClosed);
    else
        SetOldFormFieldFlagsAndRedraw(&g_FixedAssetFormTable, field, kClosed);
}
void ClearAndDisable(int field) {
    SetAssetTick(field, false);
    Enable(field, false);
}
void Show(int field) { disp_field(&g_FixedAssetFormTable, field); }

bool AnyTicked(std::initializer_list<int> fields) {
    for (int f : fields)
        if (AssetTick(f)) return true;
    return false;
}

// A tick follows its rule: cleared and disabled when one of `blockers` is ticked or `condition` fails.
void Rule(int field, std::initializer_list<int> blockers, bool condition = true) {
    if (AnyTicked(blockers) || !condition)
        ClearAndDisable(field);
    else
        Enable(field, true);
}

bool CO2IsZeroOrEmpty() {
    double value = 0;
    return !CO2TextValue(g_FixedAssetForm.co2, "", &value) || value == 0;
}

long Purchase() { return g_FixedAssetForm.purchase_date; }

void RuleOf16() { Rule(kExclude, {15, 14, 21, 22, 17, 20, 18, 26, 27, 28, 30}); }
void RuleOf27() {
    Rule(kZeroGoodsVehicle, {16, 17, 18, 20, 28, 29, 30},
         Purchase() >= CDatesDEvu::CA2010LTDStartDate &&
             Purchase() <= CDatesDEvu::CAZeroEmissionsGoodsVehicleEndDate && CO2IsZeroOrEmpty());
}
void Appearance(int field, bool shown);
// The zero-emission cars' tick is on the form only for a purchase under that allowance.
void RuleOf31() {
    Appearance(kZeroCar, ZeroEmissionsCarsApplies(static_cast<std::int32_t>(Purchase())));
    Rule(kZeroCar, {16, 17, 18, 20, 28, 29, 30}, CO2IsZeroOrEmpty());
}
void RuleOf28() {
    Rule(kEnterpriseZone, {16, 17, 18, 20, 27, 29, 30},
         g_FixedAssetForm.category == 523 && Purchase() >= CDatesDEvu::CAEnterpriseZonesStartDate);
}
void RuleOf22() {
    if (AnyTicked({16, 15})) {
        ClearAndDisable(kNoAIA);
    } else if (AnyTicked({20, 18, 27, 29, 30, 31})) {
        SetAssetTick(kNoAIA, true);
        Enable(kNoAIA, false);
    } else {
        Enable(kNoAIA, true);
    }
}

std::uint32_t FlagsFromTicks() {
    std::uint32_t flags = 0;
    if (AssetTick(kCarRulesOff)) flags |= 1;
    if (AssetTick(kZeroGoodsVehicle)) flags |= 2;
    if (AssetTick(kEnterpriseZone)) flags |= 32;
    if (AssetTick(kChargePoint)) flags |= 64;
    if (AssetTick(kResearch)) flags |= 128;
    if (AssetTick(kZeroCar)) flags |= 256;
    return flags;
}

void WorkOutLegislationType() {
    g_LegislationType = FixedAssetLegislationType(g_CTaxCurrency.business_type, Purchase(),
                                                  IsMotorAssetCategory(g_FixedAssetForm.category), FlagsFromTicks());
}

bool CarRules() { return g_LegislationType == 1 || g_LegislationType == 2; }

void CategoryDescription() {
    const std::string text =
        AssetCategoryDescription(g_FixedAssetForm.category, 0, sizeof g_FixedAssetForm.category_text);
    CopyText(g_FixedAssetForm.category_text, sizeof g_FixedAssetForm.category_text, text.empty() ? " " : text.c_str());
}

void ExpensiveCarDefault() {
    bool on = false;
    if (g_LegislationType < 1 || g_LegislationType > 4)
        on = Purchase() != 0 && IsMotorAssetCategory(g_FixedAssetForm.category);
    SetAssetTick(kExpensiveCar, on);
    Show(kExpensiveCar);
    RefreshClaimFields();
}

bool Version2() { return g_CTaxCurrency.version2 == 1; }

// Appearances. A tick is shown (1) or taken off the form (2) where it does not apply at the purchase date or the
// period's end; greyed (4) where the legislation type gives it no use, and back in use (8). The car details' group
// is in use (8) for a car under the CO2 rules and greyed (16) for any other asset.
void Appearance(int field, bool shown) {
    if (fp_FORM* form = fpg_formobject(&g_FixedAssetFormTable))
        if (fp_FIELD* f = form->find_field(kControls[field])) f->show(shown);
}
void Greyed(int field, bool greyed) { Enable(field, !greyed); }
void CarDetailsInUse(bool inUse) {
    if (fp_FORM* form = fpg_formobject(&g_FixedAssetFormTable))
        if (HWND box = GetDlgItem(form->window(), static_cast<int>(kCarDetailsBox)); box != nullptr)
            (void)EnableWindow(box, inUse ? TRUE : FALSE);
}
void ExpensiveCarCaption() {
    if (fp_FORM* form = fpg_formobject(&g_FixedAssetFormTable))
        form->set_control_text(kControls[kExpensiveCar], "Expensive &motor vehicle restriction");
}

// The trade combo is closed to a purchase before the accounting period.
void TradeBoxByPurchaseDate() {
    if (g_TradeBox)
        g_TradeBox->Enable(!(Purchase() > 0 && Purchase() < g_CTaxCurrency.period_start.GetDay()));
}

// Ticks 21 and 22 do not apply to a purchase before the special-rate pool and the AIA began; the rule of 31.
void PurchaseDateAppearances() {
    const bool before = Purchase() > 0 && Purchase() < CDatesDEvu::CA2008LTDStartDate;
    for (int f : {kSpecialPool, kNoAIA}) {
        Appearance(f, !before);
        if (before) SetAssetTick(f, false);
    }
    TradeBoxByPurchaseDate();
    RuleOf31();
}

// The first pass of the purchase-date steps while adding: the first-year ticks from the record, then what the
// business's size allows at the purchase date (small businesses' 100% FYA on information and communication
// technology from `StartDate` to the day before `IT100FYAEnd`; the energy-saving 100% FYA for every size from
// `LgeCoStartDate`).
void FirstPurchaseDateStep() {
    const long p = Purchase();
    Enable(kNoFYA, true);
    Enable(kFYA100, true);
    SetAssetTick(kNoFYA, ass_rec.no_fya_flag == 'Y');
    SetAssetTick(kFYA100, ass_rec.fya100_flag == 'Y');
    const int size = readBusinessSizeForClientAndDate(g_CTaxCurrency.client_no, p);
    const long category = g_FixedAssetForm.category;
    if (size == 2 || size == 3) {
        if (p < CDatesDEvu::LgeCoStartDate) ClearAndDisable(kFYA100);
    } else if (size == 1) {
        if (p < CDatesDEvu::StartDate)
            ClearAndDisable(kFYA100);
        else if (p < CDatesDEvu::IT100FYAEnd &&
                 (Version2() ? category == 526 : (category == 137 || category == 142)))
            SetAssetTick(kFYA100, true);
    }
    g_FirstPurchaseStepDone = true;
}

long ExitPurchaseDate(int field, int) {
    if (Purchase() == 0) return 0;
    long result = 0;
    if (field == kPurchaseDate && g_Adding && g_TodayDate > 0 && Purchase() > g_TodayDate) {
        wp_display("Purchase date cannot be after today");
        result = kPurchaseDate;
    }
    if (g_Adding && !g_FirstPurchaseStepDone) FirstPurchaseDateStep();
    PurchaseDateAppearances();
    WorkOutLegislationType();
    if (g_LegislationType == 0 && g_Adding && Purchase() < CDatesDEvu::CA2009LTDStartDate) {
        SetAssetTick(kExpensiveCar, IsMotorAssetCategory(g_FixedAssetForm.category));
        Show(kExpensiveCar);
    }
    ApplyLegislationType();
    return result;
}

long ExitDisposalDate(int, int) {
    const long d = g_FixedAssetForm.disposal_date;
    if (d == 0) return 0;
    if (d < Purchase()) {
        wp_display("Disposal cannot be before purchase");
        return kDisposalDate;
    }
    if (g_TodayDate > 0 && d > g_TodayDate) {
        wp_display("Date of disposal cannot be after today");
        return kDisposalDate;
    }
    return 0;
}

// Whether the category may be given: one of the client's category table. A chart that maps no asset category (an
// empty table) takes any category the register keeps (1 to 999999), so that its register can still be kept.
bool IsAssetCategory(long category) {
    const std::vector<AssetCategoryRow> table = AssetCategoryTable();
    if (table.empty()) return category > 0 && category <= 999999;
    return FindCategoryRow(table, category, true) >= 0;
}

long ExitCategory(int, int reason) {
    FixedAssetFormValues& v = g_FixedAssetForm;
    long result = 0;
    if (reason == 4) {
        if (g_Adding || g_GroupChangeAllowed) {
            const long chosen = SelectCategory(v.category);
            if (chosen != -1) {
                v.category = chosen;
                CategoryDescription();
                Show(kCategory);
                Show(kCategoryText);
            }
        }
    } else {
        fp_prsv_key_help(0);
        v.category_text[0] = '\0';
        if (v.category <= 0) {
            wp_messagebox(CStringTableDEvu::GetString(143).c_str(), "Asset category must be specified.");
            result = kCategory;
        } else if (!IsAssetCategory(v.category)) {
            wp_messagebox(CStringTableDEvu::GetString(143).c_str(), "Not an asset category.");
            result = kCategory;
        } else {
            CategoryDescription();
            if (v.category != g_LastCategory) {
                g_LastCategory = v.category;
                ExpensiveCarDefault();
            }
        }
        Show(kCategoryText);
    }
    WorkOutLegislationType();
    ApplyLegislationType();
    return result;
}

long ExitMakeModel(int field, int reason) {
    if (reason != 4) return 0;
    CarDatabaseForm database;
    (void)database.TrySelect(g_FixedAssetForm.make_model);  // no match: nothing pre-selected
    if (!database.ShowDialog()) return field;
    CopyText(g_FixedAssetForm.make_model, sizeof g_FixedAssetForm.make_model,
             (database.GetSelectedMake() + ", " + database.GetSelectedModel()).c_str());
    Show(kMakeModel);
    ass_rec.fuel_type = static_cast<std::uint32_t>(database.GetFuelType());
    CopyText(g_FixedAssetForm.fuel, sizeof g_FixedAssetForm.fuel,
             CarDatabaseForm::GetFuelTypeName(database.GetFuelType()).c_str());
    Show(kFuel);
    const auto* vehicle = database.GetSelectedVehicle();
    CopyText(g_FixedAssetForm.co2, sizeof g_FixedAssetForm.co2,
             CO2EmissionToString(vehicle != nullptr ? vehicle->GetCO2() : -1).c_str());
    Show(kCO2);
    (void)ExitCO2Field(kCO2, 0);
    return 0;
}

long ExitFuel(int field, int reason) {
    if (reason != 4) return 0;
    VehicleFuelTypes fuels;
    if (fuels.ShowDialog()) {
        int id = 0;
        CopyText(g_FixedAssetForm.fuel, sizeof g_FixedAssetForm.fuel, fuels.GetSelectedFuel(&id).c_str());
        ass_rec.fuel_type = static_cast<std::uint32_t>(id);
        Show(kFuel);
    }
    return field;
}

long ExitMoney(int field, int) {
    const double v = field == kPrice ? g_FixedAssetForm.price
                     : field == kInitialWDV ? g_FixedAssetForm.initial_wdv : g_FixedAssetForm.proceeds;
    if (v >= 0) {
        if (field == kPrice) ass_rec.price = v;
        if (field == kInitialWDV) g_SavedInitialWDV = v;
        return 0;
    }
    wp_display(field == kPrice ? "Purchase price cannot be negative"
               : field == kInitialWDV ? "Initial WDV cannot be negative" : "Disposal value cannot be negative");
    return field;
}

long EnterInitialWDV(int, int) {
    if (g_FixedAssetForm.initial_wdv == 0) {
        g_FixedAssetForm.initial_wdv = g_FixedAssetForm.price;
        Show(kInitialWDV);
    }
    return 0;
}

long EnterWDAStart(int, int) {
    const G_CURRENCY& c = g_CTaxCurrency;
    if (g_FixedAssetForm.wda_start != 0 || Purchase() == 0) return 0;
    const long start = c.period_start.GetDay();
    const long end = c.period_end.GetDay();
    // The start of the purchase's CTAP, or of the period for a purchase after it; else the purchase date.
    long wda = Purchase();
    if (Purchase() >= start && Purchase() <= end && c.account_period != nullptr &&
        c.account_period->GetCTAPCollection() != nullptr) {
        const CCTAPCollection* ctaps = c.account_period->GetCTAPCollection();
        for (int n = 1; n <= ctaps->GetNumberOfCTAPs(); ++n)
            if (const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n)); ctap != nullptr && ctap->IsInPeriod(Purchase()))
                wda = ctap->GetStartDate();
    } else if (Purchase() > start) {
        wda = start;
    }
    g_FixedAssetForm.wda_start = wda;
    Show(kWDAStart);
    return 0;
}

long ExitWDAStart(int, int) {
    g_SavedWDAStart = g_FixedAssetForm.wda_start;
    RefreshClaimFields();
    return 0;
}

}  // namespace

fpg_FORM g_FixedAssetFormTable{"3728", 3728, g_Fields, kFields + 1, &Validate};

void ResetFixedAssetFormState() {
    g_FixedAssetForm = FixedAssetFormValues{};
    g_Adding = false;
    g_Loaded = false;
    g_LegislationType = 0;
    g_SavedInitialWDV = 0;
    g_SavedWDAStart = 0;
    g_FirstPurchaseStepDone = false;
    g_LastCategory = 0;
    g_GroupChangeAllowed = true;
    g_TradeBox.reset();
    g_TradeChoice = -1;
}

bool AssetTick(int field) {
    return field > 0 && field <= kFields && g_FixedAssetForm.ticks[field][0] == 'Y';
}

void SetAssetTick(int field, bool on) {
    if (field < 1 || field > kFields) return;
    g_FixedAssetForm.ticks[field][0] = on ? 'Y' : 'N';
    g_FixedAssetForm.ticks[field][1] = '\0';
    if (fpg_formobject(&g_FixedAssetFormTable) != nullptr) Show(field);
}

bool CO2TextValue(const char* text, const char* unknown, double* value) {
    *value = 0;
    std::string t(text);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    if (t.empty()) return false;
    if (unknown != nullptr && *unknown != '\0' && t == unknown) {
        *value = -1;
        return true;
    }
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == nullptr || *end != '\0') return false;
    *value = v;
    return true;
}

std::string CO2EmissionToString(double co2) {
    if (co2 < 0) return "Unknown";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", co2);
    return text;
}

void RefreshClaimFields() {
    RuleOf16();
    // The expensive-car restriction: only while the old car rules still reach the asset's allowances.
    if (g_FixedAssetForm.wda_start < CBusinessTaxLegislationDates::GetDate(52))
        Rule(kExpensiveCar, {16, 21, 22, 17, 20, 18, 26, 27, 30});
    else
        ClearAndDisable(kExpensiveCar);
    Rule(kGeneralPool, {16, 21});
    // Before the AIA's rule, which a ticked energy-saving asset locks: a tick the purchase date rules out goes first.
    if (!EnvironOffered()) ClearAndDisable(kEnviron);
    if (g_CTaxCurrency.period_end.GetDay() < CBusinessTaxLegislationDates::GetDate(34)) {
        Enable(kNoAIA, false);
        Enable(kSpecialPool, false);
    } else {
        Rule(kSpecialPool, {16, 15, 14, 17, 18, 27});
        RuleOf22();
    }
    const long p = Purchase();
    // A car under the CO2 rules keeps the tick too: a second-hand car takes no first-year allowance however low its
    // emissions (CAA 2001 s.45D), and goes to the main pool.
    Rule(kNoFYA, {16, 15, 21, 20, 18, 27, 28, 29, 30},
         p < CDatesDEvu::CA2008LTDStartDate ||
             (p >= CDatesDEvu::CA2009LTDStartDate && p <= CDatesDEvu::CA2009LTDEndDate) || CarRules());
    Rule(kEnviron, {16, 15, 17, 18, 27, 29, 30, 28, 31}, EnvironOffered());
    Rule(kFYA100, {16, 15, 21, 17, 20, 27, 29, 30, 28}, !ZeroEmissionsCarsApplies(static_cast<std::int32_t>(p)));
    RuleOf27();
    RuleOf31();
    RuleOf28();
    Rule(kChargePoint, {16, 17, 18, 20, 28, 27, 30},
         p != 0 && p >= CBusinessTaxLegislationDates::GetDate(135) && !AssetTick(kZeroCar));
    Rule(kResearch, {16, 17, 18, 20, 28, 29, 27, 31});
}

namespace {

// A car's asset type by the CO2 field (a value not known counts as above every limit): 0 when the field holds no
// number. The field is first rounded to a whole number when `rewrite` is set.
int CO2AssetTypeFlag(bool rewrite) {
    double co2 = 0;
    if (!CO2TextValue(g_FixedAssetForm.co2, "Unknown", &co2)) return 0;
    co2 = std::round(co2);
    if (rewrite) {
        CopyText(g_FixedAssetForm.co2, sizeof g_FixedAssetForm.co2, CO2EmissionToString(co2).c_str());
        Show(kCO2);
    }
    if (co2 < 0) return kCO2SpecialRate;
    return CCO2Limits::ForDate(g_CTaxCurrency.business_type, static_cast<std::int32_t>(Purchase()))
        .GetAssetTypeFlag(static_cast<int>(co2));
}

// The pool ticks a motor-group asset's emissions leave open: the general pool always, the special-rate pool too
// for a car within the upper limit; both while the car rules do not apply.
void ApplyCO2ToPoolFields() {
    if (!IsMotorAssetCategory(g_FixedAssetForm.category)) return;
    if (AssetTick(kCarRulesOff)) {
        Enable(kGeneralPool, true);
        Enable(kSpecialPool, true);
        return;
    }
    const int flag = CO2AssetTypeFlag(false);
    if (flag != kCO2SpecialRate && flag != kCO2MainPool && flag != kCO2FirstYear) return;
    for (int f : {kFYA100, kGeneralPool, kSpecialPool}) Show(f);
    Enable(kGeneralPool, true);
    if (flag == kCO2MainPool) Enable(kSpecialPool, true);
}

}  // namespace

void ApplyLegislationType() {
    if (CarRules()) {
        // A car under the CO2 rules: its details decide the pool.
        if (!AssetTick(kCarRulesOff)) {
            CarDetailsInUse(true);
            for (int f : {kMakeModel, kFuel, kCO2}) Enable(f, true);
        }
        const bool excluded = AssetTick(kExclude);
        Enable(kCarRulesOff, !excluded);
        for (int f : {kSpecialPool, kFYA100, kGeneralPool, kChargePoint}) Greyed(f, excluded);
        for (int f : {kExpensiveCar, kNoFYA, kEnviron, kNoAIA}) Greyed(f, true);
        ClearAndDisable(kExpensiveCar);
        RuleOf27();
        RuleOf31();
        const auto untick = [](std::initializer_list<int> fields) {
            for (int f : fields) {
                SetAssetTick(f, false);
                Greyed(f, true);
            }
        };
        if (AssetTick(kZeroGoodsVehicle)) {
            untick({kExclude, kSpecialPool, kNoFYA, kFYA100});
            if (!IsMotorAssetCategory(g_FixedAssetForm.category)) untick({kCarRulesOff});
            untick({kEnviron, kExpensiveCar, kChargePoint, kResearch});
        }
        RuleOf28();
        if (AssetTick(kEnterpriseZone))
            untick({kExclude, kSpecialPool, kNoFYA, kFYA100, kCarRulesOff, kEnviron, kExpensiveCar});
        RuleOf16();
    } else {
        CarDetailsInUse(false);
        for (int f : {kMakeModel, kFuel, kCO2}) Enable(f, false);
        ExpensiveCarCaption();
        if (g_LegislationType == 3 || g_LegislationType == 4) {
            // A motor-group asset outside the car rules.
            Enable(kExpensiveCar, false);
            Enable(kCarRulesOff, !AssetTick(kExclude));
            SetAssetTick(kNoAIA, false);
            RefreshClaimFields();
        } else {
            Enable(kCarRulesOff, false);
        }
    }
    if (AssetTick(kExclude)) {
        for (int f : {kMakeModel, kFuel, kCO2}) Enable(f, false);
        // The values keyed are kept for an inclusion; a second pass while excluded keeps them too.
        if (g_FixedAssetForm.initial_wdv != 0 || g_FixedAssetForm.wda_start != 0) {
            g_SavedInitialWDV = g_FixedAssetForm.initial_wdv;
            g_SavedWDAStart = g_FixedAssetForm.wda_start;
        }
        g_FixedAssetForm.initial_wdv = 0;
        g_FixedAssetForm.wda_start = 0;
        Enable(kInitialWDV, false);
        Enable(kWDAStart, false);
    } else {
        Enable(kInitialWDV, true);
        Enable(kWDAStart, true);
        g_FixedAssetForm.initial_wdv = g_SavedInitialWDV;
        g_FixedAssetForm.wda_start = g_SavedWDAStart;
    }
    Show(kInitialWDV);
    Show(kWDAStart);
    RefreshClaimFields();
    ApplyCO2ToPoolFields();
    RuleOf31();
}

long ExitCO2Field(int, int reason) {
    if (reason == 100) return 0;
    if (reason != 0) return kCO2;
    int flag = CO2AssetTypeFlag(true);
    // A second-hand car within the first-year limit takes no first-year allowance: it is a car of the main pool.
    if (flag == kCO2FirstYear && AssetTick(kNoFYA)) flag = kCO2MainPool;
    if (flag == kCO2SpecialRate) {
        SetAssetTick(kFYA100, false);
        SetAssetTick(kGeneralPool, false);
        SetAssetTick(kSpecialPool, true);
        (void)ExitClaimTick(kSpecialPool, 0);
    } else if (flag == kCO2FirstYear) {
        if (ZeroEmissionsCarsApplies(static_cast<std::int32_t>(Purchase())))
            SetAssetTick(kZeroCar, true);
        else
            SetAssetTick(kFYA100, true);
        SetAssetTick(kGeneralPool, true);
        SetAssetTick(kSpecialPool, false);
        (void)ExitClaimTick(kFYA100, 0);
    } else if (flag == kCO2MainPool) {
        SetAssetTick(kFYA100, false);
        SetAssetTick(kGeneralPool, true);
        SetAssetTick(kSpecialPool, false);
        (void)ExitClaimTick(kGeneralPool, 0);
    }
    ApplyCO2ToPoolFields();
    RuleOf27();
    RuleOf31();
    return 0;
}

long ExitClaimTick(int field, int) {
    switch (field) {
        case kGeneralPool:
        case kSpecialPool:
            if (CarRules()) {
                if (AssetTick(field)) SetAssetTick(field == kGeneralPool ? kSpecialPool : kGeneralPool, false);
                RuleOf16();
            } else {
                RefreshClaimFields();
            }
            break;
        case kExpensiveCar:
            if (CarRules())
                RuleOf16();
            else
                RefreshClaimFields();
            break;
        case kFYA100:
            if (CarRules()) {
                RuleOf27();
                RuleOf31();
                RuleOf16();
            } else {
                RefreshClaimFields();
            }
            break;
        case kExclude:
            ApplyLegislationType();
            RefreshClaimFields();
            break;
        case kNoFYA:
            // A second-hand asset takes no first-year allowance: its 100% ticks go, and a car under the CO2 rules
            // goes to the pool its emissions give it without one.
            if (AssetTick(kNoFYA)) {
                SetAssetTick(kFYA100, false);
                SetAssetTick(kZeroCar, false);
                if (CarRules()) (void)ExitCO2Field(kCO2, 0);  // answers 0
            }
            RefreshClaimFields();
            break;
        case kCarRulesOff: WorkOutLegislationType(); ApplyLegislationType(); break;
        case kZeroGoodsVehicle:
        case kEnterpriseZone:
        case kZeroCar: (void)ExitPurchaseDate(field, 0); break;
        default:
            if (g_FixedAssetForm.ticks[field][0] == '\0') SetAssetTick(field, false);
            RefreshClaimFields();
            break;
    }
    return 0;
}

namespace {

// A date of the form against the selected trade's start and end: 0, or the field (a message shown).
long CheckDateAgainstTrade(long date, const char* name, int field,
                           const Orba::Tax::DAL::Wrappers::CMultipleTrade& trade) {
    if (date == 0) return 0;
    const char* side = nullptr;
    if (trade.GetStartDate() != 0 && date < trade.GetStartDate())
        side = " field with a date after the start date of the selected trade";
    else if (trade.GetEndDate() != 0 && date > trade.GetEndDate())
        side = " field with a date before the end date of the selected trade";
    if (side == nullptr) return 0;
    wp_messagebox(CStringTableDEvu::GetString(143).c_str(), (std::string("Please complete the ") + name + side).c_str());
    return field;
}

long CheckDatesAgainstTrade() {
    Orba::Tax::DAL::Wrappers::CMultipleTrade trade;
    if (!g_TradeBox || !g_TradeBox->GetSelectedMultipleTrade(&trade)) return 0;
    const FixedAssetFormValues& v = g_FixedAssetForm;
    if (const long f = CheckDateAgainstTrade(v.purchase_date, "date of purchase", kPurchaseDate, trade); f != 0) return f;
    if (!AssetTick(kExclude))
        if (const long f = CheckDateAgainstTrade(v.wda_start, "WDA start date", kWDAStart, trade); f != 0) return f;
    return CheckDateAgainstTrade(v.disposal_date, "date of disposal", kDisposalDate, trade);
}

}  // namespace

long ValidateAssetForm() {
    const FixedAssetFormValues& v = g_FixedAssetForm;
    const bool excluded = AssetTick(kExclude);
    if (v.desc1[0] == '\0') {
        wp_display("A description must be entered");
        return kDesc1;
    }
    if (v.purchase_date == 0) {
        // The pools take an asset into the period of its purchase: without the date it would be left out.
        wp_display("You must enter a date of purchase");
        return kPurchaseDate;
    }
    if (!excluded && v.initial_wdv == 0) {
        wp_display("You must enter an initial WDV");
        return kInitialWDV;
    }
    if (!excluded && v.wda_start == 0) {
        wp_display("You must enter a WDA start date");
        return kWDAStart;
    }
    if (v.proceeds > 0 && v.disposal_date == 0) {
        wp_display("You cannot enter a disposal value without a date");
        return kProceeds;
    }
    if (v.disposal_date != 0 && v.disposal_date < v.purchase_date) {
        wp_display("Disposal cannot be before purchase");
        return kDisposalDate;
    }
    double co2 = 0;
    if (CO2TextValue(v.co2, "Unknown", &co2) && co2 < 0 && std::strcmp(v.co2, "Unknown") != 0) {
        wp_display("CO2 Emission value should not be negative");
        return kCO2;
    }
    if (!excluded && v.purchase_date != 0 && v.wda_start != 0) {
        const taxdata::CivilDate p = taxdata::ToCivil(static_cast<std::int32_t>(v.purchase_date));
        const taxdata::CivilDate w = taxdata::ToCivil(static_cast<std::int32_t>(v.wda_start));
        const bool lessThanAYear = p.year <= w.year || (p.year == w.year + 1 &&
                                                        (p.month < w.month || (p.month == w.month && p.day < w.day)));
        if (!lessThanAYear &&
            wp_promptbox(CStringTableDEvu::GetString(309).c_str(), CStringTableDEvu::GetString(413).c_str(),
                         WP_YESNO, WP_YESKEY, 0) == WP_NOKEY)
            return kWDAStart;
    }
    if (v.purchase_date != 0) {
        bool known = false;
        const long begun = CDatesDataAccess::GetDateTradeBegun(g_CTaxCurrency.client_ref, &known);
        if (known && v.purchase_date < begun) {
            g_FixedAssetForm.wda_start = 0;
            Show(kWDAStart);
            wp_messagebox(CStringTableDEvu::GetString(143).c_str(), CStringTableDEvu::GetString(459).c_str());
            return kPurchaseDate;
        }
    }
    if (const long field = CheckDatesAgainstTrade(); field != 0) return field;
    if (!excluded && AssetTick(kSpecialPool)) {
        const std::string refused = SpecialRateFirstYearRefusal(
            'S', AssetTick(kFYA100) ? 'Y' : 'N', FlagsFromTicks(), static_cast<std::int32_t>(v.purchase_date));
        if (!refused.empty()) {
            wp_messagebox(CStringTableDEvu::GetString(143).c_str(), refused.c_str());
            return kFYA100;
        }
    }
    return LimitedCompanyValidations();
}

long LimitedCompanyValidations() {
    const FixedAssetFormValues& v = g_FixedAssetForm;
    if (AssetTick(kExclude) || g_LegislationType != 2) return 0;
    double value = -1;
    const int co2 = CO2TextValue(v.co2, "Unknown", &value) ? static_cast<int>(value) : -1;
    const auto purchase = static_cast<std::int32_t>(v.purchase_date);
    const CCO2Limits limits = CCO2Limits::ForDate(g_CTaxCurrency.business_type, purchase);
    const bool firstYear = ZeroEmissionsCarsApplies(purchase) ? AssetTick(kZeroCar) : AssetTick(kFYA100);
    int flag = limits.ValidateC02EmissionFlags(co2, AssetTick(kZeroGoodsVehicle), AssetTick(kGeneralPool),
                                               AssetTick(kSpecialPool), firstYear);
    // A second-hand car ("No FYA") within the first-year limit rightly claims none: the main pool takes it.
    if (flag == kCO2FirstYear && !firstYear && AssetTick(kNoFYA)) flag = 0;
    const int field = flag == kCO2SpecialRate ? kSpecialPool
                      : flag == kCO2MainPool  ? kGeneralPool
                      : flag == kCO2FirstYear ? kFYA100
                                              : 0;
    if (field == 0) return 0;
    std::string message = limits.GetCO2EmissionErrorMessage(flag);
    if (!message.empty()) message += "\n\n" + CCO2Limits::GetErrorPromptText();
    wp_messagebox("Limited Company Validations", message.c_str());
    (void)ExitCO2Field(kCO2, 0);  // puts the ticks right for the emissions; the cursor goes to the tick named
    return field;
}

namespace {

void ClearAssetRecord() {
    std::memset(&ass_rec, 0, sizeof ass_rec);
    ass_rec.lease_marker = 'N';
    g_SavedInitialWDV = 0;
    g_SavedWDAStart = 0;
}

// By the period's end: the general-pool tick takes in the car pool while there still is one, and the special-rate
// tick does not apply (unless ticked) to a period ending before the special-rate pool began.
void PeriodEndCaptions() {
    const long end = g_CTaxCurrency.period_end.GetDay();
    if (fp_FORM* form = fpg_formobject(&g_FixedAssetFormTable))
        form->set_control_text(kControls[kGeneralPool], end >= CDatesDEvu::MAPoolsCutOffDate
                                                            ? "Include in &general pool"
                                                            : "Include in &general pool/car pool");
    Appearance(kSpecialPool, end >= CDatesDEvu::CA2008TradesStartDate || AssetTick(kSpecialPool));
}

// The trade label and combo shown for a client with several trades, else taken off the form; the trade choice box
// made over the combo and set to its first trade.
void SetUpTradeFields() {
    const G_CURRENCY& c = g_CTaxCurrency;
    fp_FORM* form = fpg_formobject(&g_FixedAssetFormTable);
    if (form == nullptr) return;
    if (MultipleTradesHelper::DoesClientHaveMultipleTrades(c.client_ref)) {
        if (fp_FIELD* combo = form->find_field(kTradeCombo)) combo->show(true);
    } else {
        FormHelper::ZapFields(form->window(), {kTradeLabel, kTradeCombo}, false);
    }
    g_TradeBox = std::make_unique<MultipleTradesComboBox>(c.client_ref, form, kTradeCombo, c.period_start.GetDay(),
                                                          c.period_end.GetDay());
    g_TradeBox->Initialise();
    (void)g_TradeBox->SetCurSel(0);
    TradeBoxByPurchaseDate();
}

void SetNewAssetDefaults() {
    ExpensiveCarDefault();
    for (int f : {kGeneralPool, kSpecialPool, kNoAIA, kExclude, kNoFYA, kFYA100, kLeased, kChargePoint, kResearch})
        SetAssetTick(f, false);
    for (int f : {kEnviron, kCarRulesOff, kZeroGoodsVehicle, kEnterpriseZone, kZeroCar})
        if (g_FixedAssetForm.ticks[f][0] == '\0') SetAssetTick(f, false);
    PeriodEndCaptions();
    for (int f = kNumber; f <= kLeased; ++f) Show(f);
    SetUpTradeFields();
}

bool EnvironQualifies() {
    return g_CTaxCurrency.account_period != nullptr && g_CTaxCurrency.account_period->QualifiesForEnvironAllow();
}

// The energy-saving or environmentally beneficial tick is offered for a period those allowances reach, and, once
// the purchase date is keyed, only for a purchase while they were given: the enhanced allowances ended on 31 March
// 2020, and an asset bought after it neither takes them nor gives up its AIA for them.
bool EnvironOffered() {
    const long bought = g_FixedAssetForm.purchase_date;
    const bool whileGiven =
        bought >= taxdata::kEnvironAllowanceStartDate && bought <= taxdata::kEnvironAllowanceEndDate;
    return EnvironQualifies() && (bought == 0 || whileGiven);
}

void LoadAssetIntoForm() {
    FixedAssetFormValues& v = g_FixedAssetForm;
    const ASSET_MAIN_DATA& a = ass_rec;
    {
        const G_CURRENCY& c = g_CTaxCurrency;
        const std::string chart(c.chart_code, strnlen(c.chart_code, sizeof c.chart_code));
        g_GroupChangeAllowed =
            CAssetGroupChangeValidation::IsValidToChangeGroup(c.client_ref, chart.c_str(), c.period_id, a.group,
                                                              a.asset_no);
        Enable(kCategory, g_GroupChangeAllowed);
    }
    v.category = static_cast<long>(a.group);
    CategoryDescription();
    v.number = static_cast<long>(a.asset_no);
    CopyText(v.desc1, sizeof v.desc1, std::string(a.desc1, strnlen(a.desc1, sizeof a.desc1)).c_str());
    CopyText(v.desc2, sizeof v.desc2, std::string(a.desc2, strnlen(a.desc2, sizeof a.desc2)).c_str());
    v.purchase_date = a.purchase_date;
    v.wda_start = a.wda_sdate;
    // An asset kept without a WDA start date (the practice file gives none) shows the date the field offers, as on
    // entering it: the allowances run from there as they did, and the form can be confirmed as it stands.
    if (v.wda_start == 0 && a.CAexclude_flag != 'Y') (void)EnterWDAStart(kWDAStart, 0);  // answers 0
    g_SavedWDAStart = v.wda_start;
    v.price = a.price;
    v.initial_wdv = a.initial_wdv;
    g_SavedInitialWDV = a.initial_wdv;
    v.disposal_date = a.disposal_date;
    v.proceeds = a.disposal_value;
    CopyText(v.make_model, sizeof v.make_model,
             std::string(a.make_model, strnlen(a.make_model, sizeof a.make_model)).c_str());
    CopyText(v.fuel, sizeof v.fuel, CarDatabaseForm::GetFuelTypeName(static_cast<int>(a.fuel_type)).c_str());
    CopyText(v.co2, sizeof v.co2, CO2EmissionToString(a.co2).c_str());
    for (int f : {kGeneralPool, kExpensiveCar, kSpecialPool, kCarRulesOff, kZeroGoodsVehicle, kEnterpriseZone, kZeroCar})
        SetAssetTick(f, false);
    if (a.CAexclude_flag != 'Y') {
        SetAssetTick(kCarRulesOff, (a.additional_flags & 1) != 0);
        SetAssetTick(kZeroGoodsVehicle, (a.additional_flags & 2) != 0);
        SetAssetTick(kEnterpriseZone, (a.additional_flags & 32) != 0);
        SetAssetTick(kZeroCar, (a.additional_flags & 256) != 0);
        if (!CarRules()) {
            if (a.pool_type == 'G') SetAssetTick(kGeneralPool, a.pooled_flag == 'Y');
            if (a.pool_type == 'M') {
                SetAssetTick(kExpensiveCar, true);
                SetAssetTick(kGeneralPool, a.pooled_flag == 'Y');
            }
            if (a.pool_type == 'S') SetAssetTick(kSpecialPool, true);
        } else if (a.pool_type == 'G') {
            SetAssetTick(kGeneralPool, a.pooled_flag == 'Y');
        } else if (a.pool_type == 'S') {
            SetAssetTick(kSpecialPool, a.pooled_flag == 'Y');
        }
    }
    Enable(kEnviron, EnvironOffered());
    // The tick shows what the asset holds; it is offered for keying only while those allowances were given.
    SetAssetTick(kEnviron, a.environ_friend_flag == 'Y');
    SetAssetTick(kNoAIA, a.do_not_apply_aia == 'Y');
    SetAssetTick(kExclude, a.CAexclude_flag != 'N');
    SetAssetTick(kNoFYA, a.no_fya_flag == 'Y');
    SetAssetTick(kFYA100, a.fya100_flag == 'Y');
    SetAssetTick(kLeased, a.lease_marker == 'F');
    const G_CURRENCY& c = g_CTaxCurrency;
    const std::string chart(c.chart_code, strnlen(c.chart_code, sizeof c.chart_code));
    v.supplementary = SumSupplementaryAdditions(chart.c_str(), c.client_no, a.group, a.asset_no);
    PeriodEndCaptions();
    for (int f = kCategory; f <= kLeased; ++f) Show(f);
    PurchaseDateAppearances();
    // A price or proceeds shared with another record (a fraction other than whole) is not keyed here.
    Enable(kPrice, !(a.price > 0 && kqdoubcmp(a.price_fraction, 1.0) != 0 && a.price_fraction != 0));
    Enable(kProceeds,
           !(a.disposal_value > 0 && kqdoubcmp(a.disposal_fraction, 1.0) != 0 && a.disposal_fraction != 0));
    SetUpTradeFields();
    if (g_TradeBox && a.multiple_trade_id > 0) {
        (void)g_TradeBox->EnsureTradeIsIncluded(static_cast<long>(a.multiple_trade_id));
        if (MultipleTradesHelper::DoesClientHaveMultipleTrades(c.client_ref))
            (void)g_TradeBox->SetSelectedMultipleTradeID(static_cast<long>(a.multiple_trade_id));
    }
    SetAssetTick(kChargePoint, (a.additional_flags & 64) != 0);
    SetAssetTick(kResearch, (a.additional_flags & 128) != 0);
    if (IsMotorAssetCategory(v.category) && a.CAexclude_flag != 'Y') (void)ExitCO2Field(kCO2, 0);
}

}  // namespace

bool OpenFixedAssetFormForInsert(long defaultCategory) {
    g_FixedAssetForm = FixedAssetFormValues{};
    g_Adding = true;
    g_Loaded = false;
    g_FirstPurchaseStepDone = false;
    g_TradeChoice = -1;
    if (open_form(&g_FixedAssetFormTable) != 0) {
        g_Adding = false;
        return false;
    }
    Enable(kEnviron, EnvironOffered());
    CopyText(g_FixedAssetForm.title, sizeof g_FixedAssetForm.title, CStringTableDEvu::GetString(416).c_str());
    Show(kTitle);
    Enable(kCategory, true);
    Enable(kLeased, g_CTaxCurrency.version2 == 1);
    g_FixedAssetForm.category = defaultCategory == 0 && g_CTaxCurrency.version2 == 1 ? 523 : defaultCategory;
    g_LastCategory = defaultCategory;
    g_LegislationType = 0;
    ClearAssetRecord();
    SetNewAssetDefaults();
    WorkOutLegislationType();
    ApplyLegislationType();
    CategoryDescription();
    Show(kCategory);
    Show(kCategoryText);
    return true;
}

bool OpenFixedAssetFormForChange() {
    g_FixedAssetForm = FixedAssetFormValues{};
    g_Adding = false;
    g_TradeChoice = -1;
    g_LastCategory = static_cast<long>(ass_rec.group);
    if (open_form(&g_FixedAssetFormTable) != 0) return false;
    Enable(kFYA100, true);
    Enable(kNoFYA, true);
    CopyText(g_FixedAssetForm.title, sizeof g_FixedAssetForm.title, CStringTableDEvu::GetString(415).c_str());
    Show(kTitle);
    Enable(kLeased, false);
    g_LegislationType = FixedAssetLegislationType(g_CTaxCurrency.business_type, ass_rec.purchase_date,
                                                  IsMotorAssetCategory(ass_rec.group), ass_rec.additional_flags);
    g_Loaded = false;
    g_LoadedAsset = ass_rec;
    LoadAssetIntoForm();
    ApplyLegislationType();
    g_LoadedForm = g_FixedAssetForm;
    g_Loaded = true;
    return true;
}

void CloseFixedAssetForm() {
    g_TradeBox.reset();
    g_Loaded = false;
    close_form(&g_FixedAssetFormTable);
    g_Adding = false;
    g_GroupChangeAllowed = true;
}

namespace {

// Whether the allowance claim the form shows is as it was opened: the category, purchase date, CO2 text and every
// tick the same. The pool and flags the asset was read with then stand, the ticks showing them only in part (a car
// under the emission rules treated on its own has no tick of its own, and opening the form sets its pool ticks by
// its emissions).
bool ClaimAsOpened() {
    if (!g_Loaded || g_Adding) return false;
    const FixedAssetFormValues& v = g_FixedAssetForm;
    const FixedAssetFormValues& o = g_LoadedForm;
    if (v.category != o.category || v.purchase_date != o.purchase_date ||
        std::strncmp(v.co2, o.co2, sizeof v.co2) != 0)
        return false;
    for (int f = kGeneralPool; f <= kFields; ++f)
        if (f != kLeased && AssetTick(f) != (o.ticks[f][0] == 'Y')) return false;
    return ass_rec.group == g_LoadedAsset.group && ass_rec.asset_no == g_LoadedAsset.asset_no;
}

}  // namespace

void StoreFormInAsset() {
    const FixedAssetFormValues& v = g_FixedAssetForm;
    ASSET_MAIN_DATA& a = ass_rec;
    const bool asOpened = ClaimAsOpened();
    a.group = static_cast<std::uint32_t>(v.category);
    CopyText(a.desc1, sizeof a.desc1, v.desc1);
    CopyText(a.desc2, sizeof a.desc2, v.desc2);
    a.purchase_date = static_cast<std::int32_t>(v.purchase_date);
    a.price = v.price;
    a.disposal_date = static_cast<std::int32_t>(v.disposal_date);
    a.disposal_value = v.proceeds;
    CopyText(a.make_model, sizeof a.make_model, v.make_model);
    if (a.full_price == 0 && a.price > 0) {
        if (a.price_fraction == 0) a.price_fraction = 1.0;
        a.full_price = a.price;
    }
    if (a.full_disposal_value == 0 && a.disposal_value > 0) {
        if (a.disposal_fraction == 0) a.disposal_fraction = 1.0;
        a.full_disposal_value = a.disposal_value;
    }
    if (!AssetTick(kExclude)) {
        a.initial_wdv = v.initial_wdv;
        a.wda_sdate = static_cast<std::int32_t>(v.wda_start);
        double co2 = 0;
        a.co2 = CO2TextValue(v.co2, "Unknown", &co2) ? co2 : -1;
        a.additional_flags = FlagsFromTicks();
        a.pool_type = 'G';
        a.pooled_flag = 'N';
        if (!CarRules()) {
            if (AssetTick(kGeneralPool)) {
                a.pooled_flag = 'Y';
            } else if (AssetTick(kSpecialPool)) {
                a.pool_type = 'S';
                a.pooled_flag = 'Y';
            }
            if (AssetTick(kExpensiveCar)) a.pool_type = 'M';
        } else {
            if (AssetTick(kSpecialPool)) a.pool_type = 'S';
            SetAssetTick(kNoAIA, true);
            a.pooled_flag = AssetTick(kGeneralPool) || AssetTick(kSpecialPool) ? 'Y' : 'N';
        }
    }
    a.do_not_apply_aia = AssetTick(kNoAIA) ? 'Y' : 'N';
    a.CAexclude_flag = AssetTick(kExclude) ? 'Y' : 'N';
    a.no_fya_flag = AssetTick(kNoFYA) ? 'Y' : 'N';
    a.fya100_flag = AssetTick(kFYA100) ? 'Y' : 'N';
    a.environ_friend_flag = AssetTick(kEnviron) ? 'Y' : 'N';
    if (g_Loaded && !g_Adding) {
        // Flags the form has no tick for are the asset's own.
        a.additional_flags = (a.additional_flags & kTickedFlags) | (g_LoadedAsset.additional_flags & ~kTickedFlags);
        // A WDA start the form offered in place of none, left as offered, stays none.
        if (v.wda_start == g_LoadedForm.wda_start) a.wda_sdate = g_LoadedAsset.wda_sdate;
    }
    if (asOpened) {
        const ASSET_MAIN_DATA& o = g_LoadedAsset;
        a.pool_type = o.pool_type;
        a.pooled_flag = o.pooled_flag;
        a.additional_flags = o.additional_flags;
        a.co2 = o.co2;
        a.do_not_apply_aia = o.do_not_apply_aia;
        a.CAexclude_flag = o.CAexclude_flag;
        a.no_fya_flag = o.no_fya_flag;
        a.fya100_flag = o.fya100_flag;
        a.environ_friend_flag = o.environ_friend_flag;
    }
    // The trade of a company with several; a company with one keeps the asset's own (0 for a new asset).
    if (g_TradeBox && MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref))
        a.multiple_trade_id = static_cast<std::uint32_t>(g_TradeBox->GetSelectedMultipleTradeID());
}

double SumSupplementaryAdditions(const char* chartCode, std::uint32_t clientNo, std::uint32_t group,
                                 std::uint32_t assetNo) {
    const ASSET_PERIOD_DATA kept = g_AssetPeriodRecord;
    double sum = 0;
    for (const AccountingPeriodEnd& period : AccountingPeriodsOf(clientNo))
        if (ReadAssetPeriodRecord(chartCode, period.period_id, group, assetNo) && g_AssetPeriodRecord.add_flag != 'Y')
            sum += g_AssetPeriodRecord.add_value;
    g_AssetPeriodRecord = kept;
    return sum;
}
