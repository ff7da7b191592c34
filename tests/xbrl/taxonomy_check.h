#pragma once
// The check every tagged document of the tests goes through: it parses with libxml2's XML parser (no HTML
// recovery), its root is `html` in the XHTML namespace, it names a computation taxonomy in its schemaRef, and every
// fact name (ix:nonFraction, ix:nonNumeric), every dimension and every explicit member of its contexts is an
// element of that taxonomy's published lists (the computation list, with the detailed profit-and-loss and FRC core
// lists it imports) or a name that a newer taxonomy version adds and a section of the tagged computation uses. It also
// fails a document that states a concept twice in one context (and tuple) with different values, which HMRC's
// validation refuses, and a fact of a published computation element in a context of the other period type (an
// instant element over a period, or a duration element at a date).
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "non_dimensional_names.h"

namespace ctaxtest {

// Names of newer computation taxonomies than the published list held here, each with the section that uses it.
struct LaterTaxonomyName {
    const char* name;
    const char* usedBy;
};
inline const std::vector<LaterTaxonomyName>& LaterTaxonomyNames() {
    static const std::vector<LaterTaxonomyName> names{
        {"ControlledForeignCompaniesChargeableProfits", "controlled foreign companies section"},
        {"ControlledForeignCompaniesTaxChargeable", "controlled foreign companies section"},
        {"ControlledForeignCompaniesNameOfCFC", "controlled foreign companies section"},
        {"DeductionAllowance", "losses deduction allowance section"},
        {"ChargesPaid", "charges paid section"},
        {"ControlledForeignCompaniesChapter9Claim", "controlled foreign companies section"},
        {"ControlledForeignCompaniesEntityLevelExemption", "controlled foreign companies section"},
        {"ControlledForeignCompaniesQLRProfits", "controlled foreign companies section"},
        {"NumberOfAssociatedCompaniesInFY1", "corporation tax chargeable section"},
        {"NumberOfAssociatedCompaniesInFY2", "corporation tax chargeable section"},
        {"LossesOnIntangibleFixedAssets", "deductions and reliefs section"},
        {"UKPropertyBusinessScheduleALossesUnderSection392AICTA", "deductions and reliefs section"},
        {"TradingLossesBroughtForwardSetAgainstTotalProfits", "deductions from non-trading profits section"},
        {"LoanRelationshipsNon-tradeDeficitsBroughtForwardSetAgainstNon-tradingProfits", "deficits on non-trading loan relationships section"},
        {"LoanRelationshipsNon-tradeDeficitsBroughtForwardSetAgainstTotalProfits", "deficits on non-trading loan relationships section"},
        {"LoanRelationshipsPost-lossReformNon-tradeLoanRelationshipDeficit", "deficits on non-trading loan relationships section"},
        {"LoanRelationshipsPre-lossReformNon-tradeLoanRelationshipDeficit", "deficits on non-trading loan relationships section"},
        {"ExcessChargesSurrendered", "group relief sections"},
        {"GroupReliefForCarriedForwardLossesTotalSurrendered", "group relief sections"},
        {"Non-tradingDeficitCarriedForwardTotalSurrendered", "group relief sections"},
        {"Non-tradingLossesOnIntangibleFixedAssetsCarriedForwardTotalSurrendered", "group relief sections"},
        {"IntangibleFixedAssetsPost-lossReformNon-tradingLossesOnIntangibleFixedAssets", "losses on intangible fixed assets section"},
        {"IntangibleFixedAssetsPre-lossReformNon-tradingLossesOnIntangibleFixedAssets", "losses on intangible fixed assets section"},
        {"BroughtForwardReliefsAllocatedToPre-lossReformProfits", "losses deduction allowance section"},
        {"GroupDeductionAllowance", "losses deduction allowance section"},
        {"InYearReliefsAllocatedToChargeableGains", "losses deduction allowance section"},
        {"InYearReliefsAllocatedToNon-tradingProfits", "losses deduction allowance section"},
        {"InYearReliefsAllocatedToTradingProfits", "losses deduction allowance section"},
        {"ModifiedProfit", "losses deduction allowance section"},
        {"ProfitsThatCanBeCoveredByBroughtForwardLosses", "losses deduction allowance section"},
        {"RelevantProfits", "losses deduction allowance section"},
        {"ExcessManagementExpensesCarriedForwardSurrendered", "management expenses section"},
        {"IncomeWithinScheduleDCaseVI", "other income section"},
        {"ExcessUKPropertyBusinessLossesCarriedForwardSurrendered", "property losses section"},
        {"StructuresAndBuildingsAllowanceDateBroughtIntoUse", "structures and buildings allowance section"},
        {"StructuresAndBuildingsAllowanceDateOfAcquisition", "structures and buildings allowance section"},
        {"StructuresAndBuildingsAllowanceDescriptionOfAsset", "structures and buildings allowance section"},
        {"StructuresAndBuildingsAllowanceExpenditureIncurredInChargeablePeriod", "structures and buildings allowance section"},
        {"StructuresAndBuildingsAllowanceNotionalWritingDownAllowances", "structures and buildings allowance section"},
        {"StructuresAndBuildingsAllowanceWritingDownAllowances", "structures and buildings allowance section"},
        {"StructuresAndBuildingsAllowanceWrittenDownValueBroughtForwardCarriedForward", "structures and buildings allowance section"},
        {"AnnuitiesAnnualPaymentsAndDiscounts", "summary section"},
        {"GroupReliefClaimedForCarriedForwardLosses", "summary section"},
        {"IncomeFromUKLandAndBuildings", "summary section"},
        {"MuseumsAndGalleriesMainRateTaxCreditsPayable", "summary section"},
        {"MuseumsAndGalleriesTouringTaxCreditsPayable", "summary section"},
        {"NetTradingAndProfessionalProfits", "summary section"},
        {"OrchestraTaxCreditsPayable", "summary section"},
        {"OverseasIncomeGrossIncome", "summary section"},
        {"TaxPayableUnderS501AICTA", "summary section"},
        {"TaxPayableUnderSection419ICTA1988", "summary section"},
        {"TotalS747TaxPayable", "summary section"},
        {"CVSInvestmentRelief", "reliefs and deductions in terms of tax section"},
        {"AdjustmentsCaseVExpensesPerAccounts", "trade profit (loss) section"},
        {"AdjustmentsCaseVIProfitOrLossPerAccounts", "trade profit (loss) section"},
        {"AdjustmentsCaseVProfitOrLossPerAccounts", "trade profit (loss) section"},
        {"AdjustmentsCaseVReceiptsPerAccounts", "trade profit (loss) section"},
        {"AdjustmentsExemptDividendsOrDistributionsPerAccounts", "trade profit (loss) section"},
        {"AdjustmentsFrankedInvestmentIncomePerAccount", "trade profit (loss) section"},
        {"AdjustmentsFurnishingsReplacement", "trade profit (loss) section"},
        {"LossArisingInPeriod", "trade profit (loss) section"},
        {"ScheduleDCaseIAdjustedProfitOfThisPeriod", "trade profit (loss) section"},
        {"TradingLossesBroughtForwardAmountUsedAgainstTotalProfits", "trading losses section"},
        {"TradingLossesBroughtForwardAmountUsedAgainstTradingProfits", "trading losses section"},
        {"TradingLossesCarriedForwardSurrendered", "trading losses section"},
        {"LossReformDimension", "loss-reform and source members of the contexts"},
        {"Pre-lossReform", "loss-reform and source members of the contexts"},
        {"Post-lossReform", "loss-reform and source members of the contexts"},
        {"SourceDimension", "loss-reform and source members of the contexts"},
        {"SourceTrade", "loss-reform and source members of the contexts"},
        {"SourceNon-trade", "loss-reform and source members of the contexts"},
        {"SourceChargeableGain", "loss-reform and source members of the contexts"},
        {"Non-residentDirectDisposalOfUKLand", "asset types of the chargeable gains contexts"},
        {"Non-residentIndirectDisposalOfUKLand", "asset types of the chargeable gains contexts"},
        {"ControlledForeignEntityDimension", "controlled foreign companies contexts"},
        {"CountryDimension", "controlled foreign companies contexts"},
        {"StructureAndBuildingDimension", "structures and buildings allowance contexts"},
    };
    return names;
}

// The folder of the published element lists the project holds.
inline std::filesystem::path TaxonomyListFolder() {
    const char* source = std::getenv("CTAX_TEST_SOURCE_DIR");
    const std::filesystem::path root = source != nullptr ? source : CTAX_TAXONOMY_SOURCE_DIR;
    return root / "data" / "hmrc" / "taxonomy";
}

// The first column of a list file, comment lines left out; empty when the file cannot be read.
inline std::set<std::string> ReadElementNames(const std::filesystem::path& file) {
    std::set<std::string> names;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        names.insert(line.substr(0, line.find('\t')));
    }
    return names;
}

