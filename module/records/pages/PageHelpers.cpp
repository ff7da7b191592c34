/*
 * Gathers helpers for tax district texts, reducing-balance write-downs, in-use flags and return
 * blocks. The district functions funnel into one lookup that leaves its answer in three globals,
 * so each call replaces the result of the one before. The flag functions narrow from a CTAP code,
 * or from every CTAP of the period, to a single CTAP whose flags are stored. Much of the code
 * works on the loaded client's global records, which must be filled first.
 */
#include "records/pages/PageHelpers.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "bustax/bustaxerror.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "practice/addressbook.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/TaxBusinessObjectBroker.h"

char g_TaxDistrictText[256] = {};
char g_TaxDistrictName[256] = {};
bool g_TaxDistrictNotFound = false;

namespace {

constexpr const char* kSource = "PageHelpers";

// The first day of the month of a day number.
long MonthStart(long date) {
    int d = 0, m = 0, y = 0;
    int_to_date(date, &d, &m, &y);
    return date_to_int(1, m, y);
}
// Numbers months consecutively so that a subtraction gives the months between two dates: April
// 2021 is 24255 and July 2020 is 24246, nine months apart.
int MonthIndex(long date) {
    int d = 0, m = 0, y = 0;
    int_to_date(date, &d, &m, &y);
    return y * 12 + (m - 1);
}
long AddYear(long firstOfMonth) {
    int d = 0, m = 0, y = 0;
    int_to_date(firstOfMonth, &d, &m, &y);
    return date_to_int(1, m, y + 1);
}

}  // namespace

const char* AppendLineWithCRLF(char* buffer, std::size_t size, const char* text) {
    if (text == nullptr || text[0] == '\0') return text;
    if (buffer == nullptr || size == 0) return buffer;
    // strnlen stops at the buffer's size, so a buffer without a terminator is not read past its
    // end.
    std::string joined = std::string(buffer, strnlen(buffer, size)) + text + "\r\n";
    strncpy2(buffer, joined.c_str(), static_cast<int>(size));
    return buffer;
}

bool RefreshCT600AfterPageSave(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    // Each block is read only when its own flag says it has not been loaded; one already loaded is
    // compared as it stands.
    if (r->reconciliation.FromBusinessObjects == 0) ClientSetup(&g_CTaxCurrency).CT600Read_Reconciliation(code);
    if (r->income.a.loaded == 0) ReadIncome(code);
    if (r->repayment_claims.loaded == 0) ReadRepaymentClaims(code);
    if (r->deductions.loaded == 0) ReadDeductions(code);
    return kqdoubcmp(r->reconciliation.CISDeductions, 0.0) == 0 && kqdoubcmp(r->income.a.IntraGroupIncome, 0.0) == 0 &&
           kqdoubcmp(r->repayment_claims.first_figure, 0.0) == 0 &&
           kqdoubcmp(r->deductions.LegacyDeduction, 0.0) == 0;
}

