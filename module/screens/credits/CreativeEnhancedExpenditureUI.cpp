/*
 * Edits two amounts per relief, the adjustment to trade profits and the CT600 figure, and writes
 * them back to the caller's capital allowances object. The constructor opens the form and loads
 * it; after that the form's exit and key callbacks drive the work. Leaving a CT600 field rounds it
 * and tests it against the credit in the reconciliation, and closing a changed form repeats that
 * test for the focused field before saving. The kRows table links each relief's field ids to its
 * storage sector and credit sector. Which reliefs apply depends on the last day of the CTAP, and
 * the same legislation tests decide what is loaded, shown and saved.
 */
#include "screens/credits/CreativeEnhancedExpenditureUI.h"

#include <string>
#include <vector>

#include "computation/credits/CreativeEnhancedExpenditure.h"
#include "computation/credits/EnhancedExpenditure.h"
#include "bustax/writeaccess.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

namespace {

// The Windows virtual-key code of F8 (0x77), which key_pressed compares with the key it receives.
constexpr unsigned kF8 = 119;
constexpr const char* kTitle = "Creative enhanced expenditure";

using Row = CCreativeEnhancedExpenditureUI::Row;

// Each row gives category, caption id, adjustment field, CT600 field, storage sector and credit
// sector. The ids follow no arithmetic pattern, so they have to be looked up here. Row order
// matters in two places: DialogControls pairs its captions with the rows by index, and form_exit
// returns to the first row after a failed save.
const std::array<Row, CCreativeEnhancedExpenditureUI::kRowCount> kRows{{
    {CreativeCategory::Film, 20043, 20041, 20049, EnhancedSector::Films, CreativeSector::Film},
    {CreativeCategory::Drama, 20044, 20050, 20051, EnhancedSector::Drama, CreativeSector::Drama},
    {CreativeCategory::Documentary, 20045, 20054, 20055, EnhancedSector::Documentary, CreativeSector::Documentary},
    {CreativeCategory::Animation, 20046, 20056, 20057, EnhancedSector::Animation, CreativeSector::Animation},
    {CreativeCategory::ChildrensProgramming, 20060, 20062, 20064, EnhancedSector::ChildrensProgramming,
     CreativeSector::ChildrensProgramming},
    {CreativeCategory::VideoGames, 20048, 20061, 20063, EnhancedSector::VideoGames, CreativeSector::VideoGames},
    {CreativeCategory::TheatreTourProd, 20071, 20073, 20072, EnhancedSector::TheatreTourProd,
     CreativeSector::TheatreTourProd},
    {CreativeCategory::TheatreMainRate, 20047, 20058, 20059, EnhancedSector::TheatreMainRate,
     CreativeSector::TheatreMainRate},
    {CreativeCategory::Orchestra, 20081, 20083, 20084, EnhancedSector::Orchestra, CreativeSector::Orchestra},
    {CreativeCategory::TouringMuseum, 20082, 20085, 20086, EnhancedSector::TouringMuseum,
     CreativeSector::TouringMuseum},
    {CreativeCategory::PermanentMuseum, 20087, 20088, 20089, EnhancedSector::PermanentMuseum,
     CreativeSector::PermanentMuseum},
}};

// Builds the control list from kRows, so a relief's caption and both its fields are registered
// under the ids that the form later looks up.
std::vector<fp_CONTROL> DialogControls() {
    std::vector<fp_CONTROL> c{{20039, "Creative enhanced expenditure", fp_CONTROL_KIND::Group},
                              {20040, "Adj Trade Profits by", fp_CONTROL_KIND::Static},
                              {20042, "CT600", fp_CONTROL_KIND::Static}};
    // Parallel to kRows by index and needs one entry per row. Index 5, for example, is video games
    // in both, so that text goes to caption 20048 and names fields 20061 and 20063. Reordering
    // only one of the two would label the amounts of one relief with the name of another.
    const char* captions[] = {"Film enhanced expenditure",
                              "Drama enhanced expenditure",
                              "Documentary enhanced expenditure",
                              "Animation enhanced expenditure",
                              "Children's programming enhanced expenditure",
                              "Video games enhanced expenditure",
                              "Theatre (touring production) enhanced expenditure",
                              "Theatre (main rate) enhanced expenditure",
                              "Orchestra enhanced expenditure",
                              "Museums (touring) enhanced expenditure",
                              "Museums (main rate) enhanced expenditure"};
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        c.push_back({kRows[i].caption, captions[i], fp_CONTROL_KIND::Static});
        // Each amount is named by its relief and its column, so that a keyer can tell one relief's from another's.
        c.push_back({kRows[i].adjField, std::string(captions[i]) + ": adjust trade profits by"});
        c.push_back({kRows[i].ct600Field, std::string(captions[i]) + ": CT600"});
    }
    c.push_back({20066, "Total", fp_CONTROL_KIND::Static});
    c.push_back({kCEETotalAdjDI, "Total creative enhanced expenditure: adjust trade profits by"});
    c.push_back({kCEETotalCT600, "Total creative enhanced expenditure: CT600"});
    c.push_back({kCEEBox665Label, "665", fp_CONTROL_KIND::Static});
    c.push_back({kCEEBox665Frame, "", fp_CONTROL_KIND::Static});
    // Ids 1 and 2 are the standard Windows ids for OK and Cancel.
    c.push_back({1, "OK"});
    c.push_back({2, "Cancel"});
    return c;
}

