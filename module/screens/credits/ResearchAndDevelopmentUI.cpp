/*
 * Keys, checks and stores a CTAP's research and development, vaccine and creative tax credits. The
 * constructor clones each trade's reconciliation, and SetUpForm then chooses rates, rows and
 * sections from the dates and loads the amounts. An accepted field exit writes the screen into the
 * object Current() answers: the caller's own for a client with one trade, the selected trade's
 * clone for one with several. On OK, Run stores the clones, totals them into the caller's object
 * and copies the result to the return record; on Cancel it reloads the caller's object from the
 * store.
 */
#include "screens/credits/ResearchAndDevelopmentUI.h"

#include <algorithm>
#include <string>

#include "busobjects/CorpTradingLosses.h"
#include "computation/ComputationSteps.h"
#include "computation/ReconciliationMultipleTradeTotalsCalculation.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/credits/ResearchAndDevelopmentCredits.h"
#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "screens/credits/AboveTheLineTaxCreditUI.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"
#include "windows/windows.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

using UI = CResearchAndDevelopmentUI;

constexpr const char* kRate25 = "25%";
constexpr const char* kRate20 = "20%";

// One creative row: its category, caption control, amount field, rate combo and caption.
struct RowSpec {
    CreativeCategory category;
    long caption;
    long amount;
    long rate;
    const char* text;
};
// This one table drives the dialog's controls, the form's rows and the arrays of
// StoreCreativeValues. Television has no row here, because LoadValues adds its credit to
// animation's. A new row also needs its controls in a section of kSectionControls if it is to be
// hidden by date.
constexpr RowSpec kRows[] = {
    {CreativeCategory::Film, 50167, 4198, 50264, "Film tax credit"},
    {CreativeCategory::Drama, 50251, 4204, 50243, "Drama tax credit"},
    {CreativeCategory::Documentary, 50253, 4205, 50244, "Documentary tax credit"},
    {CreativeCategory::Animation, 50255, 4206, 50245, "Animation tax credit"},
    {CreativeCategory::ChildrensProgramming, 50265, 4210, 50249, "Children's programming tax credit"},
    {CreativeCategory::VideoGames, 50262, 4208, 50247, "Video games tax credit"},
    {CreativeCategory::TheatreTourProd, 50263, 4209, 50248, "Theatre (touring production) tax credit"},
    {CreativeCategory::TheatreMainRate, 50259, 4207, 50246, "Theatre (main rate) tax credit"},
    {CreativeCategory::Orchestra, 50260, 4211, 50250, "Orchestra tax credit"},
    {CreativeCategory::TouringMuseum, 50261, 4212, 50252, "Museums (touring) tax credit"},
    {CreativeCategory::PermanentMuseum, 50266, 4213, 50254, "Museums (main rate) tax credit"},
};

// The creative controls come from kRows, three to a row, so a row added there appears here by
// itself. The other controls are listed by hand, and their ids must agree with those the form's
// fields are built on.
fp_DIALOG DialogTable() {
    fp_DIALOG d{kResearchAndDevelopmentDialog, "Research and Development, Vaccine and Film Tax Credit", {}};
    auto add = [&](long id, const char* caption, fp_CONTROL_KIND kind = fp_CONTROL_KIND::Field) {
        d.controls.push_back({id, caption, kind});
    };
    add(27027, "Trade Name", fp_CONTROL_KIND::Group);
    add(UI::kTradePicker, "Trade");
    add(50171, "Research and Development tax credit", fp_CONTROL_KIND::Group);
    add(UI::kColumnBefore, "Before 1/8/08");
    add(UI::kColumnAfter, "On or after 1/8/08");
    add(50166, "&Research and development tax credit", fp_CONTROL_KIND::Static);
    add(UI::kCreditBefore, "Research and development tax credit before the change");
    add(UI::kCreditAfter, "Research and development tax credit");
    add(50256, "Above the Line tax credit");
    add(UI::kAboveTheLine, "Above the Line tax credit amount");
    add(UI::kDetails, "Details");
    add(UI::kRAndDTotal, "Research and development total");
    add(50099, "530", fp_CONTROL_KIND::Static);
    add(50100, "", fp_CONTROL_KIND::Static);
    add(50170, "Vaccine tax credit", fp_CONTROL_KIND::Group);
    add(50489, "Vaccine tax credit", fp_CONTROL_KIND::Static);
    add(UI::kVaccine, "Vaccine tax credit");
    add(50098, "535", fp_CONTROL_KIND::Static);
    add(50097, "", fp_CONTROL_KIND::Static);
    add(50490, "Creative tax credit", fp_CONTROL_KIND::Group);
    add(50168, "&Payable credit rate", fp_CONTROL_KIND::Static);
    for (const RowSpec& r : kRows) {
        add(r.caption, r.text);
        add(r.amount, r.text);
        add(r.rate, (std::string(r.text) + " rate").c_str());
    }
    add(50169, "Creative tax credit", fp_CONTROL_KIND::Static);
    add(UI::kCreativeTotal, "Creative tax credit");
    add(50096, "540", fp_CONTROL_KIND::Static);
    add(50095, "", fp_CONTROL_KIND::Static);
    add(50173, "Total", fp_CONTROL_KIND::Static);
    add(UI::kTotal, "Total");
    add(50102, "87", fp_CONTROL_KIND::Static);
    add(50101, "", fp_CONTROL_KIND::Static);
    add(1, "OK");
    add(2, "Cancel");
    return d;
}
const fp_DIALOG_REGISTRATION kDialog{DialogTable()};

// The hideable sections, in their order.
enum Section {
    // These values index both kSectionControls and sections_, so a section added here needs its
    // list of controls at the same position there.
    kRAndDGroup, kTotalRow, kTradePickerSection, kDramaToVideoGames, kChildrens, kTheatre, kAboveTheLineRow, kBox530,
    kVaccineSection, kBox535, kCreativeTotalSection, kBox87, kOrchestra, kMuseums, kSectionCount
};

