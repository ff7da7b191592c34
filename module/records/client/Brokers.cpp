/*
 * Works out non-corporate distributions for the CTAPs of the loaded period and serves their
 * capital gains figures from a cache. For distributions, BuildNCDAccountingPeriod walks the CTAPs
 * of g_CTaxCurrency beside the chain of CT600 records, splits each into one or two years and then
 * computes; MapNCDToAllCTAPs copies the results back into the CT600 records. CNCDBroker keeps one
 * such period and saves it before replacing it. Capital gains sit in g_CapAssDataCollection, which
 * has to be created before it is asked and calculates a CTAP on first use.
 */
#include "records/client/Brokers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "busobjects/MarginalReliefComputation.h"
#include "bustax/bustaxerror.h"
#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxRatesDataAccess.h"

CCapAssDataCollection* g_CapAssDataCollection = nullptr;

// ---- non-corporate distributions ----

CNCDBroker& CNCDBroker::Instance() {
    static CNCDBroker broker;
    return broker;
}

// Frees without saving; SaveToFile runs in GetAccountPeriod and Reset, so Reset(nullptr) is the
// way to store the period and let it go.
CNCDBroker::~CNCDBroker() { delete period_; }

// The caller owns the result. Identity and dates come from `record`, but the CTAPs come from
// g_CTaxCurrency, so both must describe the same client and period.
CNCDAccountPeriod* CNCDBroker::Build(const G_CURRENCY* record) {
    auto* period = new CNCDAccountPeriod(record->client_ref, record->period_id, record->period_start.GetDay(),
                                         record->period_end.GetDay(), record->accounts, record->chart_code,
                                         record->posting_code, record->posting_entry_no, record->version2 == 1);
    BuildNCDAccountingPeriod(period);
    return period;
}

// Returns the kept period, with its figures as built earlier, while client, dates, period id and
// posting entry match; Reset forces a rebuild. On a mismatch the old object is saved and deleted,
// so pointers from earlier calls end there. A null record returns whatever is kept, possibly null.
CNCDAccountPeriod* CNCDBroker::GetAccountPeriod(const G_CURRENCY* record) {
    CTaxLog log("CNCDBroker::GetAccountPeriod");
    if (record == nullptr) return period_;
    if (period_ != nullptr) {
        const PMCO_INT_REF& c = period_->GetClientRef();
        if (c.client_no == record->client_ref.client_no && c.kind == record->client_ref.kind &&
            period_->GetStartDate() == record->period_start.GetDay() &&
            period_->GetEndDate() == record->period_end.GetDay() && period_->GetPeriodId() == record->period_id &&
            period_->GetPostingEntry() == record->posting_entry_no)
            return period_;
        period_->SaveToFile();
        delete period_;
        period_ = nullptr;
    }
    period_ = Build(record);
    return period_;
}

CNCDAccountPeriod* CNCDBroker::Reset(const G_CURRENCY* record) {
    if (period_ != nullptr) {
        period_->SaveToFile();
        delete period_;
        period_ = nullptr;
    }
    if (record != nullptr) period_ = Build(record);
    return period_;
}

