/*
 * Works out the tax on a company's loans to its participators and keeps the loans in two record
 * files, one with a record for the CTAP and one with a record for each loan. StoreLoans replaces a
 * CTAP's loans and then writes the figures they give into the CTAP's record. The CCorpLoan
 * constructor goes the other way: it reads that record first and, when it is marked itemised,
 * reads the loans, groups them by participant and works the totals out afresh.
 * BringForwardCorpLoans carries what is still owed into CTAP 1 of a new period by reading both
 * periods' loans and storing the merged list.
 */
#include "busobjects/CorpLoan.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "sharedtypes/dates.h"
#include "bustax/paths.h"
#include "helpers/kqhelpers.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "store.h"

namespace {

// The key is the client, period and CTAP numbers at bytes 0, 4 and 8; a loan adds its own number
// at byte 12. EncodeLoan and the key arrays further down write the same positions, so they must
// change together.
const busobjects::detail::Layout kCorpLoanLayout{kCorpLoanFile, kCorpLoanRecordLength, {0, 4, 8, 0}, {4, 4, 4, 0}, 3};
const busobjects::detail::Layout kLoansLayout{
    kCorpLoanParticipantsFile, kCorpLoanParticipantsRecordLength, {0, 4, 8, 12}, {4, 4, 4, 4}, 4};
static_assert(kCorpLoanKeyLength == 12 && kCorpLoanParticipantsKeyLength == 16);

// Fields of the CTAP's record.
constexpr int kTaxDue = 12, kReliefAfter9Months = 20, kRequiredCT600A = 21, kItemised = 22, kCTAPEnd = 24;
// Fields of a loan's record.
constexpr int kLoanNumber = 12, kName = 16, kDirector = 72, kDateMade = 76, kBroughtForward = 80, kAdvanced = 88,
              kRepaidWithin = 96, kReleasedWithin = 104, kDateWithin = 112, kDateAfter = 116, kRepaidAfter = 120,
              kReleasedAfter = 128, kReleasedInPeriod = 136;

// The days from which the rate changed, and the rate from each.
constexpr std::int32_t kRateChanges[] = {civil::DayNumber(2016, 4, 6), civil::DayNumber(2022, 4, 6)};
// s455 replaced s419 for accounting periods ending on or after 1 April 2010.
constexpr std::int32_t kSection455From = civil::DayNumber(2010, 4, 1);

// Rounds to whole pence, halves away from zero. The small nudge mends products that fall just
// short of a half in binary: 1.005 * 100 comes out slightly under 100.5 and would round to 1.00,
// but with the nudge it gives 1.01.
double Pence(double amount) { return std::round(amount * 100.0 + (amount >= 0 ? 1e-7 : -1e-7)) / 100.0; }

// Copied byte by byte because fields need not be aligned for their type, such as the double at
// byte 12. Nothing checks the range, so `at` plus the size of T must stay inside the record.
template <class T>
void Put(unsigned char* r, int at, T value) {
    std::memcpy(r + at, &value, sizeof value);
}
template <class T>
T Get(const unsigned char* r, int at) {
    T value{};
    std::memcpy(&value, r + at, sizeof value);
    return value;
}

CorpLoanEntry DecodeLoan(const unsigned char* r) {
    CorpLoanEntry e;
    const char* name = reinterpret_cast<const char*>(r + kName);
    // A name that fills its field has no terminating zero, so the length is bounded by the field.
    e.name.assign(name, strnlen(name, kCorpLoanNameBytes));
    e.director = r[kDirector] == 1;
    e.date_made = Get<std::int32_t>(r, kDateMade);
    e.brought_forward = Get<double>(r, kBroughtForward);
    e.advanced = Get<double>(r, kAdvanced);
    e.released_in_period = Get<double>(r, kReleasedInPeriod);
    e.within_9_months = CCorpLoanRepayment(Get<double>(r, kRepaidWithin), Get<double>(r, kReleasedWithin),
                                           Get<std::int32_t>(r, kDateWithin));
    e.after_9_months = CCorpLoanRepayment(Get<double>(r, kRepaidAfter), Get<double>(r, kReleasedAfter),
                                          Get<std::int32_t>(r, kDateAfter));
    return e;
}

void EncodeLoan(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, std::uint32_t number,
                const CorpLoanEntry& e, unsigned char* r) {
    // Clearing the record first pads a short name with zeros, which is how DecodeLoan finds its
    // end, and gives the bytes between fields a fixed value.
    std::memset(r, 0, kCorpLoanParticipantsRecordLength);
    Put<std::uint32_t>(r, 0, client.client_no);
    Put<std::uint32_t>(r, 4, periodId);
    Put<std::uint32_t>(r, 8, static_cast<std::uint32_t>(ctapNo));
    Put<std::uint32_t>(r, kLoanNumber, number);
    std::memcpy(r + kName, e.name.data(), std::min<std::size_t>(e.name.size(), kCorpLoanNameBytes));
    r[kDirector] = e.director ? 1 : 0;
    Put<std::int32_t>(r, kDateMade, static_cast<std::int32_t>(e.date_made));
    Put<double>(r, kBroughtForward, e.brought_forward);
    Put<double>(r, kAdvanced, e.advanced);
    Put<double>(r, kRepaidWithin, e.within_9_months.GetRepaid());
    Put<double>(r, kReleasedWithin, e.within_9_months.GetReleased());
    Put<std::int32_t>(r, kDateWithin, static_cast<std::int32_t>(e.within_9_months.GetDate()));
    Put<std::int32_t>(r, kDateAfter, static_cast<std::int32_t>(e.after_9_months.GetDate()));
    Put<double>(r, kRepaidAfter, e.after_9_months.GetRepaid());
    Put<double>(r, kReleasedAfter, e.after_9_months.GetReleased());
    Put<double>(r, kReleasedInPeriod, e.released_in_period);
}

// A loan that counts towards the CTAP's tax: one made in the CTAP and outstanding at its end, or repaid, released
// or written off after it.
bool Taxed(const CorpLoanEntry& e, long ctapEnd) {
    // A loan that is only brought forward is left out here, so its repayments alone do not make
    // the CT600A needed.
    return !CorpLoanMadeEarlier(e) && !CorpLoanLendsNothing(e, ctapEnd) &&
           (e.advanced != 0.0 || e.within_9_months.GetTotal() != 0.0 || e.after_9_months.GetTotal() != 0.0);
}
// A loan the CT600A shows: one that counts towards the tax, or one made and cleared within the CTAP (box A1).
bool Shown(const CorpLoanEntry& e, long ctapEnd) { return Taxed(e, ctapEnd) || e.released_in_period != 0.0; }

// Goes up by one for each failed ReadLoans and is not reset here, so a caller has to compare the
// count before and after to know whether its own read failed.
int g_readFailures = 0;

// The CTAP's loans, in loan-number order; false, reported with the file's path, when the file could not be read
// whole.
bool ReadLoans(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, std::vector<CorpLoanEntry>* loans) {
    unsigned char key[kCorpLoanParticipantsKeyLength] = {};
    const std::uint32_t prefix[3] = {client.client_no, periodId, static_cast<std::uint32_t>(ctapNo)};
    // The loan number stays zero and outside the prefix length, so the read takes every loan that
    // shares the first 12 bytes.
    std::memcpy(key, prefix, sizeof prefix);
    // Loans are appended as they are read, so after a failure the vector may hold some of them. A
    // caller that goes on to use it must clear it first.
    if (busobjects::detail::ReadEachRecord(kLoansLayout, key, sizeof prefix,
                                           [&](const unsigned char* r) { loans->push_back(DecodeLoan(r)); }))
        return true;
    ++g_readFailures;
    // The system's refusal to open or read the file (a full disk, a read-only file system) is named as such: the
    // file is not shown to be damaged by it, nor by a refusal met first on another file.
    const std::string path = recordstore::RecordFilePath(GetDBPath(), kCorpLoanParticipantsFile);
    const recordstore::StorageFailure failed = recordstore::FirstStorageFailure();
    // The first storage failure may concern another file. When its path ends in the loans file's
    // name, ignoring case, its own text is enough; otherwise this file's path is put in front.
    // With no storage failure on record, the file itself is reported as damaged. The size test
    // comes first so that the tail comparison cannot start before the beginning of the string.
    const std::string text = "The loans to participators could not be read: " +
                             (!failed.empty() && failed.file.size() >= std::strlen(kCorpLoanParticipantsFile) &&
                                      strcasecmp(failed.file.c_str() + failed.file.size() -
                                                     std::strlen(kCorpLoanParticipantsFile),
                                                 kCorpLoanParticipantsFile) == 0
                                  ? failed.Text()
                              : !failed.empty() ? path + " (" + failed.Text() + ")"
                                                : path + " is damaged or not a loans file");
    _exgen_error(0, text.c_str(), 0, "CorpLoan.cpp", __LINE__);
    return false;
}

[[nodiscard]] bool RemoveLoans(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    // The numbers are gathered before anything is deleted, so the file does not change while it is
    // being walked.
    std::vector<std::uint32_t> numbers;
    unsigned char key[kCorpLoanParticipantsKeyLength] = {};
    const std::uint32_t prefix[3] = {client.client_no, periodId, static_cast<std::uint32_t>(ctapNo)};
    std::memcpy(key, prefix, sizeof prefix);
    if (!busobjects::detail::ReadEachRecord(kLoansLayout, key, sizeof prefix, [&](const unsigned char* r) {
            numbers.push_back(Get<std::uint32_t>(r, kLoanNumber));
        }))
        return false;
    for (std::uint32_t n : numbers) {
        // The key still holds the client, period and CTAP; just the last four bytes change from
        // one loan to the next.
        Put<std::uint32_t>(key, kLoanNumber, n);
        if (!busobjects::detail::DeleteRecord(kLoansLayout, key)) return false;
    }
    return true;
}

}  // namespace

