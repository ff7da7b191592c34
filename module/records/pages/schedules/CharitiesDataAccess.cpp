#include "records/pages/schedules/CharitiesDataAccess.h"

#include <cstring>
#include <string>

#include "bustaxperiod/BusinessTypes.h"
#include "companyinfo/CompanyDetails.h"
#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "recordstore/fac.h"

namespace {

constexpr const char* kExemptionsSource = "CharityExemptionsDataAccess";
constexpr const char* kRepaymentsSource = "CharityRepaymentsDataAccess";
constexpr const char* kIncomeSource = "CharityIncomeExpenditureDataAccess";
constexpr const char* kAssetsSource = "CharityAssetsDataAccess";

struct ExemptionsTable {
    explicit ExemptionsTable(CharityExemptionsBlock& b)
        : rows{{3700, sizeof b.repayment_reference, kFacText, b.repayment_reference},
               {3701, sizeof b.registration_number, kFacText, b.registration_number},
               {3702, 4, kFacNumber, &b.exemption_claimed},
               {3703, 4, kFacNumber, &b.all_exempt},
               {3704, 4, kFacNumber, &b.some_not_exempt},
               {3705, 4, kFacNumber, &b.return_date},
               {3708, 2, kFacNumber, &b.date_option},
               {3706, sizeof b.name, kFacText, b.name},
               {3707, sizeof b.status, kFacText, b.status},
               {}} {}
    FAC_ROW rows[10];
};

struct RepaymentsTable {
    explicit RepaymentsTable(CharityRepaymentsBlock& b)
        : rows{{3800, 8, kFacNumber, &b.income_tax_claimed},
               {3801, 8, kFacNumber, &b.transitional_claimed},
               {3802, 8, kFacNumber, &b.income_tax_due},
               {3803, 8, kFacNumber, &b.transitional_due},
               {3804, 8, kFacNumber, &b.income_tax_further},
               {3805, 8, kFacNumber, &b.transitional_further},
               {3806, 8, kFacNumber, &b.income_tax_overclaimed},
               {3807, 8, kFacNumber, &b.transitional_overclaimed},
               {3808, 2, kFacNumber, &b.included_or_over_claimed},
               {}} {}
    FAC_ROW rows[10];
};

struct IncomeTable {
    explicit IncomeTable(CharityIncomeExpenditureBlock& b)
        : rows{{3900, 8, kFacNumber, &b.turnover},
               {3901, 8, kFacNumber, &b.investment_income},
               {3902, 8, kFacNumber, &b.land_and_buildings},
               {3903, 8, kFacNumber, &b.deed_of_covenant},
               {3904, 8, kFacNumber, &b.gift_aid},
               {3905, 8, kFacNumber, &b.other_charities},
               {3906, 8, kFacNumber, &b.gifts_of_shares},
               {3907, 8, kFacNumber, &b.gifts_of_real_property},
               {3908, 8, kFacNumber, &b.other_sources},
               {3915, 8, kFacNumber, &b.total_income},
               {3909, 8, kFacNumber, &b.trading_costs},
               {3910, 8, kFacNumber, &b.land_and_buildings_costs},
               {3911, 8, kFacNumber, &b.administration_costs},
               {3912, 8, kFacNumber, &b.grants_uk},
               {3913, 8, kFacNumber, &b.grants_outside_uk},
               {3914, 8, kFacNumber, &b.other_expenditure},
               {3916, 8, kFacNumber, &b.total_expenditure},
               {}} {}
    FAC_ROW rows[18];
};

struct AssetsTable {
    explicit AssetsTable(CharityAssetsBlock& b)
        : rows{{4000, 8, kFacNumber, &b.tangible_disposals},
               {4001, 8, kFacNumber, &b.uk_investments_disposals},
               {4002, 8, kFacNumber, &b.controlled_companies_disposals},
               {4003, 8, kFacNumber, &b.overseas_disposals},
               {4004, 8, kFacNumber, &b.tangible_held},
               {4005, 8, kFacNumber, &b.uk_investments_held},
               {4006, 8, kFacNumber, &b.controlled_companies_held},
               {4007, 8, kFacNumber, &b.overseas_held},
               {4008, 8, kFacNumber, &b.loans_and_debtors_held},
               {4009, 8, kFacNumber, &b.other_current_assets_held},
               {4010, 4, kFacNumber, &b.qualifying},
               {4011, 8, kFacNumber, &b.non_qualifying_value},
               {4012, 4, kFacNumber, &b.controlled_companies},
               {}} {}
    FAC_ROW rows[14];
};

template <class Block>
Block BlockIn(const unsigned char* bytes) {
    Block b{};
    std::memcpy(&b, bytes, sizeof b);
    return b;
}

template <class Block>
void PutBlock(unsigned char* bytes, const Block& b) {
    std::memcpy(bytes, &b, sizeof b);
}

// One page's record image and its per-CTAP caches.
template <class Block>
struct PageState {
    Block image{};
    PerCTAPCache<Block> caches;
    void Reset() {
        image = Block{};
        caches.ClearAll();
    }
};

PageState<CharityExemptionsBlock> g_exemptions;
PageState<CharityRepaymentsBlock> g_repayments;
PageState<CharityIncomeExpenditureBlock> g_income;
PageState<CharityAssetsBlock> g_assets;

// The reading steps the four pages share: from the CTAP's cache while the block is loaded, else from the file
// (a missing record leaves the image as `missing` shapes it); the cache then holds the image and the block is
// loaded. The image is left for the caller to copy from.
template <class Block, class Table, class Missing>
void ReadIntoImage(PageState<Block>& state, std::uint16_t type, int code, bool force, std::uint8_t loaded,
                   const char* source, Missing missing) {
    Block* cache = state.caches.For(code);
    if (!force && loaded == 1 && cache != nullptr) {
        state.image = *cache;
        return;
    }
    if (cache != nullptr) *cache = Block{};
    state.image = Block{};
    Table table(state.image);
    if (ReadPageRecord(type, code, 0, table.rows, source) != 0) {
        state.image = Block{};
        missing(state.image);
    }
    state.image.has_data = 0;
    state.image.loaded = 0;
    if (cache != nullptr) *cache = state.image;
}

// The store the four pages share: the block into the image, stored by the single-record rule. The operation run.
template <class Block, class Table>
PageStore StoreImage(PageState<Block>& state, const Block& block, std::uint16_t type, std::int32_t code,
                     const char* source) {
    state.image = block;
    state.image.has_data = 0;
    state.image.loaded = 0;
    Table table(state.image);
    return WritePageRecord(type, code, 0, table.rows, source);
}

bool AnyNonZero(std::initializer_list<double> amounts) {
    for (double v : amounts)
        if (kqdoubcmp(v, 0.0) != 0) return true;
    return false;
}

}  // namespace

