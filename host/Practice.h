#pragma once
// A practice file (JSON, docs/practice-format.md): read, validated whole, and written into a data folder as the
// record files the module reads.

#include "ctax/notes.h"
#include "ctax/returnanswers.h"
#include "busobjects/Assets.h"
#include "busobjects/CorpLoan.h"
#include "busobjects/GroupReliefClaim.h"
#include "busobjects/Reconciliation.h"
#include "btba/btba010.h"
#include "practice/agent.h"
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace host {

struct AccountSpec {
    std::uint32_t number = 0;
    std::uint32_t sub_account = 0;
    std::string description;
    std::int32_t group = 0;  // 0: in no tax group
};

struct PostingSpec {
    std::uint32_t type = 0;
    double amount = 0;
    std::string description;
    long date = 0;
    std::uint32_t account = 0;
    std::int32_t expense_type = 0;  // the expense type chosen for the adjustment (its tag), 0 none
};

// The creative industry reliefs a practice file names, in the order of the tax reconciliation's creative sectors
// (television, which has no credit of its own, left out).
inline constexpr int kCreativeReliefCount = 11;
inline constexpr const char* kCreativeReliefNames[kCreativeReliefCount] = {
    "film",       "drama",        "documentary",       "animation",       "childrens_programming", "video_games",
    "theatre_touring", "theatre_main_rate", "orchestra", "museums_touring", "museums_main_rate"};
// The tax reconciliation's creative sector of each relief of kCreativeReliefNames.
inline constexpr CreativeSector kCreativeReliefSectors[kCreativeReliefCount] = {
    CreativeSector::Film,            CreativeSector::Drama,     CreativeSector::Documentary,
    CreativeSector::Animation,       CreativeSector::ChildrensProgramming, CreativeSector::VideoGames,
    CreativeSector::TheatreTourProd, CreativeSector::TheatreMainRate,      CreativeSector::Orchestra,
    CreativeSector::TouringMuseum,   CreativeSector::PermanentMuseum};
// A credit's rate as the messages write it: whole ("45"), or to two decimals ("24.52") for one worked over a change.
inline std::string CreativeRateText(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(rate - std::round(rate)) < 0.005 ? "%.0f" : "%.2f", rate);
    return text;
}

// Figures of one CTAP that neighbouring modules keep (chargeable gains, non-corporate distributions, buildings
// allowances). Amounts are 0 or more.
struct CtapFiguresSpec {
    bool has_gains = false;
    double chargeable_gains = 0;
    double allowable_losses = 0;            // capital losses of the CTAP
    double capital_losses_brought_forward = 0;
    // Of a CTAP across 1 April 2020: its chargeable gains accruing before that date less the allowable losses
    // accruing then, when given.
    bool has_gains_before_april_2020 = false;
    double gains_before_april_2020 = 0;
    bool has_distributions = false;
    double non_corporate_distributions = 0;
    bool has_buildings = false;
    double industrial_allowances = 0;
    double industrial_charges = 0;
    double agricultural_allowances = 0;
    double agricultural_charges = 0;
    double renovation_allowance = 0;
    double renovation_improvements = 0;
    double structures_allowance = 0;
    double structures_qualifying_expenditure = 0;
    double industrial_wdv_brought_forward = 0;  // written-down values of the buildings
    double industrial_wdv_carried_forward = 0;
    double agricultural_wdv_brought_forward = 0;
    double agricultural_wdv_carried_forward = 0;
    // The claims against the CTAP's total profits for losses of periods from 1 April 2017 brought forward: trading
    // losses (CTA 2010 s.45A) and non-trading loan-relationship deficits (CTA 2009 s.463G); 0 for none.
    double trading_losses_claimed_against_total_profits = 0;
    double loan_relationship_deficits_claimed_against_total_profits = 0;
    // The creative industry reliefs of the CTAP (CTA 2009 Parts 15 to 15E): each relief's additional deduction and
    // the payable credit claimed on the loss surrendered for it, at its rate (20 or 25 percent).
    struct CreativeCredit {
        int relief = 0;  // index into kCreativeReliefNames
        double additional_deduction = 0;
        double credit = 0;
        double rate = 25;
    };
    std::vector<CreativeCredit> creative_credits;
    // The return's answers of the CTAP: its declaration and its Summary page, when given.
    bool has_declaration = false;
    CTAPDeclarationAnswers declaration;
    bool has_summary = false;
    CTAPSummaryAnswers summary;
    // The Northern Ireland answers of the CTAP's company information, when given.
    bool has_northern_ireland = false;
    CTAPNorthernIrelandAnswers northern_ireland;
    // The user's notes of the CTAP, line by line (none: the CTAP keeps no notes).
    std::vector<std::string> notes;
    // The buildings allowances of each trade of a company with several (trade id, figures).
    std::vector<std::pair<std::uint32_t, BuildingsAllowanceFigures>> trade_buildings;
    // The CTAP's structures and buildings of the structures and buildings allowance, numbered from 1 in list order.
    std::vector<StructuresAndBuildingsDetailsWrapper> structures;
};