// Adds nine calendar months and keeps a month end a month end: 30 June 2023 gives 31 March 2024,
// not 30 March. A day the target month lacks is cut to its last day, so 30 May 2023 gives 29
// February 2024.
long CorpLoanNineMonthsAfter(long ctapEnd) {
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(ctapEnd));
    int month = d.month + 9, year = d.year;
    if (month > 12) {
        month -= 12;
        ++year;
    }
    const bool monthEnd = d.day == civil::DaysInMonth(d.year, d.month);
    const int last = civil::DaysInMonth(year, month);
    return civil::DayNumber(year, month, monthEnd ? last : std::min(d.day, last));
}

// The day from which relief on a late repayment is due: nine months and a day after the end of the
// period in which it was made. With a CTAP ending 31 March 2023 and a repayment on 10 February
// 2024, the period end moves on to 31 March 2024 and the result is 1 January 2025.
long CorpLoanReliefFrom(long ctapEnd, long date) {
    const civil::CivilDate end = civil::ToCivil(static_cast<std::int32_t>(ctapEnd));
    const bool monthEnd = end.day == civil::DaysInMonth(end.year, end.month);
    long periodEnd = ctapEnd;
    // Later periods are taken to end on the same day each year. The limit of 200 years keeps a
    // wildly wrong date from running the loop on and on.
    for (int year = end.year + 1; periodEnd < date && year <= end.year + 200; ++year) {
        const int last = civil::DaysInMonth(year, end.month);
        periodEnd = civil::DayNumber(year, end.month, monthEnd ? last : std::min(end.day, last));
    }
    return CorpLoanNineMonthsAfter(periodEnd) + 1;
}

