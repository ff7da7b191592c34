#include "electronicreturn/ElectronicTaxReturn.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "base/datafolder.h"
#include "base/folderaccess.h"
#include "electronicreturn/ElementMap.h"
#include "electronicreturn/IRmark.h"
#include "electronicreturn/XbrlDocumentFacts.h"
#include "reportwriter/ReportingHelper.h"

namespace {

namespace fs = std::filesystem;
using electronicreturn::ElementMapEntry;
using electronicreturn::ElementMapKind;

constexpr const char* kEnvelopeNamespace = "http://www.govtalk.gov.uk/CM/envelope";
constexpr const char* kReturnNamespace = "http://www.govtalk.gov.uk/taxation/CT/5";
constexpr const char* kReturnRoot = "IRenvelope/CompanyTaxReturn";

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const xmlChar* X(const std::string& text) { return X(text.c_str()); }

// One element of the return being gathered, with its place in the schema's order.
struct Node {
    std::string name;
    std::string path;
    int order = 0;
    std::string text;
    bool has_text = false;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<Node>> children;

    // The Nth child of the name (from 1), made with the ones before it when missing.
    Node* NthChild(const std::string& childName, int n) {
        Node* found = nullptr;
        int seen = 0;
        for (const auto& c : children)
            if (c->name == childName && ++seen == n) found = c.get();
        while (found == nullptr) {
            found = Child(childName, true);
            if (++seen < n) found = nullptr;
        }
        return found;
    }

