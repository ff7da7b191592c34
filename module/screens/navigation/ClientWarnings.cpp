/*
 * Works out which warnings apply to a client's period, lists them, and opens the matching message
 * or form when a row is double-clicked. The check pairs warning ids with tests when it is built
 * and runs them when asked; the ids that fire go to the list screen, whose notification handler
 * passes the chosen id on to a switch. Several tests read the loaded period's return records, and
 * several messages read g_CTaxCurrency rather than the client passed in, so the client being
 * checked should be the loaded one. The two entry functions at the end settle the earlier period's
 * instalment facts before a test runs.
 */
#include "screens/navigation/ClientWarnings.h"

#include <stdexcept>
#include <utility>

#include "records/client/PostingMasterCTAX.h"
#include "busobjects/AIALimitCalculation.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/Assets.h"
#include "busobjects/LossesDeductionAllowance.h"
#include "busobjects/PeriodData.h"
#include "bustax/uistrings.h"
#include "busobjects/MultipleTrade.h"
#include "computation/capital_allowances/assets/FullExpensingDisposals.h"
#include "records/client/MultipleTradesHelper.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "screens/instalments/QuarterlyInstalmentWarningUI.h"
#include "computation/InstalmentFinding.h"
#include "records/pages/losses/RingFenceTradesDataAccess.h"
#include "records/pages/schedules/CharitiesDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/return/IndicatorsDataAccess.h"
#include "records/computation/ResultRecord.h"
#include "computation/UIAccess.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "screens/navigation/WarningForms.h"
#include "recordstore/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/TaxRatesDataAccess.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

namespace {

// The record codes of the first to fourth CTAP, in that order. Business objects take a CTAP number
// from 1, while the return-record functions take these codes, so CTAP n goes with kCTAPCodes[n -
// 1]: CTAP 3 has code 13. Passing one kind where the other is expected reaches the wrong CTAP.
constexpr std::int32_t kCTAPCodes[4] = {6, 7, 13, 14};

// The CTAPs of the client record's accounting period: 0 without a period or CTAP collection.
int CTAPCount(const G_CURRENCY* client) {
    if (client == nullptr || client->account_period == nullptr) return 0;
    CCTAPCollection* ctaps = client->account_period->GetCTAPCollection();
    const int count = ctaps != nullptr ? ctaps->GetNumberOfCTAPs() : 0;
    // The cap at 4 keeps loops that index kCTAPCodes by this count inside the array.
    return count < 4 ? count : 4;
}

// The list is registered under kClientWarningsList, the id that the screen's constructor and its
// notification handler look for, so the three must stay in step.
const fp_DIALOG_REGISTRATION kClientWarningsTable{
    {kClientWarningsDialog,
     "Client Warnings",
     {{kClientWarningsList, "Warnings", fp_CONTROL_KIND::ListView}, {1, "OK"}}}};

}  // namespace

// The order here has no effect on the screen, whose rows follow the order in which the warnings
// fired. An id without a row is still listed, under a caption made from its number.
const ClientWarningCaptions g_ClientWarningCaptions = {
    {"Annual Investment Allowance", kWarningAIA},
    {"Creative Industries", kWarningCreativeIndustries},
    {"Above the Line", kWarningAboveTheLine},
    {"No Tax Rates Available", kWarningNoTaxRates},
    {"Exchange Rates", kWarningExchangeRates},
    {"Fixed Asset Register", kWarningFixedAssetRegister},
    {"Capital Allowances", kWarningCapitalAllowances},
    {"Posting date warning", kWarningPostingDate},
    {"Multiple Trade unallocated data", kWarningMultipleTradeUnallocated},
    {"Quarterly Instalment payments required", kWarningQuarterlyInstalments},
    {"Loss restriction may be applicable", kWarningLossRestriction},
    {"Northern Ireland Profits Included", kWarningNIProfits},
    {"Ring Fenced Profits Included", kWarningRingFenceProfits},
    {"Ring Fenced and Northern Ireland Profits Included", kWarningRingFenceAndNIProfits},
    {"Northern Ireland data", kWarningNIData},
    {"Multiple Trades", kWarningMultipleTrades},
    {"Instalment size on the return differs from the workings", kWarningInstalmentSize},
    {"Ring fence profits on page 37 (CT600I) without box 320 (Deductions and Reliefs)", kWarningRingFenceWithoutBox320},
    {"Full expensing asset disposed of", kWarningFullExpensingDisposal},
    {"Charity exemption not restricted", kWarningCharityRestriction},
    {"Group relief from a period overlapping in part", kWarningGroupReliefOverlap},
};

// ---- The check ----

void ClientWarningsCheck::AddWarningIdToCheckFuncMap(ClientWarningId id, std::function<bool()> test, bool flag) {
    // Entries are appended without a look for the same id, so registering an id twice would run
    // both tests and could list the warning twice. The order of registration is the order of the
    // results.
    tests_.push_back({id, std::move(test), flag});
}

