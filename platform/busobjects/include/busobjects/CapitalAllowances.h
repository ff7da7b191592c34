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
//
// Record file bocapalp.kql (44-byte records), beside it with the same key: the parts of a CTAP straddling an R&D
// legislation date that fall from it, doubles from byte 12: 12 R&D expenditure | 20 subcontracted research
// expenditure | 28 vaccine research expenditure | 36 4 bytes reserved (0) and a further 4 reserved.
//
// One trade's figures of a multiple-trade client (trade id above 0) are kept in bocapalt.kql (320-byte records):
// the key {client, period id, CTAP number, trade id} (16 bytes), then the 35 figures of bocapall.kql and the three
// parts of bocapalp.kql, doubles from byte 16 in that order; the rest reserved (0). bocapall.kql and bocapalp.kql
// keep trade 0 (the company, or the business total of a multiple-trade client) in their layouts as they always
// were, so records written before trades were kept read back unchanged as trade 0.
#pragma once

#include <cstdint>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/BusinessObjects.h"

inline constexpr const char* kCapitalAllowancesFile = "bocapall.kql";
inline constexpr int kCapitalAllowancesRecordLength = 296;
inline constexpr const char* kCapitalAllowancesPostLegislationFile = "bocapalp.kql";
inline constexpr int kCapitalAllowancesPostLegislationRecordLength = 44;
inline constexpr const char* kCapitalAllowancesTradeFile = "bocapalt.kql";
inline constexpr int kCapitalAllowancesTradeRecordLength = 320;

// Company size codes.
inline constexpr std::int16_t kCompanySizeSmall = 35;
inline constexpr std::int16_t kCompanySizeMedium = 36;
inline constexpr std::int16_t kCompanySizeLarge = 37;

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
    // The parts from the legislation date of a CTAP that straddles one (bocapalp.kql).
    double RAndDPostLegislation = 0;
    double SubconResearchExpenditurePostLegislation = 0;
    double VaccineResearchPostLegislation = 0;
};

class CCapitalAllowances : public CBusinessObjectBase {
public:
    // Reads the figures of the CTAP: the company's (trade 0) or one trade's.
    CCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, std::uint32_t tradeId = 0);
    bool IsPopulated() const { return populated_; }
    // Reads the stored figures when none are held read (after `Reset`); figures set since stay. True when stored.
    bool EnsurePopulated(bool flag);
    // Drops every figure held; the next `EnsurePopulated` reads the stored ones again.
    void Reset();
    // Stores the figures; nothing without write access (reported). True when stored.
    [[nodiscard]] bool EnsurePersisted() override;
    counted_ptr<CCapitalAllowances> Clone() const { return std::make_shared<CCapitalAllowances>(*this); }
    // Takes every figure of `other`.
    void Copy(const CCapitalAllowances& other) { f_ = other.f_; }
    const CapitalAllowancesFigures& Figures() const { return f_; }
    std::uint32_t GetTradeId() const { return trade_; }
    // Makes the object that of another trade (0 or below: the company's); the next `EnsurePopulated` reads that
    // trade's stored figures. Nothing is stored until `EnsurePersisted`.
    void SetMultipleTradeID(long tradeId);
    // Zeroes the figures a business total adds up from its trades (all but the company size); what the object
    // was read for and whether it was read stay.
    void ResetFigures();

    void SetCompanySize(std::int16_t size) { f_.CompanySize = size; }
    void SetEnhancedExpenditureCT600(EnhancedSector s, double v) { f_.EnhancedExpenditureCT600[int(s)] = v; }
    void SetEnhancedExpenditureAdjDI(EnhancedSector s, double v) { f_.EnhancedExpenditureAdjDI[int(s)] = v; }
    void SetLandRemEnhancedExpenditureCT600(double v) { f_.LandRemEnhancedExpenditureCT600 = v; }
    void SetLandRemEnhancedExpenditureAdjDI(double v) { f_.LandRemEnhancedExpenditureAdjDI = v; }
    void SetLandRemEnhancedExpenditureAdjSchA(double v) { f_.LandRemEnhancedExpenditureAdjSchA = v; }
    void SetRAndDAndFilmsTotal(double v) { f_.RAndDAndFilmsTotal = v; }
    // The R&D expenditure the return shows (box 650 and its like).
    void SetRAndDEnhancedExpenditureCT600(double v) { f_.RAndD = v; }
    void SetRAndDEnhancedExpenditureAdjDI(double v) { f_.RAndDEnhancedExpenditureAdjDI = v; }
    void SetSubconResearchExpenditureCT600(double v) { f_.SubconResearchExpenditure = v; }
    void SetSubconResearchExpenditureAdjDI(double v) { f_.SubconResearchExpenditureAdjDI = v; }
    void SetVaccineResearchDeductionCT600(double v) { f_.VaccineResearch = v; }
    void SetVaccineResearchDeductionAdjDI(double v) { f_.VaccineResearchDeductionAdjDI = v; }
    void SetRAndDPostLegislation(double v) { f_.RAndDPostLegislation = v; }
    void SetSubConResExpPost2008Legislation(double v) { f_.SubconResearchExpenditurePostLegislation = v; }
    void SetVaccineResearchPostLegislation(double v) { f_.VaccineResearchPostLegislation = v; }
    double GetSubconResearchExpenditureCT600() const { return f_.SubconResearchExpenditure; }
    double GetVaccineResearchDeductionCT600() const { return f_.VaccineResearch; }
    double GetRAndDPostLegislation() const { return f_.RAndDPostLegislation; }
    double GetSubConResExpPost2008Legislation() const { return f_.SubconResearchExpenditurePostLegislation; }
    double GetVaccineResearchPostLegislation() const { return f_.VaccineResearchPostLegislation; }

    // The R&D legislation of a CTAP (docs/legislation-dates.md): the date of the change of the R&D rules that a
    // CTAP from `start` to `end` straddles (0 when none), the date of the 2008 change, and the CTAP's legislation
    // year code (30, 32, 33, 34, 38; 0 before the first) by the latest change on or before its end. The 2008
    // change of a large company (size 37) is the one of 1 April 2008.
    std::int32_t GetLegislationDateAllYears(long start, long end) const;
    std::int32_t GetLegislationDate2008() const;
    int GetLegislationYear(long start, long end) const;

    std::int16_t GetCompanySize() const { return static_cast<std::int16_t>(f_.CompanySize); }
    double GetEnhancedExpenditureCT600(EnhancedSector s) const { return f_.EnhancedExpenditureCT600[int(s)]; }
    double GetEnhancedExpenditureAdjDI(EnhancedSector s) const { return f_.EnhancedExpenditureAdjDI[int(s)]; }
    // Each creative sector's two figures by name: Get/SetFilmsEnhancedExpenditureCT600 ... AdjDI and their like.