// Built during static initialisation, before a form can be constructed at run time. It has to stay
// below kRows, which DialogControls reads.
const fp_DIALOG_REGISTRATION kDialog{{kCreativeEnhancedExpenditureDialog, kTitle, DialogControls()}};

// The sections, in the order they are kept: theatre, box 665, drama/documentary/animation/video games, children's
// programming, orchestra, museums.
enum Section { kTheatre, kBox665, kTelevisionAndGames, kChildrens, kOrchestra, kMuseums };

}  // namespace

const std::array<Row, CCreativeEnhancedExpenditureUI::kRowCount>& CCreativeEnhancedExpenditureUI::Rows() {
    return kRows;
}

// The allowances pointer must not be null, because LoadFields dereferences it;
// RunCreativeEnhancedExpenditureUI turns null away before it gets here. The order of money_ has no
// effect on lookups, which go by id, but the groups in sections_ must follow the order of the
// Section enum that indexes them. Film's ids are in no section, since that relief is shown for
// every CTAP.
CCreativeEnhancedExpenditureUI::CCreativeEnhancedExpenditureUI(long periodId, PMCO_INT_REF client,
                                                               fpw_DATE_VALUE ctapStart, fpw_DATE_VALUE ctapEnd,
                                                               CTAPNo ctap,
                                                               counted_ptr<CCapitalAllowances> allowances,
                                                               bool multipleTrades)
    : fp_FORM(kCreativeEnhancedExpenditureDialog),
      money_{{{20041, 14, 2}, {20050, 14, 2}, {20054, 14, 2}, {20056, 14, 2}, {20062, 14, 2}, {20061, 14, 2},
              {20073, 14, 2}, {20058, 14, 2}, {20083, 14, 2}, {20088, 14, 2}, {20085, 14, 2}, {20067, 14, 2},
              {20049, 14, 2}, {20051, 14, 2}, {20055, 14, 2}, {20057, 14, 2}, {20064, 14, 2}, {20063, 14, 2},
              {20072, 14, 2}, {20059, 14, 2}, {20084, 14, 2}, {20086, 14, 2}, {20089, 14, 2}, {20068, 14, 2}}},
      client_(client),
      allowances_(std::move(allowances)),
      ctap_(ctap),
      periodId_(static_cast<std::uint32_t>(periodId)),
      start_(ctapStart),
      end_(ctapEnd),
      multipleTrades_(multipleTrades),
      sections_{{{{20073, 20072, 20071, 20058, 20059, 20047}},
                 {{kCEEBox665Label, kCEEBox665Frame}},
                 {{20050, 20051, 20044, 20054, 20055, 20045, 20056, 20057, 20046, 20061, 20063, 20048}},
                 {{20062, 20064, 20060}},
                 {{20083, 20084, 20081}},
                 {{20085, 20086, 20082, 20088, 20089, 20087}}}} {
    // The form is opened before LoadFields, which passes the form's window id to the sections and
    // fills the fields.
    open(true);
    takeover_key_in_form(kF8, "", 0, true);
    for (fp_MONEY_FIELD& f : money_) f.set_flag_no_negatives(true);
    LoadFields();
}

