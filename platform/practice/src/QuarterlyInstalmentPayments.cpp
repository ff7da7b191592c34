/*
 * Runs the quarterly instalments form for one CTAP and has its workings printed. The run takes the
 * CTAP's figures from a service set beforehand, lets the form plan the instalments into that same
 * figures record, keeps the two ticks in the settings, and passes the record to the print service.
 * The form holds the record by reference and rewrites its instalment lists at each replan, so the
 * print shows the plan the form last held. One outcome for the whole process tells callers how the
 * last run went; each run clears it first.
 */
#include "practice/QuarterlyInstalmentPayments.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "base/registry.h"
#include "forms/forms.h"
#include "practice/CorpPaymentsOnAccount.h"
#include "reporting/Reporting.h"
#include "reportwriter/rp.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "useragent/useragent.h"
#include "winctl/boxes.h"

namespace practice {

namespace {

using Orba::Tax::DAL::Wrappers::CQuarterlyInstalmentTaxCalculation;

constexpr const char* kTitle = "Quarterly Instalment Payments";

// Made on first use, so the services can be set even while other static objects are still being
// constructed.
QuarterlyInstalmentServices& Services() {
    static QuarterlyInstalmentServices services;
    return services;
}

// The single outcome that a run, Refuse and the public accessors share.
QuarterlyInstalmentOutcome& Outcome() {
    static QuarterlyInstalmentOutcome outcome;
    return outcome;
}

// The instalment ids run on from their base id: instalment 3 is base + 2. The form's field arrays
// use the same sums, so the two must change together, and no base may lie within another's run.
const fp_DIALOG_REGISTRATION kDialog{{kQuarterlyInstalmentsDialog,
                                      kTitle,
                                      {{kQipCTAP, "CTAP"},
                                       {kQipProfits, "Profits (with franked investment income)"},
                                       {kQipCompanies, "Companies sharing the thresholds"},
                                       {kQipLargeThreshold, "Large company threshold"},
                                       {kQipSize, "Company size"},
                                       {kQipMainTax, "Tax payable by instalments"},
                                       {kQipRingFenceTax, "Ring fence tax payable by instalments"},
                                       {kQipLargeBefore, "Large in the twelve months before"},
                                       {kQipShowInstalments, "Show instalments on the report"},
                                       {kQipInstalmentDate, "Instalment 1 due"},
                                       {kQipInstalmentAmount, "Instalment 1"},
                                       {kQipInstalmentDate + 1, "Instalment 2 due"},
                                       {kQipInstalmentAmount + 1, "Instalment 2"},
                                       {kQipInstalmentDate + 2, "Instalment 3 due"},
                                       {kQipInstalmentAmount + 2, "Instalment 3"},
                                       {kQipInstalmentDate + 3, "Instalment 4 due"},
                                       {kQipInstalmentAmount + 3, "Instalment 4"},
                                       {kQipRingFenceDate, "Ring fence instalment 1 due"},
                                       {kQipRingFenceAmount, "Ring fence instalment 1"},
                                       {kQipRingFenceDate + 1, "Ring fence instalment 2 due"},
                                       {kQipRingFenceAmount + 1, "Ring fence instalment 2"},
                                       {kQipRingFenceDate + 2, "Ring fence instalment 3 due"},
                                       {kQipRingFenceAmount + 2, "Ring fence instalment 3"}}}};

// One settings key for each client, period and CTAP code: client 12, period 3, code 1 ends in
// "\12\3\1". The last part is the code, not the CTAP number the form shows.
std::string SettingsKey(std::uint32_t clientNo, long periodId, int ctapCode) {
    return std::string(kq::registry::kProductRoot) + "\\Quarterly Instalments\\" + std::to_string(clientNo) + "\\" +
           std::to_string(periodId) + "\\" + std::to_string(ctapCode);
}

// A figure that is not there (null) counts as 0 in the sums below.
double Value(const double* figure) { return figure != nullptr ? *figure : 0.0; }

// The liability paid by the quarterly instalments, as the workings total it: the main corporation tax less its
// marginal relief, with the tax on loans to participators and controlled foreign companies, less the reliefs in
// terms of tax.
double MainLiability(const ClientAccountFigures& r, const CQuarterlyInstalmentTaxCalculation& c) {
    // The result can be negative when the reliefs exceed the tax. The planner then makes no main
    // instalments, but still adds the negative figure to the ring fence liability when it tests
    // the total against the liability limit.
    return r.mainTaxFY1 + r.mainTaxFY2 - (r.mainMarginalReliefFY1 + r.mainMarginalReliefFY2) +
           Value(c.GetCurrentLoansParticipators()) + Value(c.GetCurrentControlledForeignCompanies()) -
           Value(c.GetCurrentOtherReliefsDeductions());
}

// The ring fence tax less its marginal relief, with the supplementary charge.
double RingFenceLiability(const ClientAccountFigures& r, const CQuarterlyInstalmentTaxCalculation& c) {
    // Kept apart from the main liability because the planner spreads it over its own dates; only
    // the test against the liability limit adds the two.
    return r.ringFenceTaxFY1 + r.ringFenceTaxFY2 - (r.ringFenceMarginalReliefFY1 + r.ringFenceMarginalReliefFY2) +
           Value(c.GetCurrentSuppChargeRingFencedTrades());
}

// The answer the form proposes when no person's answer is kept.
bool LargeBefore(const ClientAccountFigures& r, const QuarterlyInstalmentCurrent& current) {
    return LargeInComparativeCTAP(r, current.comparative_known);
}

instalments::InstalmentCompany CompanyOf(const ClientAccountFigures& r, const QuarterlyInstalmentCurrent& current,
                                         bool largeBefore) {
    instalments::InstalmentCompany c;
    c.start = r.ctapStartDate;
    c.end = r.ctapEndDate;
    c.profits = current.profits;
    c.liability = MainLiability(r, current.figures);
    c.ring_fence_liability = RingFenceLiability(r, current.figures);
    // The planner divides the thresholds by one more than this count: with 2 here, £1,500,000 for
    // a full year becomes £500,000.
    c.companies = current.threshold_companies;
    c.large_before = largeBefore;
    return c;
}

// The instalments of the plan into the record's lists, with the finding the workings print.
void PutInstalments(const instalments::InstalmentPlan& plan, ClientAccountFigures* r) {
    r->instalmentSize = instalments::CompanySizeText(plan);
    r->largeThresholdWorking = plan.threshold_working;
    r->veryLargeThresholdWorking = plan.very_large_working;
    r->instalmentReason = plan.reason;
    // Type 0 is the normal due date, nine months and a day after the CTAP's end: an end of 31
    // March 2024 gives 1 January 2025. It is 0 when there are main instalments.
    r->singlePaymentDueDate =
        plan.main.empty() ? CCorpPaymentsOnAccount::GetDueDateForDates(r->ctapStartDate, r->ctapEndDate, 0, false) : 0;
    // The same record is filled again at each replan, so without clearing the lists the old
    // instalments would stay in front of the new ones.
    r->instalments.clear();
    r->ringFenceInstalments.clear();
    for (const instalments::Instalment& i : plan.main) r->instalments.push_back({i.date, i.amount});
    for (const instalments::Instalment& i : plan.ring_fence) r->ringFenceInstalments.push_back({i.date, i.amount});
}

std::string DateText(std::int32_t day) { return fp::FormatDate(day); }

// The size and why, as the form shows it and the run reports it.
std::string SizeText(const instalments::InstalmentPlan& plan) {
    // Takes the bare size name; that a company is large for the first time is already told by the
    // reason that follows.
    return std::string(instalments::CompanySizeName(plan.size)) + ": " + plan.reason;
}

// Holds references to the record and the current figures, so both must outlive the form. The
// record is changed while the form is open, not only when it is confirmed.
class QuarterlyInstalmentsForm : public fp_FORM {
public:
    QuarterlyInstalmentsForm(ClientAccountFigures& record, const QuarterlyInstalmentCurrent& current, int ctapNo,
                             std::uint32_t clientNo, long periodId, int ctapCode)
        : fp_FORM(kQuarterlyInstalmentsDialog), record_(record), current_(current) {
        for (fp_FIELD* f : std::initializer_list<fp_FIELD*>{&ctap, &profits, &companies, &threshold, &size, &mainTax,
                                                            &ringFenceTax})
            f->set_flag_display_only();
        for (int k = 0; k < 4; ++k) {
            dates[k].set_flag_display_only();
            amounts[k].set_flag_display_only();
        }
        // Three rows are enough, as the ring fence dates are limited to three; the main dates are
        // limited to four.
        for (int k = 0; k < 3; ++k) {
            ringFenceDates[k].set_flag_display_only();
            ringFenceAmounts[k].set_flag_display_only();
        }
        ctap.set(std::to_string(ctapNo) + ": " + DateText(record.ctapStartDate) + " - " + DateText(record.ctapEndDate));
        profits.set(current.profits);
        companies.set(std::to_string(current.threshold_companies));
        bool kept = false;
        // A kept answer, yes or no, goes before the one worked out from the comparative figures.
        // `kept` is written only when there is one.
        keptAnswer_ = StoredLargeBefore(clientNo, periodId, ctapCode, &kept);
        largeBefore.set(keptAnswer_ ? kept : LargeBefore(record, current));
        show.set(record.showInstalments != 0);
        // Set after the ticks are filled, so that filling them cannot pass for a person's answer
        // in value_changed. Changes until here are ignored, which is why the first plan is made by
        // the explicit call below.
        ready_ = true;
        Replan();
    }

    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override {
        if (field == kQipLargeBefore) Replan();
        return fp_FORM::field_exit(field, key, exitCode, flag);
    }

