/*
 * Builds the figures and texts behind the quarterly instalment workings of one CTAP, for the main
 * and the ring fence profits. Construction clears the object and then fills it from two sources:
 * the stored instalment calculation, whose values may be absent, and the figures record passed in.
 * The marginal relief workings are built from those loaded fields, so they come after them, and
 * the totals and instalments follow. The other methods mostly read the result, taking the year as
 * 1 or 2 and the section as 0 for main and 1 for ring fence.
 */
#include "computation/instalments/QuarterlyInstalmentWorkings.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "busobjects/QuarterlyInstalmentTaxCalculation.h"
#include "records/client/CTAPAccessors.h"
#include "forms/format.h"
#include "sharedtypes/dates.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

using Orba::Tax::DAL::Wrappers::CQuarterlyInstalmentTaxCalculation;

// The one place that calls kqround, so that figures worked out separately are rounded in the same
// way and agree.
double Round(double v, int places) { return kqround(v, places, 2); }

// A rate as a percentage in a stream's default notation: " @ 19%".
std::string RateText(double rate) {
    // Default notation drops trailing zeros and keeps six significant digits: 0.19 gives 19 and
    // 0.265 gives 26.5.
    std::ostringstream s;
    s << " @ " << rate * 100 << "%";
    return s.str();
}

template <class T>
void Take(const T* value, T* field) {
    // Null means the data holds no value, and the field keeps what it had; a value of 0 is still a
    // value and replaces it.
    if (value != nullptr) *field = *value;
}

}  // namespace

QuarterlyInstalmentWorkings::QuarterlyInstalmentWorkings(PMCO_INT_REF client, long periodId, int ctapCode,
                                                         const ClientAccountFigures& figures)
    : client_(client), period_id_(periodId), ctap_code_(ctapCode), figures_(figures) {
    // Clearing comes first because Calculate leaves a field alone when the data has nothing for
    // it.
    Reset();
    Calculate();
}

void QuarterlyInstalmentWorkings::Reset() {
    // Assigning a fresh object wipes every field, so the key and the figures are set aside here
    // and put back afterwards. A field added to the class is cleared without a change here, but
    // one that must survive has to be kept in the same way.
    ClientAccountFigures kept = std::move(figures_);
    // The client is rebuilt as a company key from its number alone, whatever kind the caller
    // passed, and the later read uses that key.
    const PMCO_INT_REF key{kClientKindCompany, client_.client_no};
    const long period = period_id_;
    const int code = ctap_code_;
    *this = QuarterlyInstalmentWorkings();
    client_ = key;
    period_id_ = period;
    ctap_code_ = code;
    figures_ = std::move(kept);
}