std::vector<ClientWarningId> ClientWarningsCheck::GetWarningsForClient() const {
    std::vector<ClientWarningId> fired;
    // An entry without a test is passed over, because calling an empty std::function throws.
    for (const Entry& e : tests_)
        if (e.test && e.test()) fired.push_back(e.id);
    return fired;
}

// Runs just the tests asked for, which matters because a test can have side effects:
// TestCapitalAllowances repairs flags. The result keeps the order of registration, not that of
// ids, and an id repeated in ids still gives one result, since the outer loop goes over the
// entries.
std::vector<ClientWarningId> ClientWarningsCheck::GetWarningsForClient(const std::vector<ClientWarningId>& ids) const {
    std::vector<ClientWarningId> fired;
    for (const Entry& e : tests_) {
        bool asked = false;
        for (ClientWarningId id : ids) asked = asked || id == e.id;
        if (asked && e.test && e.test()) fired.push_back(e.id);
    }
    return fired;
}

// Gives the ids and their flags without running a test.
std::vector<std::pair<ClientWarningId, bool>> ClientWarningsCheck::RegisteredWarnings() const {
    std::vector<std::pair<ClientWarningId, bool>> out;
    for (const Entry& e : tests_) out.emplace_back(e.id, e.flag);
    return out;
}

// Building the check runs no test; it only stores lambdas. They hold this, so the object has to
// stay alive and in place for as long as its tests may be called.
CTaxClientWarningsCheck::CTaxClientWarningsCheck(G_CURRENCY* client, std::uint32_t periodValue)
    : client_(client), period_(periodValue) {
    // The creative-industries upgrade has no test in this build, and the several trades' unallocated data is
    // tested where the trades are allocated: both answer no warning.
    const auto none = [] { return false; };
    AddWarningIdToCheckFuncMap(kWarningAIA, [this] { return TestAIA(); }, true);
    AddWarningIdToCheckFuncMap(kWarningAboveTheLine, [this] { return TestAboveTheLineUpgrade(); }, true);
    AddWarningIdToCheckFuncMap(kWarningExchangeRates, [this] { return TestExchangeRates(); }, true);
    AddWarningIdToCheckFuncMap(kWarningCreativeIndustries, none, true);
    AddWarningIdToCheckFuncMap(kWarningNoTaxRates, [this] { return TestNoTaxRates(); }, true);
    AddWarningIdToCheckFuncMap(kWarningFixedAssetRegister, [this] { return TestFixedAssetRegister(); }, true);
    AddWarningIdToCheckFuncMap(kWarningCapitalAllowances, [this] { return TestCapitalAllowances(); }, true);
    AddWarningIdToCheckFuncMap(kWarningPostingDate, [this] { return TestPostingDate(); }, true);
    // Fires when the helper returns at least one entry for the client. The false at the end is the
    // flag handed out by RegisteredWarnings; it plays no part in whether the test runs or fires.
    AddWarningIdToCheckFuncMap(
        kWarningMultipleTradeUnallocated,
        [this] { return !MultipleTradesHelper::GetMTUnallocatedDataWarnings(client_, true).empty(); }, false);
    AddWarningIdToCheckFuncMap(kWarningQuarterlyInstalments, [this] { return TestQuarterlyInstalments(); }, false);
    AddWarningIdToCheckFuncMap(kWarningLossRestriction, [this] { return TestLossRestriction(); }, true);
    AddWarningIdToCheckFuncMap(kWarningNIProfits, [this] { return TestNIProfits(); }, true);
    AddWarningIdToCheckFuncMap(kWarningRingFenceProfits, [this] { return TestRingFenceProfits(); }, true);
    AddWarningIdToCheckFuncMap(kWarningRingFenceAndNIProfits, [this] { return TestRingFenceAndNIProfits(); }, true);
    AddWarningIdToCheckFuncMap(kWarningNIData, [this] { return TestNIData(); }, true);
    AddWarningIdToCheckFuncMap(kWarningMultipleTrades, [this] { return TestMultipleTrades(); }, true);
    AddWarningIdToCheckFuncMap(kWarningInstalmentSize, [this] { return TestInstalmentSize(); }, true);
    AddWarningIdToCheckFuncMap(kWarningRingFenceWithoutBox320, [this] { return TestRingFenceWithoutBox320(); }, true);
    AddWarningIdToCheckFuncMap(kWarningFullExpensingDisposal, [this] { return TestFullExpensingDisposal(); }, true);
    AddWarningIdToCheckFuncMap(kWarningCharityRestriction, [this] { return TestCharityRestriction(); }, true);
    AddWarningIdToCheckFuncMap(kWarningGroupReliefOverlap, [this] { return TestGroupReliefOverlap(); }, true);
}

