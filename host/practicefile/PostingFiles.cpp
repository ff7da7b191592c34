#include "practicefile/PostingFiles.h"

#include <cstdio>

#include "helpers/kqhelpers.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "practicefile/RecordFiles.h"
#include "sharedtypes/postings.h"

namespace host::practicefile {

std::string PostingFolder() {
    char path[260];
    if (GetPostingPath(path, sizeof path) != 0) return {};
    return path;
}

[[nodiscard]] bool WritePostingFiles(const ClientSpec& c, std::uint32_t number, const std::string& postingCode,
                                     std::string* error) {
    char code[4] = {};
    strncpy2(code, postingCode.c_str(), sizeof code);
    const std::string& chart = c.chart;
    const std::string posting = PostingFolder();
    if (posting.empty()) {
        *error = "the posting folder of the data folder has a path too long to name";
        return false;
    }
    // The posting folder holds two files a client of every chart: the import's are looked for under their own names,
    // not by reading the folder for another spelling of them.
    const recordstore::CreateUnderOwnNames own(posting);
    if (recordstore::CreateKnownFile(posting.c_str(), PostingFileName(chart.c_str(), code).c_str(), owner, true) !=
            kBsOk ||
        CreateBusinessTaxPostingFile(chart.c_str(), code, true) != kBsOk) {
        *error = "cannot create the posting files of " + c.id;
        return false;
    }
    KQ_FCB* ledger = ORBAPostingsDataAccess::OpenPostFCB(code, chart.c_str());
    KQ_FCB* bt = FCBBroker::Get(10, chart.c_str(), code);
    bool ok = ledger != nullptr && bt != nullptr;
    if (!ok) *error = "cannot open the posting files of " + c.id;
    for (size_t i = 0; i < c.periods.size() && ok; ++i) {
        const PeriodSpec& p = c.periods[i];
        const std::uint32_t entry = static_cast<std::uint32_t>(i + 1);
        PostingEntryRecord er;
        er.entry = entry;
        er.period_id = number * 100 + entry;
        std::snprintf(er.description, sizeof er.description, "Accounts to %s", IsoDate(p.end).c_str());
        ok = WritePostingEntryRecord(ledger, er) == kBsOk;
        std::uint32_t line = 0;
        for (const auto& [account, total] : p.totals) {
            ORBA_POSTING l{};
            l.entry_word = entry + 9999;
            l.posting_no = ++line;
            if (total >= 0) {
                l.credit_account = account;
                l.amount = total;
            } else {
                l.debit_account = account;
                l.amount = -total;
            }
            l.date = static_cast<std::uint32_t>(p.end);
            std::snprintf(l.narrative, sizeof l.narrative, "Balance at %s", IsoDate(p.end).c_str());
            ok = ok && WriteLedgerLine(ledger, l) == kBsOk;
        }
        ok = ok && WriteBusinessTaxEntry(bt, entry, entry, "Corporation tax", 0) == kBsOk;
        std::uint32_t sequence = 0;
        for (const PostingSpec& s : p.postings) {
            POSTING q{};
            q.kind = kPostingKindSpecific;
            q.entry = entry;
            q.posting_type = s.type;
            q.number = ++sequence;
            q.amount = s.amount;
            q.date = static_cast<std::uint32_t>(s.date);
            q.account.account = s.account;
            q.tag = s.expense_type;  // 0: none chosen ("Not selected" in the postings window)
            strncpy2(q.description, s.description.c_str(), sizeof q.description);
            ok = ok && WriteBusinessTaxPosting(bt, q) == kBsOk;
        }
        if (!ok) *error = "cannot write the periods of " + c.id;
    }
    ORBAPostingsDataAccess::ClosePostFCB();
    FCBBroker::Release(10);
    return ok;
}

}  // namespace host::practicefile
