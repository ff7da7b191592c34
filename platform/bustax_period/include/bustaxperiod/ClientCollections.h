// Collections of the shared business-tax library that the client record owns: its posting entries, its
// accounts, what a bring-forward run copied and its partner list. Only what the client record's reset and
// clean-up use is here; the postings, accounts and bring-forward services add to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One business-tax posting entry of the client.
struct CPostingEntry {
    std::uint32_t entry_id = 0;
    std::uint32_t period_id = 0;
    std::string description;
};

class CPostingEntryCollection {
public:
    void Add(const CPostingEntry& entry) { entries_.push_back(entry); }
    // Empties the collection (the collection itself stays).
    void RemoveAll() { entries_.clear(); }
    int GetCount() const { return static_cast<int>(entries_.size()); }
    const std::vector<CPostingEntry>& Entries() const { return entries_; }

private:
    std::vector<CPostingEntry> entries_;
};

// One account of the client's chart.
struct CORBAAccount {
    std::uint32_t account = 0;
    std::uint32_t sub_account = 0;
    std::string description;
};

class CORBAAccountCollection {
public:
    void Add(const CORBAAccount& account) { accounts_.push_back(account); }
    void RemoveAll() { accounts_.clear(); }
    int GetCount() const { return static_cast<int>(accounts_.size()); }
    const std::vector<CORBAAccount>& Accounts() const { return accounts_; }

private:
    std::vector<CORBAAccount> accounts_;
};

// What one bring-forward run copied, as texts naming each item.
class CBringForwardDataCollection {
public:
    void Add(const std::string& item) { items_.push_back(item); }
    int GetCount() const { return static_cast<int>(items_.size()); }

private:
    std::vector<std::string> items_;
};

// The partner list; destroyed through DeletePartnerList.
class CPartnerList {
public:
    std::vector<std::string> partners;

    // Deletes a list made with new; null does nothing.
    static void DeletePartnerList(CPartnerList* list) { delete list; }
};