    Node* Child(const std::string& childName, bool fresh) {
        if (!fresh)
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if ((*it)->name == childName) return it->get();
        auto node = std::make_unique<Node>();
        node->name = childName;
        node->path = path + "/" + childName;
        node->order = electronicreturn::CT2014PathOrder(node->path);
        auto at = children.end();
        for (auto it = children.begin(); it != children.end(); ++it)
            if ((*it)->order > node->order) {
                at = it;
                break;
            }
        return children.insert(at, std::move(node))->get();
    }
};

// The value as the 2014 return spells it: a tick is "yes" (no tick writes nothing), a rate loses its "%".
bool ReturnValue(const ElectronicReturnWrite& w, std::string* value) {
    *value = w.value;
    if (w.operation == "SetFlagElement") {
        if (w.value != "1") return false;
        *value = "yes";
    } else if (!value->empty() && value->back() == '%') {
        value->pop_back();
    }
    return true;
}

xmlNode* AddText(xmlNode* parent, const char* name, const std::string& text) {
    return xmlNewTextChild(parent, nullptr, X(name), X(text));
}

void AppendNode(xmlNode* parent, const Node& node) {
    xmlNode* element = xmlNewChild(parent, nullptr, X(node.name), nullptr);
    for (const auto& [name, value] : node.attributes) xmlNewProp(element, X(name), X(value));
    if (node.has_text) xmlNodeAddContent(element, X(node.text));
    for (const auto& child : node.children) AppendNode(element, *child);
}

// States `element` in `group` as `value` unless the group has it already; the log names it under `where`.
void StateUnlessGiven(Node* group, const std::string& element, const char* value, const std::string& where,
                      std::vector<std::string>* log) {
    const bool given = std::any_of(group->children.begin(), group->children.end(),
                                   [&element](const auto& c) { return c->name == element; });
    if (given) return;
    Node* node = group->Child(element, false);
    node->text = value;
    node->has_text = true;
    log->push_back("stated " + where + "/" + element + " as " + value);
}

// The amounts the 2014 return requires whatever the company's figures: a nil or loss-making return, whose fillers
// write no zero, states them as 0.00.
constexpr const char* kRequiredAmounts[][2] = {
    {"CompanyTaxCalculation", "ChargeableProfits"},
    {"CompanyTaxCalculation", "NetCorporationTaxChargeable"},
    {"CalculationOfTaxOutstandingOrOverpaid", "TaxPayable"},
};

// Gives a return without profits chargeable what the schema asks of every return: the income group (empty when
// there is no income), the required amounts as 0.00, and no tax calculation by financial year without its first
// year (with nothing chargeable, the counts of associated companies alone have no place to stand).
void CompleteNilReturn(Node& root, std::vector<std::string>* log) {
    // The summary always has its accounts and computations groups: empty when the return states neither the
    // document nor a reason.
    Node* summary = root.Child("ReturnInfoSummary", false);
    summary->Child("Accounts", false);
    summary->Child("Computations", false);
    Node* calculation = root.Child("CompanyTaxCalculation", false);
    calculation->Child("Income", false);
    auto& groups = calculation->children;
    for (auto it = groups.begin(); it != groups.end();) {
        const Node& group = **it;
        const bool firstYear = std::any_of(group.children.begin(), group.children.end(),
                                           [](const auto& c) { return c->name == "FinancialYearOne"; });
        if (group.name == "CorporationTaxChargeable" && !firstYear) {
            log->push_back("left out CompanyTaxCalculation/CorporationTaxChargeable: no financial year is charged");
            it = groups.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [parent, element] : kRequiredAmounts)
        StateUnlessGiven(root.Child(parent, false), element, "0.00", parent, log);
}

// Gives a supplementary section the return carries what the schema asks of it whatever its figures: the R&D
// expenditure credit section always states its total set against liabilities (0.00 when nothing was), which its
// filler, sending no amount of 0, leaves out when nothing was set against any liability; and with its step 2 it
// states what is carried forward, nothing as 0.00 (its required amounts follow with the groups').
void CompleteSections(Node& root, std::vector<std::string>* log) {
    for (const auto& section : root.children) {
        if (section->name != "ResearchAndDevelopment") continue;
        const auto has = [&section](const char* name) {
            return std::any_of(section->children.begin(), section->children.end(),
                               [name](const auto& c) { return c->name == name; });
        };
        if (has("Step2") && !has("RDECcarriedForward")) {
            static_cast<void>(section->Child("RDECcarriedForward", false));
            log->push_back("stated ResearchAndDevelopment/RDECcarriedForward with step 2");
        }
        // Step 3's restriction is carried forward under its own name too (0.00 when nothing was restricted).
        if (has("Step3"))
            StateUnlessGiven(section->Child("RDECcarriedForward", false), "Step3Restriction", "0.00",
                             "ResearchAndDevelopment/RDECcarriedForward", log);
        // A return that goes as far as step 5 states what was surrendered (its total 0.00 when nothing was).
        if (has("Step5") && !has("RDECsurrendered")) {
            static_cast<void>(section->Child("RDECsurrendered", false));
            log->push_back("stated ResearchAndDevelopment/RDECsurrendered with step 5");
        }
        StateUnlessGiven(section->Child("TotalRandDSetOffAgainstLiabilities", false), "Total", "0.00",
                         "ResearchAndDevelopment/TotalRandDSetOffAgainstLiabilities", log);
    }
}

// What the 2014 return requires in a group once the group is there, whatever the company's figures: a step of the
// R&D expenditure credit, its amounts carried forward or surrendered, the qualifying ships and each ship, and the
// loans to participators section's answer whether loans made in the period were released before its end and its tax
// payable on loans. Their fillers send no unticked box and no amount of 0, so a group given any of its elements
// states the others as "no" or 0.00.
constexpr const char* kRequiredGroupValues[][3] = {
    {"ResearchAndDevelopment/PreStep1Restriction", "Step2RestrictionBroughtForward", "0.00"},
    {"ResearchAndDevelopment/PreStep1Restriction", "PreStep1CorporationTaxLiability", "0.00"},
    {"ResearchAndDevelopment/PreStep1Restriction", "AmountOfStep2BroughtForwardRDEC", "0.00"},
    {"ResearchAndDevelopment/PreStep1Restriction", "AmountCarriedForward", "0.00"},
    {"ResearchAndDevelopment/PreStep1Restriction", "RemainingCorporationTaxLiability", "0.00"},
    {"ResearchAndDevelopment/Step1", "TotalRDECforTheAccountingPeriod", "0.00"},
    {"ResearchAndDevelopment/Step1", "CorporationTaxLiability", "0.00"},
    {"ResearchAndDevelopment/Step1", "MaximumAmountAvailableForStep1SetOff", "0.00"},
    {"ResearchAndDevelopment/Step2", "Step1BalanceCarriedForwardToStep2", "0.00"},
    {"ResearchAndDevelopment/Step2", "Step2RestrictionCarriedForwardToNextAccountingPeriod", "0.00"},
    {"ResearchAndDevelopment/Step3", "Step2BalanceCarriedForwardToStep3", "0.00"},
    {"ResearchAndDevelopment/Step3", "Step3RestrictionCarriedForwardToNextAP", "0.00"},
    {"ResearchAndDevelopment/Step4", "Step3BalanceCarriedForwardToStep4", "0.00"},
    {"ResearchAndDevelopment/Step5", "Step4BalanceCarriedForwardToStep5", "0.00"},
    {"ResearchAndDevelopment/Step6", "Step5BalanceCarriedForwardToStep6", "0.00"},
    {"ResearchAndDevelopment/Step6", "TotalUsedToDischargeOtherCompanyLiability", "0.00"},
    {"ResearchAndDevelopment/Step7", "PayableRDEC", "0.00"},
    {"ResearchAndDevelopment/RDECcarriedForward", "Step2Restriction", "0.00"},
    {"ResearchAndDevelopment/RDECcarriedForward", "BalanceCarriedForwardToNextAccountingPeriod", "0.00"},
    {"ResearchAndDevelopment/RDECcarriedForward", "TotalCarriedForwardToNextAP", "0.00"},
    {"ResearchAndDevelopment/RDECsurrendered", "TotalSurrendered", "0.00"},
    {"TonnageTax/TonnageTax/QualifyingShips", "Total", "0.00"},
    {"TonnageTax/TonnageTax/QualifyingShips/Ship", "Profits", "0.00"},
    {"LoansByCloseCompanies", "BeforeEndPeriod", "no"},
    {"LoansByCloseCompanies", "TaxPayable", "0.00"},
};

// Every node at the steps of `path` under `at` (each of a list's elements).
void NodesAt(Node& at, const std::string& path, std::vector<Node*>* out) {
    const std::size_t slash = path.find('/');
    const std::string step = path.substr(0, slash);
    for (const auto& child : at.children) {
        if (child->name != step) continue;
        if (slash == std::string::npos) out->push_back(child.get());
        else NodesAt(*child, path.substr(slash + 1), out);
    }
}

void CompleteRequiredGroupValues(Node& root, std::vector<std::string>* log) {
    for (const auto& [group, element, value] : kRequiredGroupValues) {
        std::vector<Node*> groups;
        NodesAt(root, group, &groups);
        for (Node* g : groups) StateUnlessGiven(g, element, value, group, log);
    }
}

bool HasChild(const Node& node, const std::string& name) {
    return std::any_of(node.children.begin(), node.children.end(), [&](const auto& c) { return c->name == name; });
}

const Node* ChildOf(const Node& node, const std::string& name) {
    for (const auto& c : node.children)
        if (c->name == name) return c.get();
    return nullptr;
}

void RemoveChild(Node& node, const std::string& name) {
    auto& c = node.children;
    c.erase(std::remove_if(c.begin(), c.end(), [&](const auto& n) { return n->name == name; }), c.end());
}

// The characters of a UTF-8 text.
std::size_t CharacterCount(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A controlled foreign company of the 2014 return states either the exemption it is due or its tax calculation,
// never both; the page sends every figure of every company. A company with chargeable profits is charged: it states
// its calculation, which must give the percentage of its profits apportioned, and any exemption text is left out.
// Any other company states its exemption, and its calculation (its percentage and figures of 0) is left out. A
// company with neither, one that states tax without chargeable profits, or one whose name, territory or exemption
// the return cannot carry (2 to 56 characters) has no place in the return: false, naming the company.
bool SettleControlledForeignCompanies(Node& root, std::vector<std::string>* log, std::string* error) {
    constexpr std::size_t kShortest = 2, kLongest = 56;
    for (const auto& section : root.children) {
        if (section->name != "ControlledForeignCompanies") continue;
        int n = 0;
        for (const auto& company : section->children) {
            if (company->name != "CompanyInformation") continue;
            ++n;
            const Node* name = ChildOf(*company, "Name");
            const std::string which = "the controlled foreign company " + std::to_string(n) +
                                      (name != nullptr ? " \"" + name->text + "\"" : std::string(" (no name)"));
            const std::string place = "ControlledForeignCompanies/CompanyInformation[" + std::to_string(n) + "]/";
            const Node* calculation = ChildOf(*company, "CFCTaxCalculation");
            const bool charged = calculation != nullptr && HasChild(*calculation, "ChargeableProfits");
            if (charged) {
                if (HasChild(*company, "ExemptionDue")) {
                    RemoveChild(*company, "ExemptionDue");
                    log->push_back("left out " + place + "ExemptionDue: the company is charged on its chargeable "
                                   "profits and states its tax calculation");
                }
                if (!HasChild(*calculation, "Percentage")) {
                    *error = which + " is charged on chargeable profits without the percentage of its profits "
                                     "apportioned";
                    return false;
                }
            } else {
                if (calculation != nullptr) {
                    for (const auto& figure : calculation->children)
                        if (figure->name != "Percentage" && figure->text != "0.00") {
                            *error = which + " states tax on its profits without chargeable profits";
                            return false;
                        }
                    RemoveChild(*company, "CFCTaxCalculation");
                    log->push_back("left out " + place + "CFCTaxCalculation: no chargeable profits");
                }
                if (!HasChild(*company, "ExemptionDue")) {
                    *error = which + " states neither the exemption it is due nor chargeable profits";
                    return false;
                }
            }
            const struct {
                const char* element;
                const char* what;
            } texts[] = {{"Name", "name"}, {"Territory", "territory"}, {"ExemptionDue", "exemption"}};
            for (const auto& [element, what] : texts) {
                const Node* given = ChildOf(*company, element);
                if (given == nullptr && std::string(element) == "ExemptionDue") continue;  // a company charged
                const std::size_t length = given != nullptr ? CharacterCount(given->text) : 0;
                if (length >= kShortest && length <= kLongest) continue;
                const std::string found = given == nullptr ? std::string("no ") + what
                                                           : std::string("a ") + what + " of " +
                                                                 std::to_string(length) + " characters";
                *error = which + " has " + found + ": the return takes one of 2 to 56";
                return false;
            }
        }
    }
    return true;
}

// Every other company of a claim to or a surrender of group relief states its tax reference in the 2014 return: a
// company without one has no place in it. False, naming the company and where to key the reference.
bool SettleGroupRelief(const Node& root, std::string* error) {
    bool isNew = false;
    for (const auto& [attribute, value] : root.attributes)
        if (attribute == "ReturnType") isNew = value == "new";
    const struct {
        const char* list;
        const char* companies;
        const char* what;
    } lists[] = {{"ClaimToGroupRelief", "CompanyInformation", "Group claim from "},
                 {"GroupReliefForCarriedForwardLosses", "CompanyInformation",
                  "Group claim of losses carried forward from "},
                 {"SurrenderedGroupRelief", "SurrenderInformation", "Group surrender to "},
                 {"SurrenderedGroupReliefForCarriedForwardLosses", "SurrenderInformation",
                  "Group surrender of losses carried forward to "}};
    for (const auto& section : root.children) {
        if (section->name != "GroupAndConsortium") continue;
        for (const auto& list : lists) {
            const Node* at = ChildOf(*section, list.list);
            const Node* companies = at != nullptr ? ChildOf(*at, list.companies) : nullptr;
            if (companies == nullptr) continue;
            for (const auto& company : companies->children) {
                if (company->name != "Company") continue;
                const Node* name = ChildOf(*company, "Name");
                const std::string which =
                    std::string(list.what) + (name != nullptr ? name->text : std::string("a company without a name"));
                if (!HasChild(*company, "TaxReference")) {
                    *error = which + ": no tax reference; key it on Group and Consortium";
                    return false;
                }
                // A new return's claims are authorised: by the notices of consent attached or under simplified
                // arrangements.
                const Node* authorisation = std::string(list.companies) == "CompanyInformation" && isNew
                                                ? ChildOf(*at, "ClaimAuthorisation")
                                                : nullptr;
                if (std::string(list.companies) == "CompanyInformation" && isNew &&
                    (authorisation == nullptr || (!HasChild(*authorisation, "CopyOfNoticesOfConsentAttached") &&
                                                  !HasChild(*authorisation, "AuthorisationForSimplifiedArrangements")))) {
                    *error = which + ": no authorisation of the claim for a new return; key it on Group and Consortium";
                    return false;
                }
            }
        }
    }
    return true;
}

// True for the elements that state the company itself (its name, references, type and period).
bool IsCompanyStatement(const std::string& target) {
    return target.rfind(std::string(kReturnRoot) + "/CompanyInformation/", 0) == 0;
}

std::string Serialise(xmlDoc* doc) {
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &text, &size, "UTF-8");
    std::string out(text != nullptr ? reinterpret_cast<const char*>(text) : "", size > 0 ? static_cast<std::size_t>(size) : 0u);
    xmlFree(text);
    return out;
}

std::string NameWithIds(const std::string& name) {
    const std::uint32_t id = electronicreturn::ElementMapIdOf(name);
    return "\"" + name + "\"" + (id != 0 ? " (" + std::to_string(id) + ")" : std::string(" (no id)"));
}

// Money with two decimals and never "-0.00".
std::string MoneyText(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return std::string(text) == "-0.00" ? "0.00" : text;
}

bool IsDateTime(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail = 0;
    return std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) >= 6;
}

}  // namespace