// A director of the company as the accounts-production ledger lists them (one slot each, in list order).
struct DirectorSpec {
    std::string name;         // up to 32 characters
    std::string ni_number;    // up to 13
    long appointed = 0;       // day numbers; 0 when not given
    long resigned = 0;
    std::uint32_t analysis_id = 0;  // the director's key in the analysis of the remuneration accounts
    std::int32_t order = 0;         // the place in the ledger's order (0: none, listed last)
};

// One analysed total of a directors' remuneration account: account, kind (1 salary; 2-4 bonus, fee, commission),
// the director's analysis id (0 for none) and the total (credits positive).
struct DirectorAnalysisSpec {
    std::uint32_t account = 0;
    std::uint32_t kind = 0;
    std::uint32_t director = 0;
    double total = 0;
};

// The ledger's analysis of an expense account for the period: the narratives behind an account total, or an
// account analysed posting by posting, whose narratives may each belong to a trade and a CTAP.
struct AccountAnalysisNarrativeSpec {
    std::string text;  // up to 120 characters
    double amount = 0;
    double disallowed = 0;
    std::uint32_t trade = 0;  // analysed postings only; 0 none
    std::uint32_t ctap = 0;   // analysed postings only; 0 not tied to a CTAP
};
struct AccountAnalysisSpec {
    std::uint32_t account = 0;
    bool analysed_postings = false;
    std::vector<AccountAnalysisNarrativeSpec> narratives;
};

// A loan to a participator of the period and the CTAP it is kept under (from 1).
struct LoanToParticipatorSpec {
    int ctap = 1;
    CorpLoanEntry loan;
};

// A company the client claims group relief from or surrenders it to (kind 1 claim, 2 surrender, 3 and 4 claims to
// and surrenders of eligible unrelieved foreign tax), kept under one CTAP of the period (from 1), with the
// analysis of the losses surrendered by type of loss (kinds 1 and 2).
struct GroupReliefSpec {
    int ctap = 1;
    int kind = 0;
    Orba::Tax::DAL::Wrappers::GroupReliefClaim::GroupReliefRow row;
    bool has_analysis = false;
    Orba::Tax::DAL::Wrappers::GroupReliefClaim::SurrenderDetailsRow analysis;
    std::array<std::string, 3> authorisation;  // a claim's authorisation: person, company, status
};

// The share of an account's total in the period that belongs to one of the company's trades, in per cent.
struct TradeAllocationSpec {
    std::uint32_t account = 0;
    std::uint32_t trade = 0;
    double percent = 0;
};

// Trading losses of one of the company's trades brought forward into the period's first CTAP.
struct TradeLossesSpec {
    std::uint32_t trade = 0;
    double amount = 0;
    double pre_2017 = 0;
};