    // The size, the thresholds and the instalments follow the tick as soon as it changes.
    void value_changed(fp_FIELD& field) override {
        // The field is told by its address. Only a change of the "large before" tick counts as an
        // answer; the "show" tick has no effect on the plan.
        fp_FORM::value_changed(field);
        if (&field == &largeBefore && ready_) {
            answered_ = true;
            Replan();
        }
    }

    // Whether the tick is a person's answer: changed on the form, or kept as one before. A tick the form only
    // worked out from the figures is not: it follows the figures when they change.
    bool Answered() const { return answered_ || keptAnswer_; }

    // Plans once more, so that the record agrees with the tick as it stands when the form closes.
    long form_exit() override {
        Replan();
        // A CTAP without instalments prints no instalment tables, whatever the tick.
        const bool any = !plan_.main.empty() || !plan_.ring_fence.empty();
        // Only the record is turned off when there is nothing to show. The tick itself is left
        // alone, and it is the tick that the run stores, so the person's choice survives a CTAP
        // without instalments.
        record_.showInstalments = show.get() && any ? 1 : 0;
        return 0;
    }

    const instalments::InstalmentPlan& plan() const { return plan_; }

    fp_STRING_FIELD ctap{kQipCTAP, 40};
    fp_MONEY_FIELD profits{kQipProfits};
    fp_STRING_FIELD companies{kQipCompanies, 4};
    fp_MONEY_FIELD threshold{kQipLargeThreshold};
    fp_STRING_FIELD size{kQipSize, 200};
    fp_MONEY_FIELD mainTax{kQipMainTax};
    fp_MONEY_FIELD ringFenceTax{kQipRingFenceTax};
    fp_TICK_FIELD largeBefore{kQipLargeBefore};
    fp_TICK_FIELD show{kQipShowInstalments};
    fp_DATE_FIELD dates[4] = {fp_DATE_FIELD{kQipInstalmentDate}, fp_DATE_FIELD{kQipInstalmentDate + 1},
                              fp_DATE_FIELD{kQipInstalmentDate + 2}, fp_DATE_FIELD{kQipInstalmentDate + 3}};
    fp_MONEY_FIELD amounts[4] = {fp_MONEY_FIELD{kQipInstalmentAmount}, fp_MONEY_FIELD{kQipInstalmentAmount + 1},
                                 fp_MONEY_FIELD{kQipInstalmentAmount + 2}, fp_MONEY_FIELD{kQipInstalmentAmount + 3}};
    fp_DATE_FIELD ringFenceDates[3] = {fp_DATE_FIELD{kQipRingFenceDate}, fp_DATE_FIELD{kQipRingFenceDate + 1},
                                       fp_DATE_FIELD{kQipRingFenceDate + 2}};
    fp_MONEY_FIELD ringFenceAmounts[3] = {fp_MONEY_FIELD{kQipRingFenceAmount}, fp_MONEY_FIELD{kQipRingFenceAmount + 1},
                                          fp_MONEY_FIELD{kQipRingFenceAmount + 2}};

private:
    // The instalments as the size tests now find them, into the record and onto the form.
    void Replan() {
        // Built anew each time because the tick is one of its inputs; the dates, profits and
        // liabilities come from the record and the current figures.
        const instalments::InstalmentCompany company = CompanyOf(record_, current_, largeBefore.get());
        plan_ = instalments::PlanQuarterlyInstalments(company);
        PutInstalments(plan_, &record_);
        threshold.set(plan_.large_threshold);
        size.set(SizeText(plan_));
        // Shows the whole liability, not the sum of the instalments, so the tax is seen even when
        // it is due in one payment.
        mainTax.set(company.liability);
        ringFenceTax.set(company.ring_fence_liability);
        // All four rows are written each time, so rows the new plan does not fill lose their old
        // values. A large company's CTAP from 1 January to 30 June 2024 with £120,000 to pay has
        // two instalments of £60,000, on 14 July and 14 October; rows 3 and 4 are emptied.
        for (int k = 0; k < 4; ++k) {
            const bool has = static_cast<std::size_t>(k) < plan_.main.size();
            dates[k].set(has ? plan_.main[static_cast<std::size_t>(k)].date : 0);
            if (has) amounts[k].set(plan_.main[static_cast<std::size_t>(k)].amount);
            else amounts[k].set_null();
        }
        for (int k = 0; k < 3; ++k) {
            const bool has = static_cast<std::size_t>(k) < plan_.ring_fence.size();
            ringFenceDates[k].set(has ? plan_.ring_fence[static_cast<std::size_t>(k)].date : 0);
            if (has) ringFenceAmounts[k].set(plan_.ring_fence[static_cast<std::size_t>(k)].amount);
            else ringFenceAmounts[k].set_null();
        }
    }

