// The business objects' tax reconciliation of one CTAP (`CReconciliation`): the credits set against the tax, the
// deductions and the figures of the reconciliation screen that the return record takes over.
//
// Record file boreconc.kql in the data folder (352-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4) | 12 u32 trade id (0: the company's own
//     figures; a trade's id for the figures of one trade of a multiple-trade client), then doubles from byte 16:
//    16 surrendered tax loss                        |  24 R&D tax credit claimed besides the above-the-line credit
//    32 land-remediation total                      |  40 land-remediation credit payable
//    48 tax outstanding                             |  56 tax overpaid
//    64 tax refund                                  |  72 R&D and vaccine credits
//    80 R&D and vaccine credits (later legislation) |  88 income tax and construction-industry deductions
//    96 Schedule A tax credit                       | 104 Schedule D Case I tax credit
//   112 tax adjustment
//   120 twelve pairs {tax credit, payable credit rate} of the creative sectors in `CreativeSector` order (to 311)
//   312 vaccine tax credit                          | 320 life-assurance company tax credit
//   328 R&D tax credits surrendered to the company  | 336 above-the-line tax credit
//   344 capital-allowances tax credit
//   key 0 = {client, period id, CTAP number, trade id}, unique.
// A missing file or record reads as zeros and the object is not populated.
// The parts of the capital-allowances tax credit before and from 1 April 2018 are kept beside it in borecfyc.kql
// (32-byte records: the same 16-byte key, then the part before and the part from that date as doubles).
// Two figures of the reconciliation screen follow in borecpay.kql (32-byte records: the same 16-byte key, then the
// surplus R&D tax credit payable and the tax already paid as doubles); a reconciliation stored before it existed
// reads them as 0.
// The conditional above-the-line tax credit is not kept here: it is the CTAP's above-the-line credit object's
// conditional payable tax credit (boatlrep.kql), which the company's reconciliation answers.
#pragma once

#include <cstdint>

#include <memory>

#include "busobjects/CountedPtr.h"
#include "taxdata/BusinessObjects.h"
#include "sharedtypes/recordkeys.h"

inline constexpr const char* kReconciliationFile = "boreconc.kql";
inline constexpr int kReconciliationRecordLength = 352;
inline constexpr const char* kReconciliationFYTaxCreditFile = "borecfyc.kql";
inline constexpr int kReconciliationFYTaxCreditRecordLength = 32;
inline constexpr const char* kReconciliationPayableFile = "borecpay.kql";
inline constexpr int kReconciliationPayableRecordLength = 32;

// The creative sectors whose credits the reconciliation keeps, in its order.
enum class CreativeSector : int {
    Film, Drama, Documentary, Animation, Television, ChildrensProgramming, VideoGames, TheatreTourProd,
    TheatreMainRate, Orchestra, PermanentMuseum, TouringMuseum
};
inline constexpr int kCreativeSectorCount = 12;

struct ReconciliationFigures {
    double SurrTaxLoss = 0;
    double ResearchDevTaxCredit = 0;
    double TotalSchedules = 0;
    double LandRemedTaxPay = 0;
    double TaxOutstand = 0;
    double TaxOverpaid = 0;
    double TaxRefund = 0;
    double RAndDAndVaccTaxCredit = 0;
    double RAndDAndVaccTaxCreditPostLegislation = 0;
    double CISDed = 0;
    double SchATaxCredit = 0;
    double SchDITaxCredit = 0;
    double TaxAdjustment = 0;
    double CreativeTaxCredit[kCreativeSectorCount] = {};
    double CreativePayableCreditRate[kCreativeSectorCount] = {};
    double VaccineTaxCredit = 0;
    double LifeAssuranceCompanyTaxCredit = 0;
    double RAndDTaxCreditsSurrenderedToTheCompany = 0;
    double AboveTheLineTaxCredit = 0;
    double CapAllowTaxCredit = 0;
};

class CReconciliation : public CBusinessObjectBase {
public:
    // Reads the reconciliation of the client, period and CTAP number: the company's own (trade 0) or one trade's.
    CReconciliation(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, std::uint32_t tradeId = 0);
    bool IsPopulated() const { return populated_; }

