#include "practicefile/Readers.h"

#include <cmath>

namespace host::practicefile {

namespace {

// A repayment window of a loan: amounts repaid and released or written off, and the date of the repayment, which
// must fall within nine months of the end of the loan's CTAP (`within`) or later than that; a loan made before the
// period (`madeEarlier`) may also be repaid within its CTAP.
bool ReadLoanRepayment(Check& c, const json& j, const std::string& path, bool within, bool madeEarlier,
                       long ctapStart, long ctapEnd, CCorpLoanRepayment* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path, {"repaid", "released", "date"})) return false;
    double repaid = 0, released = 0;
    long date = 0;
    if (!OptionalAmount(c, j, path, "repaid", &repaid, nullptr) ||
        !OptionalAmount(c, j, path, "released", &released, nullptr) || !Date(c, j, path, "date", &date, false))
        return false;
    const long limit = CorpLoanNineMonthsAfter(ctapEnd);
    const std::string inCTAP =
        madeEarlier ? ", or within the CTAP (" + IsoDate(ctapStart) + " to " + IsoDate(ctapEnd) + ")" : "";
    if (!CorpLoanRepaymentDateFits(within, madeEarlier, ctapStart, ctapEnd, date))
        return c.Fail(path + ".date", within ? "must fall after the CTAP's end (" + IsoDate(ctapEnd) + ") and by " +
                                                   IsoDate(limit) + inCTAP
                                             : "must fall later than nine months after the CTAP's end (after " +
                                                   IsoDate(limit) + ")" + inCTAP);
    *out = CCorpLoanRepayment(repaid, released, date);
    return true;
}

// One loan to a participator: who it was made to, when, and its figures for the CTAP that holds that date (the
// period's first CTAP for a loan made before the period, which can only be brought forward).
bool ReadLoanToParticipator(Check& c, const json& j, const std::string& path, const std::vector<long>& ctapEnds,
                            long periodStart, LoanToParticipatorSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"name", "director", "date", "brought_forward", "advanced", "released_in_period", "within_9_months",
                     "after_9_months"}))
        return false;
    CorpLoanEntry& e = out->loan;
    if (!Text(c, j, path, "name", &e.name, true, kCorpLoanNameBytes) || !Boolean(c, j, path, "director", &e.director) ||
        !Date(c, j, path, "date", &e.date_made, true) ||
        !OptionalAmount(c, j, path, "brought_forward", &e.brought_forward, nullptr) ||
        !OptionalAmount(c, j, path, "advanced", &e.advanced, nullptr) ||
        !OptionalAmount(c, j, path, "released_in_period", &e.released_in_period, nullptr))
        return false;
    if (e.date_made > ctapEnds.back())
        return c.Fail(path + ".date", "falls after the period's end (" + IsoDate(ctapEnds.back()) + ")");
    const bool madeInPeriod = e.date_made >= periodStart;
    if (madeInPeriod && e.brought_forward != 0)
        return c.Fail(path + ".brought_forward", "a loan made in the period is not brought forward into it");
    if (!madeInPeriod && e.advanced != 0)
        return c.Fail(path + ".advanced", "a loan made before the period is brought forward, not advanced in it");
    if (!madeInPeriod && e.released_in_period != 0)
        return c.Fail(path + ".released_in_period", "only a loan made in the period is cleared within it");
    out->ctap = 1;
    while (madeInPeriod && e.date_made > ctapEnds[static_cast<size_t>(out->ctap - 1)]) ++out->ctap;
    const long ctapEnd = ctapEnds[static_cast<size_t>(out->ctap - 1)];
    const long ctapStart = out->ctap == 1 ? periodStart : ctapEnds[static_cast<size_t>(out->ctap - 2)] + 1;
    if (auto w = j.find("within_9_months");
        w != j.end() && !ReadLoanRepayment(c, *w, path + ".within_9_months", true, !madeInPeriod, ctapStart, ctapEnd,
                                           &e.within_9_months))
        return false;
    if (auto a = j.find("after_9_months");
        a != j.end() && !ReadLoanRepayment(c, *a, path + ".after_9_months", false, !madeInPeriod, ctapStart, ctapEnd,
                                           &e.after_9_months))
        return false;
    // Cents compared, so that a loan repaid to the penny is not refused for a rounding of its sum.
    const auto cents = [](double v) { return std::llround(v * 100.0); };
    if (cents(e.within_9_months.GetTotal()) + cents(e.after_9_months.GetTotal()) >
        cents(e.brought_forward) + cents(e.advanced))
        return c.Fail(path, "repaid, released or written off more than the loan (brought forward and advanced)");
    // A repayment or release is relieved by its date, and the return states the date of each: one without it is
    // refused here, naming the loan, rather than filed and refused by the return's schema.
    for (const auto& [window, r] : {std::pair{"within_9_months", &e.within_9_months},
                                    std::pair{"after_9_months", &e.after_9_months}})
        if (r->GetDate() == 0 && (r->GetRepaid() != 0 || r->GetReleased() != 0))
            return c.Fail(path + "." + window, std::string("missing field \"date\": the loan to ") + e.name +
                                                   " made " + IsoDate(e.date_made) + " is " +
                                                   (r->GetRepaid() != 0 ? "repaid" : "released") +
                                                   " without the date of the repayment or release");
    return true;
}

}  // namespace

bool ReadLoansToParticipators(Check& c, const json& p, const std::string& pp, PeriodSpec* spec) {
    if (auto lp = p.find("loans_to_participators"); lp != p.end()) {
        if (!lp->is_array()) return c.Fail(pp + ".loans_to_participators", "must be a list");
        const std::vector<long> ends = CTAPEndDates(spec->start, spec->end);
        for (size_t k = 0; k < lp->size(); ++k) {
            LoanToParticipatorSpec loan;
            if (!ReadLoanToParticipator(c, (*lp)[k], pp + ".loans_to_participators[" + std::to_string(k) + "]",
                                        ends, spec->start, &loan))
                return false;
            spec->loans_to_participators.push_back(loan);
        }
    }
    return true;
}
}  // namespace host::practicefile