// A missing repayment date or CTAP end counts as due. The answer otherwise depends on today's
// date, so the same stored loans can give more relief when they are read again later.
bool CorpLoanReliefDueNow(const CCorpLoanRepayment& after, long ctapEnd) {
    return after.GetDate() == 0 || ctapEnd == 0 || kq_today() >= CorpLoanReliefFrom(ctapEnd, after.GetDate());
}

// The day of a change already has the new rate: a loan made on 5 April 2022 is taxed at 32.5%, one
// made on 6 April 2022 at 33.75%. The newest change must be tested first.
double CorpLoanTaxRate(long dateMade) {
    if (dateMade >= kRateChanges[1]) return 0.3375;
    if (dateMade >= kRateChanges[0]) return 0.325;
    return 0.25;
}

// An advance or a release in this CTAP puts the loan on the current side, even if it also has an
// amount brought forward.
bool CorpLoanMadeEarlier(const CorpLoanEntry& loan) {
    return loan.brought_forward != 0.0 && loan.advanced == 0.0 && loan.released_in_period == 0.0;
}

// True for a loan with no amounts at all whose date is too early for this CTAP. Without a date or
// a CTAP end this cannot be told, so the answer is false and the loan is treated as a current one.
bool CorpLoanLendsNothing(const CorpLoanEntry& loan, long ctapEnd) {
    if (loan.brought_forward != 0.0 || loan.advanced != 0.0 || loan.released_in_period != 0.0 || loan.date_made == 0 ||
        ctapEnd <= 0)
        return false;
    // A CTAP is twelve months at the most: one ending on `ctapEnd` starts after the same day a year before.
    const civil::CivilDate end = civil::ToCivil(static_cast<std::int32_t>(ctapEnd));
    // For a CTAP ending 31 March 2024 this is 31 March 2023, and a loan made on that day or before
    // is too early. An end on 29 February becomes 28 February of the year before.
    const long yearBefore =
        civil::DayNumber(end.year - 1, end.month, std::min(end.day, civil::DaysInMonth(end.year - 1, end.month)));
    return loan.date_made <= yearBefore;
}

