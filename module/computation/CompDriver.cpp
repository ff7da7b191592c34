// The computation driver: runs of the client-ready protocol for callers that compute a client without the user.
#include "computation/CompDriver.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "bustax/clientindex.h"
#include "bustax/ctaxlog.h"
#include "bustax/paths.h"
#include "bustaxaccounts/ChartDatabase.h"
#include "bustaxaccounts/PostingCodes.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "computation/CTAPComputation.h"
#include "computation/CompDriverAccess.h"
#include "computation/MultiPeriodSave.h"
#include "computation/RefreshData.h"
#include "busobjects/CorpTradingLosses.h"
#include "records/client/MultipleTradesHelper.h"
#include "records/computation/ResultRecord.h"
#include "menus/postentries.h"
#include "postings/BusinessTaxPostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "records/client/ClientReady.h"
#include "suite/toolbar.h"
#include "taxdata/DatesDataAccess.h"
#include "sharedtypes/client.h"

std::uint32_t g_SavedPostingEntryNo = 0;

namespace {

constexpr const char* kSource = "CompDriver";

// The client's posting code in the chart's client-codes file; empty when none.
std::string PostingCodeOf(const char* chart, std::uint32_t clientNo) {
    if (chart == nullptr || chart[0] == '\0') return {};
    return postingcodes::Find(chart, clientNo);
}

// The first business-tax entry made for an accounts-production entry; 0 when none.
std::uint32_t BusinessTaxEntryFor(const char* chart, const std::string& postingCode, std::uint32_t apEntry) {
    if (postingCode.empty()) return 0;
    // Opened on its own: the shared block stays with the loaded client's file.
    char folder[260];
    if (GetPostingPath(folder, sizeof folder) != 0) return 0;
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kBtPostingRecordLength, kBtPostingKeyLength, folder,
                BusinessTaxPostingFileName(chart, postingCode.c_str()).c_str(), owner, kBtModeReadOnly, kSource,
                __LINE__, 0) != kBsOk)
        return 0;
    std::memset(fcb->key, 0, fcb->key_length);
    const std::uint16_t kind = 2;
    std::memcpy(fcb->key, &kind, 2);
    std::uint32_t found = 0;
    for (int status = _bt(kBtGetGreater, fcb, 0, kSource, __LINE__, 0); status == kBsOk;
         status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
        std::uint16_t recordKind = 0;
        std::memcpy(&recordKind, fcb->rec, 2);
        if (recordKind != 2) break;
        std::uint32_t entry = 0, business = 0;
        std::memcpy(&entry, fcb->rec + 2, 4);
        std::memcpy(&business, fcb->rec + 8, 4);
        if (business == apEntry && (found == 0 || entry < found)) found = entry;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

// The client's chart (the one chart connection it has); empty when it has none or several. The toolbar's chart,
// where it holds the client, is the answer.
std::string ChartOf(std::uint32_t clientNo) {
    const TBCTRL* toolbar = GetToolBar();
    const std::string named(toolbar->chart_code, strnlen(toolbar->chart_code, sizeof toolbar->chart_code));
    char chart[16] = {};
    if (CICOREGetNamedClientChart(clientNo, named.c_str(), chart, sizeof chart) != 1) return {};
    return chart;
}

// Names the record's client on the toolbar, as a command that selected it leaves the toolbar: the client's visible
// id and chart are put into the record and onto the toolbar (which the loading reads).
void NameRecordClientOnToolbar() {
    TBCTRL* toolbar = GetToolBar();
    G_CURRENCY& client = g_CTaxCurrency;
    // The id the toolbar holds (the client a command was given) is the likely one: confirmed by its key, it
    // spares a walk of the index.
    const std::string hint(toolbar->visible_id, strnlen(toolbar->visible_id, sizeof toolbar->visible_id));
    const std::string id = clientindex::VisibleIdOf(client.client_ref.client_no, hint);
    std::string chart = ChartOf(client.client_ref.client_no);
    if (chart.empty()) chart.assign(client.chart_code, strnlen(client.chart_code, sizeof client.chart_code));
    if (!id.empty()) {
        strncpy2(client.visible_id, id.c_str(), sizeof client.visible_id);
        std::memset(toolbar->visible_id, 0, sizeof toolbar->visible_id);
        strncpy2(toolbar->visible_id, id.c_str(), sizeof toolbar->visible_id);
        toolbar->business_no = client.client_ref.client_no;
    }
    if (!chart.empty()) {
        strncpy2(client.chart_code, chart.c_str(), sizeof client.chart_code);
        std::memset(toolbar->chart_code, 0, sizeof toolbar->chart_code);
        strncpy2(toolbar->chart_code, chart.c_str(), sizeof toolbar->chart_code);
    }
}

// While a run loads the client of the record's key rather than the toolbar's: the record's client is named on the
// toolbar, and the toolbar is given back after.
class ScopedRecordClient {
public:
    explicit ScopedRecordClient(bool active) : active_(active) {
        if (!active_) return;
        saved_ = *GetToolBar();
        NameRecordClientOnToolbar();
    }
    ~ScopedRecordClient() {
        if (active_) *GetToolBar() = saved_;
    }
    ScopedRecordClient(const ScopedRecordClient&) = delete;
    ScopedRecordClient& operator=(const ScopedRecordClient&) = delete;

private:
    bool active_;
    TBCTRL saved_{};
};

}  // namespace

