#include "Practice.h"

#include "ForkedWorkers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/boundedread.h"
#include "base/shown.h"
#include "bustax/validation.h"

#include "base/datafolder.h"
#include "base/registry.h"
#include "btba/btba010.h"
#include "btba/StructureRules.h"
#include "bustaxaccounts/BT2021DataAccess.h"
#include "bustaxaccounts/AccountsExpenseTotals.h"
#include "busobjects/CapitalAllowancesCalculation.h"
#include "busobjects/CorpLoan.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/Declaration.h"
#include "busobjects/GroupReliefClaim.h"
#include "busobjects/PeriodData.h"
#include "bustax/assetfiles.h"
#include "bustax/clientindex.h"
#include "bustax/paths.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxaccounts/ChartDatabase.h"
#include "bustaxaccounts/PostingCodes.h"
#include "capassets/CGTDevuCalculation.h"
#include "companyinfo/CompanyDetails.h"
#include "ctax/compute.h"
#include "ctax/session.h"
#include "ctax/grouprelief.h"
#include "ctax/transactions.h"
#include "electronicreturn/Credentials.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "busobjects/MultipleTradeUITF40Allocation.h"
#include "busobjects/UITF40Adjustment.h"
#include "ncd/NCDAccountPeriod.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "practice/addressbook.h"
#include "practice/agent.h"
#include "practice/bankdetails.h"
#include "practice/paeh080.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"
#include "recordstore/knownlengths.h"
#include "taxdata/BusinessObjects.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/TaxRateTable.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/PeriodIndex.h"
#include "taxdata/PeriodPools.h"
#include "taxdata/daynumber.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"

namespace host {

namespace {

using nlohmann::json;
constexpr const char* kSource = "ctax";

// The tax account groups a chart account may belong to.
const std::set<int> kGroups = {300, 301, 303, 304, 305, 306, 310, 311, 312, 313, 314, 315, 316, 317, 319, 320};
// The data folder's own record files.
const char* const kDataFiles[] = {"dvar1350.kql",  taxdata::periodindex::kFileName, taxdata::clientdetails::kFileName,
                                  taxdata::periodpools::kFileName, "dvar1205.kql", "dvar1000.kql", "dvar3000.kql",
                                  "dvar1325.kql",  "dvar3101.kql", "dvar1460.kql", kClientTransactionsFile,
                                  "DVAR1005.KQL",  "dvar1201.kql", "dvar1008.kql", "dvar1009.kql", "dvar1001.kql",
                                  "dvar1003.kql",  "dvar0503.kql"};

// The largest amount a practice file may give, either way: beyond it a figure is a keying slip, and the
// computation's sums would lose their pennies.
constexpr double kMaxAmount = 1e13;
const char* const kMaxAmountText = "10000000000000";

// A path inside the file as it is printed: a control character of a misspelt key is shown escaped.
std::string Printable(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t bytes = kq::ControlCharacterBytes(text, i);
        if (bytes == 0) {
            out += text[i++];
            continue;
        }
        // A C1 character (two bytes) is written by its code point, as a C0 one.
        const unsigned char ch = static_cast<unsigned char>(text[i + bytes - 1]);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
        out += escaped;
        i += bytes;
    }
    return out;
}

struct Check {
    std::string file;
    std::string error;
    bool Fail(const std::string& path, const std::string& reason) {
        if (error.empty()) error = file + ": " + Printable(path) + ": " + reason;
        return false;
    }
};

// The characters of a UTF-8 text (the JSON reader has already refused ill-formed UTF-8).
size_t Utf8Length(const std::string& text) {
    size_t n = 0;
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}

// A key of the file as a path names it: a key longer than a message quotes is cut (kq::Quoted); a shorter one is
// kept as it is, its control characters escaped where the path is printed.
std::string KeyOf(const std::string& key) {
    return Utf8Length(key) <= kq::kQuotedCharacters ? key : kq::Quoted(key);
}

// A text of at most `maxChars` characters whose UTF-8 fits the `maxBytes` bytes of its record field: a text is never
// cut, least of all in the middle of a character. A NUL would end the text early in the record, so it is refused.
bool CheckText(Check& c, const std::string& path, const std::string& text, size_t maxChars, size_t maxBytes) {
    if (text.find('\0') != std::string::npos) return c.Fail(path, "must not hold a NUL character");
    // A control character would reach a terminal or a printed form as it is: a name could rewrite the screen.
    if (const std::size_t at = kq::FindControlCharacter(text); at != std::string::npos)
        return c.Fail(path, kq::ControlCharacterReason(text, at));
    if (Utf8Length(text) > maxChars)
        return c.Fail(path, "is longer than " + std::to_string(maxChars) + " characters");
    if (text.size() > maxBytes)
        return c.Fail(path, "takes " + std::to_string(text.size()) + " bytes in UTF-8, more than the " +
                                std::to_string(maxBytes) + " its record holds (a letter such as \u00e9 takes two)");
    return true;
}

bool Text(Check& c, const json& o, const std::string& path, const char* name, std::string* out, bool required,
          size_t maxChars) {
    const auto it = o.find(name);
    if (it == o.end()) return required ? c.Fail(path, std::string("missing field \"") + name + "\"") : true;
    if (!it->is_string()) return c.Fail(path + "." + name, "must be a text");
    *out = it->get<std::string>();
    if (required && out->empty()) return c.Fail(path + "." + name, "must not be empty");
    return CheckText(c, path + "." + name, *out, maxChars, maxChars);
}

bool Date(Check& c, const json& o, const std::string& path, const char* name, long* out, bool required) {
    const auto it = o.find(name);
    if (it == o.end()) return required ? c.Fail(path, std::string("missing field \"") + name + "\"") : true;
    if (!it->is_string() || !ParseIsoDate(it->get<std::string>(), out))
        return c.Fail(path + "." + name, "not a date (YYYY-MM-DD)");
    return true;
}

bool Integer(Check& c, const json& o, const std::string& path, const char* name, long long* out, bool required,
             long long lo, long long hi) {
    const auto it = o.find(name);
    if (it == o.end()) return required ? c.Fail(path, std::string("missing field \"") + name + "\"") : true;
    if (!it->is_number_integer()) return c.Fail(path + "." + name, "must be a whole number");
    *out = it->get<long long>();
    if (*out < lo || *out > hi)
        return c.Fail(path + "." + name, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return true;
}

bool Amount(Check& c, const json& o, const std::string& path, const char* name, double* out) {
    const auto it = o.find(name);
    if (it == o.end()) return c.Fail(path, std::string("missing field \"") + name + "\"");
    if (!it->is_number()) return c.Fail(path + "." + name, "must be an amount");
    const double value = it->get<double>();
    if (!std::isfinite(value) || std::fabs(value) > kMaxAmount)
        return c.Fail(path + "." + name, std::string("must be an amount from -") + kMaxAmountText + " to " +
                                             kMaxAmountText);
    *out = value;
    return true;
}

// An optional amount of 0 or more; *present says whether it was given.
bool OptionalAmount(Check& c, const json& o, const std::string& path, const char* name, double* out,
                    bool* present) {
    const auto it = o.find(name);
    if (it == o.end()) return true;
    if (!it->is_number()) return c.Fail(path + "." + name, "must be an amount");
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < 0) return c.Fail(path + "." + name, "must not be negative");
    if (value > kMaxAmount) return c.Fail(path + "." + name, std::string("must not be more than ") + kMaxAmountText);
    *out = value;
    if (present != nullptr) *present = true;
    return true;
}

// Refuses a field the object may not have: a misspelt figure would otherwise be dropped without a word.
bool OnlyFields(Check& c, const json& o, const std::string& path, std::initializer_list<const char*> names) {
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool known = false;
        for (const char* name : names) known = known || it.key() == name;
        if (!known) return c.Fail(path + "." + KeyOf(it.key()), "unknown field");
    }
    return true;
}

bool AllOf(const std::string& text, const char* allowed) {
    for (char ch : text)
        if (!std::isdigit(static_cast<unsigned char>(ch)) && std::strchr(allowed, ch) == nullptr) return false;
    return true;
}

// A yes/no field; `out` keeps its value when the field is missing.
bool Boolean(Check& c, const json& o, const std::string& path, const char* name, bool* out) {
    const auto it = o.find(name);
    if (it == o.end()) return true;
    if (!it->is_boolean()) return c.Fail(path + "." + name, "must be true or false");
    *out = it->get<bool>();
    return true;
}

// The declaration of a CTAP's return: who signs it (2 to 56 characters), in what capacity (2 to 40), and its
// date: a date given, left blank, or else the day the return is printed.
bool ReadDeclarationAnswers(Check& c, const json& j, const std::string& path, CtapFiguresSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path, {"name", "status", "date", "leave_date_blank"})) return false;
    CTAPDeclarationAnswers& d = out->declaration;
    if (!Text(c, j, path, "name", &d.name, true, 56) || !Text(c, j, path, "status", &d.status, true, 40)) return false;
    if (Utf8Length(d.name) < 2) return c.Fail(path + ".name", "must have at least 2 characters");
    if (Utf8Length(d.status) < 2) return c.Fail(path + ".status", "must have at least 2 characters");
    bool blank = false;
    if (!Date(c, j, path, "date", &d.date, false) || !Boolean(c, j, path, "leave_date_blank", &blank)) return false;
    if (blank && d.date != 0) return c.Fail(path + ".date", "a date cannot be given when it is left blank");
    d.date_choice = blank ? kDeclarationDateBlank : d.date != 0 ? kDeclarationDateGiven : kDeclarationDatePrinted;
    out->has_declaration = true;
    return true;
}

// What is attached to the return ("return period", "different period" or "none") and, for none, the reason: its
// position in the schema's list (accounts 1-7, computations 1-6), the text the "other" reason needs.
bool ReadAttachmentAnswer(Check& c, const json& j, const std::string& path, const char* name, const char* reasonName,
                          const char* textName, long long reasons, ReturnAttachment* attachment,
                          std::uint16_t* reason, std::string* text) {
    std::string kind = "return period";
    if (!Text(c, j, path, name, &kind, false, 20)) return false;
    if (kind == "return period") *attachment = ReturnAttachment::ReturnPeriod;
    else if (kind == "different period") *attachment = ReturnAttachment::DifferentPeriod;
    else if (kind == "none") *attachment = ReturnAttachment::None;
    else return c.Fail(path + "." + name, "must be \"return period\", \"different period\" or \"none\"");
    long long position = 0;
    if (!Integer(c, j, path, reasonName, &position, *attachment == ReturnAttachment::None, 1, reasons) ||
        !Text(c, j, path, textName, text, false, 255))
        return false;
    if (*attachment != ReturnAttachment::None && (position != 0 || !text->empty()))
        return c.Fail(path + "." + reasonName, std::string("is given only when ") + name + " is \"none\"");
    if (position == 6 && text->empty()) return c.Fail(path + "." + textName, "the reason given needs its text");
    *reason = static_cast<std::uint16_t>(position);
    return true;
}

// The Summary page of a CTAP's return.
bool ReadSummaryAnswers(Check& c, const json& j, const std::string& path, CtapFiguresSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"repayment", "estimated_figures", "more_than_one_return", "part_of_group_not_small", "accounts",
                     "no_accounts_reason", "no_accounts_reason_text", "computations", "no_computations_reason",
                     "no_computations_reason_text"}))
        return false;
    CTAPSummaryAnswers& s = out->summary;
    std::string repayment = "as computed";
    if (!Text(c, j, path, "repayment", &repayment, false, 20)) return false;
    if (repayment == "yes") s.repayment = kRepaymentClaimed;
    else if (repayment == "no") s.repayment = kRepaymentNotClaimed;
    else if (repayment == "as computed") s.repayment = kRepaymentAsComputed;
    else return c.Fail(path + ".repayment", "must be \"yes\", \"no\" or \"as computed\"");
    if (!Boolean(c, j, path, "estimated_figures", &s.estimated_figures) ||
        !Boolean(c, j, path, "more_than_one_return", &s.more_than_one_return) ||
        !Boolean(c, j, path, "part_of_group_not_small", &s.part_of_group_not_small) ||
        !ReadAttachmentAnswer(c, j, path, "accounts", "no_accounts_reason", "no_accounts_reason_text", 7, &s.accounts,
                              &s.no_accounts_reason, &s.no_accounts_reason_text) ||
        !ReadAttachmentAnswer(c, j, path, "computations", "no_computations_reason", "no_computations_reason_text", 6,
                              &s.computations, &s.no_computations_reason, &s.no_computations_reason_text))
        return false;
    out->has_summary = true;
    return true;
}

// An amount as a person reads it in a message: "1234.50".
std::string AmountText(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

// One structure or building of a CTAP's structures and buildings allowance. Its dates fall on or before the CTAP's
// end, and a disposal neither before its acquisition nor before it was brought into use; proceeds come with a
// disposal. The trade is checked against the company's trades once they are read.
bool ReadStructure(Check& c, const json& j, const std::string& path, long ctapEnd,
                   StructuresAndBuildingsDetailsWrapper* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"description", "trade", "acquired", "brought_into_use", "disposed", "qualifying_expenditure",
                     "wdv_brought_forward", "writing_down_allowance", "notional_writing_down_allowance",
                     "wdv_carried_forward", "disposal_proceeds"}))
        return false;
    long long trade = 0;
    long acquired = 0, inUse = 0, disposed = 0;
    if (!Text(c, j, path, "description", &out->description, true, kStructuresAndBuildingsDescriptionBytes) ||
        !Integer(c, j, path, "trade", &trade, false, 0, 9999) || !Date(c, j, path, "acquired", &acquired, false) ||
        !Date(c, j, path, "brought_into_use", &inUse, false) || !Date(c, j, path, "disposed", &disposed, false))
        return false;
    const struct {
        const char* name;
        long day;
    } dates[] = {{"acquired", acquired}, {"brought_into_use", inUse}, {"disposed", disposed}};
    for (const auto& d : dates)
        if (d.day > ctapEnd)
            return c.Fail(path + "." + d.name, "falls after the CTAP's end (" + IsoDate(ctapEnd) + ")");
    if (disposed != 0 && disposed < acquired)
        return c.Fail(path + ".disposed", "falls before the structure was acquired (" + IsoDate(acquired) + ")");
    if (disposed != 0 && disposed < inUse)
        return c.Fail(path + ".disposed", "falls before the structure was brought into use (" + IsoDate(inUse) + ")");
    const struct {
        const char* name;
        double* value;
    } amounts[] = {{"qualifying_expenditure", &out->qualifying_expenditure},
                   {"wdv_brought_forward", &out->wdv_brought_forward},
                   {"writing_down_allowance", &out->writing_down_allowance},
                   {"notional_writing_down_allowance", &out->notional_writing_down_allowance},
                   {"wdv_carried_forward", &out->wdv_carried_forward},
                   {"disposal_proceeds", &out->disposal_proceeds}};
    for (const auto& a : amounts)
        if (!OptionalAmount(c, j, path, a.name, a.value, nullptr)) return false;
    if (j.contains("disposal_proceeds") && disposed == 0)
        return c.Fail(path + ".disposal_proceeds", "needs the date the structure was disposed of");
    // An allowance is a part of the qualifying expenditure (3% a year, 2% before April 2020): never more than it.
    if (out->writing_down_allowance > 0 && !(out->qualifying_expenditure > 0))
        return c.Fail(path + ".writing_down_allowance",
                      "needs the structure's qualifying_expenditure (\"" + kq::Quoted(out->description) + "\")");
    if (std::round(out->writing_down_allowance * 100) > std::round(out->qualifying_expenditure * 100))
        return c.Fail(path + ".writing_down_allowance",
                      "is more than the structure's qualifying_expenditure of " +
                          AmountText(out->qualifying_expenditure) + " (\"" + kq::Quoted(out->description) + "\")");
    out->trade_id = static_cast<std::uint32_t>(trade);
    out->date_of_acquisition = static_cast<std::uint32_t>(acquired);
    out->date_brought_into_use = static_cast<std::uint32_t>(inUse);
    out->date_of_disposal = static_cast<std::uint32_t>(disposed);
    // As the structures screen refuses them: a structure from before the allowance, a notional allowance above its cost.
    if (const StructureRefusal refused = RefusedStructureEntry(*out); !refused.empty())
        return c.Fail(path + "." + refused.entry, refused.cause);
    return true;
}