void QuarterlyInstalmentWorkings::Calculate() {
    const CQuarterlyInstalmentTaxCalculation data =
        CQuarterlyInstalmentTaxCalculation::ReadQuarterlyInstalmentTaxCalculation(client_, period_id_, ctap_code_);
    const ClientAccountFigures& f = figures_;

    // Current figures: a value the data does not hold stays 0.
    Take(data.GetCurrentIncome(), &current_income_);
    Take(data.GetCurrentChargeableGains(), &current_gains_);
    Take(data.GetCurrentDeductionsReliefs(), &current_deductions_);
    Take(data.GetCurrentFrankedInvestmentIncome(), &current_fii_);
    Take(data.GetCurrentOtherReliefsDeductions(), &current_other_reliefs_);
    Take(data.GetCurrentLoansParticipators(), &current_loans_);
    Take(data.GetCurrentControlledForeignCompanies(), &current_cfc_);
    Take(data.GetCurrentAssociatedCompaniesFirst(), &current_associates_[0]);
    Take(data.GetCurrentAssociatedCompaniesSecond(), &current_associates_[1]);
    Take(data.GetCurrentRingFencedProfits(), &current_ring_fenced_profits_);
    Take(data.GetCurrentSuppChargeRingFencedTrades(), &current_supplementary_charge_);

    // From the figures record.
    main_profit_[0] = f.mainProfitFY1;
    // Index 0 is the CTAP's first financial year and index 1 its second, here and in the other
    // two-element arrays.
    main_profit_[1] = f.mainProfitFY2;
    financial_year_[0] = f.financialYear1;
    financial_year_[1] = f.financialYear2;
    main_rate_[0] = f.mainRateFY1;
    main_rate_[1] = f.mainRateFY2;
    main_tax_[0] = f.mainTaxFY1;
    main_tax_[1] = f.mainTaxFY2;
    days_fy1_ = f.daysFY1Text;
    days_fy2_ = f.daysFY2Text;
    ring_fence_rate_[0] = f.ringFenceRateFY1;
    ring_fence_rate_[1] = f.ringFenceRateFY2;
    ring_fence_tax_[0] = f.ringFenceTaxFY1;
    ring_fence_tax_[1] = f.ringFenceTaxFY2;
    ring_fence_profit_[0] = f.ringFenceProfitFY1;
    ring_fence_profit_[1] = f.ringFenceProfitFY2;
    main_relief_[0] = f.mainMarginalReliefFY1;
    main_relief_[1] = f.mainMarginalReliefFY2;
    ring_fence_relief_[0] = f.ringFenceMarginalReliefFY1;
    ring_fence_relief_[1] = f.ringFenceMarginalReliefFY2;
    show_instalments_ = f.showInstalments;

    // The marginal-relief workings: the first year always, the second when the CTAP has one.
    BuildWorking(0, 1);
    // Must follow the loading above: the workings read the profits, reliefs, company counts and
    // franked investment income already set. They use no comparative figure.
    BuildWorking(1, 1);
    if (HasSecondFinancialYear()) {
        BuildWorking(0, 2);
        BuildWorking(1, 2);
    }

    // Comparative figures: the data's value, else the figures record's.
    comparative_income_ = f.comparativeIncome;
    comparative_gains_ = f.comparativeChargeableGains;
    comparative_deductions_ = f.comparativeDeductionsReliefs;
    comparative_fii_ = f.comparativeFrankedInvestmentIncome;
    comparative_other_reliefs_ = f.comparativeOtherReliefsDeductions;
    comparative_loans_ = f.comparativeLoansParticipators;
    comparative_cfc_ = f.comparativeControlledForeignCompanies;
    comparative_associates_[0] = f.comparativeAssociatedCompaniesFirst;
    comparative_associates_[1] = f.comparativeAssociatedCompaniesSecond;
    comparative_ring_fenced_profit_ = f.comparativeRingFencedProfit;
    comparative_supplementary_charge_ = f.comparativeSuppChargeRingFencedTrades;
    // These run after the record's figures so that a value held in the data wins; in the other
    // order the record would overwrite it.
    Take(data.GetComparativeIncome(), &comparative_income_);
    Take(data.GetComparativeChargeableGains(), &comparative_gains_);
    Take(data.GetComparativeDeductionsReliefs(), &comparative_deductions_);
    Take(data.GetComparativeFrankedInvestmentIncome(), &comparative_fii_);
    Take(data.GetComparativeOtherReliefsDeductions(), &comparative_other_reliefs_);
    Take(data.GetComparativeLoansParticipators(), &comparative_loans_);
    Take(data.GetComparativeControlledForeignCompanies(), &comparative_cfc_);
    Take(data.GetComparativeAssociatedCompaniesFirst(), &comparative_associates_[0]);
    Take(data.GetComparativeAssociatedCompaniesSecond(), &comparative_associates_[1]);
    Take(data.GetComparativeRingFencedProfit(), &comparative_ring_fenced_profit_);
    Take(data.GetComparativeSuppChargeRingFencedTrades(), &comparative_supplementary_charge_);
    comparative_financial_year_[0] = f.comparativeFinancialYear1;
    comparative_financial_year_[1] = f.comparativeFinancialYear2;

    // Totals.
    main_corporation_tax_ = main_tax_[0] + main_tax_[1] - (main_relief_[0] + main_relief_[1]);
    // Not held at zero: other reliefs above the loans and controlled foreign company tax make this
    // negative and reduce the tax payable.
    main_other_tax_ = current_loans_ + current_cfc_ - current_other_reliefs_;
    main_tax_payable_ = main_corporation_tax_ + main_other_tax_;
    ring_fence_corporation_tax_ = ring_fence_tax_[0] + ring_fence_tax_[1] - (ring_fence_relief_[0] + ring_fence_relief_[1]);
    ring_fence_other_tax_ = current_supplementary_charge_;
    ring_fence_tax_payable_ = ring_fence_corporation_tax_ + ring_fence_other_tax_;
    // The comparative tax and relief arrive as one figure each, not by year, so nothing is added
    // up first.
    comparative_main_corporation_tax_ = f.comparativeMainTax - f.comparativeMainMarginalRelief;
    comparative_main_other_tax_ = comparative_loans_ + comparative_cfc_ - comparative_other_reliefs_;
    comparative_main_tax_payable_ = comparative_main_corporation_tax_ + comparative_main_other_tax_;
    comparative_ring_fence_corporation_tax_ = f.comparativeRingFenceTax;
    comparative_ring_fence_other_tax_ = comparative_supplementary_charge_;
    comparative_ring_fence_tax_payable_ = comparative_ring_fence_corporation_tax_ + comparative_ring_fence_other_tax_;

    // Instalments: the first four (three) entries of each list, in order.
    int n = 0;
    for (const ClientAccountInstalment& entry : f.instalments) {
        // Entries past the array's four places are ignored; with a shorter list the remaining
        // places keep their cleared state.
        if (n >= 4) break;
        instalments_[n].due = fp::FormatDate(entry.date);
        // Rounded before the total is taken, so the total is the sum of the amounts shown rather
        // than a rounding of the exact sum.
        instalments_[n].amount = Round(entry.amount, 2);
        ++n;
    }
    instalment_total_ = instalments_[0].amount + instalments_[1].amount + instalments_[2].amount + instalments_[3].amount;
    n = 0;
    for (const ClientAccountInstalment& entry : f.ringFenceInstalments) {
        // The ring fence list has three places where the main one has four; this bound, the array
        // and the total below must change together.
        if (n >= 3) break;
        ring_fence_instalments_[n].due = fp::FormatDate(entry.date);
        ring_fence_instalments_[n].amount = Round(entry.amount, 2);
        ++n;
    }
    ring_fence_instalment_total_ =
        ring_fence_instalments_[0].amount + ring_fence_instalments_[1].amount + ring_fence_instalments_[2].amount;
}