RecordClientOnToolbar::RecordClientOnToolbar() : saved_(*GetToolBar()) { NameRecordClientOnToolbar(); }
RecordClientOnToolbar::~RecordClientOnToolbar() { *GetToolBar() = saved_; }

bool ComputeNamedClientPeriod(long periodEnd) {
    // The period is computed twice or more (a company with several trades again after its trades' figures are
    // refreshed): each trade's losses records are written once, as the last computation leaves them.
    CCorpTradingLossesHold tradesLosses;
    bool computed = false;
    {
        CTaxCompDriver driver;
        computed = driver.DoComputation(periodEnd, 0, 0);
    }
    // A company with several trades takes its trading profit from each trade's figures, which a run with the
    // pre-computation refreshes from the loaded period before it loads and computes the period again, as making
    // the client ready does. That run loads the client the toolbar names: it names the record's client for it (a
    // run for the practice manager has no client on the toolbar). A run the practice manager stopped loaded
    // nothing to compute again.
    if (computed && g_CTaxCurrency.account_period != nullptr &&
        MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref)) {
        const ScopedRecordClient named(true);
        CTaxCompDriver again;
        computed = again.DoComputation(periodEnd, static_cast<long>(g_CTaxCurrency.posting_entry_no), 1);
    }
    return StoreHeldTradesLosses(tradesLosses, &g_CTaxCurrency) && computed;
}

// Gives back what a load of another client left in the record before the kept record is put back.
void ReleaseLoadedClient(G_CURRENCY* record, std::uint32_t keptPeriodId) {
    ClientSetup(record).FreeCTAPData(record);
    FreeResultChain(record->ctap_data);
    delete record->account_period;
    record->account_period = nullptr;
    CCleanUpCurrency::DeleteCurrencyItems(record);
    const std::uint32_t period = record->period_id;
    if (period != 0 && period != keptPeriodId && CLogicalLock::IsHeld(CLogicalLock::kPeriodLock, &period, 4)) {
        // A save open over several periods holds the period until it ends.
        if (!MultiPeriodSave::KeepsPeriod(period)) CLogicalLock::ReleaseLock(0, CLogicalLock::kPeriodLock, &period, 4);
        if (g_LockedPeriodId == period) g_LockedPeriodId = keptPeriodId;
    }
}


namespace Orba::Tax::Wrappers {

PostingEntry GetPostingEntry(const PMCO_INT_REF& client, long date) {
    PostingEntry found;
    if (client.client_no == 0 || date <= 0) return found;
    const std::string chart = ChartOf(client.client_no);
    if (chart.empty()) return found;
    std::uint32_t* rows = nullptr;
    LoadPostingInfo(0, chart.c_str(), client.client_no, &rows);
    for (const std::uint32_t* row = rows; row != nullptr && row[0] != 0; row += 2) {
        bool known = false;
        const long end = CDatesDataAccess::GetPeriodEndDate(static_cast<long>(row[1]), &known);
        if (!known || date > end) continue;
        const long start = CDatesDataAccess::GetPeriodStart(client, end, &known);
        if (!known || date < start) continue;
        found.posting_entry_no = row[0];
        break;
    }
    std::free(rows);
    if (found.posting_entry_no != 0)
        found.bt_posting_entry =
            BusinessTaxEntryFor(chart.c_str(), PostingCodeOf(chart.c_str(), client.client_no), found.posting_entry_no);
    return found;
}

}  // namespace Orba::Tax::Wrappers