    ClientAccountFigures& record_;
    const QuarterlyInstalmentCurrent& current_;
    instalments::InstalmentPlan plan_;
    bool ready_ = false;  // the form is filled: a change of the tick replans
    bool keptAnswer_ = false;  // the tick was kept as a person's answer when the form opened
    bool answered_ = false;    // the tick was changed on the form
};

// Returns false so that the run can end with `return Refuse(...)`. The reason is put in the
// outcome before the message box is shown.
bool Refuse(const std::string& reason) {
    Outcome().refusal = reason;
    wp_messagebox(kTitle, reason.c_str());
    return false;
}

}  // namespace

// Replaces both services at once. Until each of them holds a function, a run is refused.
void SetQuarterlyInstalmentServices(QuarterlyInstalmentServices services) { Services() = std::move(services); }

// Refers to the live outcome, which the next run overwrites; copy it to keep it.
const QuarterlyInstalmentOutcome& LastQuarterlyInstalmentOutcome() { return Outcome(); }
void ForgetQuarterlyInstalmentOutcome() { Outcome() = QuarterlyInstalmentOutcome{}; }

// A CTAP with nothing stored counts as ticked, so the instalments are shown until someone turns
// them off.
bool StoredShowInstalments(std::uint32_t clientNo, long periodId, int ctapCode) {
    std::uint32_t value = 1;
    if (!kq::registry::GetDword(SettingsKey(clientNo, periodId, ctapCode), "ShowInstalments", &value)) return true;
    return value != 0;
}

bool StoreShowInstalments(std::uint32_t clientNo, long periodId, int ctapCode, bool show) {
    return kq::registry::SetDword(SettingsKey(clientNo, periodId, ctapCode), "ShowInstalments", show ? 1u : 0u);
}

// Tests the profits of the comparative CTAP against the large company threshold only; the
// liability limit plays no part. Unknown comparative figures give false.
bool LargeInComparativeCTAP(const ClientAccountFigures& r, bool comparativeKnown) {
    if (!comparativeKnown) return false;
    const double profits = r.comparativeIncome + r.comparativeChargeableGains - r.comparativeDeductionsReliefs +
                           r.comparativeFrankedInvestmentIncome;
    // The higher of the two associated company counts is used, and a negative count is taken as 0.
    const int companies = std::max({0, r.comparativeAssociatedCompaniesFirst, r.comparativeAssociatedCompaniesSecond});
    double share = r.comparativeYearShareFY1 + r.comparativeYearShareFY2;
    // A share that is zero, negative, not a number or above 1 is taken as a full year.
    if (!(share > 0) || share > 1) share = 1;
    // With year shares of 0.25 and 0.25 and one associated company the threshold is 1,500,000 x
    // 0.5 / 2 = £375,000. Profits of exactly that are not large.
    return profits > 1500000.0 * share / (1 + companies);
}

// The return value tells whether an answer is kept, `large` what it is. Without one `large` is
// left untouched, so "no" and "not answered" stay apart.
bool StoredLargeBefore(std::uint32_t clientNo, long periodId, int ctapCode, bool* large) {
    std::uint32_t value = 0;
    if (!kq::registry::GetDword(SettingsKey(clientNo, periodId, ctapCode), "LargeBefore", &value)) return false;
    *large = value != 0;
    return true;
}

bool StoreLargeBefore(std::uint32_t clientNo, long periodId, int ctapCode, bool large) {
    return kq::registry::SetDword(SettingsKey(clientNo, periodId, ctapCode), "LargeBefore", large ? 1u : 0u);
}

// True means that no answer is kept any more, including when there was none to begin with.
bool ForgetLargeBefore(std::uint32_t clientNo, long periodId, int ctapCode) {
    const std::string key = SettingsKey(clientNo, periodId, ctapCode);
    std::uint32_t value = 0;
    // Nothing to write where nothing is kept (the settings file is then not touched).
    if (!kq::registry::GetDword(key, "LargeBefore", &value)) return true;
    return kq::registry::DeleteValue(key, "LargeBefore");
}

}  // namespace practice