// A control may belong to two sections: 50256 and 4202 stand both in the R&D group and in the
// above-the-line row. For such a control the last section shown or hidden decides, which is why
// the order of calls in SetUpForm matters.
const std::vector<long> kSectionControls[kSectionCount] = {
    {50171, 50001, 50000, 50166, 4197, 4139, 50256, 50258, 4202, 4203, 50099, 50100, 50170},
    {50173, 1164, 50102, 50101},
    {50094, 27027},
    {50251, 4204, 50243, 50253, 4205, 50244, 50255, 4206, 50245, 50262, 4208, 50247},
    {50265, 4210, 50249},
    {50263, 4209, 50248, 50259, 4207, 50246},
    {50256, 4202, 50258},
    {4203, 50099, 50100},
    {50170, 50489, 50488},
    {50098, 50097},
    {50169, 1163, 50095, 50096},
    {50102, 50101},
    {50260, 4211, 50250},
    {50261, 50266, 4212, 4213, 50252, 50254},
};

// A plain cast, which holds as long as both enumerations list the sectors in the same order with
// EnhancedSector one lower: category 3 becomes sector 2.
EnhancedSector SectorOf(CreativeCategory c) { return EnhancedSector(int(c) - 1); }

CreativeSector CreditSectorOf(CreativeCategory c) {
    switch (c) {
        case CreativeCategory::Film: return CreativeSector::Film;
        case CreativeCategory::Drama: return CreativeSector::Drama;
        case CreativeCategory::Documentary: return CreativeSector::Documentary;
        case CreativeCategory::Animation: return CreativeSector::Animation;
        case CreativeCategory::Television: return CreativeSector::Television;
        case CreativeCategory::ChildrensProgramming: return CreativeSector::ChildrensProgramming;
        case CreativeCategory::VideoGames: return CreativeSector::VideoGames;
        case CreativeCategory::TheatreTourProd: return CreativeSector::TheatreTourProd;
        case CreativeCategory::TheatreMainRate: return CreativeSector::TheatreMainRate;
        case CreativeCategory::Orchestra: return CreativeSector::Orchestra;
        case CreativeCategory::TouringMuseum: return CreativeSector::TouringMuseum;
        case CreativeCategory::PermanentMuseum: return CreativeSector::PermanentMuseum;
    }
    // A category without a case above would read and store film's figures, so a new one needs its
    // own line.
    return CreativeSector::Film;
}

// Exactly 20 gives key 1. Any other stored rate gives key 2, the 25% choice, and that includes the
// zero of a credit that has no rate yet.
long RateToKey(double rate) { return rate == 20.0 ? 1 : 2; }

// Clearing the combo loses its selection, so the chosen key is read first and set again afterwards
// if it is still offered. A negative key means nothing was chosen.
void SetChoices(fp_COMBO_FIELD& combo, bool twenty, bool twentyFive) {
    const long chosen = combo.get();
    combo.clear();
    if (twenty) combo.add_mapping(kRate20, 1);
    if (twentyFive) combo.add_mapping(kRate25, 2);
    if (chosen >= 0) static_cast<void>(combo.set(chosen));  // a choice no longer offered is dropped
}

}  // namespace

// The client pointer is borrowed and must outlive the form. It may be null: no trades are then
// read, and the lookups that need a client answer zero. The allowances and the total
// reconciliation must not be null, since SetUpForm uses both without a test.
CResearchAndDevelopmentUI::CResearchAndDevelopmentUI(PMCO_INT_REF* client, long periodId, CTAPNo ctap,
                                                     counted_ptr<CReconciliation> total,
                                                     counted_ptr<CCapitalAllowances> allowances,
                                                     counted_ptr<CAboveTheLine> atl, long periodStart, long periodEnd)
    : fp_FORM(kResearchAndDevelopmentDialog),
      picker_(client, kTradePicker),
      columnBefore_(kColumnBefore, 128),
      columnAfter_(kColumnAfter, 128),
      creditBefore_(kCreditBefore, 14, 2),
      creditAfter_(kCreditAfter, 14, 2),
      atlCaption_(50256, 128),
      atl_(kAboveTheLine, 14, 2),
      details_(kDetails),
      rdTotal_(kRAndDTotal, 14, 2),
      vaccine_(kVaccine, 14, 2),
      rows_([] {
          // The fields are held by pointer, so they keep their addresses when the vector grows or
          // a Row is moved; the constructor below collects raw pointers to them.
          std::vector<Row> rows;
          for (const RowSpec& r : kRows)
              rows.push_back(Row{r.category, std::make_unique<fp_STRING_FIELD>(r.caption, 128),
                                 std::make_unique<fp_MONEY_FIELD>(r.amount, 14, 2),
                                 std::make_unique<fp_COMBO_FIELD>(r.rate, 80)});
          return rows;
      }()),
      creativeTotal_(kCreativeTotal, 14, 2),
      total_(kTotal, 14, 2),
      client_(client),
      periodId_(periodId),
      ctap_(ctap),
      totalReconciliation_(std::move(total)),
      aboveTheLine_(std::move(atl)),
      periodStart_(periodStart),
      periodEnd_(periodEnd),
      allowances_(std::move(allowances)) {
    for (const auto& ids : kSectionControls) sections_.push_back(std::make_unique<HideableFormSection>(ids, false));
    open(true);
    // Brings F8 to key_pressed, which clears the amounts.
    takeover_key_in_form(VK_F8, "", 0, true);
    // Tells where the R&D credit is held: 0 is the earlier figure alone, 1 is both figures for a
    // CTAP across a change, 2 is the post-legislation figure alone. SetUpForm replaces this
    // starting value once the dates are known.
    split_ = 2;
    std::vector<fp_MONEY_FIELD*> money{&creditBefore_, &creditAfter_, &atl_, &rdTotal_, &vaccine_, &creativeTotal_,
                                       &total_};
    for (Row& r : rows_) money.push_back(r.amount.get());
    for (fp_MONEY_FIELD* f : money) {
        f->set_flag_show_currency();
        // Amounts are refused below zero, but the overall total is left free to be negative.
        if (f != &total_) f->set_flag_no_negatives();
    }
    // The totals are worked out from the rows and the reconciliation: shown, never keyed.
    for (fp_MONEY_FIELD* f : {&atl_, &creativeTotal_, &rdTotal_, &total_}) f->set_flag_display_only();
    for (fp_STRING_FIELD* f : {&columnBefore_, &columnAfter_, &atlCaption_}) f->set_flag_display_only();
    for (Row& r : rows_) r.caption->set_flag_display_only();
    if (client_ != nullptr) {
        multipleTrades_ = CMultipleTrade::HasMultipleTrades(*client_);
        trades_ = CMultipleTrade::ReadTrades(*client_, periodStart_, periodEnd_);
        for (const CMultipleTrade& t : trades_) {
            // Each trade is worked on in a clone, so moving between trades keeps what was keyed
            // while the business objects stay untouched until Run stores the clones.
            const counted_ptr<CReconciliation> trade = busobjects::GetReconciliation(
                *client_, std::uint32_t(periodId_), int(ctap_), periodStart_, periodEnd_, t.GetMultipleTradeId());
            workingCopies_[int(t.GetMultipleTradeId())] = trade->Clone();
        }
    }
    // Comes last because it reads the trades, the clones and the sections made above.
    SetUpForm();
}