// Pairs with the Initialise calls that LoadFields makes on the same sections.
CCreativeEnhancedExpenditureUI::~CCreativeEnhancedExpenditureUI() {
    for (HideableFormSection& s : sections_) s.Uninitialise();
}

// Linear search by control id, null when the id is not a money field. Loading, totalling and
// saving dereference the result unchecked, so an id added to kRows also needs an entry in money_.
fp_MONEY_FIELD* CCreativeEnhancedExpenditureUI::Money(long id) {
    for (fp_MONEY_FIELD& f : money_)
        if (f.id() == id) return &f;
    return nullptr;
}

// Decides by the CTAP's last day whether a relief has figures at all. The default branch covers
// drama, documentary, animation and video games, and a new category without its own case would
// fall under that test too. These tests must agree with ShowSectionsForLegislation, or a hidden
// row could hold an amount that still counts in the totals.
bool CCreativeEnhancedExpenditureUI::RowApplies(const Row& row) const {
    const std::int32_t end = end_.GetDay();
    switch (row.category) {
        case CreativeCategory::Film: return true;
        case CreativeCategory::ChildrensProgramming:
            return CBusinessTaxLegislation::UseChildrensProgrammingEnhancedExpenditure(end);
        case CreativeCategory::TheatreTourProd:
        case CreativeCategory::TheatreMainRate: return CBusinessTaxLegislation::UseTheatreTaxCredit(end);
        case CreativeCategory::Orchestra: return CBusinessTaxLegislation::UseOrchestraEnhancedExpenditure(end);
        case CreativeCategory::TouringMuseum:
        case CreativeCategory::PermanentMuseum: return CBusinessTaxLegislation::UseMuseumEnhancedExpenditure(end);
        default: return CBusinessTaxLegislation::UseCreativeIndustryEnhancedExpenditure(end);
    }
}

// The order matters: the reconciliation and sections are set up first, television is folded in
// before the rows are read, and the totals are worked out once the rows are filled.
void CCreativeEnhancedExpenditureUI::LoadFields() {
    CCapitalAllowances& a = *allowances_;
    // Looked up for the trade of the allowances object, where trade id 0 means the whole business,
    // so the credit checks compare figures of the same scope.
    reconciliation_ = busobjects::GetReconciliation(client_, periodId_, static_cast<int>(ctap_), start_.GetDay(),
                                                    end_.GetDay(), static_cast<long>(a.GetTradeId()));
    reconciliation_->TakeLawsCreditRates(start_.GetDay(), end_.GetDay());  // a stored rate the law has changed since
    for (HideableFormSection& s : sections_) s.Initialise(fp_formwpid());
    for (fp_MONEY_FIELD& f : money_) {
        f.set_flag_show_currency(true);
        f.set_flag_no_negatives(true);
    }
    // The totals are derived from the rows, so they cannot be keyed.
    Money(kCEETotalAdjDI)->set_flag_display_only(true);
    Money(kCEETotalCT600)->set_flag_display_only(true);
    // Television has no row of its own: what was kept for it is shown, and kept from now on, with animation.
    if (CBusinessTaxLegislation::UseCreativeIndustryEnhancedExpenditure(end_.GetDay())) FoldTelevisionIntoAnimation(a);
    // Runs after the fold, so the animation row picks up what had been kept for television.
    for (const Row& r : kRows) {
        // The amounts of a relief that does not apply to the CTAP stay 0.
        const bool applies = RowApplies(r);
        Money(r.ct600Field)->set(applies ? a.GetEnhancedExpenditureCT600(r.sector) : 0.0);
        Money(r.adjField)->set(applies ? a.GetEnhancedExpenditureAdjDI(r.sector) : 0.0);
    }
    CalculateTotals();
    ShowSectionsForLegislation();
}

