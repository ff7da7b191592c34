#include "screens/efiling/KeptReturnCheck.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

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

// The end days of the CTAPs of client `clientNo` for which a return is kept: the data folder's Internet folder holds
// each as CT<client number>_<CTAP end day number>.
std::set<long> KeptReturnEnds(const PMCO_INT_REF& client) {
    namespace fs = std::filesystem;
    std::set<long> ends;
    const std::string prefix = "CT" + std::to_string(client.client_no) + "_";
    std::error_code ec;
    for (auto it = fs::directory_iterator(fs::path(GetDBPath()) / "Internet", ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long end = std::stol(digits);
        if (StoredReturnName(client.client_no, end) == name && IsThereAnActiveReturn(client, end, 1) != 0)
            ends.insert(end);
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

std::string KeptReturnsOfLoadedClientNoLongerStated() {
    const G_CURRENCY& loaded = g_CTaxCurrency;
    const PMCO_INT_REF client = loaded.client_ref;
    std::set<long> ends = KeptReturnEnds(client);
    std::string said;
    CheckLoadedCTAPs(client, &ends, &said);
    if (ends.empty()) return said;
    // The other periods of the client with a kept return, by their end: each is computed once for all of them.
    std::map<long, std::set<long>> byPeriod;
    std::vector<long> unplaced;
    for (const long end : ends) {
        G_CURRENCY probe{};
        probe.client_no = client.client_no;
        probe.client_ref = client;
        const std::int32_t period = AccountPeriodHelper().GetFollowingPeriodNumber(&probe, end - 1);
        const long periodEnd = period > 0 ? CDatesDataAccess::GetPeriodEndDate(period) : 0;
        if (periodEnd >= end)
            byPeriod[periodEnd].insert(end);
        else
            unplaced.push_back(end);
    }
    auto add = [&said](const std::string& line) { said += (said.empty() ? "" : "\n") + line; };
    for (const long end : unplaced)
        add("The return kept as " + StoredReturnName(client.client_no, end) + " (a CTAP ending " + kq::DateText(end) +
            ") is of no period the client has now: it cannot be taken to state a computation.");
    bool computedOther = false;
    for (const auto& [periodEnd, keptEnds] : byPeriod) {
        const Orba::Tax::Wrappers::PostingEntry entry = Orba::Tax::Wrappers::GetPostingEntry(client, periodEnd);
        std::set<long> left = keptEnds;
        bool computed = false;
        if (entry.posting_entry_no != 0) {
            computedOther = true;
            computed = WithOtherPeriodComputed(client.client_no, entry, periodEnd, [&](G_CURRENCY& record) {
                CheckLoadedCTAPs(record.client_ref, &left, &said);
            });
        }
        for (const long end : left)
            add("The return kept as " + StoredReturnName(client.client_no, end) + " (a CTAP ending " +
                kq::DateText(end) + ") cannot be checked against its computation: " +
                (entry.posting_entry_no == 0 ? std::string("its period has no accounts")
                 : computed                  ? std::string("its period has no such CTAP now")
                                             : std::string("its period could not be computed")) +
                ".");
    }
    if (computedOther) {
        // The loaded period is loaded and computed again, so that the session holds it as before.
        G_CURRENCY& record = g_CTaxCurrency;
        CTaxCompDriver again;
        if (!again.DoComputationWithoutPreCompute(record.period_end.GetDay(),
                                                  static_cast<long>(record.posting_entry_no)))
            add("The period loaded could not be computed again after the kept returns were checked: reload the "
                "client (F5).");
    }
    return said;
}