namespace {

// The marginal relief a slice's own limits and fractions give its profits: the small companies' relief and the
// starting-rate relief of that financial year, each where the slice's profits (with its franked investment income)
// fall between the year's limits.
double SliceOwnRelief(const FinancialYearSlice& s) {
    if (s.days == 0 || kqdoubcmp(s.profits, 0.0) <= 0) return 0.0;
    const double p = s.profits + s.fii;
    double relief = 0.0;
    // The limits are tested against profits plus franked investment income, and exactly on a limit
    // there is no relief. With limits 300,000 and 1,500,000, profits of 250,000 and income of
    // 100,000 qualify, although the profits alone would not.
    if (kqdoubcmp(p, s.lower_limit) > 0 && kqdoubcmp(p, s.upper_limit) < 0)
        relief += CMarginalReliefComputation(s.profits, s.fii, s.upper_limit, s.fraction_numerator,
                                             s.fraction_denominator)
                      .Calculate();
    if (kqdoubcmp(p, s.starting_lower_limit) > 0 && kqdoubcmp(p, s.starting_upper_limit) < 0)
        relief += CMarginalReliefComputation(s.profits, s.fii, s.starting_upper_limit, s.starting_numerator,
                                             s.starting_denominator)
                      .Calculate();
    return relief;
}

// The rate that slice k's profits pay without the non-corporate distribution rules: its tax at the slice's rate
// less its part of the CTAP's marginal relief, over its profits. Each financial year has its own limits and
// fractions (the starting rate and its relief end with FY2005), so the relief is shared between the slices as each
// year's own relief gives it, not by profits: a year whose profits have no relief of their own keeps its full rate.
// Where neither year's own limits give a relief the CTAP's relief is shared by profits. Without profits, the
// slice's rate.
double UnderlyingRate(const ctap_datastruct* result, int k) {
    if (result == nullptr || result->fy_slices == nullptr) return 0.0;
    const FinancialYearSlice& slice = result->fy_slices[k];
    double profits = 0.0, own = 0.0;
    for (int i = 0; i < 2; ++i) {
        const FinancialYearSlice& s = result->fy_slices[i];
        if (s.days != 0 && kqdoubcmp(s.profits, 0.0) > 0) profits += s.profits;
        own += SliceOwnRelief(s);
    }
    if (kqdoubcmp(slice.profits, 0.0) <= 0 || kqdoubcmp(profits, 0.0) <= 0) return slice.rate;
    // Own reliefs of 3,000 and 1,000 give the first slice 0.75 of the CTAP's relief; where there
    // are none, profits of 60,000 out of 100,000 give 0.6.
    const double share = own > 0.0 ? SliceOwnRelief(slice) / own : slice.profits / profits;
    const double relief = result->marginal_relief * share;
    // Relief is turned into percentage points of this slice's profits: 30% on 100,000 with 2,000
    // of relief gives 30 - 2 = 28.
    const double rate = slice.rate - relief / slice.profits * 100.0;
    return rate > 0.0 ? rate : 0.0;
}

}  // namespace

