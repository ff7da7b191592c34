// The business objects' capital allowances of one CTAP (`CCapitalAllowances`): the company size and the enhanced
// expenditure of research and development, land remediation and the creative sectors that the return shows.
//
// Record file bocapall.kql in the data folder (296-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4), then doubles from byte 12, in this order:
//    12 company size (a whole number: 1 small or medium-sized, 2 large, 0 not given)
//    20 twelve pairs {enhanced expenditure, adjustment to the trading result} of the creative sectors in
//       `EnhancedSector` order (to 211)
//   212 land remediation: enhanced expenditure | 220 its adjustment to the trading result
//   228 its adjustment to the property result  | 236 R&D and creative-sector enhanced expenditure in total
//   244 R&D expenditure                        | 252 subcontracted research expenditure
//   260 vaccine research expenditure           | 268 R&D adjustment to the trading result
//   276 subcontracted research adjustment      | 284 vaccine research deduction adjustment
//   292 4 bytes reserved (0)
//   key 0 = {client, period id, CTAP number}, unique.
// A missing file or record reads as zeros and the object is not populated.
#pragma once

#include <cstdint>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/recordkeys.h"

inline constexpr const char* kCapitalAllowancesFile = "bocapall.kql";
inline constexpr int kCapitalAllowancesRecordLength = 296;

// The creative sectors of the enhanced expenditure, in the record's order (touring museum before permanent).
enum class EnhancedSector : int {
    Films, Drama, Documentary, Animation, Television, ChildrensProgramming, VideoGames, TheatreTourProd,
    TheatreMainRate, Orchestra, TouringMuseum, PermanentMuseum
};
inline constexpr int kEnhancedSectorCount = 12;

struct CapitalAllowancesFigures {
    double CompanySize = 0;
    double EnhancedExpenditureCT600[kEnhancedSectorCount] = {};
    double EnhancedExpenditureAdjDI[kEnhancedSectorCount] = {};
    double LandRemEnhancedExpenditureCT600 = 0;
    double LandRemEnhancedExpenditureAdjDI = 0;
    double LandRemEnhancedExpenditureAdjSchA = 0;
    double RAndDAndFilmsTotal = 0;
    double RAndD = 0;
    double SubconResearchExpenditure = 0;
    double VaccineResearch = 0;
    double RAndDEnhancedExpenditureAdjDI = 0;
    double SubconResearchExpenditureAdjDI = 0;
    double VaccineResearchDeductionAdjDI = 0;
};

class CCapitalAllowances {
public:
    CCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
    bool IsPopulated() const { return populated_; }

    std::int16_t GetCompanySize() const { return static_cast<std::int16_t>(f_.CompanySize); }
    double GetEnhancedExpenditureCT600(EnhancedSector s) const { return f_.EnhancedExpenditureCT600[int(s)]; }
    double GetEnhancedExpenditureAdjDI(EnhancedSector s) const { return f_.EnhancedExpenditureAdjDI[int(s)]; }
    double GetFilmsEnhancedExpenditureCT600() const { return GetEnhancedExpenditureCT600(EnhancedSector::Films); }
    double GetFilmsEnhancedExpenditureAdjDI() const { return GetEnhancedExpenditureAdjDI(EnhancedSector::Films); }
    double GetLandRemEnhancedExpenditureCT600() const { return f_.LandRemEnhancedExpenditureCT600; }
    double GetLandRemEnhancedExpenditureAdjDI() const { return f_.LandRemEnhancedExpenditureAdjDI; }
    double GetLandRemEnhancedExpenditureAdjSchA() const { return f_.LandRemEnhancedExpenditureAdjSchA; }
    double GetRAndDAndFilmsTotal() const { return f_.RAndDAndFilmsTotal; }
    // The expenditure of the CTAP from `start` to `end`; the object holds one CTAP, so the dates are those of the
    // CTAP it was read for.
    double GetRAndD(long /*start*/, long /*end*/) const { return f_.RAndD; }
    double GetSubconResearchExpenditure(long /*start*/, long /*end*/) const { return f_.SubconResearchExpenditure; }
    double GetVaccineResearch(long /*start*/, long /*end*/) const { return f_.VaccineResearch; }
    double GetRAndDEnhancedExpenditureAdjDI() const { return f_.RAndDEnhancedExpenditureAdjDI; }
    // The research and development expenditure the return shows for the CTAP.
    double GetRAndDEnhancedExpenditureCT600() const { return f_.RAndD; }
    double GetSubconResearchExpenditureAdjDI() const { return f_.SubconResearchExpenditureAdjDI; }
    double GetVaccineResearchDeductionAdjDI() const { return f_.VaccineResearchDeductionAdjDI; }

    static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                      const CapitalAllowancesFigures& figures);

private:
    CapitalAllowancesFigures f_;
    bool populated_ = false;
};

namespace busobjects {
counted_ptr<CCapitalAllowances> GetCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
}  // namespace busobjects
