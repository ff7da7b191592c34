#include "Commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CtapJson.h"
#include "DataFolderGuard.h"
#include "KilledCommandLeftovers.h"
#include "ForkedWorkers.h"
#include "MineRun.h"
#include "Practice.h"
#include "practicefile/PostingFiles.h"
#include "base/datafolder.h"
#include "base/folderaccess.h"
#include "base/shown.h"
#include "bustax/clientindex.h"
#include "bustax/paths.h"
#include "bustax/xsdsearch.h"
#include "electronicreturn/TaxServices.h"
#include "bustaxperiod/SessionGlobals.h"
#include "bustaxperiod/LogicalLock.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/creationfiles.h"
#include "recordstore/kqerror.h"
#include "busobjects/CorpLoan.h"
#include "bustaxdialogs/DirectorsScreen.h"
#include "practice/links.h"
#include "ctax/compute.h"
#include "ctax/datamining.h"
#include "ctax/efiling.h"
#include "ctax/entry.h"
#include "ctax/report.h"
#include "ctax/session.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"
#include "postings/PostingFile.h"
#include "practice/addressbook.h"
#include "reporting/Reporting.h"
#include "reportwriter/rp.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/taxi.h"
#include "sharedtypes/toolbar.h"
#include "taxdata/TaxRateTable.h"
#include "taxdata/daynumber.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"
#include "winctl/loop.h"
#include "winctl/menu.h"
#include "winctl/window.h"

#ifndef CTAX_SOURCE_DIR
#define CTAX_SOURCE_DIR "."
#endif

namespace host {

namespace {

using nlohmann::json;

const std::map<std::string, std::string> kHelp = {
    {"", "usage: ctax COMMAND [ARGS]\n"
         "commands:\n"
         "  init DIR                  create an empty data folder\n"
         "  import DIR FILE.json [--jobs N]\n"
         "                            add or replace client companies from a practice file\n"
         "  clients DIR [--json]      list the clients\n"
         "  run DIR --client ID [--period END] [--script FILE | --interactive] [--transcript FILE] [--out DIR]\n"
         "      [--event N [--ctap K] [--overwrite]]\n"
         "                            enter the module for a client\n"
         "  compute DIR --client ID [--period END] [--posting-entry N] [--json]\n"
         "                            compute every CTAP of a period unattended\n"
         "  report DIR --client ID --row N [--period END] [--posting-entry N] [--ctap K | --group-all] [--script FILE]\n"
         "      [--out DIR]             print a report of the report table\n"
         "  demo [--dir DIR]          create the demo practice and compute every demo client\n"
         "  credentials ACTION DIR    keep the gateway credentials of an agent (set, clear, show)\n"
         "  mine DIR [--client ID] [--jobs N]\n"
         "                            fill the data-mining table of every client (or one)\n"
         "  docs add|list DIR         keep and list the documents of Communication Tracking\n"
         "Each command takes --help.\n"},
    {"init", "usage: ctax init DIR\nCreates an empty data folder: record files, posting folder, KQ.INI and the "
             "settings file, the form layouts and the CT600 schemas and stylesheets (under \"Tax Files/Return Files\"). An existing "
             "data folder is left as it is.\n"},
    {"import", "usage: ctax import DIR FILE.json [--jobs N]\nAdds or replaces the client companies of a practice file "
               "(docs/practice-format.md). The file is checked whole first; an error names the place in the file "
               "and changes nothing.\n"
               "--jobs N writes the clients' posting files and works out their capital allowances in N processes "
               "(1 to 256; default the number of processors this command may run on for a file of 64 clients or "
               "more, else 1); the records written and what is printed are the same whatever N.\n"},
    {"clients", "usage: ctax clients DIR [--json]\nLists the clients: visible id, name, business type and "
                "accounting periods.\n"},
    {"run", "usage: ctax run DIR --client ID [--period END] [--script FILE | --interactive] [--transcript FILE] "
            "[--out DIR] [--event N [--ctap K] [--overwrite]]\n"
            "Selects the client and period (END as YYYY-MM-DD; the latest period by default) on the toolbar and "
            "enters the module. A keying script (docs/keying.md) or the terminal drives it; without either the "
            "module loads and computes the client and is left with File > Exit (client warnings shown as the client "
            "opens are closed unanswered and named on stderr).\n"
            "Printed reports go to --out DIR (default: Reports in the data folder).\n"
            "--event N starts the module as the practice manager launches it for one task, which runs once the "
            "client is loaded and before the script: 1001/1002 the computation (report status 2/3), 1003/1004 the "
            "CT600 (report status 2/3), 1005 the electronic return (without --script or --interactive made "
            "unattended as the options form's defaults and OK make it: the kept message's path is printed and the "
            "exit code is 0, or the reasons go to stderr with exit code 1; a return already generated for the CTAP is "
            "kept, and the run ends with exit code 1, unless --overwrite answers Yes to overwriting it), 1006-1008 the transmission of every client's "
            "returns (a kept return of the client or of any other client, of any of its periods, that no longer states its "
            "period's computation is named on stderr, a line for each, exit code 1), 1009 the client account, 1010 the quarterly instalments (the form of the suite's instalments "
            "module for CTAP K, else the first: OK prints the \"Quarterly Instalment Payments Workings\" into the "
            "output folder, the files written named on stderr; without --script or --interactive it is taken as it "
            "stands, with the tick \"Show instalments on the report\" as last kept; a CTAP without a computation or "
            "without tax to pay is refused with the reason; exit code 1 whenever no report was written); --ctap K "
            "(1 to 4) names the CTAP the task works on. Without --event the module was not launched, and --ctap K opens it on "
            "CTAP K (the navigation panel's picker shows it, and the pages and commands work on it until another is "
            "chosen); a CTAP the period does not have is refused before the module starts.\n"
            "Exit code: 0 when the module ended normally (7003), 2 when no client was selected (65535), "
            "1 otherwise.\n"},
    {"compute", "usage: ctax compute DIR --client ID [--period END] [--posting-entry N] [--json]\nLoads the client (ID in any case) and "
                "computes every CTAP of the period without anyone at the keyboard; prints each CTAP's dates and "
                "figures to the penny: each financial year's tax, the marginal relief, the corporation tax chargeable "
                "and the tax payable, lines that add up. A CTAP reaching a financial year without tax rates is "
                "refused with the reason and exit code 1. A client with several business-tax posting entries is "
                "computed from entry N (--posting-entry N, as the Posting page numbers them); without it the load "
                "stops, naming the entries.\n"},
    {"report", "usage: ctax report DIR --client ID --row N [--period END] [--posting-entry N] [--ctap K | --group-all] [--script FILE] [--out DIR]\n"
               "Loads and computes the client's period as compute does, then prints row N (0 to 18) of the report "
               "table (listed below). The rows that print one CTAP print CTAP K "
               "(1 to 4) of the period, the first without --ctap; the printed computation (row 14) prints every CTAP "
               "of the period, or CTAP K alone with --ctap; the tagged computation (rows 0 and 16) of a period of several "
               "CTAPs is made for CTAP K (the first without --ctap), or for every CTAP grouped with --group-all (the "
               "form's \"Group all Corporation Tax Accounting Periods\"); a K the period does not have is refused before "
               "anything is written. Without a script the report goes to a PDF with "
               "the text beside it, named by the client and what the report holds, with the CTAP for a report of one "
               "(for example ACME01-CT600-CTAP1.pdf and ACME01-CT600-CTAP1.txt for row 10, ACME01-Computation-AllCTAPs.pdf "
               "for row 14 over a period of several CTAPs, ACME01-BTC.pdf for row 1), so that no row's print replaces "
               "another's, in --out DIR (default: Reports in the data folder); a keying script (docs/keying.md) can choose "
               "another output or stop the print (\"stop print\"). Prints the files written. Exit code 0 when the "
               "report was written, 1 otherwise.\n"
               "The \"Quarterly Instalment Payments Workings\" are no row of the table: the suite's instalments "
               "form prints them, ctax run DIR --client ID --event 1010 [--ctap K] [--out DIR] (ctax run --help).\n"},
    {"mine", "usage: ctax mine DIR [--client ID] [--jobs N]\nFills the practice's data-mining table: for every client (or the "
             "one given) the accounting periods without a record, up to ten, newest first, are computed without anyone "
             "at the keyboard and one summary record is written per CTAP. Prints per client the periods computed and "
             "the records written, then the total written. Exit code 0 only when every client ran to the end.\n"
             "--jobs N shares the clients out among N worker processes (1 to 256; default the number of processors "
             "this command may run on), which mine in the data folder this command holds; the table and what is "
             "printed, in the clients' order, are the same whatever N. A client whose worker was killed is named as "
             "not done and the exit code is 1. A client whose own posting file is damaged is named with the file and "
             "not mined; the other clients are, and the exit code is 1.\n"},
    {"credentials", "usage: ctax credentials set|clear|show DIR --agent GUID [--user ID]\nKeeps the gateway "
                    "credentials of the practice's agent, encrypted, in the data folder (the key in "
                    "$XDG_CONFIG_HOME/ctax/credentials.key, default ~/.config, owner-only). set takes --user and reads "
                    "the password from the terminal without echo, or from standard input; show prints the user id "
                    "alone. Electronic returns, live and test (KQ.INI [CTAX] GATEWAYTEST=1), take the credentials kept "
                    "under the GUID of the client's agent in the practice manager.\n"},
    {"docs", "usage: ctax docs add DIR --client ID --template CODE --category N [--status N] [--period END] FILE\n"
             "       ctax docs list DIR [--client ID]\n"
             "add copies FILE into the data folder's Communication Tracking store for the client, as a document of "
             "the template (CODE in decimal or 0x hexadecimal) and category, final (status 3) unless --status says "
             "otherwise, stamped now; --period END (YYYY-MM-DD) ties it to the period ending then. The copy is in "
             "the store whole with its entry, or not at all. list shows the store's documents (of one client).\n"
             "Exit code 0, or 1 with the reason (the store unchanged).\n"},
    {"demo", "usage: ctax demo [--dir DIR]\nCreates the demo practice (data/demo/practice.json) in DIR (default "
             "./ctax-demo) when it is not there yet, then computes every demo client and prints a table.\n"},
};

bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

int Fail(const std::string& message) {
    std::cerr << "ctax: " << message << "\n";
    return 1;
}

// Options: "--name value" pairs and flags; positional arguments in order.
struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::vector<std::string> flags;
    std::string error;
    bool Flag(const std::string& f) const { return std::find(flags.begin(), flags.end(), f) != flags.end(); }
    std::string Value(const std::string& k) const {
        auto it = values.find(k);
        return it == values.end() ? std::string() : it->second;
    }
};

Options Parse(const std::vector<std::string>& args, const std::vector<std::string>& withValue,
              const std::vector<std::string>& flags) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) == 0) {
            if (std::find(withValue.begin(), withValue.end(), a) != withValue.end()) {
                if (i + 1 >= args.size()) {
                    o.error = a + " needs a value";
                    return o;
                }
                o.values[a] = args[++i];
            } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
                o.flags.push_back(a);
            } else {
                o.error = "unknown option " + kq::Quoted(a);
                return o;
            }
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

