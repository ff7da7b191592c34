/*
 * Holds stateless helpers that a report context calls while it is set up and while its pages are
 * printed. At set-up they read the identity, pass on the user and create units before the
 * attribute sets that point to them. Later calls build money cells from those sets, or look up
 * CTAPs and trades in the client record. Most results are returned or written through references,
 * but MakeCTAPCurrent changes globals and SetReportUserFromSession changes settings through static
 * methods.
 */
#include "outputs/tagged/ReportContextSupport.h"

#include <cstring>

#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "suite/hostservices.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/GatewayTestReference.h"

namespace tagged {

namespace {

// The part common to the money sets. The sign is left unset for the caller to add where it is
// needed.
std::unique_ptr<CXBRLAttributes> MoneySet(CXBRLUnit* pound, const char* format) {
    auto set = std::make_unique<CXBRLAttributes>();
    set->SetUnits(pound);
    set->SetDecimals(2);
    set->SetFormat(format);
    return set;
}

}  // namespace

// The size limits the search because a field filled to its full width has no NUL. Eight characters
// in an eight-byte field come back as all eight.
std::string FixedText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

CompanyIdentity ReadCompanyIdentity(const G_CURRENCY& client, bool emptyDistrictReplaces) {
    CompanyIdentity identity;
    if (const CT600Struct* first = client.ct600; first != nullptr) {
        // The record's field names do not line up with the identity's. The district is read from
        // tax_office_prefix, while tax_district is the first half of the tax reference.
        const CT600CompanyInformation& c = first->company_information;
        identity.Name = FixedText(c.company_name, sizeof c.company_name);
        const std::string registration = FixedText(c.registration_number, sizeof c.registration_number);
        if (!registration.empty()) identity.RegistrationNumber = registration;
        const std::string district = FixedText(c.tax_office_prefix, sizeof c.tax_office_prefix);
        if (!district.empty() || emptyDistrictReplaces) identity.TaxDistrict = district;
        // Unlike the registration number, the joined reference replaces the default even when both
        // parts are empty.
        identity.TaxReference =
            FixedText(c.tax_district, sizeof c.tax_district) + FixedText(c.tax_reference, sizeof c.tax_reference);
    }
    // Test submissions file under the gateway's test reference (read bounded, ten digits only, logged).
    if (const std::string gateway = GatewayTestTaxReference(); !gateway.empty()) identity.TaxReference = gateway;
    return identity;
}

void SetReportUserFromSession() {
    // Zeroed first, so that the staff field reads as empty if the call leaves it untouched.
    RP_SESSIONDATA session{};
    GetSessionData(&session);
    const std::string user = FixedText(session.staff, sizeof session.staff);
    // These setters are static, so the id applies to the settings classes as a whole and not to
    // one report.
    CHeaderSettings::SetUserID(user);
    CFooterSettings::SetUserID(user);
    CFlySheetSettings::SetUserID(user);
}

counted_ptr<CBusinessSize> LoadBusinessSize(std::uint32_t periodId) {
    counted_ptr<CBusinessSize> size = CBusinessSize::Create(periodId);
    // The result is ignored on purpose: a size that was not populated is still returned to the
    // caller.
    static_cast<void>(size->EnsurePopulated(false));
    return size;
}

void CreateUnitsAndAttributes(CXBRLReportContext& report, const UnitsAndAttributes& into) {
    // The units come first because the sets below take their pointers. The structure is const, but
    // its members are references, so each assignment lands in the caller's own member.
    into.Pound = report.CreateUnit("GBP", "iso4217:GBP");
    into.Percent = report.CreateUnit("Percent", "xbrli:pure");
    into.Integer = report.CreateUnit("IntegerNumber", "xbrli:pure");
    into.Money = MoneySet(into.Pound, "numcommadot");
    // A value below zero is tagged as a positive amount, one of zero or above as a negative amount.
    into.PlusSign = MoneySet(into.Pound, "numcommadot");
    into.PlusSign->SetSign(CXBRLAttributes::Sign::Positive);
    into.MinusSign = MoneySet(into.Pound, "numcommadot");
    into.MinusSign->SetSign(CXBRLAttributes::Sign::Negative);
    into.Dash = MoneySet(into.Pound, "numdash");
    into.Date = std::make_unique<CXBRLAttributes>();
    into.Date->SetFormat("dateslasheu");
    into.Percentage = std::make_unique<CXBRLAttributes>();
    into.Percentage->SetUnits(into.Percent);
    into.Percentage->SetDecimals(2);
    // A scale of -2 means that a printed 25 is reported as 0.25, so the cell shows the percentage
    // and not the fraction.
    into.Percentage->SetScale(-2);
    into.WholeNumber = std::make_unique<CXBRLAttributes>();
    into.WholeNumber->SetUnits(into.Integer);
    into.WholeNumber->SetDecimals(0);
}

CXBRLDataValue* CreateMoneyCell(double amount, const std::string& element, const CXBRLContext* context,
                                const CXBRLTuple* tuple, bool flag, const CXBRLAttributes* money,
                                const CXBRLAttributes* dash, bool withPound) {
    if (kqdoubcmp(amount, 0.0) == 0) {
        auto* zero = new CXBRLStringValue(" - ");
        // The printed dash is no number, so a tagged zero needs the dash set, whose "numdash"
        // format makes it read as zero. The cell is allocated here and not kept, so the caller
        // must pass it on.
        if (!element.empty()) zero->SetTag(element, dash, context, tuple, flag);
        else if (!withPound) zero->SetCanIgnore();
        return zero;
    }
    auto* value = new CXBRLDoubleValue(amount);
    value->SetUsingString(WholeAmountLayout);
    if (withPound) value->SetPrefix(kPoundSign);
    if (!element.empty()) value->SetTag(element, money, context, tuple, flag);
    return value;
}

const CXBRLAttributes* SignedMoneyAttributes(double amount, const CXBRLAttributes* plus,
                                             const CXBRLAttributes* minus) {
    return kqdoubcmp(amount, 0.0) < 0 ? plus : minus;
}

CCTAP* FindPeriodCTAP(const G_CURRENCY& client, std::int32_t ctap) {
    // The range is checked before the cast, so that no number outside the enumeration reaches the
    // collection.
    if (ctap < CTAPNo_1 || ctap > CTAPNo_4 || client.account_period == nullptr) return nullptr;
    return client.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(ctap));
}

