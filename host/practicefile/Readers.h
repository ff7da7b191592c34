#pragma once
// The readers of a practice file's sections (docs/practice-format.md), each checking its fields as it reads them.
// A reader stops at the first fault, named in the Check; a client's sections are read in one order, so that of two
// faults the same one is always named first.

#include "Practice.h"
#include "practicefile/FieldChecks.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace host::practicefile {

// The client, section by section (ReadClient.cpp).
bool ReadClient(Check& c, const json& j, const std::string& path, ClientSpec* out);
// Its own fields: id, name, business type, references, names, dates, chart, posting code, address and agent.
bool ReadClientDetails(Check& c, const json& j, const std::string& path, ClientSpec* out);
bool ReadUitf40Adjustment(Check& c, const json& j, const std::string& path, ClientSpec* out);
// The business size from given dates: 1 small, 2 medium, 3 large.
bool ReadBusinessSizes(Check& c, const json& j, const std::string& path, ClientSpec* out);
// The client transactions table's entries.
bool ReadTransactions(Check& c, const json& j, const std::string& path, ClientSpec* out);

// The client's chart, and the numbers of its accounts (ReadAccounts.cpp).
bool ReadAccounts(Check& c, const json& j, const std::string& path, ClientSpec* out, std::set<std::uint32_t>* numbers);
// The ledger's analysis of the period's accounts, each an account of the chart (`numbers`).
bool ReadAccountAnalysis(Check& c, const json& p, const std::string& pp, const std::set<std::uint32_t>& numbers,
                         PeriodSpec* spec);

// The accounting periods, each with its sections (ReadPeriods.cpp).
bool ReadPeriods(Check& c, const json& j, const std::string& path, const std::set<std::uint32_t>& numbers,
                 ClientSpec* out);
// A period's dates: in order after the period before (ending on `previousEnd`; 0 for none), two years at most, and
// within the financial years the tax rates cover.
bool ReadPeriodDates(Check& c, const json& p, const std::string& pp, long previousEnd, PeriodSpec* spec);
// The accounts' totals, each of an account of the chart (`numbers`).
bool ReadTotals(Check& c, const json& p, const std::string& pp, const std::set<std::uint32_t>& numbers,
                PeriodSpec* spec);
// The trading losses brought forward and their part that arose before 1 April 2017; `previousPeriodStart` is the
// start of the period listed before (0 for none).
bool ReadLossesBroughtForward(Check& c, const json& p, const std::string& pp, long previousPeriodStart,
                              PeriodSpec* spec);
// Advance corporation tax paid and brought forward, and the associated companies.
bool ReadTaxFigures(Check& c, const json& p, const std::string& pp, PeriodSpec* spec);

// The period's business-tax postings, each to an account of the chart (`numbers`) (ReadPostings.cpp).
bool ReadPostings(Check& c, const json& p, const std::string& pp, const std::set<std::uint32_t>& numbers,
                  PeriodSpec* spec);

// The trades and what names them (ReadTrades.cpp).
bool ReadTrades(Check& c, const json& j, const std::string& path, ClientSpec* out);
bool ReadTradeAllocations(Check& c, const json& p, const std::string& pp, PeriodSpec* spec);
bool ReadTradeLossesBroughtForward(Check& c, const json& p, const std::string& pp, PeriodSpec* spec);
bool ReadUitf40TradeAllocations(Check& c, const json& j, const std::string& path, ClientSpec* out);
// Once the trades are read: what the periods give by trade names one of them.
bool CheckAssetTrades(Check& c, const std::string& path, const ClientSpec& client);
bool CheckPeriodTrades(Check& c, const std::string& path, const ClientSpec& client);
bool CheckStructureTrades(Check& c, const std::string& path, const ClientSpec& client);
bool CheckNarrativeTrades(Check& c, const std::string& path, const ClientSpec& client);

// The fixed assets of the register and the pools brought forward (ReadAssets.cpp).
bool ReadPoolsBroughtForward(Check& c, const json& p, const std::string& pp, PeriodSpec* spec);
// `listedBefore`: the client's periods read so far, whose assets keep the same standing data.
bool ReadAssets(Check& c, const json& p, const std::string& pp, const std::vector<PeriodSpec>& listedBefore,
                PeriodSpec* spec);

// The directors and the accounts-production figures that go with them (ReadDirectors.cpp).
bool ReadDirectors(Check& c, const json& j, const std::string& path, ClientSpec* out);
bool ReadDirectorAnalysis(Check& c, const json& p, const std::string& pp, PeriodSpec* spec);
// The dates the accounts were laid before the AGM and approved, and the directors' remuneration they show.
bool ReadAccountsDates(Check& c, const json& p, const std::string& pp, PeriodSpec* spec);
// Once the directors are read: an analysed total names one of them or none.
bool CheckDirectorAnalysis(Check& c, const std::string& path, const ClientSpec& client);

// Loans to participators (ReadLoans.cpp).
bool ReadLoansToParticipators(Check& c, const json& p, const std::string& pp, PeriodSpec* spec);

// The companies of the period's group relief (ReadGroupRelief.cpp).
bool ReadPeriodGroupRelief(Check& c, const json& p, const std::string& pp, PeriodSpec* spec);

// The figures of each CTAP and its return's answers (ReadCtapFigures.cpp).
bool ReadCtaps(Check& c, const json& p, const std::string& pp, PeriodSpec* spec);

// One structure or building of a CTAP's structures and buildings allowance. Its dates fall on or before the CTAP's
// end, and a disposal neither before its acquisition nor before it was brought into use; proceeds come with a
// disposal. The trade is checked against the company's trades once they are read.
bool ReadStructure(Check& c, const json& j, const std::string& path, long ctapEnd,
                   StructuresAndBuildingsDetailsWrapper* out);

}  // namespace host::practicefile