double QuarterlyInstalmentWorkings::MainShare() const {
    // The share of the profits outside the ring fence, with franked investment income counted in.
    // Profits of 80,000, such income of 20,000 and ring fence profits of 25,000 give 75,000 /
    // 100,000 = 0.75. The test is on the profits without that income, so no profits gives 0 even
    // when there is some.
    const double a = CurrentProfits() + current_fii_;
    return kqdoubcmp(CurrentProfits(), 0) == 0 ? 0.0 : (a - current_ring_fenced_profits_) / a;
}

double QuarterlyInstalmentWorkings::RingFenceShare() const {
    // Uses the same base as MainShare, so the two shares add up to 1 unless there are no profits,
    // when both are 0. In that example this one is 0.25.
    const double a = CurrentProfits() + current_fii_;
    return kqdoubcmp(CurrentProfits(), 0) == 0 ? 0.0 : current_ring_fenced_profits_ / a;
}

// Writes one section's marginal relief working for one year as text. The relief itself is not
// worked out here: it was loaded from the figures record, so a change to the limits or shares
// below alters the explanation shown but not the tax. Section and year index the arrays unchecked
// and must be 0 or 1 and 1 or 2.
void QuarterlyInstalmentWorkings::BuildWorking(int section, int year) {
    const ClientAccountFigures& f = figures_;
    const int y = year - 1;
    const double share = year == 1 ? f.daysShareFY1 : f.daysShareFY2;
    // The limits are those of a year, cut to the CTAP's days in it over the days of the year the computation
    // shares them by, and shared among the companies the computation counted for that year.
    double yearShare = year == 1 ? f.yearShareFY1 : f.yearShareFY2;
    const std::string& yearDays = year == 1 ? f.yearDaysFY1Text : f.yearDaysFY2Text;
    // Without a usable share of the year the CTAP's own days share stands in, so the limits are
    // not shown as zero for want of it. Written as a negated test, it catches a NaN as well.
    if (!(yearShare > 0)) yearShare = share;
    // The ring fence part by the ring fence limits (CTA 2010 s.279E); the other profits by theirs, or by the ring
    // fence limits where their relief was worked by them.
    const bool ringFenceLimits =
        section == 1 || (year == 1 ? f.mainReliefByRingFenceLimitsFY1 : f.mainReliefByRingFenceLimitsFY2) != 0;
    // The flag changes the limits only; the profits, the share and the fraction still follow the
    // section.
    const double upper = ringFenceLimits ? (year == 1 ? f.ringFenceUpperLimitFY1 : f.ringFenceUpperLimitFY2)
                                         : (year == 1 ? f.upperLimitFY1 : f.upperLimitFY2);
    const double lower = ringFenceLimits ? (year == 1 ? f.ringFenceLowerLimitFY1 : f.ringFenceLowerLimitFY2)
                                         : (year == 1 ? f.lowerLimitFY1 : f.lowerLimitFY2);
    // Counts the other companies; the company itself is the 1 added when the limits are divided.
    // With a 250,000 limit, a full year, a 0.75 share and one other company, the limit is 250,000
    // x 0.75 / 2 = 93,750.
    const int associates = current_associates_[y];
    const double part = section == 0 ? MainShare() : RingFenceShare();
    const double limit = Round(part * upper * yearShare / (associates + 1), 2);
    // The year's profits as the computation shares them between the years (to the penny), the other profits with
    // the year's share of the franked investment income (no ring fence profits).
    const double fii = Round(current_fii_ * share, 2);
    // b is the year's profits and a the same with the franked investment income. For the ring
    // fence they are equal, so its b / a comes to 1.
    double a = 0, b = 0;
    std::string fraction;
    if (section == 0) {
        b = Round(main_profit_[y], 2);
        a = b + fii;
        fraction = year == 1 ? f.marginalFractionFY1Text : f.marginalFractionFY2Text;
    } else {
        b = Round(ring_fence_profit_[y], 2);
        a = b;
        fraction = year == 1 ? f.ringFenceFractionFY1Text : f.ringFenceFractionFY2Text;
    }
    // Profits of 50,000 with franked investment income of 10,000 and a limit of 63,013.70 read as
    // (63,013.70 - 60,000) x 50,000 / 60,000 x the fraction.
    working_[section][y][0] = "(" + fp::FormatMoney(limit) + " - " + fp::FormatMoney(a) + ") x " +
                              fp::FormatMoney(b) + " / " + fp::FormatMoney(a) + " x " + fraction;
    // The loaded relief, printed as the answer to the line above.
    const double relief = section == 0 ? main_relief_[y] : ring_fence_relief_[y];
    working_[section][y][1] = "= " + fp::FormatMoney(relief);

    // "250,000 x 184/365 / 2 companies = 63,013.70": the parts that changed the year's limit, then what it came to.
    const auto worked = [&](double base, double used) {
        // The caller passes the result in; this only describes it, so the parts named here must
        // stay in step with the product that gives the limit.
        std::string text = fp::FormatMoney(base, 0);
        const bool cut = kqdoubcmp(yearShare, 1) != 0 && !yearDays.empty();
        if (cut) text += " x " + yearDays;
        if (kqdoubcmp(part, 1) != 0) text += section == 0 ? " x main profits share" : " x ring fence profits share";
        if (associates > 0) text += " / " + std::to_string(associates + 1) + " companies";
        // When nothing changed the year's limit the text is the bare base, such as 250,000, with
        // no result repeated after it.
        if (cut || kqdoubcmp(part, 1) != 0 || associates > 0) text += " = " + fp::FormatMoney(used);
        return text;
    };
    // The lower limit is cut by the same parts and rounded as the upper one was, so both texts
    // name the same steps.
    limits_[section][y] = "Upper limit " + worked(upper, limit) + "; lower limit " +
                          worked(lower, Round(part * lower * yearShare / (associates + 1), 2));
}