// The lock this process holds on its data folder, until it ends.
FolderLock g_folderLock;

// Whether a client was computed in the current phase of the folder's use (ComputeClient).
bool g_clientInPhase = false;

// The periods of the client put on the toolbar, by id, as a wait for one names it.
std::map<std::uint32_t, std::string> g_periodNames;

// A wait for a period another command holds is named on stderr as it begins, once.
void NameLastingWaits() {
    CLogicalLock::SetWaitNotice([](int type, const std::string& key) {
        if (type == CLogicalLock::kSaveLock) {
            std::cerr << "ctax: waiting for another ctax command or a person in the module storing figures of this "
                         "client's periods, which this save reads and writes too"
                      << std::endl;
            return;
        }
        if (type != CLogicalLock::kPeriodLock) return;
        std::uint32_t id = 0;
        try {
            id = static_cast<std::uint32_t>(std::stoul(key));
        } catch (...) {
        }
        const auto named = g_periodNames.find(id);
        std::cerr << "ctax: waiting for " << (named != g_periodNames.end() ? named->second : "period " + key)
                  << ": another ctax command (a bring forward or a computation) or a person in the module has it "
                     "open; waiting up to "
                  << LockWaitMilliseconds() << " ms (CTAX_LOCK_WAIT_MS)" << std::endl;
    });
}

// Points every library at the data folder, once this process holds it as `use` says (an import that a killed
// process left is put back first) and every file `ctax init` created is there and whole.
bool OpenFolder(const std::string& dir, FolderUse use, std::string* error) {
    if (!IsDataFolder(dir)) {
        *error = dir + " is not a data folder: " + (std::filesystem::path(dir) / "KQ.INI").string() +
                 " is missing (make one with: ctax init " + dir + ")";
        return false;
    }
    // The libraries are given the folder's absolute path: the files they name inside it (a return, its attached
    // computation) are then the same files wherever a report or a return is written from.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    kq::SetDataFolder(ec ? dir : absolute.lexically_normal().string());
    UseFolderSharing();
    if (!g_folderLock.Acquire(dir, use, error)) return false;
    // A period another command is computing is waited for as the folder is.
    CLogicalLock::SetWaitMilliseconds(LockWaitMilliseconds());
    NameLastingWaits();
    // Held for shared use, the folder's files are changed by no other process but through the record store: what
    // the command has seen of them on disk holds until its next phase. An import changes the folder itself.
    if (use == FolderUse::Shared) {
        kq::BeginFolderPhase();
        g_clientInPhase = false;
    }
    if (!CheckRequiredFiles(dir, error)) return false;
    ClearWhatAKilledCommandLeft(kq::GetDataFolder());
    return true;
}

// Why the client's period could not be loaded: the period's lock that another command or a person in the module
// holds, named with the period; else each reason the module gave on the way (the step that failed), then the
// period. `reasons` are what the module reported while it loaded.
std::string LoadFailureText(const ClientSummary& client, size_t period, const std::vector<std::string>& reasons) {
    const std::string ending = IsoDate(client.periods[period].second);
    const bool lockReported = std::any_of(reasons.begin(), reasons.end(), [](const std::string& r) {
        return r.find("in use by another user") != std::string::npos;
    });
    if (lockReported || (period < client.period_ids.size() && PeriodLockedElsewhere(client.period_ids[period])))
        return "client " + client.id +
               " could not be loaded: This accounting period is in use by another user. (period ending " + ending +
               ": another ctax command or a person in the module has it open; tried for " +
               std::to_string(LockWaitMilliseconds()) + " ms, CTAX_LOCK_WAIT_MS)";
    std::string text = "client " + client.id + " could not be loaded for the period ending " + ending;
    bool entries = false;
    for (size_t i = 0; i < reasons.size(); ++i) {
        text += (i == 0 ? ": " : "; ") + kq::Quoted(reasons[i], 400);
        if (reasons[i].find("posting entries (") != std::string::npos) entries = true;
    }
    if (entries) text += " (choose the entry with --posting-entry N)";
    return text;
}

// A client some of whose records could not be read whole: what was worked out from them is not given.
std::string UnreadRecordsText(const std::string& clientId, const std::vector<std::string>& reasons) {
    std::string text = "client " + clientId + ": records could not be read";
    for (size_t i = 0; i < reasons.size(); ++i) text += (i == 0 ? ": " : "; ") + kq::Quoted(reasons[i], 400);
    return text;
}

// What the module reported since its errors were last cleared, each message once.
std::vector<std::string> ReportedReasons() {
    std::vector<std::string> said;
    for (const kq::ErrorReport& e : kq::Errors())
        if (!e.message.empty() && std::find(said.begin(), said.end(), e.message) == said.end())
            said.push_back(e.message);
    return said;
}

// Puts the client and period on the toolbar. The period is the one ending on `periodEnd` (ISO) or the latest.
bool SelectOnToolbar(const std::string& id, const std::string& periodEnd, ClientSummary* chosen, size_t* periodIndex,
                     std::string* error) {
    // One keyed read of the client index for the id as given; ids differ ignoring case, so an id given in
    // another case is looked up by the list.
    ClientSummary client;
    const ClientSummary* found = FindClient(id, &client) ? &client : nullptr;
    if (found == nullptr) {
        for (const ClientSummary& c : ListClients())
            if (SameClientId(c.id, id) && FindClient(c.id, &client)) found = &client;
    }
    if (found == nullptr) {
        // A client index that cannot be read answers nothing: that is the fault to report, not a missing client.
        int status = kBsOk;
        (void)clientindex::ReadAll(&status);  // only whether it can be read
        if (status != kBsOk) {
            const std::string failed = StorageFailureText();
            *error = std::string("the client index DVAR1005.KQL cannot be read: ") +
                     (failed.empty() ? std::string(recordstore::StatusText(status)) : failed);
            return false;
        }
        *error = "no client \"" + kq::Quoted(id) + "\" in the data folder";
        return false;
    }
    if (found->periods.empty()) {
        *error = "client " + found->id + " has no accounting period";
        return false;
    }
    size_t index = found->periods.size() - 1;
    if (!periodEnd.empty()) {
        long end = 0;
        if (!ParseIsoDate(periodEnd, &end)) {
            *error = "--period: not a date (YYYY-MM-DD): " + kq::Quoted(periodEnd);
            return false;
        }
        bool match = false;
        for (size_t i = 0; i < found->periods.size(); ++i)
            if (found->periods[i].second == end) {
                index = i;
                match = true;
            }
        if (!match) {
            *error = "client " + found->id + " has no period ending on " + kq::Quoted(periodEnd);
            return false;
        }
    }
    for (size_t i = 0; i < found->period_ids.size() && i < found->periods.size(); ++i)
        g_periodNames[found->period_ids[i]] = "client " + found->id + "'s period ending " + IsoDate(found->periods[i].second);
    ClearKilledReturnOf(*found);
    MarkClientInUse();  // a command stopped while it works on the client leaves it, for the next to clear after
    // A folder that never printed has no reports folder to look in.
    if (DataFolderHolds("Reports"))
        ClearKilledPrintsOf(*found, (std::filesystem::path(kq::GetDataFolder()) / "Reports").string());
    TBCTRL* toolbar = GetToolBar();
    std::memset(toolbar->visible_id, 0, sizeof toolbar->visible_id);
    std::memset(toolbar->chart_code, 0, sizeof toolbar->chart_code);
    strncpy2(toolbar->visible_id, found->id.c_str(), sizeof toolbar->visible_id);
    strncpy2(toolbar->chart_code, found->chart.c_str(), sizeof toolbar->chart_code);
    // The client's posting entries are numbered by period, from 1; a ledger without the period's entry shows none
    // (the module then offers to create one).
    toolbar->posting_entry = static_cast<std::uint32_t>(index + 1);
    const std::string code = ChartPostingCode(found->chart, found->client_no);
    if (KQ_FCB* ledger = code.empty() ? nullptr : ORBAPostingsDataAccess::OpenPostFCB(code.c_str(), found->chart.c_str())) {
        PostingEntryRecord entry;
        if (ReadPostingEntryRecord(ledger, toolbar->posting_entry, &entry) != kBsOk) toolbar->posting_entry = 0;
        ORBAPostingsDataAccess::ClosePostFCB();
    }
    toolbar->business_no = found->client_no;
    toolbar->liable_for_ct = 1;
    toolbar->tax_year = 0;
    *chosen = *found;
    *periodIndex = index;
    return true;
}