// One CTAP's figures of the neighbouring modules.
bool ReadCtapFigures(Check& c, const json& j, const std::string& path, long ctapEnd, CtapFiguresSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"chargeable_gains", "allowable_losses", "capital_losses_brought_forward",
                     "non_corporate_distributions", "buildings_allowances", "structures_and_buildings", "declaration",
                     "summary", "notes", "trade_buildings_allowances"}))
        return false;
    if (auto tb = j.find("trade_buildings_allowances"); tb != j.end()) {
        const std::string tp = path + ".trade_buildings_allowances";
        if (!tb->is_array()) return c.Fail(tp, "must be a list");
        for (size_t k = 0; k < tb->size(); ++k) {
            const std::string ip = tp + "[" + std::to_string(k) + "]";
            const json& t = (*tb)[k];
            if (!t.is_object()) return c.Fail(ip, "must be an object");
            BuildingsAllowanceFigures b;
            const struct {
                const char* name;
                double* value;
            } figures[] = {{"industrial_allowances", &b.industrial_allowances},
                           {"industrial_charges", &b.industrial_charges},
                           {"agricultural_allowances", &b.agricultural_allowances},
                           {"agricultural_charges", &b.agricultural_charges},
                           {"renovation_allowance", &b.renovation_allowance},
                           {"renovation_improvements", &b.renovation_improvements}};
            if (!OnlyFields(c, t, ip,
                            {"trade", "industrial_allowances", "industrial_charges", "agricultural_allowances",
                             "agricultural_charges", "renovation_allowance", "renovation_improvements"}))
                return false;
            long long trade = 0;
            if (!Integer(c, t, ip, "trade", &trade, true, 1, 9999)) return false;
            for (const auto& f : figures)
                if (!OptionalAmount(c, t, ip, f.name, f.value, nullptr)) return false;
            for (const auto& [id, unused] : out->trade_buildings)
                if (id == static_cast<std::uint32_t>(trade)) return c.Fail(ip + ".trade", "the trade is given twice");
            out->trade_buildings.emplace_back(static_cast<std::uint32_t>(trade), b);
        }
    }
    if (auto sb = j.find("structures_and_buildings"); sb != j.end()) {
        const std::string sp = path + ".structures_and_buildings";
        if (!sb->is_array()) return c.Fail(sp, "must be a list");
        for (size_t k = 0; k < sb->size(); ++k) {
            StructuresAndBuildingsDetailsWrapper structure;
            if (!ReadStructure(c, (*sb)[k], sp + "[" + std::to_string(k) + "]", ctapEnd, &structure)) return false;
            structure.building_number = static_cast<std::uint32_t>(k + 1);
            out->structures.push_back(std::move(structure));
        }
    }
    if (auto n = j.find("notes"); n != j.end()) {
        const std::string np = path + ".notes";
        if (!n->is_array()) return c.Fail(np, "must be a list of lines of text");
        // Each line takes its own bytes and one more in the note record.
        const size_t capacity = CTAPNotesCapacity();
        size_t stored = 0;
        for (size_t k = 0; k < n->size(); ++k) {
            const std::string lp = np + "[" + std::to_string(k) + "]";
            if (!(*n)[k].is_string()) return c.Fail(lp, "must be a line of text");
            const std::string line = (*n)[k].get<std::string>();
            if (!CheckText(c, lp, line, capacity, capacity)) return false;
            stored += line.size() + 1;
            if (stored > capacity)
                return c.Fail(lp, "the notes run past the " + std::to_string(capacity) + " bytes their record holds");
            out->notes.push_back(line);
        }
    }
    if (auto d = j.find("declaration"); d != j.end() && !ReadDeclarationAnswers(c, *d, path + ".declaration", out))
        return false;
    if (auto s = j.find("summary"); s != j.end() && !ReadSummaryAnswers(c, *s, path + ".summary", out))
        return false;
    if (!OptionalAmount(c, j, path, "chargeable_gains", &out->chargeable_gains, &out->has_gains) ||
        !OptionalAmount(c, j, path, "allowable_losses", &out->allowable_losses, &out->has_gains) ||
        !OptionalAmount(c, j, path, "capital_losses_brought_forward", &out->capital_losses_brought_forward,
                        &out->has_gains) ||
        !OptionalAmount(c, j, path, "non_corporate_distributions", &out->non_corporate_distributions,
                        &out->has_distributions))
        return false;
    if (auto b = j.find("buildings_allowances"); b != j.end()) {
        const std::string bp = path + ".buildings_allowances";
        if (!b->is_object()) return c.Fail(bp, "must be an object");
        const struct {
            const char* name;
            double* value;
        } figures[] = {{"industrial_allowances", &out->industrial_allowances},
                       {"industrial_charges", &out->industrial_charges},
                       {"agricultural_allowances", &out->agricultural_allowances},
                       {"agricultural_charges", &out->agricultural_charges},
                       {"renovation_allowance", &out->renovation_allowance},
                       {"renovation_improvements", &out->renovation_improvements},
                       {"structures_allowance", &out->structures_allowance},
                       {"structures_qualifying_expenditure", &out->structures_qualifying_expenditure},
                       {"industrial_wdv_brought_forward", &out->industrial_wdv_brought_forward},
                       {"industrial_wdv_carried_forward", &out->industrial_wdv_carried_forward},
                       {"agricultural_wdv_brought_forward", &out->agricultural_wdv_brought_forward},
                       {"agricultural_wdv_carried_forward", &out->agricultural_wdv_carried_forward}};
        if (!OnlyFields(c, *b, bp,
                        {"industrial_allowances", "industrial_charges", "agricultural_allowances",
                         "agricultural_charges", "renovation_allowance", "renovation_improvements",
                         "structures_allowance", "structures_qualifying_expenditure", "industrial_wdv_brought_forward",
                         "industrial_wdv_carried_forward", "agricultural_wdv_brought_forward",
                         "agricultural_wdv_carried_forward"}))
            return false;
        for (const auto& f : figures)
            if (!OptionalAmount(c, *b, bp, f.name, f.value, &out->has_buildings)) return false;
    }
    return true;
}


// A repayment window of a loan: amounts repaid and released or written off, and the date of the repayment, which
// must fall within nine months of the end of the loan's CTAP (`within`) or later than that.
bool ReadLoanRepayment(Check& c, const json& j, const std::string& path, bool within, long ctapEnd,
                       CCorpLoanRepayment* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path, {"repaid", "released", "date"})) return false;
    double repaid = 0, released = 0;
    long date = 0;
    if (!OptionalAmount(c, j, path, "repaid", &repaid, nullptr) ||
        !OptionalAmount(c, j, path, "released", &released, nullptr) || !Date(c, j, path, "date", &date, false))
        return false;
    const long limit = CorpLoanNineMonthsAfter(ctapEnd);
    if (date != 0 && within && (date <= ctapEnd || date > limit))
        return c.Fail(path + ".date", "must fall after the CTAP's end (" + IsoDate(ctapEnd) + ") and by " +
                                          IsoDate(limit));
    if (date != 0 && !within && date <= limit)
        return c.Fail(path + ".date", "must fall later than nine months after the CTAP's end (after " +
                                          IsoDate(limit) + ")");
    *out = CCorpLoanRepayment(repaid, released, date);
    return true;
}

// One loan to a participator: who it was made to, when, and its figures for the CTAP that holds that date (the
// period's first CTAP for a loan made before the period, which can only be brought forward).
bool ReadLoanToParticipator(Check& c, const json& j, const std::string& path, const std::vector<long>& ctapEnds,
                            long periodStart, LoanToParticipatorSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"name", "director", "date", "brought_forward", "advanced", "released_in_period", "within_9_months",
                     "after_9_months"}))
        return false;
    CorpLoanEntry& e = out->loan;
    if (!Text(c, j, path, "name", &e.name, true, kCorpLoanNameBytes) || !Boolean(c, j, path, "director", &e.director) ||
        !Date(c, j, path, "date", &e.date_made, true) ||
        !OptionalAmount(c, j, path, "brought_forward", &e.brought_forward, nullptr) ||
        !OptionalAmount(c, j, path, "advanced", &e.advanced, nullptr) ||
        !OptionalAmount(c, j, path, "released_in_period", &e.released_in_period, nullptr))
        return false;
    if (e.date_made > ctapEnds.back())
        return c.Fail(path + ".date", "falls after the period's end (" + IsoDate(ctapEnds.back()) + ")");
    const bool madeInPeriod = e.date_made >= periodStart;
    if (madeInPeriod && e.brought_forward != 0)
        return c.Fail(path + ".brought_forward", "a loan made in the period is not brought forward into it");
    if (!madeInPeriod && e.advanced != 0)
        return c.Fail(path + ".advanced", "a loan made before the period is brought forward, not advanced in it");
    if (!madeInPeriod && e.released_in_period != 0)
        return c.Fail(path + ".released_in_period", "only a loan made in the period is cleared within it");
    out->ctap = 1;
    while (madeInPeriod && e.date_made > ctapEnds[static_cast<size_t>(out->ctap - 1)]) ++out->ctap;
    const long ctapEnd = ctapEnds[static_cast<size_t>(out->ctap - 1)];
    if (auto w = j.find("within_9_months");
        w != j.end() && !ReadLoanRepayment(c, *w, path + ".within_9_months", true, ctapEnd, &e.within_9_months))
        return false;
    if (auto a = j.find("after_9_months");
        a != j.end() && !ReadLoanRepayment(c, *a, path + ".after_9_months", false, ctapEnd, &e.after_9_months))
        return false;
    // Cents compared, so that a loan repaid to the penny is not refused for a rounding of its sum.
    const auto cents = [](double v) { return std::llround(v * 100.0); };
    if (cents(e.within_9_months.GetTotal()) + cents(e.after_9_months.GetTotal()) >
        cents(e.brought_forward) + cents(e.advanced))
        return c.Fail(path, "repaid, released or written off more than the loan (brought forward and advanced)");
    return true;
}

// The analysis of a group relief line by type of loss: the current year's amounts and those brought forward, each
// 0 or more; the Northern Ireland part of the trading losses is a part of them. The two totals are worked out.
bool ReadGroupReliefAnalysis(Check& c, const json& j, const std::string& path,
                             Orba::Tax::DAL::Wrappers::GroupReliefClaim::SurrenderDetailsRow* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    // Field name and its place among the sixteen amounts; 8 and 14 are the totals.
    static const std::pair<const char*, std::size_t> kFields[] = {
        {"trading_losses", 0}, {"trading_losses_ni", 1}, {"excess_capital_allowances", 2},
        {"intangible_fixed_assets_losses", 3}, {"loan_relationships_deficit", 4}, {"excess_charges", 5},
        {"excess_property_losses", 6}, {"excess_management_expenses", 7}, {"bf_trading_losses", 9},
        {"bf_loan_relationships_deficit", 10}, {"bf_property_losses", 11}, {"bf_excess_management_expenses", 12},
        {"bf_intangible_fixed_assets_losses", 13}, {"bf_trading_losses_ni", 15}};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const auto& f : kFields) known = known || it.key() == f.first;
        if (!known) return c.Fail(path + "." + KeyOf(it.key()), "unknown field");
    }
    for (const auto& [name, at] : kFields)
        if (!OptionalAmount(c, j, path, name, &out->amounts[at], nullptr)) return false;
    const auto cents = [](double v) { return std::llround(v * 100.0); };
    if (cents(out->amounts[1]) > cents(out->amounts[0]))
        return c.Fail(path + ".trading_losses_ni", "is more than the trading losses it is a part of");
    if (cents(out->amounts[15]) > cents(out->amounts[9]))
        return c.Fail(path + ".bf_trading_losses_ni", "is more than the trading losses it is a part of");
    out->amounts[8] = 0;
    for (std::size_t i : std::initializer_list<std::size_t>{0, 2, 3, 4, 5, 6, 7}) out->amounts[8] += out->amounts[i];
    out->amounts[14] = 0;
    for (std::size_t i : std::initializer_list<std::size_t>{9, 10, 11, 12, 13}) out->amounts[14] += out->amounts[i];
    return true;
}

// One company of the period's group relief: its kind, the CTAP it belongs to, its name, accounting period and tax
// reference, the amounts of the current year and brought forward, and the analysis of the losses.
bool ReadGroupRelief(Check& c, const json& j, const std::string& path, int ctapCount, GroupReliefSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"kind", "ctap", "company", "period_start", "period_end", "reference", "amount",
                     "brought_forward", "analysis", "authorisation"}))
        return false;
    long long kind = 0, ctap = 1;
    long start = 0, end = 0;
    auto& row = out->row;
    if (!Integer(c, j, path, "kind", &kind, true, 1, 4) || !Integer(c, j, path, "ctap", &ctap, false, 1, ctapCount) ||
        !Text(c, j, path, "company", &row.companyName, true, kGroupReliefCompanyNameBytes) ||
        !Date(c, j, path, "period_start", &start, true) || !Date(c, j, path, "period_end", &end, true))
        return false;
    if (end < start) return c.Fail(path + ".period_end", "falls before the period's start (" + IsoDate(start) + ")");
    out->kind = static_cast<int>(kind);
    out->ctap = static_cast<int>(ctap);
    row.periodStart = static_cast<std::int32_t>(start);
    row.periodEnd = static_cast<std::int32_t>(end);
    if (auto r = j.find("reference"); r != j.end()) {
        if (!r->is_array() || r->size() > 3) return c.Fail(path + ".reference", "must be a list of up to three texts");
        std::string* parts[3] = {&row.reference1, &row.reference2, &row.reference3};
        for (std::size_t k = 0; k < r->size(); ++k) {
            const std::string at = path + ".reference[" + std::to_string(k) + "]";
            if (!(*r)[k].is_string()) return c.Fail(at, "must be a text");
            *parts[k] = (*r)[k].get<std::string>();
            if (!CheckText(c, at, *parts[k], kGroupReliefReferencePartBytes, kGroupReliefReferencePartBytes))
                return false;
        }
    }
    if (const std::string wrong = GroupReliefReferenceProblem(row.reference1, row.reference2, row.reference3);
        !wrong.empty())
        return c.Fail(path + ".reference", wrong);
    if (!OptionalAmount(c, j, path, "amount", &row.currentYearAmount, nullptr) ||
        !OptionalAmount(c, j, path, "brought_forward", &row.broughtForwardAmount, nullptr))
        return false;
    const bool euft = kind == 3 || kind == 4;
    if (euft && j.contains("brought_forward"))
        return c.Fail(path + ".brought_forward", "eligible unrelieved foreign tax is claimed for the current year only");
    if (auto a = j.find("analysis"); a != j.end()) {
        if (euft) return c.Fail(path + ".analysis", "only group relief (kinds 1 and 2) is analysed by type of loss");
        out->has_analysis = true;
        out->analysis.companyName = row.companyName;
        if (!ReadGroupReliefAnalysis(c, *a, path + ".analysis", &out->analysis)) return false;
    }
    if (auto a = j.find("authorisation"); a != j.end()) {
        const std::string at = path + ".authorisation";
        if (kind != 1) return c.Fail(at, "only a claim to group relief (kind 1) is authorised");
        if (!a->is_object()) return c.Fail(at, "must be an object");
        if (!OnlyFields(c, *a, at, {"person", "company", "status"}) ||
            !Text(c, *a, at, "person", &out->authorisation[0], true, 56) ||
            !Text(c, *a, at, "company", &out->authorisation[1], true, 56) ||
            !Text(c, *a, at, "status", &out->authorisation[2], true, 40))
            return false;
    }
    // What a surrender gives up comes off the company's losses by type: the analysis holds all of it.
    if (kind == 2) {
        const auto cents = [](double v) { return std::llround(v * 100.0); };
        if (cents(out->analysis.amounts[8]) != cents(row.currentYearAmount))
            return c.Fail(path + ".analysis", "the losses surrendered by type add up to " +
                                                  AmountText(out->analysis.amounts[8]) + ", not the amount surrendered (" +
                                                  AmountText(row.currentYearAmount) + ")");
        if (cents(out->analysis.amounts[14]) != cents(row.broughtForwardAmount))
            return c.Fail(path + ".analysis", "the brought-forward losses surrendered by type add up to " +
                                                  AmountText(out->analysis.amounts[14]) +
                                                  ", not the amount brought forward (" +
                                                  AmountText(row.broughtForwardAmount) + ")");
    }
    return true;
}

// An optional yes/no field; `out` keeps its value when the field is missing.
bool Flag(Check& c, const json& o, const std::string& path, const char* name, char* out) {
    const auto it = o.find(name);
    if (it == o.end()) return true;
    if (!it->is_boolean()) return c.Fail(path + "." + name, "must be true or false");
    *out = it->get<bool>() ? 'Y' : 'N';
    return true;
}

