#pragma once
// Client set-up on a client record: the reset at every load, the posting code, the accounting period and its
// CTAPs, and the per-CTAP return records with the reading of every page into them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sharedtypes/postings.h"
#include "sharedtypes/sharedtypes.h"

// The client's automatically disallowed accounts (account and sub-account of each; the other words 0), built at
// every client load by ClientSetup::GenerateAutoDisallowedList.
extern std::vector<BT_ORBA_ACCOUNT> g_AutoDisallowedList;

// What a client load came to (ClientSetup::LoadClient and ProcessLoadClientResult).
enum LoadClientResult {
    LoadClientLoaded = 0,          // loaded
    LoadClientFailed = 1,          // failed or stopped: the caller must not go on with the client
    LoadClientNoBtEntry = 2,       // the posting file has no business-tax posting entry for the posting entry
    LoadClientSeveralBtEntries = 3,  // it has several
    LoadClientNoChart = 4,         // no chart is connected to the client
    LoadClientSeveralCharts = 5,   // more than one chart is connected
    LoadClientTooManyCTAPs = 6,    // the period has more CTAPs than the module handles
    LoadClientSA700Declined = 8,   // an SA700 client without a business-tax posting entry; the person declined one
};

// The error code of a load stopped because the client has several business-tax posting entries and none (or one
// not of the client's) was chosen.
inline constexpr int kSeveralPostingEntriesError = 9010;

// The business-tax posting entry a load takes when the client has several (ctax::ChoosePostingEntry); 0 asks the
// person, or stops an unattended load naming the entries.
std::uint32_t ChosenPostingEntry();

class ClientSetup {
public:
    explicit ClientSetup(G_CURRENCY* record) : record_(record) {}

    // ---- Client loading (ClientLoading.cpp) ----

    // Takes the toolbar's client, chart and posting entry, then loads it (LoadBusinessTaxClient).
    int SelectCtaxClient(bool full);
    // Loads the client set in the record: LoadClient, then the CTAP count check. The load result.
    int LoadBusinessTaxClient(bool full);
    // Reads the client, its chart and posting code, the business-tax posting entry, the period and CTAPs, takes
    // the period lock, reads the totals and postings and builds the posting master. The load result.
    int LoadClient(bool full, long oldPeriodId, long oldPostingEntryNo);
    // Always takes the toolbar's client, chart and posting entry (the arguments are not used). True.
    bool SetupBusinessInformation(const std::string& visibleId, const std::string& chartCode, long postingEntry);
    // Turns a load result into the person's dialogs; the result the caller acts on.
    int ProcessLoadClientResult(int result, G_CURRENCY* record);
    // Reads the totals again and rebuilds the return records.
    void RecalculatePCCT();
    // The business-tax posting entry chosen for the load (0 none).
    std::uint32_t SelectedEntry() const { return selected_entry_; }
    void SetSelectedEntry(std::uint32_t entry) { selected_entry_ = entry; }

    // Called with "take" or "release" and the period id at each period-lock operation of a load (tests).
    using LockTrace = std::function<void(const char* operation, std::uint32_t periodId)>;
    static void SetLockTrace(LockTrace trace);

    // Clears the per-client members of the record; the chains, the account period and the objects the record
    // owns stay. False only without a record.
    bool ResetClient();

    // Reads the client's posting code from dvcp<chart>.kql into `posting_code`. True when found.
    bool GetPostingCode(bool reserved);

    // Frees acc_block and reads the totals of the record's posting entry again. False when the ledger posting
    // file will not open or the block holds no totals (the block is then freed): the load must fail.
    bool SetupAccountTotals();
    // Builds the chart's group control tables (the default and the account-group table). True.
    bool SetupAccountGroupMaps(int version2);
    // Frees and rebuilds the account-group table, then sets the default tags of group 313 and builds the list
    // of automatically disallowed accounts.
    void SetupGroups();
    // Group 313 of the account-group table: an item with neither tag nor sub-account gets tag 1 for account 295
    // and tag 12 for account 321.
    void SetXBRLTagDefaults();
    // Rebuilds g_AutoDisallowedList: each account total flagged disallowed (flag bit 0) whose account and
    // sub-account are an item of a group valid for the business type, other than group 312.
    void GenerateAutoDisallowedList();
    // Replaces the posting master by a freshly loaded one when the record has one.
    void RefreshPostings();