// An amount to the penny with thousands separators.
std::string MoneyText(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", Money(v));
    std::string s = text;
    const size_t dot = s.find('.');
    const size_t start = s[0] == '-' ? 1 : 0;
    // Built afresh rather than by inserting in place, which an optimising compiler warns of without cause.
    std::string out = s.substr(0, start);
    for (size_t i = start; i < dot; ++i) {
        out += s[i];
        const size_t left = dot - i - 1;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out + s.substr(dot);
}

// Whole pounds with thousands separators.
std::string PoundsText(double v) {
    const std::string s = MoneyText(v);
    return s.substr(0, s.size() - 3);
}

// A rate in percent without trailing zeros: 25, 20.5, 0.75.
std::string RateText(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", rate);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// A label and its amount, the amount's right edge at the same column however long the label.
void PrintLine(const std::string& label, double amount) {
    const int width = 16 - std::min(15, std::max(0, static_cast<int>(label.size()) - 40));
    std::printf("    %-40s %*s\n", label.c_str(), width, MoneyText(amount).c_str());
}

// A financial year's tax: one line at the rate it was worked at, or a line for each part of its profits taxed at
// a rate of its own (main, ring-fence and Northern Ireland profits) when there are several and they add up.
// Under the non-corporate distribution rules (`ncd`) a year whose tax is not its profits at its rate says so rather
// than name a rate that does not give it.
void PrintYearTax(const SliceTax& y, bool ncd) {
    const std::string year = "Tax FY" + std::to_string(y.financial_year);
    const auto on = [](const TaxedPart& p) { return " on " + PoundsText(p.profits) + " at " + RateText(p.rate) + "%"; };
    const double partsTax = Money(y.main_part.tax + y.ring_fence_part.tax + y.northern_ireland_part.tax);
    if (ncd && Money(y.taxed_profits * y.rate / 100.0) != Money(y.tax)) {
        PrintLine(year + " on " + PoundsText(y.taxed_profits) + " (non-corporate distributions)", y.tax);
        return;
    }
    if (y.TaxedParts() < 2 || partsTax != Money(y.tax)) {
        PrintLine(year + " on " + PoundsText(y.taxed_profits) + " at " + RateText(y.rate) + "%", y.tax);
        return;
    }
    if (y.main_part.profits > 0) PrintLine(year + on(y.main_part), y.main_part.tax);
    if (y.ring_fence_part.profits > 0) PrintLine(year + " ring fence" + on(y.ring_fence_part), y.ring_fence_part.tax);
    if (y.northern_ireland_part.profits > 0)
        PrintLine(year + " Northern Ireland" + on(y.northern_ireland_part), y.northern_ireland_part.tax);
}

// The CTAP's figures as lines that add up: each financial year's tax, their sum, the marginal relief and the
// corporation tax chargeable; then the reliefs in terms of tax down to the tax payable.
void PrintCtapSummary(const ctap_datastruct& r, const TaxLines& t) {
    PrintLine("Trading profits", r.sch_d_case1);
    PrintLine("Trading losses brought forward", r.trading_losses_bf);
    PrintLine("Total profits", r.total_profits);
    PrintLine("Profits chargeable", r.pcct);
    for (const SliceTax& y : t.years) {
        if (!y.present) continue;
        PrintYearTax(y, t.ncd_tax_higher);
        if (y.financial_year > taxdata::LastFinancialYearWithRates())
            std::printf("    (no rates are set for FY%d: the rates of FY%d, the latest the rate table holds, are "
                        "assumed)\n",
                        y.financial_year, taxdata::LastFinancialYearWithRates());
    }
    PrintLine("Corporation tax", t.corporation_tax);
    // Under the non-corporate distribution rules the years' tax already charges the other profits at the underlying
    // rate, after the marginal relief: no relief is taken off it again.
    PrintLine("Marginal relief", t.ncd_tax_higher ? 0.0 : t.marginal_relief);
    if (t.ncd_tax_higher && t.marginal_relief != 0)
        std::printf("    (the tax under the non-corporate distribution rules is higher; the marginal relief of %s is "
                    "within the underlying rate)\n",
                    MoneyText(t.marginal_relief).c_str());
    else if (t.ncd_tax_higher)
        std::printf("    (the tax under the non-corporate distribution rules is higher)\n");
    PrintLine("Corporation tax chargeable", t.chargeable);
    if (t.payable_known) {
        PrintLine("Reliefs in terms of tax", t.reliefs);
        PrintLine("Net corporation tax liability", t.net_liability);
        PrintLine("Other tax chargeable", t.tax_chargeable - t.net_liability);
        PrintLine("Income tax deducted", t.income_tax_deducted);
        if (t.income_tax_repayable > 0)
            PrintLine("Income tax repayable", t.income_tax_repayable);
        else
            PrintLine("Tax payable", t.tax_payable);
        // The tax payable is the return's before its credits: a CTAP with credits shows them, the tax outstanding
        // after them and what is paid out, as the return names them.
        if (t.total_credits != 0 || t.payable_rd_tax_credit != 0 || t.payable_rd_expenditure_credit != 0 ||
            t.payable_creatives_tax_credit != 0) {
            PrintLine("Research and Development credit", t.research_and_development_credit);
            PrintLine("Creatives tax credit", t.creatives_tax_credit);
            PrintLine("Total of credits", t.total_credits);
            PrintLine("Tax outstanding", t.tax_outstanding);
            if (t.payable_rd_tax_credit != 0)
                PrintLine("Payable R&D tax credit", t.payable_rd_tax_credit);
            if (t.payable_rd_expenditure_credit != 0)
                PrintLine("Payable R&D expenditure credit", t.payable_rd_expenditure_credit);
            if (t.payable_creatives_tax_credit != 0)
                PrintLine("Payable creatives tax credit", t.payable_creatives_tax_credit);
        }
        if (t.repayment_of_corporation_tax != 0)
            PrintLine("Repayment of corporation tax", t.repayment_of_corporation_tax);
        for (const std::string& w : t.reliefs_limited) std::printf("    (%s)\n", w.c_str());
    }
    PrintLine("Trading losses carried forward", r.trading_losses_cf);
}

const char* BusinessTypeName(int type) {
    switch (type) {
        case 8002: return "company";
        case 8004: return "SA700 company";
        case 8005: return "charity";
        case 8000: case 8001: case 8003: return "other business tax";
        default: return "unknown";
    }
}

// Gives back everything the loaded client holds and leaves the module as a fresh process has it.
void ReleaseSession() { ctax::EndSession(); }

}  // namespace

// What the command makes in the data folder is its owner's alone unless the practice's KQ.INI shares the folder
// with a group ([PRACTICE] SHAREWITHGROUP=1).
// A shared folder's folders pass their group on to what is made in them, whoever makes it (each owner's command sets
// the bit on the folders it owns): a member's report, log or lock is then the group's, never the member's own group,
// which would lock the owner out of it.
void UseFolderSharing(bool passGroupOn) {
    const bool shared = kq::IniGetString("PRACTICE", "SHAREWITHGROUP", "0") == "1";
    kq::ShareNewFilesWithGroup(shared);
    if (shared && passGroupOn && !kq::PassGroupOnInFolders(kq::GetDataFolder()))
        std::cerr << "ctax: " << kq::GetDataFolder()
                  << " is shared with a group but does not pass its group on to the files made in it; until its "
                     "owner runs a command on it (or gives its folders the set-group-id bit: find DIR -type d -exec "
                     "chmod g+s {} +), what this command makes takes your own group\n";
}


bool OpenDataFolderShared(const std::string& dir, std::string* error) { return OpenFolder(dir, FolderUse::Shared, error); }

namespace {

// What a row of the report table holds where its title alone does not tell it from another row's.
const char* ReportRowNote(int row) {
    switch (row) {
    case 0: return " (the tagged computation, iXBRL)";
    case 8: return " (the tagged computation of the CTAP chosen, iXBRL)";
    case 14: return " (the printed computation)";
    case 16: return " (the tagged computation, iXBRL, as the practice manager runs it)";
    case 5: return " (the older printed layout)";
    case 10: return " (the CT600 facsimile)";
    default: return "";
    }
}

// The rows of the report table, one a line with its number and title.
std::string ReportRowsHelp() {
    std::string text = "Rows of the report table:\n";
    for (int row = 0; row < ctax::ReportTableRows(); ++row) {
        char number[8];
        std::snprintf(number, sizeof number, "%4d  ", row);
        text += number + std::string(ctax::ReportTitle(row)) + ReportRowNote(row) + "\n";
    }
    return text;
}

}  // namespace

int Usage(const std::string& command) {
    auto it = kHelp.find(command);
    std::cout << (it != kHelp.end() ? it->second : kHelp.at(""));
    if (command == "report") std::cout << ReportRowsHelp();
    return 0;
}

// The CTAPs a period has, named: "1 CTAP (CTAP 1)", "2 CTAPs (CTAPs 1 and 2)", "3 CTAPs (CTAPs 1 to 3)".
static std::string CtapsText(int ctaps) {
    if (ctaps == 1) return "1 CTAP (CTAP 1)";
    return std::to_string(ctaps) + " CTAPs (CTAPs 1 " + (ctaps == 2 ? "and 2" : "to " + std::to_string(ctaps)) + ")";
}

int RunExitCode(int moduleResult) {
    if (moduleResult == kModuleEndNormal) return 0;
    if (moduleResult == kModuleEndNoClient) return 2;
    return 1;
}

// True when the text files among a report's files (the text beside its PDF) hold nothing but blanks and page ends:
// the report printed nothing. False when no text file was written (the output chosen shows nothing to go by).
static bool NothingPrinted(const std::vector<std::string>& files) {
    bool anyText = false;
    for (const std::string& file : files) {
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".txt") != 0) continue;
        anyText = true;
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        for (char ch; in.get(ch);)
            if (ch != ' ' && ch != '\n' && ch != '\r' && ch != '\f' && ch != '\t') return false;
    }
    return anyText;
}