    double GetSurrTaxLoss() const { return f_.SurrTaxLoss; }
    // The R&D tax credit set against the tax: the credit given (the above-the-line credit, or what is left of it)
    // together with the R&D tax credit claimed besides it.
    double GetResearchDevTaxCredit(double credit) const { return credit + f_.ResearchDevTaxCredit; }
    double GetTotalSchedules() const { return f_.TotalSchedules; }
    double GetLandRemedTaxPay() const { return f_.LandRemedTaxPay; }
    double GetTaxOutstand() const { return f_.TaxOutstand; }
    double GetTaxOverpaid() const { return f_.TaxOverpaid; }
    double GetTaxRefund() const { return f_.TaxRefund; }
    double GetRAndDAndVaccTaxCredit() const { return f_.RAndDAndVaccTaxCredit; }
    double GetRAndDAndVaccTaxCreditPostLegislation() const { return f_.RAndDAndVaccTaxCreditPostLegislation; }
    double GetCISDed() const { return f_.CISDed; }
    double GetSchATaxCredit() const { return f_.SchATaxCredit; }
    double GetSchDITaxCredit() const { return f_.SchDITaxCredit; }
    double GetTaxAdjustment() const { return f_.TaxAdjustment; }
    double GetTaxCredit(CreativeSector s) const { return f_.CreativeTaxCredit[int(s)]; }
    double GetPayableCreditRate(CreativeSector s) const { return f_.CreativePayableCreditRate[int(s)]; }
    double GetFilmTaxCredit() const { return GetTaxCredit(CreativeSector::Film); }
    double GetFilmPayableCreditRate() const { return GetPayableCreditRate(CreativeSector::Film); }
    double GetVaccineTaxCredit() const { return f_.VaccineTaxCredit; }
    double GetLifeAssuranceCompanyTaxCredit() const { return f_.LifeAssuranceCompanyTaxCredit; }
    double GetResearchAndDevelopmentTaxCreditsSurrenderedToTheCompany() const {
        return f_.RAndDTaxCreditsSurrenderedToTheCompany;
    }
    double GetAboveTheLineTaxCredit() const { return f_.AboveTheLineTaxCredit; }
    // The above-the-line credit payable to the company on condition (what is left of the credit after the set-off
    // against other periods, the group and other companies), read from the CTAP's above-the-line credit object on
    // each call. The credit is the company's: a trade's reconciliation answers 0.
    double GetAboveTheLineConditionalTaxCredit() const;
    double GetCapAllowTaxCredit() const { return f_.CapAllowTaxCredit; }
    double GetCapAllowTaxCreditPre() const { return credit_pre_; }
    double GetCapAllowTaxCreditPost() const { return credit_post_; }
    void SetCapAllowTaxCreditPre(double v) { credit_pre_ = v; }
    void SetCapAllowTaxCreditPost(double v) { credit_post_ = v; }
    // The surplus R&D, vaccine and creative tax credit payable (CT600 box 570) and the tax already paid (box 595).
    double GetResearchDevTaxCreditPayable() const { return credit_payable_; }
    void SetResearchDevTaxCreditPayable(double v) { credit_payable_ = v; }
    double GetTaxPaid() const { return tax_paid_; }
    void SetTaxPaid(double v) { tax_paid_ = v; }

    // The creative sectors by name (credit and payable credit rate of each).
#define RECONCILIATION_SECTOR(name)                                                                       \
    double Get##name##TaxCredit() const { return GetTaxCredit(CreativeSector::name); }                  \
    double Get##name##PayableCreditRate() const { return GetPayableCreditRate(CreativeSector::name); }  \
    void Set##name##TaxCredit(double v) { SetTaxCredit(CreativeSector::name, v); }                       \
    void Set##name##PayableCreditRate(double v) { SetPayableCreditRate(CreativeSector::name, v); }
    RECONCILIATION_SECTOR(Drama)
    RECONCILIATION_SECTOR(Documentary)
    RECONCILIATION_SECTOR(Animation)
    RECONCILIATION_SECTOR(Television)
    RECONCILIATION_SECTOR(ChildrensProgramming)
    RECONCILIATION_SECTOR(VideoGames)
    RECONCILIATION_SECTOR(TheatreTourProd)
    RECONCILIATION_SECTOR(TheatreMainRate)
    RECONCILIATION_SECTOR(Orchestra)
    RECONCILIATION_SECTOR(TouringMuseum)
    RECONCILIATION_SECTOR(PermanentMuseum)
#undef RECONCILIATION_SECTOR

    // The dates the object was asked for (0 when the caller gave none): the CTAP's or the accounting period's.
    long GetCTAPStart() const { return start_; }
    long GetCTAPEnd() const { return end_; }
    void SetDates(long start, long end) {
        start_ = start;
        end_ = end;
    }
    std::uint32_t GetTradeId() const { return trade_; }
    // Reads the stored figures when the object holds none read (the constructor reads them; after `Reset` this
    // reads them again); figures set since the read stay. True when the store holds figures.
    bool EnsurePopulated(bool flag);
    // Drops every figure held (all 0, not populated); the next `EnsurePopulated` reads the stored ones again.
    void Reset();