// One fixed asset of a period: its standing data and its figures for the period.
bool ReadAsset(Check& c, const json& j, const std::string& path, int ctapCount, long periodStart, long periodEnd,
               AssetData* a, AssetPeriodData* p, bool* buildingsAllowance) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"group", "number", "description", "purchased", "price", "initial_value", "pool", "pooled",
                     "disposed", "disposal_value", "excluded", "no_first_year_allowance", "first_year_100",
                     "environmental", "no_aia", "kinds", "trade", "value_brought_forward", "allowance", "addition",
                     "aia", "disposal", "transferred_to_pool", "transfer_ctap", "ctaps", "buildings_allowance",
                     "special_rate"}))
        return false;
    *buildingsAllowance = false;
    if (auto b = j.find("buildings_allowance"); b != j.end()) {
        if (!b->is_boolean()) return c.Fail(path + ".buildings_allowance", "must be true or false");
        *buildingsAllowance = b->get<bool>();
    }
    long long group = 0, number = 0, trade = 0, transferCtap = 1;
    std::string pool = "G";
    bool hasInitial = false;
    if (!Integer(c, j, path, "group", &group, true, 1, 999999) ||
        !Integer(c, j, path, "number", &number, true, 1, 999999) ||
        !Text(c, j, path, "description", &a->description, false, 50))
        return false;
    long purchased = 0, disposed = 0;
    if (!Date(c, j, path, "purchased", &purchased, true) || !Date(c, j, path, "disposed", &disposed, false) ||
        !OptionalAmount(c, j, path, "price", &a->price, nullptr) ||
        !OptionalAmount(c, j, path, "initial_value", &a->initial_wdv, &hasInitial) ||
        !OptionalAmount(c, j, path, "disposal_value", &a->disposal_value, nullptr) ||
        !Text(c, j, path, "pool", &pool, false, 1) || !Flag(c, j, path, "pooled", &a->pooled_flag) ||
        !Flag(c, j, path, "excluded", &a->ca_exclude_flag) ||
        !Flag(c, j, path, "no_first_year_allowance", &a->no_fya_flag) ||
        !Flag(c, j, path, "first_year_100", &a->fya100_flag) ||
        !Flag(c, j, path, "environmental", &a->environ_friend_flag) || !Flag(c, j, path, "no_aia", &a->do_not_apply_aia) ||
        !Integer(c, j, path, "trade", &trade, false, 0, 9999))
        return false;
    if (pool != "G" && pool != "M" && pool != "S") return c.Fail(path + ".pool", "must be \"G\", \"M\" or \"S\"");
    if (purchased > periodEnd) return c.Fail(path + ".purchased", "is after the period");
    if (disposed != 0 && disposed < purchased) return c.Fail(path + ".disposed", "is before the purchase");
    if (disposed != 0 && disposed < periodStart) return c.Fail(path + ".disposed", "is before the period");
    if (auto k = j.find("kinds"); k != j.end()) {
        const struct {
            const char* name;
            std::uint32_t bit;
        } kinds[] = {{"car_rules_do_not_apply", kAssetCarRulesDoNotApply},
                     {"zero_emission_goods_vehicle", kAssetZeroEmissionsGoodsVehicle},
                     {"enterprise_zone", kAssetEnterpriseZone},
                     {"electric_charge_point", kAssetElectricChargePoint},
                     {"research_and_development", kAssetResearchAndDevelopment},
                     {"zero_emission_car", kAssetZeroEmissionsCar}};
        if (!k->is_array()) return c.Fail(path + ".kinds", "must be a list");
        for (size_t i = 0; i < k->size(); ++i) {
            const std::string kp = path + ".kinds[" + std::to_string(i) + "]";
            if (!(*k)[i].is_string()) return c.Fail(kp, "must be a text");
            bool known = false;
            for (const auto& kind : kinds)
                if ((*k)[i].get<std::string>() == kind.name) {
                    a->additional_flags |= kind.bit;
                    known = true;
                }
            if (!known) return c.Fail(kp, "unknown kind");
        }
    }
    a->group = static_cast<std::uint32_t>(group);
    a->asset_no = static_cast<std::uint32_t>(number);
    a->purchase_date = static_cast<std::int32_t>(purchased);
    a->disposal_date = static_cast<std::int32_t>(disposed);
    a->pool_type = pool[0];
    a->multiple_trade_id = static_cast<std::uint32_t>(trade);
    if (!hasInitial) a->initial_wdv = a->price;
    p->group = a->group;
    p->asset_no = a->asset_no;
    bool transferred = false;
    if (auto t = j.find("transferred_to_pool"); t != j.end()) {
        if (!t->is_boolean()) return c.Fail(path + ".transferred_to_pool", "must be true or false");
        transferred = t->get<bool>();
    }
    if (!OptionalAmount(c, j, path, "value_brought_forward", &p->wdv_bf, nullptr) ||
        !OptionalAmount(c, j, path, "allowance", &p->wda, nullptr) ||
        !OptionalAmount(c, j, path, "addition", &p->add_value, nullptr) ||
        !OptionalAmount(c, j, path, "aia", &p->aia, nullptr) ||
        !OptionalAmount(c, j, path, "disposal", &p->disp, nullptr) ||
        !Integer(c, j, path, "transfer_ctap", &transferCtap, false, 1, ctapCount))
        return false;
    p->trans_to_pool = transferred ? 'Y' : 'N';
    p->trans_ctap = static_cast<std::int32_t>(transferCtap - 1);
    // An asset treated on its own whose allowances run at the special rate (a car above the emissions limit).
    if (!Flag(c, j, path, "special_rate", &p->applies_at_ten)) return false;
    p->add_flag = purchased >= periodStart ? 'Y' : 'N';
    p->disp_flag = disposed != 0 || transferred ? 'Y' : 'N';
    if (auto cs = j.find("ctaps"); cs != j.end()) {
        if (!cs->is_array() || cs->size() > static_cast<size_t>(std::min(ctapCount, 4)))
            return c.Fail(path + ".ctaps", "must be a list of at most one entry per CTAP of the period");
        for (size_t k = 0; k < cs->size(); ++k) {
            const std::string kp = path + ".ctaps[" + std::to_string(k) + "]";
            if (!(*cs)[k].is_object()) return c.Fail(kp, "must be an object");
            if (!OnlyFields(c, (*cs)[k], kp, {"allowance", "addition", "aia"}) ||
                !OptionalAmount(c, (*cs)[k], kp, "allowance", &p->wda_ctap[k], nullptr) ||
                !OptionalAmount(c, (*cs)[k], kp, "addition", &p->add_ctap[k], nullptr) ||
                !OptionalAmount(c, (*cs)[k], kp, "aia", &p->aia_ctap[k], nullptr))
                return false;
        }
    }
    return true;
}

// The fields of a client, of an account, of a period, of a posting, of a trade and of a transaction.
const std::initializer_list<const char*> kClientFields = {
    "id", "name", "business_type", "subtype", "company_number", "tax_reference", "tax_office", "registered_name",
    "trading_name", "chart", "posting_code", "incorporated", "trade_began", "trade_ended", "address", "accounts",
    "periods", "uitf40_adjustment", "trades", "transactions", "business_size", "directors", "agent", "chart_version",
    "uitf40_trade_allocations"};
const std::initializer_list<const char*> kAccountFields = {"number", "description", "group"};
const std::initializer_list<const char*> kPeriodFields = {
    "start", "end", "totals", "postings", "trading_losses_brought_forward", "trading_losses_brought_forward_pre_2017",
    "advance_corporation_tax_paid", "advance_corporation_tax_brought_forward", "ctaps", "assets",
    "pools_brought_forward", "director_analysis", "date_laid_before_agm", "date_approved_by_directors",
    "directors_remuneration_in_accounts", "account_analysis", "loans_to_participators", "group_relief",
    "trade_allocations", "trade_losses_brought_forward", "associated_companies"};
const std::initializer_list<const char*> kAccountAnalysisFields = {"account", "analysed_postings", "narratives"};
const std::initializer_list<const char*> kAnalysisNarrativeFields = {"text", "amount", "disallowed", "trade", "ctap"};
const std::initializer_list<const char*> kDirectorFields = {"name", "ni_number", "appointed", "resigned",
                                                            "analysis_id", "order"};
const std::initializer_list<const char*> kDirectorAnalysisFields = {"account", "kind", "director", "total"};
const std::initializer_list<const char*> kPostingFields = {"type", "amount", "description", "date", "account",
                                                            "expense_type"};
const std::initializer_list<const char*> kTradeFields = {"id", "name", "start", "end"};
const std::initializer_list<const char*> kTransactionFields = {"type", "date", "ctap_end", "amount"};

// The bytes each address line's field holds: three lines, town, county, postcode.
const size_t kAddressLineBytes[6] = {40, 40, 40, 25, 20, 8};

// An account number as a key of `totals`: the account's number written out in decimal, as `accounts` gives it: no
// sign, space or leading zero, and no number that would wrap round to another account's.
bool AccountKey(const std::string& key, std::uint32_t* number) {
    if (key.empty() || key.size() > 6 || key[0] == '0') return false;
    std::uint32_t value = 0;
    for (char ch : key) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(ch - '0');
    }
    *number = value;
    return true;
}

// The last day of a period of two years from `start`: the day before the same date two years on (for a start on
// 29 February, the day before 1 March).
long LastDayOfTwoYears(long start) {
    const taxdata::CivilDate d = taxdata::ToCivil(static_cast<std::int32_t>(start));
    const int year = d.year + 2;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (d.month == 2 && d.day == 29 && !leap) return taxdata::DayNumber(year, 3, 1) - 1;
    return taxdata::DayNumber(year, d.month, d.day) - 1;
}

