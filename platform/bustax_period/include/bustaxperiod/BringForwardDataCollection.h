// What one bring-forward run copied into the new accounting period: the shared library's collection that the
// client record owns while the run's progress window is open, and the blocks it exchanges with the run's items.
// The collection keeps what each setter is given and answers it from the matching getter; lists keep the order
// in which they were noted. Its item flags are addressed by number (kFlag...); a setter does not set a flag, the
// module's wrappers do.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sharedtypes/assetrecords.h"
#include "sharedtypes/recordkeys.h"

// Bank details (page record 72).
struct RepaymentStruct {
    std::int32_t field_2003 = 0;
    std::int32_t bank_account_id = 0;      // 2004
    double do_not_pay_under = 0.0;         // 2005: the amount under which repayments are not to be paid
    std::int16_t do_not_pay_20_or_less = 0;  // 2006
};

// Company information (page record 5).
struct CompInfoStruct {
    std::int16_t name_type = 0;  // 200
    char tax_office_prefix[4] = {};
    char tax_district[6] = {};
    char tax_reference[6] = {};
    std::int16_t address_type = 0;   // 204
    std::int32_t close_company = 0;  // 205
    std::int32_t company_type = 0;   // 206
    std::int32_t field_207 = 0;
    std::uint8_t flags_208_211[4] = {};
};

// The declaration's name and status.
struct DeclarationStruct {
    char name[57] = {};
    char status[41] = {};
};

// Charity exemptions (page record 91).
struct ExemptionStruct {
    char repayment_reference[256] = {};   // 3700
    char registration_number[256] = {};   // 3701
    std::int32_t was_charity_now_claiming = 0;  // 3702
    std::int32_t all_exempt = 0;                // 3703
    std::int32_t some_not_exempt = 0;           // 3704
    std::int32_t field_3705 = 0;
    std::int16_t field_3708 = 0;
    char name[41] = {};    // 3706
    char status[41] = {};  // 3707
};

// Charity assets (page record 94).
struct SEInfoRequired2Struct {
    double amounts[11] = {};                // 4000 to 4009 and 4011
    std::int32_t all_qualifying = 0;        // 4010
    std::int32_t number_of_associates = 0;  // 4012
};

// Tonnage tax information (page record 216).
struct SFTonnageTaxInfoStruct {
    char group_name[25] = {};           // 6203
    char representative_name[30] = {};  // 6204
    char tax_reference_1[4] = {};       // 6223
    char tax_reference_2[6] = {};       // 6224
    char tax_reference_3[6] = {};       // 6225
    std::int16_t tax_group_election = 0;   // 6215
    std::int16_t representative = 0;       // 6216
    std::int16_t cover_selected = 0;       // 6217
    std::int16_t company_met_limit = 0;    // 6218
    std::int16_t group_met_limit = 0;      // 6219
    std::int16_t offshore_activities = 0;  // 6220
    double field_6221 = 0.0;
    double field_6222 = 0.0;
    std::int16_t field_6226 = 0;
    std::int16_t field_6227 = 0;
};

// One ship of the tonnage tax profits (page record 212 rows).
struct SFTonnageTaxProfitsList {
    std::int32_t sequence = 0;
    char name_of_ship[256] = {};  // 5800
    char imo_number[20] = {};     // 5801
    char interest_in_ship[2] = {};  // 5802
    std::int32_t field_5807 = 0;
    std::int32_t net_tonnage = 0;  // 5803
    std::int32_t field_5804 = 0;
    double field_5805 = 0.0;
    std::uint8_t field_5808 = 0;
    std::uint8_t field_5809 = 0;
    std::int32_t spare_value = 0;
    std::uint8_t spare_byte = 0;
};

// One tax avoidance scheme (page record 236 rows).
struct TAX_AVOIDANCE_INFO {
    char scheme_reference[20] = {};  // 1950
    std::int32_t tax_year = 0;       // 1951: the accounting period that stands for the year
};