    counted_ptr<CReconciliation> Clone() const { return std::make_shared<CReconciliation>(*this); }
    // The payable credit rate (percent) the law gives a sector's credit over a CTAP from `start` to `end`: theatre,
    // orchestra and museums by the law's dates (the touring productions, orchestras and touring exhibitions at the
    // touring rate), television and video games 25%; 0 for film, whose rate is chosen.
    static double LawsCreditPercent(CreativeSector s, std::int32_t start, std::int32_t end);
    // A credit's stored rate (but film's) is a copy of the law's rate when it was saved: where the
    // law gives the CTAP from `start` to `end` another (a change of rate since), the law's rate is taken, and the loss
    // surrendered for the credit (the tax adjustment) is the credit worked back at it. A sector with no credit or no
    // rate stored is left as it is. The company's figures of a client with several trades (trade 0, the totals,
    // which hold no rates) take the loss surrendered of the trades at the law's rates where a trade's stored rate
    // differs.
    void TakeLawsCreditRates(std::int32_t start, std::int32_t end);
    // Takes the figures of `other` (the same client, period, CTAP and trade).
    void Copy(const CReconciliation& other) {
        f_ = other.f_;
        credit_pre_ = other.credit_pre_;
        credit_post_ = other.credit_post_;
        credit_payable_ = other.credit_payable_;
        tax_paid_ = other.tax_paid_;
    }
    // Stores the object and its credit parts; nothing without write access (reported). True when stored.
    [[nodiscard]] bool EnsurePersisted() override;
    // The losses the CTAP's tax credits stand for: the loss surrendered for a tax credit, the tax adjustment, the loss
    // behind the land-remediation credits (Schedule D Case I and Schedule A) and `firstYearCreditLoss`, the loss
    // behind the first-year capital-allowances credit (worked at the credit's own percentage by the caller, who knows
    // the CTAP's dates).
    double GetTotalTaxCreditAdjustment(double firstYearCreditLoss) const;

    // Setters of the figures that the totals over a client's trades replace.
    void SetRAndDAndVaccTaxCredit(double v) { f_.RAndDAndVaccTaxCredit = v; }
    void SetRAndDAndVaccTaxCreditPostLegislation(double v) { f_.RAndDAndVaccTaxCreditPostLegislation = v; }
    void SetTaxCredit(CreativeSector s, double v) { f_.CreativeTaxCredit[int(s)] = v; }
    void SetPayableCreditRate(CreativeSector s, double v) { f_.CreativePayableCreditRate[int(s)] = v; }
    void SetFilmTaxCredit(double v) { SetTaxCredit(CreativeSector::Film, v); }
    void SetFilmPayableCreditRate(double v) { SetPayableCreditRate(CreativeSector::Film, v); }
    void SetTaxAdjustment(double v) { f_.TaxAdjustment = v; }
    void SetVaccineTaxCredit(double v) { f_.VaccineTaxCredit = v; }
    void SetLifeAssuranceCompanyTaxCredit(double v) { f_.LifeAssuranceCompanyTaxCredit = v; }
    void SetSchATaxCredit(double v) { f_.SchATaxCredit = v; }
    void SetSchDITaxCredit(double v) { f_.SchDITaxCredit = v; }
    void SetTotalSchedules(double v) { f_.TotalSchedules = v; }
    void SetCapAllowTaxCredit(double v) { f_.CapAllowTaxCredit = v; }
    void SetSurrTaxLoss(double v) { f_.SurrTaxLoss = v; }
    // The R&D tax credit claimed besides the above-the-line credit (added by `GetResearchDevTaxCredit`).
    void SetResearchDevTaxCredit(double v) { f_.ResearchDevTaxCredit = v; }
    void SetAboveTheLineTaxCredit(double v) { f_.AboveTheLineTaxCredit = v; }
    void SetResearchAndDevelopmentTaxCreditsSurrenderedToTheCompany(double v) {
        f_.RAndDTaxCreditsSurrenderedToTheCompany = v;
    }
    void SetLandRemedTaxPay(double v) { f_.LandRemedTaxPay = v; }
    void SetCISDed(double v) { f_.CISDed = v; }
    void SetTaxOutstand(double v) { f_.TaxOutstand = v; }
    void SetTaxOverpaid(double v) { f_.TaxOverpaid = v; }
    void SetTaxRefund(double v) { f_.TaxRefund = v; }
    const ReconciliationFigures& Figures() const { return f_; }

    static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                      const ReconciliationFigures& figures, std::uint32_t tradeId = 0);

private:
    // The object's own stored rates taken at the law's (above); true when one changed.
    bool TakeOwnLawsCreditRates(std::int32_t start, std::int32_t end);

    PMCO_INT_REF client_;
    std::uint32_t period_;
    int ctap_;
    std::uint32_t trade_;
    long start_ = 0;
    long end_ = 0;
    ReconciliationFigures f_;
    double credit_pre_ = 0;
    double credit_post_ = 0;
    double credit_payable_ = 0;
    double tax_paid_ = 0;
    bool populated_ = false;
    bool read_ = false;
};

namespace busobjects {
// The broker's accessor: the reconciliation of the CTAP, the company's own or, with a trade id as the last argument,
// one trade's (the dates select nothing more, the object being kept per CTAP).
counted_ptr<CReconciliation> GetReconciliation(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                               long start, long end, long extra);
}  // namespace busobjects
