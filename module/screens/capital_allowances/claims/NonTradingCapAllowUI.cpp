// The "Non Trading Charges and Allowances" page of the claims screen.
#include <algorithm>

#include "busobjects/AIALimitCalculation.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/capital_allowances/claims/ClaimsPages.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/UpdateCT600Values.h"
#include "helpers/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"

using namespace claimsform;

namespace {

// 119 (0x77) is the Windows virtual-key code of F8.
constexpr unsigned kF8 = 119;

// Besides the fields it names the captions and boxes that LoadCTAP rewrites, or hides for a
// property company, by id.
const fp_DIALOG_REGISTRATION kDialog{
    {kNonTradingCapAllowDialog,
     "Non Trading Charges and Allowances",
     {{kNTPicker, "&Corporation Tax Accounting Period"},
      {kNTAIA, "Annual Investment Allowance"},
      {kNTStructures, "Structures and buildings"},
      {kNTRenovationCA, "Business premises renovation allowances"},
      {kNTRenovationBC, "Business premises renovation charges"},
      {kNTOtherCA, "Other allowances"},
      {kNTOtherBC, "Other charges"},
      {kNTLandCA, "UK land and buildings allowances"},
      {kNTLandBC, "UK land and buildings charges"},
      {kNTManagementCA, "For the purposes of management of the business allowances"},
      {kNTManagementBC, "For the purposes of management of the business charges"},
      {kNTOtherNonTradingCA, "Other non-trading capital allowances"},
      {kNTOtherNonTradingBC, "Other non-trading charges"},
      {kNTChargePointsCA, "Electric charge-points allowances"},
      {kNTChargePointsBC, "Electric charge-points charges"},
      {kNTEnterpriseZonesCA, "Enterprise Zones allowances"},
      {kNTEnterpriseZonesBC, "Enterprise Zones charges"},
      {kNTGoodsVehiclesCA, "Zero emissions goods vehicles allowances"},
      {kNTGoodsVehiclesBC, "Zero emissions goods vehicles charges"},
      {kNTCarsCA, "Zero emissions cars allowances"},
      {kNTCarsBC, "Zero emissions cars charges"},
      {kNTFlatConversion, "Box 115 includes flat conversion allowances"},
      {50015, "Heading", fp_CONTROL_KIND::Group},
      {50104, "Annual Investment Allowance caption", fp_CONTROL_KIND::Static},
      {50105, "Annual Investment Allowance box", fp_CONTROL_KIND::Static},
      {50106, "Business premises renovation caption", fp_CONTROL_KIND::Static},
      {50005, "Business premises renovation allowances box", fp_CONTROL_KIND::Static},
      {50003, "Business premises renovation charges box", fp_CONTROL_KIND::Static},
      {50007, "UK land and buildings caption", fp_CONTROL_KIND::Static},
      {50006, "UK land and buildings frame", fp_CONTROL_KIND::Static},
      {50004, "Business premises renovation frame", fp_CONTROL_KIND::Static},
      {50002, "UK land and buildings box", fp_CONTROL_KIND::Static},
      {50016, "Other allowances and charges caption", fp_CONTROL_KIND::Static},
      {20032, "Other allowances box", fp_CONTROL_KIND::Static},
      {20033, "Other charges box", fp_CONTROL_KIND::Static},
      {50017, "Box 115 includes flat conversion allowances caption", fp_CONTROL_KIND::Static}}}};

// The texts that differ between the old return and the version-3 one: {control, old, new}.
struct LayoutText {
    long control;
    const char* old_return;
    const char* new_return;
};
// Control 20032, for example, reads 115 on the old return and 750 on the new one. The double && in
// the old land caption is the Windows way to show a single ampersand in a control's text.
constexpr LayoutText kLayoutTexts[] = {
    {50015, "Charges and allowances not included in calculation of trading profits or losses",
     "Allowances and charges not included in calculation of trading profits and losses"},
    {50105, "173", "735"},
    {50005, "164", "740"},
    {50003, "165", "745"},
    {50007, "UK land && buildings", "UK land and buildings"},
    {50016, "Non-trading charges and allowances", "Other allowances and charges"},
    {20032, "115", "750"},
    {20033, "116", "755"},
};

}  // namespace

