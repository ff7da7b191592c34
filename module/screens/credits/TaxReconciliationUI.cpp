/*
 * Shows the corporation tax reconciliation of one CTAP at a time, lets four amounts be keyed and
 * stores the result. Fetch turns the picker's choice into a CTAP, its dates and its reconciliation
 * object, LoadFields fills the boxes from them, and Recalculate works out the dependent boxes from
 * what the others show. The boxes are the working state: Rows reads them for both Recalculate and
 * Save. Save has to come before the next Fetch, because it stores under the CTAP that Fetch last
 * set. The edit buttons open further forms on the same reconciliation object and then refresh the
 * boxes they affect.
 */
#include "screens/credits/TaxReconciliationUI.h"

#include <array>
#include <cstdint>

#include "busobjects/AboveTheLine.h"
#include "busobjects/Reconciliation.h"
#include "bustax/writeaccess.h"
#include "computation/credits/TaxReconciliation.h"
#include "forms/forms.h"
#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientReady.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "records/pages/return/TaxCalculation.h"
#include "screens/credits/EnhancedExpenditureTradeView.h"
#include "screens/credits/ReconciliationCreditRows.h"
#include "screens/credits/ResearchAndDevelopmentEntry.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kTitle = "Tax Reconciliation - R&D and Creative Tax Credit";
// The Windows virtual-key code of F8, which key_pressed compares with the key it is given.
constexpr unsigned kF8 = 119;
// Compared with the start of the CTAP, while the date below is compared with its end. Both tests
// include the day itself.
constexpr std::int32_t kApril2019 = taxdata::DayNumber(2019, 4, 1);
constexpr std::int32_t kRAndDCreditFirstDate = taxdata::DayNumber(2000, 4, 1);

// In these labels a single ampersand marks the access key and a doubled one draws an ampersand.
// Ids 1 and 2 are the standard Windows OK and Cancel buttons.
const fp_DIALOG_REGISTRATION kDialog{{kTaxReconciliationDialog,
                                      kTitle,
                                      {{kTRPicker, "&Corporation Tax Accounting Period"},
                                       {kTRTaxPayable, "Self-assessment of tax payable"},
                                       {kTRResearchCredit, "Research and Development credit"},
                                       {kTRVaccineCredit, "Vaccine research credit"},
                                       {kTRCreativeCredit, "Creatives tax credit"},
                                       {kTRResearchVaccFilms, "Total of R&&D and creatives credits"},
                                       {kTRLandRemediation, "Land remediation tax credit"},
                                       {kTRLifeAssurance, "Life assurance Company tax credit"},
                                       {kTRLandAndLife, "Total land remediation and life assurance tax credit"},
                                       {kTRResearchPayable, "Surplus R&&D and creatives credits payable"},
                                       {kTRLandOrLifePayable, "Land remediation or life assurance tax credit payable"},
                                       {kTRFirstYearPayable, "Capital allowances first-year tax credit payable"},
                                       {kTRRingFence, "Ring fence Corporation Tax included"},
                                       {kTRNorthernIreland, "Northern Ireland Corporation Tax included"},
                                       {kTRSupplementary, "Ring fence supplementary charge included"},
                                       {kTRTaxOutstanding, "Tax outstanding"},
                                       {kTRTaxOverpaid, "Tax overpaid"},
                                       {kTRSurrendered, "R&&D expenditure credits surrendered to the company"},
                                       {kTRFirstYearCredit, "Capital allowances first year tax credit"},
                                       {kTRTaxAlreadyPaid, "&Tax already paid and not repaid"},
                                       {kTRGroupRefunds, "Group tax refunds surrendered to the company"},
                                       {kTRResearchEdit545, "Edit"},
                                       {kTRCreativeEdit540, "Edit"},
                                       {kTRResearchEdit530, "Edit"},
                                       {kTRLandRemediationEdit, "Edit"},
                                       {kTRFirstYearEdit, "Edit"},
                                       {1, "OK"},
                                       {2, "Cancel"}}}};