// The folder printed reports go to, made when missing: `given` as an absolute path, or "" (the default) when none
// is given. Called once the data folder is open: a folder made inside a shared data folder is then the group's. False
// with the reason when it cannot be made or is not a folder, or lies in the data folder through a link.
static bool OutputFolder(const std::string& given, std::string* folder, std::string* error) {
    folder->clear();
    if (given.empty()) return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path out = fs::absolute(given, ec);
    const std::string link = ec ? std::string() : kq::LinkInDataFolder((out / "x").string());
    if (!link.empty()) {
        *error = "--out: " + link + " is a link inside the data folder, and nothing is written through one";
        return false;
    }
    if (!ec) fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out)) {
        *error = "--out: cannot use " + given + " as the output folder";
        return false;
    }
    *folder = out.string();
    return true;
}

// The facsimile layouts of the printed forms and the CT600 schemas, into a data folder InitDataFolder has just made
// ready.
static bool InstallFormLayouts(const std::string& folder, std::string* error) {
    const std::string layouts = std::string(CTAX_SOURCE_DIR) + "/data/layouts";
    const std::size_t reportedBefore = kq::Errors().size();
    if (lrd_installlayouts(layouts.c_str(), GetDBPath()) < 0) {
        // The cause as the layouts' install reported it (a full disk, a file that cannot be written), or as the
        // record store noted its refusal.
        std::string cause;
        const std::vector<kq::ErrorReport> reported = kq::Errors();
        for (std::size_t i = reportedBefore; i < reported.size(); ++i)
            if (!reported[i].message.empty()) cause = reported[i].message;
        if (const recordstore::WriteFailure refused = recordstore::LastWriteFailure(); !refused.empty())
            cause = refused.Text();
        *error = "cannot install the form layouts of " + layouts + " into " + folder +
                 (cause.empty() ? std::string() : ": " + cause);
        return false;
    }
    return InstallCT600Schemas(std::string(CTAX_SOURCE_DIR) + "/data/hmrc", GetTkConf()->head, error) &&
           InstallReturnStylesheets(std::string(CTAX_SOURCE_DIR) + "/data/stylesheets", GetTkConf()->head, error) &&
           WriteInstalledList(folder, error);
}

int CmdInit(const std::vector<std::string>& args) {
    if (WantsHelp(args)) return Usage("init");
    if (args.size() != 1) return Fail("init needs one folder (ctax init --help)");
    std::string error;
    // An existing folder is made whole again alone (an import a killed process left is put back first). What init
    // makes in it (the folder's lock, a record file that is missing) takes the folder's sharing from the start: made
    // under the program's private default and opened to the group afterwards, it would be the owner's alone meanwhile.
    if (IsDataFolder(args[0])) {
        kq::SetDataFolder(args[0]);
        UseFolderSharing();
        if (!g_folderLock.Acquire(args[0], FolderUse::Exclusive, &error)) return Fail(error);
    }
    if (!InitDataFolder(args[0], &error)) return Fail(error);
    UseFolderSharing();
    // A folder that was there before is made as private as one init makes.
    for (const char* folder : {"", "postings"}) {
        std::error_code ec;
        std::filesystem::permissions(std::filesystem::path(args[0]) / folder,
                                     kq::NewFilesSharedWithGroup() ? std::filesystem::perms(02770)
                                                                   : std::filesystem::perms::owner_all,
                                     ec);
        if (ec) return Fail("cannot make " + args[0] + " private: " + ec.message());
    }
    if (!InstallFormLayouts(args[0], &error)) return Fail(error);
    g_folderLock.Release();
    std::cout << "Data folder " << args[0] << " is ready.\n";
    return 0;
}

namespace {
// A whole number of at most nine digits, with nothing else.
bool ParseSmallNumber(const std::string& text, int* out) {
    if (text.empty() || text.size() > 9) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    *out = std::stoi(text);
    return true;
}

// --jobs N, when given, into *jobs (left as it is otherwise); false when it is not a number of workers from 1 to 256.
bool ParseJobs(const Options& o, int* jobs) {
    return o.values.count("--jobs") == 0 || (ParseSmallNumber(o.Value("--jobs"), jobs) && *jobs >= 1 && *jobs <= 256);
}

std::string JobsRefused(const Options& o) {
    return "--jobs: not a number of workers from 1 to 256: " + kq::Quoted(o.Value("--jobs"));
}

// The least practice whose import shares its work among processes without being told to.
constexpr std::size_t kClientsForImportWorkers = 64;
}  // namespace

int CmdImport(const std::vector<std::string>& args) {
    if (WantsHelp(args)) return Usage("import");
    const Options o = Parse(args, {"--jobs"}, {});
    if (!o.error.empty()) return Fail(o.error);
    if (o.positional.size() != 2) return Fail("import needs a data folder and a practice file (ctax import --help)");
    int jobs = 0;
    if (!ParseJobs(o, &jobs)) return Fail(JobsRefused(o));
    std::string error;
    Practice practice;
    if (!LoadPractice(o.positional[1], &practice, &error)) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!OpenFolder(o.positional[0], FolderUse::Exclusive, &error)) {
        // Held by runs: when one of them has a client of the import open, that is the reason to give.
        if (g_folderLock.RefusedForUse())
            if (const std::string inUse = PeriodInUse(practice); !inUse.empty()) return Fail(inUse);
        return Fail(error);
    }
    // A practice of a few clients is worked out here; a large one by a worker a processor, unless told.
    if (jobs == 0) jobs = practice.clients.size() >= kClientsForImportWorkers ? DefaultWorkerJobs() : 1;
    if (!ImportPractice(practice, o.positional[0], jobs, &error)) return Fail(WithStorageCause(error));
    // A tax reference is the company's own: two clients giving one are told of, the import stands.
    for (const std::string& shared : SharedTaxReferences(practice)) std::cerr << "ctax: warning: " << shared << "\n";
    g_folderLock.Release();
    std::cout << "Imported " << practice.clients.size() << " client(s) into " << o.positional[0] << ".\n";
    return 0;
}

int CmdClients(const std::vector<std::string>& args) {
    if (WantsHelp(args)) return Usage("clients");
    const Options o = Parse(args, {}, {"--json"});
    if (!o.error.empty()) return Fail(o.error);
    if (o.positional.size() != 1) return Fail("clients needs a data folder (ctax clients --help)");
    std::string error;
    if (!OpenFolder(o.positional[0], FolderUse::Shared, &error)) return Fail(error);
    const std::vector<ClientSummary> clients = ListClients();
    if (o.Flag("--json")) {
        // The array is written a client at a time, each client as the whole array's dump would indent it, so that
        // a practice of any size costs the same a client (no document of every client held at once).
        if (clients.empty()) {
            std::cout << "[]\n";
            return 0;
        }
        std::string text = "[\n";
        for (std::size_t i = 0; i < clients.size(); ++i) {
            const ClientSummary& c = clients[i];
            json periods = json::array();
            for (const auto& [start, end] : c.periods) periods.push_back({{"start", IsoDate(start)}, {"end", IsoDate(end)}});
            const json one = {{"id", c.id}, {"name", c.name}, {"business_type", c.business_type}, {"periods", periods}};
            const std::string dumped = one.dump(2);  // a dumped string holds no line break of its own
            text += "  ";
            for (const char ch : dumped) {
                text += ch;
                if (ch == '\n') text += "  ";
            }
            text += i + 1 < clients.size() ? ",\n" : "\n";
            if (text.size() >= (1u << 16)) {
                std::cout << text;
                text.clear();
            }
        }
        std::cout << text << "]\n";
        return 0;
    }
    for (const ClientSummary& c : clients) {
        std::printf("%-10s  %-40s  %d %s\n", c.id.c_str(), kq::Printable(c.name).c_str(), c.business_type,
                    BusinessTypeName(c.business_type));
        for (const auto& [start, end] : c.periods)
            std::printf("            period %s to %s\n", IsoDate(start).c_str(), IsoDate(end).c_str());
    }
    return 0;
}

namespace {
LRESULT HostFrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}
void HostAttachMenu(void* menu, int flag) { wp_attachmenu(static_cast<HMENU>(menu), flag); }
void HostDetachMenu(void* menu) { wp_detachmenu(static_cast<HMENU>(menu)); }
}  // namespace