std::string QuarterlyInstalmentWorkings::LimitsText(int section, int year) const {
    // Arguments out of range give an empty text instead of reading past the array. A second year
    // that was not built also has nothing to show.
    if (section < 0 || section > 1 || year < 1 || year > 2) return {};
    return limits_[section][year - 1];
}

std::string QuarterlyInstalmentWorkings::SinglePaymentDueDate() const {
    // A date of 0 means there is none, and gives an empty text rather than a formatted day 0.
    return figures_.singlePaymentDueDate > 0 ? fp::FormatDate(figures_.singlePaymentDueDate) : std::string();
}

std::string QuarterlyInstalmentWorkings::InstalmentDueDate(int n) const {
    // Instalments are numbered from 1; a number outside the list gives an empty date here and 0
    // from the amount method.
    return n >= 1 && n <= 4 ? instalments_[n - 1].due : std::string();
}
double QuarterlyInstalmentWorkings::InstalmentAmount(int n) const {
    return n >= 1 && n <= 4 ? instalments_[n - 1].amount : 0.0;
}
std::string QuarterlyInstalmentWorkings::RingFenceInstalmentDueDate(int n) const {
    return n >= 1 && n <= 3 ? ring_fence_instalments_[n - 1].due : std::string();
}
double QuarterlyInstalmentWorkings::RingFenceInstalmentAmount(int n) const {
    return n >= 1 && n <= 3 ? ring_fence_instalments_[n - 1].amount : 0.0;
}