// Tells whether a repayment date belongs in the window it was keyed in. For a CTAP ending 31 March
// 2023 the limit is 31 December 2023: the first window takes 1 April to 31 December, the second
// takes 1 January 2024 onwards. No date fits either, and for a loan made earlier so does a date
// inside the CTAP.
bool CorpLoanRepaymentDateFits(bool within, bool madeEarlier, long ctapStart, long ctapEnd, long date) {
    if (date == 0) return true;
    if (madeEarlier && date >= ctapStart && date <= ctapEnd) return true;
    const long limit = CorpLoanNineMonthsAfter(ctapEnd);
    return within ? date > ctapEnd && date <= limit : date > limit;
}

// Repayments without a date are not counted, since nothing shows that they fell before the end.
double CorpLoanClearedInCTAP(const CorpLoanEntry& loan, long ctapEnd) {
    if (!CorpLoanMadeEarlier(loan)) return 0.0;
    double cleared = 0.0;
    for (const CCorpLoanRepayment& r : {loan.within_9_months, loan.after_9_months})
        if (r.GetDate() != 0 && r.GetDate() <= ctapEnd) cleared += r.GetTotal();
    return Pence(cleared);
}

// Takes both windows in full, without asking whether the relief is due yet. For example, 1,000
// repaid on a loan made in May 2020 gives 325.00.
double CorpLoanReliefOnRepayments(const CorpLoanEntry& loan) {
    return Pence((loan.within_9_months.GetTotal() + loan.after_9_months.GetTotal()) * CorpLoanTaxRate(loan.date_made));
}

bool CCorpLoanParticipant::HasData() const {
    return brought_forward_ != 0.0 || outstanding_ != 0.0 || within_.GetTotal() != 0.0 || after_.GetTotal() != 0.0;
}

// Repayments in the two windows are not taken off, as they belong after the CTAP's end. With 500
// brought forward, 1,000 advanced and 200 cleared in the CTAP, 1,300 is left.
double CCorpLoanParticipant::GetOutstandingAtEnd() const {
    return Pence(brought_forward_ + outstanding_ - cleared_in_ctap_);
}

// The amounts and the list take in each loan before the early returns, so a loan that adds no
// repayment is still listed under its participant.
void CCorpLoanParticipant::AddLoan(const CorpLoanEntry& loan, long ctapEnd) {
    brought_forward_ += loan.brought_forward;
    outstanding_ += loan.advanced;
    loans_.push_back(loan);
    if (CorpLoanLendsNothing(loan, ctapEnd)) return;  // nothing repaid of a loan, nothing relieved
    // Repayments of an earlier loan stay out of the two windows, which cover loans of this CTAP;
    // CCorpLoanTotals sums them apart as well.
    if (CorpLoanMadeEarlier(loan)) {
        cleared_in_ctap_ += CorpLoanClearedInCTAP(loan, ctapEnd);
        return;
    }
    // A participant's window keeps the latest date of its repayments.
    within_ = CCorpLoanRepayment(within_.GetRepaid() + loan.within_9_months.GetRepaid(),
                                 within_.GetReleased() + loan.within_9_months.GetReleased(),
                                 std::max(within_.GetDate(), loan.within_9_months.GetDate()));
    // A repayment more than nine months after the end whose relief is not yet due (s.458(5)) is not relieved on
    // this return.
    if (!CorpLoanReliefDueNow(loan.after_9_months, ctapEnd)) return;
    after_ = CCorpLoanRepayment(after_.GetRepaid() + loan.after_9_months.GetRepaid(),
                                after_.GetReleased() + loan.after_9_months.GetReleased(),
                                std::max(after_.GetDate(), loan.after_9_months.GetDate()));
}

// For a record without loans, where the tax due is the one amount known: it stands for the tax
// before relief too, and the relief amounts are not filled in.
CCorpLoanTotals::CCorpLoanTotals(double taxDue, bool reliefAfter9Months) : relief_after_9_months_(reliefAfter9Months) {
    groups_[0].tax = taxDue;
    groups_[0].tax_due = taxDue;
}

