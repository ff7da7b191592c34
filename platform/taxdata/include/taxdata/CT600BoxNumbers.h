// The box numbers and box descriptions of the return's rows that the data-entry screens label by the edition of
// the CT600 a CTAP files (`CCT600BoxNumbers`): the tax reconciliation (boxes 525 to 615 of the version-3 return)
// and the enhanced expenditure (boxes 660 to 685).
#pragma once

#include <cstdint>
#include <string>

// The rows, in the order of the tax reconciliation screen (0 to 19) and of the enhanced expenditure rows (20 to 25).
enum CT600BoxType : int {
    kBoxTaxPayable = 0,                       // 525
    kBoxResearchAndDevelopmentCredit = 1,     // 530
    kBoxNotUsed535 = 2,                       // 535
    kBoxCreativeTaxCredit = 3,                // 540
    kBoxResearchVaccinesFilmsCredit = 4,      // 545
    kBoxLandRemediationCredit = 5,            // 550
    kBoxLifeAssuranceCredit = 6,              // 555
    kBoxLandAndLifeTotal = 7,                 // 560
    kBoxFirstYearTaxCredit = 8,               // 565
    kBoxResearchCreditPayable = 9,            // 570
    kBoxLandOrLifePayable = 10,               // 575
    kBoxFirstYearTaxCreditPayable = 11,       // 580
    kBoxRingFenceTaxIncluded = 12,            // 585
    kBoxNorthernIrelandTaxIncluded = 13,      // 586
    kBoxSupplementaryChargeIncluded = 14,     // 590
    kBoxTaxAlreadyPaid = 15,                  // 595
    kBoxTaxOutstanding = 16,                  // 600
    kBoxTaxOverpaid = 17,                     // 605
    kBoxGroupTaxRefunds = 18,                 // 610
    kBoxExpenditureCreditsSurrendered = 19,   // 615
    kBoxResearchEnhancedExpenditure = 20,     // 660
    kBoxCreativeEnhancedExpenditure = 21,     // 665
    kBoxResearchAndCreativeExpenditure = 22,  // 670
    kBoxSubcontractedExpenditure = 23,        // 675
    kBoxVaccineResearchExpenditure = 24,      // 680
    kBoxLandRemediationExpenditure = 25,      // 685
};
inline constexpr int kCT600BoxTypeCount = 26;

class CCT600BoxNumbers {
public:
    // The box number of a row on the CT600 that a CTAP starting on `ctapStart` files ("565"; "88A" on the return
    // before the version-3 pages); empty for a type outside 0 to 25.
    std::string GetBoxNumber(int type, std::int32_t ctapStart) const;
    // The row's description on that CT600, as the form words it; empty for a type outside 0 to 25.
    std::string GetBoxDescription(int type, std::int32_t ctapStart) const;
};