struct PeriodSpec {
    long start = 0;
    long end = 0;
    std::map<std::uint32_t, double> totals;  // account number -> total (credits positive)
    std::vector<PostingSpec> postings;
    // Trading losses brought forward into the period's first CTAP, with the part that arose before 1 April 2017.
    bool has_losses_brought_forward = false;
    double losses_brought_forward = 0;
    double losses_brought_forward_pre_2017 = 0;
    // Advance corporation tax paid for the period and brought forward into it (a period of one CTAP).
    double act_paid = 0;
    double act_brought_forward = 0;
    // The associated companies of the period's financial years, as the Tax Calculation page keys them; -1 when
    // the file gives none.
    int associated_companies = -1;
    std::vector<CtapFiguresSpec> ctaps;  // by CTAP number from 1; no more than the period has CTAPs
    // Fixed assets of the register with their figures for the period (standing data, period figures).
    std::vector<std::pair<AssetData, AssetPeriodData>> assets;
    // The assets among them (group, number) whose buildings allowances the buildings-allowances module keeps.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> buildings_allowance_assets;
    // The pools brought forward into the first CTAP (main pool, motor pool, special-rate pool), when given.
    bool has_pools_brought_forward = false;
    // One entry for a company with one trade; for a company with several, one for each trade given (trade 0: named
    // none, which the import gives the first trade).
    struct PoolsBroughtForward {
        std::uint32_t trade = 0;
        double main = 0;
        double motor = 0;
        double special = 0;
    };
    std::vector<PoolsBroughtForward> pools_brought_forward;
    bool pools_brought_forward_listed = false;  // given as a list
    // The ledger's analysis of the directors' remuneration accounts, and the accounts' dates and figure of the
    // directors' remuneration (0 when not given).
    std::vector<DirectorAnalysisSpec> director_analysis;
    long date_laid_before_agm = 0;
    long date_approved_by_directors = 0;
    bool has_directors_remuneration_in_accounts = false;
    double directors_remuneration_in_accounts = 0;
    std::vector<AccountAnalysisSpec> account_analysis;
    std::vector<LoanToParticipatorSpec> loans_to_participators;
    std::vector<GroupReliefSpec> group_relief;
    std::vector<TradeAllocationSpec> trade_allocations;
    std::vector<TradeLossesSpec> trade_losses_brought_forward;
};

struct TradeSpec {
    std::uint32_t id = 0;
    std::string name;
    long start = 0;
    long end = 0;
};

// A transaction of the client transactions table: a payment on account and the like, recorded by type under the
// end date of the CTAP it belongs to.
struct TransactionSpec {
    std::uint32_t type = 0;  // 1-255
    long date = 0;
    long ctap_end = 0;
    double amount = 0;
};

struct ClientSpec {
    std::string id;
    std::string name;
    std::vector<std::string> address;
    std::string company_number;
    std::string tax_reference;
    std::string tax_office;       // the office prefix of the tax reference: three digits, or empty
    std::string registered_name;  // the company's name as registered
    std::string trading_name;
    long incorporated = 0;        // the company's dates (day numbers; 0 when not given)
    long trade_began = 0;
    long trade_ended = 0;
    std::int32_t business_type = 8002;
    std::int32_t subtype = 0;
    std::string chart = "ELTD";
    int chart_version = 0;  // the chart header's version (2 an enhanced chart); 0 when not given
    std::string posting_code;
    std::vector<AccountSpec> accounts;
    std::vector<PeriodSpec> periods;
    std::vector<TradeSpec> trades;
    // The business size from each date given (day number, 1 small, 2 medium, 3 large).
    std::vector<std::pair<long, int>> business_sizes;
    std::vector<TransactionSpec> transactions;
    std::vector<DirectorSpec> directors;
    std::uint32_t agent = 0;  // the practice's agent that acts for the company (0: none)
    // The parts of a CTAP's UITF40 adjustment allocated to the trades: CTAP end (day number), trade, amount.
    std::vector<std::tuple<long, std::uint32_t, double>> uitf40_trade_allocations;
    bool has_uitf40_adjustment = false;  // the UITF40 adjustment on the change of accounting basis, when given
    double uitf40_adjustment = 0;
};

// A bank or building-society account of the practice's bank details, with the bank it is held at.
struct BankAccountSpec {
    std::int32_t id = 0;
    std::string bank_name;
    std::string sort_code;  // six digits, or empty
    std::string account_number;
    std::string account_name;
    std::string building_society_reference;
};

struct Practice {
    std::string file;  // the practice file it was read from, to name places in it
    std::vector<ClientSpec> clients;
    std::vector<BankAccountSpec> bank_accounts;
    std::vector<PmAgentSpec> agents;  // the practice's agents
    bool demo_accounts = false;       // the import keeps each company's demo accounts in the document store
};

// Reads and validates a practice file. False with `error` as "FILE: PATH-IN-JSON: reason".
bool LoadPractice(const std::string& file, Practice* out, std::string* error);

// Creates an empty data folder (record files, posting folder, KQ.INI, settings file). False with a reason.
bool InitDataFolder(const std::string& folder, std::string* error);
// True when the folder looks like a data folder.
bool IsDataFolder(const std::string& folder);