// The value a fact states: a number with its sign and scale applied (the separators of its format left out, a dash
// nil) and the decimals it is stated to; a text with its spaces trimmed.
struct FactValue {
    bool number = false;
    double amount = 0;
    int decimals = 0;  // INF as a large number
    std::string text;
};

struct TaxonomyCheckResult {
    bool ok = true;
    std::string schema;               // the schemaRef's href
    int facts = 0;                    // facts checked
    int dimensions = 0;               // explicit and typed members of the contexts
    std::vector<std::string> faults;  // what failed
    // Each fact's value by its name, context and tuple, and the facts that state a concept again with another
    // value in the same context (HMRC's validation refuses them: each is also among the faults).
    std::map<std::string, FactValue> values;
    std::vector<std::string> duplicates;
};

namespace detail {

struct Lists {
    std::set<std::string> computation;
    std::set<std::string> profitAndLoss;
    std::set<std::string> core;
    std::map<std::string, bool> computationInstant;  // the published computation elements: whether an instant
};

// The fourth column of a list file, "instant" or "duration", by element name.
inline std::map<std::string, bool> ReadPeriodTypes(const std::filesystem::path& file) {
    std::map<std::string, bool> types;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> columns;
        for (std::size_t at = 0;;) {
            const std::size_t tab = line.find('\t', at);
            columns.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        if (columns.size() > 3 && (columns[3] == "instant" || columns[3] == "duration"))
            types[columns[0]] = columns[3] == "instant";
    }
    return types;
}

inline const Lists& ElementLists() {
    static const Lists lists = [] {
        Lists l;
        const std::filesystem::path folder = TaxonomyListFolder();
        l.computation = ReadElementNames(folder / "ct-comp-2015-02-01-elements.tsv");
        l.computationInstant = ReadPeriodTypes(folder / "ct-comp-2015-02-01-elements.tsv");
        for (const LaterTaxonomyName& n : LaterTaxonomyNames()) l.computation.insert(n.name);
        l.profitAndLoss = ReadElementNames(folder / "dpl-2013-10-01-elements.tsv");
        l.core = ReadElementNames(folder / "frc-core-2014-09-01-elements.tsv");
        return l;
    }();
    return lists;
}

inline std::string Text(const xmlChar* s) { return s != nullptr ? reinterpret_cast<const char*>(s) : std::string(); }

inline std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string out = Text(v);
    xmlFree(v);
    return out;
}