bool ReadClient(Check& c, const json& j, const std::string& path, ClientSpec* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path, kClientFields)) return false;
    if (!Text(c, j, path, "id", &out->id, true, 10) || !Text(c, j, path, "name", &out->name, true, 40)) return false;
    for (char ch : out->id)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_')
            return c.Fail(path + ".id", "may hold only letters, digits, '-' and '_'");
    long long type = 8002;
    if (!Integer(c, j, path, "business_type", &type, false, 8000, 8005)) return false;
    // 8000, 8001 and 8003 are the business types of the suite's other business-tax modules: such a client could
    // never be loaded here.
    if (type == 8000 || type == 8001 || type == 8003)
        return c.Fail(path + ".business_type",
                      "business type " + std::to_string(type) +
                          " belongs to another business-tax module; a company is 8002, an SA700 company 8004 and a "
                          "charity 8005");
    out->business_type = static_cast<std::int32_t>(type);
    long long subtype = 0;
    if (!Integer(c, j, path, "subtype", &subtype, false, 0, 9)) return false;
    out->subtype = static_cast<std::int32_t>(subtype);
    if (!Text(c, j, path, "company_number", &out->company_number, false, 20) ||
        !Text(c, j, path, "tax_reference", &out->tax_reference, false, 20) ||
        !Text(c, j, path, "tax_office", &out->tax_office, false, 3) ||
        !Text(c, j, path, "registered_name", &out->registered_name, false, 122) ||
        !Text(c, j, path, "trading_name", &out->trading_name, false, 122) ||
        !Text(c, j, path, "chart", &out->chart, false, 4) ||
        !Text(c, j, path, "posting_code", &out->posting_code, false, 3))
        return false;
    if (!AllOf(out->tax_reference, " -/"))
        return c.Fail(path + ".tax_reference", "digits only, with spaces, '-' or '/' between groups");
    if (!out->tax_office.empty() && (out->tax_office.size() != 3 || !AllOf(out->tax_office, "")))
        return c.Fail(path + ".tax_office", "must be three digits");
    if (!Date(c, j, path, "incorporated", &out->incorporated, false) ||
        !Date(c, j, path, "trade_began", &out->trade_began, false) ||
        !Date(c, j, path, "trade_ended", &out->trade_ended, false))
        return false;
    if (out->trade_began != 0 && out->trade_ended != 0 && out->trade_ended < out->trade_began)
        return c.Fail(path + ".trade_ended", "is before the trade began");
    if (out->chart.empty()) return c.Fail(path + ".chart", "must not be empty");
    long long chartVersion = 0;
    if (!Integer(c, j, path, "chart_version", &chartVersion, false, 1, 2)) return false;
    out->chart_version = static_cast<int>(chartVersion);
    for (std::string* code : {&out->chart, &out->posting_code})
        for (char& ch : *code) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                return c.Fail(path + (code == &out->chart ? ".chart" : ".posting_code"), "letters and digits only");
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
    if (auto a = j.find("address"); a != j.end()) {
        if (!a->is_array() || a->size() > 6) return c.Fail(path + ".address", "must be a list of at most 6 lines");
        for (size_t i = 0; i < a->size(); ++i) {
            const std::string lp = path + ".address[" + std::to_string(i) + "]";
            if (!(*a)[i].is_string()) return c.Fail(lp, "must be a text");
            out->address.push_back((*a)[i].get<std::string>());
            if (!CheckText(c, lp, out->address.back(), kAddressLineBytes[i], kAddressLineBytes[i])) return false;
        }
    }
    long long agent = 0;
    if (!Integer(c, j, path, "agent", &agent, false, 1, 2147483647)) return false;
    out->agent = static_cast<std::uint32_t>(agent);

    const auto accounts = j.find("accounts");
    if (accounts == j.end()) return c.Fail(path, "missing field \"accounts\"");
    if (!accounts->is_array()) return c.Fail(path + ".accounts", "must be a list");
    std::set<std::uint32_t> numbers;
    for (size_t i = 0; i < accounts->size(); ++i) {
        const std::string ap = path + ".accounts[" + std::to_string(i) + "]";
        const json& a = (*accounts)[i];
        if (!a.is_object()) return c.Fail(ap, "must be an object");
        if (!OnlyFields(c, a, ap, kAccountFields)) return false;
        AccountSpec spec;
        long long number = 0, group = 0;
        if (!Integer(c, a, ap, "number", &number, true, 1, 999999) ||
            !Text(c, a, ap, "description", &spec.description, true, 60) ||
            !Integer(c, a, ap, "group", &group, false, 0, 999))
            return false;
        if (group != 0 && kGroups.count(static_cast<int>(group)) == 0)
            return c.Fail(ap + ".group", "unknown account group " + std::to_string(group));
        spec.number = static_cast<std::uint32_t>(number);
        spec.group = static_cast<std::int32_t>(group);
        if (!numbers.insert(spec.number).second)
            return c.Fail(ap + ".number", "account " + std::to_string(number) + " is listed twice");
        out->accounts.push_back(spec);
    }

    const auto periods = j.find("periods");
    if (periods == j.end()) return c.Fail(path, "missing field \"periods\"");
    if (!periods->is_array() || periods->empty()) return c.Fail(path + ".periods", "must be a list of periods");
    long previousEnd = 0, previousStart = 0;
    for (size_t i = 0; i < periods->size(); ++i) {
        const std::string pp = path + ".periods[" + std::to_string(i) + "]";
        const json& p = (*periods)[i];
        if (!p.is_object()) return c.Fail(pp, "must be an object");
        if (!OnlyFields(c, p, pp, kPeriodFields)) return false;
        PeriodSpec spec;
        if (!Date(c, p, pp, "start", &spec.start, true) || !Date(c, p, pp, "end", &spec.end, true)) return false;
        if (spec.end < spec.start) return c.Fail(pp + ".end", "ends before it starts");
        if (spec.end > LastDayOfTwoYears(spec.start))
            return c.Fail(pp + ".end", "a period runs for at most two years (to " +
                                           IsoDate(LastDayOfTwoYears(spec.start)) + ")");
        if (previousEnd != 0 && spec.start != previousEnd + 1)
            return c.Fail(pp + ".start", "must be the day after the previous period's end");
        // A period reaching a financial year without tax rates could only be taxed at 0%.
        if (!taxdata::TaxRatesCoverDays(static_cast<std::int32_t>(spec.start), static_cast<std::int32_t>(spec.end))) {
            const int first = taxdata::FirstFinancialYearWithRates();
            const int reached = taxdata::FinancialYearOf(static_cast<std::int32_t>(spec.start));
            return c.Fail(pp + ".start", "reaches financial year " + std::to_string(reached) +
                                             ", which has no tax rates; the earliest financial year supported is " +
                                             std::to_string(first) + " (from 1 April " + std::to_string(first) + ")");
        }
        const long previousPeriodStart = previousStart;
        previousEnd = spec.end;
        previousStart = spec.start;
        if (auto t = p.find("totals"); t != p.end()) {
            if (!t->is_object()) return c.Fail(pp + ".totals", "must map account numbers to amounts");
            for (auto it = t->begin(); it != t->end(); ++it) {
                const std::string tp = pp + ".totals." + KeyOf(it.key());
                std::uint32_t number = 0;
                if (!AccountKey(it.key(), &number))
                    return c.Fail(tp, "not an account number (digits only, without sign, space or leading zero, "
                                      "1 to 999999)");
                if (numbers.count(number) == 0)
                    return c.Fail(tp, "account " + KeyOf(it.key()) + " is not in the client's chart");
                double total = 0;
                if (!Amount(c, *t, pp + ".totals", it.key().c_str(), &total)) return false;
                spec.totals[number] = total;
            }
        }
        if (auto ps = p.find("postings"); ps != p.end()) {
            if (!ps->is_array()) return c.Fail(pp + ".postings", "must be a list");
            for (size_t k = 0; k < ps->size(); ++k) {
                const std::string kp = pp + ".postings[" + std::to_string(k) + "]";
                const json& q = (*ps)[k];
                if (!q.is_object()) return c.Fail(kp, "must be an object");
                if (!OnlyFields(c, q, kp, kPostingFields)) return false;
                PostingSpec posting;
                long long type = 0, account = 0, expenseType = 0;
                if (!Integer(c, q, kp, "type", &type, true, 1, 18) || !Amount(c, q, kp, "amount", &posting.amount) ||
                    !Text(c, q, kp, "description", &posting.description, false, 60) ||
                    !Date(c, q, kp, "date", &posting.date, false) ||
                    !Integer(c, q, kp, "account", &account, false, 0, 999999) ||
                    !Integer(c, q, kp, "expense_type", &expenseType, false, 0, 255))
                    return false;
                // Only the expense postings (disallowed, allowable and the UITF40 kind) choose an expense type.
                if (expenseType != 0 && type != 3 && type != 10 && type != 16)
                    return c.Fail(kp + ".expense_type", "is given only for posting types 3, 10 and 16");
                posting.expense_type = static_cast<std::int32_t>(expenseType);
                if (posting.date != 0 && (posting.date < spec.start || posting.date > spec.end))
                    return c.Fail(kp + ".date", "falls outside the period");
                // A posting to an account the chart lacks would be counted under no account of the accounts.
                if (account != 0 && numbers.count(static_cast<std::uint32_t>(account)) == 0)
                    return c.Fail(kp + ".account", "account " + std::to_string(account) + " is not in the client's chart");
                posting.type = static_cast<std::uint32_t>(type);
                posting.account = static_cast<std::uint32_t>(account);
                spec.postings.push_back(posting);
            }
        }
        const long reform = taxdata::DayNumber(2017, 4, 1);
        bool hasPre = false;
        if (!OptionalAmount(c, p, pp, "trading_losses_brought_forward", &spec.losses_brought_forward,
                            &spec.has_losses_brought_forward) ||
            !OptionalAmount(c, p, pp, "trading_losses_brought_forward_pre_2017",
                            &spec.losses_brought_forward_pre_2017, &hasPre))
            return false;
        if (hasPre) {
            const std::string prePath = pp + ".trading_losses_brought_forward_pre_2017";
            if (!spec.has_losses_brought_forward) return c.Fail(prePath, "needs trading_losses_brought_forward");
            if (spec.losses_brought_forward_pre_2017 > spec.losses_brought_forward)
                return c.Fail(prePath, "is more than the trading losses brought forward");
            if (spec.start <= reform && spec.losses_brought_forward_pre_2017 != spec.losses_brought_forward)
                return c.Fail(prePath, "a period starting by 1 April 2017 brings forward only earlier losses");
        } else {
            // Losses brought forward to a start on or before 1 April 2017 all arose before it; into a later period
            // they are later losses only when the CTAP before it lay wholly after that date (the last CTAP of the
            // period listed before, or a year back when none is).
            const bool afterReform =
                spec.start > reform && CBusinessTaxLegislation::GetLossesLegislationTypeOfPreviousCTAP(
                                           static_cast<std::int32_t>(spec.start),
                                           static_cast<std::int32_t>(previousPeriodStart)) == 2;
            spec.losses_brought_forward_pre_2017 = afterReform ? 0.0 : spec.losses_brought_forward;
        }
        // Advance corporation tax: paid only for distributions up to the day ACT ended, and kept for a period of
        // one CTAP, whose figures the period record holds.
        bool hasActPaid = false, hasActBroughtForward = false;
        if (!OptionalAmount(c, p, pp, "advance_corporation_tax_paid", &spec.act_paid, &hasActPaid) ||
            !OptionalAmount(c, p, pp, "advance_corporation_tax_brought_forward", &spec.act_brought_forward,
                            &hasActBroughtForward))
            return false;
        if (hasActPaid && spec.act_paid != 0 && spec.start > CDatesDEvu::ACTCutOffDate)
            return c.Fail(pp + ".advance_corporation_tax_paid", "advance corporation tax ended on 5 April 1999");
        long long associated = -1;
        if (!Integer(c, p, pp, "associated_companies", &associated, false, 0, 999)) return false;
        spec.associated_companies = static_cast<int>(associated);
        if ((hasActPaid || hasActBroughtForward) && CountCTAPs(spec.start, spec.end) != 1) {
            const char* field = hasActPaid ? ".advance_corporation_tax_paid" : ".advance_corporation_tax_brought_forward";
            return c.Fail(pp + field, "advance corporation tax is kept only for a period of one CTAP");
        }
        if (auto cs = p.find("ctaps"); cs != p.end()) {
            if (!cs->is_array()) return c.Fail(pp + ".ctaps", "must be a list");
            const int count = CountCTAPs(spec.start, spec.end);
            if (cs->size() > static_cast<size_t>(count))
                return c.Fail(pp + ".ctaps", "the period has " + std::to_string(count) + " CTAP" +
                                                 (count == 1 ? "" : "s"));
            const std::vector<long> ctapEnds = CTAPEndDates(spec.start, spec.end);
            for (size_t k = 0; k < cs->size(); ++k) {
                CtapFiguresSpec figures;
                const std::string cp = pp + ".ctaps[" + std::to_string(k) + "]";
                if (!ReadCtapFigures(c, (*cs)[k], cp, ctapEnds[k], &figures)) return false;
                // A later CTAP brings forward what the CTAP before it carries forward; a figure given here as well
                // would count those losses twice.
                if (k > 0 && figures.capital_losses_brought_forward > 0)
                    return c.Fail(cp + ".capital_losses_brought_forward",
                                  "only the period's first CTAP brings capital losses forward; a later CTAP takes "
                                  "those the CTAP before it carries forward");
                spec.ctaps.push_back(figures);
            }
        }
        // The pools brought forward into the period's first CTAP, as keyed over what the earlier period carries.
        if (auto pb = p.find("pools_brought_forward"); pb != p.end()) {
            const std::string bp = pp + ".pools_brought_forward";
            // One object, or for a company with several trades a list of them, each naming its trade.
            if (!pb->is_object() && !pb->is_array()) return c.Fail(bp, "must be an object or a list of them");
            const bool list = pb->is_array();
            spec.pools_brought_forward_listed = list;
            for (size_t k = 0; k < (list ? pb->size() : 1); ++k) {
                const json& entry = list ? (*pb)[k] : *pb;
                const std::string ep = list ? bp + "[" + std::to_string(k) + "]" : bp;
                if (!entry.is_object()) return c.Fail(ep, "must be an object");
                PeriodSpec::PoolsBroughtForward pools;
                long long trade = 0;
                if (!OnlyFields(c, entry, ep, {"trade", "main", "motor", "special"}) ||
                    !Integer(c, entry, ep, "trade", &trade, list, 1, 9999) ||
                    !OptionalAmount(c, entry, ep, "main", &pools.main, nullptr) ||
                    !OptionalAmount(c, entry, ep, "motor", &pools.motor, nullptr) ||
                    !OptionalAmount(c, entry, ep, "special", &pools.special, nullptr))
                    return false;
                pools.trade = static_cast<std::uint32_t>(trade);
                for (const PeriodSpec::PoolsBroughtForward& other : spec.pools_brought_forward)
                    if (other.trade == pools.trade) return c.Fail(ep + ".trade", "the trade is given twice");
                spec.pools_brought_forward.push_back(pools);
            }
            spec.has_pools_brought_forward = true;
        }
        if (auto as = p.find("assets"); as != p.end()) {
            if (!as->is_array()) return c.Fail(pp + ".assets", "must be a list");
            const int count = CountCTAPs(spec.start, spec.end);
            for (size_t k = 0; k < as->size(); ++k) {
                const std::string ap = pp + ".assets[" + std::to_string(k) + "]";
                AssetData asset;
                AssetPeriodData figures;
                bool buildingsAllowance = false;
                if (!ReadAsset(c, (*as)[k], ap, count, spec.start, spec.end, &asset, &figures, &buildingsAllowance))
                    return false;
                for (const auto& [other, unused] : spec.assets)
                    if (other.group == asset.group && other.asset_no == asset.asset_no)
                        return c.Fail(ap + ".number", "the asset is listed twice in the period");
                // An asset listed in several periods keeps one set of standing data.
                for (const PeriodSpec& earlier : out->periods)
                    for (const auto& [other, unused] : earlier.assets)
                        if (other.group == asset.group && other.asset_no == asset.asset_no &&
                            (other.purchase_date != asset.purchase_date || other.price != asset.price ||
                             other.pool_type != asset.pool_type || other.pooled_flag != asset.pooled_flag))
                            return c.Fail(ap, "differs from the same asset in an earlier period");
                spec.assets.emplace_back(asset, figures);
                if (buildingsAllowance) spec.buildings_allowance_assets.emplace_back(asset.group, asset.asset_no);
            }
        }
        if (auto da = p.find("director_analysis"); da != p.end()) {
            if (!da->is_array()) return c.Fail(pp + ".director_analysis", "must be a list");
            for (size_t k = 0; k < da->size(); ++k) {
                const std::string dp = pp + ".director_analysis[" + std::to_string(k) + "]";
                const json& d = (*da)[k];
                if (!d.is_object()) return c.Fail(dp, "must be an object");
                if (!OnlyFields(c, d, dp, kDirectorAnalysisFields)) return false;
                long long account = 0, kind = 0, director = 0;
                DirectorAnalysisSpec a;
                if (!Integer(c, d, dp, "account", &account, true, 1, 999999) ||
                    !Integer(c, d, dp, "kind", &kind, true, 1, 4) ||
                    !Integer(c, d, dp, "director", &director, false, 0, 999999) ||
                    !Amount(c, d, dp, "total", &a.total))
                    return false;
                bool remunerationAccount = false;
                for (std::uint32_t n : {43u, 151u, 185u, 220u, 254u, 310u, 344u, 388u})
                    remunerationAccount = remunerationAccount || n == static_cast<std::uint32_t>(account);
                if (!remunerationAccount)
                    return c.Fail(dp + ".account",
                                  "is not a directors' remuneration account (43, 151, 185, 220, 254, 310, 344, 388)");
                a.account = static_cast<std::uint32_t>(account);
                a.kind = static_cast<std::uint32_t>(kind);
                a.director = static_cast<std::uint32_t>(director);
                for (const DirectorAnalysisSpec& other : spec.director_analysis)
                    if (other.account == a.account && other.kind == a.kind && other.director == a.director)
                        return c.Fail(dp, "the account, kind and director are given twice");
                spec.director_analysis.push_back(a);
            }
        }
        if (auto aa = p.find("account_analysis"); aa != p.end()) {
            if (!aa->is_array()) return c.Fail(pp + ".account_analysis", "must be a list");
            const long long ctapCount = CountCTAPs(spec.start, spec.end);
            for (size_t k = 0; k < aa->size(); ++k) {
                const std::string ap = pp + ".account_analysis[" + std::to_string(k) + "]";
                const json& a = (*aa)[k];
                if (!a.is_object()) return c.Fail(ap, "must be an object");
                if (!OnlyFields(c, a, ap, kAccountAnalysisFields)) return false;
                AccountAnalysisSpec analysis;
                long long account = 0;
                if (!Integer(c, a, ap, "account", &account, true, 1, 999999) ||
                    !Boolean(c, a, ap, "analysed_postings", &analysis.analysed_postings))
                    return false;
                if (numbers.count(static_cast<std::uint32_t>(account)) == 0)
                    return c.Fail(ap + ".account", "account " + std::to_string(account) + " is not in the client's chart");
                analysis.account = static_cast<std::uint32_t>(account);
                for (const AccountAnalysisSpec& other : spec.account_analysis)
                    if (other.account == analysis.account && other.analysed_postings == analysis.analysed_postings)
                        return c.Fail(ap + ".account", "the account's analysis is given twice in the period");
                if (auto ns = a.find("narratives"); ns != a.end()) {
                    if (!ns->is_array()) return c.Fail(ap + ".narratives", "must be a list");
                    for (size_t m = 0; m < ns->size(); ++m) {
                        const std::string np = ap + ".narratives[" + std::to_string(m) + "]";
                        const json& n = (*ns)[m];
                        if (!n.is_object()) return c.Fail(np, "must be an object");
                        if (!OnlyFields(c, n, np, kAnalysisNarrativeFields)) return false;
                        AccountAnalysisNarrativeSpec narrative;
                        long long trade = 0, ctap = 0;
                        if (!Text(c, n, np, "text", &narrative.text, true, kAccountAnalysisTextBytes) ||
                            !Amount(c, n, np, "amount", &narrative.amount) ||
                            (n.contains("disallowed") && !Amount(c, n, np, "disallowed", &narrative.disallowed)) ||
                            !Integer(c, n, np, "trade", &trade, false, 0, 9999) ||
                            !Integer(c, n, np, "ctap", &ctap, false, 0, ctapCount))
                            return false;
                        // A total's narratives belong to the whole total; only a posting is tied to a trade or CTAP.
                        if (!analysis.analysed_postings && (n.contains("trade") || n.contains("ctap")))
                            return c.Fail(np + (n.contains("trade") ? ".trade" : ".ctap"),
                                          "only a narrative of analysed postings belongs to a trade or a CTAP");
                        narrative.trade = static_cast<std::uint32_t>(trade);
                        narrative.ctap = static_cast<std::uint32_t>(ctap);
                        analysis.narratives.push_back(narrative);
                    }
                }
                spec.account_analysis.push_back(analysis);
            }
        }
        if (auto lp = p.find("loans_to_participators"); lp != p.end()) {
            if (!lp->is_array()) return c.Fail(pp + ".loans_to_participators", "must be a list");
            const std::vector<long> ends = CTAPEndDates(spec.start, spec.end);
            for (size_t k = 0; k < lp->size(); ++k) {
                LoanToParticipatorSpec loan;
                if (!ReadLoanToParticipator(c, (*lp)[k], pp + ".loans_to_participators[" + std::to_string(k) + "]",
                                            ends, spec.start, &loan))
                    return false;
                spec.loans_to_participators.push_back(loan);
            }
        }
        if (auto ta = p.find("trade_allocations"); ta != p.end()) {
            if (!ta->is_array()) return c.Fail(pp + ".trade_allocations", "must be a list");
            for (size_t k = 0; k < ta->size(); ++k) {
                const std::string ap = pp + ".trade_allocations[" + std::to_string(k) + "]";
                const json& a = (*ta)[k];
                if (!a.is_object()) return c.Fail(ap, "must be an object");
                if (!OnlyFields(c, a, ap, {"account", "trade", "percent"})) return false;
                long long account = 0, trade = 0;
                TradeAllocationSpec allocation;
                if (!Integer(c, a, ap, "account", &account, true, 1, 999999) ||
                    !Integer(c, a, ap, "trade", &trade, true, 1, 9999) ||
                    !Amount(c, a, ap, "percent", &allocation.percent))
                    return false;
                if (allocation.percent < 0 || allocation.percent > 100)
                    return c.Fail(ap + ".percent", "must be from 0 to 100");
                allocation.account = static_cast<std::uint32_t>(account);
                allocation.trade = static_cast<std::uint32_t>(trade);
                double sum = allocation.percent;
                for (const TradeAllocationSpec& other : spec.trade_allocations) {
                    if (other.account != allocation.account) continue;
                    if (other.trade == allocation.trade) return c.Fail(ap, "the account and trade are given twice");
                    sum += other.percent;
                }
                if (sum > 100.0000001)
                    return c.Fail(ap + ".percent", "the account's allocations come to more than 100%");
                spec.trade_allocations.push_back(allocation);
            }
        }
        if (auto tl = p.find("trade_losses_brought_forward"); tl != p.end()) {
            if (!tl->is_array()) return c.Fail(pp + ".trade_losses_brought_forward", "must be a list");
            for (size_t k = 0; k < tl->size(); ++k) {
                const std::string lp = pp + ".trade_losses_brought_forward[" + std::to_string(k) + "]";
                const json& l = (*tl)[k];
                if (!l.is_object()) return c.Fail(lp, "must be an object");
                if (!OnlyFields(c, l, lp, {"trade", "amount", "pre_2017"})) return false;
                long long trade = 0;
                TradeLossesSpec losses;
                bool hasPre = false;
                if (!Integer(c, l, lp, "trade", &trade, true, 1, 9999) ||
                    !OptionalAmount(c, l, lp, "amount", &losses.amount, nullptr) ||
                    !OptionalAmount(c, l, lp, "pre_2017", &losses.pre_2017, &hasPre))
                    return false;
                if (!hasPre && spec.start <= taxdata::DayNumber(2017, 4, 1)) losses.pre_2017 = losses.amount;
                if (losses.pre_2017 > losses.amount)
                    return c.Fail(lp + ".pre_2017", "must not be more than the amount");
                losses.trade = static_cast<std::uint32_t>(trade);
                for (const TradeLossesSpec& other : spec.trade_losses_brought_forward)
                    if (other.trade == losses.trade) return c.Fail(lp + ".trade", "the trade is given twice");
                spec.trade_losses_brought_forward.push_back(losses);
            }
        }
        if (auto gr = p.find("group_relief"); gr != p.end()) {
            if (!gr->is_array()) return c.Fail(pp + ".group_relief", "must be a list");
            const int ctapCount = CountCTAPs(spec.start, spec.end);
            for (size_t k = 0; k < gr->size(); ++k) {
                GroupReliefSpec relief;
                if (!ReadGroupRelief(c, (*gr)[k], pp + ".group_relief[" + std::to_string(k) + "]", ctapCount, &relief))
                    return false;
                spec.group_relief.push_back(relief);
            }
        }
        if (!Date(c, p, pp, "date_laid_before_agm", &spec.date_laid_before_agm, false) ||
            !Date(c, p, pp, "date_approved_by_directors", &spec.date_approved_by_directors, false))
            return false;
        if (p.contains("directors_remuneration_in_accounts")) {
            if (!Amount(c, p, pp, "directors_remuneration_in_accounts", &spec.directors_remuneration_in_accounts))
                return false;
            spec.has_directors_remuneration_in_accounts = true;
        }
        out->periods.push_back(spec);
    }
    if (auto u = j.find("uitf40_adjustment"); u != j.end()) {
        if (!Amount(c, j, path, "uitf40_adjustment", &out->uitf40_adjustment)) return false;
        out->has_uitf40_adjustment = true;
    }
    // The business size from given dates: 1 small, 2 medium, 3 large.
    if (auto bs = j.find("business_size"); bs != j.end()) {
        if (!bs->is_array()) return c.Fail(path + ".business_size", "must be a list");
        for (size_t k = 0; k < bs->size(); ++k) {
            const std::string sp = path + ".business_size[" + std::to_string(k) + "]";
            if (!(*bs)[k].is_object()) return c.Fail(sp, "must be an object");
            long from = 0;
            long long size = 0;
            if (!OnlyFields(c, (*bs)[k], sp, {"from", "size"}) || !Date(c, (*bs)[k], sp, "from", &from, true) ||
                !Integer(c, (*bs)[k], sp, "size", &size, true, 1, 3))
                return false;
            for (const auto& [earlier, unused] : out->business_sizes)
                if (earlier == from) return c.Fail(sp + ".from", "the list gives this date twice");
            out->business_sizes.emplace_back(from, static_cast<int>(size));
        }
    }
    if (auto ts = j.find("trades"); ts != j.end()) {
        if (!ts->is_array()) return c.Fail(path + ".trades", "must be a list");
        for (size_t k = 0; k < ts->size(); ++k) {
            const std::string tp = path + ".trades[" + std::to_string(k) + "]";
            TradeSpec trade;
            long long id = 0;
            if (!(*ts)[k].is_object()) return c.Fail(tp, "must be an object");
            if (!OnlyFields(c, (*ts)[k], tp, kTradeFields)) return false;
            if (!Integer(c, (*ts)[k], tp, "id", &id, true, 1, 9999) ||
                !Text(c, (*ts)[k], tp, "name", &trade.name, true, 40) ||
                !Date(c, (*ts)[k], tp, "start", &trade.start, false) || !Date(c, (*ts)[k], tp, "end", &trade.end, false))
                return false;
            // As Trade Maintenance refuses it: a trade that ceased before it started is carried on in no CTAP.
            if (trade.start != 0 && trade.end != 0 && trade.end < trade.start)
                return c.Fail(tp + ".end", "the trade cannot cease before it started");
            trade.id = static_cast<std::uint32_t>(id);
            for (size_t e = 0; e < out->trades.size(); ++e)
                if (out->trades[e].id == trade.id)
                    return c.Fail(tp + ".id", "is given to another trade of the company (trades[" + std::to_string(e) +
                                                  "], \"" + kq::Quoted(out->trades[e].name) + "\")");
            out->trades.push_back(trade);
        }
    }
    // An asset of the register belongs to no trade (0) or to one of the company's trades: its pools are worked out
    // trade by trade, so an asset of an unknown trade would reach no pool.
    for (size_t p = 0; p < out->periods.size(); ++p) {
        const auto& assets = out->periods[p].assets;
        for (size_t k = 0; k < assets.size(); ++k) {
            const std::uint32_t trade = assets[k].first.multiple_trade_id;
            if (trade == 0) continue;
            bool known = false;
            for (const TradeSpec& t : out->trades) known = known || t.id == trade;
            if (!known)
                return c.Fail(path + ".periods[" + std::to_string(p) + "].assets[" + std::to_string(k) + "].trade",
                              "names a trade the company does not have");
        }
    }
    if (auto ua = j.find("uitf40_trade_allocations"); ua != j.end()) {
        if (!ua->is_array()) return c.Fail(path + ".uitf40_trade_allocations", "must be a list");
        for (size_t k = 0; k < ua->size(); ++k) {
            const std::string up = path + ".uitf40_trade_allocations[" + std::to_string(k) + "]";
            const json& u = (*ua)[k];
            if (!u.is_object()) return c.Fail(up, "must be an object");
            long ctapEnd = 0;
            long long trade = 0;
            double amount = 0;
            if (!OnlyFields(c, u, up, {"ctap_end", "trade", "amount"}) || !Date(c, u, up, "ctap_end", &ctapEnd, true) ||
                !Integer(c, u, up, "trade", &trade, true, 1, 9999) || !Amount(c, u, up, "amount", &amount))
                return false;
            if (std::none_of(out->trades.begin(), out->trades.end(),
                             [&](const TradeSpec& t) { return t.id == static_cast<std::uint32_t>(trade); }))
                return c.Fail(up + ".trade", "names a trade the company does not have");
            // A part given to a CTAP the client's periods do not have would reach no computation.
            if (std::none_of(out->periods.begin(), out->periods.end(), [&](const PeriodSpec& period) {
                    const std::vector<long> ends = CTAPEndDates(period.start, period.end);
                    return std::find(ends.begin(), ends.end(), ctapEnd) != ends.end();
                }))
                return c.Fail(up + ".ctap_end", "ends no CTAP of the client's periods");
            for (const auto& [end, id, unused] : out->uitf40_trade_allocations)
                if (end == ctapEnd && id == static_cast<std::uint32_t>(trade))
                    return c.Fail(up, "the CTAP and trade are given twice");
            out->uitf40_trade_allocations.emplace_back(ctapEnd, static_cast<std::uint32_t>(trade), amount);
        }
    }
    // Allocations and trades' losses name the company's trades, and an allocation an account of its chart.
    for (size_t p = 0; p < out->periods.size(); ++p) {
        const std::string pp = path + ".periods[" + std::to_string(p) + "]";
        const auto hasTrade = [&](std::uint32_t id) {
            return std::any_of(out->trades.begin(), out->trades.end(), [&](const TradeSpec& t) { return t.id == id; });
        };
        const auto& allocations = out->periods[p].trade_allocations;
        for (size_t k = 0; k < allocations.size(); ++k) {
            const std::string ap = pp + ".trade_allocations[" + std::to_string(k) + "]";
            if (!hasTrade(allocations[k].trade)) return c.Fail(ap + ".trade", "names a trade the company does not have");
            // A share of a trade not carried on in the period would reach no trade's computation.
            const PeriodSpec& period = out->periods[p];
            const auto trade = std::find_if(out->trades.begin(), out->trades.end(),
                                            [&](const TradeSpec& t) { return t.id == allocations[k].trade; });
            if ((trade->start != 0 && trade->start > period.end) || (trade->end != 0 && trade->end < period.start))
                return c.Fail(ap + ".trade", "names a trade not carried on in the period");
            if (std::none_of(out->accounts.begin(), out->accounts.end(),
                             [&](const AccountSpec& a) { return a.number == allocations[k].account; }))
                return c.Fail(ap + ".account", "names an account the company's chart does not have");
        }
        if (!allocations.empty() && out->trades.size() < 2)
            return c.Fail(pp + ".trade_allocations", "only a company with several trades shares its accounts among them");
        for (size_t k = 0; k < out->periods[p].ctaps.size(); ++k)
            for (const auto& [trade, unused] : out->periods[p].ctaps[k].trade_buildings)
                if (!hasTrade(trade))
                    return c.Fail(pp + ".ctaps[" + std::to_string(k) + "].trade_buildings_allowances",
                                  "names a trade the company does not have");
        const auto& pools = out->periods[p].pools_brought_forward;
        for (size_t k = 0; k < pools.size(); ++k) {
            if (pools[k].trade == 0) continue;
            const std::string at = pp + ".pools_brought_forward" +
                                   (out->periods[p].pools_brought_forward_listed ? "[" + std::to_string(k) + "]" : "") +
                                   ".trade";
            if (!hasTrade(pools[k].trade)) return c.Fail(at, "names a trade the company does not have");
            if (out->trades.size() < 2) return c.Fail(at, "only a company with several trades keeps pools by trade");
        }
        const auto& losses = out->periods[p].trade_losses_brought_forward;
        for (size_t k = 0; k < losses.size(); ++k)
            if (!hasTrade(losses[k].trade))
                return c.Fail(pp + ".trade_losses_brought_forward[" + std::to_string(k) + "].trade",
                              "names a trade the company does not have");
    }
    // A structure belongs to no trade (0) or to one of the company's trades: the note lists it under its trade.
    for (size_t p = 0; p < out->periods.size(); ++p) {
        const auto& ctaps = out->periods[p].ctaps;
        for (size_t k = 0; k < ctaps.size(); ++k)
            for (size_t m = 0; m < ctaps[k].structures.size(); ++m) {
                const std::uint32_t trade = ctaps[k].structures[m].trade_id;
                if (trade == 0) continue;
                bool known = false;
                for (const TradeSpec& t : out->trades) known = known || t.id == trade;
                const std::string at = path + ".periods[" + std::to_string(p) + "].ctaps[" + std::to_string(k) +
                                       "].structures_and_buildings[" + std::to_string(m) + "].trade";
                if (!known) return c.Fail(at, "names a trade the company does not have");
                // The note of a company with one trade lists the structures kept under no trade.
                if (out->trades.size() == 1)
                    return c.Fail(at, "a company with one trade keeps its structures under no trade (0)");
            }
    }
    if (auto ts = j.find("transactions"); ts != j.end()) {
        if (!ts->is_array()) return c.Fail(path + ".transactions", "must be a list");
        for (size_t k = 0; k < ts->size(); ++k) {
            const std::string tp = path + ".transactions[" + std::to_string(k) + "]";
            const json& t = (*ts)[k];
            if (!t.is_object()) return c.Fail(tp, "must be an object");
            if (!OnlyFields(c, t, tp, kTransactionFields)) return false;
            TransactionSpec transaction;
            long long type = 0;
            if (!Integer(c, t, tp, "type", &type, true, 1, 255) || !Date(c, t, tp, "date", &transaction.date, true) ||
                !Date(c, t, tp, "ctap_end", &transaction.ctap_end, true) ||
                !Amount(c, t, tp, "amount", &transaction.amount))
                return false;
            transaction.type = static_cast<std::uint32_t>(type);
            out->transactions.push_back(transaction);
        }
    }
    if (auto ds = j.find("directors"); ds != j.end()) {
        if (!ds->is_array() || ds->size() > 30) return c.Fail(path + ".directors", "must be a list of at most 30");
        std::set<std::uint32_t> ids;
        for (size_t k = 0; k < ds->size(); ++k) {
            const std::string dp = path + ".directors[" + std::to_string(k) + "]";
            const json& d = (*ds)[k];
            if (!d.is_object()) return c.Fail(dp, "must be an object");
            if (!OnlyFields(c, d, dp, kDirectorFields)) return false;
            DirectorSpec director;
            long long id = static_cast<long long>(k + 1), order = 0;
            if (!Text(c, d, dp, "name", &director.name, true, 32) ||
                !Text(c, d, dp, "ni_number", &director.ni_number, false, 13) ||
                !Date(c, d, dp, "appointed", &director.appointed, false) ||
                !Date(c, d, dp, "resigned", &director.resigned, false) ||
                !Integer(c, d, dp, "analysis_id", &id, false, 1, 999999) ||
                !Integer(c, d, dp, "order", &order, false, 0, 999999))
                return false;
            if (!CValidation::ValidateNINumber(director.ni_number))
                return c.Fail(dp + ".ni_number", "is not a National Insurance number (two letters, six digits and a "
                                                 "letter A to D, as QQ123456C)");
            if (director.resigned != 0 && director.appointed != 0 && director.resigned < director.appointed)
                return c.Fail(dp + ".resigned", "is before the director was appointed");
            director.analysis_id = static_cast<std::uint32_t>(id);
            director.order = static_cast<std::int32_t>(order);
            if (!ids.insert(director.analysis_id).second)
                return c.Fail(dp + ".analysis_id", "is given to another director of the company");
            out->directors.push_back(director);
        }
    }
    // A narrative of analysed postings belongs to one of the company's trades or to none (0).
    for (size_t p = 0; p < out->periods.size(); ++p) {
        const auto& analysis = out->periods[p].account_analysis;
        for (size_t k = 0; k < analysis.size(); ++k)
            for (size_t m = 0; m < analysis[k].narratives.size(); ++m) {
                const std::uint32_t trade = analysis[k].narratives[m].trade;
                if (trade == 0) continue;
                bool known = false;
                for (const TradeSpec& t : out->trades) known = known || t.id == trade;
                if (!known)
                    return c.Fail(path + ".periods[" + std::to_string(p) + "].account_analysis[" + std::to_string(k) +
                                      "].narratives[" + std::to_string(m) + "].trade",
                                  "names a trade the company does not have");
            }
    }
    // An analysed total belongs to a listed director or to none (0).
    for (size_t p = 0; p < out->periods.size(); ++p) {
        const auto& analysis = out->periods[p].director_analysis;
        for (size_t k = 0; k < analysis.size(); ++k) {
            if (analysis[k].director == 0) continue;
            bool known = false;
            for (const DirectorSpec& d : out->directors) known = known || d.analysis_id == analysis[k].director;
            if (!known)
                return c.Fail(path + ".periods[" + std::to_string(p) + "].director_analysis[" + std::to_string(k) +
                                  "].director",
                              "names no director of the company");
        }
    }
    return true;
}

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