// ctap_, start_, end_ and reconciliation_ describe the same CTAP and are assigned together in
// Fetch. Setting one of them elsewhere would let Save store one CTAP's boxes under another.
class CTaxReconciliationUI : public fp_FORM {
public:
    CTaxReconciliationUI(long periodId, long periodStart, PMCO_INT_REF client, CTAPNo ctap)
        : fp_FORM(kTaxReconciliationDialog),
          picker_(kTRPicker, periodId, periodStart, false),
          taxPayable_(kTRTaxPayable, 14, 2), researchVaccFilms_(kTRResearchVaccFilms, 14, 2),
          landRemediation_(kTRLandRemediation, 14, 2), firstYear_(kTRFirstYearCredit, 14, 2),
          researchPayable_(kTRResearchPayable, 14, 2), landOrLifePayable_(kTRLandOrLifePayable, 14, 2),
          firstYearPayable_(kTRFirstYearPayable, 14, 2), ringFence_(kTRRingFence, 14, 2),
          northernIreland_(kTRNorthernIreland, 14, 2), supplementary_(kTRSupplementary, 14, 2),
          taxPaid_(kTRTaxAlreadyPaid, 14, 2), outstanding_(kTRTaxOutstanding, 14, 2),
          overpaid_(kTRTaxOverpaid, 14, 2), researchCredit_(kTRResearchCredit, 14, 2),
          vaccineCredit_(kTRVaccineCredit, 14, 2), creativeCredit_(kTRCreativeCredit, 14, 2),
          lifeAssurance_(kTRLifeAssurance, 14, 2), landAndLife_(kTRLandAndLife, 14, 2),
          refunds_(kTRGroupRefunds, 14, 2), surrendered_(kTRSurrendered, 14, 2),
          edit545_(kTRResearchEdit545), edit540_(kTRCreativeEdit540), edit530_(kTRResearchEdit530),
          edit550_(kTRLandRemediationEdit), edit565_(kTRFirstYearEdit),
          client_(client), period_(static_cast<std::uint32_t>(periodId)),
          multipleTrades_(MultipleTradesHelper::DoesClientHaveMultipleTrades(client)) {
        // The order matters from here on: the picker has to be filled before Fetch reads its
        // selection, and Fetch has to supply the reconciliation before LoadFields uses it.
        open(true);
        FillCTAPPicker(picker_, ctap);
        takeover_key_in_form(kF8, "", 0, true);
        for (fp_MONEY_FIELD* f : Amounts()) {
            f->set_flag_show_currency(true);
            // The keyed rows refuse a negative amount on leaving, with the form's own message.
            if (!IsKeyed(f->id())) f->set_flag_no_negatives(true);
            // The sixteen boxes that are not keyed change only through set, so what they show
            // comes from the records or from a calculation.
            if (!IsKeyed(f->id())) f->set_flag_display_only(true);
        }
        Fetch();
        LoadFields();
    }

    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        if (field == kTRPicker) {
            // Leaving the picker without a choice, or choosing the CTAP already shown, must not
            // store or reload anything. ctap_ still names the old CTAP here, since only Fetch
            // moves it on.
            if (exitCode != FP_EXIT_CHOICE || static_cast<CTAPNo>(picker_.getSelectedCTAP()) == ctap_) return 0;
            // The CTAP shown so far is stored, changed or not; a refused store keeps it shown.
            if (!Save()) {
                // The picker already shows the new choice, so it is put back to agree with the
                // boxes, which still hold the old CTAP.
                picker_.setSelectedCTAP(static_cast<int>(ctap_));
                return kTRPicker;
            }
            // Cleared before the reload, not after it: LoadFields may set the flag again when the
            // new CTAP holds a first-year credit that has to be stored as 0.
            set_form_data_changed(false);
            Fetch();
            LoadFields();
            return 0;
        }
        if (field == kTRTaxAlreadyPaid || field == kTRGroupRefunds || field == kTRFirstYearCredit) {
            // An amount of -5.00 compares below zero, so the field's own id is returned to stay on
            // it and nothing is recalculated. Zero is accepted.
            if (kqdoubcmp(static_cast<fp_MONEY_FIELD*>(find_field(field))->get(), 0.0) < 0) {
                wp_messagebox(CStringTableDEvu::GetString(143).c_str(), "Value cannot be negative");
                return field;
            }
            // Only the first-year credit has this further check, made against the CTAP shown.
            // Recalculate is reached only once it passes, so a refused amount does not feed the
            // totals.
            if (field == kTRFirstYearCredit && ValidateFirstYearTaxCredit(firstYear_.get(), Shown(), field) != 0)
                return field;  // the warning has been shown
            Recalculate();
        }
        return 0;
    }

    long field_pushed(long field, bool&) override {
        if (field == kTRLandRemediationEdit || field == kTRFirstYearEdit) {
            // Each form works on a copy; a refused store of what it confirmed has been said.
            if (field == kTRLandRemediationEdit) {
                static_cast<void>(EditLandRemediationTaxCredit(*reconciliation_, Shown()));
                const CT600Struct* record = Record();
                // The box is read again from the record after the edit form closes, whatever that
                // form returned, so a cancelled edit simply shows the stored figure. Without a
                // record it shows 0.
                landRemediation_.set(record != nullptr ? record->reconciliation.TotalSchedules : 0.0);
            } else {
                static_cast<void>(EditFirstYearTaxCredit(*reconciliation_, Shown()));
                firstYear_.set(reconciliation_->GetCapAllowTaxCredit());
            }
            Recalculate();
            return 0;
        }
        if (field != kTRResearchEdit545 && field != kTRResearchEdit530 && field != kTRCreativeEdit540) return 0;
        // The R&D entry works on a copy for the CTAP shown, so its credits land on the CTAP being edited.
        const counted_ptr<CReconciliation> copy = reconciliation_->Clone();
        const counted_ptr<CAboveTheLine> atl = busobjects::GetAboveTheLine(client_, period_, int(ctap_), 0);
        const ResearchAndDevelopmentEntryResult result =
            OpenResearchAndDevelopmentFromReconciliation(copy, atl, MakeResearchAndDevelopmentContext(ctap_),
                                                         field == kTRCreativeEdit540);
        if (!result.accepted) return 0;
        reconciliation_->Copy(*copy);
        if (!reconciliation_->EnsurePersisted()) return 0;  // the refusal has been reported
        // The creatives box is summed again only when the entry did not use the overview. The
        // combined credits box below is refreshed in both cases, and must be before Recalculate,
        // which takes it as an input.
        if (!result.usesOverview) creativeCredit_.set(CreativeCredits());
        researchVaccFilms_.set(ReconciliationResearchVaccinesFilmsCredit(Record(), *reconciliation_, client_, period_,
                                                                         ctap_, start_));
        Recalculate();
        return 0;
    }

    // Leaving after a change stores the CTAP; a refused store is said and keeps the form open.
    long form_exit() override {
        if (!has_form_data_changed()) return 0;
        // A return of 0 lets the form close; a field id sends the user back to that field with the
        // keyed amounts still in place.
        return Save() ? 0 : kTRTaxAlreadyPaid;
    }

    long key_pressed(long, unsigned long& key, bool&, bool&, bool&) override {
        if (key != kF8) return 0;
        // Setting boxes from code is not relied on to mark the form as changed. Without this flag
        // form_exit would return early and the cleared amounts would not be stored.
        set_form_data_changed(true);
        for (fp_MONEY_FIELD* f : {&lifeAssurance_, &firstYear_, &taxPaid_, &refunds_}) f->set(0.0);
        Recalculate();
        return 0;
    }