inline std::string Content(xmlNode* node) {
    xmlChar* v = xmlNodeGetContent(node);
    std::string out = Text(v);
    xmlFree(v);
    return out;
}

// Checks a QName against the list of its namespace.
inline void CheckName(xmlDoc* doc, xmlNode* at, const std::string& qname, const std::string& what,
                      TaxonomyCheckResult* r) {
    const auto colon = qname.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : qname.substr(0, colon);
    const std::string local = colon == std::string::npos ? qname : qname.substr(colon + 1);
    xmlNs* ns = xmlSearchNs(doc, at, prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
    const std::string uri = ns != nullptr ? Text(ns->href) : std::string();
    const Lists& lists = ElementLists();
    const std::set<std::string>* list = nullptr;
    constexpr const char* kNonDimensionalPath = "/CT/Comp";
    if (uri.size() >= std::strlen(kNonDimensionalPath) &&
        uri.compare(uri.size() - std::strlen(kNonDimensionalPath), std::string::npos, kNonDimensionalPath) == 0)
        list = &NonDimensionalTaxonomyNames();
    else if (uri.find("/ct/comp/") != std::string::npos || uri.find("ct-comp") != std::string::npos) list = &lists.computation;
    else if (uri.find("dpl") != std::string::npos) list = &lists.profitAndLoss;
    else if (uri.find("fr/core") != std::string::npos || uri.find("frc") != std::string::npos) list = &lists.core;
    if (list == nullptr) {
        r->ok = false;
        r->faults.push_back(what + " " + qname + ": its namespace \"" + uri + "\" is not a taxonomy of the computation");
    } else if (list->count(local) == 0) {
        r->ok = false;
        r->faults.push_back(what + " " + qname + " is not an element of its taxonomy");
    }
}

inline bool Is(xmlNode* node, const char* uri, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->ns != nullptr && Text(node->ns->href) == uri &&
           Text(node->name) == name;
}

inline FactValue ValueOf(xmlNode* n, bool number) {
    FactValue v;
    v.number = number;
    std::string content = Content(n);
    if (!number) {
        content.erase(0, content.find_first_not_of(" \t\n"));
        content.erase(content.find_last_not_of(" \t\n") + 1);
        v.text = content;
        return v;
    }
    const std::string format = Attribute(n, "format");
    const char decimal = format.find("numdotcomma") != std::string::npos || format.find("numcommadecimal") != std::string::npos ||
                                 format.find("numspacecomma") != std::string::npos
                             ? ','
                             : '.';
    std::string plain;
    for (char c : content)
        if (c >= '0' && c <= '9') plain += c;
        else if (c == decimal) plain += '.';
    v.amount = plain.empty() ? 0 : std::strtod(plain.c_str(), nullptr);
    const std::string scale = Attribute(n, "scale");
    if (!scale.empty()) v.amount *= std::pow(10.0, std::atoi(scale.c_str()));
    if (Attribute(n, "sign") == "-") v.amount = -v.amount;
    const std::string decimals = Attribute(n, "decimals");
    v.decimals = decimals == "INF" || decimals.empty() ? 100 : std::atoi(decimals.c_str());
    return v;
}

// Two facts of one concept agree when their texts are the same, or their amounts are the same once rounded to the
// fewer decimals either states (as XBRL's consistency of duplicate facts has it).
inline bool Agree(const FactValue& a, const FactValue& b) {
    if (a.number != b.number) return false;
    if (!a.number) return a.text == b.text;
    const int decimals = std::min(std::min(a.decimals, b.decimals), 6);
    const double unit = std::pow(10.0, decimals);
    return std::llround(a.amount * unit) == std::llround(b.amount * unit);
}

inline std::string Shown(const FactValue& v) {
    if (!v.number) return "\"" + v.text + "\"";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v.amount);
    return text;
}

