#include "busobjects/CapitalAllowances.h"

#include <vector>

#include "bustax/writeaccess.h"
#include "figures.h"
#include "taxdata/LegislationDates.h"

namespace {

constexpr int kCount = 35;
constexpr int kPostCount = 3;

// The figures in the record's order, the sector pairs interleaved.
std::vector<double*> Slots(CapitalAllowancesFigures& f) {
    std::vector<double*> s{&f.CompanySize};
    for (int i = 0; i < kEnhancedSectorCount; ++i) {
        s.push_back(&f.EnhancedExpenditureCT600[i]);
        s.push_back(&f.EnhancedExpenditureAdjDI[i]);
    }
    for (auto* v : {&f.LandRemEnhancedExpenditureCT600, &f.LandRemEnhancedExpenditureAdjDI,
                    &f.LandRemEnhancedExpenditureAdjSchA, &f.RAndDAndFilmsTotal, &f.RAndD,
                    &f.SubconResearchExpenditure, &f.VaccineResearch, &f.RAndDEnhancedExpenditureAdjDI,
                    &f.SubconResearchExpenditureAdjDI, &f.VaccineResearchDeductionAdjDI})
        s.push_back(v);
    return s;
}

std::vector<double*> PostSlots(CapitalAllowancesFigures& f) {
    return {&f.RAndDPostLegislation, &f.SubconResearchExpenditurePostLegislation, &f.VaccineResearchPostLegislation};
}

// The R&D legislation dates with their year codes, in date order (docs/legislation-dates.md).
struct LegislationYear {
    int date_id;
    int year;
};
constexpr LegislationYear kYears[] = {{162, 30}, {153, 32}, {154, 33}, {155, 34}, {152, 38}};
constexpr int kLargeCompany2008DateId = 163;

std::int32_t YearDate(const LegislationYear& y, std::int16_t size) {
    const int id = y.year == 30 && size == kCompanySizeLarge ? kLargeCompany2008DateId : y.date_id;
    return CBusinessTaxLegislationDates::GetDate(id);
}

}  // namespace

CCapitalAllowances::CCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                       std::uint32_t tradeId)
    : client_(client), period_(periodId), ctap_(ctapNo), trade_(tradeId) {
    static_cast<void>(EnsurePopulated(true));  // a CTAP without figures holds zeros
}

bool CCapitalAllowances::EnsurePopulated(bool /*flag*/) {
    if (read_) return populated_;
    read_ = true;
    f_ = CapitalAllowancesFigures{};
    if (trade_ != 0) {
        double r[kCount + kPostCount];
        populated_ = busobjects::detail::ReadFigures(kCapitalAllowancesTradeFile, kCapitalAllowancesTradeRecordLength,
                                                     busobjects::detail::TradeKey(client_, period_, ctap_, trade_), r,
                                                     kCount + kPostCount);
        int i = 0;
        for (double* v : Slots(f_)) *v = r[i++];
        for (double* v : PostSlots(f_)) *v = r[i++];
        return populated_;
    }
    double r[kCount];
    populated_ = busobjects::detail::ReadFigures(kCapitalAllowancesFile, kCapitalAllowancesRecordLength, client_,
                                                 period_, ctap_, r, kCount);
    int i = 0;
    for (double* v : Slots(f_)) *v = r[i++];
    double post[kPostCount];
    if (busobjects::detail::ReadFigures(kCapitalAllowancesPostLegislationFile,
                                        kCapitalAllowancesPostLegislationRecordLength, client_, period_, ctap_, post,
                                        kPostCount)) {
        populated_ = true;
        i = 0;
        for (double* v : PostSlots(f_)) *v = post[i++];
    }
    return populated_;
}

void CCapitalAllowances::Reset() {
    f_ = CapitalAllowancesFigures{};
    populated_ = false;
    read_ = false;
}