void BuildNCDAccountingPeriod(CNCDAccountPeriod* period) {
    CTaxLog log("BuildNCDAccountingPeriod");
    if (period == nullptr || g_CTaxCurrency.account_period == nullptr) return;
    CCTAPCollection* ctaps = g_CTaxCurrency.account_period->GetCTAPCollection();
    CT600Struct* ret = g_CTaxCurrency.ct600;
    // The CT600 records are taken to be chained in CTAP order, so `ret` advances with the index;
    // the break on a null one keeps `ret->next` from being read through null.
    for (int i = 1; i <= ctaps->GetNumberOfCTAPs(); ++i, ret = ret->next) {
        CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(i));
        if (ctap == nullptr || ret == nullptr) break;
        const ctap_datastruct* result = ctap->GetCTAXResult();
        const double profits = ret->deductions_and_reliefs.profits;
        const double second = ret->tax_calculation.corporation_tax_chargeable;
        const long s = ctap->GetStartDate(), e = ctap->GetEndDate();
        long split = 0;
        double f = 1.0;
        // The NCD years run from the start date to the end date, both days included: a CTAP across the end splits
        // on the day after it.
        if (s < CDatesDEvu::NCDLegislationStartDate && CDatesDEvu::NCDLegislationStartDate <= e)
            split = CDatesDEvu::NCDLegislationStartDate;
        else if (s <= CDatesDEvu::NCDLegislationEndDate && CDatesDEvu::NCDLegislationEndDate < e)
            split = CDatesDEvu::NCDLegislationEndDate + 1;
        if (split != 0) {
            // Dates are day numbers with the end included: start 1000, end 1364 and split 1100
            // give 100 / 365, and the second year takes the other 265 days.
            f = double(split - s) / double(e - s + 1);
        } else if (result != nullptr && s >= CDatesDEvu::NCDLegislationStartDate &&
                   e <= CDatesDEvu::NCDLegislationEndDate && result->fy2_days > 0) {
            // Wholly inside the NCD years, the CTAP is cut where its financial year changes: 90
            // and 275 days give 90 / 365, with the second part starting 90 days after the start.
            f = double(result->fy1_days) / double(result->fy1_days + result->fy2_days);
            split = s + static_cast<long>(result->fy1_days);
        }
        CNCDFinancialYearCollection years;
        CNCDFinancialYear first;
        first.start = s;
        first.end = split != 0 ? split - 1 : e;
        first.year = result != nullptr ? result->fy1_year : 0;
        first.rate = CTaxRatesDataAccess::GetNCDRateByYear(first.year);
        first.marginal_relief = ret->deductions.MarginalReliefRingFence;
        first.amount = result != nullptr && result->fy_slices != nullptr ? result->fy_slices[0].profits : 0.0;
        first.fraction = f;
        first.underlying_rate = UnderlyingRate(result, 0);
        years.push_back(first);
        if (split != 0) {
            CNCDFinancialYear second_year;
            second_year.start = split;
            second_year.end = e;
            // A legislation date can split a CTAP that lies in one financial year; the second part
            // then has no year of its own and takes the first's.
            second_year.year = result != nullptr && result->fy2_year != 0 ? result->fy2_year : first.year;
            second_year.rate = CTaxRatesDataAccess::GetNCDRateByYear(second_year.year);
            second_year.amount =
                result != nullptr && result->fy_slices != nullptr ? result->fy_slices[1].profits : 0.0;
            second_year.fraction = 1.0 - f;
            second_year.underlying_rate = UnderlyingRate(result, 1);
            years.push_back(second_year);
        }
        const TAX_RATES* rates = ctap->GetTaxRates();
        period->Add(i, profits, second, years, s, e, rates != nullptr ? rates->main_rate : 0.0);
    }
    period->Compute();
}

// The CT600 look-up needs the CTAP's stored code, while the period is asked by number. A CTAP
// lacking either side is passed over, so its CT600 figures stay as they were.
void MapNCDToAllCTAPs(CNCDAccountPeriod* period) {
    if (period == nullptr) return;
    for (int ctap = 1; ctap <= 4; ++ctap) {
        const CNCDCTAPData* data = period->GetCTAPData(ctap);
        CT600Struct* ret = GetCT600StructForCTAP(
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctap))));
        if (data != nullptr && ret != nullptr) data->MapToCurrencyElement(&ret->non_corporate_distributions);
    }
}

// Works on a period of its own, not the one CNCDBroker keeps. The figures are built before data
// entry starts, and the results reach the CT600 records only through the mapping at the end.
void RunNCDDataEntryForPeriod() {
    CNCDAccountPeriod period(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, g_CTaxCurrency.period_start.GetDay(),
                             g_CTaxCurrency.period_end.GetDay(), g_CTaxCurrency.accounts, g_CTaxCurrency.chart_code,
                             g_CTaxCurrency.posting_code, g_CTaxCurrency.posting_entry_no,
                             g_CTaxCurrency.version2 == 1);
    BuildNCDAccountingPeriod(&period);
    RunNCDDataEntry(&period);
    MapNCDToAllCTAPs(&period);
}

// Rebuilds the whole period to get one CTAP's figures; `out` is left untouched when the period has
// no data for `ctap`.
void GetNCDDataForCTAP(int ctap, CT600NonCorporateDistributions* out) {
    CNCDAccountPeriod period(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, g_CTaxCurrency.period_start.GetDay(),
                             g_CTaxCurrency.period_end.GetDay(), g_CTaxCurrency.accounts, g_CTaxCurrency.chart_code,
                             g_CTaxCurrency.posting_code, g_CTaxCurrency.posting_entry_no,
                             g_CTaxCurrency.version2 == 1);
    BuildNCDAccountingPeriod(&period);
    if (const CNCDCTAPData* data = period.GetCTAPData(ctap)) data->MapToCurrencyElement(out);
}