inline void CheckDuplicate(xmlNode* n, bool number, TaxonomyCheckResult* r) {
    const std::string name = Attribute(n, "name");
    const std::string key = name + " in context \"" + Attribute(n, "contextRef") + "\"" +
                            (Attribute(n, "tupleRef").empty() ? "" : " tuple \"" + Attribute(n, "tupleRef") + "\" " +
                                                                         Attribute(n, "order"));
    const FactValue value = ValueOf(n, number);
    const auto [at, first] = r->values.emplace(key, value);
    if (!first && !Agree(at->second, value)) {
        r->duplicates.push_back("duplicate facts of different values: " + key + " (" + Shown(at->second) + " and " +
                                Shown(value) + ")");
        r->ok = false;
        r->faults.push_back(r->duplicates.back());
    }
}

// Each context of the document by its id: whether its period is an instant.
inline void CollectContexts(xmlNode* node, std::map<std::string, bool>* instants) {
    constexpr const char* kInstance = "http://www.xbrl.org/2003/instance";
    for (xmlNode* n = node; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (Is(n, kInstance, "context")) {
            bool instant = false;
            for (xmlNode* c = n->children; c != nullptr; c = c->next)
                if (Is(c, kInstance, "period"))
                    for (xmlNode* p = c->children; p != nullptr; p = p->next) instant = instant || Is(p, kInstance, "instant");
            (*instants)[Attribute(n, "id")] = instant;
        }
        CollectContexts(n->children, instants);
    }
}