int CreateCompDriverBB(void** out) {
    if (out == nullptr) return 0;
    *out = static_cast<ICorpTaxCompDriver*>(new (std::nothrow) CTaxCompDriver());
    return 0;
}

CTaxCompDriver* GetRunningCompDriver() { return dynamic_cast<CTaxCompDriver*>(g_CTaxCurrency.comp_driver); }

bool IsNoDriverRunning() {
    const CTaxCompDriver* driver = GetRunningCompDriver();
    return driver == nullptr || !driver->IsRunning();
}

void CTaxCompDriver::LinkAsRunning(bool on) {
    running_ = on;
    g_CTaxCurrency.comp_driver = on ? this : nullptr;
}

ICorpTaxCompDriver* CTaxCompDriver::SetOption(long option) {
    option_ = static_cast<std::int32_t>(option);
    return this;
}

ICorpTaxCompDriver* CTaxCompDriver::SetRefreshType() {
    refresh_type_ = 2;
    return this;
}

void CTaxCompDriver::CreateResults(ICompResults** results) {
    if (results == nullptr) return;
    delete *results;
    *results = nullptr;
    if (success_) *results = new (std::nothrow) CompResults(this);
}

bool CTaxCompDriver::DoComputation(long date, long postingEntryNo, int preCompute) {
    success_ = false;
    if (!PreComputeMultipleTrades(preCompute == 1))
        CTaxLog::Write("pre-computation: a trade's losses could not be stored\n");
    return Run(date, postingEntryNo, preCompute, refresh_type_, true);
}

bool CTaxCompDriver::DoComputationWithoutPreCompute(long date, long postingEntryNo) {
    success_ = false;
    return Run(date, postingEntryNo, 1, 0, false);
}

bool CTaxCompDriver::Run(long date, long postingEntryNo, int loadMode, std::uint32_t refreshType,
                         bool miningStopAnswers) {
    G_CURRENCY& client = g_CTaxCurrency;
    if (g_SavedPostingEntryNo == 0) {
        g_SavedPostingEntryNo = client.posting_entry_no;
        g_SavedBtPostingEntry = client.bt_posting_entry;
    }
    // The entry is settled before the record is touched: a run that cannot start leaves the record as it was.
    std::uint32_t entry = 0;
    std::uint32_t btEntry = client.bt_posting_entry;
    if (postingEntryNo == 0) {
        posting_entry_ = Orba::Tax::Wrappers::GetPostingEntry(client.client_ref, date);
        entry = posting_entry_.posting_entry_no;
        btEntry = posting_entry_.bt_posting_entry;
    } else if (postingEntryNo > 0) {
        entry = static_cast<std::uint32_t>(postingEntryNo);
    }
    if (static_cast<std::int32_t>(entry) <= 0) return false;
    client.posting_entry_no = entry;
    client.bt_posting_entry = btEntry;

    rows_.clear();
    const std::uint32_t requestedClient = client.client_ref.client_no;
    bool stop = false;
    int exitCode = 0;
    int mode = loadMode;
    g_LastReselectResult = -1;
    // The business-tax posting file open now may be another client's: the load opens the one it needs.
    FCBBroker::Release(10);
    LinkAsRunning(true);
    {
        ScopedRecordClient recordClient(loadMode != 1);
        LoadToolbarClient(&stop, &exitCode, &mode, false, static_cast<int>(refreshType));
    }
    LinkAsRunning(false);

    if (miningStopAnswers && g_DataMiningRun && stop) {
        success_ = true;
        return true;
    }
    // Only the client and period asked for count: a refused load leaves whatever was loaded before.
    const bool reselected = g_LastReselectResult == 0 || g_LastReselectResult == -1;
    const bool loaded = reselected && client.account_period != nullptr &&
                        (loadMode == 1 || requestedClient == 0 || client.client_ref.client_no == requestedClient) &&
                        client.posting_entry_no == entry;
    success_ = loaded;
    if (!loaded) return false;
    CollectResults();
    return true;
}