std::uint32_t Word(const char* at) {
    std::uint32_t w = 0;
    std::memcpy(&w, at, 4);
    return w;
}

// Creates a known record file when it does not exist yet.
[[nodiscard]] bool Ensure(const char* folder, const std::string& name, std::string* error) {
    const int status = recordstore::CreateKnownFile(folder, name.c_str(), owner, false);
    if (status == kBsOk || status == kBsFileAlreadyExists) return true;
    *error = "cannot create " + name + " (" + recordstore::StatusText(status) + ")";
    return false;
}

// The posting folder of the data folder; empty when its path is too long to name.
std::string PostingFolder() {
    char path[260];
    if (GetPostingPath(path, sizeof path) != 0) return {};
    return path;
}

template <class Fill>
[[nodiscard]] int InsertRecord(const char* folder, const std::string& file, int recordLength, int keyLength,
                               Fill fill) {
    KQ_FCB* fcb = nullptr;
    int status = _btopen(&fcb, 0, 0, recordLength, keyLength, folder, file.c_str(), owner, kBtModeNormal, kSource,
                         __LINE__, 1);
    if (status != kBsOk) return status;
    std::memset(fcb->rec, 0, fcb->record_length);
    fill(fcb);
    fcb->data_length = fcb->record_length;
    status = _bt(kBtInsert, fcb, 0, kSource, __LINE__, 1);
    _btclose(&fcb, kSource, __LINE__, 1);
    return status;
}

// Deletes the records of a file in one range of key 0: the walk starts at the key `setKey` gives and goes on from
// each deletion while `inRange` holds; `matches` picks the records to delete. A file that does not exist holds
// nothing to delete. The status of the first failed write or read, else kBsOk.
[[nodiscard]] int DeleteRange(const char* folder, const std::string& file, int recordLength, int keyLength,
                const std::function<void(char*)>& setKey, const std::function<bool(const char*)>& inRange,
                const std::function<bool(const char*)>& matches) {
    KQ_FCB* fcb = nullptr;
    int status = _btopen(&fcb, 0, 0, recordLength, keyLength, folder, file.c_str(), owner, kBtModeNormal, kSource,
                         __LINE__, 0);
    if (status == kBsFileNotFound) return kBsOk;
    if (status != kBsOk) return status;
    std::memset(fcb->key, 0, fcb->key_length);
    setKey(fcb->key);
    status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk && inRange(fcb->rec)) {
        if (matches(fcb->rec)) {
            status = _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1);
            if (status != kBsOk) break;
        }
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk || status == kBsEndOfFile || status == kBsKeyNotFound ? kBsOk : status;
}