CharityExemptionsBlock CharityExemptionsOf(const CT600Struct& r) {
    return BlockIn<CharityExemptionsBlock>(r.charities.exemptions.data);
}
void SetCharityExemptions(CT600Struct& r, const CharityExemptionsBlock& b) { PutBlock(r.charities.exemptions.data, b); }
CharityRepaymentsBlock CharityRepaymentsOf(const CT600Struct& r) {
    return BlockIn<CharityRepaymentsBlock>(r.charities.repayments.data);
}
void SetCharityRepayments(CT600Struct& r, const CharityRepaymentsBlock& b) { PutBlock(r.charities.repayments.data, b); }
CharityIncomeExpenditureBlock CharityIncomeExpenditureOf(const CT600Struct& r) {
    return BlockIn<CharityIncomeExpenditureBlock>(r.charities.income_and_expenditure.data);
}
double CharityTotalIncome(const CharityIncomeExpenditureBlock& b) {
    return b.turnover + b.investment_income + b.land_and_buildings + b.deed_of_covenant + b.gift_aid +
           b.other_charities + b.gifts_of_shares + b.gifts_of_real_property + b.other_sources;
}
double CharityTotalExpenditure(const CharityIncomeExpenditureBlock& b) {
    return b.trading_costs + b.land_and_buildings_costs + b.administration_costs + b.grants_uk +
           b.grants_outside_uk + b.other_expenditure;
}
void SetCharityIncomeExpenditure(CT600Struct& r, const CharityIncomeExpenditureBlock& b) {
    PutBlock(r.charities.income_and_expenditure.data, b);
}
CharityAssetsBlock CharityAssetsOf(const CT600Struct& r) { return BlockIn<CharityAssetsBlock>(r.charities.assets.data); }
void SetCharityAssets(CT600Struct& r, const CharityAssetsBlock& b) { PutBlock(r.charities.assets.data, b); }