CResearchAndDevelopmentUI::~CResearchAndDevelopmentUI() {
    for (auto& s : sections_) s->Uninitialise();
}

std::int32_t CResearchAndDevelopmentUI::Code() const {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
}

// Looked up again at each call and may be null, so callers test it before reading a loss.
CT600Struct* CResearchAndDevelopmentUI::ReturnRecord() const { return GetCT600StructForCTAP(Code()); }

// An empty picker reads as 0, the id under which the CTAP's own figures are asked for when the
// client has a single trade.
long CResearchAndDevelopmentUI::SelectedTrade() const { return picker_.get() < 0 ? 0 : picker_.get(); }

// Null when the client has several trades and the selected one has no clone. LoadValues then shows
// zeros and StoreValues does nothing, so both can be handed this answer untested.
CReconciliation* CResearchAndDevelopmentUI::Current() const {
    if (!multipleTrades_) return totalReconciliation_.get();
    const auto it = workingCopies_.find(int(SelectedTrade()));
    return it != workingCopies_.end() ? it->second.get() : nullptr;
}

// Null for a category without a row, such as television.
CResearchAndDevelopmentUI::Row* CResearchAndDevelopmentUI::RowOf(CreativeCategory category) {
    for (Row& r : rows_)
        if (r.category == category) return &r;
    return nullptr;
}

const CResearchAndDevelopmentUI::Row* CResearchAndDevelopmentUI::RowOf(CreativeCategory category) const {
    for (const Row& r : rows_)
        if (r.category == category) return &r;
    return nullptr;
}

CResearchAndDevelopmentUI::Row* CResearchAndDevelopmentUI::RowOfAmount(long field) {
    for (Row& r : rows_)
        if (r.amount->id() == field) return &r;
    return nullptr;
}

// The order matters. Sections are initialised before they are shown or hidden, and the dates are
// set before the split and the legal rates are worked from them. The rate choices are added before
// LoadCurrentValues selects one, and the R&D group comes last because showing it brings back
// columns that must then be hidden again.
void CResearchAndDevelopmentUI::SetUpForm() {
    for (auto& s : sections_) s->Initialise(fp_formwpid());
    // Without a result record the CTAP's dates are not set here. Code further down treats a zero
    // date as unset and uses the period's date in its place.
    if (const ctap_datastruct* data = GetCTAPDataForCTAP(Code())) {
        ctapStart_ = data->ctap_start.GetDay();
        ctapEnd_ = data->ctap_end.GetDay();
    }
    // A trade's theatre, orchestra or museums credit stored at a rate the law has changed since is shown, and
    // stored, at the law's rate (the loss surrendered worked at it).
    for (auto& [id, copy] : workingCopies_)
        copy->TakeLawsCreditRates(static_cast<std::int32_t>(ctapStart_ != 0 ? ctapStart_ : periodStart_),
                                  static_cast<std::int32_t>(ctapEnd_ != 0 ? ctapEnd_ : periodEnd_));
    // The change date is the first day of the new rules. With a change on 1 August 2008, a CTAP
    // from 1 January to 31 December 2008 straddles it and gets 1, and so does one ending on 1
    // August itself; one starting on 1 August does not straddle and is settled by the tests that
    // follow.
    const std::int32_t change = allowances_->GetLegislationDateAllYears(ctapStart_, ctapEnd_);
    if (change != 0 && ctapStart_ < change && ctapEnd_ >= change)
        split_ = 1;
    else if (ctapEnd_ < allowances_->GetLegislationDate2008())
        split_ = 0;
    else
        split_ = 2;
    // A trade has to be selected before the rows are enabled and loaded, since both steps read the
    // loss, the expenditure and the clone of the selected trade.
    picker_.clear();
    for (const CMultipleTrade& t : trades_) picker_.add_mapping(t.GetName(), t.GetMultipleTradeId());
    static_cast<void>(picker_.set_index(0));  // no trades: nothing is chosen
    SetUpCreativeRows();
    EnableCreditRows();
    ShowSectionsForCT600Version();
    LoadCurrentValues();
    SetSplitCaptions();
    sections_[kTradePickerSection]->OnlyShowIf(multipleTrades_);
    SetTitle();
    ShowResearchAndDevelopmentGroup();
}

