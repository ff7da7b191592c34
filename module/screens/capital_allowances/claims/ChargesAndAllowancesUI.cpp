// The "Trading Charges And Allowances" page of the claims screen.
#include <algorithm>
#include <cstring>

#include "btba/btba010.h"
#include "bustax/btshfunctions.h"
#include "bustax/writeaccess.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/capital_allowances/claims/ClaimsPages.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/capital_allowances/PoolBalancingByTrade.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/ComputationSteps.h"
#include "computation/UpdateCT600Values.h"
#include "helpers/kqhelpers.h"
#include "outputs/ct600/CT600MainPages.h"
#include "records/pages/framework/PageRecords.h"
#include "windows/windows.h"
#include "winctl/boxes.h"

using namespace claimsform;

namespace {

// 119 (0x77) is the Windows virtual-key code of F8; the constructor claims the key for the form
// and key_pressed compares against it.
constexpr unsigned kF8 = 119;
constexpr const char* kSource = "ChargesAndAllowancesUI";

// Entries with a caption only are the fields bound in the constructor. Those marked Group or
// Static are the headings, box numbers and captions that ApplyReturnLayout rewrites or hides by
// id.
const fp_DIALOG_REGISTRATION kDialog{
    {kChargesAndAllowancesDialog,
     "Trading Charges And Allowances",
     {{kChargesPicker, "&Corporation Tax Accounting Period"},
      {kAIA, "Annual investment allowance"},
      {kSpecialCA, "Machinery and plant - special rate pool allowances"},
      {kSpecialBC, "Machinery and plant - special rate pool charges"},
      {kMainCA, "Machinery and plant - main pool allowances"},
      {kMainBC, "Machinery and plant - main pool charges"},
      {kStructures, "Structures and buildings"},
      {kRenovationCA, "Business premises renovation allowances"},
      {kRenovationBC, "Business premises renovation charges"},
      {kOtherCA, "Other allowances"},
      {kOtherBC, "Other charges"},
      {kCarsCA, "Cars allowances"},
      {kCarsBC, "Cars charges"},
      {kAgriculturalCA, "Agricultural allowances"},
      {kAgriculturalBC, "Agricultural charges"},
      {kAgriculturalEdit, "Edit"},
      {kIndustrialCA, "Industrial buildings and structures allowances"},
      {kIndustrialBC, "Industrial buildings and structures charges"},
      {kPatentCA, "Patent allowances"},
      {kPatentBC, "Patent charges"},
      {kChargePointsCA, "Electric charge-points allowances"},
      {kChargePointsBC, "Electric charge-points charges"},
      {kEnterpriseZonesCA, "Enterprise Zones allowances"},
      {kEnterpriseZonesBC, "Enterprise Zones charges"},
      {kGoodsVehiclesCA, "Zero emissions goods vehicles allowances"},
      {kGoodsVehiclesBC, "Zero emissions goods vehicles charges"},
      {kCarsZeroCA, "Zero emissions cars allowances"},
      {kCarsZeroBC, "Zero emissions cars charges"},
      {kFullExpensingCA, "Full expensing allowances"},
      {20000, "Heading", fp_CONTROL_KIND::Group},
      {20001, "Annual investment allowance box", fp_CONTROL_KIND::Static},
      {1211, "Special rate pool allowances box", fp_CONTROL_KIND::Static},
      {1212, "Special rate pool charges box", fp_CONTROL_KIND::Static},
      {20005, "Main pool allowances box", fp_CONTROL_KIND::Static},
      {20007, "Main pool charges box", fp_CONTROL_KIND::Static},
      {20020, "Business premises renovation allowances box", fp_CONTROL_KIND::Static},
      {20022, "Business premises renovation charges box", fp_CONTROL_KIND::Static},
      {20027, "Other allowances box", fp_CONTROL_KIND::Static},
      {20029, "Other charges box", fp_CONTROL_KIND::Static},
      {20011, "Cars allowances box", fp_CONTROL_KIND::Static},
      {20013, "Cars charges box", fp_CONTROL_KIND::Static},
      {20014, "Industrial buildings and structures caption", fp_CONTROL_KIND::Static}}}};

// One control whose text depends on the return in force for the CTAP; ApplyReturnLayout picks the
// column.
struct LayoutText {
    long control;
    const char* old_return;
    const char* new_return;
};
// Mostly box numbers: control 20001, beside the annual investment allowance, reads 172 on the old
// return and 690 on the new one. Each id here must also be registered in kDialog.
constexpr LayoutText kLayoutTexts[] = {
    {20000, "Charges and allowances", "Allowances and charges in calculation of trading profits and losses"},
    {20001, "172", "690"}, {1211, "105", "695"},  {1212, "106", "700"},  {20005, "107", "705"},
    {20007, "108", "710"}, {20020, "162", "715"}, {20022, "163", "720"}, {20027, "113", "725"},
    {20029, "114", "730"},
};

// Shown by field_pushed when the Edit tick is on, with "^a" put in front of it there.
const char* const kBuildingsAllowancesNote =
    "Please note: By editing the amounts in the Agricultural charges and\nallowances fields, the Agricultural fields "
    "in the Legacy Building Allowances screen will be disabled. The edited value will also supersede any new ABA's "
    "setup in Edit | Building Allowances.";

// An amount as the return states it: whole pounds, nothing below 1.
double AsStated(double amount) {
    // Rounding comes before the test, so a negative difference such as -250 is stated as 0 and
    // never reaches a row with a minus sign.
    const double rounded = BTSHFunctions::round(amount);
    return rounded > 0.0 ? rounded : 0.0;
}

}  // namespace