// A fact of a published computation element stands in a context of the element's period type: an instant (a
// written-down value, a balance) at a date, a duration over a period.
inline void CheckPeriodType(xmlDoc* doc, xmlNode* n, const std::map<std::string, bool>& instants,
                            TaxonomyCheckResult* r) {
    const std::string qname = Attribute(n, "name");
    const auto colon = qname.find(':');
    const std::string prefix = colon == std::string::npos ? std::string() : qname.substr(0, colon);
    xmlNs* ns = xmlSearchNs(doc, n, prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.c_str()));
    const std::string uri = ns != nullptr ? Text(ns->href) : std::string();
    if (uri.find("/ct/comp/") == std::string::npos && uri.find("ct-comp") == std::string::npos) return;
    const auto type = ElementLists().computationInstant.find(qname.substr(colon + 1));
    const auto context = instants.find(Attribute(n, "contextRef"));
    if (type == ElementLists().computationInstant.end() || context == instants.end()) return;
    if (type->second != context->second) {
        r->ok = false;
        r->faults.push_back("fact " + qname + " is " + (type->second ? "an instant" : "a duration") +
                            " but its context \"" + context->first + "\" is " +
                            (context->second ? "an instant" : "a duration"));
    }
}

inline void Walk(xmlDoc* doc, xmlNode* node, TaxonomyCheckResult* r, const std::map<std::string, bool>& instants) {
    for (xmlNode* n = node; n != nullptr; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        constexpr const char* kIx = "http://www.xbrl.org/2008/inlineXBRL";
        constexpr const char* kDimensions = "http://xbrl.org/2006/xbrldi";
        if (Is(n, kIx, "nonFraction") || Is(n, kIx, "nonNumeric")) {
            ++r->facts;
            CheckName(doc, n, Attribute(n, "name"), "fact", r);
            CheckPeriodType(doc, n, instants, r);
            CheckDuplicate(n, Is(n, kIx, "nonFraction"), r);
        } else if (Is(n, "http://www.xbrl.org/2003/linkbase", "schemaRef")) {
            xmlChar* href = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("href"),
                                         reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink"));
            r->schema = Text(href);
            xmlFree(href);
        } else if (Is(n, kDimensions, "explicitMember")) {
            ++r->dimensions;
            CheckName(doc, n, Attribute(n, "dimension"), "dimension", r);
            std::string member = Content(n);
            member.erase(0, member.find_first_not_of(" \t\n"));
            member.erase(member.find_last_not_of(" \t\n") + 1);
            CheckName(doc, n, member, "member", r);
        } else if (Is(n, kDimensions, "typedMember")) {
            ++r->dimensions;
            CheckName(doc, n, Attribute(n, "dimension"), "dimension", r);
        }
        Walk(doc, n->children, r, instants);
    }
}

}  // namespace detail

inline TaxonomyCheckResult CheckTaggedDocument(const std::string& document) {
    TaxonomyCheckResult r;
    if (detail::ElementLists().computation.size() <= LaterTaxonomyNames().size()) {
        r.ok = false;
        r.faults.push_back("the published element lists are not in " + TaxonomyListFolder().string());
        return r;
    }
    xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "tagged.xhtml", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) {
        r.ok = false;
        r.faults.push_back("the document is not well-formed XML");
        return r;
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || !detail::Is(root, "http://www.w3.org/1999/xhtml", "html")) {
        r.ok = false;
        r.faults.push_back("the root is not html in the XHTML namespace");
    } else {
        std::map<std::string, bool> instants;
        detail::CollectContexts(root, &instants);
        detail::Walk(doc, root, &r, instants);
        if (r.schema.find("/schemas/ct/comp/") == std::string::npos) {
            r.ok = false;
            r.faults.push_back("the schemaRef \"" + r.schema + "\" names no computation taxonomy");
        }
        if (r.schema.find("/ct-2013-07-21.xsd") != std::string::npos && r.dimensions > 0) {
            r.ok = false;
            r.faults.push_back("the non-dimensional taxonomy's document has contexts with dimensions");
        }
    }
    xmlFreeDoc(doc);
    return r;
}

// The names, of those given, that are neither in the published computation list nor among the newer taxonomies'
// names above, each as "name" in quotes.
inline std::vector<std::string> NamesOutsideTheTaxonomy(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names)
        if (detail::ElementLists().computation.count(n) == 0) out.push_back("\"" + n + "\"");
    return out;
}

inline std::string Describe(const TaxonomyCheckResult& r) {
    std::string out;
    for (const std::string& f : r.faults) out += f + "\n";
    return out;
}

}  // namespace ctaxtest
