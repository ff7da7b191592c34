// ctax docs: the documents of the practice manager's Communication Tracking store in the data folder, as the
// electronic return's options form chooses them (the accounts, the HMRC copies, computations, further PDFs).
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Practice.h"
#include "base/shown.h"
#include "practice/documents.h"
#include "sharedtypes/dates.h"

namespace host {
namespace {

// Returns 1, the value CmdDocs hands back on a refusal, so that a check can report and leave in
// one statement.
int Say(const std::string& message) {
    std::cerr << "ctax: " << message << "\n";
    return 1;
}

// A whole number, decimal or "0x" hexadecimal, that fits 32 bits.
bool ParseCode(const std::string& text, std::uint32_t* out) {
    // A bare "0x" is too short to count as hexadecimal: it is read as decimal and refused at its
    // x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // The limit on digits keeps the sum well within 64 bits, so the 32-bit test can wait until the
    // end: ten decimal digits come to 9999999999 at most. Leading zeros count towards the limit.
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) return false;
    unsigned long long v = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return false;
        v = v * (hex ? 16u : 10u) + static_cast<unsigned>(d);
    }
    // Ten digits can still be too large: 4294967295 passes and 4294967296 is refused. *out is set
    // only after this test, so a refused text leaves it as it was.
    if (v > 0xffffffffull) return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

// half_seconds counts units of two seconds, hence the doubling: 21600 gives 43200 seconds, shown
// as 12:00. The text stops at the minute.
std::string StampText(const PMCO_TIMESTAMP& t) {
    const civil::CivilDate c = civil::ToCivil(static_cast<std::int32_t>(t.day));
    const int seconds = t.half_seconds * 2;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, seconds / 3600,
                  seconds / 60 % 60);
    return text;
}

// The client of a visible id (in any case).
bool ClientOf(const std::string& id, ClientSummary* client) {
    // The id is looked up as typed first. Only when that finds nothing are the listed clients
    // compared by SameClientId, and a match is then looked up by its own stored id, which fills
    // *client.
    if (FindClient(id, client)) return true;
    for (const ClientSummary& c : ListClients())
        if (SameClientId(c.id, id) && FindClient(c.id, client)) return true;
    return false;
}

}  // namespace

// Sorts the words into options and positionals, opens the data folder, finds a named client and
// then runs the action. The folder must be open before the client is looked up, since the lookup
// reads the folder's clients. The number and date options are checked only on the way to an add.
int CmdDocs(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") return Usage("docs");
    const std::string action = args[0];
    if (action != "add" && action != "list") return Say("docs: unknown action \"" + kq::Quoted(action) + "\" (add or list)");
    std::vector<std::string> positional;
    std::string clientId, templateText, categoryText, statusText, periodText;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options may stand before, between or after the positionals, and of one given twice the
        // later value holds. The next word is taken as the value whatever it looks like: "--client
        // --status" names a client "--status".
        std::string* value = a == "--client"     ? &clientId
                             : a == "--template" ? &templateText
                             : a == "--category" ? &categoryText
                             : a == "--status"   ? &statusText
                             : a == "--period"   ? &periodText
                                                 : nullptr;
        if (value != nullptr) {
            if (i + 1 >= args.size()) return Say(a + " needs a value");
            *value = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return Say("docs: unexpected \"" + kq::Quoted(a) + "\" (ctax docs --help)");
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty()) return Say("docs " + action + " needs a data folder (ctax docs --help)");
    std::string error;
    if (!OpenDataFolderShared(positional[0], &error)) return Say(error);
    ClientSummary client;
    if (!clientId.empty() && !ClientOf(clientId, &client))
        return Say("no client \"" + kq::Quoted(clientId) + "\" in the data folder");

    if (action == "list") {
        if (positional.size() != 1) return Say("docs list takes one data folder");
        std::vector<documentstore::StoredDocument> documents;
        if (!documentstore::List(clientId.empty() ? 0 : client.client_no, &documents, &error)) return Say(error);
        std::vector<ClientSummary> clients = ListClients();
        for (const documentstore::StoredDocument& d : documents) {
            // A document whose client is not in the list is still shown, with the bare client
            // number as its owner.
            std::string owner = std::to_string(d.client_no);
            for (const ClientSummary& c : clients)
                if (c.client_no == d.client_no) owner = c.id;
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", d.template_code);
            // A copy that a later one of the same name, kind and period replaces says so: the two are not alike.
            std::string replaced;
            // Each document is compared with the whole list, so the order of the list does not
            // decide which is newer. If 4 and 9 agree in client, template, name and period and 9
            // is the newer, the line of 4 ends "(replaced by 9)".
            for (const documentstore::StoredDocument& later : documents)
                if (later.client_no == d.client_no && later.template_code == d.template_code && later.name == d.name &&
                    later.period_end == d.period_end && documentstore::NewerThan(later, d))
                    replaced = "  (replaced by " + std::to_string(later.number) + ")";
            // The temporary strings behind the c_str() calls live until printf returns, so none
            // needs a variable. A period_end of 0 stands for no period and prints nothing.
            std::printf("%u  %-10s  template %s  category %u  status %u  %s  %s%s%s\n", d.number, owner.c_str(),
                        code, d.category, static_cast<unsigned>(d.status), StampText(d.time_stamp).c_str(),
                        kq::Printable(d.name).c_str(),
                        d.period_end != 0 ? ("  period ending " + IsoDate(d.period_end)).c_str() : "",
                        replaced.c_str());
        }
        if (documents.empty()) std::printf("no documents\n");
        return 0;
    }

    if (positional.size() != 2) return Say("docs add needs a data folder and one file (ctax docs --help)");
    if (clientId.empty()) return Say("docs add needs --client ID");
    documentstore::NewDocument document;
    document.client_no = client.client_no;
    // A --template left out arrives here as an empty text, which ParseCode refuses, so the option
    // is required without a check of its own. The same holds for --category.
    if (!ParseCode(templateText, &document.template_code))
        return Say("--template needs a number (decimal or 0x hexadecimal), not \"" + kq::Quoted(templateText) + "\"");
    if (!ParseCode(categoryText, &document.category) || categoryText.rfind("0x", 0) == 0)
        return Say("--category needs a number, not \"" + kq::Quoted(categoryText) + "\"");
    if (!statusText.empty()) {
        std::uint32_t status = 0;
        // The range is tested before the cast to 16 bits, which would turn 65536 into 0.
        if (!ParseCode(statusText, &status) || status > 0xffff)
            return Say("--status needs a number up to 65535, not \"" + kq::Quoted(statusText) + "\"");
        document.status = static_cast<std::uint16_t>(status);
    }
    if (!periodText.empty()) {
        long end = 0;
        if (!ParseIsoDate(periodText, &end)) return Say("--period needs a date YYYY-MM-DD, not \"" + kq::Quoted(periodText) + "\"");
        document.period_end = static_cast<std::int32_t>(end);
    }
    // Every option has been checked by now, so a mistyped one adds nothing to the store. The
    // number and name printed below are those Add reports, not the words of the command line.
    documentstore::StoredDocument added;
    if (!documentstore::Add(document, positional[1], &added, &error)) return Say(error);
    std::printf("document %u added for %s: %s\n", added.number, client.id.c_str(), kq::Printable(added.name).c_str());
    return 0;
}

}  // namespace host