// Binds the fields and opens the form without figures; they come with SetCollection. The client
// argument is not used. The new-return section holds the controls that only that layout shows, and
// the flat conversion section those of the old one.
NonTradingCapAllowUI::NonTradingCapAllowUI(std::int32_t periodId, std::int32_t periodStart,
                                           const PMCO_INT_REF& /*client*/, CTAPNo ctap)
    : ClaimsPageBase(kNonTradingCapAllowDialog, kNTPicker, periodId, periodStart, ctap),
      aia_(kNTAIA, 14, 0, 0, 0),
      landCA_(kNTLandCA, 14, 0, 0, 0),
      landBC_(kNTLandBC, 14, 0, 0, 0),
      structures_(kNTStructures, 14, 0, 0, 0),
      chargePointsCA_(kNTChargePointsCA, 14, 0, 0, 0),
      chargePointsBC_(kNTChargePointsBC, 14, 0, 0, 0),
      renovationCA_(kNTRenovationCA, 14, 0, 0, 0),
      renovationBC_(kNTRenovationBC, 14, 0, 0, 0),
      managementCA_(kNTManagementCA, 14, 0, 0, 0),
      managementBC_(kNTManagementBC, 14, 0, 0, 0),
      otherNonTradingCA_(kNTOtherNonTradingCA, 14, 0, 0, 0),
      otherNonTradingBC_(kNTOtherNonTradingBC, 14, 0, 0, 0),
      otherCA_(kNTOtherCA, 14, 0, 0, 0),
      otherBC_(kNTOtherBC, 14, 0, 0, 0),
      enterpriseCA_(kNTEnterpriseZonesCA, 14, 0, 0, 0),
      enterpriseBC_(kNTEnterpriseZonesBC, 14, 0, 0, 0),
      goodsCA_(kNTGoodsVehiclesCA, 14, 0, 0, 0),
      goodsBC_(kNTGoodsVehiclesBC, 14, 0, 0, 0),
      carsCA_(kNTCarsCA, 14, 0, 0, 0),
      carsBC_(kNTCarsBC, 14, 0, 0, 0),
      flatConversion_(kNTFlatConversion, 0),
      new_return_section_(std::make_unique<HideableFormSection>(
          std::vector<long>{50022, 20035, 20036, 50023, 20037, 20038, 51515, 51516, 50025, 20039, 20094, 50031,
                            20041, 20042, 50107, 20105, 50108, 50109, 1207, 1208, 1222, 50043, 50044, 50045, 50046,
                            50037, 50035, 20040, 20095, 50036, 20043, 20044, 51513, 51514},
          false)),
      flat_conversion_section_(std::make_unique<HideableFormSection>(std::vector<long>{50017, 50020}, false)) {
    picker_.setAutoDisable(false);
    open(true);
    takeover_key_in_form(kF8, "", 0, true);
}

NonTradingCapAllowUI::~NonTradingCapAllowUI() = default;

// The one list of this page's money fields, used for the currency sign, the ban on negatives and
// the F8 clearing. A new money field has to be added here to get all three, and separately to
// ShowClaimValues and SaveCTAP.
std::vector<fp_MONEY_FIELD*> NonTradingCapAllowUI::MoneyFields() {
    return {&aia_,          &landCA_,        &landBC_,          &structures_,       &chargePointsCA_,
            &chargePointsBC_, &renovationCA_, &renovationBC_,   &managementCA_,     &managementBC_,
            &otherNonTradingCA_, &otherNonTradingBC_, &otherCA_, &otherBC_,         &enterpriseCA_,
            &enterpriseBC_,  &goodsCA_,       &goodsBC_,         &carsCA_,           &carsBC_};
}