CCorpLoanTotals::CCorpLoanTotals(const std::vector<CorpLoanEntry>& loans, long ctapEnd) {
    type_ = ctapEnd != 0 && ctapEnd < kSection455From ? S419 : S455;
    // The split date: the latest change of rate with taxed loans made on both sides of it.
    for (std::int32_t change : kRateChanges) {
        // Because the changes run from oldest to newest, a later one that also splits the loans
        // replaces an earlier one. Loans made on 1 March and 1 May 2022 give a split at 6 April
        // 2022; with both on one side, split_date_ is left as it was.
        bool before = false, after = false;
        for (const CorpLoanEntry& e : loans) {
            if (!Taxed(e, ctapEnd)) continue;
            (e.date_made < change ? before : after) = true;
        }
        if (before && after) split_date_ = change;
    }
    // The main rate is that of the newest taxed loan, and the rate before the split is that of the
    // day before the change. For a split at 6 April 2022 these are 33.75% and 32.5%.
    long latest = 0;
    for (const CorpLoanEntry& e : loans)
        if (Taxed(e, ctapEnd)) latest = std::max(latest, e.date_made);
    rate_ = latest != 0 ? CorpLoanTaxRate(latest) : 0.0;
    rate_pre_split_ = split_date_ != 0 ? CorpLoanTaxRate(split_date_ - 1) : 0.0;

    // Sums stay unrounded while loans are added, so that pennies lost on single loans do not pile
    // up. Entry 0 serves when there is no split; entries 1 and 2 are the loans before the split
    // date and those from it on.
    struct Sums {
        double outstanding = 0, tax = 0, repaid_within = 0, released_within = 0, relief_within = 0;
        double repaid_after = 0, released_after = 0, relief_after = 0;
    } sums[3];
    for (const CorpLoanEntry& e : loans) {
        brought_forward_ += e.brought_forward;
        outstanding_at_end_ += e.brought_forward + e.advanced - CorpLoanClearedInCTAP(e, ctapEnd);
        if (CorpLoanLendsNothing(e, ctapEnd)) continue;  // nothing repaid of a loan, nothing relieved
        const double rate = CorpLoanTaxRate(e.date_made);
        // The tax on these loans is not in the groups, so their relief is kept apart. Adding it to
        // a group would lower the tax due on this CTAP's own loans.
        if (CorpLoanMadeEarlier(e)) {
            earlier_repaid_ += e.within_9_months.GetTotal() + e.after_9_months.GetTotal();
            earlier_relief_ += CorpLoanReliefOnRepayments(e);
            continue;
        }
        const int group = split_date_ == 0 ? 0 : e.date_made < split_date_ ? 1 : 2;
        Sums& s = sums[group];
        s.outstanding += e.advanced;
        s.tax += e.advanced * rate;
        s.repaid_within += e.within_9_months.GetRepaid();
        s.released_within += e.within_9_months.GetReleased();
        s.relief_within += e.within_9_months.GetTotal() * rate;
        // Relief on a repayment more than nine months after the end only once it is due (s.458(5)).
        const CCorpLoanRepayment after =
            CorpLoanReliefDueNow(e.after_9_months, ctapEnd) ? e.after_9_months : CCorpLoanRepayment();
        s.repaid_after += after.GetRepaid();
        s.released_after += after.GetReleased();
        s.relief_after += after.GetTotal() * rate;
    }
    brought_forward_ = Pence(brought_forward_);
    outstanding_at_end_ = Pence(outstanding_at_end_);
    earlier_repaid_ = Pence(earlier_repaid_);
    earlier_relief_ = Pence(earlier_relief_);
    // Each figure is rounded before the tax due is worked out, so the due amount agrees with the
    // figures shown. 10,000 at 33.75% is 3,375.00; 4,000 repaid within nine months relieves
    // 1,350.00 and leaves 2,025.00. Relief above the tax gives zero, not a negative amount.
    const auto fill = [](Group& g, const Sums& s) {
        g.outstanding = Pence(s.outstanding);
        g.tax = Pence(s.tax);
        g.repaid_within = Pence(s.repaid_within);
        g.released_within = Pence(s.released_within);
        g.relief_within = Pence(s.relief_within);
        g.repaid_after = Pence(s.repaid_after);
        g.released_after = Pence(s.released_after);
        g.relief_after = Pence(s.relief_after);
        g.tax_due = std::max(0.0, Pence(g.tax - g.relief_within - g.relief_after));
    };
    if (split_date_ == 0) {
        fill(groups_[0], sums[0]);
    } else {
        fill(groups_[1], sums[1]);
        fill(groups_[2], sums[2]);
        // All loans are the two groups added, so that the rows of a split note add up to its totals.
        Group& all = groups_[0];
        const Group &pre = groups_[1], &post = groups_[2];
        // Adding the rounded groups can differ by a penny from rounding the sum: 32.504 and 33.754
        // show as 32.50 and 33.75 and total 66.25, while rounding 66.258 would give 66.26.
        all.outstanding = Pence(pre.outstanding + post.outstanding);
        all.tax = Pence(pre.tax + post.tax);
        all.repaid_within = Pence(pre.repaid_within + post.repaid_within);
        all.released_within = Pence(pre.released_within + post.released_within);
        all.relief_within = Pence(pre.relief_within + post.relief_within);
        all.repaid_after = Pence(pre.repaid_after + post.repaid_after);
        all.released_after = Pence(pre.released_after + post.released_after);
        all.relief_after = Pence(pre.relief_after + post.relief_after);
        all.tax_due = std::max(0.0, Pence(all.tax - all.relief_within - all.relief_after));
    }
    // Relief not yet due was left out of the sums, so a late repayment does not set this flag
    // until its day comes.
    relief_after_9_months_ = groups_[0].relief_after != 0.0;
}