// Adds or replaces the practice's clients in the data folder (which must be current: kq::SetDataFolder), in one
// transaction a record file. False with a reason when a record cannot be written (nothing of the import is then
// kept) or when a posting code given collides with another client's on the same chart (nothing is written).
// With `jobs` above 1 the clients' posting files are written by that many processes forked from this one.
[[nodiscard]] bool WritePractice(const Practice& practice, int jobs, std::string* error);
[[nodiscard]] inline bool WritePractice(const Practice& practice, std::string* error) {
    return WritePractice(practice, 1, error);
}
// After WritePractice: the capital-allowance pools of every period of the practice's clients that gives pools
// brought forward or a pooled asset (and of every later period they carry into) worked out from the register, as
// the capital allowances menu's recalculation does, and the period computed again. A period whose pools cannot be
// worked out (without write access) is named in a warning on stderr; false with the reason when a store failed.
// With `jobs` above 1 the clients are shared out among that many processes forked from this one (each a run of
// consecutive clients); what they write to stderr comes out in the clients' order all the same.
[[nodiscard]] bool WorkOutImportedPools(const Practice& practice, int jobs, std::string* error);
// After an import: every CTAP that claims creative industry credits is computed, and a credit above its rate of the
// loss its relief may surrender (the CTAP's loss left after its other reliefs, less what the other creative reliefs
// take, never more than the relief's additional deduction) refuses the import, naming the most.
[[nodiscard]] bool CheckImportedCreativeCredits(const Practice& practice, std::string* error);

// Clients of the data folder, in visible-id order.
struct ClientSummary {
    std::string id;
    std::string name;
    std::int32_t business_type = 0;
    std::uint32_t client_no = 0;
    std::vector<std::pair<long, long>> periods;  // start, end
    std::vector<std::uint32_t> period_ids;
    std::string chart;
    std::string posting_code;
};
std::vector<ClientSummary> ListClients();
// The same clients with their id, number and chart alone (no name, type or periods): what an import plans by, read
// without a summary of each client of a large folder.
std::vector<ClientSummary> ListClientKeys();
// The folder's clients whose ids are those of the practice's clients ignoring case, with their id, number and chart
// alone: what an import plans by, found by key (a few reads a client of the practice, however large the folder).
std::vector<ClientSummary> ImportedClientKeys(const Practice& practice);
// The greatest client number of the folder, by key (0 when it has none). Status kBsOk or the failure of a read.
[[nodiscard]] int GreatestClientNumber(std::uint32_t* number);
// Each tax reference (its last ten digits) that a client of the practice (just imported) gives with another client
// of the open folder, as a sentence naming them ("clients A and B share the tax reference 1234567890"); none when
// the client details cannot be read. The pairs of the folder's other clients were told of when they came in.
std::vector<std::string> SharedTaxReferences(const Practice& practice);
// The client of a visible id, found by its key in the client index; false when there is none.
bool FindClient(const std::string& id, ClientSummary* out);

// Client ids are compared ignoring case, by the import (which replaces a client of the same id) and by the commands
// that select a client.
bool SameClientId(const std::string& a, const std::string& b);
// The id in upper case: two ids SameClientId takes for one have one key (for looking clients up by id).
std::string ClientIdKey(const std::string& id);

// The number of CTAPs of an accounting period: one for each twelve months from its start, or part of them.
int CountCTAPs(long start, long end);
// The end dates of the period's CTAPs, in order.
std::vector<long> CTAPEndDates(long start, long end);

// Day number <-> "YYYY-MM-DD".
std::string IsoDate(long day);
bool ParseIsoDate(const std::string& text, long* day);

// The record files `ctax init` creates, as named when created.
std::vector<std::string> InitRecordFiles();

// The files of one client beyond those `ctax init` creates, as paths: its chart's account, mapping and posting-code
// files and its two posting files.
std::vector<std::string> ClientFiles(const ClientSummary& client);
// The same with the posting codes of the client's chart already read (ChartPostingCodes): a run over many clients
// reads each chart's codes once.
std::vector<std::string> ClientFiles(const ClientSummary& client, const std::map<std::uint32_t, std::string>& codes);
// Of those, the client's own: its two posting files (none without a chart or a posting code).
std::vector<std::string> ClientPostingFiles(const ClientSummary& client,
                                           const std::map<std::uint32_t, std::string>& codes);

// The posting codes of a chart's clients (its posting-code file), upper case, by client number; none when the chart
// has no such file.
std::map<std::uint32_t, std::string> ChartPostingCodes(const std::string& chart);
// The posting code of one client of a chart, found by its number; empty when none.
std::string ChartPostingCode(const std::string& chart, std::uint32_t clientNo);

}  // namespace host