// Binds each field to its control and opens the form, but loads no figures: the claims arrive
// later through SetCollection, which then calls LoadCTAP. The three sections group controls by
// return layout. Cars and industrial buildings have rows on the old return only, while the long
// list, full expensing included, belongs to the new one.
ChargesAndAllowancesUI::ChargesAndAllowancesUI(std::int32_t periodId, std::int32_t periodStart,
                                               const PMCO_INT_REF& client, CTAPNo ctap)
    : ClaimsPageBase(kChargesAndAllowancesDialog, kChargesPicker, periodId, periodStart, ctap),
      client_(client),
      period_id_(periodId),
      aia_(kAIA, 14, 0, 0, 0),
      specialCA_(kSpecialCA, 14, 0, 0, 0),
      specialBC_(kSpecialBC, 14, 0, 0, 0),
      mainCA_(kMainCA, 14, 0, 0, 0),
      mainBC_(kMainBC, 14, 0, 0, 0),
      structures_(kStructures, 14, 0, 0, 0),
      chargePointsCA_(kChargePointsCA, 14, 0, 0, 0),
      chargePointsBC_(kChargePointsBC, 14, 0, 0, 0),
      patentCA_(kPatentCA, 14, 0, 0, 0),
      patentBC_(kPatentBC, 14, 0, 0, 0),
      agriculturalCA_(kAgriculturalCA, 14, 0, 0, 0),
      agriculturalBC_(kAgriculturalBC, 14, 0, 0, 0),
      carsCA_(kCarsCA, 14, 0, 0, 0),
      carsBC_(kCarsBC, 14, 0, 0, 0),
      industrialCA_(kIndustrialCA, 14, 0, 0, 0),
      industrialBC_(kIndustrialBC, 14, 0, 0, 0),
      otherCA_(kOtherCA, 14, 0, 0, 0),
      otherBC_(kOtherBC, 14, 0, 0, 0),
      renovationCA_(kRenovationCA, 14, 0, 0, 0),
      renovationBC_(kRenovationBC, 14, 0, 0, 0),
      edit_(kAgriculturalEdit, 0),
      enterpriseCA_(kEnterpriseZonesCA, 14, 0, 0, 0),
      enterpriseBC_(kEnterpriseZonesBC, 14, 0, 0, 0),
      goodsCA_(kGoodsVehiclesCA, 14, 0, 0, 0),
      goodsBC_(kGoodsVehiclesBC, 14, 0, 0, 0),
      carsZeroCA_(kCarsZeroCA, 14, 0, 0, 0),
      carsZeroBC_(kCarsZeroBC, 14, 0, 0, 0),
      fullExpensingCA_(kFullExpensingCA, 14, 0, 0, 0),
      cars_section_(std::make_unique<HideableFormSection>(std::vector<long>{20011, 20010, 20013, 20012}, false)),
      industrial_section_(std::make_unique<HideableFormSection>(
          std::vector<long>{20014, kIndustrialCA, 20016, 20015, kIndustrialBC, 20018, 20017}, false)),
      new_return_section_(std::make_unique<HideableFormSection>(
          std::vector<long>{50024, 20093, 20035, 20036, 20092, 20037, 20038, 50032, 20090, 20039, 20094,
                            20091, 20041, 20042, 20031, 1204,  20033, 20032, 1222,  1207,  1208,  1213,
                            1217,  20040, 20034, 50033, 20095, 20096, 20097, 20043, 20045, 20044, 19906, 19907,
                            kFullExpensingCA},
          false)) {
    picker_.setAutoDisable(false);
    open(true);
    // key_pressed answers this key by clearing the page.
    takeover_key_in_form(kF8, "", 0, true);
}

