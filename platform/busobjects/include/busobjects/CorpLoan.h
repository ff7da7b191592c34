// The business objects' loans to participators of one CTAP (`CCorpLoan`): the participants (directors and other
// participators or associates) with their loans, and the totals, tax and relief under s455 (s419 before it).
//
// Record file bocorpln.kql (32-byte records, packed, little-endian): 0 u32 client number | 4 u32 period id |
// 8 u32 CTAP number (1-4) | 12 the tax due on loans to participators (double) | 20 u8 1 when relief is due on loans
// repaid more than nine months after the period's end (box A70 of the CT600A completed) | 21 u8 1 when the CT600A
// is required for the period | 22 u8 1 when the CTAP's loans are kept loan by loan in bocorplp.kql (the figures of
// this record are then those the loans give) | 23 1 byte reserved (0) | 24 i32 the CTAP's end date (day number, 0
// when not kept) | 28 4 bytes reserved (0). Key 0 = {client, period id, CTAP number}, unique.
//
// Record file bocorplp.kql (144-byte records), one record a loan, key 0 = {client, period id, CTAP number, loan
// number from 1}, unique:
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number | 12 u32 loan number
//    16 char[56] the participant's name (UTF-8, NUL-padded; a name of 56 bytes has no NUL)
//    72 u8 1 for a director | 73 3 bytes reserved (0) | 76 i32 the date the loan was made (day number)
//    80 f64 brought forward into the CTAP | 88 f64 made in the CTAP and outstanding at its end
//    96 f64 repaid within nine months of the CTAP's end | 104 f64 released or written off within nine months
//   112 i32 date of that repayment (0 none) | 116 i32 date of the repayment after nine months (0 none)
//   120 f64 repaid more than nine months after the CTAP's end | 128 f64 released or written off then
//   136 f64 made in the CTAP and repaid, released or written off before its end (box A1 of the CT600A; earlier
//       files hold 0 there)
// A loan brought forward (made in an earlier period) may also hold, in either window, a repayment dated within the
// CTAP itself.
// The loans of one participant (same name and director mark) make one participant, numbered in the order of its
// first loan. A missing file or record reads as no loans and the object is not populated; a file that cannot be
// read whole is reported once a read (naming the file) and gives no loans (`IsReadWhole` false), so that a reader
// stops instead of taking "no loans" as the answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/dates.h"
#include "sharedtypes/recordkeys.h"

inline constexpr const char* kCorpLoanFile = "bocorpln.kql";
inline constexpr int kCorpLoanRecordLength = 32;
inline constexpr int kCorpLoanKeyLength = 12;
inline constexpr const char* kCorpLoanParticipantsFile = "bocorplp.kql";
inline constexpr int kCorpLoanParticipantsRecordLength = 144;
inline constexpr int kCorpLoanParticipantsKeyLength = 16;
inline constexpr int kCorpLoanNameBytes = 56;

// A value the calculation gives that the user may overwrite: the overwriting value counts when the flag is set.
template <class T>
class COverwriteValue {
public:
    COverwriteValue() = default;
    explicit COverwriteValue(T calculated) : calculated_(calculated) {}
    T GetOverwriting() const { return overwriting_; }
    T GetCalculated() const { return calculated_; }
    bool IsOverwritten() const { return overwritten_ != 0; }
    T GetValue() const { return IsOverwritten() ? overwriting_ : calculated_; }
    void Overwrite(T value) {
        overwriting_ = value;
        overwritten_ = 1;
    }

private:
    T overwriting_{};
    T calculated_{};
    std::uint8_t overwritten_ = 0;
};

// An amount repaid and an amount released or written off in one window after the CTAP's end, with the date of the
// repayment (0 for none).
class CCorpLoanRepayment {
public:
    CCorpLoanRepayment() = default;
    CCorpLoanRepayment(double repaid, double released, long date) : repaid_(repaid), released_(released), date_(date) {}
    double GetRepaid() const { return repaid_; }
    double GetReleased() const { return released_; }
    long GetDate() const { return date_; }
    double GetTotal() const { return repaid_ + released_; }

private:
    double repaid_ = 0;
    double released_ = 0;
    long date_ = 0;
};

// One loan as it is kept: the participant it was made to, the date it was made and its figures for the CTAP.
struct CorpLoanEntry {
    std::string name;
    bool director = false;
    long date_made = 0;
    double brought_forward = 0;
    double advanced = 0;  // made in the CTAP and outstanding at its end
    double released_in_period = 0;  // made in the CTAP and repaid, released or written off before its end
    CCorpLoanRepayment within_9_months;
    CCorpLoanRepayment after_9_months;
};