// ---- capital assets ----

CCapAssCTAPData::CCapAssCTAPData(const PMCO_INT_REF& client, std::uint32_t assetsPeriod, std::uint32_t periodId,
                                 long start, long end, CTAPNo ctap)
    : client_(client), assets_period_(assetsPeriod), period_id_(periodId), start_(start), end_(end), ctap_(ctap) {
    // The keys checked are the collection's: the assets-period key is 0 until the capital-assets module numbers
    // its periods, and every client would otherwise report an error at each load.
    if (client.client_no == 0 || periodId == 0 || start == 0 || end == 0 || ctap < CTAPNo_1 || ctap > CTAPNo_4)
        _BusTaxError(8300, 314, 0, "CCapAssCTAPData", 75);
}

// An override replaces the figure outright; otherwise losses are used only up to the gains. Gains
// of 8,000 against losses of 3,000 plus 7,000 brought forward allow 8,000; gains of 12,000 allow
// 10,000.
double CCapAssCTAPData::GetAllowableLosses() const {
    if (results_.override_flag != 0) return results_.overridden_allowable_losses;
    const double losses = results_.losses_of_period + results_.losses_bf;
    return results_.gains < losses ? results_.gains : losses;
}

// With an override the net is worked out here from the overridden losses instead of being taken
// from the results: gains of 12,000 less 5,000 give 7,000, and a negative net becomes 0.
double CCapAssCTAPData::GetNetChargeableGains() const {
    if (results_.override_flag == 0) return results_.net_gains;
    const double net = results_.gains - GetAllowableLosses();
    return net > 0.0 ? net : 0.0;
}

// Only figures above zero count. Losses brought forward enter through GetAllowableLosses alone, so
// without an override 5,000 brought forward with no gains and no other figure answers false.
bool CCapAssCTAPData::HasData() const {
    const double figures[] = {results_.gains,     results_.losses_of_period, results_.overridden_allowable_losses,
                              GetAllowableLosses(), results_.further,        results_.further_1,
                              results_.further_2, results_.net_gains,        results_.further_3,
                              results_.further_4};
    for (double v : figures)
        if (kqdoubcmp(v, 0.0) > 0) return true;
    return false;
}

// Calculates once and keeps the results until the flag is cleared. They have to be fetched between
// the start and end calls, which bracket one CTAP's calculation.
bool CCapAssCTAPData::EnsureLoaded() {
    if (!loaded_) {
        results_ = CAPASS_RESULTS{};
        const std::int32_t code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap_));
        CGTDevuCalculationStart(client_, assets_period_, period_id_, start_, end_, code);
        CGTDevuCalculationGetResults(&results_);
        CGTDevuCalculationEnd();
        loaded_ = true;
    }
    return loaded_;
}

CCapAssDataCollection::CCapAssDataCollection(const PMCO_INT_REF& client, std::uint32_t assetsPeriod,
                                             std::uint32_t periodId, long start, long end)
    : client_(client), assets_period_(assetsPeriod), period_id_(periodId), start_(start), end_(end) {
    if (client.client_no == 0 || periodId == 0 || start == 0 || end == 0)
        _BusTaxError(8200, 314, 0, "CCapAssDataCollection", 61);
}

CCapAssCTAPData* CCapAssDataCollection::GetCapAssCTAPData(CTAPNo ctap) {
    CTaxLog log("CCapAssDataCollection::GetCapAssCTAPData");
    auto it = ctaps_.find(ctap);
    if (it == ctaps_.end()) {
        const long start = GetCTAPStartDate(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap)));
        const long end = GetCTAPEndDate(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap)));
        it = ctaps_.emplace(ctap, CCapAssCTAPData(client_, assets_period_, period_id_, start != 0 ? start : start_,
                                                  end != 0 ? end : end_, ctap))
                 .first;
    }
    // Runs for entries already held too, since InvalidateAll may have marked them for a new
    // calculation.
    it->second.EnsureLoaded();
    return &it->second;
}

