#pragma once
// The three pages of the "Claims for Capital Allowances" screen. Each shows one CTAP at a time (chosen in its CTAP
// picker) from the screen's working copy of the period's claims, and stores what is keyed into that copy; the
// screen stores the copy when the person confirms.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/CountedPtr.h"
#include "forms/forms.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

using ClaimsCollection = counted_ptr<CClaimsForCapitalAllowancesCollection>;

inline constexpr int kChargesAndAllowancesDialog = 50034;
inline constexpr int kNonTradingCapAllowDialog = 31064;
inline constexpr int kQualifyingExpenditureDialog = 31092;

// Control ids of the pages.
namespace claimsform {
// Trading charges and allowances.
inline constexpr long kChargesPicker = 1139, kAIA = 1203, kSpecialCA = 1205, kSpecialBC = 1206, kMainCA = 1140,
                      kMainBC = 1141, kStructures = 1204, kChargePointsCA = 1207, kChargePointsBC = 1208,
                      kPatentCA = 50048, kPatentBC = 50049, kAgriculturalCA = 50050, kAgriculturalBC = 50051,
                      kCarsCA = 1142, kCarsBC = 1102, kIndustrialCA = 1143, kIndustrialBC = 1144, kOtherCA = 1145,
                      kOtherBC = 1146, kRenovationCA = 50037, kRenovationBC = 50038, kAgriculturalEdit = 50039,
                      kEnterpriseZonesCA = 20093, kEnterpriseZonesBC = 20092, kGoodsVehiclesCA = 20090,
                      kGoodsVehiclesBC = 20091, kCarsZeroCA = 20095, kCarsZeroBC = 20096,
                      kFullExpensingCA = 20099;
// Non-trading charges and allowances.
inline constexpr long kNTPicker = 50021, kNTAIA = 50009, kNTLandCA = 50008, kNTLandBC = 50012,
                      kNTStructures = 20105, kNTChargePointsCA = 1207, kNTChargePointsBC = 1208,
                      kNTRenovationCA = 50010, kNTRenovationBC = 50013, kNTManagementCA = 50026,
                      kNTManagementBC = 50027, kNTOtherNonTradingCA = 50075, kNTOtherNonTradingBC = 50014,
                      kNTOtherCA = 50018, kNTOtherBC = 50019, kNTEnterpriseZonesCA = 50022,
                      kNTEnterpriseZonesBC = 50023, kNTGoodsVehiclesCA = 50025, kNTGoodsVehiclesBC = 50031,
                      kNTCarsCA = 50035, kNTCarsBC = 50036, kNTFlatConversion = 50020;
// Qualifying expenditure.
inline constexpr long kQEPicker = 50231, kQEFirstYear = 1148, kQEEnvironment = 1207, kQELongLife = 1208,
                      kQEStructures = 1151, kQEOther = 1150, kQEEnergySaving = 50234;
}  // namespace claimsform

// What a claims page has in common: its picker, the CTAP shown and the working claims.
class ClaimsPageBase : public fp_FORM {
public:
    ClaimsPageBase(int dialogId, long pickerId, std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    CTAPNo ctap() const { return ctap_; }
    std::int32_t code() const;
    fp_CTAPPICKER_FIELD& picker() { return picker_; }
    // Keeps the collection and shows the page's CTAP from it.
    void SetCollection(ClaimsCollection claims);
    virtual void LoadCTAP() = 0;
    virtual void SaveCTAP() = 0;

protected:
    CClaimsForCapitalAllowances& Claims();
    // True (after the message) when the field is a money field holding more than a money field takes.
    bool RefusedOutOfRange(long field);
    // True (after the message naming why, the field emptied) when the field is one of the business premises
    // renovation allowance and charge given and holds a figure for a CTAP starting on or after 1 April 2017: the
    // allowance ended then, and the return of such a period holds neither box (`boxes` names them).
    bool RefusedRenovationAfterItsEnd(long field, long allowance, long charge, const char* boxes);
    fp_CTAPPICKER_FIELD picker_;
    CTAPNo ctap_;
    ClaimsCollection claims_;
};

class ChargesAndAllowancesUI : public ClaimsPageBase {
public:
    ChargesAndAllowancesUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client, CTAPNo ctap);
    ~ChargesAndAllowancesUI() override;
    void LoadCTAP() override;
    void SaveCTAP() override;
    // Puts every CTAP's agricultural edit into its result record and computes the CTAP again. Nothing without
    // write access (said so). False when a CTAP could not be stored.
    [[nodiscard]] bool ApplyAgriculturalEdits();
    void RefreshAgriculturalRow(bool fromTick);
    void ApplyReturnLayout(std::int32_t code);

    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long field_pushed(long field, bool& flag) override;
    long form_exit() override;
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;

    // One CTAP's agricultural row as the page stored it.
    struct AgriculturalEdit {
        char edit_flag = 'N';
        double edited_ca = 0;
        double edited_bc = 0;
        char stored_flag = 'N';
        double stored_ca = 0;
        double stored_bc = 0;
    };
    const std::map<CTAPNo, AgriculturalEdit>& AgriculturalEdits() const { return edits_; }

private:
    [[maybe_unused]] PMCO_INT_REF client_;
    [[maybe_unused]] std::int32_t period_id_;
    fp_MONEY_FIELD aia_, specialCA_, specialBC_, mainCA_, mainBC_, structures_, chargePointsCA_, chargePointsBC_,
        patentCA_, patentBC_, agriculturalCA_, agriculturalBC_, carsCA_, carsBC_, industrialCA_, industrialBC_,
        otherCA_, otherBC_, renovationCA_, renovationBC_;
    fp_TICK_FIELD edit_;
    fp_MONEY_FIELD enterpriseCA_, enterpriseBC_, goodsCA_, goodsBC_, carsZeroCA_, carsZeroBC_, fullExpensingCA_;
    char stored_agricultural_flag_ = 'N';
    std::unique_ptr<HideableFormSection> cars_section_, industrial_section_, new_return_section_;
    std::map<CTAPNo, AgriculturalEdit> edits_;
};

class NonTradingCapAllowUI : public ClaimsPageBase {
public:
    NonTradingCapAllowUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client, CTAPNo ctap);
    ~NonTradingCapAllowUI() override;
    void LoadCTAP() override;
    void SaveCTAP() override;
    void ShowClaimValues();

    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long field_pushed(long, bool&) override { return 0; }
    long form_exit() override { return 0; }
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;

private:
    // The AIA keyed against what the CTAP's AIA limit leaves after the AIA on short-life assets.
    void CheckAnnualInvestmentAllowance();
    std::vector<fp_MONEY_FIELD*> MoneyFields();
    fp_MONEY_FIELD aia_, landCA_, landBC_, structures_, chargePointsCA_, chargePointsBC_, renovationCA_,
        renovationBC_, managementCA_, managementBC_, otherNonTradingCA_, otherNonTradingBC_, otherCA_, otherBC_,
        enterpriseCA_, enterpriseBC_, goodsCA_, goodsBC_, carsCA_, carsBC_;
    fp_TICK_FIELD flatConversion_;
    std::unique_ptr<HideableFormSection> new_return_section_, flat_conversion_section_;
};

class QualifyingExpenditureUI : public ClaimsPageBase {
public:
    QualifyingExpenditureUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    ~QualifyingExpenditureUI() override;
    void LoadCTAP() override;
    void SaveCTAP() override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;

private:
    fp_MONEY_FIELD firstYear_, environment_, longLife_, structures_, other_;
    fp_TICK_FIELD energySaving_;
    std::unique_ptr<HideableFormSection> energy_section_, structures_section_;
};