CElectronicTaxReturnDataAccess& CElectronicTaxReturnDataAccess::instance() {
    static CElectronicTaxReturnDataAccess library;
    return library;
}

void CElectronicTaxReturnDataAccess::Record(ElectronicReturnWrite write, double amount) {
    writes_.push_back(std::move(write));
    amounts_.push_back(amount);
}

bool CElectronicTaxReturnDataAccess::StartReturn(int kind) {
    writes_.clear();
    amounts_.clear();
    attachments_.clear();
    calls_.assign(1, "StartReturn " + std::to_string(kind));
    sender_id_.clear();
    has_password_ = false;
    tax_reference_.clear();
    channel_uri_.clear();
    email_.clear();
    timestamp_.clear();
    period_start_ = SYSTEMTIME{};
    gateway_test_ = 0;
    test_return_ = 0;
    last_error_.clear();
    log_.clear();
    return kind == 1;
}

void CElectronicTaxReturnDataAccess::BeginGroup(const std::string& group) {
    calls_.push_back("BeginGroup /" + group);
    Record({"BeginGroup", "", group, ""}, 0.0);
}

void CElectronicTaxReturnDataAccess::SetIntegerElement(const std::string& parent, const std::string& element, int value) {
    calls_.push_back("SetIntegerElement " + parent + "/" + element);
    Record({"SetIntegerElement", parent, element, std::to_string(value)}, 0.0);
}