ChargesAndAllowancesUI::~ChargesAndAllowancesUI() = default;

// Called on every load, because the date test is made for each CTAP and choosing another one may
// switch the page from one return to the other.
void ChargesAndAllowancesUI::ApplyReturnLayout(std::int32_t c) {
    const bool oldReturn = CTAPStartsBeforeLegislationDate(c);
    // Initialise gets the window here because Show and Hide are given none, so it has to come
    // first.
    for (HideableFormSection* s : {cars_section_.get(), industrial_section_.get(), new_return_section_.get()})
        s->Initialise(window());
    if (oldReturn) {
        cars_section_->Show();
        industrial_section_->Show();
        new_return_section_->Hide();
    } else {
        cars_section_->Hide();
        industrial_section_->Hide();
        new_return_section_->Show();
    }
    // Captions common to both layouts stay in place and only change their text, so this runs
    // whichever sections were shown.
    for (const LayoutText& t : kLayoutTexts) set_control_text(t.control, oldReturn ? t.old_return : t.new_return);
}

// Fills the whole page for the CTAP selected in the picker and overwrites whatever was keyed. A
// caller that wants to keep the keyed figures must call SaveCTAP first, as field_exit does. The
// order inside matters: ctap_ feeds code(), and the cars and patent rows must be filled before the
// agricultural refresh adds them up.
void ChargesAndAllowancesUI::LoadCTAP() {
    // The lower bound of 1 makes a selection of 0 or less fall back to the first CTAP, so ctap_
    // always names one.
    ctap_ = static_cast<CTAPNo>(std::max(1, picker_.getSelectedCTAP(false)));
    const std::int32_t c = code();
    // The return's figures are brought up to date before they are read through r below; in the
    // other order the page would show those of the previous update.
    UpdateCT600Values().UpdateCT600CapitalAllowances(c);
    const CT600Struct* r = GetCT600StructForCTAP(c);
    ApplyReturnLayout(c);
    const ctap_datastruct* result = GetCTAPDataForCTAP(c);
    G_CURRENCY* client = &g_CTaxCurrency;
    const int n = static_cast<int>(ctap_);
    // A CTAP without computed data gives null here, and so may a pool; each use below then counts
    // as 0 rather than stopping the load.
    const ap_data* general = result != nullptr ? result->general_pool : nullptr;
    const ap_data* special = result != nullptr ? result->special_pool : nullptr;

    // One row for three sources: with 10,000 claimed in the general pool, 5,000 in the special
    // pool and 1,000 on short-life assets it shows 16,000.
    aia_.set(kqround((general != nullptr ? general->aia : 0.0) + (special != nullptr ? special->aia : 0.0) +
                         CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(client, n, 0),
                     0, 2));
    // The pools' rows are the figures the return states, in whole pounds: one trade's balancing allowance and
    // another's charge apart, the assets treated on their own at each rate in them, and without the allowances and
    // charges that have rows of their own (charge points, enterprise zones, zero-emission goods vehicles and cars,
    // full expensing).
    const MachineryAndPlantReturnFigures pools = MachineryAndPlantFiguresForReturn(c);
    double patentAllowances = 0, patentCharges = 0, patentBalancing = 0;
    CCapitalAllowancesShared::CalculateIndividualPatentAssets(client, n, &patentAllowances, &patentCharges,
                                                              &patentBalancing);
    // The balancing amount joins the allowances, not the charges: 400 of allowances and 100
    // balancing show as 500. RefreshAgriculturalRow reads this row back from the field, so it must
    // be set before that call.
    patentCA_.set(patentAllowances + patentBalancing);
    patentBC_.set(patentCharges);
    mainCA_.set(AsStated(pools.main_allowances));
    mainBC_.set(AsStated(pools.main_charges));
    // The rows read through this pointer show 0 when the CTAP has no return structure.
    const CT600ChargesAndAllowances* ca = r != nullptr ? &r->charges_and_allowances : nullptr;
    carsCA_.set(ca != nullptr ? ca->CarsOutsideGeneralPoolCapitalAllowances : 0.0);
    carsBC_.set(ca != nullptr ? ca->CarsOutsideGeneralPoolBalancingCharges : 0.0);
    industrialCA_.set(ca != nullptr ? ca->IndustrialBuildingsAndStructuresCapitalAllowances : 0.0);
    industrialBC_.set(ca != nullptr ? ca->IndustrialBuildingsAndStructuresBalancingCharges : 0.0);
    chargePointsCA_.set(ca != nullptr ? ca->ElectricChargePointsAllowances : 0.0);
    chargePointsBC_.set(ca != nullptr ? ca->ElectricChargePointsCharges : 0.0);
    structures_.set(result != nullptr ? result->sba_wda : 0.0);

    // Kept in a member because both the agricultural refresh and the first SaveCTAP of this CTAP
    // need the flag as it was on loading; without computed data it counts as 'N'.
    stored_agricultural_flag_ = result != nullptr ? result->building_allowances_flag : 'N';
    // False means a load and not a change of the tick, so an earlier edit of this CTAP is shown
    // again. The other allowances and charges are worked out inside from the cars and patent
    // fields set above.
    RefreshAgriculturalRow(false);

    // The renovation allowance comes from the buildings-allowances module unless the CTAP has building allowance
    // figures of its own; with an allowance there is no charge to key.
    unsigned char renovation[kBtbaRenovationSize] = {};
    // When the call is not made the buffer keeps its zeros, and both amounts below come out as 0.
    if (result != nullptr && !HasBuildingAllowanceFigures(result))
        static_cast<void>(btba010_get_BPRA_improvements(client->client_ref.client_no, client->period_id,
                                                        static_cast<int>(result->ctap_no), renovation));
    double improvements = 0, allowance = 0;
    // The amounts sit at byte offsets in a plain char buffer, which need not be aligned for a
    // double, so they are copied out instead of being read through a cast pointer.
    std::memcpy(&improvements, renovation + kBtbaRenovationImprovements, sizeof improvements);
    std::memcpy(&allowance, renovation + kBtbaRenovationAllowance, sizeof allowance);
    const double renovationCA = improvements + allowance;
    renovationCA_.set(renovationCA);
    // Written to the working claims during the load itself, so they hold the current allowance
    // even for a CTAP that is only looked at.
    Claims().SetBusinessPremisesRenovationCA(renovationCA);
    // With an allowance of 500, say, the charge is locked and shown as 0, and the next SaveCTAP
    // writes that 0 over any charge the claims held.
    if (kqdoubcmp(renovationCA, 0.0) > 0) {
        renovationBC_.disable(true, 0, false);
        renovationBC_.set(0.0);
    } else {
        // Undoes the lock left by a CTAP shown earlier that did have an allowance; only here is
        // the stored charge read.
        renovationBC_.enable(true, 0, false);
        renovationBC_.set(Claims().GetBusinessPremisesRenovationBC());
    }

    specialCA_.set(AsStated(pools.special_allowances));
    specialBC_.set(AsStated(pools.special_charges));
    enterpriseCA_.set(ca != nullptr ? ca->EnterpriseZonesCapitalAllowances : 0.0);
    enterpriseBC_.set(ca != nullptr ? ca->EnterpriseZonesBalancingCharges : 0.0);
    goodsCA_.set(ca != nullptr ? ca->ZeroEmissionsGoodsVehiclesCapitalAllowances : 0.0);
    goodsBC_.set(ca != nullptr ? ca->ZeroEmissionsGoodsVehiclesBalancingCharges : 0.0);
    carsZeroCA_.set(ca != nullptr ? ca->ZeroEmissionsCarsCapitalAllowances : 0.0);
    carsZeroBC_.set(ca != nullptr ? ca->ZeroEmissionsCarsBalancingCharges : 0.0);
    fullExpensingCA_.set(AsStated(pools.full_expensing_allowances));

    // The type test comes first because fields() also holds controls that are not money fields,
    // such as the tick, for which the cast would be wrong.
    for (fp_FIELD* f : fields())
        if (f->type() == FP_TYPE_MONEY) static_cast<fp_MONEY_FIELD*>(f)->set_flag_show_currency(true);
    // Computed figures cannot be keyed. The renovation charge is left out because it is entered
    // here, and the agricultural, patent and other rows because RefreshAgriculturalRow sets their
    // state. That leaves the renovation charge, and the agricultural pair while ticked, as the
    // money fields open to the user.
    for (fp_MONEY_FIELD* f : {&aia_, &structures_, &chargePointsCA_, &chargePointsBC_, &specialCA_, &specialBC_,
                              &mainCA_, &mainBC_, &carsCA_, &carsBC_, &industrialCA_, &industrialBC_, &renovationCA_,
                              &enterpriseCA_, &enterpriseBC_, &goodsCA_, &goodsBC_, &carsZeroCA_, &carsZeroBC_,
                              &fullExpensingCA_})
        f->set_flag_display_only(true);
    for (fp_MONEY_FIELD* f : {&renovationCA_, &renovationBC_, &otherCA_, &otherBC_, &agriculturalCA_,
                              &agriculturalBC_, &enterpriseCA_, &enterpriseBC_, &goodsCA_, &goodsBC_, &carsZeroCA_,
                              &carsZeroBC_})
        f->set_flag_no_negatives(true);
}

