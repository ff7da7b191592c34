// Client loading: the client selected on the host's toolbar into the client record, with its chart, business-tax
// posting entry, accounting period and CTAPs, period lock, account totals, postings and posting master; and the
// dialogs that follow a load that could not finish.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "records/client/BusinessDetails.h"
#include "records/client/FunctionalCurrency.h"
#include "records/client/PostingMasterCTAX.h"
#include "records/client/ReadAccountTotals.h"
#include "bustax/bustaxerror.h"
#include "bustax/clientindex.h"
#include "bustaxaccounts/PostingCodes.h"
#include "bustax/ctaxlog.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "bustax/paths.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxaccounts/ChartDatabase.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/BusinessTypes.h"
#include "bustaxperiod/ClientCollections.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/Brokers.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "busobjects/AIALimitCalculation.h"
#include "computation/CompDriverAccess.h"
#include "menus/listmenu.h"
#include "screens/posting_screens/UpdateProfits.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "sharedtypes/toolbar.h"
#include "records/client/ClientReady.h"
#include "suite/hostservices.h"
#include "suite/toolbar.h"
#include "useragent/useragent.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxRatesDataAccess.h"
#include "winctl/boxes.h"
#include "winctl/loop.h"

std::uint32_t g_LockedPeriodId = 0;
int g_AccountsPostingsWritten = 0;