// Concerns CTAPs during which the allowance limit changes for this type of business. Without a
// period or its CTAP collection there is nothing to measure and the answer is no warning.
bool CTaxClientWarningsCheck::TestAIA() const {
    if (client_ == nullptr || client_->account_period == nullptr) return false;
    CCTAPCollection* ctaps = client_->account_period->GetCTAPCollection();
    if (ctaps == nullptr) return false;
    const int count = CTAPCount(client_);
    const counted_ptr<CAIALimitCalculation> limits = busobjects::GetAIALimitCalculation();
    const int type = static_cast<int>(client_->business_type);
    bool warn = false;
    for (int n = 1; n <= count; ++n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        if (ctap == nullptr) continue;
        const long start = ctap->GetStartDate();
        const long end = ctap->GetEndDate();
        // A CTAP that lies wholly under one limit is skipped before its pools are read.
        if (!limits->GetStraddlesAIALimitChange(type, start, end)) continue;
        // The pools of the CTAP itself are measured against its own limit.
        const CPeriodData pools = GetPeriodData(
            client_->client_ref, client_->period_id, n, static_cast<long>(client_->trade_no), count <= 1);
        warn = pools.ArePoolsInvalid(limits->GetAIALimit(type, start, end));
    }
    return warn;
}

// Shared by the two asset tests. The assets are those of the client's whole accounting period, not
// of one CTAP. The pointer is null without a client, so callers check it before use.
counted_ptr<CAssetCollection> CTaxClientWarningsCheck::PeriodAssets() const {
    if (client_ == nullptr) return nullptr;
    return busobjects::GetAssetCollection(client_->client_ref, client_->chart_code, client_->period_start.GetDay(),
                                          client_->period_end.GetDay(), false);
}

bool CTaxClientWarningsCheck::TestFixedAssetRegister() const {
    const counted_ptr<CAssetCollection> assets = PeriodAssets();
    return assets && assets->HasNewCapitalAllowanceAssetsFromFAR();
}

// Asking this question can change data, so a second call may answer differently from the first.
// Wrong car flags answer true whether or not the repair succeeds, and the question about
// recalculating motor vehicles is reached only when no such flags are found.
bool CTaxClientWarningsCheck::TestCapitalAllowances() const {
    const counted_ptr<CAssetCollection> assets = PeriodAssets();
    if (!assets) return false;
    if (assets->HasCarsWithIncorrectWDAFlags()) {
        // Put right at once; the warning then asks for the pools to be worked out again.
        if (!assets->FixCarsWithIncorrectWDAFlags()) wp_display("The cars' capital allowance flags could not be put right.");
        return true;
    }
    return assets->HasMotorVehiclesNeedingWDARecalculation();
}

namespace {

constexpr const char* kCharityRestrictionText =
    "The claim to exemption says some of the income and gains may not be exempt or have not been applied for "
    "charitable purposes only (box E25). The computation takes all of a charity's income as exempt: the income that "
    "is not exempt and the non-charitable expenditure that restricts the exemption (CTA 2010 s.492 to 496) are not "
    "worked out. Check the profits chargeable and key what is not exempt yourself.";
constexpr const char* kGroupReliefOverlapText =
    "A claim to group relief is from a company whose accounting period overlaps this CTAP only in part. The claim "
    "is taken whole: it is not limited to the overlapping period (CTA 2010 s.139 to 142). Check that the amount "
    "claimed is no more than the overlap allows.";

// The CTAPs of the loaded period whose claims to group relief name a surrendering period that covers only part of
// the CTAP, or runs outside it.
bool HasPartOverlapGroupClaim() {
    for (std::int32_t code : kCTAPCodes) {
        CT600Struct* r = GetCT600StructForCTAP(code);
        // Records exist in CTAP order, so the first missing one ends the search: with two CTAPs
        // the loop stops at code 13.
        if (r == nullptr) break;
        static_cast<void>(ReadScheduleC1(code, false));  // a record not read leaves the rows as they are
        const long start = GetCTAPStartDate(code);
        const long end = GetCTAPEndDate(code);
        for (const CT600ScheduleC1Row* row = r->schedule_c_part_1.rows; row != nullptr; row = row->next) {
            // A row counts when either the current or the brought-forward amount is above zero.
            // Testing for "not greater than zero" also drops a value that is not a number.
            if (!(row->amount_claimed > 0.0) && !(row->bf_amount_claimed > 0.0)) continue;
            // A row lacking either date cannot be compared with the CTAP, so it raises nothing.
            if (row->period_start == 0 || row->period_end == 0) continue;
            // The surrendering period must cover the CTAP from its first day to its last to pass.
            // For a CTAP of 1 January to 31 December, a period of 1 April to 31 March starts too
            // late and fires, while one with the same dates as the CTAP, or a longer one around
            // it, does not.
            if (static_cast<long>(row->period_start) > start || static_cast<long>(row->period_end) < end) return true;
        }
    }
    return false;
}

}  // namespace