bool IsValidTaxDistrictCharacter(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

namespace {

// The district of `reference` through the open districts file: a long reference's district is made of its
// district characters, any other's is its first three characters.
bool BuildTaxDistrictTextFor(KQ_FCB* districts, const std::string& reference, bool longReference) {
    std::string code;
    if (longReference) {
        for (char c : reference)
            if (IsValidTaxDistrictCharacter(c)) code += c;
    } else {
        code = reference.substr(0, 3);
    }
    std::string name = reference;
    g_TaxDistrictNotFound = false;
    bool found = false;
    if (districts != nullptr && !code.empty()) {
        // Zeroing the key keeps bytes of an earlier, longer code out of the search. At most four
        // bytes of the code are used, and the name is taken from byte 4 of the record found.
        std::memset(districts->key, 0, districts->key_length);
        std::memcpy(districts->key, code.c_str(), std::min<std::size_t>(code.size(), 4));
        if (_bt(kBtGetEqual, districts, 0, kSource, __LINE__, 0) == kBsOk) {
            char text[256] = {};
            strncpy2(text, districts->rec + 4, sizeof text);
            name = text;
            found = true;
        }
    }
    // An empty reference is not reported as missing from the file.
    if (!found && !reference.empty()) g_TaxDistrictNotFound = true;
    strncpy2(g_TaxDistrictName, name.c_str(), sizeof g_TaxDistrictName);
    const bool differs = strcasecmp(name.c_str(), reference.c_str()) != 0;
    std::string text;
    bool result = false;
    // Joins reference and name only when the name adds something. With "123" on file the text is
    // "123" and the district's name. With "AB123" not on file the name stays equal to the
    // reference, so the text is just the code "123" and the result is false.
    if ((longReference && differs) || (!longReference && differs && reference.size() <= 3)) {
        text = reference + " " + name;
        result = true;
    } else {
        text = code.empty() ? reference : code;
    }
    strncpy2(g_TaxDistrictText, text.c_str(), sizeof g_TaxDistrictText);
    return result;
}

// The tax districts table, null when it cannot be opened. A data folder without the table names no district (the
// keyed reference stands): only another failure to open it is reported.
KQ_FCB* OpenTaxDistricts() {
    KQ_FCB* fcb = nullptr;
    const int status =
        _btopen(&fcb, 0, 0, 301, 31, GetDBPath(), "dvar0502.kql", owner, kBtModeReadOnly, kSource, __LINE__, 0);
    if (status != kBsOk && status != kBsFileNotFound)
        _BusTaxError(0, ("The tax districts file dvar0502.kql could not be opened: " + std::string(recordstore::StatusText(status))).c_str(),
                     0, kSource, __LINE__);
    return status == kBsOk ? fcb : nullptr;
}

}  // namespace

bool BuildTaxDistrictTextOpen(KQ_FCB* districts, bool corporate, bool paye) {
    std::string reference;
    bool longReference = false;
    if (corporate) {
        reference = g_PeriodData.client_text_300;
        longReference = reference.size() >= 5;
    }
    // Tested second, so the PAYE district wins when both flags are set. With neither flag the
    // reference is empty, and so are the text and the name.
    if (paye) {
        reference = g_PeriodData.paye_district;
        longReference = false;
    }
    return BuildTaxDistrictTextFor(districts, reference, longReference);
}

bool BuildTaxDistrictText(bool corporate, bool paye) {
    // A null table is passed on deliberately: the lookup then falls back to the reference itself
    // and still fills the globals.
    KQ_FCB* fcb = OpenTaxDistricts();
    const bool result = BuildTaxDistrictTextOpen(fcb, corporate, paye);
    if (fcb != nullptr) _btclose(&fcb, kSource, __LINE__, 0);
    return result;
}

std::string ClientTaxReference() {
    std::string prefix, district, reference;
    CompanyInformationDataAccess().SplitClientTaxReference(&prefix, &district, &reference);
    return district + reference;
}

// Runs the same lookup as the district text functions and so overwrites their globals, unless the
// client has no prefix and it returns early.
void ClientTaxDistrict(std::string* code, std::string* name) {
    std::string district, reference;
    CompanyInformationDataAccess().SplitClientTaxReference(code, &district, &reference);
    name->clear();
    if (code->empty()) return;
    KQ_FCB* fcb = OpenTaxDistricts();
    // The district is a short reference: the name comes back joined only when the file knows the district.
    if (BuildTaxDistrictTextFor(fcb, *code, false)) *name = g_TaxDistrictName;
    if (fcb != nullptr) _btclose(&fcb, kSource, __LINE__, 0);
}

// Splits the time at each anniversary month, because the balance is reduced anew there. With 1000
// at 0.25, no cap, from 1 July 2020 to 31 December 2021 and an April anniversary, nine months to
// April 2021 take 187.50 and leave 812.50; nine more take 152.34 and leave about 660.16.
double ApportionAmountByMonths(double amount, long start, long end, long anniversary, double cap, double rate) {
    const long S = MonthStart(start);
    // The day after the end decides the last month: an end of 31 March gives 1 April and counts
    // March, an end of 15 March gives 1 March and does not. The starting month counts in full.
    const long E = MonthStart(end + 1);
    int ad = 0, am = 0, ay = 0, sd = 0, sm = 0, sy = 0;
    int_to_date(anniversary, &ad, &am, &ay);
    int_to_date(S, &sd, &sm, &sy);
    long A = date_to_int(1, am, sy);
    // Steps back a year so that A is the latest anniversary month not after S; the next one then
    // always lies after S.
    if (A > S) A = date_to_int(1, am, sy - 1);
    double left = amount;
    auto writeDown = [&](int months) {
        if (months <= 0) return;
        double down = left * months * rate / 12.0;
        // The yearly cap is shared out by months: six months of 10000 at 0.25 would take 1250, but
        // a cap of 2000 allows 1000.
        if (cap != 0.0 && down > months * cap / 12.0) down = months * cap / 12.0;
        left -= down;
    };
    auto fullYear = [&] {
        double down = left * rate;
        if (cap != 0.0 && down > cap) down = cap;
        left -= down;
    };
    long last = S;
    bool done = false;
    if (A != S) {
        const long next = AddYear(A);
        // The period ends by the first anniversary, so one part-year covers it and the yearly loop
        // must not run.
        if (E <= next) {
            writeDown(MonthIndex(E) - MonthIndex(S));
            done = true;
        } else {
            writeDown(MonthIndex(next) - MonthIndex(S));
            last = next;
        }
    }
    if (!done) {
        while (AddYear(last) <= E) {
            fullYear();
            last = AddYear(last);
        }
        // The months after the last full year; when E falls on an anniversary there are none and
        // nothing is taken.
        writeDown(MonthIndex(E) - MonthIndex(last));
    }
    return left < 1.0 ? 1.0 : left;
}

bool SetClientInUseForCTAP(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap) {
    CDataFlags flags = CTaxBusinessObjectBroker::GetDataFlags(client, periodId, ctap);
    flags.SetClientIsInUse(true);
    return flags.EnsurePersisted();
}

bool SetClientInUseForAllCTAPs(const G_CURRENCY* record) {
    if (record == nullptr || record->account_period == nullptr) return true;
    const int n = record->account_period->GetCTAPCollection()->GetNumberOfCTAPs();
    bool stored = true;
    // CTAPs are numbered from 1. A failure is remembered but does not stop the remaining ones from
    // being marked.
    for (int i = 1; i <= n; ++i)
        if (!SetClientInUseForCTAP(record->client_ref, record->period_id, static_cast<std::uint32_t>(i))) stored = false;
    return stored;
}

bool SetClientInUse(std::int32_t code) {
    if (code == 0) return SetClientInUseForAllCTAPs(&g_CTaxCurrency);
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    // A code that names no CTAP has nothing to mark and counts as success.
    if (ctap == CTAPNo_Invalid) return true;
    return SetClientInUseForCTAP(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, static_cast<std::uint32_t>(ctap));
}

void NotifyPracticeManagerEvent(int event) {
    paeh_simple_event(event, &g_CTaxCurrency.client_ref, g_CTaxCurrency.report_date.GetDay());
}
