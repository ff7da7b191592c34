#include "screens/efiling/KeptReturnCheck.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "bustax/clientindex.h"
#include "bustax/paths.h"
#include "computation/CompDriver.h"
#include "computation/UpdateCT600Values.h"
#include "ctax/efiling.h"
#include "practice/storedreturns.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/client.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/DatesDataAccess.h"

namespace {

// An amount in pounds with its thousands grouped and its pence: "£29,977.34".
std::string Pounds(double amount) {
    char digits[48];
    std::snprintf(digits, sizeof digits, "%.2f", std::fabs(amount));
    std::string whole(digits, std::string(digits).find('.'));
    const std::string pence = std::string(digits).substr(whole.size());
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
    return std::string(amount < 0 ? "-" : "") + "\u00a3" + whole + pence;
}

// The amount of an element's text; false when it holds none.
bool AmountOf(const std::string& text, double* amount) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(value)) return false;
    *amount = value;
    return true;
}

// The amount of the element a path from the document's root reaches; false when the element is there but holds no
// amount. An element the return does not have (a box left blank) is `absent`.
bool StatedAmount(const std::string& xml, const std::vector<std::string>& path, double absent, double* amount) {
    std::string text;
    if (!FindXmlPathText(xml, path, &text)) {
        *amount = absent;
        return true;
    }
    return AmountOf(text, amount);
}

// The CTAP codes of the periods' records, first to fourth.
constexpr CTAPNo kCTAPs[] = {CTAPNo_1, CTAPNo_2, CTAPNo_3, CTAPNo_4};
std::int32_t CodeOf(CTAPNo ctap) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
}