// Settles the agricultural amounts, the Edit tick and the two "other" rows that depend on them.
// With fromTick false (a load) the tick is derived from the edit kept for the CTAP, or from the
// stored flag. With fromTick true (leaving the tick or an amount) the tick on screen decides: on
// keeps what was keyed, off brings back the stored amounts.
void ChargesAndAllowancesUI::RefreshAgriculturalRow(bool fromTick) {
    bool edited = false;
    bool tickDisplayOnly = false;
    const std::int32_t c = code();
    // True on a load, and also when the tick has been taken off; the only case that skips it is a
    // field left with the tick on.
    if (!(fromTick && edit_.get())) {
        const auto found = edits_.find(ctap_);
        if (found != edits_.end()) {
            const AgriculturalEdit& e = found->second;
            // On a load an entry with 'Y' shows its edited amounts. The same entry with the tick
            // just taken off shows the stored ones, so an edit can be withdrawn before it is
            // applied.
            if (!fromTick && e.edit_flag == 'Y') {
                edited = true;
                agriculturalCA_.set(e.edited_ca);
                agriculturalBC_.set(e.edited_bc);
            } else {
                agriculturalCA_.set(e.stored_ca);
                agriculturalBC_.set(e.stored_bc);
            }
            // Goes by the flag the CTAP had when its entry was first made, not by the present
            // edit: on a load the tick is locked if that flag was 'Y'.
            tickDisplayOnly = !fromTick && e.stored_flag == 'Y';
        } else {
            // No entry yet, but the computed data already carries an edit from an earlier save.
            // Its aba figures are then the edited ones, as ApplyAgriculturalEdits writes them
            // there.
            if (!fromTick && stored_agricultural_flag_ == 'Y') {
                edited = true;
                tickDisplayOnly = true;
            }
            const ctap_datastruct* result = GetCTAPDataForCTAP(c);
            agriculturalCA_.set(result != nullptr ? result->aba_allowances : 0.0);
            agriculturalBC_.set(result != nullptr ? result->aba_charges : 0.0);
        }
        edit_.set_flag_display_only(tickDisplayOnly);
    } else {
        // The amounts are left as keyed; only the rows that depend on them are worked out again
        // below.
        edited = true;
    }
    edit_.set(edited);
    // The amounts open for keying only together with the tick.
    agriculturalCA_.set_flag_display_only(!edited);
    agriculturalBC_.set_flag_display_only(!edited);

    // The old return has rows of its own for cars, so only agricultural and patent amounts meet
    // here: 300 and 200 give 500. The figures come from the fields, which is why those must be set
    // first.
    if (CTAPStartsBeforeLegislationDate(c)) {
        otherCA_.set(agriculturalCA_.get() + patentCA_.get());
        otherBC_.set(agriculturalBC_.get() + patentBC_.get());
    } else {
        // The assets treated on their own are in the pools' rows, as on the return.
        const CNonPooledMachineryAndPlant nonPooled(g_CTaxCurrency, static_cast<int>(ctap_));
        const MachineryAndPlantReturnFigures pools = MachineryAndPlantFiguresForReturn(c);
        // The new layout hides the cars rows, so cars go into this calculation with the
        // agricultural and patent amounts. Assets treated on their own are taken out again because
        // the pools' rows already include them and they would count twice: 1,000 less 300 leaves
        // 700. A result below zero is stated as 0.
        otherCA_.set(AsStated(CapitalAllowancesPeriodCalculation::CalculateOtherAllowancesAndChargesCA(
                                  carsCA_.get(), agriculturalCA_.get(), patentCA_.get(), nonPooled.get_OtherAllow(),
                                  nonPooled.get_AIA()) -
                              pools.single_assets_allowances));
        // The same for charges, which have no annual investment allowance to pass.
        otherBC_.set(AsStated(CapitalAllowancesPeriodCalculation::CalculateOtherAllowancesAndChargesBC(
                                  carsBC_.get(), agriculturalBC_.get(), patentBC_.get(), nonPooled.get_OtherCharges()) -
                              pools.single_assets_charges));
    }
    // These four rows are derived, whichever state the tick is in.
    patentCA_.set_flag_display_only(true);
    patentBC_.set_flag_display_only(true);
    otherCA_.set_flag_display_only(true);
    otherBC_.set_flag_display_only(true);
}

