// Collections of the shared business-tax library that the client record owns: its posting entries, its
// accounts, what a bring-forward run copied and its partner list. Only what the client record's reset and
// clean-up use is here; the postings, accounts and bring-forward services add to them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bustaxperiod/BringForwardDataCollection.h"
#include "sharedtypes/postings.h"

// Which posting types of a posting entry have been read for the computation.
class CPostingCollection {
public:
    void SetPostingRead(int postingType, int read) { read_[postingType] = read; }
    // 0 for a type never marked.
    int IsPostingRead(int postingType) const {
        const auto it = read_.find(postingType);
        return it == read_.end() ? 0 : it->second;
    }

private:
    std::map<int, int> read_;
};

// One business-tax posting entry of the client.
struct CPostingEntry {
    CPostingEntry() = default;
    CPostingEntry(std::uint32_t entry, std::uint32_t period, std::string text = {})
        : entry_id(entry), period_id(period), description(std::move(text)) {}

    std::uint32_t entry_id = 0;
    std::uint32_t period_id = 0;
    std::string description;

    CPostingCollection* GetPostingCollection() { return &postings_; }

private:
    CPostingCollection postings_;
};

class CPostingEntryCollection {
public:
    void Add(const CPostingEntry& entry) { entries_.push_back(entry); }
    // The entry with this number; null when the collection has none.
    CPostingEntry* Get(std::uint32_t entryId) {
        for (CPostingEntry& e : entries_)
            if (e.entry_id == entryId) return &e;
        return nullptr;
    }
    // Empties the collection (the collection itself stays).
    void RemoveAll() { entries_.clear(); }
    int GetCount() const { return static_cast<int>(entries_.size()); }
    const std::vector<CPostingEntry>& Entries() const { return entries_; }

private:
    std::vector<CPostingEntry> entries_;
};

// One account of the client's chart, or one account total kept for a posting entry.
struct CORBAAccount {
    std::uint32_t account = 0;
    std::uint32_t sub_account = 0;
    std::string description;
    std::uint32_t word3 = 0;
    std::uint32_t word4 = 0;
    double total = 0.0;
    std::uint32_t entry = 0;  // posting entry of a kept total
    int mode = 0;             // which sum of the ledger a kept total is (see Add below)

    BT_ORBA_ACCOUNT GetBTORBAAccount() const { return BT_ORBA_ACCOUNT{account, sub_account, word3, word4}; }
    double GetTotal() const { return total; }
};

// An ordered list of accounts. As a cache of totals (one per CTAP) it keeps one total per posting entry,
// account and sub-account and mode: the ledger can be summed in more than one way for the same account.
class CORBAAccountCollection {
public:
    void Add(const CORBAAccount& account) { accounts_.push_back(account); }
    void RemoveAll() { accounts_.clear(); }
    int GetCount() const { return static_cast<int>(accounts_.size()); }
    int Size() const { return GetCount(); }
    const std::vector<CORBAAccount>& Accounts() const { return accounts_; }
    // Item 1 to Size(); null outside.
    CORBAAccount* Get(int index) {
        return index >= 1 && index <= Size() ? &accounts_[std::size_t(index - 1)] : nullptr;
    }

    // The kept total of an entry and account (first two words of the key); null and *found false when none.
    CORBAAccount* Get(std::uint32_t entry, const BT_ORBA_ACCOUNT& key, bool* found, int mode = 0) {
        for (CORBAAccount& a : accounts_)
            if (a.entry == entry && a.account == key.account && a.sub_account == key.sub_account && a.mode == mode) {
                if (found != nullptr) *found = true;
                return &a;
            }
        if (found != nullptr) *found = false;
        return nullptr;
    }
    void Add(std::uint32_t entry, const BT_ORBA_ACCOUNT& key, double total, int mode = 0) {
        CORBAAccount a;
        a.account = key.account;
        a.sub_account = key.sub_account;
        a.word3 = key.word3;
        a.word4 = key.word4;
        a.total = total;
        a.entry = entry;
        a.mode = mode;
        accounts_.push_back(a);
    }

private:
    std::vector<CORBAAccount> accounts_;
};


// The partner list; destroyed through DeletePartnerList.
class CPartnerList {
public:
    std::vector<std::string> partners;

    // Deletes a list made with new; null does nothing.
    static void DeletePartnerList(CPartnerList* list) { delete list; }
};