// The end days of the CTAPs for which a return is kept, by client number: the data folder's Internet folder holds
// each as CT<client number>_<CTAP end day number>.
std::map<std::uint32_t, std::set<long>> KeptReturnEnds() {
    namespace fs = std::filesystem;
    std::map<std::uint32_t, std::set<long>> ends;
    std::error_code ec;
    for (auto it = fs::directory_iterator(fs::path(GetDBPath()) / "Internet", ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t underscore = name.find('_');
        if (name.rfind("CT", 0) != 0 || underscore == std::string::npos || underscore < 3 || underscore > 12) continue;
        const std::string numberText = name.substr(2, underscore - 2);
        const std::string digits = name.substr(underscore + 1);
        if (numberText.find_first_not_of("0123456789") != std::string::npos || digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const unsigned long long clientNo = std::stoull(numberText);
        if (clientNo == 0 || clientNo > 0xFFFFFFFFull) continue;
        const std::uint32_t number = static_cast<std::uint32_t>(clientNo);
        const long end = std::stol(digits);
        if (StoredReturnName(number, end) == name &&
            IsThereAnActiveReturn(PMCO_INT_REF{kClientKindCompany, number}, end, 1) != 0)
            ends[number].insert(end);
    }
    return ends;
}

// The lines of the loaded period's CTAPs (as the record g_CTaxCurrency holds them, computed) whose kept returns no
// longer state their computation; the end days of the CTAPs checked are taken out of `ends`.
void CheckLoadedCTAPs(const PMCO_INT_REF& client, std::set<long>* ends, std::string* said) {
    for (const CTAPNo ctap : kCTAPs) {
        const std::int32_t code = CodeOf(ctap);
        if (GetCT600StructForCTAP(code) == nullptr) continue;
        const long end = GetCTAPEndDate(code);
        if (end <= 0 || ends->erase(end) == 0) continue;
        const std::string stale = KeptReturnNoLongerStated(client, code);
        if (!stale.empty()) *said += (said->empty() ? "" : "\n") + stale;
    }
}

}  // namespace

std::string KeptReturnNoLongerStated(const PMCO_INT_REF& client, std::int32_t ctapCode) {
    const long end = GetCTAPEndDate(ctapCode);
    if (end <= 0 || IsThereAnActiveReturn(client, end, 1) == 0) return "";
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(ctapCode, false);
    const std::string which = "The return kept for CTAP " + std::to_string(static_cast<int>(ctap)) + " (" +
                              StoredReturnName(client.client_no, end) + ")";
    std::string xml;
    double kept = 0;
    double keptProfits = 0;
    if (!RetrieveStoredReturnXML(client, end, &xml) ||
        !StatedAmount(xml,
                      {"Body", "IRenvelope", "CompanyTaxReturn", "CalculationOfTaxOutstandingOrOverpaid", "TaxPayable"},
                      std::nan(""), &kept) ||
        !std::isfinite(kept) ||
        !StatedAmount(xml, {"Body", "IRenvelope", "CompanyTaxReturn", "CompanyTaxCalculation", "ChargeableProfits"},
                      0.0, &keptProfits))
        return which +
               " cannot be read for the tax payable and the profits chargeable it states: it cannot be "
               "taken to state the computation; make it again.";
    UpdateCT600Values().UpdateCT600Reconciliation(ctapCode);
    static_cast<void>(ReadDeductionsAndReliefs(ctapCode));  // a block read before stays as it was read
    const CT600Struct* r = GetCT600StructForCTAP(ctapCode);
    if (r == nullptr) return "";
    const double computed = kqround(r->reconciliation.TaxPayable, 2, 0);
    const double profits = r->deductions_and_reliefs.profits;
    std::string differs;
    if (kqdoubcmp(kqround(kept, 2, 0), computed) != 0)
        differs = "it states tax payable of " + Pounds(kept) + " where the computation now gives " + Pounds(computed);
    // The box holds whole pounds.
    if (std::fabs(keptProfits - profits) >= 1.0)
        differs += (differs.empty() ? "it states" : ", and") + std::string(" profits chargeable of ") +
                   Pounds(keptProfits) + " where the computation now gives " + Pounds(std::floor(profits + 0.005));
    if (differs.empty()) return "";
    return which + " " + ctax::kKeptReturnNoLongerStated + " of the CTAP ending " + kq::DateText(end) + ": " + differs +
           " (figures it came from have changed since it was made); make it again.";
}

namespace {

// The kept returns of `client` (end days `ends`) that are not of the loaded period, each checked against its own
// period's computation: each period with a kept return is computed once for all of them, on a record of its own (the
// loaded client's other periods, or the periods of another client with that client on the toolbar). A line for each
// that no longer states its computation or cannot be checked goes to `said`, each beginning with `who`; *computed
// says whether any period was computed (the loaded period is then to be loaded again).
void CheckKeptReturnsOfPeriods(const PMCO_INT_REF& client, bool loadedClient, const std::set<long>& ends,
                               const std::string& who, std::string* said, bool* computed) {
    auto add = [said, &who](const std::string& line) { *said += (said->empty() ? "" : "\n") + who + line; };
    // The periods of the client with a kept return, by their end.
    std::map<long, std::set<long>> byPeriod;
    for (const long end : ends) {
        G_CURRENCY probe{};
        SetClientNumber(probe, client.client_no);
        probe.client_ref = client;
        const std::int32_t period = AccountPeriodHelper().GetFollowingPeriodNumber(&probe, end - 1);
        const long periodEnd = period > 0 ? CDatesDataAccess::GetPeriodEndDate(period) : 0;
        if (periodEnd >= end)
            byPeriod[periodEnd].insert(end);
        else
            add("The return kept as " + StoredReturnName(client.client_no, end) + " (a CTAP ending " +
                kq::DateText(end) + ") is of no period the client has now: it cannot be taken to state a computation.");
    }
    for (const auto& [periodEnd, keptEnds] : byPeriod) {
        const Orba::Tax::Wrappers::PostingEntry entry = Orba::Tax::Wrappers::GetPostingEntry(client, periodEnd);
        std::set<long> left = keptEnds;
        std::string lines;
        bool ran = false;
        bool locked = false;
        if (entry.posting_entry_no != 0) {
            *computed = true;
            const auto check = [&](G_CURRENCY& record) { CheckLoadedCTAPs(record.client_ref, &left, &lines); };
            ran = loadedClient ? WithOtherPeriodComputed(client.client_no, entry, periodEnd, check)
                               : WithOtherClientPeriodComputed(client.client_no, periodEnd, check, &locked);
        }
        for (std::size_t from = 0; from < lines.size();) {
            const std::size_t to = std::min(lines.find('\n', from), lines.size());
            add(lines.substr(from, to - from));
            from = to + 1;
        }
        for (const long end : left)
            add("The return kept as " + StoredReturnName(client.client_no, end) + " (a CTAP ending " +
                kq::DateText(end) + ") cannot be checked against its computation: " +
                (entry.posting_entry_no == 0 ? std::string("its period has no accounts")
                 : ran                       ? std::string("its period has no such CTAP now")
                 : locked                    ? std::string("its period is in use by another user")
                                             : std::string("its period could not be computed")) +
                ".");
    }
}

}  // namespace

std::string KeptReturnsNoLongerStated(bool otherClients) {
    const G_CURRENCY& loaded = g_CTaxCurrency;
    const bool anyLoaded = loaded.client_no != 0 && loaded.account_period != nullptr;
    const PMCO_INT_REF client = loaded.client_ref;
    const std::uint32_t loadedNo = client.client_no;
    std::map<std::uint32_t, std::set<long>> kept = KeptReturnEnds();
    std::string said;
    bool computedOther = false;
    if (anyLoaded) {
        std::set<long> ends = kept[loadedNo];
        CheckLoadedCTAPs(client, &ends, &said);
        if (!ends.empty()) CheckKeptReturnsOfPeriods(client, true, ends, "", &said, &computedOther);
    }
    if (otherClients) {
        for (const auto& [number, ends] : kept) {
            if (ends.empty() || (anyLoaded && number == loadedNo)) continue;
            const std::string id = clientindex::VisibleIdOf(number);
            const std::string who = "Client " + (id.empty() ? "number " + std::to_string(number) : id) + ": ";
            CheckKeptReturnsOfPeriods(PMCO_INT_REF{kClientKindCompany, number}, false, ends, who, &said,
                                      &computedOther);
        }
    }
    if (computedOther && anyLoaded) {
        // The loaded period is loaded and computed again, so that the session holds it as before.
        G_CURRENCY& record = g_CTaxCurrency;
        CTaxCompDriver again;
        if (!again.DoComputationWithoutPreCompute(record.period_end.GetDay(),
                                                  static_cast<long>(record.posting_entry_no)))
            said += std::string(said.empty() ? "" : "\n") +
                    "The period loaded could not be computed again after the kept returns were checked: reload the "
                    "client (F5).";
    }
    return said;
}
