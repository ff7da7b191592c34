/*
 * Holds the tax reconciliation of a CTAP, either for the company (trade 0) or for one of its
 * trades, and moves it between memory and three records under the same key. The constructor reads
 * the records at once; after that the object works on its own copy until Reset or EnsurePersisted.
 * TakeLawsCreditRates replaces stored creative credit rates with the law's and corrects the
 * surrendered loss to match, in memory only. A company with several trades takes that loss from
 * the trades' own records.
 */
#include "busobjects/Reconciliation.h"

#include <cmath>
#include <type_traits>

#include "busobjects/AboveTheLine.h"
#include "busobjects/LossesCalculation.h"
#include "busobjects/MultipleTrade.h"
#include "bustax/writeaccess.h"
#include "figures.h"
#include "taxdata/LegislationDates.h"

namespace {

// The figures lie in the record in the order of the structure, which holds nothing but doubles.
static_assert(std::is_standard_layout_v<ReconciliationFigures>);
// A field added to the structure breaks this check on purpose: kCount, ToRecord and FromRecord
// then have to change with it, or stored records would be read out of step.
static_assert(sizeof(ReconciliationFigures) == 42 * sizeof(double));
constexpr int kCount = 42;

// The record keeps the sector pairs interleaved {credit, rate}; the structure keeps them as two arrays.
void ToRecord(const ReconciliationFigures& f, double* out) {
    const double head[] = {f.SurrTaxLoss,   f.ResearchDevTaxCredit, f.TotalSchedules, f.LandRemedTaxPay,
                           f.TaxOutstand,   f.TaxOverpaid,          f.TaxRefund,      f.RAndDAndVaccTaxCredit,
                           f.RAndDAndVaccTaxCreditPostLegislation,  f.CISDed,         f.SchATaxCredit,
                           f.SchDITaxCredit, f.TaxAdjustment};
    int i = 0;
    for (double v : head) out[i++] = v;
    for (int s = 0; s < kCreativeSectorCount; ++s) {
        out[i++] = f.CreativeTaxCredit[s];
        out[i++] = f.CreativePayableCreditRate[s];
    }
    for (double v : {f.VaccineTaxCredit, f.LifeAssuranceCompanyTaxCredit, f.RAndDTaxCreditsSurrenderedToTheCompany,
                     f.AboveTheLineTaxCredit, f.CapAllowTaxCredit})
        out[i++] = v;
}

void FromRecord(const double* in, ReconciliationFigures& f) {
    int i = 0;
    for (double* v : {&f.SurrTaxLoss, &f.ResearchDevTaxCredit, &f.TotalSchedules, &f.LandRemedTaxPay, &f.TaxOutstand,
                      &f.TaxOverpaid, &f.TaxRefund, &f.RAndDAndVaccTaxCredit, &f.RAndDAndVaccTaxCreditPostLegislation,
                      &f.CISDed, &f.SchATaxCredit, &f.SchDITaxCredit, &f.TaxAdjustment})
        *v = in[i++];
    for (int s = 0; s < kCreativeSectorCount; ++s) {
        f.CreativeTaxCredit[s] = in[i++];
        f.CreativePayableCreditRate[s] = in[i++];
    }
    for (double* v : {&f.VaccineTaxCredit, &f.LifeAssuranceCompanyTaxCredit, &f.RAndDTaxCreditsSurrenderedToTheCompany,
                      &f.AboveTheLineTaxCredit, &f.CapAllowTaxCredit})
        *v = in[i++];
}

}  // namespace

// Works from the figures in memory, so a call to TakeLawsCreditRates beforehand changes the answer
// through TaxAdjustment.
double CReconciliation::GetTotalTaxCreditAdjustment(double firstYearCreditLoss) const {
    return f_.SurrTaxLoss + f_.TaxAdjustment +
           CReconciliationCalculations::CalculateLandAndRemediationTaxCreditAdjustment(f_.SchDITaxCredit +
                                                                                      f_.SchATaxCredit) +
           firstYearCreditLoss;
}