void CElectronicTaxReturnDataAccess::SetFlagElement(const std::string& parent, const std::string& element, int value) {
    calls_.push_back("SetFlagElement " + parent + "/" + element);
    Record({"SetFlagElement", parent, element, std::to_string(value)}, 0.0);
}

void CElectronicTaxReturnDataAccess::SetMoneyElement(const std::string& parent, const std::string& element, double value) {
    calls_.push_back("SetMoneyElement " + parent + "/" + element);
    Record({"SetMoneyElement", parent, element, MoneyText(value)}, value);
}

void CElectronicTaxReturnDataAccess::SetTextElement(const std::string& parent, const std::string& element,
                                                    const std::string& text) {
    calls_.push_back("SetTextElement " + parent + "/" + element);
    Record({"SetTextElement", parent, element, text}, 0.0);
}

void CElectronicTaxReturnDataAccess::AddAttachment(const AttachmentRecord* attachment) {
    calls_.push_back("AddAttachment");
    if (attachment != nullptr) attachments_.push_back(*attachment);
}

bool CElectronicTaxReturnDataAccess::SetGatewayDetails(const std::string& senderId, const std::string& password,
                                                       const std::string& taxReference, const std::string& channelUri,
                                                       const SYSTEMTIME* periodStart, std::uint32_t gatewayTest,
                                                       std::uint8_t testReturn, const std::string& email) {
    calls_.push_back("SetGatewayDetails");
    sender_id_ = senderId;
    has_password_ = !password.empty();
    tax_reference_ = taxReference;
    channel_uri_ = channelUri;
    period_start_ = periodStart != nullptr ? *periodStart : SYSTEMTIME{};
    gateway_test_ = gatewayTest;
    test_return_ = testReturn;
    email_ = email;
    return true;
}

