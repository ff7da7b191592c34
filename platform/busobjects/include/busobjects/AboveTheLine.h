// The business objects' above-the-line research and development expenditure credit of one CTAP (`CAboveTheLine`)
// and the loans to participators (`CCorpLoan`, busobjects/CorpLoan.h), which the R&D figures of the reports read.
//
// Record file boatl.kql in the data folder (152-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4), then doubles from byte 12, in this order:
//    12 above-the-line tax credit (the credit of periods before April 2015)
//    20 calculated tax credit                     |  28 additional add-back to profits
//    36 qualifying expenditure before April 2020  |  44 qualifying expenditure before April 2015
//    52 qualifying expenditure from April 2020    |  60 surrendered by a group member
//    68 corporation tax discharged                |  76 discharge against corporation tax
//    84 expenditure credit brought forward        |  92 PAYE and class 1 NIC liabilities
//   100 CT liability discharged in any other period | 108 surrendered to the group
//   116 used to settle another company's liability  | 124 notional tax carried forward surrendered to the group
//   132 work subcontracted by a large company       | 140 subsidised and capped work
//   148 4 bytes reserved (0)
//   key 0 = {client, period id, CTAP number}, unique.
//
// Record file boatlrep.kql in the data folder (104-byte records), beside boatl.kql with the same key: the figures
// of the credit's use that the report shows, doubles from byte 12 in this order:
//    12 expenditure credit carried forward to the next period | 20 amount remaining
//    28 net expenditure credit        |  36 available expenditure credit  |  44 adjusted expenditure credit
//    52 conditional payable tax credit |  60 notional tax brought forward |  68 notional tax withheld this period
//    76 notional tax carried forward  |  84 1.0 when the report note is printed
//    92 1.0 when the allocation of notional tax withheld is printed  | 100 4 bytes reserved (0)
// A missing file or record reads as zeros and the object is not populated.
#pragma once

#include <cstdint>

#include "busobjects/CorpLoan.h"
#include "busobjects/CountedPtr.h"
#include "sharedtypes/recordkeys.h"

inline constexpr const char* kAboveTheLineFile = "boatl.kql";
inline constexpr int kAboveTheLineRecordLength = 152;
inline constexpr const char* kAboveTheLineReportFile = "boatlrep.kql";
inline constexpr int kAboveTheLineReportRecordLength = 104;

struct AboveTheLineFigures {
    double AboveTheLineTaxCredit = 0;
    double CalculatedTaxCredit = 0;
    double AdditionalAddBackToProfits = 0;
    double QualifyingExpenditurePreApril2020 = 0;
    double QualifyingExpenditurePreApril2015 = 0;
    double QualifyingExpenditurePostApril2020 = 0;
    double SurrenderedByGroupMember = 0;
    double CorpTaxDischarged = 0;
    double DischargeAgainstCorporationTax = 0;
    double BfwdExpenditureCredit = 0;
    double PAYEAndClass1Liabilities = 0;
    double CorpTaxLiabilityDischargedAnyOtherPeriod = 0;
    double SurrenderedToGroup = 0;
    double UsedToSettleOtherCompanyLiability = 0;
    double NTaxCfwdSurrenderedToGroup = 0;
    double WorkSubcontractedByLargeCompany = 0;
    double SubsidisedAndCappedWork = 0;
};

// The figures of the credit's use that the report shows, and its two print flags.
struct AboveTheLineReportFigures {
    double ExpenditureCreditCarriedForward = 0;
    double AmountRemaining = 0;
    double NetExpenditureCredit = 0;
    double AvailableExpenditureCredit = 0;
    double AdjustedExpenditureCredit = 0;
    double ConditionalPayableTaxCredit = 0;
    double NotionalTaxBfwd = 0;
    double NotionalTaxExpenditureCredit = 0;
    double NotionalTaxCfwd = 0;
    bool ShouldPrintReport = false;
    bool ShouldPrintNotionalTaxReportSection = false;
};

// Which qualifying expenditure `GetAboveTheLineTotalQualifyingExpenditure` gives.
enum class QualifyingExpenditurePeriod { PreApril2020, PreApril2015, PostApril2020 };

class CAboveTheLine {
public:
    // Names the CTAP; nothing is read until `EnsurePopulated`.
    CAboveTheLine(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo)
        : client_(client), period_(periodId), ctap_(ctapNo) {}
    // Reads the CTAP's figures unless they were read already (or `reload`). True when the CTAP has figures.
    bool EnsurePopulated(bool reload);
    bool IsPopulated() const { return populated_; }