// Goes through the loaded return records rather than through client_, which is checked only so
// that nothing is reported without a client. The read call comes before the look at the record, so
// the answer rests on what that read leaves there.
bool CTaxClientWarningsCheck::TestCharityRestriction() const {
    if (client_ == nullptr) return false;
    for (std::int32_t code : kCTAPCodes) {
        CT600Struct* r = GetCT600StructForCTAP(code);
        if (r == nullptr) break;
        static_cast<void>(ReadCharityExemptions(code, false));  // always 1
        if (CharityExemptionsOf(*r).some_not_exempt == 1) return true;
    }
    return false;
}

// The search works on the loaded records and takes no client, so the null check stands here.
bool CTaxClientWarningsCheck::TestGroupReliefOverlap() const { return client_ != nullptr && HasPartOverlapGroupClaim(); }

// Only whether the list is empty matters here; HandleWarning builds the list again for the text of
// its message.
bool CTaxClientWarningsCheck::TestFullExpensingDisposal() const {
    return client_ != nullptr && !FullExpensingDisposals(*client_).empty();
}

// Needs both views of a CTAP: its business object for the trading status and the computed result,
// and its return record for the figures. It fires when brought-forward losses exist, the CTAP
// qualifies for allocating relief and the warning has not been suppressed.
bool CTaxClientWarningsCheck::TestLossRestriction() const {
    if (client_ == nullptr || client_->account_period == nullptr) return false;
    const CCTAPCollection* ctaps = client_->account_period->GetCTAPCollection();
    if (ctaps == nullptr) return false;
    bool warn = false;
    const int count = CTAPCount(client_);
    for (int n = 1; n <= count; ++n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        CT600Struct* record = GetCT600StructForCTAP(kCTAPCodes[n - 1]);
        // A CTAP that is not trading, has no return record or has no computed result is skipped,
        // and the later ones are still looked at.
        if (ctap == nullptr || !ctap->GetIsTrading() || record == nullptr || ctap->GetCTAXResult() == nullptr) continue;
        Orba::Tax::Wrappers::LossesDeductionAllowanceData data{};
        // The data has to be filled before the wrapper is built from it, and the same data then
        // answers the question about brought-forward losses.
        LossesDeductionAllowanceHelper(record, ctap->GetCTAXResult()).FillLossesDeductionAllowanceData(data);
        try {
            Orba::Tax::Wrappers::CorpLossesDeductionAllowanceWrapper wrapper(client_->client_no, client_->period_id,
                                                                             ctap->GetCTAPNo(), data);
            // Any CTAP of the period where the restriction may bite raises it, not only the last one.
            warn = warn || (data.HasAnyBFwdPrePostLosses() && wrapper.GetQualifiesForReliefAllocation() &&
                            !wrapper.GetSuppressReliefAllocationWarning());
        } catch (const std::exception&) {
            // A CTAP whose figures cannot be worked out is passed over.
        }
    }
    return warn;
}

// Looks only at the first day of the accounting period: for a period of 1 January to 31 December,
// the rates are sought for 1 January.
bool CTaxClientWarningsCheck::TestNoTaxRates() const {
    if (client_ == nullptr || client_->account_period == nullptr) return false;
    return !TaxRatesExistForDate(static_cast<long>(client_->period_start.GetDay()));
}

bool CTaxClientWarningsCheck::TestExchangeRates() const {
    if (client_ == nullptr || client_->account_period == nullptr) return false;
    // A posting currency of 0 ends the test before a rate is looked up.
    if (CAccountTotalHelper::GetPostingCurrency() == 0) return false;
    const double rate =
        CTaxBusinessObjectBroker::GetExchangeRate(client_->client_ref, client_->period_id, 1).GetExchangeRate();
    // Written as "not above zero" so that a rate of zero, a negative one and one that is not a
    // number all count as missing.
    return !(rate > 0.0);
}

// With a single CTAP there is nothing to divide by date, so the warning needs at least two. The
// cheap reasons for staying silent come first: the person's option to suppress it, then a period
// without relevant postings.
bool CTaxClientWarningsCheck::TestPostingDate() const {
    if (client_ == nullptr || CTAPCount(client_) <= 1) return false;
    const CCorpTaxComputationOptionsModel options(client_->client_no, client_->period_id, 0);
    if (options.getSuppressPostingDateWarning()) return false;
    // Only property income, loan relationships and their postings are allocated to CTAPs by date.
    CPostingMasterCTAX* master = client_->posting_master;
    if (master == nullptr) return false;
    // The sizes are added only to see whether any such posting exists; a posting held in two of
    // these groups would count twice without changing the answer.
    const std::size_t entries = master->GetPostingsByTypeIndex(8).size() + master->GetPostingsByTypeIndex(5).size() +
                                master->GetPostingsByTypeIndex(18).size() + master->GetAccountGroup310().size() +
                                master->GetAccountGroup306().size();
    if (entries == 0) return false;
    // An entry that was never stamped with a time of use has no date to be stale by.
    const long lastUsed = CPostingsHelper::GetPostingLastUsedDate(client_);
    // The comparison is strict: postings last used on the cut-off day itself do not warn, those
    // last used the day before do.
    return lastUsed != 0 && lastUsed < CDatesDEvu::PostingDateWarningCutOffDate();
}