bool CCapitalAllowances::EnsurePersisted() {
    if (!write_access())
        return bustax::ReportNoWriteAccess("the enhanced expenditure", "CapitalAllowances.cpp", __LINE__);
    if (trade_ != 0) return StoreTrade(client_, period_, ctap_, trade_, f_);
    if (!Store(client_, period_, ctap_, f_)) return false;
    CapitalAllowancesFigures copy = f_;
    double post[kPostCount];
    int i = 0;
    for (double* v : PostSlots(copy)) post[i++] = *v;
    return busobjects::detail::StoreFigures(kCapitalAllowancesPostLegislationFile,
                                            kCapitalAllowancesPostLegislationRecordLength, client_, period_, ctap_,
                                            post, kPostCount);
}

std::int32_t CCapitalAllowances::GetLegislationDateAllYears(long start, long end) const {
    std::int32_t date = 0;
    for (const LegislationYear& y : kYears) {
        const std::int32_t d = YearDate(y, GetCompanySize());
        if (start < d && end >= d) date = d;
    }
    return date;
}

std::int32_t CCapitalAllowances::GetLegislationDate2008() const { return YearDate(kYears[0], GetCompanySize()); }

bool CCapitalAllowances::SplitsAtLegislationDate(long start, long end) const {
    const std::int32_t date = GetLegislationDateAllYears(start, end);
    if (date == 0) return false;
    return GetCompanySize() != kCompanySizeLarge || date == GetLegislationDate2008();
}

bool CCapitalAllowances::StraddlesLegislationDate2008(long start, long end) const {
    const std::int32_t date = GetLegislationDate2008();
    return start < date && end >= date;
}

double CCapitalAllowances::GetRAndD(long start, long end) const {
    return f_.RAndD + (SplitsAtLegislationDate(start, end) ? f_.RAndDPostLegislation : 0.0);
}

double CCapitalAllowances::GetSubconResearchExpenditure(long start, long end) const {
    return f_.SubconResearchExpenditure +
           (StraddlesLegislationDate2008(start, end) ? f_.SubconResearchExpenditurePostLegislation : 0.0);
}

double CCapitalAllowances::GetVaccineResearch(long start, long end) const {
    return f_.VaccineResearch + (SplitsAtLegislationDate(start, end) ? f_.VaccineResearchPostLegislation : 0.0);
}

int CCapitalAllowances::GetLegislationYear(long /*start*/, long end) const {
    int year = 0;
    for (const LegislationYear& y : kYears)
        if (end >= YearDate(y, GetCompanySize())) year = y.year;
    return year;
}

bool CCapitalAllowances::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                               const CapitalAllowancesFigures& figures) {
    CapitalAllowancesFigures copy = figures;
    double r[kCount];
    int i = 0;
    for (double* v : Slots(copy)) r[i++] = *v;
    return busobjects::detail::StoreFigures(kCapitalAllowancesFile, kCapitalAllowancesRecordLength, client, periodId,
                                            ctapNo, r, kCount);
}

bool CCapitalAllowances::StoreTrade(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                    std::uint32_t tradeId, const CapitalAllowancesFigures& figures) {
    CapitalAllowancesFigures copy = figures;
    double r[kCount + kPostCount];
    int i = 0;
    for (double* v : Slots(copy)) r[i++] = *v;
    for (double* v : PostSlots(copy)) r[i++] = *v;
    return busobjects::detail::StoreFigures(kCapitalAllowancesTradeFile, kCapitalAllowancesTradeRecordLength,
                                            busobjects::detail::TradeKey(client, periodId, ctapNo, tradeId), r,
                                            kCount + kPostCount);
}

namespace busobjects {
counted_ptr<CCapitalAllowances> GetCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    return std::make_shared<CCapitalAllowances>(client, periodId, ctapNo);
}
counted_ptr<CCapitalAllowances> GetCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                                     long tradeId) {
    return std::make_shared<CCapitalAllowances>(client, periodId, ctapNo, std::uint32_t(tradeId > 0 ? tradeId : 0));
}
}  // namespace busobjects