// Rebuilds the page for the CTAP in the picker: layout first, then the figures from the claims,
// then the rows a property company does not have. Whatever was keyed and not saved is lost, so
// callers save first where it should stay.
void NonTradingCapAllowUI::LoadCTAP() {
    // A selection of 0 or less falls back to the first CTAP.
    ctap_ = static_cast<CTAPNo>(std::max(1, picker_.getSelectedCTAP(false)));
    UpdateCT600Values().UpdateCT600CapitalAllowances(code());
    // The sections get the window here, since Show and Hide below are given none.
    new_return_section_->Initialise(window());
    flat_conversion_section_->Initialise(window());
    // Tested on every load because one CTAP may start before the legislation date and the next one
    // after it.
    const bool oldReturn = CTAPStartsBeforeLegislationDate(code());
    if (oldReturn) {
        flat_conversion_section_->Show();
        new_return_section_->Hide();
    } else {
        flat_conversion_section_->Hide();
        new_return_section_->Show();
    }
    set_title(oldReturn ? "Non Trading Capital Allowances and Charges" : "Non-Trading Charges and Allowances");
    for (const LayoutText& t : kLayoutTexts) set_control_text(t.control, oldReturn ? t.old_return : t.new_return);
    for (fp_MONEY_FIELD* f : MoneyFields()) f->set_flag_show_currency(true);
    // These two are totals that the claims answer; SaveCTAP does not write them.
    otherCA_.set_flag_display_only(true);
    otherBC_.set_flag_display_only(true);
    ShowClaimValues();

    // A property company has no annual investment allowance, UK land and buildings or renovation rows.
    const bool property = g_CTaxCurrency.subtype == 1;
    for (long id : {50104L, 50106L, 50105L, 50007L, 50006L, 50004L, 50005L, 50002L, 50003L}) show_field(id, !property);
    // The fields are hidden one by one because show_field above covers only their captions, boxes
    // and frames. The second branch shows again a field hidden by an earlier load. A hidden field
    // still takes part in ShowClaimValues and SaveCTAP, so its figure is kept.
    for (fp_MONEY_FIELD* f : {&aia_, &landCA_, &landBC_, &renovationCA_, &renovationBC_}) {
        if (property) f->hide(true, 0, false);
        else if (!f->is_visible()) f->show(true);
    }
}

// Copies the claims of the current CTAP into the fields. It only reads them, so it can run again
// at any time, but it replaces keyed amounts.
void NonTradingCapAllowUI::ShowClaimValues() {
    const CClaimsForCapitalAllowances& c = Claims();
    aia_.set(c.GetNonTradingAnnualInvestmentAllowance());
    landCA_.set(c.GetUKLandAndBuildingsCA());
    landBC_.set(c.GetUKLandAndBuildingsBC());
    structures_.set(c.GetStructuresAndBuildingsAllowances());
    chargePointsCA_.set(c.GetElectricChargePointsAllowances());
    chargePointsBC_.set(c.GetElectricChargePointsCharges());
    renovationCA_.set(c.GetNonTradingBusinessPremisesRenovationCA());
    renovationBC_.set(c.GetNonTradingBusinessPremisesRenovationBC());
    managementCA_.set(c.GetForPurposesOfManagementOfBusinessCA());
    managementBC_.set(c.GetForPurposesOfManagementOfBusinessBC());
    otherNonTradingCA_.set(c.GetOtherNonTradingCapitalAllowancesAndChargesCA());
    otherNonTradingBC_.set(c.GetOtherNonTradingCapitalAllowancesAndChargesBC());
    otherCA_.set(c.GetNonTradingChargesAndAllowancesCA());
    otherBC_.set(c.GetNonTradingChargesAndAllowancesBC());
    enterpriseCA_.set(c.GetNonTradingEnterpriseZonesCA());
    enterpriseBC_.set(c.GetNonTradingEnterpriseZonesBC());
    goodsCA_.set(c.GetNonTradingZeroEmissionsGoodsVehiclesCA());
    goodsBC_.set(c.GetNonTradingZeroEmissionsGoodsVehiclesBC());
    carsCA_.set(c.GetNonTradingZeroEmissionsCarsCA());
    carsBC_.set(c.GetNonTradingZeroEmissionsCarsBC());
    flatConversion_.set(c.GetBox115IncludesFlatConversionAllowance());
    // The two totals are left out: they are display-only, so no sign can be keyed in them.
    for (fp_MONEY_FIELD* f : MoneyFields())
        if (f != &otherCA_ && f != &otherBC_) f->set_flag_no_negatives(true);
}

