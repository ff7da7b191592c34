/*
 * Prints what a bring forward carried from the previous period into the new one, section by
 * section. RunBringForwardDataReport needs the client's bring_forward collection, opens the report
 * run, prints the client's heading and lets a BringForwardReportCtax print the body. Print selects
 * the column set that the small print helpers rely on, then tests the collection's flags one after
 * another and ends with the postings and the notes. The posting lines come from the business-tax
 * posting file through a shared key and a shared posting record, so one pass over the postings
 * must end before the next begins.
 */
#include "outputs/schedules/bring_forward/BringForwardReport.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "apperiods/BusinessAccountingPeriods.h"
#include "btba/btba010.h"
#include "busobjects/Assets.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/BringForwardDataCollection.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "records/schedules/directors/Directors.h"
#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "helpers/kqerror.h"
#include "helpers/kqhelpers.h"
#include "reporting/WrapReporting.h"
#include "taxdata/GroupCompanyText.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "records/schedules/bring_forward/BringForward.h"

namespace {

constexpr const char* kSource = "BringForwardReport.cpp";
constexpr const char* kMoney = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl";
// Differs from kMoney in its last item alone. It is used for the pool lines, which are printed
// without a test for zero.
constexpr const char* kPoolMoney = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze";
constexpr int kHeading = 51;
constexpr int kDirectorsPostingType = 11;

// The ids 1000 and 1001 are the ones the print calls below pass for each @, label first and value
// second. The row of zeros ends the table.
const RP_COLUMN_ROW kColumns[] = {
    {1000, 45, 0, 0, 0, 1, 0, 0},
    {1001, 20, 0, 0, 0, 2, 0, 0},
    {1002, 0, 0, 0, 0, 1, 0, 0},
    {1003, 0, 0, 0, 0, 1, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Each %a in a format takes a number from the arguments, here kHeading before the title and 0
// after it. With money set, a pound sign is put over the value column.
void Heading(const char* title, bool money) {
    rp_print("\n%a%s%a\n", kHeading, title, 0);
    if (money) rp_print("@%a£%a\n", 1001, kHeading, 0);
}
// The arguments must follow the format exactly, as nothing checks them: each @ takes a column id,
// %s the label, and %ulf takes two, the amount and its layout text.
void Amount(const char* label, double amount, const char* spec = kMoney) {
    rp_print("@%s@%ulf\n", 1000, label, 1001, amount, spec);
}
void TextLine(const char* label, const char* value) { rp_print("@%s@%s\n", 1000, label, 1001, value); }
// The cast gives %d the int it reads from the argument list.
void Whole(const char* label, long value) { rp_print("@%s@%d\n", 1000, label, 1001, static_cast<int>(value)); }
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }

const char* CompanyTypeText(std::int32_t code) {
    static const char* const kTypes[] = {"No company type specified",
                                         "Unit trust or open-investment company",
                                         "Close investment-holding company",
                                         "Company in liquidation",
                                         "Investment trust with housing investment profits",
                                         "Insurance",
                                         "Members club or voluntary association",
                                         "Property management company",
                                         "Charity or owned by a charity",
                                         "Real estate investment trust C - residual company",
                                         "Real estate investment trust C - tax-exempt company"};
    // The bound 10 is the last index of the eleven texts and must change with them. Any other code
    // gives null, and Print then leaves the company type line out.
    return code >= 0 && code <= 10 ? kTypes[code] : nullptr;
}

// A company size in words; a size the company has never had kept is said to be so.
const char* SizeText(int size, int small) {
    // The parameter small is the number at which a scale starts. The UK scale starts at 1, so 2 is
    // Medium; the EC scale starts at 35, so 36 is Medium and 37 is Large. The number 4 has a text
    // on the UK scale alone.
    if (size == small) return "Small";
    if (size == small + 1) return "Medium";
    if (size == small + 2) return "Large";
    if (small == 1 && size == 4) return "End";
    return "Not recorded";
}

// Which of the company's names the return carries, as the company information page offers them.
const char* NameTypeText(std::int16_t type) {
    switch (type) {
        case kNameChoiceCompanyName: return "Company name";
        case kNameChoiceBusinessName: return "Business name";
        case kNameChoiceTradingName: return "Trading name";
        default: return "Not chosen";
    }
}

}  // namespace

// The client is kept as a pointer and not owned, so it must outlive the report object. The dates
// are day numbers, as the caller gets them from GetDay.
BringForwardReportCtax::BringForwardReportCtax(G_CURRENCY* client, long periodStart, long periodEnd)
    : client_(client), period_start_(periodStart), period_end_(periodEnd) {}

BringForwardReportCtax::~BringForwardReportCtax() {
    if (columns_ != 0) rp_destroyset(columns_, 0);
}

// Has to test the same items that PrintLosses prints: an item added there and not here would be
// lost whenever it is the sole one. The trading figures count when they are not zero, the other
// items when their flag is set, even with an amount of 0.
bool BringForwardReportCtax::AnyLossesToReport() const {
    const CBringForwardDataCollection& c = *client_->bring_forward;
    const BF1204& t = c.GetBFTradingData();
    using F = CBringForwardDataCollection;
    return NonZero(t.field_42) || NonZero(t.field_50) || NonZero(t.field_53) || NonZero(t.field_72) ||
           NonZero(t.surplus_act_brought_forward) || NonZero(t.surplus_act_carried_back) || NonZero(t.field_80) ||
           c.GetFlag(F::kFlagScheduleDCaseVI) || c.GetFlag(F::kFlagScheduleDCaseIII) ||
           c.GetFlag(F::kFlagScheduleALosses) || c.GetFlag(F::kFlagManagementExpenses) || c.GetFlag(F::kFlagScheduleDV);
}

void BringForwardReportCtax::PrintLosses() {
    const CBringForwardDataCollection& c = *client_->bring_forward;
    using F = CBringForwardDataCollection;
    if (!c.GetFlag(F::kFlagTradingData) && !AnyLossesToReport()) return;
    // The trading flag alone is not enough: without this test the heading could stand over an
    // empty section.
    if (!AnyLossesToReport()) return;
    Heading("Losses and Reliefs", true);
    // The losses are named as the new period's law names them.
    const BringForwardNames& names =
        BringForwardNamesOfPeriod(static_cast<std::int32_t>(period_start_), static_cast<std::int32_t>(period_end_));
    // Copied into strings so that the endings below can be joined on. Each joined text is a
    // temporary that lives until its print call returns, which is long enough for c_str.
    const std::string trading = names.trading_losses, property = names.property_losses;
    const BF1204& t = c.GetBFTradingData();
    if (NonZero(t.field_42)) Amount("Chargeable losses", t.field_42);
    if (NonZero(t.field_50)) Amount((trading + " brought forward").c_str(), t.field_50);
    if (NonZero(t.field_53)) Amount((trading + " carried back").c_str(), t.field_53);
    if (NonZero(t.field_72)) Amount("ACT brought forward", t.field_72);
    if (NonZero(t.surplus_act_brought_forward)) Amount("Surplus ACT brought forward", t.surplus_act_brought_forward);
    if (NonZero(t.surplus_act_carried_back)) Amount("Surplus ACT carried back", t.surplus_act_carried_back);
    if (NonZero(t.field_80)) Amount((property + " brought forward").c_str(), t.field_80);
    if (c.GetFlag(F::kFlagScheduleDCaseVI)) Amount(names.miscellaneous_losses, c.GetSchDCaseVI());
    if (c.GetFlag(F::kFlagScheduleDCaseIII))
        Amount("Non-Trading loan relationship deficit brought forward ", c.GetSchDCaseIII());
    if (c.GetFlag(F::kFlagScheduleALosses)) Amount(names.property_losses, c.GetSchALosseD());
    if (c.GetFlag(F::kFlagManagementExpenses)) Amount("Management expenses", c.GetExcessManExp());
    if (c.GetFlag(F::kFlagScheduleDV)) {
        // The overseas heading follows the flag, while the rows below it need an amount above 0,
        // so negative amounts are left out here, unlike the trading figures above.
        Heading(names.overseas_income, true);
        for (const SchDVTradesListStruct& row : c.GetSchDVTradeList())
            if (kqdoubcmp(row.amount, 0.0) > 0) Amount(row.description.c_str(), row.amount);
        for (const SchDVOvLandPropListStruct& row : c.GetSchDVLandPropList())
            if (kqdoubcmp(row.amount, 0.0) > 0) Amount(row.description.c_str(), row.amount);
    }
}

// Types 8 and 13 share one title. PrintPostings runs them next to each other, so the heading can
// appear twice in a row, each time with its own postings. A type without a case is headed
// "Posting".
void BringForwardReportCtax::PrintPostingTypeHeading(int postingType) {
    const char* title = "Posting";
    switch (postingType) {
        case 1: title = "Miscellaneous Income"; break;
        case 2: title = "Charges on Income"; break;
        case 3: title = "Trading Expenses Disallowed"; break;
        case 4: title = "Trade Income Disallowed"; break;
        case 5: title = "Property Expenses"; break;
        case 8: title = "Loan Relationships"; break;
        case 10: title = "Disallowed Expense Accounts"; break;
        case 11: title = "Directors' Remuneration"; break;
        case 13: title = "Loan Relationships"; break;
        case 15: title = "Investment Income"; break;
        case 16: title = "Trading Expenses Allowable"; break;
        case 18: title = "Property Income"; break;
        default: break;
    }
    rp_print("\n%a%s%a\n", 2, title, 0);
}

namespace {

// Calls visit with each posting of the type of a business-tax entry of the client, as the computation reads them
// (a total with its account's total of the ledger).
template <class Visit>
void ForEachPostingOfType(const G_CURRENCY* client, std::uint32_t entry, int postingType, Visit visit) {
    // Entry 0 means there is no such entry, so a period without a predecessor simply yields no
    // postings.
    if (entry == 0 || client->chart_code[0] == '\0') return;
    // The posting file is fetched on first use. The pointers are tested again afterwards, as they
    // may still be null, and then nothing is visited.
    if (btpost_fcb == nullptr) FCBBroker::Get(10, client->chart_code, client->posting_code);
    if (btpost_fcb == nullptr || btpost_key == nullptr) return;
    // Clears what an earlier pass left in the shared key before the entry and type are set in it.
    // The loop then hands visit a reference to the one shared posting record, so a visitor must
    // copy whatever it wants to keep.
    std::memset(btpost_key, 0, kBtPostingKeyLength);
    SetBusinessTaxPostingKey1(btpost_key, entry, static_cast<std::uint16_t>(postingType));
    while (CPostingsHelper::GetNextPosting(client, postingType, 0, 1, entry)) visit(static_cast<const POSTING&>(posting));
}

std::string DirectorName(const POSTING& p, bool* directorsRead) {
    // The directors are read when the first name is needed. The caller holds the flag, so one run
    // of PrintPostings reads them at most once, however many postings it names.
    if (!*directorsRead) ReadDirectorsSorted();
    *directorsRead = true;
    const std::uint32_t slot = p.number;  // the director's index + 1
    // Slot 3 is g_DirectorsTable[2]. Slot 0, a slot past the table and an entry without a name
    // fall back to the posting's own description. The length is limited by strnlen because a full
    // array need not end in a zero.
    if (slot >= 1 && slot <= static_cast<std::uint32_t>(kDirectorsTableSize) && g_DirectorsTable[slot - 1].name[0] != '\0')
        return std::string(g_DirectorsTable[slot - 1].name, strnlen(g_DirectorsTable[slot - 1].name, sizeof g_DirectorsTable[0].name));
    return std::string(p.description, strnlen(p.description, sizeof p.description));
}

}  // namespace

// Works in two passes: first what the new period's entry received, if the posting flag is set,
// then what the previous period's entry holds that was not carried over. The types are printed in
// the order of kTypes, not by number.
void BringForwardReportCtax::PrintPostings() {
    const CBringForwardDataCollection& c = *client_->bring_forward;
    static constexpr int kTypes[] = {10, 3, 1, 18, 5, 13, 8, 2, 15, 16, 4, 11};
    const bool brought = c.GetFlag(CBringForwardDataCollection::kFlagPostingData);
    bool directorsRead = false;
    if (brought) {
        // The ledger accounts the new period analyses, under their posting types.
        Heading("Postings", true);
        for (int type : kTypes) {
            // Set by the first posting printed, so a type with nothing to show gets no heading.
            bool headed = false;
            ForEachPostingOfType(client_, client_->bt_posting_entry, type, [&](const POSTING& p) {
                if (p.kind != 5) return;
                if (!headed) PrintPostingTypeHeading(type);
                headed = true;
                char account[32];
                // Account 4000 with last_field 2 prints as 4000/2, and with last_field 0 as 4000.
                // Two ten-digit numbers, the slash and the end mark take 22 of the 32 bytes.
                if (p.last_field >= 1)
                    std::snprintf(account, sizeof account, "%u/%u", p.number, p.last_field);
                else
                    std::snprintf(account, sizeof account, "%u", p.number);
                const std::string description(p.description, strnlen(p.description, sizeof p.description));
                rp_print("@%s %s@%ulf\n", 1000, account, description.c_str(), 1001, p.amount, kMoney);
            });
        }
        // What each director's remuneration left unpaid in the previous period, now the new period's unpaid
        // remuneration brought forward.
        bool headed = false;
        ForEachPostingOfType(client_, client_->bt_posting_entry, kDirectorsPostingType, [&](const POSTING& p) {
            // Of the directors' postings, those of the specific kind with an unpaid amount other
            // than zero are listed. The heading and column titles wait for the first of them.
            if (p.kind != kPostingKindSpecific || !NonZero(p.directors[kDirectorsUnpaidBroughtForward])) return;
            if (!headed) {
                rp_print("\n%aUnpaid Directors' Remuneration Brought Forward%a\n", 2, 0);
                TextLine("Director", "£");
            }
            headed = true;
            char amount[40];
            // Whole pounds in a width of eight: 1250.4 becomes 1250 with four spaces before it.
            // The amount goes through TextLine, so the padding is part of the text.
            std::snprintf(amount, sizeof amount, "%8.0lf", p.directors[kDirectorsUnpaidBroughtForward]);
            TextLine(DirectorName(p, &directorsRead).c_str(), amount);
        });
    }
    // What the previous period held that could not come forward.
    bool printed = false, links = false;
    const std::uint32_t previous = static_cast<std::uint32_t>(c.GetPreviousEntry());
    for (int type : kTypes) {
        bool headed = false;
        ForEachPostingOfType(client_, previous, type, [&](const POSTING& p) {
            // These two tests skip what the first pass has dealt with. If nothing was brought
            // forward, the same postings go on and are listed as not carried over.
            if (p.kind == 5 && brought) return;
            if (p.kind == kPostingKindSpecific && type == kDirectorsPostingType && brought) return;
            // Links are noted and not listed. They leave printed unset, so a previous period with
            // links alone gets the links message and, if nothing was brought forward, also the one
            // saying there is no posting data.
            if (p.kind == 4) {
                links = true;
                return;
            }
            // Two marks are kept: printed opens the whole section once, and headed opens each type
            // once.
            if (!printed) {
                rp_print("\n%aPostings\n", kHeading);
                rp_print("@%aFollowing Posting Data cannot be Brought Forward%a\n", 1000, 2, 0);
            }
            printed = true;
            if (!headed) PrintPostingTypeHeading(type);
            headed = true;
            const std::string label =
                type == 11 ? DirectorName(p, &directorsRead) : std::string(p.description, strnlen(p.description, sizeof p.description));
            Amount(label.c_str(), p.amount);
        });
    }
    if (links) {
        rp_print("\n%aThere were links to ORBA postings which could\n", 2);
        rp_print("@%anot be brought forward%a\n\n", 1000, 2, 0);
    }
    // Nothing is said here when postings were brought forward, because the first pass has already
    // printed the Postings heading.
    if (!printed && !brought) {
        rp_print("\n%aPostings\n", kHeading);
        rp_print("@%aNo posting data to bring forward%a\n\n", 1000, 2, 0);
    }
}

void BringForwardReportCtax::PrintNotes() {
    CorpTaxCalcNotes notes(client_, nullptr, nullptr, nullptr);
    // Calculate has to run first: has_notes and lines are read from its result.
    notes.Calculate();
    if (notes.has_notes == 0) return;
    rp_print("\n%aNotes\n", kHeading);
    rp_print("\n");
    // A line holding just a line break is printed as empty, since the format adds its own break
    // and the gap would otherwise double.
    for (const std::string& line : notes.lines) rp_print("%s\n", line == "\r\n" ? "" : line.c_str());
}

bool BringForwardReportCtax::Print() {
    // The print methods below use client_ and its collection without testing them, so this check
    // must stay ahead of them.
    if (client_ == nullptr || client_->bring_forward == nullptr) return false;
    const CBringForwardDataCollection& c = *client_->bring_forward;
    using F = CBringForwardDataCollection;
    // The set is kept in columns_ for the destructor to release, and must be selected before the
    // first section prints.
    columns_ = rp_columnset(0, kColumns, 0, 0, 0);
    rp_selectset(columns_);

    PrintLosses();
    if (c.GetFlag(F::kFlagPools)) {
        Heading("Assets Pool Data", true);
        Amount("General pool WDV brought forward ", c.GetGeneralPool(), kPoolMoney);
        Amount("Special pool WDV brought forward", c.GetSpecialPool(), kPoolMoney);
        // The motor pool line appears for periods that start before the cut-off date; one starting
        // on that date no longer has it.
        if (period_start_ < CDatesDEvu::MAPoolsCutOffDate)
            Amount("Motor pool WDV brought forward", c.GetMotorPool(), kPoolMoney);
    }
    // The buildings-allowance module's additions: the structures it brought forward.
    BTBA_CLIENT_BLOCK block{};
    block.client_no = client_->client_no;
    block.period_id = client_->period_id;
    // Copies as many bytes as the block's array holds, so the client's array must be at least that
    // long. The last byte is then set to zero, which ends a code that fills the array.
    std::memcpy(block.chart_code, client_->chart_code, sizeof block.chart_code);
    block.chart_code[sizeof block.chart_code - 1] = '\0';
    block.chart_type = client_->chart_type;
    block.version2 = client_->version2;
    int printed = 0;
    btba010PrintBuildingAdditions(&block, additions_printed_ ? 1 : 0, &printed, 1);
    // Remembered in the object, so that a further call passes 1 to the module once it has answered
    // that it printed the additions.
    if (printed == 1) additions_printed_ = true;
    // Selected again because the module prints in between and may have chosen columns of its own;
    // the sections below depend on ids 1000 and 1001 of this set.
    rp_selectset(columns_);
    if (c.GetFlag(F::kFlagNonTradingLosses)) {
        Heading("Non Trading Assets", true);
        Amount("Non Trading Assets", c.GetNonTradingLosses());
    }
    if (c.GetFlag(F::kFlagNCD)) {
        Heading("Non Corporate Distribution", true);
        Amount("Non corporate distribution", c.GetNCDLosses());
    }
    if (c.GetFlag(F::kFlagCompanyInfo)) {
        const CompInfoStruct& info = c.GetCompanyInfo();
        rp_print("\n%aCompany Information\n", kHeading);
        TextLine("Close company", YesNo(info.close_company));
        if (const char* type = CompanyTypeText(info.company_type); type != nullptr) TextLine("Company type", type);
        TextLine("Name type", NameTypeText(info.name_type));
    }
    if (c.GetFlag(F::kFlagDeclaration)) {
        rp_print("\n%aDeclaration\n\n", kHeading);
        TextLine("Name", c.GetDeclaration().name);
        TextLine("Status", c.GetDeclaration().status);
    }
    if (c.GetFlag(F::kFlagBankDetails)) {
        const RepaymentStruct& bank = c.GetBankDetails();
        rp_print("\n%aBank Details\n\n", kHeading);
        Whole("Account ID", bank.bank_account_id);
        TextLine("Don't pay sum of £20 or less", YesNo(bank.do_not_pay_20_or_less));
        Amount("Don't pay sum of", bank.do_not_pay_under);
    }
    if (c.GetFlag(F::kFlagDeferredTax)) {
        rp_print("\n%aDeferred Tax\n\n", kHeading);
        char rate[32];
        // Turned into text with two decimals: a rate of 19 prints as 19.00.
        std::snprintf(rate, sizeof rate, "%.2f", c.GetDefferedTax());
        TextLine("Tax rate", rate);
    }
    if (c.GetFlag(F::kFlagCharityExemptions)) {
        const ExemptionStruct& e = c.GetExemption();
        rp_print("\n%aCharity Repayment Reference\n\n", kHeading);
        // In this section the names and references are left out when empty, while the yes/no
        // answers are printed each time.
        if (e.registration_number[0] != '\0') TextLine("Registration Number", e.registration_number);
        if (e.repayment_reference[0] != '\0') TextLine("Repayment Reference", e.repayment_reference);
        TextLine("Company was charity now claiming", YesNo(e.was_charity_now_claiming));
        TextLine("All income and gains exempt from tax", YesNo(e.all_exempt));
        TextLine("Some income and gains not exempted", YesNo(e.some_not_exempt));
        if (e.name[0] != '\0') TextLine("Name", e.name);
        if (e.status[0] != '\0') TextLine("Status", e.status);
    }
    if (c.GetFlag(F::kFlagCharityAssets)) {
        const SEInfoRequired2Struct& a = c.GetCharityAssets();
        rp_print("\n%aCharity Assets\n\n", kHeading);
        TextLine("All Investments + loan were Qualifying", YesNo(a.all_qualifying));
        if (a.number_of_associates != 0) Whole("No. of associates", a.number_of_associates);
    }
    if (c.GetFlag(F::kFlagCorpLoans)) {
        Heading("Loans to Participators", true);
        for (const CCorpLoanBFReportData& loan : c.GetCorpLoans()) Amount(loan.GetName().c_str(), loan.GetAmount());
    }
    if (c.GetFlag(F::kFlagTonnageTaxInfo)) {
        const SFTonnageTaxInfoStruct& t = c.GetTonnageTaxInfo();
        rp_print("\n%aTonnage Tax Data\n\n", kHeading);
        if (t.group_name[0] != '\0') TextLine("Group name", t.group_name);
        if (t.representative_name[0] != '\0') TextLine("Representative name", t.representative_name);
        char reference[32];
        // The three parts are joined even when some are empty, so the slashes remain. A text
        // longer than 31 characters is cut by snprintf.
        std::snprintf(reference, sizeof reference, "%s/%s/%s", t.tax_reference_1, t.tax_reference_2, t.tax_reference_3);
        TextLine("Tax reference", reference);
        TextLine("Tax group election", YesNo(t.tax_group_election));
        TextLine("Representative", YesNo(t.representative));
        TextLine("Cover selected", YesNo(t.cover_selected));
        TextLine("Company met limit", YesNo(t.company_met_limit));
        TextLine("Group met limit", YesNo(t.group_met_limit));
        TextLine("Offshore activities", YesNo(t.offshore_activities));
    }
    if (c.GetFlag(F::kFlagTonnageTaxProfits) && !c.GetTonnegeTaxProfit().empty()) {
        rp_print("\n%aTonnage Tax Data Details\n\n", kHeading);
        for (const SFTonnageTaxProfitsList& ship : c.GetTonnegeTaxProfit()) {
            if (ship.name_of_ship[0] != '\0') TextLine("Name of ship", ship.name_of_ship);
            if (ship.imo_number[0] != '\0') TextLine("IMO number", ship.imo_number);
            if (ship.interest_in_ship[0] != '\0')
                rp_print("@%s@ %s\n", 1000, "Interest in ship", 1001, ship.interest_in_ship);
            if (ship.net_tonnage != 0) Whole("Net tonnage", ship.net_tonnage);
        }
    }
    // The flag is not enough here: a count of 0 leaves out the heading as well. The wording of
    // heading and label depends on the day the period starts.
    if (c.GetFlag(F::kFlagAssociatedCompanies) && c.GetAssociatedCompaniesFY1() != 0) {
        const CGroupCompanyText text = CTaxBusinessObjectBroker::GetGroupCompanyText(period_start_);
        rp_print("\n%a%s\n", kHeading, text.GetBringForwardReportGroupCompaniesHeader().c_str());
        Whole(text.GetGroupCompaniesText().c_str(), c.GetAssociatedCompaniesFY1());
    }
    if (c.GetFlag(F::kFlagBusinessSizeUK) || c.GetFlag(F::kFlagBusinessSizeEC)) {
        if (c.GetFlag(F::kFlagBusinessSizeUK)) {
            rp_print("\n%aCompany Size\n", kHeading);
            TextLine("UK", SizeText(c.GetBusinessSizeUK(), 1));
        }
        if (c.GetFlag(F::kFlagBusinessSizeEC)) TextLine("EC", SizeText(c.GetBusinessSizeEC(), 35));
    }
    if (c.GetFlag(F::kFlagTaxAvoidance)) {
        rp_print("\n%aTax Avoidance\n", kHeading);
        for (const TAX_AVOIDANCE_INFO& scheme : c.GetTaxAvoidance()) {
            if (scheme.scheme_reference[0] != '\0') TextLine("Scheme reference No.", scheme.scheme_reference);
            // The tax year is held as the accounting period it falls in: printed as that period's end.
            fvex_BAP year;
            // The order of the tests matters: year is read after find_by_id has succeeded, and an
            // id of 0 is never looked up. Without a match the text is empty and the Tax Year line
            // is left out.
            const std::string described =
                scheme.tax_year != 0 && fvex_BAP::find_by_id(client_->client_no, static_cast<std::uint32_t>(scheme.tax_year), &year)
                    ? year.period_end_date_description()
                    : std::string();
            if (!described.empty()) TextLine("Tax Year", described.c_str());
        }
    }
    if (c.GetFlag(F::kFlagAssetPeriodData)) {
        // The records hold group and asset number but no description, so the names come from the
        // client's asset collection for the new period. The collection may be null, and then no
        // asset is named or printed.
        const auto assets = busobjects::GetAssetCollection(client_->client_ref, client_->chart_code, period_start_, period_end_, false);
        bool headed = false;
        for (const ASSET_PERIOD_DATA& record : c.GetAssetPeriodData()) {
            if (!NonZero(record.wdv_bf)) continue;
            if (!headed) rp_print("\n%aIndividual Assets WDV Brought Forward\n", kHeading);
            headed = true;
            const auto asset = assets != nullptr ? assets->GetAsset(static_cast<std::uint32_t>(record.group),
                                                                    static_cast<std::uint32_t>(record.asset_no))
                                                 : nullptr;
            if (asset == nullptr) continue;  // an asset the collection does not find is left out
            Amount(asset->GetDesc1().c_str(), kqround(record.wdv_bf, 2, 2));
        }
    }
    // Called without a flag test, because PrintPostings also reports that there was nothing to
    // bring forward.
    PrintPostings();
    if (c.GetFlag(F::kFlagNotes)) PrintNotes();
    return false;
}

void RunBringForwardDataReport(RP_INIT_t* block) {
    G_CURRENCY& client = g_CTaxCurrency;
    if (block == nullptr) return;
    // What a bring forward brought forward is known only while it runs: the report printed on its own would be the
    // company's heading alone. Nothing is written then, and the person is told how to have it.
    if (client.bring_forward == nullptr) {
        _exgen_error(0,
                     "The Bring Forward Data Report has nothing to print: it lists what a bring forward brings "
                     "forward while it runs. Run Edit > Bring Forward for the period and choose Print in its "
                     "progress window before closing it.",
                     0, kSource, __LINE__);
        return;
    }
    // The wrapper may be null. The report is then printed all the same, without the calls that
    // open and close the run.
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (wrapper != nullptr) {
        wrapper->BeginReportRun(block);
        wrapper->BeginReport(block);
    }
    // The client's heading, then what this run brought forward (nothing outside a run).
    static_cast<void>(PrintTaxDistrictHeader());
    {
        // The inner block ends the report object here, so its column set is destroyed before
        // rp_logicalclose.
        BringForwardReportCtax report(&client, client.period_start.GetDay(), client.period_end.GetDay());
        static_cast<void>(report.Print());  // answers false by design; what it printed is the report
    }
    rp_logicalclose();
    if (wrapper != nullptr) {
        // Closed in the reverse order of opening: the report first, then the run. A false answer
        // from EndReportRun is shown to the person as an error.
        wrapper->EndReport();
        if (!wrapper->EndReportRun())
            _exgen_error(0, "The bring forward data report could not be written", 0, kSource, __LINE__);
    }
}