namespace {

// The launch events that name a task (ctax run --help).
constexpr int kFirstLaunchTask = 1001;
constexpr int kLastLaunchTask = 1010;

constexpr int kElectronicReturnEvent = 1005;
constexpr int kFirstTransmissionEvent = 1006;
constexpr int kLastTransmissionEvent = 1008;

// The end of an unattended electronic return: the kept message's path on standard output and exit 0; otherwise
// each reason, or what the module met on the way, on standard error and exit 1. The warnings a test return was
// written with go to standard error either way. `loadFailure` says why the client could not be loaded, "" when it was.
int ElectronicReturnExitCode(const ctax::ElectronicReturnOutcome& filed, const std::string& clientId,
                             const std::string& loadFailure, bool transcriptWritten) {
    for (const std::string& w : filed.warnings) std::cerr << "ctax: warning: " << w << "\n";
    if (filed.generated && !filed.message_path.empty()) {
        std::cout << filed.message_path << "\n";
        return transcriptWritten ? 0 : 1;  // the transcript's own failure is reported already
    }
    if (!loadFailure.empty()) std::cerr << "ctax: " << loadFailure << "\n";
    std::vector<std::string> said;
    for (const std::string& r : filed.reasons)
        if (std::find(said.begin(), said.end(), r) == said.end()) said.push_back(r);
    for (const kq::ErrorReport& e : kq::Errors())
        if (!e.message.empty() && std::find(said.begin(), said.end(), e.message) == said.end()) said.push_back(e.message);
    if (said.empty() && loadFailure.empty() && !filed.generated)
        said.push_back(filed.attempted ? "the electronic return was not made" : "the electronic return did not start");
    for (const std::string& reason : said) {
        std::cerr << "ctax: client " << clientId << ": " << reason << "\n";
        // The return kept stays unless the run is told to make it again.
        if (reason.find("has already been generated") != std::string::npos)
            std::cerr << "ctax: client " << clientId
                      << ": the return kept was left as it is; run again with --overwrite to make it again\n";
    }
    return 1;
}

// The CTAPs of a period: one for each 12 months from its start, the last taking what is left.
int CTAPsOfPeriod(long start, long end) {
    int count = 0;
    for (long from = start; from <= end && count < 8; from = taxdata::YearOn(static_cast<std::int32_t>(from))) ++count;
    return count;
}

constexpr int kQuarterlyInstalmentsEvent = 1010;

// The end of a quarterly instalments launch: the files the workings were written to (and the company's size for the
// CTAP) on standard error; or, when nothing was printed, the reason and what the module met on the way, exit 1.
// -1 when the report was written and the run's own exit code stands.
int QuarterlyInstalmentsExitCode(const practice::QuarterlyInstalmentOutcome& q, const std::string& clientId,
                                 const std::string& loadFailure) {
    const std::string who = "ctax: client " + clientId + (q.ctap > 0 ? " CTAP " + std::to_string(q.ctap) : "") + ": ";
    if (q.printed) {
        if (!q.size.empty()) std::cerr << who << q.size << "\n";
        for (const std::string& file : q.files)
            std::cerr << who << "Quarterly Instalment Payments Workings written to " << file << "\n";
        return -1;
    }
    if (!loadFailure.empty()) std::cerr << "ctax: " << loadFailure << "\n";
    std::vector<std::string> said;
    if (!q.refusal.empty()) said.push_back(q.refusal);
    for (const std::string& r : ReportedReasons())
        if (std::find(said.begin(), said.end(), r) == said.end()) said.push_back(r);
    if (said.empty() && loadFailure.empty())
        said.push_back(q.opened ? "the Quarterly Instalment Payments Workings were not written"
                                : "the quarterly instalments form did not open");
    for (const std::string& reason : said) std::cerr << who << reason << "\n";
    return 1;
}

struct LaunchRequest {
    bool launched = false;
    int event = 0;
    int ctap = 0;
};

// --event N [--ctap K]: the run is a launch of the practice manager for the task N, on CTAP K (1 to 4). --ctap K
// alone: the module opens on CTAP K (the navigation panel's picker shows it).
bool ParseLaunch(const Options& o, LaunchRequest* launch, std::string* error) {
    const bool hasEvent = o.values.count("--event") != 0;
    const bool hasCtap = o.values.count("--ctap") != 0;
    if (hasCtap && (!ParseSmallNumber(o.Value("--ctap"), &launch->ctap) || launch->ctap < 1 || launch->ctap > 4)) {
        *error = "--ctap: not a CTAP number from 1 to 4: " + kq::Quoted(o.Value("--ctap"));
        return false;
    }
    if (!hasEvent) return true;
    if (!ParseSmallNumber(o.Value("--event"), &launch->event)) {
        *error = "--event: not a launch event number: " + kq::Quoted(o.Value("--event"));
        return false;
    }
    // A launch for no task would enter the module, do nothing and end as if it had done its work.
    if (launch->event < kFirstLaunchTask || launch->event > kLastLaunchTask) {
        *error = "--event: " + std::to_string(launch->event) + " names no task (the tasks are " +
                 std::to_string(kFirstLaunchTask) + " to " + std::to_string(kLastLaunchTask) + "); nothing was run";
        return false;
    }
    launch->launched = true;
    return true;
}

}  // namespace

// The unattended electronic return told to overwrite (--overwrite): the question whether to overwrite a return
// already generated for the CTAP is answered Yes; every other form and box as FormDefaultsAgent answers it.
class OverwritingReturnAgent : public ua::FormDefaultsAgent {
public:
    int AnswerBox(const ua::BoxView& box) override {
        if (box.text.find("overwrite this return?") != std::string::npos)
            for (std::size_t i = 0; i < box.buttons.size(); ++i) {
                std::string button = box.buttons[i];
                button.erase(std::remove(button.begin(), button.end(), '&'), button.end());
                if (button != "Yes") continue;
                transcript().Add(ua::EntryKind::Note, "box \"" + box.title + "\": " + box.text + " -> \"Yes\" (--overwrite)");
                return static_cast<int>(i);
            }
        return FormDefaultsAgent::AnswerBox(box);
    }
};

// The run with nobody to drive it (no script, no terminal): it loads and computes the client and leaves. The client
// warnings a client opens with are closed as they stand, and what they listed is told on stderr, so that the run
// does what it was started for; a script or the terminal acts on them instead.
class DefaultRunAgent : public ua::ScriptAgent {
public:
    explicit DefaultRunAgent(std::string client) : client_(std::move(client)) {
        LoadText("menu 11842   # File > Exit\n", "ctax run");
    }
    ua::Action NextFormAction(const ua::FormView& form) override {
        if (form.title != "Client Warnings") return ScriptAgent::NextFormAction(form);
        std::string listed;
        for (const ua::FieldView& field : form.fields)
            for (const std::string& row : field.choices) listed += (listed.empty() ? "" : "; ") + row;
        std::cerr << "ctax: client " << client_ << " opened with client warnings, closed unanswered"
                  << (listed.empty() ? std::string() : ": " + listed)
                  << " (--script or --interactive to act on them)\n";
        transcript().Add(ua::EntryKind::Note, "form \"" + form.title + "\" closed: nobody to answer it (ctax run)");
        ua::Action close;
        close.verb = ua::Verb::Cancel;
        return close;
    }

private:
    std::string client_;
};