void CElectronicTaxReturnDataAccess::SetChannelTimestamp(const std::string& timestamp) {
    calls_.push_back("SetChannelTimestamp");
    timestamp_ = timestamp;
}

bool CElectronicTaxReturnDataAccess::BuildMessage(std::string* xml) {
    const SYSTEMTIME& s = period_start_;
    earlier_return_ = s.wYear != 0 && (s.wYear * 10000 + s.wMonth * 100 + s.wDay <
                                       kCT2014FirstYear * 10000 + kCT2014FirstMonth * 100 + kCT2014FirstDay);
    // The return's body, gathered first so that a write without a place stops before anything is made.
    Node root;
    root.name = "CompanyTaxReturn";
    root.path = kReturnRoot;
    std::string periodEnd;
    std::string reference;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> earlier;
    std::string unplaced;
    for (std::size_t i = 0; i < writes_.size(); ++i) {
        const ElectronicReturnWrite& w = writes_[i];
        if (w.operation == "BeginGroup") continue;
        if (xmlCheckUTF8(X(w.value)) == 0) {
            last_error_ = "the text of " + NameWithIds(w.element) + " under " + NameWithIds(w.parent) +
                          " is not UTF-8";
            return false;
        }
        if (earlier_return_) {
            std::string value;
            if (!ReturnValue(w, &value)) continue;
            if (earlier.empty() || earlier.back().first != w.parent) earlier.push_back({w.parent, {}});
            earlier.back().second.push_back({w.element, value});
            if (w.element == "PeriodTo") periodEnd = value;
            if (w.element == "TaxReferenceUTR") reference = value;
            continue;
        }
        const ElementMapEntry* entry = electronicreturn::FindElementMapEntry(w.parent, w.element);
        if (entry == nullptr) {
            // Every write without a place is named, then nothing is written.
            const std::string what = NameWithIds(w.element) + " under " + NameWithIds(w.parent);
            if (unplaced.find(what) == std::string::npos) unplaced += (unplaced.empty() ? "" : "; ") + what;
            continue;
        }
        if (entry->kind == ElementMapKind::Instruction) {
            log_.push_back(std::string("instruction ") + entry->target + " taken");
            continue;
        }
        if (entry->kind == ElementMapKind::Dropped) {
            log_.push_back("dropped " + w.parent + "/" + w.element + ": " + entry->target);
            continue;
        }
        std::string value;
        if (!ReturnValue(w, &value)) continue;
        // A tick whose element takes a value of its own ("yes", "no" or "na" of one answer) has it after "=", whether
        // the tick was given as a flag or as the tick's text.
        std::string path = entry->target;
        const std::size_t fixed = path.find('=');
        if (fixed != std::string::npos) {
            if (!value.empty()) value = path.substr(fixed + 1);
            path.erase(fixed);
        }
        // A text of nothing (a list row's period when it is the return's own) states nothing: the 2014 return has
        // no element that may stand empty.
        if (value.empty()) {
            log_.push_back("left out " + w.parent + "/" + w.element + ": no text");
            continue;
        }
        // A box of whole pounds states the amount as the printed return's box does: rounded to the pound.
        if (w.operation == "SetMoneyElement" && electronicreturn::IsCT2014WholePoundPath(path)) {
            const double pounds = convert_pounds(amounts_[i]);
            // A box of amounts above 0 cannot state one that rounds to no pound: it is left out, as a zero is.
            if (pounds == 0.0 && electronicreturn::IsCT2014NonZeroWholePoundPath(path)) {
                log_.push_back("left out " + w.parent + "/" + w.element + ": " + w.value + " rounds to no pound");
                continue;
            }
            value = MoneyText(pounds);
        }
        // A box of amounts above 0 of pounds and pence (or of a rate) states no 0: it is left out, as a zero is.
        if (w.operation == "SetMoneyElement" && value == "0.00" && electronicreturn::IsCT2014NonZeroAmountPath(path)) {
            log_.push_back("left out " + w.parent + "/" + w.element + ": the box takes no amount of 0");
            continue;
        }
        if (path.rfind(std::string(kReturnRoot) + "/", 0) != 0) {
            last_error_ = "the element " + NameWithIds(w.element) + " is mapped outside the return";
            return false;
        }
        path = path.substr(std::string(kReturnRoot).size() + 1);
        Node* at = &root;
        std::size_t from = 0;
        for (;;) {
            const std::size_t slash = path.find('/', from);
            const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            if (slash == std::string::npos) {
                if (!part.empty() && part[0] == '@') {
                    at->attributes.push_back({part.substr(1), value});
                } else {
                    Node* leaf = at->Child(part, false);
                    // The supplementary pages restate the company and its period: a value the company's statement
                    // already holds is stated once.
                    if (leaf->has_text && leaf->text == value && IsCompanyStatement(entry->target)) {
                        log_.push_back("left out " + w.parent + "/" + w.element + ": the company is stated once");
                        break;
                    }
                    // A second value of an element already given starts a new one of its list.
                    if (leaf->has_text) leaf = at->Child(part, true);
                    leaf->text = value;
                    leaf->has_text = true;
                }
                break;
            }
            const std::size_t bracket = part.find('[');
            if (bracket != std::string::npos)
                at = at->NthChild(part.substr(0, bracket), std::max(1, std::atoi(part.c_str() + bracket + 1)));
            else
                at = at->Child(part, false);
            from = slash + 1;
        }
        if (entry->target == std::string(kReturnRoot) + "/CompanyInformation/PeriodCovered/To") periodEnd = value;
        if (entry->target == std::string(kReturnRoot) + "/CompanyInformation/Reference") reference = value;
    }
    if (!unplaced.empty()) {
        last_error_ = "these elements have no place in the return: " + unplaced;
        return false;
    }
    if (!tax_reference_.empty()) reference = tax_reference_;
    if (!earlier_return_) {
        CompleteNilReturn(root, &log_);
        CompleteSections(root, &log_);
        CompleteRequiredGroupValues(root, &log_);
        if (!SettleControlledForeignCompanies(root, &log_, &last_error_)) return false;
        if (!SettleGroupRelief(root, &last_error_)) return false;
    }
    // A declaration given is a declaration accepted: the 2014 return says so in its first element.
    for (const auto& child : root.children)
        if (child->name == "Declaration" && !child->children.empty() && child->children.front()->name != "AcceptDeclaration") {
            Node* accept = child->Child("AcceptDeclaration", true);
            accept->text = "yes";
            accept->has_text = true;
        }

    xmlDoc* doc = xmlNewDoc(X("1.0"));
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> owner(doc, xmlFreeDoc);
    xmlNode* message = xmlNewDocNode(doc, nullptr, X("GovTalkMessage"), nullptr);
    xmlDocSetRootElement(doc, message);
    xmlSetNs(message, xmlNewNs(message, X(kEnvelopeNamespace), nullptr));
    AddText(message, "EnvelopeVersion", "2.0");
    xmlNode* header = xmlNewChild(message, nullptr, X("Header"), nullptr);
    xmlNode* details = xmlNewChild(header, nullptr, X("MessageDetails"), nullptr);
    AddText(details, "Class", "HMRC-CT-CT600");
    AddText(details, "Qualifier", "request");
    AddText(details, "Function", "submit");
    AddText(details, "CorrelationID", "");
    AddText(details, "Transformation", "XML");
    AddText(details, "GatewayTest", test_return_ != 0 || gateway_test_ != 0 ? "1" : "0");
    // The sender is identified to the gateway when the message is sent; its credentials never go into the file.
    xmlNode* sender = xmlNewChild(header, nullptr, X("SenderDetails"), nullptr);
    if (!email_.empty()) AddText(sender, "EmailAddress", email_);
    xmlNode* govtalk = xmlNewChild(message, nullptr, X("GovTalkDetails"), nullptr);
    xmlNode* keys = xmlNewChild(govtalk, nullptr, X("Keys"), nullptr);
    xmlNewProp(AddText(keys, "Key", reference), X("Type"), X("UTR"));
    xmlNode* target = xmlNewChild(govtalk, nullptr, X("TargetDetails"), nullptr);
    AddText(target, "Organisation", "HMRC");
    xmlNode* routing = xmlNewChild(govtalk, nullptr, X("ChannelRouting"), nullptr);
    xmlNode* channel = xmlNewChild(routing, nullptr, X("Channel"), nullptr);
    AddText(channel, "URI", channel_uri_.empty() ? "0000" : channel_uri_);
    AddText(channel, "Product", "ctax");
    AddText(channel, "Version", kElectronicReturnChannelVersion);
    if (IsDateTime(timestamp_)) AddText(routing, "Timestamp", timestamp_);
    xmlNode* body = xmlNewChild(message, nullptr, X("Body"), nullptr);

    xmlNode* envelope = xmlNewChild(body, nullptr, X("IRenvelope"), nullptr);
    if (!earlier_return_) xmlSetNs(envelope, xmlNewNs(envelope, X(kReturnNamespace), nullptr));
    xmlNode* irheader = xmlNewChild(envelope, nullptr, X("IRheader"), nullptr);
    xmlNode* irkeys = xmlNewChild(irheader, nullptr, X("Keys"), nullptr);
    xmlNewProp(AddText(irkeys, "Key", reference), X("Type"), X("UTR"));
    AddText(irheader, "PeriodEnd", periodEnd);
    AddText(irheader, "DefaultCurrency", "GBP");
    xmlNewProp(AddText(irheader, "IRmark", ""), X("Type"), X("generic"));
    AddText(irheader, "Sender", "Company");
    if (earlier_return_) {
        xmlNode* ret = xmlNewChild(envelope, nullptr, X("CompanyTaxReturn"), nullptr);
        for (const auto& [parent, elements] : earlier) {
            xmlNode* group = xmlNewChild(ret, nullptr, X(parent), nullptr);
            for (const auto& [element, value] : elements) AddText(group, element.c_str(), value);
        }
    } else {
        AppendNode(envelope, root);
        if (!attachments_.empty() && !EmbedAttachments(xmlGetLastChild(envelope))) return false;
    }

    // The IRmark is worked out from the message as written, then put in its place (outside what it covers).
    const std::string unmarked = Serialise(doc);
    std::string irmark;
    std::string error;
    if (!electronicreturn::ComputeIRmark(unmarked, &irmark, &error)) {
        last_error_ = "the IRmark could not be worked out: " + error;
        return false;
    }
    for (xmlNode* c = irheader->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, X("IRmark"))) xmlNodeSetContent(c, X(irmark));
    *xml = Serialise(doc);
    return true;
}

