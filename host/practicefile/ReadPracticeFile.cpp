#include "practicefile/Readers.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>

#include "base/boundedread.h"
#include "base/shown.h"
#include "electronicreturn/Credentials.h"
#include "practice/bankdetails.h"

namespace host::practicefile {

namespace {

// The practice's bank accounts: each once by id, its sort code six digits (or none).
bool ReadBankAccounts(Check& c, const json& j, std::vector<BankAccountSpec>* out) {
    const auto list = j.find("bank_accounts");
    if (list == j.end()) return true;
    if (!list->is_array()) return c.Fail("$.bank_accounts", "must be a list");
    std::set<long long> ids;
    for (size_t k = 0; k < list->size(); ++k) {
        const std::string path = "$.bank_accounts[" + std::to_string(k) + "]";
        const json& a = (*list)[k];
        if (!a.is_object()) return c.Fail(path, "must be an object");
        if (!OnlyFields(c, a, path, {"id", "bank_name", "sort_code", "account_number", "account_name",
                                     "building_society_reference"}))
            return false;
        BankAccountSpec spec;
        long long id = 0;
        if (!Integer(c, a, path, "id", &id, true, 1, 2147483647) ||
            !Text(c, a, path, "bank_name", &spec.bank_name, false, 60) ||
            !Text(c, a, path, "sort_code", &spec.sort_code, false, 8) ||
            !Text(c, a, path, "account_number", &spec.account_number, false, 40) ||
            !Text(c, a, path, "account_name", &spec.account_name, false, 52) ||
            !Text(c, a, path, "building_society_reference", &spec.building_society_reference, false, 40))
            return false;
        if (!ids.insert(id).second) return c.Fail(path + ".id", "duplicate bank account id " + std::to_string(id));
        std::string digits;
        if (!NormaliseSortCode(spec.sort_code, &digits))
            return c.Fail(path + ".sort_code", "not a sort code (six digits, as 123456 or 12-34-56)");
        spec.id = static_cast<std::int32_t>(id);
        spec.sort_code = digits;
        out->push_back(std::move(spec));
    }
    return true;
}

// The practice's agents: each once by id, with a name; the GUID, when given, one the gateway credentials can be
// kept under.
bool ReadAgents(Check& c, const json& j, std::vector<PmAgentSpec>* out) {
    const auto list = j.find("agents");
    if (list == j.end()) return true;
    if (!list->is_array()) return c.Fail("$.agents", "must be a list");
    std::set<long long> ids;
    for (size_t k = 0; k < list->size(); ++k) {
        const std::string path = "$.agents[" + std::to_string(k) + "]";
        const json& a = (*list)[k];
        if (!a.is_object()) return c.Fail(path, "must be an object");
        if (!OnlyFields(c, a, path, {"id", "name", "address", "guid", "email", "main_email"})) return false;
        PmAgentSpec spec;
        long long id = 0;
        if (!Integer(c, a, path, "id", &id, true, 1, 2147483647) ||
            !Text(c, a, path, "name", &spec.name, true, kPmAgentNameBytes - 1) ||
            !Text(c, a, path, "guid", &spec.guid, false, kPmAgentGuidBytes - 1) ||
            !Text(c, a, path, "email", &spec.email, false, kPmAgentEmailBytes - 1) ||
            !Text(c, a, path, "main_email", &spec.main_email, false, kPmAgentEmailBytes - 1))
            return false;
        if (!ids.insert(id).second) return c.Fail(path + ".id", "duplicate agent id " + std::to_string(id));
        if (!spec.guid.empty() && !credentials::IsValidAgent(spec.guid))
            return c.Fail(path + ".guid", "1 to 64 letters, digits, '-' and '_', braces allowed around them");
        if (auto lines = a.find("address"); lines != a.end()) {
            if (!lines->is_array() || lines->size() > 6)
                return c.Fail(path + ".address", "must be a list of at most 6 lines");
            for (size_t i = 0; i < lines->size(); ++i) {
                const std::string lp = path + ".address[" + std::to_string(i) + "]";
                if (!(*lines)[i].is_string()) return c.Fail(lp, "must be a text");
                spec.address.push_back((*lines)[i].get<std::string>());
                if (!CheckText(c, lp, spec.address.back(), kPmAgentAddressLineBytes[i], kPmAgentAddressLineBytes[i]))
                    return false;
            }
        }
        spec.agent_id = static_cast<std::uint32_t>(id);
        out->push_back(std::move(spec));
    }
    return true;
}

// Where the reader is in the file while it parses, to name a key given twice in one object or a nesting too deep.
class KeyWatch {
public:
    // Deeper than any practice file goes (a client's asset figures by CTAP are six levels down).
    static constexpr size_t kMaxDepth = 64;
    struct Refused {
        std::string path;
        std::string reason;
    };

    // `element` is given each element of the top object's "clients" list as soon as it is parsed whole (its index
    // and its value, which it may take); the list keeps none of them.
    using ElementRead = std::function<void(size_t index, json& value)>;
    explicit KeyWatch(ElementRead element) : element_(std::move(element)) {}

