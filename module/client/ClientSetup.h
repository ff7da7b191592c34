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

class ClientSetup {
public:
    explicit ClientSetup(G_CURRENCY* record) : record_(record) {}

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
    G_CURRENCY* record_;
};

// A page's working buffer, zeroed by ClientSetup::ClearAllCT600Structures. Pages register theirs once.
void RegisterCT600WorkingBuffer(void* buffer, std::size_t size);

// The progress window of the return-record set-up: open (title, steps), step (text), close. The texts go to
// the trace log; the last text is kept for tests.
void CT600ProgressOpen(const char* title, int steps);
void CT600ProgressStep(const std::string& text);
void CT600ProgressClose();
const std::string& CT600ProgressLastText();