// The period record's figures as the trading-losses item brought them forward.
struct BF1204 {
    std::uint8_t lead = 0;
    std::int32_t period_id = 0;  // 1
    std::int32_t field_2 = 0;
    char field_10[4] = {};
    char field_11[6] = {};
    char field_12[6] = {};
    double field_51 = 0.0;  // Schedule DI losses carried forward
    double field_263 = 0.0;
    double field_264 = 0.0;
    std::uint8_t field_265 = 0;  // override flag
    double field_50 = 0.0;       // Schedule DI losses brought forward
    double field_261 = 0.0;
    double field_262 = 0.0;  // surrenderable trading losses brought forward
    double field_82 = 0.0;
    double field_80 = 0.0;  // Schedule A losses brought forward
    double field_52 = 0.0;
    double field_53 = 0.0;  // Schedule DI losses carried back
    double field_71 = 0.0;
    double field_72 = 0.0;  // ACT brought forward
    double field_73 = 0.0;
    double field_74 = 0.0;
    double surplus_act_carried_forward = 0.0;
    double surplus_act_brought_forward = 0.0;
    double surplus_act_third = 0.0;
    double surplus_act_carried_back = 0.0;
    double field_42 = 0.0;  // chargeable losses brought forward
    double field_43 = 0.0;  // chargeable losses carried forward
    std::int32_t field_229 = 0;  // bring-forward done flag
};


// A Schedule D Case V row brought forward.
struct SchDVTradesListStruct {
    std::string description;
    double amount = 0.0;
};
struct SchDVOvLandPropListStruct {
    std::string description;
    double amount = 0.0;
};

// One loan to a participator brought forward, as the report lists it.
class CCorpLoanBFReportData {
public:
    CCorpLoanBFReportData() = default;
    CCorpLoanBFReportData(std::string name, double amount) : name_(std::move(name)), amount_(amount) {}
    const std::string& GetName() const { return name_; }
    double GetAmount() const { return amount_; }

private:
    std::string name_;
    double amount_ = 0.0;
};

class CBringForwardDataCollection {
public:
    // The item flags by number.
    enum Flag : int {
        kFlagAssetPeriodData = 0,
        kFlagAssociatedCompanies = 1,
        kFlagBankDetails = 2,
        kFlagBusinessSizeEC = 4,
        kFlagBusinessSizeUK = 5,
        kFlagChargeableLosses = 6,
        kFlagCharityAssets = 7,
        kFlagCharityExemptions = 8,
        kFlagCompanyInfo = 9,
        kFlagDeclaration = 10,
        kFlagDeferredTax = 11,
        kFlagExemption = 12,
        kFlagManagementExpenses = 13,
        kFlagNCD = 14,
        kFlagNonTradingLosses = 15,
        kFlagNotes = 16,
        kFlagPools = 18,
        kFlagPostingData = 19,
        kFlagScheduleALosses = 20,
        kFlagScheduleDCaseIII = 21,
        kFlagScheduleDV = 22,
        kFlagScheduleDCaseVI = 23,
        kFlagTaxAvoidance = 25,
        kFlagTonnageTaxProfits = 26,
        kFlagTonnageTaxInfo = 27,
        kFlagTradingData = 28,
        kFlagCorpLoans = 29,
    };
    static constexpr int kFlagCount = 32;

    bool GetFlag(int flag) const { return flag >= 0 && flag < kFlagCount && flags_[flag] != 0; }
    void SetFlag(int flag, bool on = true) {
        if (flag >= 0 && flag < kFlagCount) flags_[flag] = on ? 1 : 0;
    }