std::string QuarterlyInstalmentWorkings::WorkingText(int section, int year, int line) const {
    if (section < 0 || section > 1 || year < 1 || year > 2 || line < 1 || line > 2) return {};
    return working_[section][year - 1][line - 1];
}

double QuarterlyInstalmentWorkings::FrankedInvestmentIncomeShare(int year) const {
    // The same product and rounding as BuildWorking uses, so the figure shown agrees with the one
    // inside the formula. As in the methods below, a year other than 1 is taken as the second.
    return Round(current_fii_ * (year == 1 ? figures_.daysShareFY1 : figures_.daysShareFY2), 2);
}
double QuarterlyInstalmentWorkings::MainProfitWhole(int year) const {
    // Whole pounds for display only; the workings keep the same profit to the penny.
    return Round(main_profit_[year == 1 ? 0 : 1], 0);
}
double QuarterlyInstalmentWorkings::RingFenceProfitWhole(int year) const {
    return Round(ring_fence_profit_[year == 1 ? 0 : 1], 0);
}
std::string QuarterlyInstalmentWorkings::FinancialYearText(int year) const {
    return "FY" + std::to_string(FinancialYear(year));
}
std::string QuarterlyInstalmentWorkings::MainRateText(int year) const {
    return RateText(main_rate_[year == 1 ? 0 : 1]);
}
std::string QuarterlyInstalmentWorkings::RingFenceRateText(int year) const {
    return RateText(ring_fence_rate_[year == 1 ? 0 : 1]);
}
bool QuarterlyInstalmentWorkings::MainMarginalReliefPresent(int year) const {
    // Strictly above zero, so a year with no relief reports none.
    return kqdoubcmp(MainMarginalRelief(year), 0) > 0;
}
bool QuarterlyInstalmentWorkings::RingFenceMarginalReliefPresent(int year) const {
    return kqdoubcmp(RingFenceMarginalRelief(year), 0) > 0;
}
std::string QuarterlyInstalmentWorkings::ComparativeAssociatedCompaniesText(int year) const {
    const int y = year == 1 ? 0 : 1;
    // Without a comparative CTAP (or one in a single year) the column has nothing to say.
    if (comparative_financial_year_[y] == 0) return {};
    // A count of 2 for 2023 reads 2 (FY2023).
    return std::to_string(comparative_associates_[y]) + " (FY" + std::to_string(comparative_financial_year_[y]) + ")";
}
std::string QuarterlyInstalmentWorkings::AssociatedCompaniesCaption(int year) const {
    // A year only the comparative CTAP has is named by that CTAP's year.
    const int fy = FinancialYear(year) != 0 ? FinancialYear(year) : comparative_financial_year_[year == 1 ? 0 : 1];
    return CompaniesCaptionForYear(fy);
}