// The form is built here only to ask its own rule and is never shown. HandleWarning asks the same
// form class, so the list and the form follow one rule. The answer is for the CTAP in
// g_ComputeCTAPCode, not for the whole period.
bool CTaxClientWarningsCheck::TestQuarterlyInstalments() const {
    if (client_ == nullptr) return false;
    CQuarterlyInstalmentWarningUI form(static_cast<std::int32_t>(client_->client_no),
                                       static_cast<std::int32_t>(client_->period_id), g_ComputeCTAPCode);
    return form.IsQuarterlyInstalmentWarningNeeded();
}

// Compares the size answered on the return with the one the workings give, for the CTAP in
// g_ComputeCTAPCode. With no keyed answer, or workings that reach no finding, there is nothing to
// compare and no warning. A keyed 1 against a worked 2 fires; two equal answers do not.
bool CTaxClientWarningsCheck::TestInstalmentSize() const {
    if (client_ == nullptr) return false;
    std::int32_t keyed = 0;
    // The value in keyed is used only after this call has answered true.
    if (!KeyedInstalmentSize(g_ComputeCTAPCode, &keyed)) return false;
    const InstalmentFinding finding = FindInstalmentsOfCTAP(g_ComputeCTAPCode);
    if (!finding.known) return false;
    return keyed != InstalmentAnswerOfReturn(g_ComputeCTAPCode, finding);
}

// The shared walk for tests that need nothing but the return record. It stops at the first CTAP
// that meets the test, so the test should not be relied on to see every record.
bool CTaxClientWarningsCheck::AnyCTAPReturn(const std::function<bool(const CT600Struct&)>& test) const {
    if (client_ == nullptr) return false;
    // Every CTAP of the loaded period has its return record, chained in CTAP order.
    for (std::int32_t code : kCTAPCodes) {
        const CT600Struct* record = GetCT600StructForCTAP(code);
        if (record == nullptr) break;
        if (test(*record)) return true;
    }
    return false;
}

// The part must exceed the whole to fire: with profits of 50,000, Northern Ireland profits of
// 50,000 pass and 50,001 warn.
bool CTaxClientWarningsCheck::TestNIProfits() const {
    return AnyCTAPReturn([](const CT600Struct& r) {
        return r.deductions_and_reliefs.NorthernIrelandProfitsIncluded > r.deductions_and_reliefs.profits;
    });
}

bool CTaxClientWarningsCheck::TestRingFenceProfits() const {
    return AnyCTAPReturn([](const CT600Struct& r) {
        return r.deductions_and_reliefs.RingFencedProfitsIncluded > r.deductions_and_reliefs.profits;
    });
}

// Catches what the two single tests miss. With profits of 50,000 and 30,000 of each kind, neither
// part exceeds the total, but together they make 60,000 and this test fires.
bool CTaxClientWarningsCheck::TestRingFenceAndNIProfits() const {
    return AnyCTAPReturn([](const CT600Struct& r) {
        const auto& d = r.deductions_and_reliefs;
        return d.RingFencedProfitsIncluded + d.NorthernIrelandProfitsIncluded > d.profits;
    });
}

// Walks the codes itself instead of using AnyCTAPReturn, because the helper takes a CTAP code and
// not a record. A text that is not empty means a finding, and HandleWarning shows the text of the
// same helper, so test and message agree.
bool CTaxClientWarningsCheck::TestRingFenceWithoutBox320() const {
    if (client_ == nullptr) return false;
    for (std::int32_t code : kCTAPCodes) {
        if (GetCT600StructForCTAP(code) == nullptr) break;
        if (!RingFenceProfitsOutsideBox320(code).empty()) return true;
    }
    return false;
}

// Both conditions must hold in the same CTAP's record: Northern Ireland data is present and the
// trading activity answer is set.
bool CTaxClientWarningsCheck::TestNIData() const {
    return AnyCTAPReturn([](const CT600Struct& r) {
        return r.northern_ireland.has_data != 0 && r.company_information.ni_trading_activity != 0;
    });
}

// Fires when a trade starts on the last day of a CTAP. For a CTAP ending on 31 March, a trade
// starting on 31 March warns and one starting on 30 March does not. The loop counts from 0 here
// because n is used only to index kCTAPCodes.
bool CTaxClientWarningsCheck::TestMultipleTrades() const {
    using Orba::Tax::DAL::Wrappers::CMultipleTrade;
    if (client_ == nullptr || !CMultipleTrade::HasMultipleTrades(client_->client_ref)) return false;
    const int count = CTAPCount(client_);
    for (int n = 0; n < count; ++n) {
        const ctap_datastruct* ctap = GetCTAPDataForCTAP(kCTAPCodes[n]);
        // A CTAP without data is skipped rather than ending the loop, so later CTAPs are still
        // checked.
        if (ctap == nullptr) continue;
        const long start = ctap->ctap_start.GetDay();
        const long end = ctap->ctap_end.GetDay();
        for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client_->client_ref, start, end))
            if (trade.GetStartDate() == end) return true;
    }
    return false;
}