// Stores what can be keyed for the CTAP in ctap_: renovation figures go to the working claims,
// agricultural ones to edits_. The computed data is left untouched until ApplyAgriculturalEdits,
// so Cancel needs nothing undone for them. Must run before ctap_ changes, since Claims() and
// code() follow it.
void ChargesAndAllowancesUI::SaveCTAP() {
    CClaimsForCapitalAllowances& claims = Claims();
    claims.SetBusinessPremisesRenovationCA(renovationCA_.get());
    claims.SetBusinessPremisesRenovationBC(renovationBC_.get());
    const char flag = edit_.get() ? 'Y' : 'N';
    auto found = edits_.find(ctap_);
    // A later save replaces only the edited half. The stored half keeps the figures from before
    // the first edit, which RefreshAgriculturalRow needs to bring them back.
    if (found != edits_.end()) {
        found->second.edit_flag = flag;
        found->second.edited_ca = agriculturalCA_.get();
        found->second.edited_bc = agriculturalBC_.get();
        return;
    }
    const ctap_datastruct* result = GetCTAPDataForCTAP(code());
    // The first save of a CTAP makes an entry even with the tick off, so its flag is written as
    // 'N' when the edits are applied.
    AgriculturalEdit e;
    e.edit_flag = flag;
    e.edited_ca = agriculturalCA_.get();
    e.edited_bc = agriculturalBC_.get();
    e.stored_flag = stored_agricultural_flag_;
    // Taken from the computed data, not from the fields, which may already hold keyed amounts.
    e.stored_ca = result != nullptr ? result->aba_allowances : 0.0;
    e.stored_bc = result != nullptr ? result->aba_charges : 0.0;
    edits_.emplace(ctap_, e);
}

