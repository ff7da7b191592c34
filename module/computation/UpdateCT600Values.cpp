#include "computation/UpdateCT600Values.h"

#include "recordstore/kqhelpers.h"
#include "taxdata/daynumber.h"

namespace {

double NotBelow0(double v) { return v < 0 ? 0.0 : v; }

// Returns of periods starting from 1 April 2015 are of the later form, which adds the life-assurance company's
// credit to the credits set against the tax.
bool UsesPostApril2015Return(const CT600Struct* r) {
    return r->company_information.ctap_start.GetDay() >= taxdata::DayNumber(2015, 4, 1);
}

double CreativeCreditsTotal(const CT600Reconciliation& c) {
    const CT600CreditPair* pairs[] = {&c.Film,         &c.Drama,          &c.Documentary,          &c.Animation,
                                      &c.Television,   &c.ChildrensProgramming, &c.VideoGames, &c.TheatreTouring,
                                      &c.TheatreMainRate, &c.Orchestra,   &c.PermanentMuseum,      &c.TouringMuseum};
    double total = 0.0;
    for (const CT600CreditPair* p : pairs) total += p->TaxCredit;
    return total;
}

}  // namespace

void UpdateCT600Values::UpdateReconciliation(CT600Struct* returnRecord, const ctap_datastruct* result,
                                             double surrenderedTaxLoss) const {
    if (returnRecord == nullptr || result == nullptr) return;
    CT600Reconciliation& c = returnRecord->reconciliation;
    const double t = c.TaxPayable;
    const double d = c.ResearchDevTaxCredit;
    const double l = c.TotalSchedules;
    const double i = c.CISDeductions;
    const bool laterForm = UsesPostApril2015Return(returnRecord);

    const double rdPayable = NotBelow0(d - t);
    c.ResearchDevCreditPayable = rdPayable;
    c.SurrenderedTaxLoss = surrenderedTaxLoss;
    c.GrossedUpScheduleCredits = (c.SchATaxCredit + c.SchDITaxCredit) * 100.0 / 16.0;

    double repayable = NotBelow0(d + i - t);
    if (repayable > i) repayable = i;
    c.IncomeTaxRepayable = repayable;

    c.TaxAlreadyPaid = result->reconciliation_figure;
    const double x = l + (laterForm ? c.LifeAssuranceCompanyTaxCredit : 0.0);
    const double balance = t - (d + x + i + c.TaxAlreadyPaid + c.CapitalAllowancesTaxCredit);
    if (kqdoubcmp(balance, 0.0) < 0) {
        c.TaxOverpaid = -balance;
        c.TaxOutstanding = 0.0;
    } else {
        c.TaxOutstanding = balance;
        c.TaxOverpaid = 0.0;
    }

    c.LandRemediationPayable = d + l - t >= l ? NotBelow0(l) : NotBelow0(d + l - t);

    if (rdPayable > 0) {
        const double v = c.RAndDAndVaccTaxCredit;
        const double f = CreativeCreditsTotal(c);
        const double film =
            NotBelow0(rdPayable - c.AboveTheLineTaxCredit - v - (laterForm ? 0.0 : c.VaccineTaxCredit));
        if (v > 0 && f > 0) {
            c.RAndDAndVaccCreditPayable = rdPayable < v ? rdPayable : v;
            c.PayableFilmTaxCredit = film;
        } else if (f > 0) {
            c.PayableFilmTaxCredit = film;
        } else if (v > 0) {
            c.RAndDAndVaccCreditPayable = returnRecord->repayments.PayableResearchAndDevelopmentTaxCredit;
        }
    }
}