// The pages whose keyed figures the run stored, as its transcript says (the form open as each was stored), each named
// once in the order stored.
std::vector<std::string> PagesStored(const ua::Transcript& transcript) {
    std::vector<std::string> pages;
    std::string open;
    for (const ua::TranscriptEntry& entry : transcript.Entries()) {
        if (entry.kind == ua::EntryKind::FormOpened) open = entry.text.substr(0, entry.text.find('\n'));
        if (entry.kind != ua::EntryKind::Note || entry.text != ctax::kPageStoredNote) continue;
        std::string page = open.empty() ? std::string("a page") : open;
        const std::size_t opened = page.rfind(" opened");
        if (opened != std::string::npos && opened + 7 == page.size()) page.resize(opened);
        if (std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
    }
    return pages;
}

// The saves the run's transcript says were refused or not kept whole, each with what was not stored and why.
std::vector<std::string> SavesRefused(const ua::Transcript& transcript) {
    std::vector<std::string> refused;
    const std::string prefix = ctax::kSaveRefusedNote;
    for (const ua::TranscriptEntry& entry : transcript.Entries())
        if (entry.kind == ua::EntryKind::Note && entry.text.compare(0, prefix.size(), prefix) == 0)
            refused.push_back(entry.text.substr(prefix.size()));
    return refused;
}

int CmdRun(const std::vector<std::string>& args) {
    if (WantsHelp(args)) return Usage("run");
    const Options o = Parse(args, {"--client", "--period", "--script", "--transcript", "--out", "--event", "--ctap"},
                            {"--interactive", "--overwrite"});
    if (!o.error.empty()) return Fail(o.error);
    if (o.positional.size() != 1 || o.Value("--client").empty())
        return Fail("run needs a data folder and --client ID (ctax run --help)");
    LaunchRequest launch;
    std::string launchError;
    if (!ParseLaunch(o, &launch, &launchError)) return Fail(launchError);
    if (!o.Value("--script").empty() && o.Flag("--interactive"))
        return Fail("--script and --interactive cannot be used together");
    if (o.Flag("--overwrite") && (launch.event != kElectronicReturnEvent || !o.Value("--script").empty() ||
                                  o.Flag("--interactive")))
        return Fail("--overwrite answers the unattended electronic return (--event 1005 without --script or "
                    "--interactive): a script answers the question itself (answer Yes)");
    std::string error;
    // The transcript file is opened before the module runs: a run whose record could not be kept is refused
    // before anything is keyed.
    std::ofstream transcript;
    if (!o.Value("--transcript").empty()) {
        if (std::filesystem::is_directory(o.Value("--transcript")))
            return Fail("--transcript: " + o.Value("--transcript") + " is a folder, not a file");
        transcript.open(o.Value("--transcript"), std::ios::binary | std::ios::trunc);
        if (!transcript)
            return Fail("--transcript: cannot write " + o.Value("--transcript") + ": " + std::strerror(errno));
    }
    if (!OpenFolder(o.positional[0], FolderUse::Shared, &error)) return Fail(error);
    std::string outFolder;
    if (!OutputFolder(o.Value("--out"), &outFolder, &error)) return Fail(error);
    ClientSummary client;
    size_t period = 0;
    if (!SelectOnToolbar(o.Value("--client"), o.Value("--period"), &client, &period, &error)) return Fail(error);
    if (!CheckRecordFiles(ClientFiles(client), &error)) return Fail(error);
    ClearKilledPrintsOf(client, outFolder);
    // The module opened on a CTAP the period does not have would work on the first: refused before it starts.
    if (!launch.launched && launch.ctap > 0) {
        const int has = CTAPsOfPeriod(client.periods[period].first, client.periods[period].second);
        if (launch.ctap > has)
            return Fail("--ctap " + std::to_string(launch.ctap) + ": the period ending " +
                        IsoDate(client.periods[period].second) + " has " +
                        (has == 1 ? std::string("CTAP 1 only") : "CTAPs 1 to " + std::to_string(has)) +
                        "; nothing was run");
    }
    rp_setoutputfolder(outFolder);

    ua::ScriptAgent script;
    DefaultRunAgent nobody(o.Value("--client"));
    ua::ConsoleAgent console(stdin, stdout);
    ua::FormDefaultsAgent keeping;
    OverwritingReturnAgent overwriting;
    ua::FormDefaultsAgent& unattended = o.Flag("--overwrite") ? overwriting : keeping;
    ua::UserAgent* agent = &script;
    // The electronic return launched without a script or a terminal is made unattended: its message's path is
    // printed, or the reasons it was not made.
    const bool unattendedReturn = launch.event == kElectronicReturnEvent && o.Value("--script").empty() &&
                                  !o.Flag("--interactive");
    // So are the quarterly instalments: the workings of the CTAP launched for are printed with the tick as kept,
    // or the reason they cannot be made.
    const bool unattendedInstalments = launch.event == kQuarterlyInstalmentsEvent && o.Value("--script").empty() &&
                                       !o.Flag("--interactive");
    if (unattendedReturn || unattendedInstalments) {
        agent = &unattended;
    } else if (o.Flag("--interactive")) {
        agent = &console;
    } else if (!o.Value("--script").empty()) {
        if (!script.LoadFile(o.Value("--script"), &error)) return Fail(error);
    } else {
        agent = &nobody;
    }
    ua::ScopedAgent scoped(*agent);
    ua::InstallErrorBoxes("Vazivudi Rur");

    HWND frame = CreateWindowExA(0, "HostFrame", "Vazivudi Rur", 0, 0, 0, 1024, 768, nullptr, nullptr, nullptr, nullptr);
    frame->proc = &HostFrameProc;
    wp_parentwindow(frame, 0);
    SetActiveWindow(frame);
    devuToolbar::Create(frame);
    kqdllctl context{};
    context.frame_window_proc = reinterpret_cast<void*>(&HostFrameProc);
    context.attach_menu = &HostAttachMenu;
    context.detach_menu = &HostDetachMenu;
    DllMain(nullptr, 1, nullptr);
    // The practice manager's directors module, as the suite's host offers it: the directors of the client it is
    // handed.
    practice::SetLinkScreen(practice::kDirectorsLink, [](const void* block, std::size_t size) {
        PMCO_INT_REF client{};
        if (block != nullptr && size >= sizeof client) std::memcpy(&client, block, sizeof client);
        (void)RunDirectorsScreen(client);  // the screen reports a refused write itself
    });
    kq::ClearErrors();
    const int loadFailuresBefore = ctax::ClientLoadFailures();
    const int loansUnreadBefore = busobjects::CorpLoanReadFailures();
    // A launch by the practice manager: the module runs the event's task once the client is loaded.
    SetBTLaunchedFromPM(launch.launched);
    if (CConfigInfo* config = GetConfigInfo()) config->SetCLI(launch.event, true, launch.ctap);
    practice::ForgetQuarterlyInstalmentOutcome();
    const int result = KQCTAXWinMain(&context);
    // A keying line after the "leave" that ended the module could never be carried out.
    if (agent == &script) (void)script.CheckNothingAfterLeave();  // the failure is the run's, told below
    SetBTLaunchedFromPM(false);
    if (CConfigInfo* config = GetConfigInfo()) config->SetCLI(0, true, 0);
    const bool loadFailed = ctax::ClientLoadFailures() != loadFailuresBefore;
    const bool recordsUnread = busobjects::CorpLoanReadFailures() != loansUnreadBefore;
    const ctax::ElectronicReturnOutcome filed = ctax::LastElectronicReturn();
    // A launch for a CTAP the period lacks ran nothing (the module said so): the run fails naming the CTAPs.
    const int periodCtaps = loadFailed ? 0 : ctax::LoadedPeriodCTAPs();
    const bool ctapLacking = launch.ctap > 0 && periodCtaps > 0 && launch.ctap > periodCtaps;

    bool transcriptWritten = true;
    if (transcript.is_open()) {
        transcript << agent->transcript().Text();
        transcript.close();
        if (transcript.fail()) {
            std::cerr << "ctax: --transcript: cannot write " << o.Value("--transcript") << "\n";
            transcriptWritten = false;
        }
    }
    devuToolbar::Destroy();
    ReleaseSession();
    // A record file the system would not let the run open, read or write (a full disk, a read-only file system):
    // what the run worked out or stored after it is not to be relied on, so the run fails naming it, with the
    // boxes that told the person what was not stored; a print or a return made meanwhile is not left as if whole.
    const std::string storage = StorageFailureText();
    if (!storage.empty()) {
        std::cerr << "ctax: client " << client.id << ": " << storage << "\n";
        const recordstore::StorageFailure failed = recordstore::FirstStorageFailure();
        for (const std::string& box : agent->transcript().Of(ua::EntryKind::Box))
            if (box.find(failed.reason) != std::string::npos || box.find("could not") != std::string::npos ||
                box.find("cannot be") != std::string::npos)
                std::cerr << "ctax: client " << client.id << ": " << kq::Quoted(box, 600) << "\n";
        // What was stored before the failure stays stored: the person is told which keyed figures need no keying
        // again, and that what the failure stopped (the computation's records with them) is to be run again.
        const std::vector<std::string> pages = PagesStored(agent->transcript());
        for (const std::string& page : pages)
            std::cerr << "ctax: client " << client.id << ": kept: the figures keyed on " << kq::Printable(page)
                      << " were stored before the failure and need not be keyed again\n";
        if (!pages.empty())
            std::cerr << "ctax: client " << client.id << ": once the cause is mended, compute the client again: "
                         "what the failure stopped was not stored\n";
        if (launch.event == kQuarterlyInstalmentsEvent)
            for (const std::string& file : practice::LastQuarterlyInstalmentOutcome().files) {
                std::error_code ec;
                if (std::filesystem::remove(file, ec))
                    std::cerr << "ctax: client " << client.id << ": removed " << file
                              << ", printed from records that could not all be read\n";
            }
        if (unattendedReturn && filed.generated && !filed.message_path.empty())
            std::cerr << "ctax: client " << client.id << ": the electronic return " << filed.message_path
                      << " was made while records could not all be read or stored: check it, and make it again "
                         "(--overwrite) once the cause is mended\n";
        if (agent->Failure()) std::cerr << agent->Failure()->Message() << "\n";
        return 1;
    }
    // A save refused (another command held a period it needed) or not kept whole: the run fails naming it.
    if (const std::vector<std::string> refused = SavesRefused(agent->transcript()); !refused.empty()) {
        for (const std::string& said : refused)
            std::cerr << "ctax: client " << client.id << ": not stored: " << kq::Quoted(said, 600) << "\n";
        for (const std::string& message : ReportedReasons())
            std::cerr << "ctax: client " << client.id << ": " << kq::Quoted(message, 400) << "\n";
        if (agent->Failure()) std::cerr << agent->Failure()->Message() << "\n";
        return 1;
    }
    if (ctapLacking)
        return Fail("--ctap " + std::to_string(launch.ctap) + ": the period of client " + client.id + " ending " +
                    IsoDate(client.periods[period].second) + " has " + CtapsText(periodCtaps) + "; nothing was run");
    if (unattendedReturn) {
        const std::string loadFailure = loadFailed ? LoadFailureText(client, period, ReportedReasons()) : "";
        return ElectronicReturnExitCode(filed, client.id, loadFailure, transcriptWritten);
    }
    if (launch.event == kQuarterlyInstalmentsEvent) {
        const std::string loadFailure = loadFailed ? LoadFailureText(client, period, ReportedReasons()) : "";
        const int instalments =
            QuarterlyInstalmentsExitCode(practice::LastQuarterlyInstalmentOutcome(), client.id, loadFailure);
        if (instalments >= 0) return instalments;
        if (unattendedInstalments) return transcriptWritten ? 0 : 1;
    }
    // The transmission launched without a script says on stderr what its boxes told the person; a kept return that no
    // longer states its computation is not to be sent as it stands: the run fails naming it.
    if (launch.event >= kFirstTransmissionEvent && launch.event <= kLastTransmissionEvent &&
        o.Value("--script").empty() && !o.Flag("--interactive")) {
        bool stale = false;
        for (const std::string& box : agent->transcript().Of(ua::EntryKind::Box)) {
            // A box of several lines (one for each kept return it names) is said a line at a time, each whole: cut
            // at a length, the returns after the first would not be seen.
            for (std::size_t from = 0; from <= box.size();) {
                const std::size_t to = std::min(box.find('\n', from), box.size());
                std::cerr << "ctax: client " << client.id << ": "
                          << kq::Quoted(std::string_view(box).substr(from, to - from), 600) << "\n";
                from = to + 1;
            }
            if (box.find(ctax::kKeptReturnNoLongerStated) != std::string::npos) stale = true;
        }
        if (stale) return 1;
    }
    // A run without a script is there to load and compute the client: when the load failed, so did the run.
    const bool defaultRun = o.Value("--script").empty() && !o.Flag("--interactive");
    const int code =
        (defaultRun && loadFailed) || recordsUnread ? (RunExitCode(result) == 0 ? 1 : RunExitCode(result))
                                                    : RunExitCode(result);
    // A run that did not end well says first what the module met on the way (a client or period another user
    // holds, a record file that cannot be read), each reason once, then where the keying stopped.
    if (code != 0 || agent->Failure() || loadFailed) {
        const std::vector<std::string> said = ReportedReasons();
        if (loadFailed)
            std::cerr << "ctax: " << LoadFailureText(client, period, said) << "\n";
        else if (recordsUnread)
            std::cerr << "ctax: " << UnreadRecordsText(client.id, said) << "\n";
        else
            for (const std::string& message : said)
                std::cerr << "ctax: client " << client.id << ": " << kq::Quoted(message, 400) << "\n";
    }
    if (agent->Failure()) std::cerr << agent->Failure()->Message() << "\n";
    if (code == 2)
        std::cerr << "ctax: no client is selected (module result " << result << ")\n";
    else if (code != 0 && result != kModuleEndNormal)
        std::cerr << "ctax: the module ended with code " << result << "\n";
    return (agent->Failure() || !transcriptWritten) && code == 0 ? 1 : code;
}

std::string ComputeFailureText(const std::string& clientId, const ctax::ComputeRun& run) {
    std::string text = "the computation of client " + clientId + " did not run to the end";
    if (const ctax::CtapRun* c = run.FirstNotComputed()) {
        text += ": CTAP " + std::to_string(c->number);
        if (c->start != 0 && c->end != 0) text += " (" + IsoDate(c->start) + " to " + IsoDate(c->end) + ")";
        text += c->has_result ? " was not computed" : " has no result record";
    } else if (run.ctaps.empty()) {
        text += ": the period has no CTAP";
    }
    return text + "; no figures are shown";
}

namespace {

// A new phase of the folder's use for the next client of a run over many, while the folder is held shared. The
// first client goes on in the phase the folder was opened in: nothing of it was changed by another process since,
// and what opening the folder read of it (KQ.INI, the settings, the folder's names) is not looked at again.
void NextFolderPhase() {
    if (kq::FolderPhase() != 0 && g_clientInPhase) kq::BeginFolderPhase();
    g_clientInPhase = true;
}

// A company with several trades whose figures are not all allocated among them: the figures are computed as the
// trades stand (what is not allocated goes to the first trade), and stderr says which are left.
void WarnUnallocatedTradeFigures(const std::string& id) {
    const std::string lines = ctax::UnallocatedTradeFigures();
    if (lines.empty()) return;
    std::cerr << "ctax: client " << id << ": warning: figures not allocated among the trades in whole (until Edit > "
              << "Multiple Trades > Vazivudi Rur Allocation shares them out, a figure with no share goes to the first "
              << "trade and the rest of a part-allocated account is shared as its allocated part):\n";
    size_t from = 0;
    while (from < lines.size()) {
        const size_t end = lines.find('\n', from);
        std::cerr << "ctax:   " << kq::Printable(lines.substr(from, end - from)) << "\n";
        if (end == std::string::npos) break;
        from = end + 1;
    }
}

// --posting-entry N: the business-tax posting entry the load takes when the client has several. False, said in
// `error`, when N is not an entry number.
bool TakePostingEntryOption(const Options& o, std::string* error) {
    if (o.values.count("--posting-entry") == 0) return true;
    const std::string text = o.Value("--posting-entry");
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(text) == 0) {
        *error = "--posting-entry: not a posting entry number (1 or more): " + kq::Quoted(text);
        return false;
    }
    ctax::ChoosePostingEntry(static_cast<std::uint32_t>(std::stoul(text)));
    return true;
}

// Computes every CTAP of one client's period (the latest, or the one ending on `periodEnd`) in this process and
// prints the figures; the data folder is open. The exit code: 0 when every CTAP was computed to the end.
int ComputeClient(const std::string& id, const std::string& periodEnd, bool asJson) {
    NextFolderPhase();
    std::string error;
    ClientSummary client;
    size_t period = 0;
    if (!SelectOnToolbar(id, periodEnd, &client, &period, &error)) return Fail(error);
    if (!CheckRecordFiles(ClientFiles(client), &error)) return Fail(error);

    recordstore::ClearWriteFailure();
    const int loansUnreadBefore = busobjects::CorpLoanReadFailures();
    const ctax::ComputeRun run = ctax::ComputeClientPeriod(client.client_no, client.periods[period].second);
    G_CURRENCY& loaded = ctax::LoadedClient();
    // The tax payable takes in the tax on loans to participators: read once before anything is printed, so that
    // loans that cannot be read stop the command instead of leaving their tax out.
    if (run.loaded)
        for (const ctap_datastruct* r = loaded.ctap_data; r != nullptr; r = r->next)
            static_cast<void>(ReadTaxLines(&loaded, *r));  // read for what it meets; printed below
    // Figures whose results could not be kept are not shown as a success.
    const recordstore::WriteFailure unwritten = recordstore::LastWriteFailure();
    // Nor are figures worked out from a record file the system would not let the computation open or read: what
    // it could not read would count as nothing.
    const std::string storage = StorageFailureText();
    int code = 0;
    if (!unwritten.empty()) {
        code = Fail("the results of client " + client.id + " could not be written: " +
                    (storage.empty() ? unwritten.Text() : storage));
    } else if (!storage.empty()) {
        code = Fail("the figures of client " + client.id + " are not shown: " + storage);
    } else if (!run.loaded) {
        code = Fail(LoadFailureText(client, period, run.reasons));
    } else if (busobjects::CorpLoanReadFailures() != loansUnreadBefore) {
        code = Fail(UnreadRecordsText(client.id, ReportedReasons()));
    } else if (!run.AllComputed()) {
        for (const std::string& reason : run.reasons) std::cerr << "ctax: " << reason << "\n";
        code = Fail(ComputeFailureText(client.id, run));
    } else if (asJson) {
        WarnUnallocatedTradeFigures(client.id);
        json out;
        out["client"] = client.id;
        out["name"] = client.name;
        out["period_start"] = IsoDate(loaded.period_start.GetDay());
        out["period_end"] = IsoDate(loaded.period_end.GetDay());
        out["ctaps"] = json::array();
        for (const ctap_datastruct* r = loaded.ctap_data; r != nullptr; r = r->next) {
            json c = CtapFiguresJson(&loaded, *r);
            c["start"] = IsoDate(r->ctap_start.GetDay());
            c["end"] = IsoDate(r->ctap_end.GetDay());
            out["ctaps"].push_back(c);
        }
        std::cout << out.dump(2) << "\n";
    } else {
        WarnUnallocatedTradeFigures(client.id);
        std::printf("%s  %s\nAccounting period %s to %s\n", client.id.c_str(), kq::Printable(client.name).c_str(),
                    IsoDate(loaded.period_start.GetDay()).c_str(),
                    IsoDate(loaded.period_end.GetDay()).c_str());
        int n = 0;
        for (const ctap_datastruct* r = loaded.ctap_data; r != nullptr; r = r->next) {
            std::printf("  CTAP %d  %s to %s\n", ++n, IsoDate(r->ctap_start.GetDay()).c_str(),
                        IsoDate(r->ctap_end.GetDay()).c_str());
            PrintCtapSummary(*r, ReadTaxLines(&loaded, *r));
        }
    }
    ReleaseSession();
    std::fflush(stdout);
    std::cout.flush();
    return code;
}

}  // namespace