// The figures that neighbouring modules keep for one CTAP of a period: chargeable gains, non-corporate
// distributions, buildings allowances. False when one cannot be written.
[[nodiscard]] bool WriteCtapFigures(const PMCO_INT_REF& ref, std::uint32_t periodId, int ctapNo, const CtapFiguresSpec& f) {
    bool ok = true;
    if (f.has_gains) {
        CAPASS_RESULTS results{};
        results.gains = f.chargeable_gains;
        results.losses_of_period = f.allowable_losses;
        results.losses_bf = f.capital_losses_brought_forward;
        const double allowable = std::min(f.chargeable_gains, f.allowable_losses + f.capital_losses_brought_forward);
        results.net_gains = f.chargeable_gains - allowable;
        // The results are keyed by the assets period that client loading hands the capital-assets collection: the
        // client record's, which loading leaves at 0.
        const std::int32_t code = static_cast<std::int32_t>(
            CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
        ok = WriteCapAssResults(ref, 0, periodId, code, results) == kBsOk;
    }
    if (ok && f.has_distributions)
        ok = WriteNCDDistributions(ref, periodId, ctapNo, f.non_corporate_distributions) == kBsOk;
    if (ok && f.has_buildings) {
        BuildingsAllowanceFigures b;
        b.industrial_allowances = f.industrial_allowances;
        b.industrial_charges = f.industrial_charges;
        b.agricultural_allowances = f.agricultural_allowances;
        b.agricultural_charges = f.agricultural_charges;
        b.renovation_allowance = f.renovation_allowance;
        b.renovation_improvements = f.renovation_improvements;
        b.structures_allowance = f.structures_allowance;
        b.structures_qualifying_expenditure = f.structures_qualifying_expenditure;
        b.industrial_wdv_brought_forward = f.industrial_wdv_brought_forward;
        b.industrial_wdv_carried_forward = f.industrial_wdv_carried_forward;
        b.agricultural_wdv_brought_forward = f.agricultural_wdv_brought_forward;
        b.agricultural_wdv_carried_forward = f.agricultural_wdv_carried_forward;
        ok = btba010_store_figures(ref.client_no, periodId, ctapNo, b);
    }
    for (const auto& [trade, figures] : f.trade_buildings)
        ok = ok && btba010_store_trade_figures(ref.client_no, periodId, ctapNo, trade, figures);
    if (ok && !f.structures.empty()) ok = btba010_store_structures(ref.client_no, periodId, ctapNo, f.structures);
    return ok;
}

// The period's loans to participators, each kept under the CTAP that holds the date it was made.
[[nodiscard]] bool WriteLoansToParticipators(const PMCO_INT_REF& ref, std::uint32_t periodId, const PeriodSpec& p) {
    if (p.loans_to_participators.empty()) return true;
    const std::vector<long> ends = CTAPEndDates(p.start, p.end);
    for (size_t k = 0; k < ends.size(); ++k) {
        const int ctap = static_cast<int>(k + 1);
        std::vector<CorpLoanEntry> loans;
        for (const LoanToParticipatorSpec& l : p.loans_to_participators)
            if (l.ctap == ctap) loans.push_back(l.loan);
        if (!loans.empty() && !CCorpLoan::StoreLoans(ref, periodId, ctap, ends[k], loans)) return false;
    }
    return true;
}

// The period's group relief, kind by kind under the CTAP of each company, in the order the file lists them.
[[nodiscard]] bool WriteGroupRelief(const PMCO_INT_REF& ref, std::uint32_t periodId, const PeriodSpec& p) {
    using Orba::Tax::DAL::Wrappers::GroupReliefClaim;
    // Every CTAP is stored, with or without group relief: a re-imported client keeps none the file does not give.
    for (int ctap = 1; ctap <= CountCTAPs(p.start, p.end); ++ctap) {
        std::map<GroupReliefClaim::GroupReliefType, GroupReliefClaim::KindData> kinds;
        std::array<std::string, 3> authorisation;
        for (const GroupReliefSpec& g : p.group_relief) {
            if (g.ctap != ctap) continue;
            if (authorisation[0].empty() && !g.authorisation[0].empty()) authorisation = g.authorisation;
            GroupReliefClaim::KindData& data = kinds[static_cast<GroupReliefClaim::GroupReliefType>(g.kind)];
            data.rows.push_back(g.row);
            if (g.has_analysis) data.details.push_back(g.analysis);
        }
        if (!StoreCTAPGroupRelief(ref, periodId, ctap, kinds, authorisation)) return false;
    }
    return true;
}

// The company's directors as the accounts-production ledger lists them, replacing those it listed before.
[[nodiscard]] bool WriteDirectors(std::uint32_t clientNo, const std::vector<DirectorSpec>& directors) {
    std::vector<DIR_REC> slots;
    for (const DirectorSpec& d : directors) {
        DIR_REC r{};
        strncpy2(r.name, d.name.c_str(), sizeof r.name);
        strncpy2(r.ni_number, d.ni_number.c_str(), sizeof r.ni_number);
        r.commenced = static_cast<std::int32_t>(d.appointed);
        r.ceased = static_cast<std::int32_t>(d.resigned);
        r.analysis_id = d.analysis_id;
        r.order_key = d.order;
        slots.push_back(r);
    }
    return CBT2021DataAccess::ReplaceDirectors(clientNo, slots);
}

// The period's analysis of the directors' remuneration accounts and its accounts-production items (the dates the
// accounts were laid before the AGM and approved, the directors' remuneration in the accounts).
[[nodiscard]] bool WriteDirectorsPeriodFigures(std::uint32_t clientNo, std::uint32_t periodId, const PeriodSpec& p) {
    std::vector<DirectorAnalysedTotal> totals;
    for (const DirectorAnalysisSpec& a : p.director_analysis)
        totals.push_back(DirectorAnalysedTotal{a.account, a.kind, a.director, a.total});
    std::vector<AccountsDataItem> items;
    auto date = [&](std::uint32_t item, long day) {
        if (day == 0) return;
        AccountsDataItem i;
        i.item = item;
        i.type = 3;
        const std::int32_t value = static_cast<std::int32_t>(day);
        i.value.resize(sizeof value);
        std::memcpy(i.value.data(), &value, sizeof value);
        items.push_back(i);
    };
    date(690, p.date_laid_before_agm);
    date(454, p.date_approved_by_directors);
    if (p.has_directors_remuneration_in_accounts) {
        AccountsDataItem i;
        i.item = 8264;
        i.type = 2;
        i.value.resize(sizeof(double));
        std::memcpy(i.value.data(), &p.directors_remuneration_in_accounts, sizeof(double));
        items.push_back(i);
    }
    return CBT2021DataAccess::ReplaceAnalysedTotals(clientNo, periodId, totals) &&
           ReplaceAccountsDataItems(periodId, items);
}

// The ledger's account analysis of a period, under the period's posting entry: an analysed account is named as the
// client's chart names it. Nothing is written for a period without one.
[[nodiscard]] bool WriteAccountAnalysis(std::uint32_t clientNo, std::uint32_t entry,
                                        const std::vector<AccountSpec>& chart,
                                        const std::vector<AccountAnalysisSpec>& analysis) {
    if (analysis.empty()) return true;
    std::vector<accountanalysis::StoredAccount> stored;
    for (const AccountAnalysisSpec& a : analysis) {
        accountanalysis::StoredAccount s;
        s.analysed = a.analysed_postings;
        s.account = a.account;
        for (const AccountSpec& account : chart)
            if (account.number == a.account) s.name = account.description;
        for (const AccountAnalysisNarrativeSpec& n : a.narratives)
            s.narratives.push_back(accountanalysis::StoredNarrative{n.text, n.amount, n.disallowed, n.trade, n.ctap});
        stored.push_back(std::move(s));
    }
    return accountanalysis::ReplaceEntry(clientNo, entry, stored);
}

// Whether the period's capital-allowance pools are worked out from what the practice file gives of it: pools
// brought forward, or an asset of the register that goes into a pool.
bool GivesPools(const PeriodSpec& p) {
    return p.has_pools_brought_forward ||
           std::any_of(p.assets.begin(), p.assets.end(), [](const auto& a) { return a.first.pooled_flag != 0; });
}

// Whether a period of the client before `p` has its pools worked out, so that they carry into `p`.
bool EarlierPeriodGivesPools(const ClientSpec& c, const PeriodSpec& p) {
    return std::any_of(c.periods.begin(), c.periods.end(),
                       [&](const PeriodSpec& q) { return q.end < p.start && GivesPools(q); });
}

// Whether a period of the client after `p` gives its own pools brought forward: those stand over what `p` would
// carry forward, so `p`'s pools are left to the capital allowances menu.
bool LaterPeriodGivesPoolsBroughtForward(const ClientSpec& c, const PeriodSpec& p) {
    return std::any_of(c.periods.begin(), c.periods.end(),
                       [&](const PeriodSpec& q) { return q.start > p.end && q.has_pools_brought_forward; });
}

// The client's posting files, made empty (a replaced client's emptied) and given each period's entry: its balances
// in the ledger, its postings in the business tax posting file. Entries are numbered by the period's place in the
// practice file, from 1.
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

// `postingFilesWritten`: the client's posting files are written already (WritePostingFiles).
[[nodiscard]] bool WriteClient(const ClientSpec& c, std::uint32_t number, const std::string& postingCode,
                 const std::string& replacedId, bool postingFilesWritten, std::string* error) {
    const char* db = GetDBPath();
    const PMCO_INT_REF ref{kClientKindCompany, number};
    char code[4] = {};
    strncpy2(code, postingCode.c_str(), sizeof code);
    const std::string chart = c.chart;

    for (const std::string& f : {"dvca" + chart + ".kql", "dvcs" + chart + ".kql", "dvcp" + chart + ".kql"})
        if (!Ensure(db, f, error)) return false;

    // The client's earlier records go first: each file's range of the client's keys.
    const auto byNumber = [&](char* k) { std::memcpy(k, &number, 4); };
    const auto ofNumber = [&](const char* r) { return Word(r) == number; };
    const auto every = [](const char*) { return true; };
    // The files of the business objects and neighbouring modules: keyed by client kind and number, or by number.
    const auto kindAndNumber = [&](char* k) {
        k[0] = static_cast<char>(kClientKindCompany);
        std::memcpy(k + 1, &number, 4);
    };
    const auto ofKindAndNumber = [&](const char* r) {
        return static_cast<unsigned char>(r[0]) == kClientKindCompany && Word(r + 1) == number;
    };
    struct Range {
        const char* file;
        int recordLength;
        int keyLength;
        bool kindAndNumber;
    };
    // A file the record store knows by name, with the lengths its known-file table gives.
    const auto known = [](const char* file, bool kindAndNumber) {
        Range r{file, 0, 0, kindAndNumber};
        recordstore::KnownFileLengths(file, &r.recordLength, &r.keyLength);
        return r;
    };
    const Range ranges[] = {
        {taxdata::periodindex::kFileName, taxdata::periodindex::RecordLength(), taxdata::periodindex::KeyLength(), false},
        {kCompanyDetailsFile, kCompanyDetailsRecordLength, kCompanyDetailsKeyLength, true},
        // The practice manager's address book: an address the file no longer gives must not stay on the return.
        known(kAddressBookFile, true),
        {kCapAssResultsFile, kCapAssResultsRecordLength, kCapAssResultsKeyLength, true},
        {kNCDDataFile, kNCDDataRecordLength, kNCDDataKeyLength, true},
        {kBuildingsAllowancesFile, kBuildingsAllowancesRecordLength, kBuildingsAllowancesKeyLength, false},
        {kBuildingsAllowanceAssetsFile, kBuildingsAllowanceAssetsRecordLength, kBuildingsAllowanceAssetsKeyLength,
         false},
        {kStructuresAndBuildingsFile, kStructuresAndBuildingsRecordLength, kStructuresAndBuildingsKeyLength, false},
        {kCorpTradingLossesFile, kCorpTradingLossesRecordLength, kCorpTradingLossesKeyLength, false},
        {kCorpTradingLossesReliefsFile, kCorpTradingLossesReliefsRecordLength, kCorpTradingLossesReliefsKeyLength,
         false},
        {kBusinessSizeFile, kBusinessSizeRecordLength, kBusinessSizeKeyLength, false},
        // The trades, and the parts of the UITF40 adjustment allocated to them.
        {kMultipleTradeFile, kMultipleTradeRecordLength, kMultipleTradeKeyLength, false},
        {kTradeUITF40AllocationFile, kTradeUITF40AllocationRecordLength, kTradeUITF40AllocationKeyLength, false},
        {kTradeBuildingsAllowancesFile, kTradeBuildingsAllowancesRecordLength, kTradeBuildingsAllowancesKeyLength,
         false},
        // The period data of the client's CTAPs: pools brought forward that the new file no longer gives are gone.
        {kPeriodDataFile, kPeriodDataRecordLength, kPeriodDataKeyLength, false},
        {kPeriodPoolsDataFile, kPeriodPoolsDataRecordLength, kPeriodPoolsDataKeyLength, false},
        {kUITF40File, kUITF40RecordLength, kUITF40KeyLength, false},
        {kCorpLoanFile, kCorpLoanRecordLength, kCorpLoanKeyLength, false},
        {kCorpLoanParticipantsFile, kCorpLoanParticipantsRecordLength, kCorpLoanParticipantsKeyLength, false},
        {kGroupReliefClaimsFile, kGroupReliefClaimsRecordLength, kGroupReliefClaimsKeyLength, false},
        {kDeclarationFile, kDeclarationRecordLength, kDeclarationKeyLength, false},
        known(kClientTransactionsFile, true),
    };
    // A buildings-allowances file of an earlier data folder takes the current layout before its range is read.
    int deleted = btba010_upgrade_figures_file();
    for (const Range& r : ranges) {
        if (deleted != kBsOk) break;
        if (r.kindAndNumber)
            deleted = DeleteRange(db, r.file, r.recordLength, r.keyLength, kindAndNumber, ofKindAndNumber, every);
        else
            deleted = DeleteRange(db, r.file, r.recordLength, r.keyLength, byNumber, ofNumber, every);
    }
    // The shares of the accounts among the trades; a file of an earlier data folder is keyed without the director.
    if (deleted == kBsOk) {
        deleted = DeleteRange(db, kTradeAllocationFile, kTradeAllocationRecordLength, kTradeAllocationKeyLength,
                              byNumber, ofNumber, every);
        if (deleted != kBsOk)
            deleted = DeleteRange(db, kTradeAllocationFile, kTradeAllocationRecordLength,
                                  kTradeAllocationKeyLengthWithoutDirector, byNumber, ofNumber, every);
    }
    // The client's fixed asset register: its standing records in the chart's client asset file and their figures in
    // the individual-assets table under the chart and the client's period ids.
    if (deleted == kBsOk)
        deleted = DeleteRange(
            db, bustax::ClientAssetFileName(chart.c_str()), kClientAssetRecordLength, kClientAssetKeyLength,
            [&](char* k) {
                std::memcpy(k, &kAssetRecordKind, 4);
                std::memcpy(k + 4, &number, 4);
            },
            [&](const char* r) { return Word(r) == kAssetRecordKind && Word(r + 4) == number; }, every);
    if (deleted == kBsOk) {
        char chartKey[5] = {};
        strncpy2(chartKey, chart.c_str(), sizeof chartKey);
        const std::uint32_t firstPeriod = number * 100;
        deleted = DeleteRange(
            db, kAssetPeriodTableFile, kAssetPeriodTableRecordLength, kAssetPeriodTableKeyLength,
            [&](char* k) {
                std::memcpy(k, chartKey, sizeof chartKey);
                std::memcpy(k + 5, &firstPeriod, 4);
            },
            [&](const char* r) {
                return std::memcmp(r, chartKey, sizeof chartKey) == 0 && Word(r + 5) >= firstPeriod &&
                       Word(r + 5) < firstPeriod + 100;
            },
            every);
    }
    if (deleted == kBsOk) deleted = DeleteClientChartRecords(chart.c_str(), number);
    if (deleted == kBsOk)
        deleted = DeleteRange(db, postingcodes::FileName(chart), postingcodes::RecordLength(), postingcodes::KeyLength(),
                              byNumber, ofNumber, every);
    if (deleted == kBsOk) {
        taxdata::clientdetails::UseFile file(nullptr, kBtModeNormal, kSource);
        if (file.get() != nullptr)
            deleted = taxdata::clientdetails::DeleteClient(file.get(), number, kSource, __LINE__);
        else if (file.status() != kBsFileNotFound)
            deleted = file.status();
    }
    // The client index entry under the client's id (as it was, when the import gives it in another case).
    if (deleted == kBsOk) deleted = clientindex::Remove(replacedId.empty() ? c.id : replacedId, number);
    if (deleted != kBsOk) {
        *error = "cannot remove the earlier records of " + c.id + " (" + recordstore::StatusText(deleted) + ")";
        return false;
    }

    int status = WriteClientDatabaseRecord(c.id.c_str(), number, 1, 0);
    if (status == kBsOk) status = WriteClientBusinessType(number, c.business_type, c.subtype);
    if (status != kBsOk) {
        *error = "cannot write the client index for " + c.id;
        return false;
    }
    if (!taxdata::bo::SetBusinessName(ref, c.name.c_str())) {
        *error = "cannot write the name of " + c.id;
        return false;
    }
    if (!c.address.empty()) {
        unsigned char record[kAddressRecordSize] = {};
        const int offsets[6] = {0, 41, 82, 123, 149, 170};
        const int widths[6] = {41, 41, 41, 26, 21, 9};
        for (size_t i = 0; i < c.address.size() && i < 6; ++i)
            strncpy2(reinterpret_cast<char*>(record) + offsets[i], c.address[i].c_str(), widths[i]);
        if (WriteAddressBookEntry(number, 16, 0, record) != kBsOk) {
            *error = "cannot write the address of " + c.id;
            return false;
        }
    }
    // The practice's agent acting for the company; a company the file gives none has none.
    if (!SetClientPmAgent(ref, c.agent, error)) {
        *error = c.id + ": " + *error;
        return false;
    }

    // Chart: the chart-level markers of every group, then the client's own accounts and mappings.
    status = EnsureChartGroupMarkers(chart.c_str(), 10, std::vector<int>(kGroups.begin(), kGroups.end()));
    std::map<int, std::vector<BT_ORBA_ACCOUNT>> groups;
    for (size_t i = 0; i < c.accounts.size() && status == kBsOk; ++i) {
        const AccountSpec& a = c.accounts[i];
        status = WriteChartAccount(chart.c_str(), number, a.number, a.sub_account, a.description.c_str());
        if (a.group != 0) groups[a.group].push_back(BT_ORBA_ACCOUNT{a.number, a.sub_account, 0, 0});
    }
    const std::uint32_t recordType = c.subtype == 1 ? 11 : 10;
    for (auto it = groups.begin(); it != groups.end() && status == kBsOk; ++it)
        status = WriteChartGroupMapping(chart.c_str(), recordType, number, it->first, it->second.data(),
                                        static_cast<int>(it->second.size()));
    if (status != kBsOk) {
        *error = "cannot write the chart accounts of " + c.id + " (" + recordstore::StatusText(status) + ")";
        return false;
    }
    status = postingcodes::Write(chart, number, code);
    if (status != kBsOk) {
        *error = "cannot write the posting code of " + c.id;
        return false;
    }

    // The company details: its name as registered, trading name and registration number.
    if ((!c.registered_name.empty() || !c.trading_name.empty() || !c.company_number.empty()) &&
        !companyinfo::StoreCompanyDetails(ref, c.registered_name.c_str(), c.trading_name.c_str(),
                                          c.company_number.c_str())) {
        *error = "cannot write the company details of " + c.id;
        return false;
    }
    // The client's details: the tax reference as the practice keeps it, and the company's dates (its first period's
    // start, and the dates of incorporation and of the trade when given).
    {
        namespace clientdetails = taxdata::clientdetails;
        clientdetails::UseFile file(nullptr, kBtModeNormal, kSource);
        if (file.get() == nullptr) {
            *error = "cannot open the client details of " + c.id + " (" + recordstore::StatusText(file.status()) + ")";
            return false;
        }
        if (!c.tax_reference.empty()) {
            char reference[clientdetails::kTaxReference.width] = {};
            strncpy2(reference, c.tax_reference.c_str(), sizeof reference);
            const FAC_ROW rows[] = {clientdetails::Row(clientdetails::kTaxReference, reference), {}};
            if (clientdetails::StoreFields(file.get(), number, clientdetails::kTaxDetailsKind, rows, true, kSource,
                                           __LINE__) != kBsOk) {
                *error = "cannot write the tax reference of " + c.id;
                return false;
            }
        }
        clientdetails::Dates dates;
        dates.trade_begun = static_cast<std::uint32_t>(c.trade_began);
        dates.trade_ended = static_cast<std::uint32_t>(c.trade_ended);
        dates.incorporated = static_cast<std::uint32_t>(c.incorporated);
        dates.first_period_start = static_cast<std::uint32_t>(c.periods.front().start);
        std::vector<FAC_ROW> rows = clientdetails::DatesFields(dates);
        if (clientdetails::StoreFields(file.get(), number, clientdetails::kDatesKind, rows.data(), true, kSource,
                                       __LINE__) != kBsOk) {
            *error = "cannot write the company dates of " + c.id;
            return false;
        }
    }

    // Posting files of the client: recreated empty, then given the periods' balances and postings.
    if (!postingFilesWritten && !WritePostingFiles(c, number, postingCode, error)) return false;
    // The ledger's directors and analyses of a replaced client go with it.
    bool ok = CBT2021DataAccess::RemoveClient(number) && accountanalysis::RemoveClient(number);
    for (size_t i = 0; i < c.periods.size() && ok; ++i) {
        const PeriodSpec& p = c.periods[i];
        const std::uint32_t entry = static_cast<std::uint32_t>(i + 1);
        const std::uint32_t periodId = number * 100 + entry;
        ok = InsertRecord(db, taxdata::periodindex::kFileName, taxdata::periodindex::RecordLength(),
                          taxdata::periodindex::KeyLength(), [&](KQ_FCB* f) {
                              taxdata::periodindex::Encode({number, static_cast<std::uint32_t>(p.end),
                                                            taxdata::periodindex::kAccountingPeriodKind, periodId},
                                                           f->rec, f->record_length);
                          }) == kBsOk;
        // The period record: the office prefix and the trading losses brought forward into the first CTAP, which
        // the losses business object of the company's single trade also holds.
        const double pre = p.has_losses_brought_forward ? p.losses_brought_forward_pre_2017 : 0.0;
        const double broughtForward = p.has_losses_brought_forward ? p.losses_brought_forward : 0.0;
        ok = ok && taxdata::periodpools::WriteImportedFields(
                       periodId, {c.tax_office, broughtForward, pre, p.act_paid, p.act_brought_forward,
                                  p.associated_companies}) == kBsOk;
        if (ok && p.has_losses_brought_forward) {
            CCorpTradingLosses losses(ref, periodId, 1, 0);
            losses.SetBroughtForward(broughtForward);
            losses.SetBroughtForwardPre2017(pre);
            losses.SetBroughtForwardPost2017(broughtForward - pre);
            ok = losses.Save();
        }
        for (size_t k = 0; k < p.ctaps.size() && ok; ++k)
            ok = WriteCtapFigures(ref, periodId, static_cast<int>(k + 1), p.ctaps[k]);
        // The return's answers of every CTAP: those given, and none kept from an earlier import of the client.
        for (int k = 0; k < CountCTAPs(p.start, p.end) && ok; ++k) {
            const CtapFiguresSpec* f = static_cast<size_t>(k) < p.ctaps.size() ? &p.ctaps[k] : nullptr;
            ok = ClearCTAPReturnAnswers(ref, periodId, k + 1);
            if (ok && f != nullptr && f->has_declaration) ok = StoreCTAPDeclaration(ref, periodId, k + 1, f->declaration);
            if (ok && f != nullptr && f->has_summary) ok = StoreCTAPSummary(ref, periodId, k + 1, f->summary);
            if (ok) ok = StoreCTAPNotes(periodId, k + 1, f != nullptr ? f->notes : std::vector<std::string>{});
        }
        ok = ok && WriteLoansToParticipators(ref, periodId, p);
        ok = ok && WriteGroupRelief(ref, periodId, p);
        ok = ok && WriteDirectorsPeriodFigures(number, periodId, p);
        ok = ok && WriteAccountAnalysis(number, entry, c.accounts, p.account_analysis);
        // Each account's share of a trade, kept as the part of the period's total that belongs to the trade.
        for (const TradeAllocationSpec& a : p.trade_allocations) {
            const auto total = p.totals.find(a.account);
            const double amount = total == p.totals.end() ? 0.0 : std::round(total->second * a.percent) / 100.0;
            ok = ok && Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation::StoreTradeAllocation(
                           ref, entry, {a.account, 0, static_cast<long>(a.trade), amount});
        }
        for (const TradeLossesSpec& l : p.trade_losses_brought_forward) {
            if (!ok) break;
            CCorpTradingLosses losses(ref, periodId, 1, static_cast<long>(l.trade));
            losses.SetBroughtForward(l.amount);
            losses.SetBroughtForwardPre2017(l.pre_2017);
            losses.SetBroughtForwardPost2017(l.amount - l.pre_2017);
            ok = losses.Save();
        }
        // A register of pooled assets with no pools brought forward, and no earlier period of the file whose pools
        // carry into this one, starts its pools at nothing.
        const bool startsPools = !p.has_pools_brought_forward && GivesPools(p) && !EarlierPeriodGivesPools(c, p) &&
                                 !LaterPeriodGivesPoolsBroughtForward(c, p);
        if (ok && (p.has_pools_brought_forward || startsPools)) {
            // A company with several trades works its pools out trade by trade: pools naming no trade are the first
            // trade's, and a trade given none starts from nothing.
            std::vector<PeriodSpec::PoolsBroughtForward> entries = p.pools_brought_forward;
            if (entries.empty()) entries.push_back({});
            if (c.trades.size() > 1) {
                const TradeSpec& first = *std::min_element(
                    c.trades.begin(), c.trades.end(), [](const TradeSpec& a, const TradeSpec& b) { return a.id < b.id; });
                for (PeriodSpec::PoolsBroughtForward& e : entries) {
                    if (e.trade != 0) continue;
                    e.trade = first.id;
                    if (p.has_pools_brought_forward)
                        std::cerr << "ctax: warning: client " << c.id << ": the pools brought forward of the period "
                                  << "ending " << IsoDate(p.end) << " name no trade: the first trade, "
                                  << kq::Printable(first.name) << ", takes them\n";
                }
                for (const TradeSpec& t : c.trades)
                    if (std::none_of(entries.begin(), entries.end(),
                                     [&](const PeriodSpec::PoolsBroughtForward& e) { return e.trade == t.id; }))
                        entries.push_back({t.id, 0, 0, 0});
            }
            for (const PeriodSpec::PoolsBroughtForward& e : entries) {
                if (!ok) break;
                CPeriodData pools(ref, periodId, 1, static_cast<long>(e.trade), CountCTAPs(p.start, p.end) == 1);
                pools.SetGp_wdv_bf(e.main);
                pools.SetMp_wdv_bf(e.motor);
                pools.SetSp_wdv_bf(e.special);
                pools.SetOverride_gp_wdvbf(1);
                ok = pools.EnsurePersisted();
            }
        }
        for (const auto& [asset, figures] : p.assets) {
            AssetPeriodData stored = figures;
            std::snprintf(stored.chart_code, sizeof stored.chart_code, "%s", chart.c_str());
            ok = ok && busobjects::StoreAsset(ref, chart.c_str(), asset) &&
                 busobjects::StoreAssetPeriod(ref, periodId, stored);
        }
        for (const auto& [group, assetNo] : p.buildings_allowance_assets)
            ok = ok && btba010_mark_ba_asset(number, group, assetNo);
    }
    for (const auto& [from, size] : c.business_sizes) {
        if (ok && !writeBusinessSizeForClientFromDate(number, from, size)) {
            *error = "cannot write the business size of " + c.id;
            return false;
        }
    }
    if (ok && c.chart_version != 0) {
        ChartHeader header;
        if (!ReadChartHeader(chart.c_str(), &header)) header = ChartHeader{};
        header.version = static_cast<std::uint32_t>(c.chart_version);
        if (WriteChartHeader(chart.c_str(), header) != kBsOk) {
            *error = "cannot write the header of chart " + chart;
            return false;
        }
    }
    for (const TradeSpec& t : c.trades) {
        if (ok && !Orba::Tax::DAL::Wrappers::CMultipleTrade::StoreTrade(
                      ref, Orba::Tax::DAL::Wrappers::CMultipleTrade(static_cast<long>(t.id), t.name, t.start, t.end))) {
            *error = "cannot write the trades of " + c.id;
            return false;
        }
    }
    for (const TransactionSpec& t : c.transactions) {
        if (!AddClientTransaction(ref, static_cast<std::uint32_t>(t.ctap_end), static_cast<std::uint8_t>(t.type),
                                  static_cast<std::uint32_t>(t.date), t.amount)) {
            *error = "cannot write the transactions of " + c.id;
            return false;
        }
    }
    if (ok && !WriteDirectors(number, c.directors)) {
        *error = "cannot write the directors of " + c.id;
        return false;
    }
    for (const auto& [ctapEnd, trade, amount] : c.uitf40_trade_allocations)
        if (ok && !Orba::Tax::DAL::Wrappers::CMultipleTradeUITF40Allocation::StoreTradeUITF40Allocation(
                      ref, ctapEnd, {static_cast<long>(trade), amount})) {
            *error = "cannot write the UITF40 allocations of " + c.id;
            return false;
        }
    if (ok && c.has_uitf40_adjustment && !CUITF40AdjustmentCTax::StoreAdjustment(number, c.uitf40_adjustment)) {
        *error = "cannot write the UITF40 adjustment of " + c.id;
        return false;
    }
    if (!ok) *error = "cannot write the periods of " + c.id;
    return ok;
}

}  // namespace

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