bool PeriodHasSeveralCTAPs(const G_CURRENCY& client) {
    return client.account_period != nullptr && client.account_period->GetCTAPCollection()->GetNumberOfCTAPs() > 1;
}

std::pair<long, long> CountCTAPDays(const G_CURRENCY& client, std::int32_t ctap, bool everyCTAP) {
    if (client.account_period == nullptr) return {0, 0};
    const CCTAPCollection* ctaps = client.account_period->GetCTAPCollection();
    long own = 0;
    long total = 0;
    const int last = static_cast<int>(ctaps->GetLastCTAPNo());
    for (int n = 1; n <= last && n <= CCTAPEnumerationSupport::MAX_NUMBER_OF_CTAPS; ++n) {
        const CCTAP* c = ctaps->Get(static_cast<CTAPNo>(n));
        // Gaps and uncounted CTAPs add to neither figure. Take a trading CTAP 1 of 365 days and a
        // non-trading CTAP 2 of 30. Asking for CTAP 2 gives {0, 365}, or {30, 395} with everyCTAP.
        if (c == nullptr || (!everyCTAP && !c->GetIsTrading())) continue;
        total += c->GetDays();
        if (n == ctap) own = c->GetDays();
    }
    return {own, total};
}

std::vector<ReportTrade> TradesOverlappingCTAP(const CCTAP* ctap, const std::vector<ReportTrade>& trades) {
    std::vector<ReportTrade> out;
    if (ctap == nullptr || !ctap->GetIsTrading()) return out;
    for (const ReportTrade& t : trades) {
        const long end = t.GetEndDate();
        // Both ends are inclusive and an end date of 0 means that the trade is still open. For a
        // CTAP of days 100 to 200, a trade that ended on day 100 or starts on day 200 counts, but
        // one starting on day 201 does not.
        if ((end == 0 || ctap->GetStartDate() <= end) && ctap->GetEndDate() >= t.GetStartDate()) out.push_back(t);
    }
    return out;
}

const ReportTrade* FindTradeById(const std::vector<ReportTrade>& trades, long multipleTradeId) {
    // The result points into the caller's vector and is valid only while that vector is unchanged.
    // With duplicate ids the first one is returned.
    for (const ReportTrade& t : trades)
        if (t.GetMultipleTradeId() == multipleTradeId) return &t;
    return nullptr;
}

CCTAP* ReportableCTAP(const G_CURRENCY& client, CTAPNo ctap, bool suppressNonTrading) {
    CCTAP* found = FindPeriodCTAP(client, static_cast<std::int32_t>(ctap));
    if (found == nullptr || (suppressNonTrading && !found->GetIsTrading())) return nullptr;
    return found;
}

void MakeCTAPCurrent(const CCTAP& ctap, std::int32_t code) {
    g_ComputeCTAPCode = code;
    // The result is copied, so later changes to the CTAP's record do not show in the global. A
    // CTAP without a result changes only the code and leaves g_CurrentCTAPData as it was.
    if (const ctap_datastruct* result = ctap.GetCTAXResult(); result != nullptr) g_CurrentCTAPData = *result;
}

int PrintReportPageHeader(int reportType, const PMCO_INT_REF& client, long start, long end, bool contents) {
    CHeaderCallback header;
    // Prep has to run before Header, which prints from what Prep was given. The contents flag is
    // passed twice: once as part of the first-page test and once for itself.
    header.Prep(reportType, client, start, end, contents || rp_pageno() == 1, false, false, contents);
    return header.Header();
}

int PrintReportPageFooter(const CXBRLSection* section) {
    CHeaderCallback footer;
    // A null section counts as one that does not continue.
    return footer.FooterContinued(section != nullptr && section->IsContinuing());
}

}  // namespace tagged