int CmdCompute(const std::vector<std::string>& args) {
    if (WantsHelp(args)) return Usage("compute");
    const Options o = Parse(args, {"--client", "--period", "--posting-entry"}, {"--json"});
    if (!o.error.empty()) return Fail(o.error);
    if (o.positional.size() != 1 || o.Value("--client").empty())
        return Fail("compute needs a data folder and --client ID (ctax compute --help)");
    std::string error;
    if (!TakePostingEntryOption(o, &error)) return Fail(error);
    if (!OpenFolder(o.positional[0], FolderUse::Shared, &error)) return Fail(error);
    return ComputeClient(o.Value("--client"), o.Value("--period"), o.Flag("--json"));
}

int CmdReport(const std::vector<std::string>& args) {
    if (WantsHelp(args)) return Usage("report");
    const Options o =
        Parse(args, {"--client", "--period", "--row", "--ctap", "--script", "--out", "--posting-entry"}, {"--group-all"});
    if (!o.error.empty()) return Fail(o.error);
    {
        std::string entryError;
        if (!TakePostingEntryOption(o, &entryError)) return Fail(entryError);
    }
    if (o.positional.size() != 1 || o.Value("--client").empty() || o.Value("--row").empty())
        return Fail("report needs a data folder, --client ID and --row N (ctax report --help)");
    const std::string rowText = o.Value("--row");
    if (rowText.size() > 2 || rowText.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(rowText) >= ctax::ReportTableRows())
        return Fail("--row: " + kq::Quoted(rowText) + " is not a row of the report table (0 to " +
                    std::to_string(ctax::ReportTableRows() - 1) + ")");
    const int row = std::stoi(rowText);
    int ctap = 1;
    if (o.values.count("--ctap") != 0 && (!ParseSmallNumber(o.Value("--ctap"), &ctap) || ctap < 1 || ctap > 4))
        return Fail("--ctap: not a CTAP number from 1 to 4: " + kq::Quoted(o.Value("--ctap")));
    if (o.Flag("--group-all") && o.values.count("--ctap") != 0)
        return Fail("--group-all groups every CTAP of the period: it is not given with --ctap");
    std::string error;
    if (!OpenFolder(o.positional[0], FolderUse::Shared, &error)) return Fail(error);
    std::string outFolder;
    if (!OutputFolder(o.Value("--out"), &outFolder, &error)) return Fail(error);
    ClientSummary client;
    size_t period = 0;
    if (!SelectOnToolbar(o.Value("--client"), o.Value("--period"), &client, &period, &error)) return Fail(error);
    if (!CheckRecordFiles(ClientFiles(client), &error)) return Fail(error);
    ClearKilledPrintsOf(client, outFolder);

    ua::ScriptAgent script;
    ua::UnattendedAgent unattended;
    ua::UserAgent* agent = &unattended;
    if (!o.Value("--script").empty()) {
        if (!script.LoadFile(o.Value("--script"), &error)) return Fail(error);
        agent = &script;
    }
    ua::ScopedAgent scoped(*agent);
    int code = 0;
    const int loansUnreadBefore = busobjects::CorpLoanReadFailures();
    if (!ctax::LoadClientPeriod(client.client_no, client.periods[period].second)) {
        code = Fail(LoadFailureText(client, period, ReportedReasons()));
    } else if (ctap > ctax::LoadedPeriodCTAPs()) {
        const int ctaps = ctax::LoadedPeriodCTAPs();
        code = Fail("--ctap " + std::to_string(ctap) + ": the period of client " + client.id + " ending " +
                    IsoDate(client.periods[period].second) + " has " + CtapsText(ctaps) + "; nothing was written");
    } else {
        rp_reset();
        rp_setoutputfolder(outFolder);
        kq::ClearErrors();
        const bool ran = o.Flag("--group-all")             ? ctax::PrintReportGroupingCTAPs(row)
                         : o.values.count("--ctap") != 0 ? ctax::PrintReportForChosenCTAP(row, ctap)
                                                         : ctax::PrintReportForCTAP(row, ctap);
        std::vector<std::string> written = rp_writtenfiles();
        // A report that could not read what it prints from is no report, whatever it printed; nor is one that
        // met a record file the system would not let it open, read or write (a full disk).
        const std::string storage = StorageFailureText();
        const bool unread = busobjects::CorpLoanReadFailures() != loansUnreadBefore || !storage.empty();
        if (unread) {
            for (const std::string& file : written) std::filesystem::remove(file);
            written.clear();
            code = Fail((storage.empty() ? UnreadRecordsText(client.id, ReportedReasons())
                                         : "client " + client.id + ": " + storage) +
                        "; " + ctax::ReportTitle(row) + " was not written");
        }
        // A print that did not write each file it names is no print either: what it did write goes, and the
        // files it could not write are named with the reason.
        const std::vector<std::string> unwrittenFiles = rp_unwrittenfiles();
        if (!unread && !unwrittenFiles.empty()) {
            for (const std::string& file : written) std::filesystem::remove(file);
            written.clear();
            std::string text;
            for (const std::string& file : unwrittenFiles) text += (text.empty() ? "" : "; ") + file;
            code = Fail(ctax::ReportTitle(row) + std::string(" was not written: ") + text);
        }
        // A report that printed nothing is no report: its blank text and PDF are not left behind as if it were.
        const bool blank = !unread && unwrittenFiles.empty() && ran && !written.empty() && NothingPrinted(written);
        if (blank) {
            for (const std::string& file : written) std::filesystem::remove(file);
            written.clear();
            code = Fail("row " + std::to_string(row) + " (" + ctax::ReportTitle(row) +
                        ") has nothing to print for client " + client.id + " and period ending " +
                        IsoDate(client.periods[period].second) + ": no file was written");
        }
        for (const std::string& file : written) std::cout << file << "\n";
        // A report that was written may still have failed to store what printing it stores (the net capital
        // allowances of the period record): the person is told, the report stands.
        if (!unread && !blank && ran && !written.empty())
            for (const std::string& reason : ReportedReasons()) std::cerr << "ctax: warning: " << reason << "\n";
        if (!unread && unwrittenFiles.empty() && !blank && (!ran || written.empty())) {
            std::vector<std::string> said;
            for (const kq::ErrorReport& e : kq::Errors()) {
                const std::string text = (e.code != 0 ? std::to_string(e.code) + " " : std::string()) + e.message;
                if (e.message.empty() || std::find(said.begin(), said.end(), text) != said.end()) continue;
                said.push_back(text);
                std::cerr << "ctax: " << text << "\n";
            }
            code = Fail(ctax::ReportTitle(row) + std::string(" was not written"));
        }
    }
    if (agent->Failure()) {
        std::cerr << agent->Failure()->Message() << "\n";
        code = 1;
    }
    ReleaseSession();  // closes the module files too
    return code;
}