namespace {

// Where the reader is in the file while it parses, to name a key given twice in one object or a nesting too deep.
class KeyWatch {
public:
    // Deeper than any practice file goes (a client's asset figures by CTAP are six levels down).
    static constexpr size_t kMaxDepth = 64;
    struct Refused {
        std::string path;
        std::string reason;
    };

    bool operator()(int, json::parse_event_t event, const json& parsed) {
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
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!frames_.empty()) frames_.pop_back();
                break;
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
};

}  // namespace

bool LoadPractice(const std::string& file, Practice* out, std::string* error) {
    Check c{file, {}};
    out->file = file;
    std::string text;
    std::string reason;
    if (!kq::ReadBoundedFile(file, kq::InputLimit(), &text, &reason)) {
        *error = file + ": " + reason;
        return false;
    }
    json j;
    try {
        KeyWatch watch;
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
    std::set<std::string> ids;
    std::map<std::string, std::pair<int, std::string>> chartVersions;  // chart -> the version given first, and by whom
    for (size_t i = 0; i < clients->size(); ++i) {
        const std::string path = "$.clients[" + std::to_string(i) + "]";
        ClientSpec spec;
        if (!ReadClient(c, (*clients)[i], path, &spec)) {
            *error = c.error;
            return false;
        }
        std::string upper = spec.id;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
        if (!ids.insert(upper).second) {
            *error = file + ": " + path + ".id: duplicate client id \"" + spec.id + "\"";
            return false;
        }
        // The chart's version is the chart's: every client of the file on the chart that gives it agrees.
        if (spec.chart_version != 0) {
            const auto [given, first] = chartVersions.emplace(spec.chart, std::make_pair(spec.chart_version, spec.id));
            if (!first && given->second.first != spec.chart_version) {
                *error = file + ": " + path + ".chart_version: client " + given->second.second + " gives chart " +
                         spec.chart + " another version";
                return false;
            }
        }
        out->clients.push_back(std::move(spec));
    }
    if (!ReadBankAccounts(c, j, &out->bank_accounts) || !ReadAgents(c, j, &out->agents) ||
        !Boolean(c, j, "$", "demo_accounts", &out->demo_accounts)) {
        *error = c.error;
        return false;
    }
    return true;
}

bool SameClientId(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

std::vector<std::string> InitRecordFiles() {
    std::vector<std::string> files(std::begin(kDataFiles), std::end(kDataFiles));
    files.push_back(taxdata::bo::kStoreFile);
    return files;
}

bool IsDataFolder(const std::string& folder) {
    return std::filesystem::exists(std::filesystem::path(folder) / "KQ.INI");
}

bool InitDataFolder(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(folder) / "postings", ec);
    if (ec) {
        *error = "cannot create " + folder + ": " + ec.message();
        return false;
    }
    const fs::path ini = fs::path(folder) / "KQ.INI";
    if (!fs::exists(ini)) {
        std::ofstream out(ini);
        // ctax plays the practice manager: its client-services link is on, so the module takes each client's address
        // and company number from the practice's records.
        out << "[CTAX]\nPOSTINGPATH=postings\n\n[PRACTICE]\nCLIENTSERVICES=1\n";
        if (!out) {
            *error = "cannot write " + ini.string();
            return false;
        }
    }
    kq::SetDataFolder(folder);
    for (const char* f : kDataFiles)
        if (!Ensure(GetDBPath(), f, error)) return false;
    const int status = taxdata::bo::CreateStore(false);
    if (status != kBsOk && status != kBsFileAlreadyExists) {
        *error = "cannot create the business-object store";
        return false;
    }
    if (!kq::registry::KeyExists(kq::registry::kProductRoot) &&
        !kq::registry::SetString(kq::registry::kProductRoot, "DataFolder", folder)) {
        *error = "cannot write the settings file";
        return false;
    }
    return true;
}

namespace {
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::toupper(ch); });
    return text;
}
}  // namespace

// The posting codes of a chart's clients, by client number, in upper case.
std::map<std::uint32_t, std::string> ChartPostingCodes(const std::string& chart) {
    std::map<std::uint32_t, std::string> codes = postingcodes::ReadAll(chart);
    for (auto& [number, code] : codes) code = Upper(code);
    return codes;
}

std::string ChartPostingCode(const std::string& chart, std::uint32_t clientNo) {
    return Upper(postingcodes::Find(chart, clientNo));
}

namespace {

// The charts of the data folder (from the names of their posting-code files), upper case.
std::vector<std::string> DataFolderCharts() {
    std::set<std::string> charts;
    for (std::string name : recordstore::FolderFileNames(GetDBPath())) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
        if (name.size() > 8 && name.compare(0, 4, "DVCP") == 0 && name.compare(name.size() - 4, 4, ".KQL") == 0)
            charts.insert(name.substr(4, name.size() - 8));
    }
    return std::vector<std::string>(charts.begin(), charts.end());
}

// Posting codes are three characters of digits and capital letters: 36 * 36 * 36 of them.
constexpr std::uint32_t kPostingCodeCount = 36 * 36 * 36;

// The posting code of position `at` among all three-character codes (digits before letters, "000" to "ZZZ"); empty
// for a code of digits only, which the import hands out first by the client's number.
std::string LetteredPostingCode(std::uint32_t at) {
    const char* const kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string code(3, '0');
    bool letter = false;
    for (int i = 2; i >= 0; --i) {
        code[static_cast<std::size_t>(i)] = kDigits[at % 36];
        letter = letter || at % 36 >= 10;
        at /= 36;
    }
    return letter ? code : std::string();
}

struct PlannedClient {
    const ClientSpec* spec = nullptr;
    std::uint32_t number = 0;
    std::string code;
    std::string replaced_id;  // the id of the client it replaces, as the data folder holds it
};