namespace {

// Runs `run` on a cleared client record of client `clientNo` in place of the loaded one, then gives back what that run
// loaded (the period's lock among it) and puts the loaded record back, whether or not the run succeeded.
bool WithLoadedRecordSetAside(std::uint32_t clientNo, const std::function<bool(G_CURRENCY& record)>& run) {
    G_CURRENCY& record = g_CTaxCurrency;
    CCleanUpCurrency::DeleteCurrencyItems(&record);
    G_CURRENCY kept;
    std::memcpy(static_cast<void*>(&kept), &record, sizeof kept);
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    SetClientNumber(record, clientNo);
    const bool ran = run(record);
    ReleaseLoadedClient(&record, kept.period_id);
    std::memcpy(static_cast<void*>(&record), &kept, sizeof record);
    return ran;
}

}  // namespace

bool WithOtherPeriodComputed(std::uint32_t clientNo, const Orba::Tax::Wrappers::PostingEntry& entry, long end,
                             const std::function<void(G_CURRENCY& record)>& use) {
    return WithLoadedRecordSetAside(clientNo, [&](G_CURRENCY& record) {
        record.bt_posting_entry = entry.bt_posting_entry;
        record.posting_entry_no = entry.posting_entry_no;
        const int refusedBefore = CLogicalLock::RefusedCount();
        CTaxCompDriver driver;
        bool computed = driver.DoComputationWithoutPreCompute(end, static_cast<long>(entry.posting_entry_no));
        // A company with several trades takes its trading profit from its trades' results, which a period not loaded
        // since its accounts were posted does not hold yet: they are worked out from the period just loaded and it
        // is computed again, as a load of the client does. A trade's figures that could not be stored leave the run
        // failed.
        if (computed && record.account_period != nullptr &&
            MultipleTradesHelper::DoesClientHaveMultipleTrades(record.client_ref)) {
            computed = driver.PreComputeMultipleTrades(true) &&
                       driver.DoComputationWithoutPreCompute(end, static_cast<long>(entry.posting_entry_no));
        }
        if (computed && record.account_period != nullptr) use(record);
        if (!computed) MultiPeriodSave::NoteOtherPeriodFailed(end, CLogicalLock::RefusedCount() != refusedBefore);
        return computed;
    });
}

bool WithOtherClientPeriodComputed(std::uint32_t clientNo, long end, const std::function<void(G_CURRENCY& record)>& use,
                                   bool* locked) {
    return WithLoadedRecordSetAside(clientNo, [&](G_CURRENCY& record) {
        record.period_end.SetDay(static_cast<std::int32_t>(end));
        record.external_driver = 1;
        // The loads follow the toolbar: it names the record's client while the period is loaded and used.
        const RecordClientOnToolbar named;
        const int refusedBefore = CLogicalLock::RefusedCount();
        const bool computed = ComputeNamedClientPeriod(end) && record.account_period != nullptr &&
                              record.client_ref.client_no == clientNo &&
                              record.period_end.GetDay() == static_cast<std::int32_t>(end);
        if (computed) use(record);
        if (locked != nullptr) *locked = !computed && CLogicalLock::RefusedCount() != refusedBefore;
        return computed;
    });
}

bool ComputeOtherPeriodOfLoadedClient(long end) { return WithOtherPeriodOfLoadedClient(end, [] { return true; }); }