// Moves the kept edits into the computed data and recomputes each CTAP. SaveClaims calls it only
// after the claims are stored. The entries stay in edits_, so another attempt after a failure
// applies all of them again.
bool ChargesAndAllowancesUI::ApplyAgriculturalEdits() {
    // Comes before the access check, so a user without write access gets no message when there is
    // nothing to apply.
    if (edits_.empty()) return true;
    if (!write_access()) return bustax::ReportNoWriteAccess("the agricultural buildings figures", kSource, __LINE__);
    bool stored = true;
    for (const auto& [ctap, e] : edits_) {
        const std::int32_t c =
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
        ctap_datastruct* result = GetCTAPDataForCTAP(c);
        // A CTAP without computed data has nowhere to hold the edit; it is passed over and does
        // not count as a failure.
        if (result == nullptr) continue;
        result->building_allowances_flag = e.edit_flag;
        // With 'N' only the flag changes here and the amounts in the data stay; the recomputation
        // follows in both cases.
        if (e.edit_flag == 'Y') {
            result->aba_allowances = e.edited_ca;
            result->aba_charges = e.edited_bc;
        }
        // One failure does not stop the loop: the remaining CTAPs are still written, and the
        // answer is false if any of them failed.
        if (!RecomputeCTAPAfterPageSave(c)) stored = false;
    }
    return stored;
}