bool CElectronicTaxReturnDataAccess::EmbedAttachments(xmlNode* ret) {
    struct File {
        const AttachmentRecord* record;
        std::string name;
        std::string bytes;
    };
    std::vector<File> files;
    for (const AttachmentRecord& a : attachments_) {
        File f{&a, fs::path(a.path).filename().string(), {}};
        // A name the return cannot carry is refused, not changed: the tax authority reads it as given.
        if (f.name.empty() || f.name.find_first_of("$#~|/\\:*\"<>") != std::string::npos ||
            f.name.find("\xC2\xA3") != std::string::npos || f.name.find("\xE2\x82\xAC") != std::string::npos ||
            xmlCheckUTF8(X(f.name)) == 0) {
            last_error_ = "the attachment " + a.path + " has a name the return cannot carry";
            return false;
        }
        if (a.format == 1 && a.kind != 1 && a.kind != 2) {
            last_error_ = "the attachment " + a.path + " is iXBRL but neither the accounts nor the computation";
            return false;
        }
        if (a.format == 1 && XbrlDeclaresEntities(a.path)) {
            last_error_ = "the attachment " + a.path + " declares entities in its DOCTYPE: a document with entity "
                          "declarations is not attached to a return";
            return false;
        }
        std::ifstream in(a.path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in || in.bad()) {
            last_error_ = "the attachment " + a.path + " cannot be read";
            return false;
        }
        f.bytes = bytes.str();
        if (f.bytes.empty()) {
            last_error_ = "the attachment " + a.path + " is empty";
            return false;
        }
        files.push_back(std::move(f));
    }
    xmlNode* attached = xmlNewChild(ret, nullptr, X("AttachedFiles"), nullptr);
    xmlNode* submission = nullptr;
    // The XBRL submission holds the computation first, then the accounts.
    for (const std::int32_t kind : {1, 2}) {
        xmlNode* instance = nullptr;
        for (const File& f : files) {
            if (f.record->format != 1 || f.record->kind != kind) continue;
            if (submission == nullptr) submission = xmlNewChild(attached, nullptr, X("XBRLsubmission"), nullptr);
            if (instance == nullptr) {
                xmlNode* details = xmlNewChild(submission, nullptr, X(kind == 1 ? "Computation" : "Accounts"), nullptr);
                instance = xmlNewChild(details, nullptr, X("Instance"), nullptr);
            }
            xmlNode* document =
                xmlNewTextChild(instance, nullptr, X("EncodedInlineXBRLDocument"), X(electronicreturn::Base64(f.bytes)));
            xmlNewProp(document, X("Filename"), X(f.name));
        }
    }
    for (const File& f : files) {
        if (f.record->format == 1) continue;
        xmlNode* pdf = xmlNewTextChild(attached, nullptr, X("Attachment"), X(electronicreturn::Base64(f.bytes)));
        xmlNewProp(pdf, X("Filename"), X(f.name));
        xmlNewProp(pdf, X("Format"), X("pdf"));
        xmlNewProp(pdf, X("Size"), X(std::to_string(f.bytes.size())));
        xmlNewProp(pdf, X("Type"), X(f.record->kind == 2 ? "accounts" : f.record->kind == 1 ? "computations" : "other"));
    }
    return true;
}