    bool operator()(int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                NextElement();
                if (frames_.size() >= kMaxDepth)
                    throw Refused{Path(), "nested more than " + std::to_string(kMaxDepth) + " levels deep"};
                frames_.push_back(Frame{event == json::parse_event_t::array_start, 0, {}, {}});
                break;
            case json::parse_event_t::key: {
                Frame& top = frames_.back();
                top.key = parsed.get<std::string>();
                if (!top.keys.insert(top.key).second) throw Refused{Path(), "the key is given twice in one object"};
                break;
            }
            case json::parse_event_t::value:
                NextElement();
                return !InClients() || TakeElement(parsed);
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!frames_.empty()) frames_.pop_back();
                return !InClients() || TakeElement(parsed);
        }
        return true;
    }

private:
    struct Frame {
        bool array;
        size_t index;  // elements of an array begun so far
        std::string key;
        std::set<std::string> keys;
    };
    // Whether the value just parsed is an element of the top object's "clients" list.
    bool InClients() const {
        return frames_.size() == 2 && !frames_[0].array && frames_[0].key == "clients" && frames_[1].array;
    }
    bool TakeElement(json& value) {
        element_(frames_[1].index - 1, value);
        return false;
    }
    void NextElement() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }
    std::string Path() const {
        std::string path = "$";
        for (const Frame& f : frames_)
            path += f.array ? "[" + std::to_string(f.index == 0 ? 0 : f.index - 1) + "]" : "." + KeyOf(f.key);
        return path;
    }
    std::vector<Frame> frames_;
    ElementRead element_;
};

}  // namespace

}  // namespace host::practicefile

namespace host {

using namespace practicefile;

bool LoadPractice(const std::string& file, Practice* out, std::string* error) {
    Check c{file, {}};
    out->file = file;
    std::string text;
    std::string reason;
    if (!kq::ReadBoundedFile(file, kq::InputLimit(), &text, &reason)) {
        *error = file + ": " + reason;
        return false;
    }
    // Each client is read as soon as it is parsed, and its parsed text let go: a practice of many clients is never
    // held whole as parsed text. The first client refused is told after the file is found to be whole JSON and of the
    // right shape, as a whole file read first would tell it.
    std::set<std::string> ids;
    std::map<std::string, std::pair<int, std::string>> chartVersions;  // chart -> the version given first, and by whom
    std::string clientFault;
    const auto readClient = [&](size_t i, json& element) {
        if (!clientFault.empty()) return;
        const std::string path = "$.clients[" + std::to_string(i) + "]";
        ClientSpec spec;
        Check own{file, {}};  // the file's own checks after the parse tell their faults first
        if (!ReadClient(own, element, path, &spec)) {
            clientFault = own.error;
            return;
        }
        std::string upper = spec.id;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
        if (!ids.insert(upper).second) {
            clientFault = file + ": " + path + ".id: duplicate client id \"" + spec.id + "\"";
            return;
        }
        // The chart's version is the chart's: every client of the file on the chart that gives it agrees.
        if (spec.chart_version != 0) {
            const auto [given, first] = chartVersions.emplace(spec.chart, std::make_pair(spec.chart_version, spec.id));
            if (!first && given->second.first != spec.chart_version) {
                clientFault = file + ": " + path + ".chart_version: client " + given->second.second + " gives chart " +
                              spec.chart + " another version";
                return;
            }
        }
        out->clients.push_back(std::move(spec));
    };
    json j;
    try {
        KeyWatch watch(readClient);
        j = json::parse(text, std::ref(watch), true, false);
    } catch (const KeyWatch::Refused& refused) {
        *error = file + ": " + Printable(refused.path) + ": " + refused.reason;
        return false;
    } catch (const json::parse_error& e) {
        *error = file + ": $: not valid JSON (at byte " + std::to_string(e.byte) + ")";
        return false;
    } catch (const json::exception& e) {
        // A number too large for a double, and the like.
        std::string what = e.what();
        if (const size_t end = what.find("] "); what.rfind("[json.", 0) == 0 && end != std::string::npos)
            what = what.substr(end + 2);
        *error = file + ": $: not valid JSON (" + Printable(kq::Quoted(what, 2 * kq::kQuotedCharacters)) + ")";
        return false;
    }
    text.clear();
    text.shrink_to_fit();
    if (!j.is_object()) {
        *error = file + ": $: must be an object";
        return false;
    }
    if (!OnlyFields(c, j, "$", {"clients", "bank_accounts", "agents", "demo_accounts"})) {
        *error = c.error;
        return false;
    }
    const auto clients = j.find("clients");
    if (clients == j.end() || !clients->is_array()) {
        *error = file + ": $: missing field \"clients\" (a list)";
        return false;
    }
    if (!clientFault.empty()) {
        *error = clientFault;
        return false;
    }
    if (!ReadBankAccounts(c, j, &out->bank_accounts) || !ReadAgents(c, j, &out->agents) ||
        !Boolean(c, j, "$", "demo_accounts", &out->demo_accounts)) {
        *error = c.error;
        return false;
    }
    return true;
}

}  // namespace host