// Client numbers and posting codes of an import. Two clients on one chart with one posting code would share
// posting files (importing the second would empty the first's), so a code given that another client of the chart
// holds refuses the import, naming both; a client without a code keeps the one it has, else takes its number
// modulo 1,000, else the next free code of digits, else the first free code with letters.
bool PlanImport(const Practice& practice, const std::vector<ClientSummary>& existing,
                std::vector<PlannedClient>* plan, std::string* error) {
    std::uint32_t next = 1;
    for (const ClientSummary& s : existing) next = std::max(next, s.client_no + 1);
    std::map<std::uint32_t, std::string> idOf;
    for (const ClientSummary& s : existing) idOf[s.client_no] = s.id;
    // Codes in use on each chart: code -> client number.
    std::map<std::string, std::map<std::string, std::uint32_t>> used;
    std::map<std::string, std::map<std::uint32_t, std::string>> held;
    std::map<std::string, std::uint32_t> nextLettered;  // where the search for a lettered code goes on, by chart
    std::map<std::string, bool> digitsTaken;            // every code of three digits is taken, by chart
    auto chartCodes = [&](const std::string& chart) -> std::map<std::string, std::uint32_t>& {
        if (!used.count(chart)) {
            held[chart] = ChartPostingCodes(chart);
            auto& codes = used[chart];
            for (const auto& [number, code] : held[chart]) codes[code] = number;
        }
        return used[chart];
    };
    // A client's agent is one the file gives or one the data folder keeps.
    std::set<std::uint32_t> agents;
    for (const PmAgentSpec& a : practice.agents) agents.insert(a.agent_id);
    for (size_t i = 0; i < practice.clients.size(); ++i) {
        const std::uint32_t agent = practice.clients[i].agent;
        if (agent == 0 || agents.count(agent) != 0) continue;
        const int found = FindPmAgent(agent);
        if (found == kBsOk) continue;
        const std::string path = practice.file + ": $.clients[" + std::to_string(i) + "].agent: ";
        *error = found == kPmAgentNone
                     ? path + "agent " + std::to_string(agent) + " is neither in agents nor kept in the data folder"
                     : path + "the practice's agents cannot be read (" + recordstore::StatusText(found) + ")";
        return false;
    }
    for (size_t i = 0; i < practice.clients.size(); ++i) {
        const ClientSpec& c = practice.clients[i];
        PlannedClient p{&c, 0, {}, {}};
        for (const ClientSummary& s : existing)
            if (SameClientId(s.id, c.id)) {
                p.number = s.client_no;
                p.replaced_id = s.id;
                // A client keeps its chart: its accounts, mappings and posting files belong to the chart it is on.
                if (!s.chart.empty() && s.chart != c.chart) {
                    *error = practice.file + ": $.clients[" + std::to_string(i) + "].chart: client " + s.id +
                             " is on chart " + s.chart + " in the data folder and cannot be moved to chart " +
                             c.chart + " by an import (import it on chart " + s.chart + ", or under a new id)";
                    return false;
                }
            }
        if (p.number == 0) p.number = next++;
        idOf[p.number] = c.id;
        plan->push_back(p);
    }
    // The import replaces its clients' codes: free them first.
    for (const PlannedClient& p : *plan) {
        auto& codes = chartCodes(p.spec->chart);
        for (auto it = codes.begin(); it != codes.end();)
            it = it->second == p.number ? codes.erase(it) : std::next(it);
    }
    // Codes given first, then the defaults around them.
    for (PlannedClient& p : *plan) {
        if (p.spec->posting_code.empty()) continue;
        auto& codes = chartCodes(p.spec->chart);
        const auto it = codes.find(p.spec->posting_code);
        if (it != codes.end()) {
            *error = "client " + p.spec->id + ": posting code " + p.spec->posting_code + " on chart " + p.spec->chart +
                     " is already used by client " + idOf[it->second] +
                     "; two clients of one chart cannot share posting files (give another \"posting_code\")";
            return false;
        }
        p.code = p.spec->posting_code;
        codes[p.code] = p.number;
    }
    for (PlannedClient& p : *plan) {
        if (!p.code.empty()) continue;
        auto& codes = chartCodes(p.spec->chart);
        const auto kept = held[p.spec->chart].find(p.number);
        if (kept != held[p.spec->chart].end() && !kept->second.empty() && !codes.count(kept->second))
            p.code = kept->second;
        // Three digits first, from the client's number; once they are taken, codes with letters in order.
        for (std::uint32_t k = 0; p.code.empty() && !digitsTaken[p.spec->chart] && k < 1000; ++k) {
            char text[8];
            std::snprintf(text, sizeof text, "%03u", (p.number + k) % 1000);
            if (!codes.count(text)) p.code = text;
        }
        if (p.code.empty()) digitsTaken[p.spec->chart] = true;  // none is freed while the import is planned
        for (std::uint32_t& at = nextLettered[p.spec->chart]; p.code.empty() && at < kPostingCodeCount; ++at) {
            const std::string candidate = LetteredPostingCode(at);
            if (!candidate.empty() && !codes.count(candidate)) p.code = candidate;
        }
        if (p.code.empty()) {
            *error = "client " + p.spec->id + ": no posting code is free on chart " + p.spec->chart + " (a chart holds at most " +
                     std::to_string(kPostingCodeCount) + " clients: posting codes of three letters and digits)";
            return false;
        }
        codes[p.code] = p.number;
    }
    return true;
}

}  // namespace

// A message with the reason of the write the storage refused last, when there is one.
std::string WithWriteFailure(std::string message) {
    const recordstore::WriteFailure failure = recordstore::LastWriteFailure();
    if (!failure.empty()) message += ": " + failure.Text();
    return message;
}

namespace {

// The capital-allowance pools of every period of the client that the practice file gives pools for (and of every
// later period they carry into), worked out from the register as the capital allowances menu does, period after
// period, each then computed again: what is computed, printed and filed carries its allowances from the start.
bool WorkOutImportedPools(const ClientSpec& c, std::uint32_t number, std::string* error) {
    std::vector<const PeriodSpec*> periods;
    for (const PeriodSpec& p : c.periods) periods.push_back(&p);
    std::sort(periods.begin(), periods.end(), [](const PeriodSpec* a, const PeriodSpec* b) { return a->end < b->end; });
    std::string chart = c.chart;
    const TBCTRL kept = *GetToolBar();
    bool carried = false;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        if ((!carried && !GivesPools(*periods[i])) || LaterPeriodGivesPoolsBroughtForward(c, *periods[i])) continue;
        carried = true;
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, c.id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, chart.c_str(), sizeof toolbar->chart_code);
        toolbar->business_no = number;
        toolbar->liable_for_ct = 1;
        // Posting entries are numbered by the period's place in the practice file, from 1.
        for (std::size_t k = 0; k < c.periods.size(); ++k)
            if (&c.periods[k] == periods[i]) toolbar->posting_entry = static_cast<std::uint32_t>(k + 1);
        std::vector<std::string> reasons;
        const ctax::ComputeRun run = ctax::ComputeClientPeriod(number, periods[i]->end);
        const bool worked = run.loaded ? ctax::WorkOutLoadedPools(&reasons) : false;
        if (!run.loaded) reasons = run.reasons;
        ctax::EndSession();
        if (!worked) {
            std::string said = "client " + c.id + ": the capital allowances of the period ending " +
                               IsoDate(periods[i]->end) + " could not be worked out from its assets and pools";
            for (std::size_t k = 0; k < reasons.size(); ++k) said += (k == 0 ? ": " : "; ") + kq::Quoted(reasons[k], 400);
            // A store that failed fails the import; pools that cannot be worked out (write access withdrawn) are
            // told, and left to the capital allowances menu's recalculation.
            if (!recordstore::LastWriteFailure().empty()) {
                *GetToolBar() = kept;
                *error = WithWriteFailure(said);
                return false;
            }
            std::cerr << "ctax: warning: " << said
                      << " (Edit > Capital Allowances > D - Recalculate Asset Pools works them out)\n";
        }
    }
    *GetToolBar() = kept;
    return true;
}

}  // namespace

bool WorkOutImportedPools(const Practice& practice, int jobs, std::string* error) {
    std::vector<const ClientSpec*> clients;
    for (const ClientSpec& c : practice.clients)
        if (std::any_of(c.periods.begin(), c.periods.end(), GivesPools)) clients.push_back(&c);
    const auto work = [&clients](std::size_t first, std::size_t last, std::string* why) {
        // Each client in a phase of the folder's use of its own, as a run over many clients computes them: the
        // import holds the folder alone, and the work-out changes it only through the record store and the
        // settings, which keep what they remember of a file in step with this process's own writes.
        struct Phases {
            ~Phases() { kq::EndFolderPhases(); }
        } phases;
        for (std::size_t i = first; i < last; ++i) {
            kq::BeginFolderPhase();
            ClientSummary found;
            if (!FindClient(clients[i]->id, &found)) {
                *why = "client " + clients[i]->id + " is not in the data folder after its import";
                return false;
            }
            if (!WorkOutImportedPools(*clients[i], found.client_no, why)) return false;
        }
        return true;
    };
    if (jobs <= 1 || clients.size() < 2) return work(0, clients.size(), error);
    // The workers open the record files afresh: none stays open here across the fork. The periods of the clients
    // replaced are let go: each worker locks the periods it computes, as a run does, and the import still holds the
    // folder alone, so that no run can open one meanwhile.
    recordstore::CloseAllFiles();
    CLogicalLock::ReleaseAll();
    return RunInForkedWorkers(clients.size(), jobs, work, error);
}

bool CheckImportPlan(const Practice& practice, std::string* error) {
    std::vector<PlannedClient> plan;
    return PlanImport(practice, ListClients(), &plan, error);
}

bool WritePractice(const Practice& practice, int jobs, std::string* error) {
    std::vector<PlannedClient> plan;
    if (!PlanImport(practice, ListClients(), &plan, error)) return false;
    // Posting files are made in the posting folder or nowhere: never in the working folder in its place.
    if (!plan.empty() && PostingFolder().empty()) {
        *error = "the posting folder of the data folder has a path too long to name";
        return false;
    }
    // Each client's posting files are its own and read nothing of the other files: with workers they are written by
    // them, side by side, before the other records are written here (the import lands whole or not at all either way).
    const bool postingFilesWritten = jobs > 1 && plan.size() > 1;
    if (postingFilesWritten) {
        recordstore::CloseAllFiles();
        const auto write = [&plan](std::size_t first, std::size_t last, std::string* why) {
            for (std::size_t i = first; i < last; ++i)
                if (!WritePostingFiles(*plan[i].spec, plan[i].number, plan[i].code, why)) {
                    *why = WithWriteFailure(*why);
                    return false;
                }
            return true;
        };
        if (!RunInForkedWorkers(plan.size(), jobs, write, error)) return false;
    }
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

namespace {

struct ClientEntry {
    std::string id;
    std::uint32_t number = 0;
};

ClientSummary Summarise(const ClientEntry& entry, const std::map<std::uint32_t, std::string>& charts,
                        const std::vector<std::pair<long, std::uint32_t>>& periods) {
    ClientSummary s;
    s.id = entry.id;
    s.client_no = entry.number;
    const PMCO_INT_REF ref{kClientKindCompany, s.client_no};
    s.name = taxdata::bo::GetName(ref).GetBusinessName().GetText();
    s.business_type = BusinessTypeDataAccess::GetBusinessType(ref);
    for (const auto& [end, id] : periods) {
        s.periods.emplace_back(CDatesDataAccess::GetPeriodStart(ref, end), end);
        s.period_ids.push_back(id);
    }
    if (const auto it = charts.find(s.client_no); it != charts.end()) s.chart = it->second;
    return s;
}

// The chart of each client: the first chart, in name order, whose posting-code file holds the client.
std::map<std::uint32_t, std::string> ClientCharts() {
    std::map<std::uint32_t, std::string> charts;
    for (const std::string& chart : DataFolderCharts())
        for (const auto& [number, code] : ChartPostingCodes(chart)) charts.emplace(number, chart);
    return charts;
}

// The periods of the accounting-period index (dvar1202.kql, key {client, end, kind}) from `client` on: end and
// period id of each kind-1 record, by client. `only` keeps to that one client.
std::map<std::uint32_t, std::vector<std::pair<long, std::uint32_t>>> ReadPeriods(std::uint32_t client, bool only) {
    std::map<std::uint32_t, std::vector<std::pair<long, std::uint32_t>>> out;
    namespace periodindex = taxdata::periodindex;
    KQ_FCB* fcb = nullptr;
    if (periodindex::Open(&fcb, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return out;
    periodindex::SetDateKey(fcb, client, 0, 0);
    for (int st = _bt(kBtGetGreaterEqual, fcb, periodindex::kByDate, kSource, __LINE__, 0);
         st == kBsOk && (!only || periodindex::Decode(fcb->rec).client == client);
         st = _bt(kBtGetNext, fcb, periodindex::kByDate, kSource, __LINE__, 0)) {
        const periodindex::Record period = periodindex::Decode(fcb->rec);
        if (period.kind == periodindex::kAccountingPeriodKind)
            out[period.client].emplace_back(static_cast<long>(period.date), period.period_no);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return out;
}

}  // namespace

std::vector<ClientSummary> ListClients() {
    std::vector<ClientEntry> entries;
    for (const clientindex::Entry& e : clientindex::ReadAll()) entries.push_back({e.id, e.number});
    const auto charts = ClientCharts();
    const auto periods = ReadPeriods(0, false);
    static const std::vector<std::pair<long, std::uint32_t>> kNone;
    std::vector<ClientSummary> out;
    out.reserve(entries.size());
    for (const ClientEntry& e : entries) {
        const auto it = periods.find(e.number);
        out.push_back(Summarise(e, charts, it == periods.end() ? kNone : it->second));
    }
    return out;
}

std::vector<std::string> SharedTaxReferences() {
    namespace clientdetails = taxdata::clientdetails;
    clientdetails::UseFile file(nullptr, kBtModeReadOnly, kSource);
    if (file.get() == nullptr) return {};
    // The unique taxpayer reference of each client: the last ten digits of the reference as kept (an office
    // prefix before it is not part of it), with the clients that give it.
    std::map<std::string, std::vector<std::string>> byReference;
    for (const clientindex::Entry& e : clientindex::ReadAll()) {
        char reference[clientdetails::kTaxReference.width + 1] = {};
        const FAC_ROW rows[] = {clientdetails::Row(clientdetails::kTaxReference, reference), {}};
        if (clientdetails::ReadFields(file.get(), e.number, clientdetails::kTaxDetailsKind, rows, kSource,
                                      __LINE__) != kBsOk)
            continue;
        std::string digits;
        for (const char* at = reference; *at != '\0'; ++at)
            if (*at >= '0' && *at <= '9') digits += *at;
        if (digits.size() > 10) digits = digits.substr(digits.size() - 10);
        if (!digits.empty()) byReference[digits].push_back(e.id);
    }
    std::vector<std::string> shared;
    for (const auto& [reference, ids] : byReference) {
        if (ids.size() < 2) continue;
        std::string names;
        for (std::size_t i = 0; i < ids.size(); ++i)
            names += (i == 0 ? "" : i + 1 == ids.size() ? " and " : ", ") + ids[i];
        shared.push_back("clients " + names + " share the tax reference " + reference);
    }
    return shared;
}

std::vector<std::string> ClientFiles(const ClientSummary& client) {
    std::map<std::uint32_t, std::string> codes;
    if (std::string code = ChartPostingCode(client.chart, client.client_no); !code.empty())
        codes.emplace(client.client_no, std::move(code));
    return ClientFiles(client, codes);
}

std::vector<std::string> ClientFiles(const ClientSummary& client, const std::map<std::uint32_t, std::string>& codes) {
    std::vector<std::string> files;
    if (client.chart.empty()) return files;
    for (const char* kind : {"dvca", "dvcs", "dvcp"})
        files.push_back(recordstore::RecordFilePath(GetDBPath(), (kind + client.chart + ".kql").c_str()));
    for (std::string& f : ClientPostingFiles(client, codes)) files.push_back(std::move(f));
    return files;
}

std::vector<std::string> ClientPostingFiles(const ClientSummary& client,
                                           const std::map<std::uint32_t, std::string>& codes) {
    std::vector<std::string> files;
    if (client.chart.empty()) return files;
    if (const auto it = codes.find(client.client_no); it != codes.end()) {
        const std::string posting = PostingFolder();
        if (posting.empty()) return files;
        for (const std::string& name : {PostingFileName(client.chart.c_str(), it->second.c_str()),
                                        BusinessTaxPostingFileName(client.chart.c_str(), it->second.c_str())})
            files.push_back(recordstore::RecordFilePath(posting.c_str(), name.c_str()));
    }
    return files;
}

bool FindClient(const std::string& id, ClientSummary* out) {
    clientindex::Entry indexed;
    if (!clientindex::Find(id, &indexed)) return false;
    ClientEntry entry{id, indexed.number};
    std::map<std::uint32_t, std::string> charts;
    char chart[16] = {};
    for (const std::string& c : DataFolderCharts()) {
        const bool holds = postingcodes::Holds(c, entry.number);
        if (holds) {
            strncpy2(chart, c.c_str(), sizeof chart);
            charts[entry.number] = chart;
            break;
        }
    }
    const auto periods = ReadPeriods(entry.number, true);
    static const std::vector<std::pair<long, std::uint32_t>> kNone;
    const auto it = periods.find(entry.number);
    *out = Summarise(entry, charts, it == periods.end() ? kNone : it->second);
    return true;
}

}  // namespace host