// Shows a family of creative rows when its relief applies at the period's last day, and gives each
// shown row its rate choices. The combos must be filled before the amounts are loaded, because
// loading selects a key among the choices present.
void CResearchAndDevelopmentUI::SetUpCreativeRows() {
    const std::int32_t date = static_cast<std::int32_t>(periodEnd_);
    auto caption = [&](CreativeCategory c, const char* text) {
        if (Row* r = RowOf(c)) r->caption->set(text);
    };
    auto choices = [&](CreativeCategory c, bool twenty, bool twentyFive) {
        if (Row* r = RowOf(c)) SetChoices(*r->rate, twenty, twentyFive);
    };
    // Every row but film's takes the one rate the law gives the CTAP's dates (television and video games 25%).
    const auto lawChoice = [&](CreativeCategory c) {
        Row* r = RowOf(c);
        if (r == nullptr) return;
        r->rate->clear();
        // The choice's text is made from LawRate, so the CTAP's dates must already be in place;
        // otherwise the period's dates would decide the rate.
        r->rate->add_mapping(CreativeCreditRateText(LawRate(c)), kLawRateKey);
        static_cast<void>(r->rate->set(kLawRateKey));  // the one choice just added
    };
    const bool creative = CBusinessTaxLegislation::UseCreativeIndustryEnhancedExpenditure(date);
    if (creative) {
        caption(CreativeCategory::Film, "Film tax credit");
        caption(CreativeCategory::Drama, "Drama tax credit");
        caption(CreativeCategory::Documentary, "Documentary tax credit");
        caption(CreativeCategory::Animation, "Animation tax credit");
        caption(CreativeCategory::VideoGames, "Video games tax credit");
        atlCaption_.set("Above the Line tax credit");
        for (CreativeCategory c : {CreativeCategory::Drama, CreativeCategory::Documentary, CreativeCategory::Animation,
                                   CreativeCategory::VideoGames})
            lawChoice(c);
    }
    sections_[kDramaToVideoGames]->OnlyShowIf(creative);
    const bool childrens = CBusinessTaxLegislation::UseChildrensProgrammingEnhancedExpenditure(date);
    if (childrens) {
        caption(CreativeCategory::ChildrensProgramming, "Children's programming tax credit");
        lawChoice(CreativeCategory::ChildrensProgramming);
    }
    sections_[kChildrens]->OnlyShowIf(childrens);
    const bool theatre = CBusinessTaxLegislation::UseTheatreTaxCredit(date);
    if (theatre) {
        caption(CreativeCategory::TheatreTourProd, "Theatre (touring production) tax credit");
        lawChoice(CreativeCategory::TheatreTourProd);
        caption(CreativeCategory::TheatreMainRate, "Theatre (main rate) tax credit");
        lawChoice(CreativeCategory::TheatreMainRate);
    }
    sections_[kTheatre]->OnlyShowIf(theatre);
    const bool orchestra = CBusinessTaxLegislation::UseOrchestraEnhancedExpenditure(date);
    if (orchestra) {
        caption(CreativeCategory::Orchestra, "Orchestra tax credit");
        lawChoice(CreativeCategory::Orchestra);
    }
    sections_[kOrchestra]->OnlyShowIf(orchestra);
    const bool museums = CBusinessTaxLegislation::UseMuseumEnhancedExpenditure(date);
    if (museums) {
        caption(CreativeCategory::TouringMuseum, "Museums (touring) tax credit");
        lawChoice(CreativeCategory::TouringMuseum);
        caption(CreativeCategory::PermanentMuseum, "Museums (main rate) tax credit");
        lawChoice(CreativeCategory::PermanentMuseum);
    }
    sections_[kMuseums]->OnlyShowIf(museums);
    // The above-the-line row follows the same test as the creative rows. Its controls also belong
    // to the R&D group, so a later show or hide of that group overrides this one.
    sections_[kAboveTheLineRow]->OnlyShowIf(creative);
    // Film is the one row where the person chooses between 20% and 25%.
    choices(CreativeCategory::Film, true, true);
}

// Opens a row when there is both a trading loss and enhanced expenditure for its category. A trade
// with a loss of 10,000 and expenditure on an orchestra alone gets the orchestra's caption and
// amount opened; its rate stays closed, since the law fixes it. With several trades both figures
// are the selected trade's, so this runs again when another trade is picked.
void CResearchAndDevelopmentUI::EnableCreditRows() {
    for (Row& r : rows_) r.rate->disable();
    const double loss = GetTradingLoss();
    // A credit is given up against a loss, so without one no creative row can be keyed.
    if (loss == 0) {
        for (Row& r : rows_) {
            r.caption->disable();
            r.amount->disable();
        }
        return;
    }
    for (Row& r : rows_) {
        const bool has = GetEnhancedExpenditure(r.category) > 0;
        r.caption->enable(has);
        r.amount->enable(has);
        if (!has) continue;
        // The law's rate of a theatre, orchestra or museums row is not chosen.
        if (r.category == CreativeCategory::Film) r.rate->enable();
    }
}

// The period's start decides the return's layout. The earlier return shows one overall total; the
// later one shows the R&D box and the creative total in its place and has no vaccine section.
void CResearchAndDevelopmentUI::ShowSectionsForCT600Version() {
    if (!CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(static_cast<std::int32_t>(periodStart_))) {
        sections_[kBox530]->Hide();
        sections_[kCreativeTotalSection]->Hide();
        sections_[kBox535]->Hide();
        sections_[kTotalRow]->Show();
    } else {
        sections_[kBox530]->Show();
        sections_[kCreativeTotalSection]->Show();
        sections_[kTotalRow]->Hide();
        sections_[kVaccineSection]->Hide();
        sections_[kBox535]->Hide();
    }
}

void CResearchAndDevelopmentUI::LoadCurrentValues() { LoadValues(Current()); }