// Gives the payable credit rate in percent. An answer of 0 means that no rate is laid down, and
// TakeOwnLawsCreditRates then leaves the stored rate alone.
double CReconciliation::LawsCreditPercent(CreativeSector s, std::int32_t start, std::int32_t end) {
    switch (s) {
        case CreativeSector::TheatreTourProd:
        case CreativeSector::Orchestra:
        case CreativeSector::TouringMuseum:
            return CBusinessTaxLegislation::CulturalPayableCreditPercent(true, start, end);
        case CreativeSector::TheatreMainRate:
        case CreativeSector::PermanentMuseum:
            return CBusinessTaxLegislation::CulturalPayableCreditPercent(false, start, end);
        case CreativeSector::Drama:
        case CreativeSector::Documentary:
        case CreativeSector::Animation:
        case CreativeSector::Television:
        case CreativeSector::ChildrensProgramming:
        case CreativeSector::VideoGames:
            // This rate call takes no dates, so a missing start or an end before the start has to
            // be turned away here.
            return start <= 0 || end < start ? 0.0 : CBusinessTaxLegislation::TelevisionAndGamesPayableCreditPercent();
        default: return 0.0;  // film: the rate chosen with the claim
    }
}

// Puts the law's rate in place of each differing stored one and moves TaxAdjustment by the change
// in surrendered loss. Returns whether any rate changed; a second call with the same dates finds
// the rates equal and adds nothing more.
bool CReconciliation::TakeOwnLawsCreditRates(std::int32_t start, std::int32_t end) {
    bool changed = false;
    for (int s = 0; s < kCreativeSectorCount; ++s) {
        const double credit = f_.CreativeTaxCredit[s];
        const double stored = f_.CreativePayableCreditRate[s];
        // Without a credit there is no loss to rework, and the stored rate is a divisor below, so
        // it has to be above zero.
        if (credit == 0.0 || !(stored > 0.0)) continue;
        const double law = LawsCreditPercent(CreativeSector(s), start, end);
        // Rates less than 0.005 of a percentage point apart count as equal, so rounding noise does
        // not touch the adjustment.
        if (!(law > 0.0) || std::fabs(law - stored) < 0.005) continue;
        // The loss behind a credit is the credit divided by its rate. A credit of 4500 stored at
        // 45 percent stands for 10000; at 50 percent it stands for 9000, so the adjustment falls
        // by 1000.
        f_.TaxAdjustment += credit * 100.0 / law - credit * 100.0 / stored;
        f_.CreativePayableCreditRate[s] = law;
        changed = true;
    }
    return changed;
}

// Corrects this object's own rates first; only the company's object of a client with several
// trades goes on to the trades.
void CReconciliation::TakeLawsCreditRates(std::int32_t start, std::int32_t end) {
    static_cast<void>(TakeOwnLawsCreditRates(start, end));
    if (trade_ != 0 || !Orba::Tax::DAL::Wrappers::CMultipleTrade::HasMultipleTrades(client_)) return;
    // The company's figures of a client with several trades are their totals: the trades hold the rates. Where a
    // trade's stored rate is not the law's, the loss surrendered for the credits is the trades' worked at the law's
    // rates (as the totals are made when a form stores them), whether the totals were stored before or after.
    double surrendered = 0.0;
    bool changed = false;
    for (const auto& t : Orba::Tax::DAL::Wrappers::CMultipleTrade::ReadTrades(client_)) {
        const long id = t.GetMultipleTradeId();
        // Trade 0 is the key of the company's own figures, which would otherwise be added to the
        // trades' sum.
        if (id <= 0) continue;
        CReconciliation trade(client_, period_, ctap_, std::uint32_t(id));
        // The call stands before the || so that it runs for every trade, even after one has
        // changed. The trade object is local and is not stored.
        changed = trade.TakeOwnLawsCreditRates(start, end) || changed;
        surrendered += trade.f_.TaxAdjustment;
    }
    // Trades without a change count in the sum as well: 5000 left as it was and 10000 corrected to
    // 9000 give 14000. If no trade changed, the company's figure stays.
    if (changed) f_.TaxAdjustment = surrendered;
}

CReconciliation::CReconciliation(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                 std::uint32_t tradeId)
    : client_(client), period_(periodId), ctap_(ctapNo), trade_(tradeId) {
    static_cast<void>(EnsurePopulated(true));  // a CTAP without figures holds zeros
}