// Writes the keyed fields to the claims of ctap_, so it has to run before LoadCTAP moves ctap_ to
// another CTAP. The two totals are not written; the reload that follows in field_exit shows what
// the claims then answer for them.
void NonTradingCapAllowUI::SaveCTAP() {
    CClaimsForCapitalAllowances& c = Claims();
    c.SetNonTradingAnnualInvestmentAllowance(aia_.get());
    c.SetUKLandAndBuildingsCA(landCA_.get());
    c.SetUKLandAndBuildingsBC(landBC_.get());
    c.SetNonTradingBusinessPremisesRenovationCA(renovationCA_.get());
    c.SetNonTradingBusinessPremisesRenovationBC(renovationBC_.get());
    c.SetForPurposesOfManagementOfBusinessCA(managementCA_.get());
    c.SetForPurposesOfManagementOfBusinessBC(managementBC_.get());
    c.SetOtherNonTradingCapitalAllowancesAndChargesCA(otherNonTradingCA_.get());
    c.SetOtherNonTradingCapitalAllowancesAndChargesBC(otherNonTradingBC_.get());
    c.SetBox115IncludesFlatConversionAllowance(flatConversion_.get());
    c.SetNonTradingEnterpriseZonesCA(enterpriseCA_.get());
    c.SetNonTradingEnterpriseZonesBC(enterpriseBC_.get());
    c.SetNonTradingZeroEmissionsGoodsVehiclesCA(goodsCA_.get());
    c.SetNonTradingZeroEmissionsGoodsVehiclesBC(goodsBC_.get());
    c.SetNonTradingZeroEmissionsCarsCA(carsCA_.get());
    c.SetNonTradingZeroEmissionsCarsBC(carsBC_.get());
    c.SetNonTradingStructuresAndBuildingsAllowance(structures_.get());
    c.SetNonTradingElectricChargePointsAllowance(chargePointsCA_.get());
    c.SetNonTradingElectricChargePointsCharges(chargePointsBC_.get());
}

// Holds the non-trading claim to what short-life assets leave of the annual investment allowance
// limit, and keeps aia_used in step. An accepted amount stays in its field here and reaches the
// claims with the next SaveCTAP.
void NonTradingCapAllowUI::CheckAnnualInvestmentAllowance() {
    CClaimsForCapitalAllowances& c = Claims();
    ctap_datastruct* result = GetCTAPDataForCTAP(code());
    const double shortLife =
        CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(&g_CTaxCurrency, static_cast<int>(ctap_), 0);
    double limit = 0;
    if (result != nullptr) {
        // Set afresh and not added to, so leaving the field several times does not count the claim
        // more than once.
        result->aia_used = shortLife;
        // An override of 1 takes the limit held in the data; otherwise it is worked out from the
        // kind of business and the first and last day of the CTAP.
        limit = result->aia_limit_override == 1
                    ? result->aia_limit
                    : CAIALimitCalculation().GetAIALimit(g_CTaxCurrency.business_type, result->ctap_start.GetDay(),
                                                         result->ctap_end.GetDay());
    }
    // With a limit of 200,000 and 30,000 claimed on short-life assets, 170,000 is accepted and
    // 170,001 refused. Without computed data the limit stays 0, so any positive amount is refused.
    if (kqdoubcmp(aia_.get(), limit - shortLife) > 0) {
        wp_messagebox(CStringTableDEvu::GetString(547).c_str(), CStringTableDEvu::GetString(546).c_str());
        // The refused amount is not counted; the figure still in the claims is, since the reload
        // puts that one back in the field.
        if (result != nullptr) result->aia_used += c.GetNonTradingAnnualInvestmentAllowance();
        LoadCTAP();  // the stored figure comes back
        return;
    }
    if (result != nullptr) result->aia_used += aia_.get();
}

// Most fields are saved as soon as they are left and the page is then reloaded, so the totals
// follow each entry. The picker and the annual investment allowance take their own paths.
long NonTradingCapAllowUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kNTPicker) {
        // Leaving the whole form needs no reload; SaveClaims calls SaveCTAP itself.
        if (exitCode == FP_EXIT_FORM) return 0;
        // The CTAP left keeps what was keyed on it (its last field may not have been left with a store).
        if (picker_.getSelectedCTAP(false) != static_cast<int>(ctap_)) SaveCTAP();
        LoadCTAP();
        return 0;
    }
    if (field == kNTAIA) {
        CheckAnnualInvestmentAllowance();
        return 0;
    }
    // The check has already set the field to 0. Answering the field's id skips the save, so the
    // claims are not touched here.
    if (RefusedRenovationAfterItsEnd(field, kNTRenovationCA, kNTRenovationBC, "740 and 745"))
        return field;
    // An amount out of range is not saved, and the reload below replaces it with the figure in the
    // claims. After a good amount the same reload brings the totals up to date.
    if (!RefusedOutOfRange(field)) SaveCTAP();
    LoadCTAP();
    return 0;
}

// F8 clears the page on screen; the claims change only when SaveCTAP next runs.
long NonTradingCapAllowUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key != kF8) return 0;
    // Structures and buildings and the charge-point pair keep their figures, while the two totals
    // are cleared with the rest until the next load fills them again.
    for (fp_MONEY_FIELD* f : MoneyFields())
        if (f != &structures_ && f != &chargePointsCA_ && f != &chargePointsBC_) f->set(0.0);
    flatConversion_.set(false);
    return 0;
}