namespace {

constexpr const char* kSource = "ClientSetup";

ClientSetup::LockTrace& Trace() {
    static ClientSetup::LockTrace trace;
    return trace;
}

std::string ToolbarText(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

std::string SharedString(int id) { return CStringTableDEvu::GetString(static_cast<std::uint32_t>(id)).c_str(); }

bool YesNo(int titleId, int textId) {
    return wp_promptbox(SharedString(titleId).c_str(), SharedString(textId).c_str(), WP_YESNO, WP_YESKEY, 0) ==
           WP_YESKEY;
}

}  // namespace

void ClientSetup::SetLockTrace(LockTrace trace) { Trace() = std::move(trace); }

int ClientSetup::SelectCtaxClient(bool full) {
    // What was read once for the client loaded before is read again for this load.
    recordstore::BeginValuesReadOnce();
    SetupBusinessInformationFromToolbar();
    return LoadBusinessTaxClient(full);
}

bool ClientSetup::SetupBusinessInformationFromToolbar() {
    if (record_ == nullptr) return false;
    if (record_->external_driver == 0) {
        const TBCTRL* toolbar = GetToolBar();
        SetupBusinessInformation(ToolbarText(toolbar->visible_id, sizeof toolbar->visible_id),
                                 ToolbarText(toolbar->chart_code, sizeof toolbar->chart_code),
                                 static_cast<long>(GetCurrentPostingEntryForDriver()));
    }
    return true;
}

bool ClientSetup::SetupBusinessInformation(const std::string&, const std::string&, long) {
    if (record_ == nullptr) return false;
    const TBCTRL* toolbar = GetToolBar();
    strncpy2(record_->visible_id, ToolbarText(toolbar->visible_id, sizeof toolbar->visible_id).c_str(),
             sizeof record_->visible_id);
    strncpy2(record_->chart_code, ToolbarText(toolbar->chart_code, sizeof toolbar->chart_code).c_str(),
             sizeof record_->chart_code);
    record_->posting_entry_no = GetCurrentPostingEntryForDriver();
    return true;
}

int ClientSetup::LoadBusinessTaxClient(bool full) {
    if (record_ == nullptr) return LoadClientFailed;
    const long oldEntry = static_cast<long>(record_->posting_entry_no);
    const long oldPeriod = static_cast<long>(record_->period_id);
    g_ReportCTAPCode = 6;
    if (full && record_->posting_master != nullptr) {
        record_->posting_master->ClearAll();
        delete record_->posting_master;
        record_->posting_master = nullptr;
    }
    int result = LoadClient(full, oldPeriod, oldEntry);
    if (result != LoadClientLoaded) return result;
    result = CheckClient();
    SetupPostingCurrency(static_cast<std::int32_t>(record_->posting_entry_no));
    return result;
}

bool ClientSetup::OpenClientFiles() {
    const bool clients = clientindex::Open(&dvarclidb_fcb, kBtModeNormal, kSource, __LINE__, 1) == kBsOk;
    const bool assets = _btopen(&dvar1201_fcb, 0, 0, 61, 43, GetDBPath(), "dvar1201.kql", owner, kBtModeNormal,
                                kSource, __LINE__, 1) == kBsOk;
    return clients && assets;
}

void ClientSetup::CloseClientFiles() {
    if (dvarclidb_fcb != nullptr) _btclose(&dvarclidb_fcb, kSource, __LINE__, 1);
    if (dvar1201_fcb != nullptr) _btclose(&dvar1201_fcb, kSource, __LINE__, 1);
    dvarclidb_fcb = nullptr;
    dvar1201_fcb = nullptr;
}

int ClientSetup::LoadClient(bool full, long oldPeriodId, long oldPostingEntryNo) {
    if (record_ == nullptr) return LoadClientFailed;
    OpenClientFiles();
    if (full) DestroyCapAssDataCollection();
    ResetClient();

    const std::int32_t number = GetClientNumberForVisibleId(GetToolBar()->visible_id);
    SetClientNumber(*record_, static_cast<std::uint32_t>(number));
    record_->subtype = BusinessTypeDataAccess::GetBusinessSubTypeFromBusinessNumber(static_cast<std::uint32_t>(number));
    if (record_->accounts == nullptr) record_->accounts = new CORBAAccountCollection();
    if (record_->posting_entries == nullptr) record_->posting_entries = new CPostingEntryCollection();

    int result = LoadClientLoaded;
    int chart = LoadClientLoaded;
    GetBusiness(&chart);
    if (chart == LoadClientNoChart || chart == LoadClientSeveralCharts) {
        CloseClientFiles();
        return chart;
    }

    result = GetBusinessTaxPosting();
    if (result == LoadClientLoaded) {
        // The period is held before anything of it is read: what another command stores in it meanwhile (a bring
        // forward, a computation) is then what this load reads, never what it writes back over. Its id comes from
        // the posting entry alone.
        if (record_->posting_code[0] == '\0') GetPostingCode(false);
        AccountPeriodDetailsDataAccess().ReadPostingEntryPeriod(record_);
        const std::uint32_t early = record_->period_id;
        const bool earlyHeld = early != 0 && CLogicalLock::IsHeld(CLogicalLock::kPeriodLock, &early, 4);
        const bool earlyLocked = early != 0 && SwitchLocks(oldPeriodId);
        const std::uint32_t period = earlyLocked ? early : record_->period_id;
        bool setUp = (early == 0 || earlyLocked) && SetupAccountPeriod(record_);
        const std::uint32_t lockKey = record_->period_id;
        bool locked = earlyLocked && lockKey == early;
        if (setUp && !locked) {
            // The period read is not the one held (or none was known before): the one read is held now, and the
            // other let go unless it was held before.
            if (earlyLocked && !earlyHeld) CLogicalLock::ReleaseLock(0, CLogicalLock::kPeriodLock, &early, 4);
            const bool lockHeld = period == lockKey && CLogicalLock::IsHeld(CLogicalLock::kPeriodLock, &lockKey, 4);
            locked = SwitchLocks(oldPeriodId);
            // Another command may have written the period while it was read: it is read again now that this
            // command holds it, so that nothing read before is written back.
            if (locked && !lockHeld) setUp = SetupAccountPeriod(record_);
        }
        if (!setUp) {
            result = LoadClientFailed;
        } else if (!locked) {
            result = LoadClientFailed;
        } else {
            const bool same = oldPeriodId == static_cast<long>(record_->period_id) &&
                              oldPostingEntryNo == static_cast<long>(record_->posting_entry_no);
            if (!same || g_AccountsPostingsWritten != 0 || NeedToRefreshAccountTotals() || acc_block == nullptr) {
                CAccountTotalHelper::ResetAPTotalSession(record_->visible_id, record_->chart_code,
                                                         record_->posting_entry_no);
                SetupAccountTotals();
                RefreshPostings();
            }
            // GetBusiness has put the chart's own group table in place: every load, a refresh of the client
            // already loaded included, builds the client's groups again before the posting master reads them.
            SetupGroups();
            if (full)
                CreateCapAssDataCollection(record_->client_ref, record_->assets_period, record_->period_id,
                                           record_->period_start.GetDay(), record_->period_end.GetDay());
            SetupAIACap();
            if (record_->posting_master != nullptr)
                record_->posting_master->SetCTAPChain(record_->ctap_data);
            else
                record_->posting_master = new CPostingMasterCTAX(record_->business_type, record_->ctap_data);
            result = LoadClientLoaded;
        }
    }
    CloseClientFiles();
    return result;
}

void ClientSetup::GetBusiness(int* chartResult) {
    *chartResult = LoadClientLoaded;
    if (GetBusinessDetails(record_)) {
        GetPostingCode(false);
        *chartResult = GetChart();
    }
    // The group table is replaced: the lists of the previous load go first.
    FreeAccountGroupTable();
    SetupAccountGroupMaps(record_->version2);
}

int ClientSetup::GetChart() {
    std::uint32_t clientNo = record_->client_no;
    const TBCTRL* toolbar = GetToolBar();
    const std::string toolbarChart = ToolbarText(toolbar->chart_code, sizeof toolbar->chart_code);
    std::string upper = toolbarChart;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });

    bool eltdPath = false;
    if (upper == "ELTD" && dvarclidb_fcb != nullptr) {
        eltdPath = !clientindex::IsActive(clientindex::Decode(dvarclidb_fcb->rec));
    }

    int count = 0;
    std::string kept;
    if (!eltdPath) {
        char chart[16] = {};
        count = CICOREGetNamedClientChart(clientNo, toolbarChart.c_str(), chart, sizeof chart);
        if (count < 0) {
            _BusTaxError(9001, CICOREGetLastErrorText(), 0, kSource, __LINE__);
            count = 0;
        } else if (count == 1) {
            kept = ("dvcp" + std::string(chart) + ".kql").substr(0, 12);
        }
    } else {
        if (const std::int32_t number = GetClientNumberForVisibleId(toolbar->visible_id); number != 0)
            clientNo = static_cast<std::uint32_t>(number);
        if (const std::string code = postingcodes::Find("ELTD", clientNo); !code.empty()) {
                char path[260];
                KQ_FCB* post = nullptr;
                if (GetPostingPath(path, sizeof path) == 0 &&
                    _btopen(&post, 0, 0, 4136, 16, path, PostingFileName("ELTD", code.c_str()).c_str(), owner,
                            kBtModeReadOnly, kSource, __LINE__, 1) == kBsOk) {
                    std::memset(post->key, 0, post->key_length);
                    if (_bt(kBtGetGreater, post, 0, kSource, __LINE__, 0) == kBsOk) {
                        std::uint32_t kind = 0;
                        std::memcpy(&kind, post->rec, 4);
                        if (kind == kPostingKindEntry) count = 1;
                    }
                    _btclose(&post, kSource, __LINE__, 1);
                }
        }
    }

    if (count == 0) return LoadClientNoChart;
    if (count > 1) return LoadClientSeveralCharts;
    std::string code = kept.size() > 4 ? kept.substr(4, 4) : toolbarChart.substr(0, 4);
    if (const auto dot = code.find('.'); dot != std::string::npos) code.resize(dot);
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    strncpy2(record_->chart_code, code.c_str(), sizeof record_->chart_code);
    GetChartType();
    return LoadClientLoaded;
}