#define CAPITAL_ALLOWANCES_SECTOR_STEMS(Name)                                                                     \
    double Get##Name##EnhancedExpenditureCT600() const { return GetEnhancedExpenditureCT600(EnhancedSector::Name); } \
    double Get##Name##EnhancedExpenditureAdjDI() const { return GetEnhancedExpenditureAdjDI(EnhancedSector::Name); } \
    void Set##Name##EnhancedExpenditureCT600(double v) { SetEnhancedExpenditureCT600(EnhancedSector::Name, v); }     \
    void Set##Name##EnhancedExpenditureAdjDI(double v) { SetEnhancedExpenditureAdjDI(EnhancedSector::Name, v); }
    CAPITAL_ALLOWANCES_SECTOR_STEMS(Films)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(Drama)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(Documentary)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(Animation)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(Television)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(ChildrensProgramming)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(VideoGames)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(TheatreTourProd)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(TheatreMainRate)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(Orchestra)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(TouringMuseum)
    CAPITAL_ALLOWANCES_SECTOR_STEMS(PermanentMuseum)
#undef CAPITAL_ALLOWANCES_SECTOR_STEMS
    double GetLandRemEnhancedExpenditureCT600() const { return f_.LandRemEnhancedExpenditureCT600; }
    double GetLandRemEnhancedExpenditureAdjDI() const { return f_.LandRemEnhancedExpenditureAdjDI; }
    double GetLandRemEnhancedExpenditureAdjSchA() const { return f_.LandRemEnhancedExpenditureAdjSchA; }
    double GetRAndDAndFilmsTotal() const { return f_.RAndDAndFilmsTotal; }
    // The expenditure the return shows for the CTAP from `start` to `end` (boxes 660, 675 and 680). A CTAP split by
    // the R&D legislation date (`SplitsAtLegislationDate`) adds the R&D and vaccine parts from the date to those
    // before it; sub-contracted research adds its part from the 2008 change only for a CTAP running across that
    // change, as any other CTAP keeps its whole amount in the CT600 figure.
    double GetRAndD(long start, long end) const;
    double GetSubconResearchExpenditure(long start, long end) const;
    double GetVaccineResearch(long start, long end) const;
    // True when the CTAP's R&D, sub-contracted and vaccine expenditure is keyed in two parts around the legislation
    // date: the CTAP runs across a change of the R&D rules (a large company: only its 2008 change).
    bool SplitsAtLegislationDate(long start, long end) const;
    // True when the CTAP runs across the 2008 change of the company's size (start before it, end on or after it).
    bool StraddlesLegislationDate2008(long start, long end) const;
    double GetRAndDEnhancedExpenditureAdjDI() const { return f_.RAndDEnhancedExpenditureAdjDI; }
    // The research and development expenditure the return shows for the CTAP.
    double GetRAndDEnhancedExpenditureCT600() const { return f_.RAndD; }
    double GetSubconResearchExpenditureAdjDI() const { return f_.SubconResearchExpenditureAdjDI; }
    double GetVaccineResearchDeductionAdjDI() const { return f_.VaccineResearchDeductionAdjDI; }

    static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                      const CapitalAllowancesFigures& figures);

    // Stores one trade's figures (trade id above 0) in bocapalt.kql.
    static bool StoreTrade(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, std::uint32_t tradeId,
                           const CapitalAllowancesFigures& figures);

private:
    PMCO_INT_REF client_;
    std::uint32_t period_;
    int ctap_;
    std::uint32_t trade_;
    CapitalAllowancesFigures f_;
    bool populated_ = false;
    bool read_ = false;
};

namespace busobjects {
counted_ptr<CCapitalAllowances> GetCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
// One trade's figures (trade 0: the company's).
counted_ptr<CCapitalAllowances> GetCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                                     long tradeId);
}  // namespace busobjects