// True only when the print succeeded and wrote at least one file. Every other way out leaves its
// reason in the outcome's refusal.
bool CalculateQuarterlyInstalmentPayments(PMCO_INT_REF* client, std::int32_t periodId) {
    using namespace practice;
    ForgetQuarterlyInstalmentOutcome();
    QuarterlyInstalmentOutcome& outcome = Outcome();
    outcome.opened = true;
    const CConfigInfo* config = GetConfigInfo();
    // Without a configuration, or with a number outside 1 to 4, the first CTAP is taken.
    int ctapNo = config != nullptr ? config->GetCLICTAP() : 0;
    if (ctapNo < 1 || ctapNo > 4) ctapNo = 1;
    outcome.ctap = ctapNo;
    if (client == nullptr || periodId <= 0) return Refuse("The client's accounting period is not known.");
    const QuarterlyInstalmentServices& services = Services();
    if (!services.figures || !services.print)
        return Refuse("The quarterly instalments are worked out from the corporation tax module, which is not open.");
    // The services, the settings and the stored figures go by this code; the CTAP number serves
    // the form and the outcome.
    const int code = static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));

    ClientAccountFigures record;
    QuarterlyInstalmentCurrent current;
    std::string refusal;
    // The service's own reason is shown when it gives one.
    if (!services.figures(*client, periodId, code, &record, &current, &refusal))
        return Refuse(refusal.empty() ? "The CTAP's figures could not be worked out." : refusal);
    // Set after the service has filled the record, so that the stored tick prevails, and before
    // the form is made, as its constructor reads it.
    record.showInstalments = StoredShowInstalments(client->client_no, periodId, code) ? 1 : 0;

    QuarterlyInstalmentsForm form(record, current, ctapNo, client->client_no, periodId, code);
    const bool confirmed = form.process();
    // Recorded before the test for cancelling, so the outcome gives the size even when nothing is
    // printed.
    outcome.size = SizeText(form.plan());
    if (!confirmed) {
        outcome.refusal = "The quarterly instalments form was cancelled: nothing was printed.";
        return false;
    }
    // Ticks are stored only after the form is confirmed, so cancelling leaves the settings as they
    // were. A failed write stops the run before anything is printed.
    if (!StoreShowInstalments(client->client_no, periodId, code, form.show.get()))
        return Refuse("The tick \"Show instalments on the report\" could not be kept: nothing was printed.");
    // A person's answer is kept: the client warning and the return's instalment boxes follow it. A tick the form
    // only worked out is not kept, so that the computation keeps working it out from the figures as they change.
    if (!(form.Answered() ? StoreLargeBefore(client->client_no, periodId, code, form.largeBefore.get())
                          : ForgetLargeBefore(client->client_no, periodId, code)))
        return Refuse("The tick \"Large in the twelve months before\" could not be kept: nothing was printed.");

    // The workings read the current figures from the instalment data, under the client key of kind 2.
    PMCO_INT_REF key = *client;
    // Changed on a copy: the caller's key keeps its kind and is what the print service receives.
    key.kind = 2;
    // Must come before the print, which would otherwise not find this run's figures.
    CQuarterlyInstalmentTaxCalculation::Store(key, periodId, code, current.figures);

    // The list of written files also holds those of earlier reports. With 5 before and 7 after the
    // print, this run's files are entries 5 and 6.
    const std::size_t before = rp_writtenfiles().size();
    const bool printed = services.print(*client, periodId, code, record);
    const std::vector<std::string>& written = rp_writtenfiles();
    for (std::size_t k = before; k < written.size(); ++k) outcome.files.push_back(written[k]);
    // A failed print counts as nothing written, so files it had already added are taken out of the
    // outcome again.
    if (!printed || outcome.files.empty()) {
        outcome.files.clear();
        outcome.refusal = "The Quarterly Instalment Payments Workings were not written.";
        return false;
    }
    outcome.printed = true;
    std::string said = "Quarterly Instalment Payments Workings written to ";
    for (std::size_t k = 0; k < outcome.files.size(); ++k) said += (k ? ", " : "") + outcome.files[k];
    ua::ShowStatus(said);
    return true;
}