// Uses the same list of CTAPs as the upgrade form, so the warning stops firing once the affected
// CTAPs have been marked as seen.
bool CTaxClientWarningsCheck::TestAboveTheLineUpgrade() const {
    return client_ != nullptr && !CTAPsNeedingAboveTheLineUpgrade(*client_, &AboveTheLineChangedByVer3).empty();
}

// Takes client and period from g_CTaxCurrency, as the signature carries only a CTAP number. A
// caller that pairs it with another client record would mix the figures of one client with the
// stored flags of another. Without an object for the CTAP the answer is false.
bool AboveTheLineChangedByVer3(int ctapNo) {
    const counted_ptr<CAboveTheLine> atl =
        busobjects::GetAboveTheLine(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo, 0);
    return atl && atl->HasATLCalculationChangeV3AffectedNotionalTaxWitheld();
}

// Gives CTAP numbers counted from 1, in rising order. If CTAP 1 is changed but already marked,
// CTAP 2 is changed and unmarked, and CTAP 3 is unchanged, the result is {2}. The change test is a
// parameter, so the selection does not depend on how a change is detected.
std::vector<int> CTAPsNeedingAboveTheLineUpgrade(const G_CURRENCY& client, const AboveTheLineChangedTest& changed) {
    std::vector<int> out;
    const int count = CTAPCount(&client);
    for (int n = 1; n <= count; ++n) {
        // The stored flags are read only for a CTAP that the change affects.
        if (!changed(n)) continue;
        const CDataFlags flags =
            CTaxBusinessObjectBroker::GetDataFlags(client.client_ref, client.period_id, static_cast<std::uint32_t>(n));
        if (!flags.GetAboveTheLineTaxCreditVer3Upgrade()) out.push_back(n);
    }
    return out;
}

// The answer tells whether saving worked, not whether the person agreed: it is also true when no
// CTAP is affected or the box is left unticked. Unticked, nothing is stored and the warning can
// fire again.
bool RunAboveTheLineUpgradeWarning(const G_CURRENCY& client, const AboveTheLineChangedTest& changed) {
    const std::vector<int> ctaps = CTAPsNeedingAboveTheLineUpgrade(client, changed);
    if (ctaps.empty()) return true;
    bool ticked = false;
    {
        AboveTheLineUpgradeWarningUI form;
        (void)form.process();  // the form only informs: its tick is what counts
        // The tick has to be copied out while the form still exists; the form is gone at the end
        // of this block, before anything is saved.
        ticked = form.tick().get();
    }
    if (!ticked) return true;
    bool stored = true;
    for (int n : ctaps) {
        CDataFlags flags =
            CTaxBusinessObjectBroker::GetDataFlags(client.client_ref, client.period_id, static_cast<std::uint32_t>(n));
        flags.SetAboveTheLineTaxCreditVer3Upgrade(true);
        // EnsurePersisted stands on the left of && so that it runs for every listed CTAP even
        // after an earlier one has failed. The other way round, the first failure would stop the
        // rest from being saved.
        stored = flags.EnsurePersisted() && stored;
    }
    return stored;
}

// Unlike the Above the Line upgrade, this asks for no tick: once the message is closed, every CTAP
// of the period is marked as seen. The answer is false when at least one of them could not be
// saved.
bool RunCreativeIndustriesUpgradeWarning(const G_CURRENCY& client) {
    wp_messagebox(CStringTableDEvu::GetString(208).c_str(),
                  "The program has detected that Enhanced Expenditure and Tax Credit\nhas been previously calculated "
                  "but must be updated to reflect\nthe April 2014 budget changes to Enhanced Expenditure and Tax "
                  "Credit.\n\nPlease select the Data Entry | Enhanced Expenditure and\nData Entry | Calculation | "
                  "Tax Reconciliation | Box 87 to\namend the entries accordingly");
    bool stored = true;
    const int count = CTAPCount(&client);
    for (int n = 1; n <= count; ++n) {
        CDataFlags flags =
            CTaxBusinessObjectBroker::GetDataFlags(client.client_ref, client.period_id, static_cast<std::uint32_t>(n));
        flags.SetCreativeIndustriesUpgrade(true);
        stored = flags.EnsurePersisted() && stored;
    }
    return stored;
}

std::string NoTaxRatesMessage() {
    std::string text = CStringTableDEvu::GetString(408).c_str();
    // Only the first placeholder is filled, by plain text replacement. If the table's text has
    // none, it is shown as it stands.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, kq::DateText(CTaxRatesDataAccess::GetDateOfFirstTaxRate()));
    return text;
}