    double GetAboveTheLineTaxCredit() const { return f_.AboveTheLineTaxCredit; }
    double GetCalculatedTaxCredit() const { return f_.CalculatedTaxCredit; }
    double GetAdditionalAddBackToProfits() const { return f_.AdditionalAddBackToProfits; }
    double GetAboveTheLineTotalQualifyingExpenditure(QualifyingExpenditurePeriod p) const;
    double GetSurrenderedByGroupMember() const { return f_.SurrenderedByGroupMember; }
    double GetCorpTaxDischarged() const { return f_.CorpTaxDischarged; }
    double GetDischargeAgainstCorporationTax() const { return f_.DischargeAgainstCorporationTax; }
    double GetBfwdExpenditureCredit() const { return f_.BfwdExpenditureCredit; }
    double GetPAYEAndClass1Liabilities() const { return f_.PAYEAndClass1Liabilities; }
    double GetCorpTaxLiabilityDischargedAnyOtherPeriod() const { return f_.CorpTaxLiabilityDischargedAnyOtherPeriod; }
    double GetSurrenderedToGroup() const { return f_.SurrenderedToGroup; }
    double GetUsedToSettleOtherCompanyLiability() const { return f_.UsedToSettleOtherCompanyLiability; }
    double GetNTaxCfwdSurrenderedToGroup() const { return f_.NTaxCfwdSurrenderedToGroup; }
    double GetWorkSubcontractedByLargeCompany() const { return f_.WorkSubcontractedByLargeCompany; }
    double GetSubsidisedAndCappedWork() const { return f_.SubsidisedAndCappedWork; }
    double GetPreApril2020QualifyingExpenditure() const { return f_.QualifyingExpenditurePreApril2020; }
    double GetPreApril2015QualifyingExpenditure() const { return f_.QualifyingExpenditurePreApril2015; }
    double GetPostApril2020QualifyingExpenditure() const { return f_.QualifyingExpenditurePostApril2020; }
    double GetExpenditureCreditCarriedForward() const { return r_.ExpenditureCreditCarriedForward; }
    double GetAmountRemaining() const { return r_.AmountRemaining; }
    double GetNetExpenditureCredit() const { return r_.NetExpenditureCredit; }
    double GetAvailableExpenditureCredit() const { return r_.AvailableExpenditureCredit; }
    double GetAdjustedExpenditureCredit() const { return r_.AdjustedExpenditureCredit; }
    double GetConditionalPayableTaxCredit() const { return r_.ConditionalPayableTaxCredit; }
    double GetNotionalTaxBfwd() const { return r_.NotionalTaxBfwd; }
    double GetNotionalTaxExpenditureCredit() const { return r_.NotionalTaxExpenditureCredit; }
    double GetNotionalTaxCfwd() const { return r_.NotionalTaxCfwd; }
    // Whether the report prints the credit's note, and in it the allocation of the notional tax withheld. Both
    // false for a CTAP without stored report figures.
    bool GetShouldPrintReport() const { return r_.ShouldPrintReport; }
    bool GetShouldPrintNotionalTaxReportSection() const { return r_.ShouldPrintNotionalTaxReportSection; }
    // Whether the version-3 change to the credit's calculation altered the notional tax withheld of the CTAP's
    // stored figures. The record keeps no notional tax withheld, so no stored figure can have been altered.
    bool HasATLCalculationChangeV3AffectedNotionalTaxWitheld() const { return false; }

    [[nodiscard]] static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                    const AboveTheLineFigures& figures);
    // Stores the figures and, beside them, the report figures; true only when both records were stored.
    [[nodiscard]] static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                    const AboveTheLineFigures& figures, const AboveTheLineReportFigures& report);
    // How many times any object read the file: a caller that must not touch the business objects can be checked.
    static long ReadCount();

private:
    PMCO_INT_REF client_;
    std::uint32_t period_;
    int ctap_;
    AboveTheLineFigures f_;
    AboveTheLineReportFigures r_;
    bool read_ = false;
    bool populated_ = false;
};

// The CTAP's qualifying expenditure over the three date bands, added in the order before April 2020, before April
// 2015, from April 2020; 0 for a null pointer.
double GetAboveTheLineTotalQualifyingExpenditure(const counted_ptr<CAboveTheLine>& aboveTheLine);

namespace busobjects {
counted_ptr<CAboveTheLine> GetAboveTheLine(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                           long extra);
}  // namespace busobjects
