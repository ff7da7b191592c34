#pragma once
// The asset form "3728" of the fixed asset register: one asset's standing data keyed in adding or changing mode,
// loaded from and stored into `ass_rec`, with its final validation and the rules of its allowance-claim ticks and
// car details (which ticks apply, which clear or force others, how a car's CO2 emissions choose its pool).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "computation/capital_allowances/assets/AssetAllowanceFigures.h"
#include "forms/oldforms.h"

namespace fixedassetform {
// Field numbers (positions from 1).
inline constexpr int kTitle = 1, kCategory = 2, kCategoryText = 3, kNumber = 4, kDesc1 = 5, kDesc2 = 6, kPrice = 7,
                     kInitialWDV = 8, kPurchaseDate = 9, kWDAStart = 10, kDisposalDate = 11, kSupplementary = 12,
                     kProceeds = 13, kGeneralPool = 14, kExpensiveCar = 15, kExclude = 16, kNoFYA = 17,
                     kFYA100 = 18, kLeased = 19, kEnviron = 20, kSpecialPool = 21, kNoAIA = 22, kMakeModel = 23,
                     kFuel = 24, kCO2 = 25, kCarRulesOff = 26, kZeroGoodsVehicle = 27, kEnterpriseZone = 28,
                     kChargePoint = 29, kResearch = 30, kZeroCar = 31;
inline constexpr int kFields = 31;
}  // namespace fixedassetform

// What the form's fields hold. Texts are bounded and zero-ended.
struct FixedAssetFormValues {
    char title[74];
    long category;
    char category_text[31];
    long number;
    char desc1[51];
    char desc2[51];
    double price;
    double initial_wdv;
    long purchase_date;
    long wda_start;
    long disposal_date;
    double supplementary;
    double proceeds;
    char make_model[128];
    char fuel[31];
    char co2[12];
    char ticks[32][2];  // by field number: "Y" ticked
};
extern FixedAssetFormValues g_FixedAssetForm;
extern fpg_FORM g_FixedAssetFormTable;

// The form's values and state back to their start (a session's end).
void ResetFixedAssetFormState();

// Whether a tick field shows "Y"; sets a tick's text.
bool AssetTick(int field);
void SetAssetTick(int field, bool on);

// Opening the form: adding mode with the default category (523 for a version-2 chart client when 0), or changing
// mode on the asset in `ass_rec`. False when the form could not be opened.
[[nodiscard]] bool OpenFixedAssetFormForInsert(long defaultCategory);
[[nodiscard]] bool OpenFixedAssetFormForChange();
void CloseFixedAssetForm();
// `ass_rec` from the form.
void StoreFormInAsset();

// The form's final validation: 0, or the field number to go back to (its message shown).
long ValidateAssetForm();

// The last of the final checks, for a company's car under the CO2 rules: 0, or the pool or first-year tick that
// the car's emissions contradict (a message shown and the ticks put right for the emissions).
long LimitedCompanyValidations();

// The claim rules.
void RefreshClaimFields();
void ApplyLegislationType();
// The CO2 field's exit with a reason: 0 accepted, else the field number (the cursor stays).
long ExitCO2Field(int field, int reason);
// Exits of the claim ticks by field number.
long ExitClaimTick(int field, int reason);
// The CO2 text read as a number with `unknown` standing for a value not known (-1): false when it is no number.
bool CO2TextValue(const char* text, const char* unknown, double* value);
// A CO2 value as the field shows it: a whole number when it is one, "Unknown" when negative.
std::string CO2EmissionToString(double co2);

// ---- Categories ----
// A row of the client's category table: the category (account group) number and the account's second number.
struct AssetCategoryRow {
    long category = 0;
    long second = 0;
};
// The client's category table: the rows of the group-accounts table set up at client load (every account of the
// fixed-asset additions group, whatever its number), up to its end mark, in the order of their numbers.
std::vector<AssetCategoryRow> AssetCategoryTable();
// The row of a category: the first row not below it (the last row when every row is below it); with `exact`, -1
// unless that row is the category. -1 for an empty table.
int FindCategoryRow(const std::vector<AssetCategoryRow>& table, long category, bool exact);
int FindCategoryRow(long category, bool exact);
// The picker "Select Category" over the table, starting on the current category's row: the category chosen, or -1.
long SelectCategory(long current);

// The supplementary additions of an asset: its additions (`add_value`) of every accounting period of the client
// whose record in the individual-assets table does not mark them as the purchase (`add_flag` not "Y"). The table
// must be open; `g_AssetPeriodRecord` is kept.
double SumSupplementaryAdditions(const char* chartCode, std::uint32_t clientNo, std::uint32_t group,
                                 std::uint32_t assetNo);