// ---- The screen ----

ClientWarningsUI::ClientWarningsUI(std::vector<ClientWarningId> warnings, const ClientWarningCaptions& captions)
    : fp_FORM(kClientWarningsDialog), warnings_(std::move(warnings)) {
    // The window must exist before its list can be found and filled. It is opened hidden, so the
    // person sees it only when RunScreen shows it with the rows in place.
    open_invisible(true);
    HWND list = GetDlgItem(window(), static_cast<int>(kClientWarningsList));
    wp::ListViewModel* model = list != nullptr ? wp_listview(list) : nullptr;
    // Without the list control the form stays usable but has no rows.
    if (model == nullptr) return;
    model->columns = {{"Warning", 300}};
    // Rows are added in the order of warnings_, so row i stands for warnings_[i]. The double-click
    // handler relies on this; sorting or leaving out rows here would open the wrong warning.
    for (ClientWarningId id : warnings_) {
        // Set first as the fallback for an id without a caption. The search below does not stop at
        // a match, so of two captions for one id the later would win.
        std::string caption = "Warning " + std::to_string(static_cast<int>(id));
        for (const auto& row : captions)
            if (row.second == id) caption = row.first;
        model->rows.push_back({caption});
        model->row_data.push_back(static_cast<LPARAM>(id));
    }
}

ClientWarningsUI::~ClientWarningsUI() = default;

void ClientWarningsUI::RunScreen() {
    show_form();
    (void)process();  // the screen only informs: OK or cancel both just close it
}

// Reacts only to a double click in the warnings list. The answer true means the message has been
// dealt with; other messages get false.
bool ClientWarningsUI::dialog_procedure(unsigned message, unsigned long wparam, long lparam) {
    if (message != WM_NOTIFY || static_cast<long>(wparam) != kClientWarningsList || lparam == 0) return false;
    // For a double click, Windows passes a structure that begins with the same header and item
    // number as NMLISTVIEW, and only those two are read here.
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lparam);
    if (nm->hdr.code != NM_DBLCLK) return false;
    // A double click on the empty part of the list arrives with item -1. It is taken as handled,
    // and nothing opens.
    if (nm->iItem < 0 || static_cast<size_t>(nm->iItem) >= warnings_.size()) return true;
    // A copy is passed because HandleWarning takes a reference it could change. The row stays in
    // the list afterwards, so a warning can be opened again.
    ClientWarningId id = warnings_[static_cast<size_t>(nm->iItem)];
    HandleWarning(id);
    return true;
}

CTaxClientWarningsUI::CTaxClientWarningsUI(std::vector<ClientWarningId> warnings)
    : ClientWarningsUI(std::move(warnings), g_ClientWarningCaptions) {}

CTaxClientWarningsUI::~CTaxClientWarningsUI() = default;