void CCapAssDataCollection::InvalidateAll() {
    for (auto& [ctap, data] : ctaps_) data.ClearLoaded();
}

// A collection for the same client number and period is kept with its results; the assets period
// and the dates are not compared, so a change in those needs DestroyCapAssDataCollection first.
void CreateCapAssDataCollection(const PMCO_INT_REF& client, std::uint32_t assetsPeriod, std::uint32_t periodId,
                                long start, long end) {
    if (g_CapAssDataCollection != nullptr) {
        if (g_CapAssDataCollection->GetClientNo() == client.client_no &&
            g_CapAssDataCollection->GetPeriodId() == periodId)
            return;
        DestroyCapAssDataCollection();
    }
    g_CapAssDataCollection = new CCapAssDataCollection(client, assetsPeriod, periodId, start, end);
}

void DestroyCapAssDataCollection() {
    delete g_CapAssDataCollection;
    g_CapAssDataCollection = nullptr;
}

// Reports a missing collection but still returns null, so callers must test the result.
CCapAssDataCollection* GetCapAssDataCollection() {
    if (g_CapAssDataCollection == nullptr) _BusTaxError(8201, 315, 0, "CCapAssDataCollection", 115);
    return g_CapAssDataCollection;
}

bool HasCapitalAssetsGains(std::int32_t code) {
    const ctap_datastruct* r = GetCTAPDataForCTAP(code);
    if (r == nullptr) return false;
    // Totals recorded with "Record totals only" are the CTAP's gains, nil ones too.
    return r->gains_totals_only != 0 || kqdoubcmp(r->gains_for_period, 0.0) != 0 || kqdoubcmp(r->capital_loss_for_period, 0.0) != 0 ||
           kqdoubcmp(r->capital_losses_bf, 0.0) != 0;
}

double CapitalLossesBroughtInBesideTheModule(std::int32_t code) {
    const ctap_datastruct* r = GetCTAPDataForCTAP(code);
    if (r == nullptr || r->capital_gains_collected == 0) return 0.0;
    double own = 0.0;
    // The range test protects the cast to CTAPNo. Losses are not deducted as the module's own when
    // its results are overridden.
    if (g_CapAssDataCollection != nullptr && r->ctap_no >= 1 && r->ctap_no <= 4)
        if (const CCapAssCTAPData* data = g_CapAssDataCollection->GetCapAssCTAPData(static_cast<CTAPNo>(r->ctap_no));
            data != nullptr && data->GetResults().override_flag == 0)
            own = data->GetResults().losses_bf;
    // With 10,000 brought forward on the CTAP and 6,000 of it from the module, 4,000 remains; a
    // negative remainder becomes 0.
    const double broughtIn = r->capital_losses_bf - own;
    return kqdoubcmp(broughtIn, 0.0) > 0 ? broughtIn : 0.0;
}

void FormatFixedWidthMoney(double value, int decimals, char* out, int width, bool showZero) {
    if (out == nullptr || width <= 0) return;
    out[0] = '\0';
    if (value == 0.0 && !showZero) return;
    const int room = width - 1;
    std::string text;
    if (value < 1e20) {
        char format[32];
        // The format leaves one place for the terminator: width 10 with 2 decimals gives %9.2lf,
        // so 1234.5 comes out as 1234.50 behind two spaces.
        std::snprintf(format, sizeof format, "%%%d.%dlf", room, decimals);
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format, value);
        text = buffer;
    }
    // A number that does not fit is shown as asterisks, as a cut one would read as a different
    // amount: with width 10 and 2 decimals, 12345678.9 needs 11 characters where 9 fit.
    if (value >= 1e20 || static_cast<int>(text.size()) > room) text.assign(static_cast<std::size_t>(room), '*');
    strncpy2(out, text.c_str(), width);
}