    void SetBankDetails(const RepaymentStruct& v) { bank_ = v; }
    const RepaymentStruct& GetBankDetails() const { return bank_; }
    void SetBusinessSizeEC(int v) { size_ec_ = v; }
    int GetBusinessSizeEC() const { return size_ec_; }
    void SetBusinessSizeUK(int v) { size_uk_ = v; }
    int GetBusinessSizeUK() const { return size_uk_; }
    void SetCharityAssets(const SEInfoRequired2Struct& v) { charity_assets_ = v; }
    const SEInfoRequired2Struct& GetCharityAssets() const { return charity_assets_; }
    void SetCompanyInfo(const CompInfoStruct& v) { company_ = v; }
    const CompInfoStruct& GetCompanyInfo() const { return company_; }
    void SetDeclaration(const DeclarationStruct& v) { declaration_ = v; }
    const DeclarationStruct& GetDeclaration() const { return declaration_; }
    void SetDefferedTax(double rate) { deferred_tax_rate_ = rate; }
    double GetDefferedTax() const { return deferred_tax_rate_; }
    void SetExcessManExp(double v) { management_expenses_ = v; }
    double GetExcessManExp() const { return management_expenses_; }
    void SetExemption(const ExemptionStruct& v) { exemption_ = v; }
    const ExemptionStruct& GetExemption() const { return exemption_; }
    void SetNCDLosses(double v) { ncd_ = v; }
    double GetNCDLosses() const { return ncd_; }
    void SetNonTradingLosses(double v) { non_trading_ = v; }
    double GetNonTradingLosses() const { return non_trading_; }
    void SetPoolsData(double general, double motor, double special) {
        pools_ = {general, motor, special};
    }
    double GetGeneralPool() const { return pools_[0]; }
    double GetMotorPool() const { return pools_[1]; }
    double GetSpecialPool() const { return pools_[2]; }
    void SetSchALosseD(double v) { schedule_a_ = v; }
    double GetSchALosseD() const { return schedule_a_; }
    void SetSchDCaseIII(double v) { case_iii_ = v; }
    double GetSchDCaseIII() const { return case_iii_; }
    void SetSchDCaseVI(double v) { case_vi_ = v; }
    double GetSchDCaseVI() const { return case_vi_; }
    void SetTaxAvoidance(const TAX_AVOIDANCE_INFO& v) { tax_avoidance_.push_back(v); }
    const std::vector<TAX_AVOIDANCE_INFO>& GetTaxAvoidance() const { return tax_avoidance_; }
    void SetTonnageTaxInfo(const SFTonnageTaxInfoStruct& v) { tonnage_info_ = v; }
    const SFTonnageTaxInfoStruct& GetTonnageTaxInfo() const { return tonnage_info_; }
    void SetTonnegeTaxProfit(const SFTonnageTaxProfitsList& v) { ships_.push_back(v); }
    const std::vector<SFTonnageTaxProfitsList>& GetTonnegeTaxProfit() const { return ships_; }
    void SetBFTradingData(const BF1204& v) { trading_ = v; }
    const BF1204& GetBFTradingData() const { return trading_; }
    void SetAssociatedCompaniesFY1(int v) { associated_fy1_ = v; }
    int GetAssociatedCompaniesFY1() const { return associated_fy1_; }
    void SetCorpLoans(const PMCO_INT_REF& client, std::uint32_t periodId) {
        loans_client_ = client;
        loans_period_ = periodId;
    }
    const PMCO_INT_REF& GetCorpLoansClient() const { return loans_client_; }
    std::uint32_t GetCorpLoansPeriod() const { return loans_period_; }
    void AddCorpLoan(const CCorpLoanBFReportData& loan) { loans_.push_back(loan); }
    const std::vector<CCorpLoanBFReportData>& GetCorpLoans() const { return loans_; }
    void SetAssetPeriodData(const ASSET_PERIOD_DATA& v) { assets_.push_back(v); }
    const std::vector<ASSET_PERIOD_DATA>& GetAssetPeriodData() const { return assets_; }
    void SetSchDVTradeList(const SchDVTradesListStruct& v) { dv_trades_.push_back(v); }
    const std::vector<SchDVTradesListStruct>& GetSchDVTradeList() const { return dv_trades_; }
    void SetSchDVLandPropList(const SchDVOvLandPropListStruct& v) { dv_land_.push_back(v); }
    const std::vector<SchDVOvLandPropListStruct>& GetSchDVLandPropList() const { return dv_land_; }
    void SetPreviousEntry(std::int32_t entry) { previous_entry_ = entry; }
    std::int32_t GetPreviousEntry() const { return previous_entry_; }

private:
    std::array<std::uint8_t, kFlagCount> flags_{};
    RepaymentStruct bank_{};
    int size_ec_ = 0;
    int size_uk_ = 0;
    SEInfoRequired2Struct charity_assets_{};
    CompInfoStruct company_{};
    DeclarationStruct declaration_{};
    double deferred_tax_rate_ = 0.0;
    double management_expenses_ = 0.0;
    ExemptionStruct exemption_{};
    double ncd_ = 0.0;
    double non_trading_ = 0.0;
    std::array<double, 3> pools_{};
    double schedule_a_ = 0.0;
    double case_iii_ = 0.0;
    double case_vi_ = 0.0;
    std::vector<TAX_AVOIDANCE_INFO> tax_avoidance_;
    SFTonnageTaxInfoStruct tonnage_info_{};
    std::vector<SFTonnageTaxProfitsList> ships_;
    BF1204 trading_{};
    int associated_fy1_ = 0;
    PMCO_INT_REF loans_client_{};
    std::uint32_t loans_period_ = 0;
    std::vector<CCorpLoanBFReportData> loans_;
    std::vector<ASSET_PERIOD_DATA> assets_;
    std::vector<SchDVTradesListStruct> dv_trades_;
    std::vector<SchDVOvLandPropListStruct> dv_land_;
    std::int32_t previous_entry_ = 0;
};