bool CElectronicTaxReturnDataAccess::WriteReturn(const std::string& folder, const std::string& name,
                                                 const std::string& stylesheet, std::string& irmark,
                                                 std::string& xml) {
    calls_.push_back("WriteReturn " + fs::path(stylesheet).filename().string());
    last_error_.clear();
    log_.clear();
    irmark.clear();
    xml.clear();
    std::string message;
    if (!BuildMessage(&message)) return false;
    // The stylesheet is named in the file so that a browser shows the return through it.
    const std::string sheet = fs::path(stylesheet).filename().string();
    if (!sheet.empty()) {
        const std::size_t end = message.find("?>");
        if (end != std::string::npos)
            message.insert(end + 2, "\n<?xml-stylesheet type=\"text/xsl\" href=\"" + sheet + "\"?>");
    }
    std::string error;
    if (!electronicreturn::ComputeIRmark(message, &irmark, &error)) {
        last_error_ = error;
        return false;
    }
    std::error_code ec;
    const fs::path file = fs::path(folder) / (name + ".xml");
    fs::create_directories(folder, ec);
    // Written whole beside its place, with the mode of a file the program makes (its owner's alone, or the group's
    // in a shared folder), then put there: a write that fails leaves no file under the return's name, and nothing is
    // written through a link planted in the data folder.
    if (!kq::WriteFileWhole(file.string(), message, true)) {
        last_error_ = "the return could not be written: " + kq::WriteFailure(file.string(), errno);
        irmark.clear();
        return false;
    }
    if (!sheet.empty() && fs::is_regular_file(stylesheet, ec)) {
        const fs::path copy = fs::path(folder) / sheet;
        std::ifstream in(stylesheet, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in || in.bad())
            log_.push_back("the stylesheet could not be copied beside the return: " + stylesheet + " cannot be read");
        else if (!kq::WriteFileWhole(copy.string(), text.str()))
            log_.push_back("the stylesheet could not be copied beside the return: " +
                           kq::WriteFailure(copy.string(), errno));
    }
    xml = message;
    return true;
}

void CElectronicTaxReturnDataAccess::DeleteReturn(const std::string& folder, const std::string& fileName) {
    calls_.push_back("DeleteReturn");
    std::string file = fileName;
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".xml") != 0) file += ".xml";
    std::error_code ec;
    fs::remove(fs::path(folder) / file, ec);  // a file already gone is what was asked for
}