CCorpLoan::CCorpLoan(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    const std::uint32_t key[3] = {client.client_no, periodId, std::uint32_t(ctapNo)};
    unsigned char r[kCorpLoanRecordLength];
    // Without a record the object keeps its defaults, and populated_ is not set.
    if (!busobjects::detail::ReadRecord(kCorpLoanLayout, key, r)) return;
    populated_ = true;
    // Must be set before BuildParticipants, which passes it on to each AddLoan.
    ctap_end_ = Get<std::int32_t>(r, kCTAPEnd);
    // Store leaves this byte zero and ReplaceLoans sets it to 1. For an unitemised record the
    // stored figures are all there is; for an itemised one the tax and the CT600A flag are worked
    // out again from the loans.
    if (r[kItemised] != 1) {
        totals_ = CCorpLoanTotals(Get<double>(r, kTaxDue), r[kReliefAfter9Months] == 1);
        required_ct600a_ = r[kRequiredCT600A] == 1;
        return;
    }
    std::vector<CorpLoanEntry> loans;
    // populated_ stays true after a failed read, so read_whole_ is what tells an unreadable loans
    // file from a CTAP without loans to show.
    if (!ReadLoans(client, periodId, ctapNo, &loans)) {
        // A damaged file gives no loans rather than some of them.
        read_whole_ = false;
        loans.clear();
    }
    BuildParticipants(loans);
    totals_ = CCorpLoanTotals(loans, ctap_end_);
    bool needed = false;
    for (const CorpLoanEntry& e : loans) {
        needed = needed || Shown(e, ctap_end_);
        released_during_period_ = released_during_period_ || e.released_in_period > 0.0;
    }
    required_ct600a_ = needed;
}

void CCorpLoan::BuildParticipants(const std::vector<CorpLoanEntry>& loans) {
    // Directors first, then the others; each in the order of their first loan.
    std::vector<std::pair<std::string, std::vector<CorpLoanEntry>>> byDirector, byOther;
    // Loans are grouped by exact name within each list, so one name marked as director on one loan
    // and not on another makes two participants. A plain search through a vector keeps the order
    // of first appearance, which a map sorted by name would lose.
    for (const CorpLoanEntry& e : loans) {
        auto& list = e.director ? byDirector : byOther;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == e.name; });
        if (it == list.end()) list.emplace_back(e.name, std::vector<CorpLoanEntry>{e});
        else it->second.push_back(e);
    }
    // Numbering runs on from the directors to the others: two directors and one other get 1, 2 and
    // 3.
    int number = 0;
    for (const auto& [name, entries] : byDirector) {
        auto d = std::make_shared<CCorpLoanDirector>(++number, name);
        for (const CorpLoanEntry& e : entries) d->AddLoan(e, ctap_end_);
        directors_->push_back(d);
    }
    for (const auto& [name, entries] : byOther) {
        auto p = std::make_shared<CCorpLoanParticipant>(++number, name);
        for (const CorpLoanEntry& e : entries) p->AddLoan(e, ctap_end_);
        others_->push_back(p);
    }
}

// Keeps the order in which BuildParticipants gave out the numbers.
std::vector<counted_ptr<CCorpLoanParticipant>> CCorpLoan::GetParticipants() const {
    std::vector<counted_ptr<CCorpLoanParticipant>> all(directors_->begin(), directors_->end());
    all.insert(all.end(), others_->begin(), others_->end());
    return all;
}

// Counts participants, not loans: someone with three loans adds one at most. The same goes for the
// two counts below.
unsigned int CCorpLoan::NumberOfItemsWithOutstanding() const {
    unsigned int n = 0;
    for (const auto& p : GetParticipants()) n += p->HasLoanOutstanding() ? 1 : 0;
    return n;
}

unsigned int CCorpLoan::NumberOfItemsWithRepaidWithin9Months() const {
    unsigned int n = 0;
    for (const auto& p : GetParticipants()) n += p->HasRepaymentWithin9Months() ? 1 : 0;
    return n;
}

unsigned int CCorpLoan::NumberOfItemsWithRepaidAfter9Months() const {
    unsigned int n = 0;
    for (const auto& p : GetParticipants()) n += p->HasRepaymentAfter9Months() ? 1 : 0;
    return n;
}