void CResearchAndDevelopmentUI::LoadValues(CReconciliation* rec) {
    // A trade without a working copy shows nothing and stores nothing.
    const CReconciliation empty(PMCO_INT_REF{}, 0, 0, 0);
    // Gives the reads below an object to read when there is no reconciliation. The one write in
    // this method goes to rec after a test, so nothing is lost in this local copy.
    CReconciliation zeros = empty;
    zeros.Reset();
    CReconciliation& r = rec != nullptr ? *rec : zeros;
    const CT600Struct* record = ReturnRecord();
    const double arising = record != nullptr ? record->losses.TradingLossesCaseIArising : 0.0;
    // This is the whole CTAP's loss from the return record, also when a single trade is shown,
    // because the R&D credit is held to a maximum for the CTAP and not for the trade.
    if (arising <= 0) {
        creditBefore_.disable();
        creditAfter_.disable();
    } else {
        creditBefore_.enable();
        creditAfter_.enable();
        // The later field is the one on screen unless the CTAP straddles a change, so for an early
        // CTAP it shows the earlier figure. StoreValues mirrors these three cases; if the two
        // differed, an amount would move from one part to the other between loading and storing.
        if (split_ == 0) {
            creditAfter_.set(r.GetRAndDAndVaccTaxCredit());
        } else if (split_ == 1) {
            creditBefore_.set(r.GetRAndDAndVaccTaxCredit());
            creditAfter_.set(r.GetRAndDAndVaccTaxCreditPostLegislation());
        } else {
            creditAfter_.set(r.GetRAndDAndVaccTaxCreditPostLegislation());
        }
    }
    const std::int32_t end = static_cast<std::int32_t>(ctapEnd_);
    auto load = [&](CreativeCategory c) {
        Row* row = RowOf(c);
        if (row == nullptr) return;
        row->amount->set(r.GetTaxCredit(CreditSectorOf(c)));
        // A rate the law gives is the row's one choice; film's is the one stored.
        static_cast<void>(row->rate->set(LawRate(c) > 0 ? kLawRateKey
                                                        : RateToKey(r.GetPayableCreditRate(CreditSectorOf(c)))));
    };
    // Film is in kRows, so its row is used without a null test. For a CTAP ending before the CT600
    // of 2006 it is closed, whatever EnableCreditRows decided.
    Row* film = RowOf(CreativeCategory::Film);
    if (end < CDatesDEvu::CT6002006Date) {
        film->amount->disable();
        film->rate->disable();
    } else {
        load(CreativeCategory::Film);
    }
    if (CBusinessTaxLegislation::UseCreativeIndustryEnhancedExpenditure(end)) {
        load(CreativeCategory::Drama);
        load(CreativeCategory::Documentary);
        load(CreativeCategory::Animation);
        // Television has no row, so its credit joins animation's. With animation 300 and
        // television 200 the row shows 500 and television is set to zero; when the row is stored
        // animation takes the 500, and the 200 is not counted twice.
        if (r.GetTelevisionTaxCredit() > 0) {
            RowOf(CreativeCategory::Animation)->amount->set(r.GetAnimationTaxCredit() + r.GetTelevisionTaxCredit());
            if (rec != nullptr) rec->SetTelevisionTaxCredit(0);
        }
        load(CreativeCategory::VideoGames);
    }
    if (CBusinessTaxLegislation::UseChildrensProgrammingEnhancedExpenditure(end))
        load(CreativeCategory::ChildrensProgramming);
    auto fixed = [&](CreativeCategory c) {
        Row* row = RowOf(c);
        row->amount->set(r.GetTaxCredit(CreditSectorOf(c)));
        static_cast<void>(row->rate->set(kLawRateKey));  // the law's rate: the row's one choice
        row->rate->disable();
    };
    if (CBusinessTaxLegislation::UseTheatreTaxCredit(static_cast<std::int32_t>(periodEnd_))) {
        fixed(CreativeCategory::TheatreTourProd);
        fixed(CreativeCategory::TheatreMainRate);
    }
    if (CBusinessTaxLegislation::UseOrchestraEnhancedExpenditure(end)) fixed(CreativeCategory::Orchestra);
    if (CBusinessTaxLegislation::UseMuseumEnhancedExpenditure(end)) {
        fixed(CreativeCategory::TouringMuseum);
        fixed(CreativeCategory::PermanentMuseum);
    }
    sections_[kBox87]->OnlyShowIf(!multipleTrades_);
    // The above-the-line credit is the CTAP's, kept in its own object, and so does not change with
    // the selected trade.
    atl_.set(aboveTheLine_ != nullptr ? aboveTheLine_->GetAboveTheLineTaxCredit() : 0.0);
    vaccine_.set(CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(static_cast<std::int32_t>(periodStart_))
                     ? 0.0
                     : r.GetVaccineTaxCredit());
    UpdateResearchAndDevelopmentTotal();
    UpdateTotals();
}

// Writes the screen into the given reconciliation in memory; storing on disk is left to Run and
// the caller. The loss surrendered and the tax adjustment are worked out here from the amounts, so
// they follow each accepted change.
void CResearchAndDevelopmentUI::StoreValues(CReconciliation* r) {
    if (r == nullptr) return;  // a trade without a working copy: nothing to store into
    // From 1 April 2019 the R&D group is hidden: the R&D credits are the overview's and stay as it stored them.
    if (periodStart_ >= taxdata::DayNumber(2019, 4, 1)) {
        StoreCreativeValues(r);
        return;
    }
    // The part a CTAP does not use is written as zero, so that an amount stored while its dates
    // were different cannot stay in the totals.
    if (split_ == 0) {
        r->SetRAndDAndVaccTaxCredit(creditAfter_.get());
        r->SetRAndDAndVaccTaxCreditPostLegislation(0);
    } else if (split_ == 1) {
        r->SetRAndDAndVaccTaxCredit(creditBefore_.get());
        r->SetRAndDAndVaccTaxCreditPostLegislation(creditAfter_.get());
    } else {
        r->SetRAndDAndVaccTaxCreditPostLegislation(creditAfter_.get());
        r->SetRAndDAndVaccTaxCredit(0);
    }
    r->SetVaccineTaxCredit(vaccine_.get());
    // The loss given up for the payable R&D tax credit is no longer carried forward.
    const long start = ctapStart_ != 0 ? ctapStart_ : periodStart_;
    const long end = ctapEnd_ != 0 ? ctapEnd_ : periodEnd_;
    // A CTAP across a change of the R&D rules has its credit in two parts, each worked on the loss of its own days
    // at the rate of those days.
    const std::int32_t change = split_ == 1 ? allowances_->GetLegislationDateAllYears(start, end) : 0;
    // Reads the two credits back from the reconciliation, so it must come after the setters above.
    r->SetSurrTaxLoss(RAndDTaxCreditLossSurrendered(r->GetRAndDAndVaccTaxCredit(),
                                                    r->GetRAndDAndVaccTaxCreditPostLegislation(),
                                                    static_cast<std::int32_t>(start), change,
                                                    static_cast<std::int32_t>(end)));
    StoreCreativeValues(r);
}

// Hidden and closed rows are stored too, with the amounts their fields hold. The rate stored is
// RowRate's, so a row whose rate the law fixes is saved at that rate and not at a key from the
// combo.
void CResearchAndDevelopmentUI::StoreCreativeValues(CReconciliation* r) {
    // Sized by kRows, from which rows_ is built one for one. Position i must be the same row in
    // both arrays, as the adjustment below is worked from credit and rate together.
    double credits[std::size(kRows)];
    double rates[std::size(kRows)];
    std::size_t i = 0;
    for (Row& row : rows_) {
        credits[i] = row.amount->get();
        rates[i] = RowRate(row);
        r->SetTaxCredit(CreditSectorOf(row.category), credits[i]);
        ++i;
    }
    i = 0;
    for (Row& row : rows_) r->SetPayableCreditRate(CreditSectorOf(row.category), rates[i++]);
    r->SetTaxAdjustment(CreativeCreditsTaxAdjustment(credits, rates, static_cast<int>(std::size(kRows))));
}

void CResearchAndDevelopmentUI::StoreIntoCurrent() { StoreValues(Current()); }

