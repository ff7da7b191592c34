#pragma once
// The demo practice's accounts: for each demo company, the accounts of each period its version-3 return covers as
// a small inline XBRL document made from the period's ledger totals, kept in the data folder's document store as
// the HMRC copy of the iXBRL accounts, which the electronic return's options form attaches.

#include <string>

#include "Practice.h"

namespace host {

// The first day of the periods the version-3 return covers (1 April 2015).
bool IsVersion3Period(const PeriodSpec& period);

// The accounts of the client's period as an inline XBRL (XHTML) document: the profit and loss account to the profit
// before tax, whole pounds, tagged with FRC core taxonomy names (turnover from accounts 1000-1999, cost of sales
// 2000-2999, administrative expenses 3000-3999, other income 4000-4999; credits positive in the ledger).
std::string DemoAccountsDocument(const ClientSpec& client, const PeriodSpec& period);
// The file name the document is stored under: "<ID>-accounts-<period end>.xhtml".
std::string DemoAccountsName(const ClientSpec& client, const PeriodSpec& period);

// The accounts of every version-3 period of the practice's clients, to be added to the document store of the
// current data folder as a final HMRC copy (template 0x4147000B, category 9) of that period once the import's
// figures are done: written whole to `file` (synced), so that they and the figures of one import are kept together. An import writes them into its journal before it is
// done; a command that finds the import stopped after that adds them (AddDemoAccountsOf), as the import would have.
// False with the reason when the clients cannot be found or the file cannot be written.
[[nodiscard]] bool WriteDemoAccountsToAdd(const Practice& practice, const std::string& file, std::string* error);
// Adds the accounts `file` holds whose client's latest copy of that name and period has other bytes (the latest copy
// of each is then the accounts of the last import), in one addition: an addition stopped before (or after) its end is finished (or left) as it is. True when every account
// is in the store; false with the reason.
[[nodiscard]] bool AddDemoAccountsOf(const std::string& file, std::string* error);

}  // namespace host