// A participator or associate with the loans made to them.
class CCorpLoanParticipant {
public:
    CCorpLoanParticipant(int number, std::string name) : number_(number), name_(std::move(name)) {}
    virtual ~CCorpLoanParticipant() = default;
    virtual bool IsDirector() const { return false; }
    // The participant's place among all participants of the CTAP, from 1, directors first.
    int GetNumber() const { return number_; }
    const std::string& GetName() const { return name_; }
    // True when any figure of the participant is not zero.
    bool HasData() const;
    COverwriteValue<double> GetBroughtForward() const { return COverwriteValue<double>(brought_forward_); }
    // The loans made in the CTAP and outstanding at its end.
    virtual COverwriteValue<double> GetLoanOutstanding() const { return COverwriteValue<double>(outstanding_); }
    bool HasLoanOutstanding() const { return outstanding_ != 0.0; }
    bool HasRepaymentWithin9Months() const { return within_.GetTotal() != 0.0; }
    bool HasRepaymentAfter9Months() const { return after_.GetTotal() != 0.0; }
    CCorpLoanRepayment GetRepaymentWithin9MonthsTotal() const { return within_; }
    CCorpLoanRepayment GetRepaymentAfter9MonthsTotal() const { return after_; }
    CCorpLoanRepayment GetRepaymentWithin9Months() const { return within_; }
    CCorpLoanRepayment GetRepaymentAfter9Months() const { return after_; }
    // The participant's loans outstanding at the CTAP's end: brought forward and made in it, less what of a loan
    // brought forward was repaid, released or written off within the CTAP. What is repaid, released or written off
    // after the end lowers the tax, not this.
    double GetOutstandingAtEnd() const;
    // The loans made to the participant, in the order kept.
    const std::vector<CorpLoanEntry>& GetLoans() const { return loans_; }

    // Adds a loan's figures to the participant's (`ctapEnd` the end of the CTAP that holds it). The repayments of a
    // loan made in an earlier period are not this CTAP's relief: they lower only what is outstanding.
    void AddLoan(const CorpLoanEntry& loan, long ctapEnd);

private:
    int number_;
    std::string name_;
    double brought_forward_ = 0;
    double outstanding_ = 0;
    CCorpLoanRepayment within_;
    CCorpLoanRepayment after_;
    double cleared_in_ctap_ = 0;
    std::vector<CorpLoanEntry> loans_;
};

class CCorpLoanDirector : public CCorpLoanParticipant {
public:
    using CCorpLoanParticipant::CCorpLoanParticipant;
    bool IsDirector() const override { return true; }
};

template <class T>
class CCorpLoanCollection {
public:
    using const_iterator = typename std::vector<counted_ptr<T>>::const_iterator;
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void push_back(counted_ptr<T> item) { items_.push_back(std::move(item)); }

private:
    std::vector<counted_ptr<T>> items_;
};
using CCorpLoanDirectorCollection = CCorpLoanCollection<CCorpLoanDirector>;
using CCorpLoanParticipantCollection = CCorpLoanCollection<CCorpLoanParticipant>;

// The last day of the nine months after a CTAP's end (a month's end gives a month's end): a repayment by then is
// relieved within nine months.
long CorpLoanNineMonthsAfter(long ctapEnd);

// The first day relief may be given for a repayment, release or write-off on `date` of a loan of the CTAP ending on
// `ctapEnd` made more than nine months after that end (CTA 2010 s.458(5)): the day after the nine months that follow
// the end of the accounting period the date falls in, the company's periods taken to end on the CTAP's accounting
// date each year.
long CorpLoanReliefFrom(long ctapEnd, long date);

// True when the relief on a repayment made more than nine months after the CTAP's end is due now (today on or
// after CorpLoanReliefFrom); an undated repayment is taken as due.
bool CorpLoanReliefDueNow(const CCorpLoanRepayment& after, long ctapEnd);

// The tax rate of loans made on the day: 25% before 6 April 2016, 32.5% from then, 33.75% from 6 April 2022.
double CorpLoanTaxRate(long dateMade);

// True for a loan made in an earlier period than its CTAP: one brought forward into it, nothing of it made in the
// CTAP. Its tax was charged for the period it was made in, and the relief on its repayment (CTA 2010 s.458)
// is given for that period, never on this CTAP's CT600A.
bool CorpLoanMadeEarlier(const CorpLoanEntry& loan);