private:
    // The constructor uses this list to decide which boxes accept typing, so a newly keyed row has
    // to be added here as well as to Rows if it is to be stored.
    static bool IsKeyed(long id) {
        return id == kTRLifeAssurance || id == kTRFirstYearCredit || id == kTRTaxAlreadyPaid || id == kTRGroupRefunds;
    }

    // The array size has to match the list. With a size larger than the list the remaining
    // pointers would be null, and the constructor's loop would dereference them.
    std::array<fp_MONEY_FIELD*, 20> Amounts() {
        return {&taxPayable_,   &researchVaccFilms_, &landRemediation_, &firstYear_,      &researchPayable_,
                &landOrLifePayable_, &firstYearPayable_, &ringFence_, &northernIreland_, &supplementary_,
                &taxPaid_,      &outstanding_,       &overpaid_,        &researchCredit_, &vaccineCredit_,
                &creativeCredit_, &lifeAssurance_,   &landAndLife_,     &refunds_,        &surrendered_};
    }

    std::int32_t Code() const {
        // The record and date lookups go by this code and not by the CTAP number itself, so they
        // follow ctap_ as soon as it changes.
        return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_, false));
    }
    // Looked up afresh on each call, so a caller sees the record as it stands after an edit form
    // has run. It can be null, and the callers that read amounts from it show 0 then.
    CT600Struct* Record() const { return GetCT600StructForCTAP(Code()); }

    void Fetch() {
        // Has to be set first: Code, used for both dates below, converts ctap_, and the
        // reconciliation is then requested with all three values.
        ctap_ = static_cast<CTAPNo>(picker_.getSelectedCTAP());
        start_ = static_cast<std::int32_t>(GetCTAPStartDate(Code()));
        end_ = static_cast<std::int32_t>(GetCTAPEndDate(Code()));
        reconciliation_ = busobjects::GetReconciliation(client_, period_, int(ctap_), start_, end_, 0);
        static_cast<void>(reconciliation_->EnsurePopulated(true));  // a CTAP without stored figures holds zeros
    }

    double CreativeCredits() const {
        const CT600Struct* r = Record();
        if (r == nullptr) return 0;
        const CT600Reconciliation& c = r->reconciliation;
        double sum = 0;
        // Adds the credit half of twelve pairs. Credits of 1,000 for Film and 250 for Orchestra,
        // with the rest zero, give 1,250. A new kind of creative credit has to be added to this
        // list to reach the box.
        for (const CT600CreditPair* p : {&c.Film, &c.Drama, &c.Documentary, &c.Animation, &c.Television,
                                         &c.ChildrensProgramming, &c.VideoGames, &c.TheatreTouring,
                                         &c.TheatreMainRate, &c.Orchestra, &c.TouringMuseum, &c.PermanentMuseum})
            sum += p->TaxCredit;
        return sum;
    }

    ReconciliationCTAP Shown() const { return {client_, period_, ctap_, start_, end_, multipleTrades_}; }

    // Judged by the start of the CTAP, so one that straddles the change keeps the earlier layout.
    // The same answer steers which rows show and how Recalculate works.
    bool PostApril2015() const { return CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(start_); }

    void LoadFields() {
        CT600Struct* record = Record();
        const CReconciliation& rec = *reconciliation_;
        // A CTAP ending on 1 April 2000 has these buttons enabled; one ending a day earlier does
        // not. The first-year button is left out because its state is settled further down.
        for (fp_BUTTON_FIELD* b : {&edit545_, &edit530_, &edit540_, &edit550_}) b->enable(end_ >= kRAndDCreditFirstDate);
        // A CTAP starting on 1 April 2019 offers separate buttons for the research and creatives
        // rows; one starting on 31 March 2019 offers the single button on the combined row.
        const bool from2019 = start_ >= kApril2019;
        edit530_.show(from2019);
        edit540_.show(from2019);
        edit545_.show(!from2019);
        // Called before the date test below, so that for a CTAP ending before the 2008 rules the
        // disabling and hiding there have the last word.
        SetFirstYearTaxCreditEntryMode(firstYear_, edit565_, Shown());
        if (end_ >= CDatesDEvu::CA2008LTDStartDate) {
            firstYear_.set(rec.GetCapAllowTaxCredit());
            firstYear_.enable(true);
        } else {
            // No first-year tax credit before the 2008 rules: leaving stores 0 over one stored.
            firstYear_.set(0.0);
            firstYear_.enable(false);
            edit565_.hide(true);
            // Marking the form as changed makes form_exit store the 0 even if the user touches
            // nothing. With nothing stored above zero the flag is left alone and no needless store
            // follows.
            if (kqdoubcmp(rec.GetCapAllowTaxCredit(), 0.0) > 0) set_form_data_changed(true);
        }
        taxPayable_.set(record != nullptr ? record->reconciliation.TaxPayable : 0.0);
        landRemediation_.set(rec.GetTotalSchedules());
        researchPayable_.set(rec.GetResearchDevTaxCreditPayable());
        landOrLifePayable_.set(rec.GetLandRemedTaxPay());
        const CT600TaxCalculation* t = record != nullptr ? &record->tax_calculation : nullptr;
        // The tax is held in two parts, which are added: 600 and 400 show as 1,000.
        ringFence_.set(t != nullptr ? t->ring_fence_fy1.tax + t->ring_fence_fy2.tax : 0.0);
        supplementary_.set(record != nullptr ? record->ring_fence_trades.TaxAt10Percent : 0.0);
        // Tax already paid comes from the CTAP's result data, not from the reconciliation object
        // that supplies most other rows.
        const ctap_datastruct* result = GetCTAPDataForCTAP(Code());
        taxPaid_.set(result != nullptr ? result->reconciliation_figure : 0.0);
        outstanding_.set(rec.GetTaxOutstand());
        overpaid_.set(rec.GetTaxOverpaid());
        refunds_.set(rec.GetTaxRefund());
        surrendered_.set(rec.GetResearchAndDevelopmentTaxCreditsSurrenderedToTheCompany());
        researchVaccFilms_.set(ReconciliationResearchVaccinesFilmsCredit(record, rec, client_, period_, ctap_, start_));
        vaccineCredit_.set(rec.GetVaccineTaxCredit());
        creativeCredit_.set(CreativeCredits());
        lifeAssurance_.set(rec.GetLifeAssuranceCompanyTaxCredit());
        northernIreland_.set(record != nullptr ? GetNorthernIrelandTax(record) : 0.0);
        // Row 535 is never used; the rows of the CT600 from April 2015 show only on it.
        vaccineCredit_.hide(true);
        const bool post2015 = PostApril2015();
        for (fp_MONEY_FIELD* f : {&researchCredit_, &creativeCredit_, &lifeAssurance_, &landAndLife_,
                                  &firstYearPayable_, &surrendered_, &northernIreland_})
            f->show(post2015);
        SetReconciliationBoxLabels(*this, start_);
        // Has to come last, since it reads the boxes filled above. It also replaces the stored
        // payable, outstanding and overpaid figures just loaded with ones worked out from the
        // current rows.
        Recalculate();
    }

    // Only the inputs are copied. The result members keep their defaults until
    // RecalculateTaxReconciliation fills them in Recalculate; Save passes the rows without that
    // step.
    TaxReconciliationRows Rows() const {
        TaxReconciliationRows r;
        r.taxPayable = taxPayable_.get();
        r.researchVaccinesFilms = researchVaccFilms_.get();
        r.landRemediation = landRemediation_.get();
        r.lifeAssurance = lifeAssurance_.get();
        r.landAndLifeTotal = landAndLife_.get();
        r.capitalAllowancesCredit = firstYear_.get();
        r.taxAlreadyPaid = taxPaid_.get();
        r.groupRefunds = refunds_.get();
        return r;
    }

    // Works on a local set of rows and writes back just the results, so the keyed boxes are not
    // disturbed. The research credit is not part of the rows: it is derived again from the record
    // and the reconciliation.
    void Recalculate() {
        TaxReconciliationRows r = Rows();
        RecalculateTaxReconciliation(r, PostApril2015());
        landAndLife_.set(r.landAndLifeTotal);
        researchPayable_.set(r.researchPayable);
        landOrLifePayable_.set(r.landOrLifePayable);
        firstYearPayable_.set(r.firstYearPayable);
        outstanding_.set(r.taxOutstanding);
        overpaid_.set(r.taxOverpaid);
        researchCredit_.set(ReconciliationResearchCredit(Record(), *reconciliation_, client_, period_, ctap_, start_));
    }

    bool Save() {
        if (SaveTaxReconciliation(ctap_, *reconciliation_, Rows())) return true;
        // A user without write access gets no message from here, but the false result still goes
        // back to the caller, which keeps the CTAP or the form in place.
        if (write_access()) wp_messagebox(kTitle, "^eThe tax reconciliation could not be saved.");
        return false;
    }

    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD taxPayable_, researchVaccFilms_, landRemediation_, firstYear_, researchPayable_,
        landOrLifePayable_, firstYearPayable_, ringFence_, northernIreland_, supplementary_, taxPaid_, outstanding_,
        overpaid_, researchCredit_, vaccineCredit_, creativeCredit_, lifeAssurance_, landAndLife_, refunds_,
        surrendered_;
    fp_BUTTON_FIELD edit545_, edit540_, edit530_, edit550_, edit565_;
    PMCO_INT_REF client_;
    std::uint32_t period_;
    // Worked out once, when the form is built, and passed on in Shown for each CTAP, because it
    // depends on the client alone.
    bool multipleTrades_;
    CTAPNo ctap_ = CTAPNo_1;
    std::int32_t start_ = 0, end_ = 0;
    // Replaced by each Fetch and dereferenced without a null test, so no method that uses it may
    // run before the first Fetch.
    counted_ptr<CReconciliation> reconciliation_;
};

}  // namespace

bool RunTaxReconciliationUI(long periodId, long periodStart, PMCO_INT_REF client, CTAPNo ctap, long startField) {
    // Comes before the form is built because the constructor already reads the client's records.
    static_cast<void>(EnsureClientRefreshed());  // its answer is not consulted
    CTaxReconciliationUI form(periodId, periodStart, client, ctap);
    // Zero means no particular field was asked for, so the form keeps its own starting point.
    if (startField != 0) form.start_processing_at_field(startField);
    return form.process();
}