// Adds the amounts on screen, not the stored ones, so unsaved entries count. With 1,000 for film,
// 250 for animation and 0 elsewhere in a column, its total becomes 1,250. Hidden rows take part
// too, which is harmless because LoadFields set them to 0. The totals themselves are not saved.
void CCreativeEnhancedExpenditureUI::CalculateTotals() {
    double adj = 0;
    double ct600 = 0;
    for (const Row& r : kRows) {
        adj += Money(r.adjField)->get();
        ct600 += Money(r.ct600Field)->get();
    }
    Money(kCEETotalAdjDI)->set(adj);
    Money(kCEETotalCT600)->set(ct600);
}

// The relief sections follow the CTAP's last day, but box 665 follows its first day, because that
// decides which CT600 is in use. Box 665 also needs trade id 0, so it stays hidden for a single
// trade.
void CCreativeEnhancedExpenditureUI::ShowSectionsForLegislation() {
    const std::int32_t end = end_.GetDay();
    const bool business = allowances_->GetTradeId() == 0;
    sections_[kTheatre].OnlyShowIf(CBusinessTaxLegislation::UseTheatreTaxCredit(end));
    sections_[kTelevisionAndGames].OnlyShowIf(CBusinessTaxLegislation::UseCreativeIndustryEnhancedExpenditure(end));
    sections_[kChildrens].OnlyShowIf(CBusinessTaxLegislation::UseChildrensProgrammingEnhancedExpenditure(end));
    sections_[kOrchestra].OnlyShowIf(CBusinessTaxLegislation::UseOrchestraEnhancedExpenditure(end));
    sections_[kMuseums].OnlyShowIf(CBusinessTaxLegislation::UseMuseumEnhancedExpenditure(end));
    sections_[kBox665].OnlyShowIf(business && CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(start_.GetDay()));
    // The whole business of a client with several trades is the trades' total: shown, never keyed.
    if (multipleTrades_ && business)
        for (fp_MONEY_FIELD& f : money_) f.set_flag_display_only(true);
}

// Totals are left alone because they are sums of the rows. The null test matters because form_exit
// passes whatever has the focus, which need not be a money field.
void CCreativeEnhancedExpenditureUI::RoundField(long field) {
    if (field == kCEETotalAdjDI || field == kCEETotalCT600) return;
    if (fp_MONEY_FIELD* f = Money(field)) f->set(RoundEnhancedExpenditure(f->get()));
}

// Null for adjustment fields, totals and other controls, which limits the credit check to CT600
// amounts: 20049 gives the film row, while 20041, film's adjustment, gives null.
const Row* CCreativeEnhancedExpenditureUI::RowOfCT600Field(long field) const {
    for (const Row& r : kRows)
        if (r.ct600Field == field) return &r;
    return nullptr;
}

// The loss is worked out again at each check, not held in a member. The CTAP is passed both as its
// enum value and as the converted code.
double CCreativeEnhancedExpenditureUI::GetLossForCredit() const {
    const std::int32_t code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
    return CreativeCreditLoss(client_, periodId_, static_cast<int>(ctap_), code, allowances_->GetTradeId(),
                              multipleTrades_);
}

// The credit and rate come from the reconciliation, but the entered amount is read from the
// screen, so the check judges what is about to be stored. A category with no row leaves all three
// at 0.
void CCreativeEnhancedExpenditureUI::GetCreditFigures(CreativeCategory category, double* credit, double* rate,
                                                      double* entered) {
    *credit = *rate = *entered = 0;
    for (const Row& r : kRows) {
        if (r.category != category) continue;
        *credit = reconciliation_->GetTaxCredit(r.creditSector);
        *rate = reconciliation_->GetPayableCreditRate(r.creditSector);
        *entered = Money(r.ct600Field)->get();
    }
}