// True for an entry of a CTAP ending on `ctapEnd` that lends nothing: a loan made before the CTAP (before the twelve
// months a CTAP spans at the most) of which nothing is brought forward into it (one the previous period no longer
// carries, kept only for what was keyed against it), nothing advanced in it and nothing released in it. What is keyed
// against it repays no loan: no tax is charged on it for this CTAP (CTA 2010 s.455) and none is relieved (s.458), and
// the CT600A shows none of it. (A row of repayments alone, of a loan made in the CTAP, is not such an entry.)
bool CorpLoanLendsNothing(const CorpLoanEntry& loan, long ctapEnd);

// Whether a repayment's date fits its window (`within` the nine months after the CTAP's end, or later than them)
// for a loan of the CTAP that starts on `ctapStart` and ends on `ctapEnd`. A loan made in an earlier period is
// also repaid, released or written off within the CTAP itself, in either window.
bool CorpLoanRepaymentDateFits(bool within, bool madeEarlier, long ctapStart, long ctapEnd, long date);

// What was repaid, released or written off within the CTAP of a loan made in an earlier period (0 for another).
double CorpLoanClearedInCTAP(const CorpLoanEntry& loan, long ctapEnd);

// The relief on what of a loan was repaid, released or written off in both windows, at the loan's rate, to the penny.
double CorpLoanReliefOnRepayments(const CorpLoanEntry& loan);

class CCorpLoanTotals {
public:
    // Which loans a total covers: all, those made before the date the rate changed, those made on or after it.
    enum LoanTotalType { AllLoans = 0, PreSplit = 1, PostSplit = 2 };
    // 1 the tax under s455 (CTAPs ending on or after 1 April 2010), 2 under s419 before it.
    enum TaxChargeableType { S455 = 1, S419 = 2 };

    CCorpLoanTotals() = default;
    // Totals of a CTAP kept only as its tax due.
    explicit CCorpLoanTotals(double taxDue, bool reliefAfter9Months = false);
    // Totals of the CTAP's loans (the participants' loans), the tax rate changes among them decide the split.
    CCorpLoanTotals(const std::vector<CorpLoanEntry>& loans, long ctapEnd);

    double GetTotalBroughtForward() const { return brought_forward_; }
    // The loans outstanding at the CTAP's end (brought forward and made in it, less what of a loan brought forward
    // was cleared within the CTAP), as the CT600A states them.
    double GetTotalOutstandingAtEnd() const { return outstanding_at_end_; }
    // What of the loans made in earlier periods was repaid, released or written off (keyed on this CTAP), and the
    // relief on it at each loan's own rate: relief for those periods, claimed apart from this CTAP's return.
    double GetRepaymentOfEarlierLoans() const { return earlier_repaid_; }
    double GetReliefOnEarlierLoans() const { return earlier_relief_; }
    double GetTotalLoanOutstanding(int type) const { return Of(type).outstanding; }
    double GetTaxBeforeRelief(int type) const { return Of(type).tax; }
    double GetTotalRepaidWithin9Months(int type) const { return Of(type).repaid_within; }
    double GetTotalReleasedWithin9Months(int type) const { return Of(type).released_within; }
    double GetTotalRepaymentWithin9Months(int type) const { return Of(type).repaid_within + Of(type).released_within; }
    double GetReliefWithin9Months(int type) const { return Of(type).relief_within; }
    double GetTotalRepaidAfter9Months(int type) const { return Of(type).repaid_after; }
    double GetTotalReleasedAfter9Months(int type) const { return Of(type).released_after; }
    double GetTotalRepaymentAfter9Months(int type) const { return Of(type).repaid_after + Of(type).released_after; }
    double GetReliefAfter9Months(int type) const { return Of(type).relief_after; }
    // The tax less the relief, never below 0.
    double GetTaxDue(int type) const { return Of(type).tax_due; }
    // True when relief is due on loans repaid, released or written off more than nine months after the period's end.
    bool HasReliefAfter9Months() const { return relief_after_9_months_; }
    // True when the CTAP's loans were made at two tax rates; the date from which the later rate applies (0 none).
    bool HasSplitTax() const { return split_date_ != 0; }
    fpw_DATE_VALUE GetDateToSplitTax() const { return fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(split_date_)); }
    // The rate of the loans (of those made from the split date when split), and of the loans before the split.
    double GetTaxRate() const { return rate_; }
    double GetTaxRatePreSpllt() const { return rate_pre_split_; }
    TaxChargeableType GetTaxChargeableType() const { return type_; }