std::vector<int> QuarterlyInstalmentWorkings::CountedFinancialYears() const {
    // Each year appears once, in ascending order, and an unused slot of 0 is dropped. Current
    // years 2022 and 2023 with comparative years 2021 and 2022 give 2021, 2022, 2023.
    std::vector<int> years;
    for (int fy : {financial_year_[0], financial_year_[1], comparative_financial_year_[0],
                   comparative_financial_year_[1]})
        if (fy != 0 && std::find(years.begin(), years.end(), fy) == years.end()) years.push_back(fy);
    std::sort(years.begin(), years.end());
    return years;
}

int QuarterlyInstalmentWorkings::CurrentCompaniesInYear(int fy) const {
    // The result is -1 when the CTAP does not have the year, which a caller must keep apart from
    // 0, a year with no other companies. The test on fy stops a year of 0 from matching an unused
    // slot.
    for (int k = 0; k < 2; ++k)
        if (fy != 0 && financial_year_[k] == fy) return current_associates_[k];
    return -1;
}

int QuarterlyInstalmentWorkings::ComparativeCompaniesInYear(int fy) const {
    // The same search over the comparative CTAP's years, with -1 again for a year it does not
    // have.
    for (int k = 0; k < 2; ++k)
        if (fy != 0 && comparative_financial_year_[k] == fy) return comparative_associates_[k];
    return -1;
}

std::string QuarterlyInstalmentWorkings::CompaniesCaptionForYear(int fy) const {
    // The CTAP's start from the loaded client, else the figures record's.
    long start = GetCTAPStartDate(ctap_code_);
    // From here start is no longer only the CTAP's date: it is moved forward to the date whose
    // company test the caption must name.
    if (start == 0) start = figures_.ctapStartDate;
    // The companies that share the limits are counted by the test of the year itself: 51% group companies to
    // 31 March 2023, associated companies from 1 April 2023, whatever year the CTAP starts in. A CTAP that reaches
    // FY2023 counts associated companies in each of its years (the relief and the return use that count), and so
    // does the row of a year such a CTAP shares.
    const auto reaches2023 = [](const int (&years)[2], int year) {
        // True only for a year belonging to that CTAP. With years 2022 and 2023, 2022 and 2023
        // pass and 2021 does not; with 2022 alone, 2022 fails.
        return (years[0] == year || years[1] == year) && std::max(years[0], years[1]) >= 2023;
    };
    // For a CTAP from 1 July 2022 the 2023 row moves to 1 April 2023, while a row for 2022 keeps 1
    // July at this step.
    if (fy != 0) start = std::max(start, static_cast<long>(civil::DayNumber(fy, 4, 1)));
    // That same CTAP also reaches 2023, so its 2022 row is moved to 1 April 2023 here and both
    // rows carry the same wording.
    if (fy != 0 && (reaches2023(financial_year_, fy) || reaches2023(comparative_financial_year_, fy)))
        start = std::max(start, static_cast<long>(civil::DayNumber(2023, 4, 1)));
    // The date chooses the wording and the year asked for is added after it, so the caption keeps
    // its own year even when the date was moved.
    return CTaxBusinessObjectBroker::GetGroupCompanyText(start).GetQIPNumberOfGroupCompaniesFYInfo() +
           std::to_string(fy) + ":";
}
