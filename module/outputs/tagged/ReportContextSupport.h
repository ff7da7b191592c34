#pragma once
// What the report contexts of both tagged families do alike: the company's identity read from the return record,
// the report user and business size set up at construction, the units and attribute sets of the tagged values,
// the money cells, the CTAP and trade queries over the copy of the client record, and the page header and footer.
// Each family's context keeps its own members and forwards to these.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "busobjects/BusinessSize.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/MultipleTrade.h"
#include "reportwriter/rp.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "xbrl/XBRL.h"

namespace tagged {

using ReportTrade = Orba::Tax::DAL::Wrappers::CMultipleTrade;

// The text of a fixed-width record field, up to its first NUL.
std::string FixedText(const char* field, std::size_t size);

// The company as the hidden facts of a tagged report name it.
struct CompanyIdentity {
    std::string Name = "Unknown";
    std::string RegistrationNumber = "Unknown";
    std::string TaxDistrict = "000";
    std::string TaxReference = "9999999999";
};

// The identity from the client's first return record (the defaults without one): the company name as it stands,
// the registration number when not empty, the tax district (when not empty, or also when empty with
// `emptyDistrictReplaces`), the two parts of the tax reference joined; then the gateway's test reference, when one
// is set, replaces the tax reference.
CompanyIdentity ReadCompanyIdentity(const G_CURRENCY& client, bool emptyDistrictReplaces);

// Gives the logged-in user's id to the header, footer and fly-sheet settings.
void SetReportUserFromSession();

// The period's business size, populated when the period has an id (a period without one stays unpopulated and the
// sections that classify the company ask again).
counted_ptr<CBusinessSize> LoadBusinessSize(std::uint32_t periodId);

// Where a report context keeps its units and its seven attribute sets of money, dates, percentages and whole
// numbers.
struct UnitsAndAttributes {
    CXBRLUnit*& Pound;
    CXBRLUnit*& Percent;
    CXBRLUnit*& Integer;
    std::unique_ptr<CXBRLAttributes>& Money;        // pounds, 2 decimals, "numcommadot"
    std::unique_ptr<CXBRLAttributes>& PlusSign;     // as Money, tagged as a positive amount
    std::unique_ptr<CXBRLAttributes>& MinusSign;    // as Money, tagged as a negative amount
    std::unique_ptr<CXBRLAttributes>& Dash;         // pounds, 2 decimals, "numdash"
    std::unique_ptr<CXBRLAttributes>& Date;         // "dateslasheu"
    std::unique_ptr<CXBRLAttributes>& Percentage;   // the percent unit, 2 decimals, scale -2
    std::unique_ptr<CXBRLAttributes>& WholeNumber;  // the integer unit, 0 decimals
};

// Creates the units "GBP", "Percent" and "IntegerNumber" on the report, in that order, then the attribute sets.
void CreateUnitsAndAttributes(CXBRLReportContext& report, const UnitsAndAttributes& into);

// A money cell: " - " for an amount equal to zero, tagged with `dash` when an element is named; otherwise the whole
// amount, tagged with `money` when an element is named. With `withPound` a non-zero amount has "£" before it and
// an untagged zero is plain text; without it an untagged zero is a filler the report may leave out.
CXBRLDataValue* CreateMoneyCell(double amount, const std::string& element, const CXBRLContext* context,
                                const CXBRLTuple* tuple, bool flag, const CXBRLAttributes* money,
                                const CXBRLAttributes* dash, bool withPound);

// `plus` for an amount below zero, else `minus`.
const CXBRLAttributes* SignedMoneyAttributes(double amount, const CXBRLAttributes* plus,
                                             const CXBRLAttributes* minus);

// The CTAP of the client's period; null for a number outside 1 to 4 or a client without a period.
CCTAP* FindPeriodCTAP(const G_CURRENCY& client, std::int32_t ctap);
// True when the client's period holds more than one CTAP.
bool PeriodHasSeveralCTAPs(const G_CURRENCY& client);
// (days of the CTAP when counted, total days of the counted CTAPs), over CTAPs 1 to the period's last; trading
// CTAPs only unless `everyCTAP`.
std::pair<long, long> CountCTAPDays(const G_CURRENCY& client, std::int32_t ctap, bool everyCTAP);
// The trades, in list order, that overlap the CTAP; none for a null or non-trading CTAP.
std::vector<ReportTrade> TradesOverlappingCTAP(const CCTAP* ctap, const std::vector<ReportTrade>& trades);
// The trade with the multiple-trade id; null for none.
const ReportTrade* FindTradeById(const std::vector<ReportTrade>& trades, long multipleTradeId);

// The CTAP of the client's period that a report covers: null when it is not in the period, or is not trading while
// the options suppress non-trading CTAP reports.
CCTAP* ReportableCTAP(const G_CURRENCY& client, CTAPNo ctap, bool suppressNonTrading);
// Makes the CTAP the one being computed: its code and a copy of its result record.
void MakeCTAPCurrent(const CCTAP& ctap, std::int32_t code);

// The heading lines of a page of `reportType` over the dates; the first page is the contents or page 1.
int PrintReportPageHeader(int reportType, const PMCO_INT_REF& client, long start, long end, bool contents);
// "continued" under a page whose section goes on.
int PrintReportPageFooter(const CXBRLSection* section);

// A family's page header: nothing on its cover sheet; otherwise the report's dates, or the dates of the CTAP of a
// per-CTAP section when `ctapOf` (the section's CTAP number) finds it.
template <class CoverSheet, class Contents, class CTAPSection, class FindCTAP>
int PrintFamilyPageHeader(CXBRLSection* section, int reportType, const PMCO_INT_REF& client, long start, long end,
                          FindCTAP ctapOf) {
    if (dynamic_cast<CoverSheet*>(section) != nullptr) return 0;
    if (const auto* ctapSection = dynamic_cast<CTAPSection*>(section); ctapSection != nullptr) {
        if (const CCTAP* ctap = ctapOf(ctapSection->GetCTAPNo()); ctap != nullptr) {
            start = ctap->GetStartDate();
            end = ctap->GetEndDate();
        }
    }
    return PrintReportPageHeader(reportType, client, start, end, dynamic_cast<Contents*>(section) != nullptr);
}

// A family's page footer: nothing on its cover sheet.
template <class CoverSheet>
int PrintFamilyPageFooter(CXBRLSection* section) {
    if (dynamic_cast<CoverSheet*>(section) != nullptr) return 0;
    return PrintReportPageFooter(section);
}

}  // namespace tagged
