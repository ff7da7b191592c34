#pragma once
// CT600E charities and community amateur sports clubs of a CTAP: four page records of dvar1350.kql, one per page
// (91 claims to exemption, 92 repayments, 93 income and expenditure, 94 assets), each read into its block of the
// CTAP's return record with a has-data flag (any of the four makes the CT600E pages needed) and a loaded flag.

#include <cstddef>
#include <cstdint>

#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kCharityExemptionsType = 91;
inline constexpr std::uint16_t kCharityRepaymentsType = 92;
inline constexpr std::uint16_t kCharityIncomeExpenditureType = 93;
inline constexpr std::uint16_t kCharityAssetsType = 94;
// The date option a missing exemptions record reads as: it chooses none of the three options.
inline constexpr std::uint16_t kCharityNoDateOption = 0x0020;

#pragma pack(push, 1)
struct CharityExemptionsBlock {
    char repayment_reference[256];   // E5
    char registration_number[256];   // E10 (the return checks read it at byte 256)
    std::uint32_t exemption_claimed; // E15
    std::uint32_t all_exempt;        // E20
    std::uint32_t some_not_exempt;   // E25
    std::uint32_t return_date;       // day number
    std::uint16_t date_option;       // 1 blank, 2 the date printed, 3 the date given
    char name[41];
    char status[41];
    std::uint8_t has_data;
    std::uint8_t loaded;
};

struct CharityRepaymentsBlock {
    double income_tax_claimed;              // E1
    double transitional_claimed;            // E1a
    double income_tax_due;                  // E2
    double transitional_due;                // E2b
    double income_tax_further;              // E3
    double transitional_further;            // E3c
    double income_tax_overclaimed;          // E4
    double transitional_overclaimed;        // E4d
    std::uint16_t included_or_over_claimed; // "E3/E3c included on R68?"; E45 on the version-3 form
    std::uint8_t has_data;
    std::uint8_t loaded;
};

struct CharityIncomeExpenditureBlock {
    double turnover;
    double investment_income;
    double land_and_buildings;
    double deed_of_covenant;
    double gift_aid;
    double other_charities;
    double gifts_of_shares;
    double gifts_of_real_property;
    double other_sources;
    double total_income;
    double trading_costs;
    double land_and_buildings_costs;
    double administration_costs;
    double grants_uk;
    double grants_outside_uk;
    double other_expenditure;
    double total_expenditure;
    std::uint8_t has_data;
    std::uint8_t loaded;
};

struct CharityAssetsBlock {
    double tangible_disposals;
    double uk_investments_disposals;
    double controlled_companies_disposals;
    double overseas_disposals;
    double tangible_held;
    double uk_investments_held;
    double controlled_companies_held;
    double overseas_held;
    double loans_and_debtors_held;
    double other_current_assets_held;
    std::uint32_t qualifying;                 // tick: all investments and loans were qualifying
    double non_qualifying_value;
    std::uint32_t controlled_companies;       // number of companies the charity controls
    std::uint8_t has_data;
    std::uint8_t loaded;
};
#pragma pack(pop)
static_assert(offsetof(CharityExemptionsBlock, registration_number) == 256);
static_assert(sizeof(CharityExemptionsBlock) <= sizeof(CT600Charities::exemptions));
static_assert(sizeof(CharityRepaymentsBlock) <= sizeof(CT600Charities::repayments));
static_assert(sizeof(CharityIncomeExpenditureBlock) <= sizeof(CT600Charities::income_and_expenditure));
static_assert(sizeof(CharityAssetsBlock) <= sizeof(CT600Charities::assets));

// The blocks as the CTAP's return record holds them, and their store back.
CharityExemptionsBlock CharityExemptionsOf(const CT600Struct& r);
void SetCharityExemptions(CT600Struct& r, const CharityExemptionsBlock& b);
CharityRepaymentsBlock CharityRepaymentsOf(const CT600Struct& r);
void SetCharityRepayments(CT600Struct& r, const CharityRepaymentsBlock& b);
CharityIncomeExpenditureBlock CharityIncomeExpenditureOf(const CT600Struct& r);
// The totals of the income (the nine sources, E50 to E85) and of the expenditure (E95 to E120), as the block's
// figures add up whatever total it keeps.
double CharityTotalIncome(const CharityIncomeExpenditureBlock& b);
double CharityTotalExpenditure(const CharityIncomeExpenditureBlock& b);
void SetCharityIncomeExpenditure(CT600Struct& r, const CharityIncomeExpenditureBlock& b);
CharityAssetsBlock CharityAssetsOf(const CT600Struct& r);
void SetCharityAssets(CT600Struct& r, const CharityAssetsBlock& b);

// True when any of the four charity blocks of the return record has data.
bool HasCharityData(const CT600Struct& r);
// True when the loaded client is a charity: its registration number is then its company number.
bool LoadedClientIsCharity();

// Declared with the schedule readers: ReadCharityExemptions, ReadCharityRepayments, ReadCharityIncomeExpenditure,
// ReadCharityAssets (code, force), each 1.

// Store the CTAP's block as its record (an emptied record is deleted, an empty one never created). The exemptions,
// income and expenditure and assets writers clear the block's loaded flag after a store; the repayments writer
// refreshes the CTAP's cache instead and leaves the flag set. False when the store failed (reported by the store).
[[nodiscard]] bool WriteCharityExemptions(std::int32_t code);
[[nodiscard]] bool WriteCharityRepayments(std::int32_t code);
[[nodiscard]] bool WriteCharityIncomeExpenditure(std::int32_t code);
[[nodiscard]] bool WriteCharityAssets(std::int32_t code);

// The record images and per-CTAP caches back to their start (the session's reset).
void ResetCharitiesState();