bool HasCharityData(const CT600Struct& r) {
    return CharityExemptionsOf(r).has_data != 0 || CharityRepaymentsOf(r).has_data != 0 ||
           CharityIncomeExpenditureOf(r).has_data != 0 || CharityAssetsOf(r).has_data != 0;
}

bool LoadedClientIsCharity() { return IsCharity(g_CTaxCurrency.business_type); }

void ResetCharitiesState() {
    g_exemptions.Reset();
    g_repayments.Reset();
    g_income.Reset();
    g_assets.Reset();
}

// ---- Claims to exemption ---------------------------------------------------------------------------------------

int ReadCharityExemptions(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    const CharityExemptionsBlock old = CharityExemptionsOf(*r);
    ReadIntoImage<CharityExemptionsBlock, ExemptionsTable>(
        g_exemptions, kCharityExemptionsType, code, force, old.loaded, kExemptionsSource,
        [](CharityExemptionsBlock& image) { image.date_option = kCharityNoDateOption; });
    const CharityExemptionsBlock& i = g_exemptions.image;
    CharityExemptionsBlock b{};
    b.loaded = 1;
    CopyFixedText(b.repayment_reference, sizeof b.repayment_reference,
                  std::string(i.repayment_reference, strnlen(i.repayment_reference, sizeof i.repayment_reference)));
    if (LoadedClientIsCharity()) {
        CopyFixedText(b.registration_number, sizeof b.registration_number,
                      companyinfo::GetCompanyNumber(g_CTaxCurrency.client_ref));
    } else {
        CopyFixedText(b.registration_number, sizeof b.registration_number,
                      std::string(i.registration_number, strnlen(i.registration_number, sizeof i.registration_number)));
    }
    b.exemption_claimed = i.exemption_claimed;
    b.all_exempt = i.all_exempt;
    b.some_not_exempt = i.some_not_exempt;
    b.return_date = i.return_date;
    b.date_option = i.date_option;
    CopyFixedText(b.name, sizeof b.name, std::string(i.name, strnlen(i.name, sizeof i.name)));
    CopyFixedText(b.status, sizeof b.status, std::string(i.status, strnlen(i.status, sizeof i.status)));
    b.has_data = (b.repayment_reference[0] != '\0' || b.registration_number[0] != '\0' || b.name[0] != '\0' ||
                  b.status[0] != '\0' || b.exemption_claimed != 0 || b.all_exempt != 0 || b.some_not_exempt != 0 ||
                  b.return_date != 0)
                     ? 1
                     : 0;
    SetCharityExemptions(*r, b);
    return 1;
}

bool WriteCharityExemptions(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    CharityExemptionsBlock b = CharityExemptionsOf(*r);
    const PageStore op =
        StoreImage<CharityExemptionsBlock, ExemptionsTable>(g_exemptions, b, kCharityExemptionsType, code,
                                                            kExemptionsSource);
    g_exemptions.image = CharityExemptionsBlock{};
    if (IsStored(op)) {
        b.loaded = 0;
        SetCharityExemptions(*r, b);
    }
    return op != PageStore::Failed;
}

// ---- Repayments ------------------------------------------------------------------------------------------------