// Keeps bare figures in place of loans. Any loans held for the CTAP are removed, and the itemised
// byte and CTAP end stay zero, so the constructor later takes its short path.
bool CCorpLoan::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, double taxDue,
                      bool reliefAfter9Months, bool requiredCT600A) {
    if (!RemoveLoans(client, periodId, ctapNo)) return false;
    unsigned char r[kCorpLoanRecordLength] = {};
    const std::uint32_t key[3] = {client.client_no, periodId, std::uint32_t(ctapNo)};
    std::memcpy(r, key, sizeof key);
    Put<double>(r, kTaxDue, taxDue);
    r[kReliefAfter9Months] = reliefAfter9Months ? 1 : 0;
    r[kRequiredCT600A] = requiredCT600A ? 1 : 0;
    // The record serves as its own key, since its first 12 bytes are the key fields.
    return busobjects::detail::StoreRecord(kCorpLoanLayout, r, r);
}

bool CCorpLoan::StoreLoans(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long ctapEnd,
                           const std::vector<CorpLoanEntry>& loans) {
    // The CTAP's loans are replaced together: in the caller's write batch when it holds one, else in their own, so
    // that a refused write leaves the loans kept before.
    if (recordstore::InWriteBatch()) return ReplaceLoans(client, periodId, ctapNo, ctapEnd, loans);
    if (recordstore::BeginWriteBatch() != kBsOk) return false;
    const bool stored = ReplaceLoans(client, periodId, ctapNo, ctapEnd, loans);
    // The batch has to be ended whether or not the loans were stored, and a failure to end it
    // counts as a failed store.
    const int ended = recordstore::EndWriteBatch(stored);
    return stored && ended == kBsOk;
}

bool CCorpLoan::ReplaceLoans(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long ctapEnd,
                             const std::vector<CorpLoanEntry>& loans) {
    // Removing everything first means that a shorter list leaves no old loans behind under higher
    // numbers. An empty list stops after this, with no CTAP record either.
    if (!Remove(client, periodId, ctapNo)) return false;
    if (loans.empty()) return true;
    std::uint32_t number = 0;
    for (const CorpLoanEntry& e : loans) {
        unsigned char r[kCorpLoanParticipantsRecordLength];
        // Numbers are given afresh from 1 in the order of the list, so a loan's number can change
        // with each store and should not be kept as its identity.
        EncodeLoan(client, periodId, ctapNo, ++number, e, r);
        if (!busobjects::detail::StoreRecord(kLoansLayout, r, r)) return false;
    }
    // The CTAP's record carries the figures the loans give, for a reader of the record alone.
    const CCorpLoanTotals totals(loans, ctapEnd);
    bool needed = false;
    for (const CorpLoanEntry& e : loans) needed = needed || Shown(e, ctapEnd);
    unsigned char r[kCorpLoanRecordLength] = {};
    const std::uint32_t key[3] = {client.client_no, periodId, std::uint32_t(ctapNo)};
    std::memcpy(r, key, sizeof key);
    // This is the tax as it stands on the day of storing. Relief that falls due later shows up
    // when the constructor works the totals out again, not in these bytes.
    Put<double>(r, kTaxDue, totals.GetTaxDue(0));
    r[kReliefAfter9Months] = totals.HasReliefAfter9Months() ? 1 : 0;
    r[kRequiredCT600A] = needed ? 1 : 0;
    r[kItemised] = 1;
    Put<std::int32_t>(r, kCTAPEnd, static_cast<std::int32_t>(ctapEnd));
    return busobjects::detail::StoreRecord(kCorpLoanLayout, r, r);
}

bool CCorpLoan::Remove(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    const std::uint32_t key[3] = {client.client_no, periodId, std::uint32_t(ctapNo)};
    return RemoveLoans(client, periodId, ctapNo) && busobjects::detail::DeleteRecord(kCorpLoanLayout, key);
}