    // Reads the period details, frees the result chain and the first return record's directors list, and
    // builds the CTAPs. True only when the period was read.
    bool SetupAccountPeriod(G_CURRENCY* record);

    // Builds the return records and reads every page into them. With `reset` the old chain is released and a
    // new zeroed one allocated, one record per CTAP. False when the records cannot be allocated (reported;
    // the chain is then empty).
    bool SetUpCT600Structure(bool reset);

    // Allocates a chain of `count` zeroed return records (at most four) from `ct600`. False (reported, nothing
    // left allocated) when a record cannot be had.
    bool AllocateCTAPData(G_CURRENCY* record, int count);
    // Releases every return record of the chain and clears `ct600`.
    void FreeCTAPData(G_CURRENCY* record);

    // Zeroes the pages' working buffers (see RegisterCT600WorkingBuffer).
    static void ClearAllCT600Structures();
    // Frees the directors list of a return record and clears its head.
    void FreeDirList(CT600Struct* record);

    // Reads every page of the CTAP into its return record, in the pages' fixed order; nothing when the CTAP
    // has no return record.
    void CT600ReadAll(std::int32_t code, const std::string& preamble);
    // "Corporation Tax Period <start> to <end> - " for g_CurrentCTAPCode's CTAP.
    std::string BuildCTAPPreamble(long start, long end);

    void CT600Read_ExchangeRate(std::int32_t code);
    void CT600Read_Reconciliation(std::int32_t code);
    void CT600Read_ChargesAllowances(std::int32_t code);
    void CT600Read_NCD(std::int32_t code);

    // Called with each reader's name and the CTAP code just before the reader runs (tests follow the order).
    using ReaderTrace = std::function<void(const char* reader, std::int32_t code)>;
    static void SetReaderTrace(ReaderTrace trace);

private:
    bool SetupBusinessInformationFromToolbar();
    bool OpenClientFiles();
    void CloseClientFiles();
    void GetBusiness(int* chartResult);
    int GetChart();
    void GetChartType();
    int GetBusinessTaxPosting();
    int GetBustaxPostingsCount();
    bool SwitchLocks(long oldPeriodId);
    bool NeedToRefreshAccountTotals();
    void SetupAIACap();
    int CheckClient();
    std::uint32_t CreateBusinessTaxEntry();
    std::uint32_t ChooseBusinessTaxEntry();
    // The entry chosen for the load (ChoosePostingEntry) when it is one of the client's; else 0, reported with the
    // client's entries (number and description).
    std::uint32_t TakeChosenBusinessTaxEntry();

    G_CURRENCY* record_;
    std::uint32_t selected_entry_ = 0;
};

// When the toolbar's client is an SA700 client (8004): marks it not liable for corporation tax, clears the
// toolbar's answer and asks the message loop to stop and reload the client (reason 10, code 3000).
void SetLiableForCorporationTaxFromToolbar();

// The period id on which this process holds the period lock taken by the last load (0 none). The shell releases
// it at a stop and clears it.
extern std::uint32_t g_LockedPeriodId;
// Set when tax figures have been posted to accounts production; the next load reads the totals again.
extern int g_AccountsPostingsWritten;

// Other modules call this after they changed a client's postings: the client is reloaded in place.
class BusinessTaxRefresh {
public:
    void Refresh(const PMCO_INT_REF& client, int refreshType);
};

// A page's working buffer, zeroed by ClientSetup::ClearAllCT600Structures. Pages register theirs once.
void RegisterCT600WorkingBuffer(void* buffer, std::size_t size);

// The progress window of the return-record set-up: open (title, steps), step (text), close. The texts go to
// the trace log; the last text is kept for tests.
void CT600ProgressOpen(const char* title, int steps);
void CT600ProgressStep(const std::string& text);
void CT600ProgressClose();
const std::string& CT600ProgressLastText();