int ReadCharityRepayments(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    ReadIntoImage<CharityRepaymentsBlock, RepaymentsTable>(g_repayments, kCharityRepaymentsType, code, force,
                                                           CharityRepaymentsOf(*r).loaded, kRepaymentsSource,
                                                           [](CharityRepaymentsBlock&) {});
    CharityRepaymentsBlock b = g_repayments.image;
    b.loaded = 1;
    b.has_data = (AnyNonZero({b.income_tax_claimed, b.transitional_claimed, b.income_tax_due, b.transitional_due,
                              b.income_tax_further, b.transitional_further, b.income_tax_overclaimed,
                              b.transitional_overclaimed}) ||
                  b.included_or_over_claimed != 0)
                     ? 1
                     : 0;
    SetCharityRepayments(*r, b);
    return 1;
}

bool WriteCharityRepayments(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    const CharityRepaymentsBlock b = CharityRepaymentsOf(*r);
    const PageStore op = StoreImage<CharityRepaymentsBlock, RepaymentsTable>(g_repayments, b, kCharityRepaymentsType,
                                                                            code, kRepaymentsSource);
    // This page keeps its block loaded: the cache takes what was stored.
    if (op != PageStore::Failed)
        if (CharityRepaymentsBlock* cache = g_repayments.caches.For(code)) *cache = g_repayments.image;
    g_repayments.image = CharityRepaymentsBlock{};
    return op != PageStore::Failed;
}

// ---- Income and expenditure ------------------------------------------------------------------------------------

int ReadCharityIncomeExpenditure(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    ReadIntoImage<CharityIncomeExpenditureBlock, IncomeTable>(g_income, kCharityIncomeExpenditureType, code, force,
                                                              CharityIncomeExpenditureOf(*r).loaded, kIncomeSource,
                                                              [](CharityIncomeExpenditureBlock&) {});
    CharityIncomeExpenditureBlock b = g_income.image;
    b.loaded = 1;
    b.has_data = AnyNonZero({b.turnover, b.investment_income, b.land_and_buildings, b.deed_of_covenant, b.gift_aid,
                             b.other_charities, b.gifts_of_shares, b.gifts_of_real_property, b.other_sources,
                             b.total_income, b.trading_costs, b.land_and_buildings_costs, b.administration_costs,
                             b.grants_uk, b.grants_outside_uk, b.other_expenditure, b.total_expenditure})
                     ? 1
                     : 0;
    SetCharityIncomeExpenditure(*r, b);
    return 1;
}

bool WriteCharityIncomeExpenditure(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    CharityIncomeExpenditureBlock b = CharityIncomeExpenditureOf(*r);
    const PageStore op = StoreImage<CharityIncomeExpenditureBlock, IncomeTable>(
        g_income, b, kCharityIncomeExpenditureType, code, kIncomeSource);
    g_income.image = CharityIncomeExpenditureBlock{};
    if (IsStored(op)) {
        b.loaded = 0;
        SetCharityIncomeExpenditure(*r, b);
    }
    return op != PageStore::Failed;
}

// ---- Assets ----------------------------------------------------------------------------------------------------

int ReadCharityAssets(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    ReadIntoImage<CharityAssetsBlock, AssetsTable>(g_assets, kCharityAssetsType, code, force,
                                                   CharityAssetsOf(*r).loaded, kAssetsSource,
                                                   [](CharityAssetsBlock&) {});
    CharityAssetsBlock b = g_assets.image;
    b.loaded = 1;
    b.has_data = (AnyNonZero({b.tangible_disposals, b.uk_investments_disposals, b.controlled_companies_disposals,
                              b.overseas_disposals, b.tangible_held, b.uk_investments_held,
                              b.controlled_companies_held, b.overseas_held, b.loans_and_debtors_held,
                              b.other_current_assets_held, b.non_qualifying_value}) ||
                  b.qualifying != 0 || b.controlled_companies != 0)
                     ? 1
                     : 0;
    SetCharityAssets(*r, b);
    return 1;
}

bool WriteCharityAssets(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    CharityAssetsBlock b = CharityAssetsOf(*r);
    const PageStore op =
        StoreImage<CharityAssetsBlock, AssetsTable>(g_assets, b, kCharityAssetsType, code, kAssetsSource);
    g_assets.image = CharityAssetsBlock{};
    if (IsStored(op)) {
        b.loaded = 0;
        SetCharityAssets(*r, b);
    }
    return op != PageStore::Failed;
}