// Reads once and then repeats the first answer until Reset. The answer speaks for the main record
// alone; the two smaller records are read on their own account, and a missing one leaves its
// members as they were.
bool CReconciliation::EnsurePopulated(bool /*flag*/) {
    if (read_) return populated_;
    // Set before the reads, so a record that was not found is not looked for again on each call.
    read_ = true;
    double r[kCount];
    populated_ = busobjects::detail::ReadFigures(kReconciliationFile, kReconciliationRecordLength,
                                                 busobjects::detail::TradeKey(client_, period_, ctap_, trade_), r,
                                                 kCount);
    if (populated_) FromRecord(r, f_);
    double parts[2] = {0, 0};
    if (busobjects::detail::ReadFigures(kReconciliationFYTaxCreditFile, kReconciliationFYTaxCreditRecordLength,
                                        busobjects::detail::TradeKey(client_, period_, ctap_, trade_), parts, 2)) {
        credit_pre_ = parts[0];
        credit_post_ = parts[1];
    }
    double screen[2] = {0, 0};
    if (busobjects::detail::ReadFigures(kReconciliationPayableFile, kReconciliationPayableRecordLength,
                                        busobjects::detail::TradeKey(client_, period_, ctap_, trade_), screen, 2)) {
        credit_payable_ = screen[0];
        tax_paid_ = screen[1];
    }
    return populated_;
}

// Clears the figures but keeps client, period, CTAP and trade, so the next EnsurePopulated reads
// the same records afresh.
void CReconciliation::Reset() {
    f_ = ReconciliationFigures{};
    credit_pre_ = credit_post_ = 0;
    credit_payable_ = tax_paid_ = 0;
    populated_ = false;
    read_ = false;
}

// Stores the three records in turn and stops at the first failure, so true means that all of them
// were written.
bool CReconciliation::EnsurePersisted() {
    if (!write_access()) return bustax::ReportNoWriteAccess("the tax reconciliation", "Reconciliation", __LINE__);
    const double parts[2] = {credit_pre_, credit_post_};
    const double screen[2] = {credit_payable_, tax_paid_};
    if (!Store(client_, period_, ctap_, f_, trade_)) return false;
    return busobjects::detail::StoreFigures(kReconciliationFYTaxCreditFile, kReconciliationFYTaxCreditRecordLength,
                                            busobjects::detail::TradeKey(client_, period_, ctap_, trade_), parts, 2) &&
           busobjects::detail::StoreFigures(kReconciliationPayableFile, kReconciliationPayableRecordLength,
                                            busobjects::detail::TradeKey(client_, period_, ctap_, trade_), screen, 2);
}

// The credit is worked out for the company's CTAP as a whole, so a trade's reconciliation answers
// 0.
double CReconciliation::GetAboveTheLineConditionalTaxCredit() const {
    if (trade_ != 0) return 0.0;
    CAboveTheLine credit(client_, period_, ctap_);
    static_cast<void>(credit.EnsurePopulated(false));  // a CTAP without figures answers 0
    return credit.GetConditionalPayableTaxCredit();
}

// Writes the main record only, under the key given by the arguments; the two smaller records of
// the same key stay as they are.
bool CReconciliation::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                            const ReconciliationFigures& figures, std::uint32_t tradeId) {
    double r[kCount];
    ToRecord(figures, r);
    return busobjects::detail::StoreFigures(kReconciliationFile, kReconciliationRecordLength,
                                            busobjects::detail::TradeKey(client, periodId, ctapNo, tradeId), r, kCount);
}

namespace busobjects {
// A trade id of zero or less selects the company's figures. The dates are set after the
// constructor has read the records, so they have no part in the reading.
counted_ptr<CReconciliation> GetReconciliation(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                               long start, long end, long tradeId) {
    auto reconciliation =
        std::make_shared<CReconciliation>(client, periodId, ctapNo, std::uint32_t(tradeId > 0 ? tradeId : 0));
    reconciliation->SetDates(start, end);
    return reconciliation;
}
}  // namespace busobjects