// Opens the message or form for one warning. An id without a case does nothing, so a new warning
// needs a registered test, a caption and a case here. The list carries only ids, so cases that
// show figures or names work them out again.
void CTaxClientWarningsUI::HandleWarning(ClientWarningId& id) {
    CTaxWarningMessages messages;
    switch (id) {
        case kWarningAIA:
            wp_messagebox(CStringTableDEvu::GetString(552).c_str(),
                          UserInterfaceStringGenerator::GenerateAIAWarning().c_str());
            break;
        case kWarningCreativeIndustries:
            // A false answer means that at least one CTAP's flag was not saved, hence the notice
            // to the person.
            if (!RunCreativeIndustriesUpgradeWarning(g_CTaxCurrency))
                wp_display("The warning could not be marked as seen: it will be shown again.");
            break;
        case kWarningAboveTheLine:
            if (!RunAboveTheLineUpgradeWarning(g_CTaxCurrency, &AboveTheLineChangedByVer3))
                wp_display("The warning could not be marked as seen: it will be shown again.");
            break;
        case kWarningNoTaxRates:
            wp_messagebox(CStringTableDEvu::GetString(143).c_str(), NoTaxRatesMessage().c_str());
            break;
        case kWarningPostingDate: ShowPostingDateWarning(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id); break;
        case kWarningFixedAssetRegister:
            wp_messagebox("Fixed Asset Register",
                          "The program has detected that Assets have been\ncreated and included for Capital "
                          "Allowances.\n\nPlease select the Edit | Capital Allowances option and\neither select "
                          "option \"B - Re-calculate\" or\n\"D - Re - calculate\" to update the pool.");
            break;
        case kWarningCapitalAllowances:
            wp_messagebox("Capital Allowances",
                          "The program has detected that the Writing down allowance\nhas been previously "
                          "calculated for Motor Vehicles\nbut must be updated to reflect the changes to WDA.\n\n"
                          "Please select the Edit | Capital Allowance option and either\nselect option \"B - "
                          "Re-calculate\" to update the pool, or\nmanually update the pool by using option \"E - "
                          "Maintain Pool\".");
            break;
        case kWarningExchangeRates: GetWrapUIAccess()->WarnMissingExchangeRates(g_CTaxCurrency.period_id); break;
        case kWarningLossRestriction: RunLossesDeductionAllowanceWarnings(); break;
        case kWarningQuarterlyInstalments: {
            CQuarterlyInstalmentWarningUI form(static_cast<std::int32_t>(g_CTaxCurrency.client_no),
                                               static_cast<std::int32_t>(g_CTaxCurrency.period_id),
                                               g_ComputeCTAPCode);
            // Asked again because a dismissal stored from this form may have settled the matter
            // while the list stayed open; a second double click then opens nothing.
            if (form.IsQuarterlyInstalmentWarningNeeded()) {
                form.show_form();
                (void)form.process();  // a dismissal is stored by the form itself
            }
            break;
        }
        case kWarningNIProfits: messages.ShowNIProfitsExceedChargeable(); break;
        case kWarningRingFenceProfits: messages.ShowRingFenceProfitsExceedChargeable(); break;
        case kWarningRingFenceAndNIProfits: messages.ShowRingFenceAndNIProfitsExceedChargeable(); break;
        case kWarningNIData: (void)messages.ConfirmNIDataCannotBeFiled(false); break;
        case kWarningMultipleTrades: messages.ShowMultipleTradeDatesInvalid(); break;
        case kWarningInstalmentSize: {
            // The size and the reason quoted in the message come from this fresh finding, made for
            // the same CTAP the test looked at.
            const InstalmentFinding finding = FindInstalmentsOfCTAP(g_ComputeCTAPCode);
            const std::string text = "The Indicators page answers the return's instalment boxes (630 and 631) "
                                     "otherwise than the quarterly instalment workings, which find the company " +
                                     instalments::CompanySizeText(finding.plan) + ": " + finding.plan.reason +
                                     "\n\nThe return carries the page's answer.";
            wp_messagebox("Instalment size", text.c_str());
            break;
        }
        case kWarningRingFenceWithoutBox320: {
            std::string text;
            // Gathers the findings of the loaded CTAPs into one message. The blank line goes in
            // only before a second or later text, so a single finding has no gap above it.
            for (std::int32_t code : kCTAPCodes) {
                if (GetCT600StructForCTAP(code) == nullptr) break;
                const std::string one = RingFenceProfitsOutsideBox320(code);
                if (!one.empty()) text += (text.empty() ? "" : "\n\n") + one;
            }
            // If the helper no longer finds anything by the time the row is opened, no empty box
            // is shown.
            if (!text.empty()) wp_messagebox("Ring fence profits", text.c_str());
            break;
        }
        case kWarningMultipleTradeUnallocated: MultipleTradesHelper::ShowMTUnallocatedDataWarning(&g_CTaxCurrency, false); break;
        case kWarningCharityRestriction: wp_messagebox("Charity exemption", kCharityRestrictionText); break;
        case kWarningGroupReliefOverlap: wp_messagebox("Group relief", kGroupReliefOverlapText); break;
        case kWarningFullExpensingDisposal:
            wp_messagebox("Full expensing",
                          FullExpensingDisposalsWarning(FullExpensingDisposals(g_CTaxCurrency)).c_str());
            break;
        default: break;
    }
}

// Runs every registered test and shows the screen only if something fired. The settling step takes
// no client, so it is done only when the pointer passed in is the loaded client itself; an equal
// copy elsewhere in memory does not count.
void ShowClientWarningsScreen(G_CURRENCY* client, std::uint32_t periodValue) {
    // The instalments warning finds what the workings find, the period before included.
    if (client == &g_CTaxCurrency) SettleLargeBeforeOfFirstCTAP();
    const CTaxClientWarningsCheck check(client, periodValue);
    // The list is taken once, before the screen opens. Dealing with a warning there does not
    // remove its row; that takes a new call.
    const std::vector<ClientWarningId> fired = check.GetWarningsForClient();
    if (fired.empty()) return;
    CTaxClientWarningsUI screen(fired);
    screen.RunScreen();
}

// The shorter check for reports: it runs five chosen tests, so the asset flags repaired by
// TestCapitalAllowances are left alone here. The screen is closed before the function returns, and
// the caller gets the ids that fired, empty when there are none or no client is given.
std::vector<ClientWarningId> ShowReportClientWarnings(G_CURRENCY* client) {
    if (client == nullptr) return {};
    if (client == &g_CTaxCurrency) SettleLargeBeforeOfFirstCTAP();
    const CTaxClientWarningsCheck check(client, client->period_no);
    const std::vector<ClientWarningId> fired = check.GetWarningsForClient(
        {kWarningPostingDate, kWarningMultipleTradeUnallocated, kWarningQuarterlyInstalments, kWarningLossRestriction,
         kWarningRingFenceWithoutBox320});
    if (!fired.empty()) {
        CTaxClientWarningsUI screen(fired);
        screen.RunScreen();
    }
    return fired;
}
