/*
 * Shows a company period's research and development figures on one form and hands the confirmed
 * ones back as a packed record. The caller's parameter record is unpacked on construction,
 * OpenOverviewTab combines it with figures read from the tax objects, and GetValues packs what the
 * user accepted. The tax objects are not written to here, so the caller has to act on the returned
 * values. An optional limit caps the tax credit before the form may close. The count of openings
 * and the last parameters are shared by all wrapper instances.
 */
#include "bustaxdialogs/ResearchAndDevelopmentWrapper.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "busobjects/AboveTheLine.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "forms/forms.h"
#include "winctl/boxes.h"

namespace Orba::Tax::Wrappers {
namespace {

using W = ResearchAndDevelopmentWrapper;

// The ampersand is doubled in these labels because a single one marks a shortcut key in Windows
// control text; message box text uses it singly.
const fp_DIALOG_REGISTRATION kOverviewDialog{
    {W::kDialogId,
     "Research and Development",
     {{W::kAdjustment, "R&&D enhanced expenditure adjustment"},
      {W::kEnhancedExpenditure, "R&&D enhanced expenditure"},
      {W::kRAndDAndVaccineCredit, "R&&D tax credit"},
      {W::kLossSurrendered, "Trading loss surrendered for the R&&D tax credit"},
      {W::kQualifyingExpenditure, "Qualifying expenditure"},
      {W::kSurrendered, "Surrendered by group member"},
      {W::kCreditBfwd, "Expenditure credit brought forward"},
      {W::kPrevCreditCfwd, "Expenditure credit carried forward by the previous period"},
      {W::kNotionalTaxBfwd, "Notional tax brought forward"},
      {W::kPrevNotionalTaxCfwd, "Notional tax carried forward by the previous period"},
      {W::kAddBack, "Additional add back to profits"},
      {W::kOverride, "Edit the above the line tax credit"},
      {W::kAboveTheLineCredit, "Above the line tax credit"},
      {1, "OK"},
      {2, "Cancel"}}}};

// Amounts are compared as whole hundredths, so that binary fractions in doubles cannot make two
// equal sums differ.
long Cents(double v) { return std::lround(v * 100.0); }

std::string Money(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The form keeps the above the line credit locked unless its override is ticked, and checks the
// tax credit against the limit on exit. It holds no link to the tax objects: OpenOverviewTab fills
// the fields before process() and reads them afterwards.
class OverviewForm : public fp_FORM {
public:
    explicit OverviewForm(std::optional<W::PayableCreditLimit> limit) : fp_FORM(W::kDialogId), limit_(limit) {
        for (fp_MONEY_FIELD* f : Amounts()) {
            f->set_flag_show_currency();
            f->set_flag_no_negatives();
        }
        // These three are shown for information and are not read back after the form closes.
        prevCredit.set_flag_display_only();
        prevNotional.set_flag_display_only();
        lossSurrendered.set_flag_display_only();
    }
    long field_exit(long field, unsigned long*, int, bool&) override {
        // Leaving the tick box locks or unlocks the credit at once; OpenOverviewTab sets the
        // matching state for the stored flag before the form runs.
        if (field == W::kOverride) atlCredit.set_flag_display_only(!override_.get());
        return 0;
    }
    long form_exit() override {
        // With no limit given, or a credit that rounds to 0.00, there is nothing to check.
        if (!limit_ || Cents(credit.get()) == 0) return 0;
        // The loss is the one the adjustment on the form makes, keyed with the credit or before.
        const double surrenderable = limit_->surrenderableLossFor ? limit_->surrenderableLossFor(adjustment.get())
                                                                  : limit_->surrenderableLoss;
        // A negative loss counts as none, which makes the most that can be claimed 0.00 and
        // refuses any positive credit.
        const double loss = surrenderable > 0 ? surrenderable : 0.0;
        const double base = enhanced.get() < loss ? enhanced.get() : loss;
        // Multiplying by a percentage gives the result directly in hundredths, which are rounded
        // and then divided back. With enhanced expenditure of 10000, a loss of 8000 and a percent
        // of 10, base is 8000, the product 80000 and the limit 800.00; a credit of 800.00 passes
        // and 800.01 does not.
        const double most = static_cast<double>(std::llround(base * limit_->percent)) / 100.0;
        if (Cents(credit.get()) <= Cents(most)) return 0;
        const std::string text = "The R&D tax credit (" + Money(credit.get()) +
                                 ") is more than the loss that may be surrendered for it allows: the trading loss "
                                 "left after its other reliefs is " +
                                 Money(loss) + ", the R&D enhanced expenditure " + Money(enhanced.get()) +
                                 "; at most " + Money(most) + " can be claimed.";
        wp_messagebox("Research and Development", text.c_str());
        // Returning the credit's id instead of 0 reports the field at fault.
        return W::kRAndDAndVaccineCredit;
    }
    // The constructor takes its currency and no-negatives flags from this list, so a new money
    // field must be added here to get them. The members are already built when the constructor
    // body calls it.
    std::vector<fp_MONEY_FIELD*> Amounts() {
        return {&adjustment, &enhanced, &credit, &qualifying, &surrendered, &creditBfwd, &prevCredit,
                &notionalBfwd, &prevNotional, &addBack, &atlCredit, &lossSurrendered};
    }
    fp_MONEY_FIELD adjustment{W::kAdjustment, 14, 2};
    fp_MONEY_FIELD enhanced{W::kEnhancedExpenditure, 14, 2};
    fp_MONEY_FIELD credit{W::kRAndDAndVaccineCredit, 14, 2};
    fp_MONEY_FIELD qualifying{W::kQualifyingExpenditure, 14, 2};
    fp_MONEY_FIELD surrendered{W::kSurrendered, 14, 2};
    fp_MONEY_FIELD creditBfwd{W::kCreditBfwd, 14, 2};
    fp_MONEY_FIELD prevCredit{W::kPrevCreditCfwd, 14, 2};
    fp_MONEY_FIELD notionalBfwd{W::kNotionalTaxBfwd, 14, 2};
    fp_MONEY_FIELD prevNotional{W::kPrevNotionalTaxCfwd, 14, 2};
    fp_MONEY_FIELD addBack{W::kAddBack, 14, 2};
    fp_TICK_FIELD override_{W::kOverride};
    fp_MONEY_FIELD atlCredit{W::kAboveTheLineCredit, 14, 2};
    fp_MONEY_FIELD lossSurrendered{W::kLossSurrendered, 14, 2};

private:
    std::optional<W::PayableCreditLimit> limit_;
};

// Copies bytes rather than writing through a cast pointer, so the offset need not suit the type's
// alignment. The width comes from the argument's type, and offset plus width must stay within the
// record.
template <class T>
void Put(unsigned char* out, int offset, T value) {
    std::memcpy(out + offset, &value, sizeof value);
}
// Counterpart of Put, but here the caller names the type. Its width must match what Put wrote, so
// changing a member's type means changing the matching Take as well.
template <class T>
T Take(const unsigned char* in, int offset) {
    T value{};
    std::memcpy(&value, in + offset, sizeof value);
    return value;
}

// Both are updated at the start of each OpenOverviewTab call, so cancelled openings count too.
int g_opened = 0;
RAndDWrapperParameters g_last;

}  // namespace

RAndDWrapperParametersRecord PackRAndDWrapperParameters(const RAndDWrapperParameters& p) {
    RAndDWrapperParametersRecord r;
    unsigned char* b = r.bytes;
    Put(b, rdparams::kClientNumber, p.ClientNumber);
    Put(b, rdparams::kPeriodId, p.PeriodId);
    Put(b, rdparams::kCTAPNumber, p.CTAPNumber);
    Put(b, rdparams::kVersion2Chart, p.Version2Chart);
    Put(b, rdparams::kPeriodStart, p.PeriodStart);
    Put(b, rdparams::kPeriodEnd, p.PeriodEnd);
    const ResearchAndDevelopmentStructWrapper& s = p.ResearchAndDevelopmentStructData;
    // The order of this array is the layout of the block in the record; the unpacking side reads
    // the five doubles by position.
    const double data[5] = {s.RAndDAndVaccTaxCredit, s.AboveTheLineTaxCredit, s.ResearchDevTaxCredit,
                            s.RAndDEnhancedExpenditureCT600, s.RAndDEnhancedExpenditureAdjDI};
    // Stops the build if the block's declared size and these five doubles ever disagree.
    static_assert(sizeof data == kResearchAndDevelopmentStructWrapperSize);
    std::memcpy(b + rdparams::kStructData, data, sizeof data);
    Put(b, rdparams::kPrevExpenditureCreditCfwd, p.PrevExpenditureCreditCfwd);
    Put(b, rdparams::kPrevNotionalTaxCfwd, p.PrevNotionalTaxCfwd);
    return r;
}

RAndDWrapperParameters UnpackRAndDWrapperParameters(const RAndDWrapperParametersRecord& r) {
    const unsigned char* b = r.bytes;
    RAndDWrapperParameters p;
    p.ClientNumber = Take<std::uint32_t>(b, rdparams::kClientNumber);
    p.PeriodId = Take<std::int32_t>(b, rdparams::kPeriodId);
    p.CTAPNumber = Take<std::int32_t>(b, rdparams::kCTAPNumber);
    p.Version2Chart = Take<std::uint8_t>(b, rdparams::kVersion2Chart);
    p.PeriodStart = Take<std::int32_t>(b, rdparams::kPeriodStart);
    p.PeriodEnd = Take<std::int32_t>(b, rdparams::kPeriodEnd);
    double data[5];
    std::memcpy(data, b + rdparams::kStructData, sizeof data);
    // The braces fill members in declaration order, so the struct's order must stay the same as
    // the array's order in PackRAndDWrapperParameters.
    p.ResearchAndDevelopmentStructData = {data[0], data[1], data[2], data[3], data[4]};
    p.PrevExpenditureCreditCfwd = Take<double>(b, rdparams::kPrevExpenditureCreditCfwd);
    p.PrevNotionalTaxCfwd = Take<double>(b, rdparams::kPrevNotionalTaxCfwd);
    return p;
}

RAndDValuesRecord PackRAndDValues(const RAndDValues& v) {
    RAndDValuesRecord r;
    unsigned char* b = r.bytes;
    Put(b, rdvalues::kTotalQualifyingExpenditure, v.TotalQualifyingExpenditure);
    Put(b, rdvalues::kRAndDEnhancedExpenditureAdjDI, v.RAndDEnhancedExpenditureAdjDI);
    Put(b, rdvalues::kRAndDEnhancedExpenditureCT600, v.RAndDEnhancedExpenditureCT600);
    Put(b, rdvalues::kPayableCredit, v.PayableCredit);
    Put(b, rdvalues::kRAndDAndVaccTaxCreditPostLegislation, v.RAndDAndVaccTaxCreditPostLegislation);
    // The flag is written as exactly one byte of 0 or 1, while UnpackRAndDValues accepts any
    // non-zero byte as true.
    Put(b, rdvalues::kATLTaxCreditOverrideFlag, static_cast<std::uint8_t>(v.ATLTaxCreditOverrideFlag ? 1 : 0));
    Put(b, rdvalues::kAboveTheLineTaxCredit, v.AboveTheLineTaxCredit);
    // Carried through unchanged in both directions.
    Put(b, rdvalues::kReserved, v.Reserved);
    Put(b, rdvalues::kAdditionalAddBackToProfits, v.AdditionalAddBackToProfits);
    Put(b, rdvalues::kPreApril2020QualifyingExpenditure, v.PreApril2020QualifyingExpenditure);
    Put(b, rdvalues::kSurrenderedByGroupMember, v.SurrenderedByGroupMember);
    Put(b, rdvalues::kBfwdExpenditureCredit, v.BfwdExpenditureCredit);
    Put(b, rdvalues::kNotionalTaxBfwd, v.NotionalTaxBfwd);
    return r;
}

RAndDValues UnpackRAndDValues(const RAndDValuesRecord& r) {
    const unsigned char* b = r.bytes;
    RAndDValues v;
    v.TotalQualifyingExpenditure = Take<double>(b, rdvalues::kTotalQualifyingExpenditure);
    v.RAndDEnhancedExpenditureAdjDI = Take<double>(b, rdvalues::kRAndDEnhancedExpenditureAdjDI);
    v.RAndDEnhancedExpenditureCT600 = Take<double>(b, rdvalues::kRAndDEnhancedExpenditureCT600);
    v.PayableCredit = Take<double>(b, rdvalues::kPayableCredit);
    v.RAndDAndVaccTaxCreditPostLegislation = Take<double>(b, rdvalues::kRAndDAndVaccTaxCreditPostLegislation);
    v.ATLTaxCreditOverrideFlag = Take<std::uint8_t>(b, rdvalues::kATLTaxCreditOverrideFlag) != 0;
    v.AboveTheLineTaxCredit = Take<double>(b, rdvalues::kAboveTheLineTaxCredit);
    v.Reserved = Take<std::uint8_t>(b, rdvalues::kReserved);
    v.AdditionalAddBackToProfits = Take<double>(b, rdvalues::kAdditionalAddBackToProfits);
    v.PreApril2020QualifyingExpenditure = Take<double>(b, rdvalues::kPreApril2020QualifyingExpenditure);
    v.SurrenderedByGroupMember = Take<double>(b, rdvalues::kSurrenderedByGroupMember);
    v.BfwdExpenditureCredit = Take<double>(b, rdvalues::kBfwdExpenditureCredit);
    v.NotionalTaxBfwd = Take<double>(b, rdvalues::kNotionalTaxBfwd);
    return v;
}

ResearchAndDevelopmentWrapper::ResearchAndDevelopmentWrapper(RAndDWrapperParametersRecord parameters)
    : parameters_(UnpackRAndDWrapperParameters(parameters)) {}

ResearchAndDevelopmentWrapper::~ResearchAndDevelopmentWrapper() = default;

bool ResearchAndDevelopmentWrapper::OpenOverviewTab() {
    // Recorded before any figures are read, so LastParameters reflects this call however the form
    // ends.
    ++g_opened;
    g_last = parameters_;
    const PMCO_INT_REF client{kClientKindCompany, parameters_.ClientNumber};
    const auto period = static_cast<std::uint32_t>(parameters_.PeriodId);
    const int ctap = parameters_.CTAPNumber;
    CAboveTheLine atl(client, period, ctap);
    static_cast<void>(atl.EnsurePopulated(false));  // a CTAP without figures starts from zeros
    const CCapitalAllowances allowances(client, period, ctap);
    const CReconciliation reconciliation(client, period, ctap);

    OverviewForm form(limit_);
    form.adjustment.set(allowances.GetRAndDEnhancedExpenditureAdjDI());
    form.enhanced.set(allowances.GetRAndDEnhancedExpenditureCT600());
    form.credit.set(reconciliation.GetRAndDAndVaccTaxCreditPostLegislation());
    form.lossSurrendered.set(reconciliation.GetSurrTaxLoss());
    // The qualifying expenditure is one figure here, whatever parts of the CTAP the credit's rates split it into.
    form.qualifying.set(atl.GetPreApril2020QualifyingExpenditure() + atl.GetPreApril2015QualifyingExpenditure() +
                        atl.GetPostApril2020QualifyingExpenditure());
    form.surrendered.set(atl.GetSurrenderedByGroupMember());
    form.creditBfwd.set(atl.GetBfwdExpenditureCredit());
    form.prevCredit.set(parameters_.PrevExpenditureCreditCfwd);
    form.notionalBfwd.set(atl.GetNotionalTaxBfwd());
    form.prevNotional.set(parameters_.PrevNotionalTaxCfwd);
    form.addBack.set(atl.GetAdditionalAddBackToProfits());
    form.override_.set(atl.GetATLTaxCreditOverrideFlag());
    form.atlCredit.set(atl.GetAboveTheLineTaxCredit());
    // Sets the starting lock from the stored flag, because field_exit acts only once the user
    // leaves the tick box.
    form.atlCredit.set_flag_display_only(!atl.GetATLTaxCreditOverrideFlag());
    // Locks the adjustment and enhanced expenditure when they may be viewed but not changed; they
    // are still read back below with the values set above.
    if (tradeFiguresShownOnly_) {
        form.adjustment.set_flag_display_only();
        form.enhanced.set_flag_display_only();
    }
    // Without confirmation values_ and confirmed_ stay as they were, so figures accepted in an
    // earlier opening remain available from GetValues.
    if (!form.process()) return false;

    // Starting from a fresh struct leaves members with no field on the form, such as PayableCredit
    // and Reserved, at their defaults rather than at values from an earlier opening.
    values_ = RAndDValues{};
    values_.TotalQualifyingExpenditure = form.qualifying.get();
    values_.RAndDEnhancedExpenditureAdjDI = form.adjustment.get();
    values_.RAndDEnhancedExpenditureCT600 = form.enhanced.get();
    values_.RAndDAndVaccTaxCreditPostLegislation = form.credit.get();
    values_.ATLTaxCreditOverrideFlag = form.override_.get();
    values_.AboveTheLineTaxCredit = form.atlCredit.get();
    values_.AdditionalAddBackToProfits = form.addBack.get();
    // The single figure on the form is returned here as well as in the total. Stored parts of 100,
    // 200 and 300 show as 600, and 600 comes back in both members.
    values_.PreApril2020QualifyingExpenditure = form.qualifying.get();
    values_.SurrenderedByGroupMember = form.surrendered.get();
    values_.BfwdExpenditureCredit = form.creditBfwd.get();
    values_.NotionalTaxBfwd = form.notionalBfwd.get();
    confirmed_ = true;
    return true;
}

// Before the first confirmation this packs a default RAndDValues, so callers should use
// OpenOverviewTab's result to tell that from accepted zeros. The argument has no effect.
RAndDValuesRecord ResearchAndDevelopmentWrapper::GetValues(int /*kind*/) const {
    return PackRAndDValues(confirmed_ ? values_ : RAndDValues{});
}

int ResearchAndDevelopmentWrapper::OpenedCount() { return g_opened; }
// This refers to the shared copy itself, so its contents change with the next opening by any
// instance.
const RAndDWrapperParameters& ResearchAndDevelopmentWrapper::LastParameters() { return g_last; }

}  // namespace Orba::Tax::Wrappers

// Copies the five figures that travel in the wrapper parameters out of a CT600 record. The output
// is reset before the record is tested, so a null record leaves defaults rather than old figures;
// a null output makes the call do nothing.
void FillRAndDStructWrapper(const CT600Struct* record, Orba::Tax::Wrappers::ResearchAndDevelopmentStructWrapper* out) {
    if (out == nullptr) return;
    *out = {};
    if (record == nullptr) return;
    out->RAndDAndVaccTaxCredit = record->reconciliation.RAndDAndVaccTaxCredit;
    out->AboveTheLineTaxCredit = record->reconciliation.AboveTheLineTaxCredit;
    out->ResearchDevTaxCredit = record->reconciliation.ResearchDevTaxCredit;
    out->RAndDEnhancedExpenditureCT600 = record->enhanced_expenditure.RAndD;
    out->RAndDEnhancedExpenditureAdjDI = record->enhanced_expenditure.RAndDEnhancedExpenditureAdjDI;
}