// The maximum is filled in by the comparison and is used only in the message. A failed check shows
// a message box, so calling this twice for one exit would tell the person twice.
bool CCreativeEnhancedExpenditureUI::IsWithinMaximumCredit(CreativeCategory category) {
    const double loss = GetLossForCredit();
    double credit = 0, rate = 0, entered = 0, maximum = 0;
    GetCreditFigures(category, &credit, &rate, &entered);
    if (IsCreativeCreditWithinMaximum(credit, rate, entered, loss, &maximum)) return true;
    wp_messagebox(CStringTableDEvu::GetString(143).c_str(),
                  CreativeEnhancedDeductionTooHighText(entered, maximum, rate).c_str());
    return false;
}

// Returning the field's own id keeps the person in it, and 0 lets them leave. Other exit codes
// only refresh the totals. Rounding comes before the check because the check reads the amount back
// from the field.
long CCreativeEnhancedExpenditureUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (exitCode != FP_EXIT_LEFT) {
        CalculateTotals();
        return 0;
    }
    RoundField(field);
    if (const Row* r = RowOfCT600Field(field); r != nullptr && !IsWithinMaximumCredit(r->category)) return field;
    CalculateTotals();
    return 0;
}

// OK leaves the amount the person is in without the ordinary exit: its check runs here, so that an amount the
// credit does not allow is never stored; the form then stays in it.
long CCreativeEnhancedExpenditureUI::form_exit() {
    // With nothing changed the form closes without a check or a save.
    if (!has_form_data_changed()) return 0;
    const long at = focus_field();
    RoundField(at);
    if (const Row* r = RowOfCT600Field(at); r != nullptr && !IsWithinMaximumCredit(r->category)) return at;
    CalculateTotals();
    if (Save()) return 0;
    // The message is kept for a save that failed although the person may write.
    if (write_access()) wp_messagebox(kTitle, "^eThe creative enhanced expenditure could not be saved.");
    // A non-zero field id keeps the form open. Film's adjustment is a field that no legislation
    // test hides.
    return kRows[0].adjField;
}

// F8 clears every amount and marks the form as changed; without that mark form_exit could return
// early and the zeros would not be stored. Any other key just brings the totals up to date.
long CCreativeEnhancedExpenditureUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key == kF8) {
        set_form_data_changed(true);
        for (fp_MONEY_FIELD& f : money_) f.set(0.0);
    }
    CalculateTotals();
    return 0;
}

// Copies all rows into the allowances object before the single store at the end, whose result
// tells form_exit whether it may close.
bool CCreativeEnhancedExpenditureUI::Save() {
    CCapitalAllowances& a = *allowances_;
    for (const Row& r : kRows) {
        // A relief that does not apply to the CTAP is hidden and kept as 0.
        const bool applies = RowApplies(r);
        // Rounded here as well as on leaving a field, because amounts that were loaded and never
        // visited have not been through RoundField.
        a.SetEnhancedExpenditureAdjDI(r.sector, applies ? RoundEnhancedExpenditure(Money(r.adjField)->get()) : 0.0);
        a.SetEnhancedExpenditureCT600(r.sector, applies ? RoundEnhancedExpenditure(Money(r.ct600Field)->get()) : 0.0);
    }
    return a.EnsurePersisted();
}

// Returns false without showing a form when there is no allowances object; otherwise the answer is
// that of the form's own processing.
bool RunCreativeEnhancedExpenditureUI(long periodId, long /*periodStart*/, PMCO_INT_REF client,
                                      fpw_DATE_VALUE ctapStart, fpw_DATE_VALUE ctapEnd, CTAPNo ctap,
                                      counted_ptr<CCapitalAllowances> allowances, bool multipleTrades) {
    if (allowances == nullptr) return false;
    CCreativeEnhancedExpenditureUI form(periodId, client, ctapStart, ctapEnd, ctap, std::move(allowances),
                                        multipleTrades);
    return form.process();
}