// Answers the field's own id after a refused renovation amount, and 0 in the other cases.
long ChargesAndAllowancesUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kChargesPicker) {
        // Leaving the form is passed over because SaveClaims saves the page itself. Otherwise the
        // picker already shows the new CTAP while ctap_ still names the old one, so SaveCTAP must
        // come before LoadCTAP moves ctap_ on.
        if (exitCode != FP_EXIT_FORM && picker_.getSelectedCTAP(false) != static_cast<int>(ctap_)) {
            SaveCTAP();  // the CTAP left
            LoadCTAP();
        }
        return 0;
    }
    // Leaving an amount matters as much as the tick, because the "other" rows contain it.
    if (field == kAgriculturalEdit || field == kAgriculturalCA || field == kAgriculturalBC)
        RefreshAgriculturalRow(true);
    // The reload replaces every field with the claims' and computed figures, which removes the
    // refused amount. The renovation check below then sees the reloaded value.
    if (RefusedOutOfRange(field)) LoadCTAP();
    if (RefusedRenovationAfterItsEnd(field, kRenovationCA, kRenovationBC, "715 and 720"))
        return field;
    return 0;
}

long ChargesAndAllowancesUI::field_pushed(long field, bool&) {
    if (field == kAgriculturalEdit && edit_.get())
        wp_messagebox("Buildings Allowances", (std::string("^a") + kBuildingsAllowancesNote).c_str());
    return 0;
}

long ChargesAndAllowancesUI::form_exit() {
    // The claims screen applies the edits after it has stored the claims; nothing more to do here.
    return 0;
}

// F8 clears the page on screen only; the claims change when SaveCTAP next runs. Patent and
// agricultural amounts are not in the list. With the tick off, leaving an agricultural field puts
// its stored amounts back.
long ChargesAndAllowancesUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key != kF8) return 0;
    for (fp_MONEY_FIELD* f : {&aia_, &structures_, &chargePointsCA_, &chargePointsBC_, &mainCA_, &mainBC_, &carsCA_,
                              &carsBC_, &industrialCA_, &industrialBC_, &otherCA_, &otherBC_, &renovationCA_,
                              &renovationBC_, &enterpriseCA_, &enterpriseBC_, &goodsCA_, &goodsBC_, &carsZeroCA_,
                              &carsZeroBC_, &specialCA_, &specialBC_, &fullExpensingCA_})
        f->set(0.0);
    edit_.set(false);
    return 0;
}