// Two columns appear when the CTAP straddles a change, and their captions come from the string
// table by the legislation year. A year not listed gets blank captions.
void CResearchAndDevelopmentUI::SetSplitCaptions() {
    if (split_ != 1) {
        creditBefore_.hide();
        columnBefore_.hide();
        columnAfter_.hide();
        return;
    }
    creditBefore_.show();
    creditAfter_.show();
    int first = 0, second = 0;
    switch (allowances_->GetLegislationYear(totalReconciliation_->GetCTAPStart(), totalReconciliation_->GetCTAPEnd())) {
        case 30:
            // Year 30 has separate captions by company size: a large company gets strings 578 and
            // 579, another one 576 and 577.
            first = RAndDCompanySize(allowances_->GetCompanySize(),
                                     static_cast<std::int32_t>(totalReconciliation_->GetCTAPStart())) ==
                            kCompanySizeLarge
                        ? 578
                        : 576;
            second = first + 1;
            break;
        case 32: first = 598; second = 599; break;
        case 33: first = 600; second = 601; break;
        case 38: first = 623; second = 624; break;
        default: break;
    }
    columnBefore_.set(first != 0 ? CStringTableDEvu::GetString(std::uint32_t(first)).c_str() : "");
    columnAfter_.set(second != 0 ? CStringTableDEvu::GetString(std::uint32_t(second)).c_str() : "");
    columnBefore_.show();
    columnAfter_.show();
}

// The return's version is tested first, because a CTAP on the later return may also meet the
// creative industry test and would then get the longer title.
void CResearchAndDevelopmentUI::SetTitle() {
    if (CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(static_cast<std::int32_t>(periodStart_)))
        set_title("Tax Credit");
    else if (CBusinessTaxLegislation::UseCreativeIndustryEnhancedExpenditure(static_cast<std::int32_t>(ctapEnd_)))
        set_title("Research and Development, Vaccine, Film, Creative Industry and Above the Line tax credit");
    else
        set_title("Research and development, vaccine and film tax credit");
}

// Shows the R&D group for a period starting before 1 April 2019 and hides it from that day on.
// StoreValues tests the same date to leave the R&D figures alone when their fields are hidden, so
// the two tests must change together.
void CResearchAndDevelopmentUI::ShowResearchAndDevelopmentGroup() {
    if (periodStart_ < taxdata::DayNumber(2019, 4, 1)) {
        sections_[kRAndDGroup]->Show();
        if (split_ != 1) {
            // The group's section shows every control of it: the column before the change stays hidden.
            creditBefore_.hide();
            columnBefore_.hide();
            columnAfter_.hide();
        }
    } else {
        creditAfter_.hide();
        sections_[kRAndDGroup]->Hide();
    }
}

// Nothing is stored here. The picker already holds the new trade, so a store would write the
// previous trade's amounts into the new one's clone; the previous trade's accepted amounts were
// stored at their own field exits. The rows are enabled before loading, since loading may close
// some of them again.
void CResearchAndDevelopmentUI::OnTradeSelected() {
    EnableCreditRows();
    LoadValues(Current());
    SetSplitCaptions();
    ShowResearchAndDevelopmentGroup();
}

// The creative total is added up from the fields, but the overall total is worked from the
// reconciliation. The screen must therefore be stored first for both to agree, as field_exit does.
void CResearchAndDevelopmentUI::UpdateTotals() {
    rdTotal_.set(atl_.get() + creditAfter_.get());
    UpdateResearchAndDevelopmentTotal();
    double creative = 0;
    for (Row& r : rows_) creative += r.amount->get();
    creativeTotal_.set(creative);
}

// With one trade the total takes in the CTAP's above-the-line credit, or zero when there is no
// client. With several it covers the selected trade and is worked with an above-the-line credit of
// zero.
void CResearchAndDevelopmentUI::UpdateResearchAndDevelopmentTotal() {
    if (!multipleTrades_) {
        const double atl = client_ != nullptr ? CResearchAndDevelopmentCalculations().GetAboveTheLineTaxCredit(
                                                    *client_, periodId_, ctap_)
                                              : 0.0;
        total_.set(totalReconciliation_->GetResearchDevTaxCredit(atl));
        return;
    }
    const CReconciliation* current = Current();
    total_.set(current != nullptr ? current->GetResearchDevTaxCredit(0) : 0.0);
}

double CResearchAndDevelopmentUI::GetCreditAmount(CreativeCategory category) const {
    const Row* r = RowOf(category);
    return r != nullptr ? r->amount->get() : 0.0;
}

void CResearchAndDevelopmentUI::SetCreditAmount(CreativeCategory category, double amount) {
    if (Row* r = RowOf(category)) r->amount->set(amount);
}

double CResearchAndDevelopmentUI::GetCreditRate(CreativeCategory category) const {
    const Row* r = RowOf(category);
    return r != nullptr ? RowRate(*r) : 0.0;
}

// A percentage such as 25, not a fraction. Callers take an answer above zero as a rate fixed by
// law, and zero as leave to use the row's chosen rate.
double CResearchAndDevelopmentUI::LawRate(CreativeCategory category) const {
    const std::int32_t start = static_cast<std::int32_t>(ctapStart_ != 0 ? ctapStart_ : periodStart_);
    const std::int32_t end = static_cast<std::int32_t>(ctapEnd_ != 0 ? ctapEnd_ : periodEnd_);
    return CReconciliation::LawsCreditPercent(CreditSectorOf(category), start, end);
}

// The law's rate goes before the combo, so a key left in a row cannot override it.
double CResearchAndDevelopmentUI::RowRate(const Row& row) const {
    const double law = LawRate(row.category);
    return law > 0 ? law : RateOfKey(row.rate->get());
}

// Answers the loss as a positive amount. With several trades it is the selected trade's: a result
// of -12,000 gives 12,000 and a profit gives 0. With one trade it is the loss in the CTAP's return
// record, or 0 without a record.
double CResearchAndDevelopmentUI::GetTradingLoss() const {
    if (multipleTrades_) {
        if (client_ == nullptr) return 0.0;
        const CCorpTradingLosses losses(*client_, std::uint32_t(periodId_), int(ctap_),
                                                                   SelectedTrade());
        return losses.GetTradingProfitLoss() < 0 ? -losses.GetTradingProfitLoss() : 0.0;
    }
    const CT600Struct* record = ReturnRecord();
    return record != nullptr ? record->losses.TradingLossesCaseIArising : 0.0;
}