int CmdDemo(const std::vector<std::string>& args, const std::string& /*self*/) {
    if (WantsHelp(args)) return Usage("demo");
    const Options o = Parse(args, {"--dir"}, {});
    if (!o.error.empty()) return Fail(o.error);
    if (!o.positional.empty()) return Fail("demo takes no positional arguments (ctax demo --help)");
    const std::string dir = o.Value("--dir").empty() ? "ctax-demo" : o.Value("--dir");
    std::string error;
    if (!IsDataFolder(dir)) {
        std::string file = std::string(CTAX_SOURCE_DIR) + "/data/demo/practice.json";
        if (const char* env = std::getenv("CTAX_DEMO_PRACTICE")) file = env;
        Practice practice;
        if (!LoadPractice(file, &practice, &error)) {
            std::cerr << error << "\n";
            return 1;
        }
        if (!InitDataFolder(dir, &error) || !InstallFormLayouts(dir, &error)) return Fail(error);
        if (!OpenFolder(dir, FolderUse::Exclusive, &error)) return Fail(error);
        if (!ImportPractice(practice, dir, 1, &error)) return Fail(error);
        g_folderLock.Release();
        std::cout << "Created the demo practice in " << dir << ".\n\n";
    } else if (!std::filesystem::exists(std::filesystem::path(dir) / kInstalledList)) {
        // A demo folder made before the installed files were listed is made whole as `ctax init` would.
        if (!g_folderLock.Acquire(dir, FolderUse::Exclusive, &error) || !InitDataFolder(dir, &error) ||
            !InstallFormLayouts(dir, &error))
            return Fail(error);
        g_folderLock.Release();
    }
    if (!OpenFolder(dir, FolderUse::Shared, &error)) return Fail(error);
    int failures = 0;
    // Every client in this process, one after another: each ends its session before the next is loaded.
    for (const ClientSummary& c : ListClients()) {
        if (ComputeClient(c.id, "", false) != 0) ++failures;
        std::printf("\n");
    }
    return failures == 0 ? 0 : 1;
}

int CmdMine(const std::vector<std::string>& args, const std::string& self) {
    if (WantsHelp(args)) return Usage("mine");
    const Options o = Parse(args, {"--client", "--jobs"}, {});
    if (!o.error.empty()) return Fail(o.error);
    if (o.positional.size() != 1) return Fail("mine needs a data folder (ctax mine --help)");
    int jobs = DefaultWorkerJobs();
    if (!ParseJobs(o, &jobs)) return Fail(JobsRefused(o));
    std::string error;
    if (!OpenFolder(o.positional[0], FolderUse::Shared, &error)) return Fail(error);
    // The clients are settled before anything is written: an unknown client changes nothing.
    std::vector<ClientSummary> clients;
    if (!o.Value("--client").empty()) {
        ClientSummary client;
        bool found = FindClient(o.Value("--client"), &client);
        if (!found)
            for (const ClientSummary& c : ListClients())
                if (SameClientId(c.id, o.Value("--client")) && FindClient(c.id, &client)) found = true;
        if (!found) return Fail("no client \"" + o.Value("--client") + "\" in the data folder");
        clients.push_back(client);
    } else {
        clients = ListClients();
    }
    // Clients share their chart's files: each file is checked once, here, and each chart's posting codes are read
    // once (the one client's alone when one is mined: a chart's codes are as many as its clients). A client's own
    // posting files are checked by the process that mines it, just before it mines it, on the connections it mines
    // with (only those that changed since a check last found them whole).
    std::set<std::string> seen;
    std::vector<std::string> files;
    std::vector<std::vector<std::string>> ownFiles;
    std::map<std::string, std::map<std::uint32_t, std::string>> chartCodes;
    const auto codesOf = [&clients](const ClientSummary& c) {
        std::map<std::uint32_t, std::string> codes;
        if (c.chart.empty()) return codes;
        if (clients.size() > 1) return ChartPostingCodes(c.chart);
        if (std::string code = ChartPostingCode(c.chart, c.client_no); !code.empty())
            codes.emplace(c.client_no, std::move(code));
        return codes;
    };
    for (const ClientSummary& c : clients) {
        auto codes = chartCodes.find(c.chart);
        if (codes == chartCodes.end()) codes = chartCodes.emplace(c.chart, codesOf(c)).first;
        const std::vector<std::string> own = ClientPostingFiles(c, codes->second);
        for (const std::string& f : ClientFiles(c, codes->second))
            if (std::find(own.begin(), own.end(), f) == own.end() && seen.insert(f).second) files.push_back(f);
        ownFiles.push_back(own);
    }
    if (!CheckRecordFiles(files, &error)) return Fail(error);
    for (std::vector<std::string>& own : ownFiles) own = RecordFilesToCheck(own);

    // The run's mark: a run stopped before its end leaves it, and the next command clears what its workers left.
    const std::filesystem::path mark =
        std::filesystem::path(kq::GetDataFolder()) / (kMineMark + std::to_string(::getpid()));
    // Held for the run's life (its workers hold it with it): no other command takes a running run for a stopped one.
    const int markFd = HoldMark(mark.string());
    if (markFd < 0) return Fail("cannot make " + mark.string() + ": " + kq::WriteFailure(mark.string(), errno));
    MineFolder where;
    where.folder = o.positional[0];
    where.self = self;
    where.folder_lock_fd = g_folderLock.SharedFd();
    const int code = MineClients(clients, ownFiles, jobs, where);
    // A worker that stopped (killed) leaves its logs beside the record and posting files it read: with every file of
    // the run closed, they go (those another command has open stay, its own).
    recordstore::CloseAllFiles();
    if (kq::FolderPhase() != 0) kq::BeginFolderPhase();
    (void)ClearLogsLeftIn(kq::GetDataFolder(), "record files");  // each said on stderr
    (void)ClearLogsLeftIn(practicefile::PostingFolder(), "posting files");
    if (::unlink(mark.c_str()) != 0) std::cerr << "ctax: " << mark.string() << ": delete failed: " << std::strerror(errno) << "\n";
    ::close(markFd);  // let go only once removed: no clean-up takes it for a stopped run's meanwhile
    return code;
}

}  // namespace host