bool WithOtherPeriodOfLoadedClient(long end, const std::function<bool()>& whileLoaded) {
    const bool computed = WithLoadedRecordSetAside(g_CTaxCurrency.client_ref.client_no, [&](G_CURRENCY& record) {
        record.period_end.SetDay(static_cast<std::int32_t>(end));
        record.external_driver = 1;
        bool done = ComputeNamedClientPeriod(end) && record.account_period != nullptr &&
                    record.period_end.GetDay() == static_cast<std::int32_t>(end) && record.ctap_data != nullptr;
        for (const ctap_datastruct* r = record.ctap_data; done && r != nullptr; r = r->next)
            if (r->computed != kCTAPComputed) done = false;
        return done && whileLoaded();
    });
    // The loaded period is loaded again, so that the session holds it as before.
    G_CURRENCY& record = g_CTaxCurrency;
    CTaxCompDriver again;
    const bool reloaded =
        again.DoComputationWithoutPreCompute(record.period_end.GetDay(), static_cast<long>(record.posting_entry_no));
    return computed && reloaded;
}

void RestoreSavedPeriodAfterComputation(bool force) {
    if (g_SavedPostingEntryNo == 0 || g_SavedBtPostingEntry == 0) return;
    G_CURRENCY& client = g_CTaxCurrency;
    if ((g_SavedPostingEntryNo == client.posting_entry_no || g_SavedBtPostingEntry == client.bt_posting_entry) &&
        !force)
        return;
    g_RestoringSavedPeriod = true;
    client.posting_entry_no = g_SavedPostingEntryNo;
    client.bt_posting_entry = g_SavedBtPostingEntry;
    client.comp_driver = nullptr;
    bool stop = false;
    int exitCode = 0;
    int mode = 1;
    // The client was opened already: going back to its period shows none of the warnings an opening shows.
    LoadToolbarClient(&stop, &exitCode, &mode, false, RefreshData::RefreshNoWarnings);
    client.comp_driver = nullptr;
    g_SavedPostingEntryNo = 0;
    g_SavedBtPostingEntry = 0;
    g_RestoringSavedPeriod = false;
}

bool RunComputation(long clientNo, long period) {
    bool result = false;
    const long end = CDatesDataAccess::GetPeriodEndDate(period);
    CTaxCompDriver driver;
    driver.SetRefreshType();
    G_CURRENCY& client = g_CTaxCurrency;
    // Another client, or another period of this one, is computed on a cleared record; the loaded client's record
    // is put back afterwards.
    if (static_cast<std::uint32_t>(clientNo) != client.client_ref.client_no || end != client.period_end.GetDay()) {
        CCleanUpCurrency::DeleteCurrencyItems(&client);
        G_CURRENCY kept;
        std::memcpy(static_cast<void*>(&kept), &client, sizeof kept);
        std::memset(static_cast<void*>(&client), 0, sizeof client);
        SetClientNumber(client, static_cast<std::uint32_t>(clientNo));
        client.period_end.SetDay(end);
        client.external_driver = 1;
        result = driver.DoComputation(client.period_end.GetDay(), 0, 0);
        ReleaseLoadedClient(&client, kept.period_id);
        std::memcpy(static_cast<void*>(&client), &kept, sizeof client);
    }
    // The loaded client is computed again in every case; what that run answers is not the callback's answer.
    if (!driver.DoComputation(client.period_end.GetDay(), static_cast<long>(client.posting_entry_no), 1)) {
        // Nothing more to do: the loaded client stays as the protocol left it.
    }
    return result;
}

unsigned long CTaxCompDriver::SelectAccountingPeriodPosting(const PMCO_INT_REF& client, long period) {
    const char* chart = GetToolBar()->chart_code;
    std::uint32_t* rows = nullptr;
    const int count = LoadPostingInfo(0, chart, client.client_no, &rows);
    std::vector<AP_POST_ENTRY_SELECTION> selection;
    for (int i = 0; i < count && rows != nullptr; ++i)
        selection.push_back({static_cast<long>(rows[2 * i]), static_cast<long>(rows[2 * i + 1]) == period});
    long chosen = 0;
    if (ap_list_post_entries(static_cast<long>(client.client_no), chart, 1, 0, &chosen, selection) != 0) chosen = 0;
    std::free(rows);
    rows = nullptr;
    const int again = LoadPostingInfo(0, chart, client.client_no, &rows);
    unsigned long answer = 0;
    if (chosen >= 1 && chosen <= again)
        for (int i = 0; i < again && rows != nullptr; ++i)
            if (static_cast<long>(rows[2 * i]) == chosen) answer = rows[2 * i + 1];
    std::free(rows);
    return answer;
}