// For a trade loss of 100,000 of which 80,000 may be surrendered, with drama at 5,000 and 25%, the
// orchestra credit may rest on 60,000: drama's credit uses up 5,000 * 100 / 25 = 20,000 of the
// 80,000.
double CResearchAndDevelopmentUI::CreativeCreditLossAvailable(double tradeLoss, CreativeCategory category) const {
    // The loss a relief's credit may be claimed on is the trade's loss less what the loss is, or could be, relieved
    // by otherwise: set against the period's other profits, carried back, given as group relief, or surrendered for
    // the R&D tax credit and for the other creative reliefs. The CTAP's figures as last worked out hold the creative
    // reliefs' surrender as stored; the screen's rows stand in for it.
    double loss = tradeLoss;
    const ctap_datastruct* result = GetCTAPDataForCTAP(Code());
    if (result != nullptr && ReturnRecord() != nullptr)
        loss = std::min(loss, LossSurrenderableForCreativeCredits(result, ReturnRecord()));
    for (const Row& r : rows_) {
        // The row being checked is left out, since its own amount is what the remaining loss is to
        // be compared with.
        if (r.category == category) continue;
        const double rate = RowRate(r);
        if (rate > 0) loss -= r.amount->get() * 100.0 / rate;
    }
    // The other rows may use up more than the whole loss; the answer then stops at zero.
    return loss > 0 ? loss : 0.0;
}

double CResearchAndDevelopmentUI::GetEnhancedExpenditure(CreativeCategory category) const {
    if (client_ == nullptr) return 0.0;
    const counted_ptr<CCapitalAllowances> a = busobjects::GetCapitalAllowances(
        *client_, std::uint32_t(periodId_), int(ctap_), multipleTrades_ ? SelectedTrade() : 0);
    return a->GetEnhancedExpenditureCT600(SectorOf(category));
}

// Answers a percentage, so a rate of 0.1 comes back as 10. It also sets splitRate_, which the
// check reads straight after the call. That flag concerns a change of the credit's rate within the
// CTAP, while split_ concerns the two columns, so the two need not agree.
double CResearchAndDevelopmentUI::GetResearchAndDevelopmentCreditRate(long field) {
    const RateChangeType kind =
        RAndDCompanySize(allowances_->GetCompanySize(), static_cast<std::int32_t>(ctapStart_)) == kCompanySizeLarge
            ? RateChangeType::LargeCompanyCredit
            : RateChangeType::SMEPayableCredit;
    const CRateChange change = CTaxBusinessObjectBroker::GetRateChangeCollection(kind).GetRateChange(
        static_cast<std::int32_t>(ctapStart_), static_cast<std::int32_t>(ctapEnd_));
    const bool straddles = ctapStart_ < change.GetDate() && ctapEnd_ >= change.GetDate();
    double rate = change.GetAfter();
    splitRate_ = straddles;
    // The earlier rate is for the field before the change alone; the later field is worked at the
    // rate after it.
    if (straddles && field == kCreditBefore) rate = change.GetBefore();
    return rate * 100.0;
}

// The maximum is the CTAP's, so the amounts of the trades are added together. The selected trade
// counts by its field and not its clone, which still holds the amount from before this entry: with
// 3,000 keyed, 2,500 in its clone and 4,000 in another trade's, the answer is 7,000.
double CResearchAndDevelopmentUI::GetEnteredCreditBeforeSplit() const {
    double entered = creditBefore_.get();
    if (multipleTrades_)
        for (const auto& [id, copy] : workingCopies_)
            if (id != SelectedTrade()) entered += copy->GetRAndDAndVaccTaxCredit();
    return entered;
}

// For a CTAP wholly under the old rules the later field holds the earlier figure, so the other
// trades' clones are read from that figure too.
double CResearchAndDevelopmentUI::GetEnteredCreditAfterSplit() const {
    double entered = creditAfter_.get();
    if (multipleTrades_)
        for (const auto& [id, copy] : workingCopies_)
            if (id != SelectedTrade())
                entered += split_ == 0 ? copy->GetRAndDAndVaccTaxCredit() : copy->GetRAndDAndVaccTaxCreditPostLegislation();
    return entered;
}

// Zero accepts the amount; the field's own id refuses it and keeps the person there. The rate must
// be asked for first, because that call settles which amounts and expenditure are compared below.
long CResearchAndDevelopmentUI::CheckResearchAndDevelopmentCredit(long field) {
    const double rate = GetResearchAndDevelopmentCreditRate(field);
    // The credit is worked on the loss left to surrender for it once the loss's other reliefs are taken.
    const double loss = LossSurrenderableForPayableCredit(GetCTAPDataForCTAP(Code()), ReturnRecord());
    const CResearchAndDevelopmentCalculations calc;
    double entered = 0;
    double expenditure = 0;
    if (!splitRate_ || field == kCreditBefore) {
        entered = splitRate_ ? GetEnteredCreditBeforeSplit() : GetEnteredCreditAfterSplit();
        // The larger of the R&D and the vaccine expenditure sets the limit; the two are not added.
        expenditure = std::max(allowances_->GetRAndDEnhancedExpenditureCT600(),
                               allowances_->GetVaccineResearchDeductionCT600());
    } else {
        entered = GetEnteredCreditAfterSplit();
        expenditure =
            std::max(allowances_->GetRAndDPostLegislation(), allowances_->GetVaccineResearchPostLegislation());
    }
    double maximum = calc.GetMaxTaxCredit(loss, expenditure, 0.0, rate);
    // Rounded to two decimals, like the amounts keyed, so that a fraction of a penny cannot refuse
    // an amount equal to the maximum shown.
    maximum = kqround(maximum, 2, 2);
    // With subcontracted research present in both figures the maximum is not applied, and the
    // amount is accepted as keyed.
    if (allowances_->GetSubconResearchExpenditureCT600() > 0 && allowances_->GetSubconResearchExpenditureAdjDI() > 0) {
        UpdateTotals();
        return 0;
    }
    // The refused amount is left in the field for the person to correct, unlike a creative credit,
    // which is replaced by its maximum.
    if (kqdoubcmp(entered, maximum) > 0) {
        const std::string most = CreativeCreditTooHighText(entered, loss, expenditure, rate, maximum);
        wp_messagebox(CStringTableDEvu::GetString(143).c_str(),
                      (ResearchAndDevelopmentRateText(rate) + "\n" + most).c_str());
        return field;
    }
    UpdateTotals();
    return 0;
}

// A rate of zero means no rate is known for the row, and the amount passes unchecked. An amount
// over the maximum is replaced by it, but field_exit does not store after a refusal, so the new
// amount reaches the reconciliation when a later exit is accepted.
long CResearchAndDevelopmentUI::CheckCreativeCredit(long field, double rate, double expenditure, double loss,
                                                    CreativeCategory category) {
    if (rate == 0) return 0;
    const double maximum = CreativeCreditMaximum(rate, expenditure, loss);
    const double entered = GetCreditAmount(category);
    if (kqdoubcmp(entered, maximum) > 0) {
        wp_messagebox(CStringTableDEvu::GetString(143).c_str(),
                      CreativeCreditTooHighText(entered, loss, expenditure, rate, maximum).c_str());
        SetCreditAmount(category, maximum);
        return field;
    }
    UpdateTotals();
    return 0;
}