void ClientSetup::GetChartType() {
    // The chart header of dvca<chart>.kql: charts without a version-2 header are of the "ORBA" family.
    record_->chart_type = 0;
    g_Version2Client = 0;
    record_->version2 = 0;
    strncpy2(record_->base_chart, "ORBA", sizeof record_->base_chart);
    ChartHeader header;
    if (!ReadChartHeader(record_->chart_code, &header)) return;
    record_->chart_type = static_cast<std::int32_t>(header.chart_type);
    if (header.version == 2) {
        record_->version2 = 1;
        g_Version2Client = 1;
        strncpy2(record_->base_chart, header.family[0] != '\0' ? header.family : GetToolBar()->chart_code,
                 sizeof record_->base_chart);
    }
}

int ClientSetup::GetBusinessTaxPosting() {
    const int count = GetBustaxPostingsCount();
    if (count == 0) return LoadClientNoBtEntry;
    if (count == 1) return LoadClientLoaded;
    if (selected_entry_ < 1) return LoadClientSeveralBtEntries;
    record_->bt_posting_entry = selected_entry_;
    return LoadClientLoaded;
}

int ClientSetup::GetBustaxPostingsCount() {
    if (btpost_fcb == nullptr) FCBBroker::Get(10, record_->chart_code, record_->posting_code);
    KQ_FCB* fcb = btpost_fcb;
    if (fcb == nullptr) return 0;
    std::memset(fcb->key, 0, fcb->key_length);
    const std::uint16_t kind = 2;
    std::memcpy(fcb->key, &kind, 2);
    int count = 0;
    std::uint32_t last = 0;
    int status = _bt(kBtGetGreater, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk) {
        std::uint16_t recordKind = 0;
        std::memcpy(&recordKind, fcb->rec, 2);
        if (recordKind != 2) break;
        std::uint32_t business = 0, entry = 0;
        std::memcpy(&business, fcb->rec + 8, 4);
        std::memcpy(&entry, fcb->rec + 2, 4);
        if (business == record_->posting_entry_no) {
            ++count;
            last = entry;
        }
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    if (count == 1) {
        record_->bt_posting_entry = last;
        selected_entry_ = last;
    }
    return count;
}

bool ClientSetup::SwitchLocks(long oldPeriodId) {
    const std::uint32_t key = record_->period_id;
    // The lock is taken again when it is not held (a stop of the message loop releases it before the reload).
    if (oldPeriodId == static_cast<long>(key) && g_LockedPeriodId == key &&
        CLogicalLock::IsHeld(CLogicalLock::kPeriodLock, &key, 4))
        return true;
    if (Trace()) Trace()("take", key);
    const bool taken = CLogicalLock::GetLock(CLogicalLock::kPeriodLock, &key, 4);
    if (oldPeriodId != 0 && oldPeriodId != static_cast<long>(key)) {
        const std::uint32_t old = static_cast<std::uint32_t>(oldPeriodId);
        if (Trace()) Trace()("release", old);
        CLogicalLock::ReleaseLock(0, CLogicalLock::kPeriodLock, &old, 4);
    }
    g_LockedPeriodId = taken ? key : 0;
    return taken;
}

bool ClientSetup::NeedToRefreshAccountTotals() {
    if (UnattendedRunCheck().IsUnattended()) return true;
    const std::int32_t number = GetClientNumberForVisibleId(GetToolBar()->visible_id);
    if (number == 0) return false;
    return CAccountTotalHelper::HaveAccountTotalsBeenUpdated(static_cast<std::uint32_t>(number),
                                                             GetToolBar()->chart_code,
                                                             GetCurrentPostingEntryForDriver());
}

void ClientSetup::SetupAIACap() {
    const long end = record_->period_end.GetDay();
    if (end < CDatesDEvu::CA2008LTDStartDate) {
        record_->aia_cap = 0;
        if (ctap_datastruct* first = record_->ctap_data) {
            first->aia_limit = 0;
            first->aia_used = 0;
            first->aia_limit_override = 0;
        }
        return;
    }
    const double cap = busobjects::GetAIALimitCalculation()->GetAIACap(record_->business_type, end);
    record_->aia_cap = kqround(cap, 0, 2);
}

int ClientSetup::CheckClient() {
    if (record_->account_period == nullptr) return LoadClientFailed;
    const int count = record_->account_period->GetCTAPCollection()->GetNumberOfCTAPs();
    if (count <= CCTAPEnumerationSupport::MAX_NUMBER_OF_CTAPS) return LoadClientLoaded;
    return g_DataMiningRun ? LoadClientFailed : LoadClientTooManyCTAPs;
}

std::uint32_t ClientSetup::CreateBusinessTaxEntry() {
    KQ_FCB* fcb = FCBBroker::Get(10, record_->chart_code, record_->posting_code);
    if (fcb == nullptr) return 0;
    std::uint32_t highest = 0;
    std::memset(fcb->key, 0, fcb->key_length);
    const std::uint16_t kind = 2;
    std::memcpy(fcb->key, &kind, 2);
    int status = _bt(kBtGetGreater, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk) {
        std::uint16_t recordKind = 0;
        std::memcpy(&recordKind, fcb->rec, 2);
        if (recordKind != 2) break;
        std::uint32_t entry = 0;
        std::memcpy(&entry, fcb->rec + 2, 4);
        highest = std::max(highest, entry);
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    const std::uint32_t entry = highest + 1;
    if (WriteBusinessTaxEntry(fcb, entry, record_->posting_entry_no, "Vazivudi Rur", 0) != kBsOk) return 0;
    return entry;
}

std::uint32_t ClientSetup::TakeChosenBusinessTaxEntry() {
    KQ_FCB* fcb = FCBBroker::Get(10, record_->chart_code, record_->posting_code);
    if (fcb == nullptr) return 0;
    const std::uint32_t chosen = ChosenPostingEntry();
    std::string listed;
    bool found = false;
    (void)ForEachBusinessTaxEntry(fcb, [&](const BtEntryRecord& e) {  // a failed read ends the list
        if (e.ap_entry != record_->posting_entry_no) return true;
        if (e.entry == chosen) found = true;
        listed += (listed.empty() ? "" : ", ") + std::to_string(e.entry) + " \"" +
                  std::string(e.description, strnlen(e.description, sizeof e.description)) + "\"";
        return true;
    });
    if (found) return chosen;
    const std::string text =
        chosen != 0 ? "posting entry " + std::to_string(chosen) + " is not one of the client's posting entries (" +
                          listed + ")"
                    : "the client has several posting entries (" + listed + ") and none was chosen";
    _BusTaxError(kSeveralPostingEntriesError, text.c_str(), 0, kSource, __LINE__);
    return 0;
}

std::uint32_t ClientSetup::ChooseBusinessTaxEntry() {
    KQ_FCB* fcb = FCBBroker::Get(10, record_->chart_code, record_->posting_code);
    if (fcb == nullptr) return 0;
    MP_MENU menu;
    menu.title = "Select Vazivudi Rur Posting Entry";
    menu.headings = {"Entry\tDescription"};
    menu.buttons = {{"&Select", 1}, {"&Close", 2}};
    std::memset(fcb->key, 0, fcb->key_length);
    const std::uint16_t kind = 2;
    std::memcpy(fcb->key, &kind, 2);
    int status = _bt(kBtGetGreater, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk) {
        POSTING p{};
        std::uint16_t recordKind = 0;
        std::memcpy(&recordKind, fcb->rec, 2);
        if (recordKind != 2) break;
        std::uint32_t entry = 0, business = 0;
        std::memcpy(&entry, fcb->rec + 2, 4);
        std::memcpy(&business, fcb->rec + 8, 4);
        if (business == record_->posting_entry_no) {
            UnpackBusinessTaxPosting(fcb, &p);
            menu.rows.push_back({std::to_string(entry) + "\t" + entry_description, static_cast<long>(entry), {}});
        }
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    _open_menu2(&menu);
    const int answer = _MpProc(&menu, 0);
    const MP_ROW* row = answer == MP_CHOSEN ? _MpSelectedRow(&menu) : nullptr;
    _MpClose(&menu);
    return row != nullptr ? static_cast<std::uint32_t>(row->data) : 0;
}

int ClientSetup::ProcessLoadClientResult(int result, G_CURRENCY* record) {
    if (record != nullptr) record_ = record;
    switch (result) {
        case LoadClientNoBtEntry: {
            if (YesNo(512, 513)) {
                const std::uint32_t entry = CreateBusinessTaxEntry();
                if (entry != 0) {
                    record_->bt_posting_entry = entry;
                    return LoadClientNoBtEntry;
                }
            }
            SetLiableForCorporationTaxFromToolbar();
            return BusinessTypeDataAccess::GetBusinessType(GetToolBar()->visible_id) == kBusinessTypeSA700Client
                       ? LoadClientSA700Declined
                       : LoadClientFailed;
        }
        case LoadClientSeveralBtEntries: {
            std::uint32_t entry = 0;
            if (g_RestoringSavedPeriod)
                entry = g_SavedBtPostingEntry;
            else if (ChosenPostingEntry() != 0 || UnattendedRunCheck().IsUnattended() ||
                     ua::Agent().RunsUnattended())
                entry = TakeChosenBusinessTaxEntry();
            else
                entry = ChooseBusinessTaxEntry();
            // A cancelled choice ends the load: asking again would never end.
            if (entry == 0) return LoadClientFailed;
            selected_entry_ = entry;
            return LoadClientSeveralBtEntries;
        }
        case LoadClientNoChart: {
            // Connected to a chart with its posting files, the client is asked for again; a refusal or a failure
            // ends the load (asking again would never end).
            std::string chart;
            if (!YesNo(284, 286) || !CreateAccountsProductionPostingFile(&chart)) return LoadClientFailed;
            TBCTRL* toolbar = GetToolBar();
            std::memset(toolbar->chart_code, 0, sizeof toolbar->chart_code);
            strncpy2(toolbar->chart_code, chart.c_str(), sizeof toolbar->chart_code);
            if (toolbar->posting_entry == 0) toolbar->posting_entry = 1;
            GlueTBNewCurr(static_cast<HWND>(toolbar->toolbar_window));
            tb_refresh_content();
            return LoadClientNoChart;
        }
        case LoadClientSeveralCharts:
            wp_messagebox("Client chart connections",
                          "The client is connected to more than one chart.\nPlease rectify this before continuing.");
            return LoadClientFailed;
        case LoadClientTooManyCTAPs:
            // The dialog that asks for the period's start date is not in this build: nothing is confirmed.
            return LoadClientFailed;
        default:
            return result;
    }
}

void ClientSetup::RecalculatePCCT() {
    SetupAccountTotals();
    SetUpCT600Structure(true);
}

void SetLiableForCorporationTaxFromToolbar() {
    TBCTRL* toolbar = GetToolBar();
    if (BusinessTypeDataAccess::GetBusinessType(toolbar->visible_id) != kBusinessTypeSA700Client) return;
    const std::int32_t number = GetClientNumberForVisibleId(toolbar->visible_id);
    if (number == 0) return;
    LiableForCorporationTax::SetLiableForCorporationTax(
        PMCO_INT_REF{kClientKindCompany, static_cast<std::uint32_t>(number)}, false);
    toolbar->liable_for_ct = 0;
    tb_refresh_content();
    wp_poststopproc(nullptr, 10, 3000);
}

void BusinessTaxRefresh::Refresh(const PMCO_INT_REF& client, int refreshType) {
    CTaxLog log("RefreshBusinessTax");
    CTaxBusinessObjectBroker::Event(4, client);
    G_CURRENCY* r = &g_CTaxCurrency;
    if (r->posting_entry_no != 0 &&
        !AccountPeriodDetailsDataAccess().PostingEntryExists(r->chart_code, r->posting_code, r->posting_entry_no)) {
        r->posting_entry_no = 0;
        GetToolBar()->posting_entry = 0;
        tb_refresh_content();
    }
    if (r->posting_master != nullptr) {
        r->posting_master->ClearAll();
        delete r->posting_master;
        r->posting_master = nullptr;
    }
    RefreshClientState(refreshType);
    if (r->ctap_data != nullptr && r->posting_master == nullptr)
        r->posting_master = new CPostingMasterCTAX(r->business_type, r->ctap_data);
}