namespace busobjects {

int CorpLoanReadFailures() { return g_readFailures; }

// Gives the whole list or an empty one: ReadLoans appends, so old contents go first, and a failed
// read may leave some loans behind.
bool ReadCorpLoans(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, std::vector<CorpLoanEntry>* loans) {
    loans->clear();
    if (ReadLoans(client, periodId, ctapNo, loans)) return true;
    loans->clear();
    return false;
}

counted_ptr<CCorpLoan> GetCorpLoan(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    return std::make_shared<CCorpLoan>(client, periodId, ctapNo);
}

// Can be run again after the previous period changes. True means that loans were brought forward
// and stored. False with *failed unset means there was nothing to bring, though loans brought in
// earlier may have been cleared. `failed` must not be null; the two lists may be.
bool BringForwardCorpLoans(const PMCO_INT_REF& client, std::uint32_t previousPeriod, int previousLastCTAP,
                           std::uint32_t newPeriod, long newCTAPEnd,
                           std::vector<std::pair<std::string, double>>* broughtForward, bool* failed,
                           std::vector<std::string>* cleared) {
    *failed = false;
    if (cleared != nullptr) cleared->clear();
    std::vector<CorpLoanEntry> previous;
    if (!ReadLoans(client, previousPeriod, previousLastCTAP, &previous)) {
        *failed = true;
        return false;
    }
    std::vector<CorpLoanEntry> current;
    if (!ReadLoans(client, newPeriod, 1, &current)) {
        *failed = true;
        return false;
    }
    bool any = false;
    bool anyCleared = false;
    // A loan an earlier run brought in that comes in as nothing now: the new period keeps it only for what was keyed
    // against it there (a repayment, a release), which then stands against a loan the previous period no longer
    // carries, and is named so that it is looked at; a loan with nothing keyed goes. The entry after it.
    const auto clear = [&](std::vector<CorpLoanEntry>::iterator c) {
        c->brought_forward = 0.0;
        const bool keyed = c->advanced != 0.0 || c->released_in_period != 0.0 ||
                           c->within_9_months.GetTotal() != 0.0 || c->after_9_months.GetTotal() != 0.0;
        const std::string name =
            keyed ? c->name + " (kept for what is keyed against it in this period, which the previous period no "
                              "longer carries: check it)"
                  : c->name;
        if (cleared != nullptr && std::find(cleared->begin(), cleared->end(), name) == cleared->end())
            cleared->push_back(name);
        // Erasing invalidates the iterator passed in, so a caller that goes on through the list
        // must continue from the one returned.
        return keyed ? c + 1 : current.erase(c);
    };
    for (const CorpLoanEntry& e : previous) {
        // Takes off every repayment and release in both windows, whatever its date and whether or
        // not relief is due. 5,000 brought forward with 2,000 repaid within nine months and 500
        // after leaves 2,500.
        const double outstanding =
            Pence(e.brought_forward + e.advanced - e.within_9_months.GetTotal() - e.after_9_months.GetTotal());
        // Name, director mark and date made identify a loan across periods, because loan numbers
        // are given out anew at each store.
        auto same = std::find_if(current.begin(), current.end(), [&](const CorpLoanEntry& c) {
            return c.name == e.name && c.director == e.director && c.date_made == e.date_made;
        });
        if (outstanding <= 0.0) {
            // A loan the previous period no longer carries (repaid since an earlier run brought it in) comes in as
            // nothing.
            if (same != current.end() && same->brought_forward != 0.0) {
                // The returned position is not needed: the loop moves on to the next previous loan
                // and searches `current` anew.
                static_cast<void>(clear(same));
                anyCleared = true;
            }
            continue;
        }
        any = true;
        if (same != current.end()) {
            // Set, not added, so a second run does not double the amount. Repayments and other
            // entries keyed in the new period are left alone.
            same->brought_forward = outstanding;
        } else {
            CorpLoanEntry carried;
            carried.name = e.name;
            carried.director = e.director;
            carried.date_made = e.date_made;
            carried.brought_forward = outstanding;
            current.push_back(carried);
        }
        // Totals are per name, so two loans of one person with 1,000 and 500 outstanding are
        // listed once with 1,500. The list is filled before the store, so its entries count only
        // when the function returns true.
        if (broughtForward != nullptr) {
            auto listed = std::find_if(broughtForward->begin(), broughtForward->end(),
                                       [&](const auto& p) { return p.first == e.name; });
            if (listed != broughtForward->end()) listed->second = Pence(listed->second + outstanding);
            else broughtForward->emplace_back(e.name, outstanding);
        }
    }
    // A loan brought in by an earlier run that the previous period no longer holds at all (repaid, and so taken out
    // of it, when it was brought forward again) comes in as nothing too.
    for (auto c = current.begin(); c != current.end();) {
        const bool held = std::any_of(previous.begin(), previous.end(), [&](const CorpLoanEntry& e) {
            return c->name == e.name && c->director == e.director && c->date_made == e.date_made;
        });
        // A loan with nothing brought forward was first made in the new period, or was already
        // cleared above, and is left as it is.
        if (held || c->brought_forward == 0.0) {
            ++c;
            continue;
        }
        c = clear(c);
        anyCleared = true;
    }
    // With nothing brought in and nothing cleared, the new period's records are not written at
    // all.
    if (!any && !anyCleared) return false;
    if (!CCorpLoan::StoreLoans(client, newPeriod, 1, newCTAPEnd, current)) {
        *failed = true;
        return false;
    }
    // False here means that the store just made only cleared loans; `cleared` then names them.
    return any;
}

}  // namespace busobjects