// An amount is checked before it is stored, and a refused one does not reach the reconciliation.
// The other fields, film's rate among them, have no check here and are stored on leaving.
long CResearchAndDevelopmentUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    const double loss = GetTradingLoss();
    long result = 0;
    if (field == kTradePicker && exitCode == FP_EXIT_CHOICE) OnTradeSelected();
    if (field == kCreditBefore || field == kCreditAfter) {
        const int year =
            allowances_->GetLegislationYear(totalReconciliation_->GetCTAPStart(), totalReconciliation_->GetCTAPEnd());
        // An SME's payable credit is held to the rate of the CTAP's days in every year; a large company's credit is
        // checked from 1 April 2014.
        const bool sme = RAndDCompanySize(allowances_->GetCompanySize(), static_cast<std::int32_t>(ctapStart_)) !=
                         kCompanySizeLarge;
        if (year == 38 || year == 34 || sme) result = CheckResearchAndDevelopmentCredit(field);
    } else if (Row* row = RowOfAmount(field)) {
        result = CheckCreativeCredit(field, RowRate(*row), GetEnhancedExpenditure(row->category),
                                     CreativeCreditLossAvailable(loss, row->category), row->category);
    }
    // The trade picker is left out because OnTradeSelected has just loaded the screen from the new
    // trade. The store comes before the totals, which read the reconciliation.
    if (result == 0 && field != kTradePicker) {
        StoreIntoCurrent();
        UpdateTotals();
    }
    return result;
}

long CResearchAndDevelopmentUI::field_pushed(long field, bool&) {
    if (field != kDetails) return 0;
    static_cast<void>(RunAboveTheLineTaxCreditTabbedUI(client_, periodId_, ctap_,
                                                       fpw_DATE_VALUE::FromDay(std::int32_t(periodStart_)),
                                                       fpw_DATE_VALUE::FromDay(std::int32_t(periodEnd_)), aboveTheLine_,
                                                       0, 0));  // true whatever the person chose
    // The above-the-line form works on aboveTheLine_, so the screen is loaded again to show its
    // credit. The other amounts come back from the current reconciliation, as last stored by a
    // field exit.
    LoadCurrentValues();
    SetSplitCaptions();
    UpdateTotals();
    return 0;
}

// F8 clears the amounts of the trade shown and stores the zeros at once; other trades' clones and
// the above-the-line credit are not touched. The totals need a reconciliation that already holds
// the zeros, so the overall total is set to zero directly.
long CResearchAndDevelopmentUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    if (key != VK_F8) return 0;
    set_form_data_changed(true);
    creditBefore_.set(0);
    creditAfter_.set(0);
    vaccine_.set(0);
    for (Row& r : rows_) {
        r.amount->set(0);
        const bool mainRate =
            r.category == CreativeCategory::TheatreMainRate || r.category == CreativeCategory::PermanentMuseum;
        if (LawRate(r.category) > 0 && r.rate->count() > 0) {
            static_cast<void>(r.rate->set(kLawRateKey));  // the law's rate stays the row's one choice
            continue;
        }
        // A row whose relief does not apply at the CTAP's dates was given no choices, so both are
        // added before one is selected.
        if (r.rate->count() == 0) SetChoices(*r.rate, true, true);
        // Without a rate fixed by law, the main-rate theatre and museum rows go back to 20% and
        // the others to 25%.
        static_cast<void>(r.rate->set(mainRate ? 1 : 2));
    }
    total_.set(0);
    StoreIntoCurrent();
    return 0;
}

// True means the figures were confirmed and taken over. The total reconciliation itself is not
// stored here; that is the caller's part, for a client with one trade as for one with several.
bool CResearchAndDevelopmentUI::Run() {
    if (!process()) {
        // Nothing is kept: the field exits changed the total object of a single-trade client, which goes back to
        // what is stored; the trades' working copies go with the form.
        totalReconciliation_->Reset();
        static_cast<void>(totalReconciliation_->EnsurePopulated(true));  // a CTAP without figures holds zeros
        return false;
    }
    if (multipleTrades_) {
        for (const CMultipleTrade& t : trades_) {
            const auto it = workingCopies_.find(int(t.GetMultipleTradeId()));
            if (it == workingCopies_.end()) continue;
            // A refused store ends the run before the totals are worked, so the return record is
            // not given a total that some trade's stored figures do not support.
            if (!it->second->EnsurePersisted()) return false;  // the store reported why
        }
        if (client_ != nullptr) CTaxBusinessObjectBroker::Event(8, *client_);
        // Runs after the last trade is stored and puts the trades' totals into the caller's
        // object, whose figures field_exit does not change for a client with several trades.
        ReconciliationMultipleTradeTotalsCalculation().CalculateTotals(
            client_ != nullptr ? *client_ : PMCO_INT_REF{}, periodId_, ctap_,
            fpw_DATE_VALUE::FromDay(std::int32_t(ctapStart_ != 0 ? ctapStart_ : periodStart_)),
            fpw_DATE_VALUE::FromDay(std::int32_t(ctapEnd_ != 0 ? ctapEnd_ : periodEnd_)), totalReconciliation_);
    }
    // Serves both kinds of client: with one trade the object was filled by the field exits, with
    // several by the totals just worked.
    CopyTotalsToReturnRecord(Code(), *totalReconciliation_, client_ != nullptr ? *client_ : PMCO_INT_REF{},
                             std::uint32_t(periodId_), ctap_);
    return true;
}

bool RunResearchAndDevelopmentUI(PMCO_INT_REF* client, long periodId, CTAPNo ctap, counted_ptr<CReconciliation> total,
                                 counted_ptr<CCapitalAllowances> allowances, counted_ptr<CAboveTheLine> atl,
                                 long periodStart, long periodEnd, double /*loss*/) {
    // The form uses these two without testing them. The above-the-line object may be null, and its
    // credit then shows as zero. The loss passed in is not used, as the form works out the loss
    // itself for the selected trade.
    if (total == nullptr || allowances == nullptr) return false;
    CResearchAndDevelopmentUI form(client, periodId, ctap, std::move(total), std::move(allowances), std::move(atl),
                                   periodStart, periodEnd);
    return form.Run();
}
