#include "Practice.h"

// The import's parts, each in a file of practicefile/ named for what it owns: the field checks (FieldChecks), a
// reader a section of the practice file (Read*.cpp), the plan (ImportPlan), the record writers (ClientRecords,
// PeriodRecords, CtapRecords), the posting files (PostingFiles), the forked workers' work (ImportWorkers), the data
// folder's setup (DataFolderSetup) and the client list (ClientList). Here: the order of an import's work.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "base/datafolder.h"
#include "practice/agent.h"
#include "practice/bankdetails.h"
#include "practice/paeh080.h"
#include "practicefile/ImportIndex.h"
#include "practicefile/ImportPlan.h"
#include "practicefile/ImportWorkers.h"
#include "practicefile/PostingFiles.h"
#include "practicefile/RecordFiles.h"
#include "practicefile/Writers.h"
#include "recordstore/changes.h"
#include "recordstore/kqini.h"
#include "taxdata/daynumber.h"

namespace host {

using namespace practicefile;

std::vector<long> CTAPEndDates(long start, long end) {
    PAEH_CTAP_DATES* rows =
        paeh080_get_ctap_dates(nullptr, static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(start));
    std::vector<long> ends;
    for (const PAEH_CTAP_DATES* row = rows; row != nullptr && row->start != 0; ++row) ends.push_back(row->end);
    paeh080_free_ctap_dates(rows);
    if (ends.empty()) ends.push_back(end);
    return ends;
}

int CountCTAPs(long start, long end) {
    PAEH_CTAP_DATES* rows =
        paeh080_get_ctap_dates(nullptr, static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(start));
    int count = 0;
    for (const PAEH_CTAP_DATES* row = rows; row != nullptr && row->start != 0; ++row) ++count;
    paeh080_free_ctap_dates(rows);
    return count;
}

std::string IsoDate(long day) {
    if (day <= 0) return "";
    const taxdata::CivilDate c = taxdata::ToCivil(static_cast<std::int32_t>(day));
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

bool ParseIsoDate(const std::string& text, long* day) {
    // Exactly YYYY-MM-DD: digits where digits go, so no sign or space slips into a part.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return false;
    const auto part = [&](size_t at, size_t length) {
        int value = 0;
        for (size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    const int y = part(0, 4), m = part(5, 2), d = part(8, 2);
    if (y < 1900 || y > 2199 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > days[m - 1] + (m == 2 && leap ? 1 : 0)) return false;
    *day = taxdata::DayNumber(y, m, d);
    return true;
}

bool SameClientId(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

std::string ClientIdKey(const std::string& id) {
    std::string key = id;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    return key;
}

bool WritePractice(const Practice& practice, int jobs, std::string* error) {
    std::vector<PlannedClient> plan;
    return PlanImport(practice, ImportedClientKeys(practice), &plan, error) && WritePlannedPractice(practice, plan, jobs, error);
}

bool practicefile::WritePlannedPractice(const Practice& practice, const std::vector<PlannedClient>& plan, int jobs,
                                        std::string* error) {
    // Posting files are made in the posting folder or nowhere: never in the working folder in its place.
    if (!plan.empty() && PostingFolder().empty()) {
        *error = "the posting folder of the data folder has a path too long to name";
        return false;
    }
    // Each client's posting files are its own and read nothing of the other files: with workers they are written by
    // them, side by side, before the other records are written here (the import lands whole or not at all either way).
    const bool postingFilesWritten = jobs > 1 && plan.size() > 1;
    if (postingFilesWritten && !WritePostingFilesInWorkers(plan, jobs, error)) return false;
    // The records are written in one phase of the folder's use: the import holds the folder alone, and from here to
    // the batch's end only this process changes its files, through the record store and the settings, which keep
    // what they know of a file in step with their own writes. So a file opened once is not looked for on disk again
    // at each insert, nor the settings file at each read of a setting. The phase begins after the workers have made
    // the posting files (what this process knew of the posting folder from before is not taken for true), and ends
    // with the batch: the journal's roll-back changes the folder behind the record store.
    struct Phase {
        Phase() { kq::BeginFolderPhase(); }
        ~Phase() { kq::EndFolderPhases(); }
    } phase;
    // Which charts the import's look-up file holds in step with their posting codes, before the writes change them.
    const std::map<std::string, bool> inStep = importindex::ChartsInStep(plan);
    // One transaction a record file for the whole import: all of it lands, or none of it.
    if (recordstore::BeginWriteBatch() != kBsOk) {
        *error = "cannot start writing the import";
        return false;
    }
    // The agents first: a client names one of them.
    for (const PmAgentSpec& a : practice.agents) {
        if (!WritePmAgent(a, error)) {
            *error = WithWriteFailure(*error);
            (void)recordstore::EndWriteBatch(false);
            return false;
        }
    }
    for (const PlannedClient& p : plan) {
        if (!WriteClient(*p.spec, p.number, p.code, p.replaced_id, postingFilesWritten, error)) {
            *error = WithWriteFailure(*error);
            (void)recordstore::EndWriteBatch(false);
            return false;
        }
    }
    // The look-up file follows the clients written, in the same batch.
    if (const int indexed = importindex::Update(plan, inStep); indexed != kBsOk) {
        *error = WithWriteFailure("cannot write the import's look-ups (" +
                                  std::string(recordstore::StatusText(indexed)) + ")");
        (void)recordstore::EndWriteBatch(false);
        return false;
    }
    // Each account is kept with a bank record of its own id, which holds the bank's name and the sort code.
    for (const BankAccountSpec& a : practice.bank_accounts) {
        const BankDetails bank{a.id, a.bank_name, a.sort_code};
        const BankAccountDetails account{a.id, a.id, a.account_number, a.account_name, a.building_society_reference,
                                         ""};
        if (!WriteBank(bank, error) || !WriteBankAccount(account, error)) {
            *error = WithWriteFailure("bank account " + std::to_string(a.id) + ": " + *error);
            (void)recordstore::EndWriteBatch(false);
            return false;
        }
    }
    const int status = recordstore::EndWriteBatch(true);
    if (status != kBsOk) {
        *error = WithWriteFailure("cannot write the import (" + std::string(recordstore::StatusText(status)) + ")");
        return false;
    }
    // A data folder made before ctax turned the practice manager's link on gets it now; a setting already there is
    // left as it is.
    if (kq::IniGetString("PRACTICE", "CLIENTSERVICES", "").empty() &&
        !kq::IniSetString("PRACTICE", "CLIENTSERVICES", "1")) {
        *error = "cannot write " + kq::IniPath();
        return false;
    }
    return true;
}

}  // namespace host