private:
    struct Group {
        double outstanding = 0, tax = 0, repaid_within = 0, released_within = 0, relief_within = 0;
        double repaid_after = 0, released_after = 0, relief_after = 0, tax_due = 0;
    };
    const Group& Of(int type) const { return groups_[type >= 0 && type <= 2 ? type : 0]; }

    Group groups_[3];
    double brought_forward_ = 0;
    double outstanding_at_end_ = 0;
    double earlier_repaid_ = 0;
    double earlier_relief_ = 0;
    long split_date_ = 0;
    double rate_ = 0;
    double rate_pre_split_ = 0;
    TaxChargeableType type_ = S455;
    bool relief_after_9_months_ = false;
};

class CCorpLoan {
public:
    CCorpLoan(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
    // True when the CTAP has a loans record.
    bool IsPopulated() const { return populated_; }
    // False when the loans could not be read whole (a damaged file): the object then holds no loans.
    bool IsReadWhole() const { return read_whole_; }
    CCorpLoanTotals GetCorpLoansTotals() const { return totals_; }
    // True when the period's loans to participators call for the CT600A supplementary page.
    bool RequiredCT600A() const { return required_ct600a_; }
    // True when loans made in the CTAP were repaid, released or written off before its end (box A1 of the CT600A).
    bool GetReleasedDuringReturnPeriod() const { return released_during_period_; }
    counted_ptr<CCorpLoanDirectorCollection> GetDirectors() const { return directors_; }
    counted_ptr<CCorpLoanParticipantCollection> GetOtherParticipants() const { return others_; }
    // Every participant, directors first, in their numbers' order.
    std::vector<counted_ptr<CCorpLoanParticipant>> GetParticipants() const;
    COverwriteValue<double> GetTotalLoansOutstanding() const {
        return COverwriteValue<double>(totals_.GetTotalLoanOutstanding(0));
    }
    unsigned int NumberOfItemsWithOutstanding() const;
    unsigned int NumberOfItemsWithRepaidWithin9Months() const;
    unsigned int NumberOfItemsWithRepaidAfter9Months() const;
    // The CTAP's end date as kept with the loans (0 when not kept).
    long GetCTAPEndDate() const { return ctap_end_; }

    // Keeps the CTAP's loans as totals only (no participants).
    [[nodiscard]] static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, double taxDue,
                                    bool reliefAfter9Months = false, bool requiredCT600A = false);
    // Keeps the CTAP's loans loan by loan, replacing those kept before; no loans leave the CTAP without a record.
    [[nodiscard]] static bool StoreLoans(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long ctapEnd,
                                         const std::vector<CorpLoanEntry>& loans);
    // Removes the CTAP's loans and their record.
    [[nodiscard]] static bool Remove(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);

private:
    void BuildParticipants(const std::vector<CorpLoanEntry>& loans);
    [[nodiscard]] static bool ReplaceLoans(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                           long ctapEnd, const std::vector<CorpLoanEntry>& loans);

    counted_ptr<CCorpLoanDirectorCollection> directors_ = std::make_shared<CCorpLoanDirectorCollection>();
    counted_ptr<CCorpLoanParticipantCollection> others_ = std::make_shared<CCorpLoanParticipantCollection>();
    CCorpLoanTotals totals_;
    long ctap_end_ = 0;
    bool required_ct600a_ = false;
    bool populated_ = false;
    bool read_whole_ = true;
    bool released_during_period_ = false;
};

namespace busobjects {
// How many reads of the loans found their file damaged in this process (each is reported when it happens).
int CorpLoanReadFailures();
// The CTAP's loans as kept, in loan-number order; false (reported, naming the file) when they cannot be read whole.
[[nodiscard]] bool ReadCorpLoans(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                 std::vector<CorpLoanEntry>* loans);
counted_ptr<CCorpLoan> GetCorpLoan(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);

// Brings the loans still outstanding at the end of the previous period's last CTAP forward into CTAP 1 of the new
// period, each loan keeping its participant and the date it was made (so relief on it is at its own rate); loans
// already kept for that CTAP stay, and a loan of the same participant and date already there takes the amount as
// its brought-forward figure, and one that an earlier run brought in but the previous period no longer carries comes
// in as nothing (dropped when nothing else is kept for it). `broughtForward` receives each participant's name and
// amount, and `cleared` (when given) the name of each participant whose loan an earlier run brought in and the
// previous period no longer carries (repaid). False when nothing was outstanding; `*failed` is set when the loans
// could not be read or written.
bool BringForwardCorpLoans(const PMCO_INT_REF& client, std::uint32_t previousPeriod, int previousLastCTAP,
                           std::uint32_t newPeriod, long newCTAPEnd,
                           std::vector<std::pair<std::string, double>>* broughtForward, bool* failed,
                           std::vector<std::string>* cleared = nullptr);
}  // namespace busobjects
