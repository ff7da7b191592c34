/*
 * Fills the group relief pages of a company tax return, either as boxes on a printed facsimile or,
 * when fillMode is 2, as named elements of the electronic return. The functions that fetch a page
 * map layout boxes into a local array and then have it filled for print; the filling functions
 * take the mode from their caller. Everything works on the CTAP in g_ComputeCTAPCode: its schedule
 * is read first, then the rows hanging from its CT600 record are walked. Lists too long for the
 * page either move to a printed schedule or stop at the last printed row with a tick.
 */
#include "outputs/ct600/CT600C.h"

#include <cstring>
#include <string>
#include <vector>

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Fetch.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/schedules/EUFTClaimsDataAccess.h"
#include "helpers/kqhelpers.h"
#include "records/client/StringTableCTax.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/BoxHelper.h"

namespace {

constexpr const char* kSource = "CT600C";
constexpr const char* kTitle = "CT600C Form Error";
// Despite its name this is a string-table id, not zero: it is passed where an overflow needs a
// parent or element, and Name looks it up like the others.
constexpr long kNull = 30511;
// This limit applies to group relief rows only. The EUFT rows are written with truncateName false
// and keep the name as stored.
constexpr std::size_t kCompanyNameCharacters = 29;

std::string Name(long id) { return CStringTableCTax::GetString(static_cast<std::uint32_t>(id)).c_str(); }
// A list's rows sit under their own element, whose name is the parent's name with the text of
// 30486 added to the end.
std::string ListName(long id) { return Name(id) + Name(30486); }

template <std::size_t N>
std::string Field(const char (&field)[N]) {
    // The length is bounded by the array, so a field filled to its last byte without a terminator
    // is copied whole and the read stops at its end.
    return std::string(field, strnlen(field, N));
}

// The four box indices of a list's row (name, period, tax reference, amount), moved on together after each row.
struct RowCursor {
    // Each column is an unbroken run of indices, so a cursor starting at {4, 9, 14, 19} writes its
    // third row to boxes 6, 11, 16 and 21. A sixth row would put its name in box 9, the first
    // period box, which is why printed lists are capped at the column's length.
    int name, period, reference, amount;
    void Advance() {
        ++name;
        ++period;
        ++reference;
        ++amount;
    }
};

// The element names of one list.
struct ListElements {
    // This is finished text from ListName, while the four below are string-table ids that
    // WriteCompanyRow looks up and completes with the row number.
    std::string parent;
    long name, period, reference, amount;
};

// One company of a list as every list writes it.
struct CompanyFields {
    std::string name;
    long start, end;
    // These pointers are borrowed from the row the fields were built from, unlike the name, which
    // is a copy. That row must stay alive until WriteCompanyRow has returned.
    const char* reference[3];
    double amount;
};

// Writes one row as four boxes or elements. The results of the writes are dropped, so a box that
// cannot be written does not keep the rest of the row from being tried.
void WriteCompanyRow(const CompanyFields& row, bool truncateName, const ListElements& list, int number,
                     const RowCursor& at, TAXI_BOXDATA* boxes, int fillMode, long periodStart, long periodEnd) {
    // The number becomes the end of each element name, which tells the rows of one list apart.
    // Callers count only the rows they write, so the numbering has no gaps where a row was passed
    // over.
    const std::string n = std::to_string(number);
    const std::string name = truncateName ? TruncateCompanyName(row.name) : row.name;
    // Sanitising comes after truncation, so the 29-character limit is applied to the company's own
    // name and not to text the sanitiser may have changed. The facsimile gets the name
    // unsanitised.
    const std::string text = fillMode == 2 ? SanitiseElementText(name.c_str()) : name;
    (void)WriteStringBoxByNames(text.c_str(), boxes, at.name, fillMode, list.parent.c_str(),
                                (Name(list.name) + n).c_str(), false, 0);
    (void)WriteCompanyPeriodBox(periodStart, periodEnd, row.start, row.end, boxes, at.period, fillMode,
                                list.parent.c_str(), (Name(list.period) + n).c_str());
    (void)WriteTaxReferenceBoxByNames(row.reference[0], row.reference[1], row.reference[2], boxes, at.reference,
                                      fillMode, list.parent.c_str(), (Name(list.reference) + n).c_str());
    (void)WriteMoneyBoxByNames(row.amount, boxes, at.amount, fillMode, list.parent.c_str(),
                               (Name(list.amount) + n).c_str(), false);
}

// The amount comes in separately because one stored row can carry both a claim for the period and
// one brought forward, and because LimitedClaims may have reduced it. The caller decides which
// amount the row states.
CompanyFields ClaimFields(const CT600ScheduleC1Row& r, double amount) {
    return {Field(r.surrendering_company), static_cast<long>(r.period_start), static_cast<long>(r.period_end),
            {r.tax_reference_1, r.tax_reference_2, r.tax_reference_3}, amount};
}

// The same row holds the period's surrender and the one brought forward, so here too the caller
// picks the amount.
CompanyFields SurrenderFields(const CT600GroupReliefSurrenderedRow& r, double amount) {
    return {Field(r.claimant_name), static_cast<long>(r.period_start), static_cast<long>(r.period_end),
            {r.tax_reference_1, r.tax_reference_2, r.tax_reference_3}, amount};
}

CompanyFields EUFTFields(const EUFTRow& r) {
    return {Field(r.company_name), static_cast<long>(r.period_start), static_cast<long>(r.period_end),
            {r.tax_reference_1, r.tax_reference_2, r.tax_reference_3}, r.amount};
}

// The list's rows go onto the schedule: the continuation tick, the schedule marked and its reference in the first
// row's name box.
void Overflow(TAXI_BOXDATA* boxes, int fillMode, int tickIndex, long tickParent, long tickElement,
              std::uint32_t schedule, int nameIndex, const std::string& nameParent, long nameElement) {
    (void)WriteStringBoxById(kBoxTick, boxes, tickIndex, fillMode, tickParent, tickElement, false, 0);
    (void)MarkScheduleRequired(schedule);
    (void)WriteStringBoxByNames(SeeScheduleText(schedule).c_str(), boxes, nameIndex, fillMode, nameParent.c_str(),
                                Name(nameElement).c_str(), false, 0);
}

// ---- Page 1: claims to group relief ---------------------------------------------------------------------------

// The authorisation of the claims of losses carried forward under a simplified arrangement: the person, the
// company and the person's status. Group and Consortium keys one authorisation for every claim of the CTAP (the
// header's first three texts); the header's own texts for these claims, where a record holds them, stand first.
struct ClaimAuthorisationTexts {
    const char* person;
    const char* company;
    const char* status;
};
ClaimAuthorisationTexts CarriedForwardClaimsAuthorisation(const CT600ScheduleC1& c) {
    // The person alone decides which set is used, and the sets are not mixed: with text_4 filled,
    // an empty company or status is not made good from the first three texts. The company is
    // text_6 and the status text_5, so the second set is not in the order of the first.
    if (c.text_4[0] != '\0') return {c.text_4, c.text_6, c.text_5};
    return {c.text_1, c.text_2, c.text_3};
}

// The authorisation under a simplified arrangement: the person (C35), the company (C30) and the person's status
// (C40). The printed page has no date for it, as the return has none.
void WriteClaimsAuthorisation(TAXI_BOXDATA* boxes, const CT600ScheduleC1& c, int fillMode) {
    // It goes with the claims of the period's losses: without one, the claims of losses carried forward state it.
    if (c.text_1[0] == '\0' || c.has_amount_claimed == 0) return;
    constexpr long kParent = 30518;
    if (fillMode == 2) (void)WriteStringBoxById(kBoxTick, nullptr, 0, fillMode, kParent, 30519, false, 0);
    (void)WriteStringBoxById(c.text_1, boxes, 29, fillMode, kParent, 30269, false, 0);
    (void)WriteStringBoxById(c.text_2, boxes, 30, fillMode, kParent, 30270, false, 0);
    // A zero date means none was entered, and then the element is left out.
    if (fillMode == 2 && c.word_4804 != 0) (void)WriteDateBoxById(c.word_4804, nullptr, 0, fillMode, kParent, 30271);
    (void)WriteStringBoxById(c.text_3, boxes, 31, fillMode, kParent, 30224, false, 0);
}

// The claims as the return states them: where the claims together are more than the profits they may relieve (box
// 310 or 312, as the deductions and reliefs limit them), each claim in turn takes what the ones before it left, so
// that the claims add up to the box; a claim left nothing is not stated.
class LimitedClaims {
public:
    // With 100 claimed and 60 relieved, claims of 50, 30 and 20 come out as 50, 10 and 0, and
    // Total gives 60. When kqdoubcmp finds the two amounts equal nothing is limited, and each
    // claim passes through unchanged.
    LimitedClaims(double claimed, double relieved) : limited_(kqdoubcmp(claimed, relieved) > 0), left_(relieved),
                                                     total_(limited_ ? relieved : claimed) {}
    bool Limited() const { return limited_; }
    double Total() const { return total_; }
    // Each call uses up part of what is left, so it must be called exactly once for each claim and
    // in list order. A second pass over the rows needs a new object.
    double Next(double claim) {
        if (!limited_) return claim;
        const double amount = claim < left_ ? claim : left_;
        left_ = left_ - amount > 0 ? left_ - amount : 0.0;
        // The result is never below zero while the claims are limited, so a limit of zero or less
        // leaves a claim with nothing.
        return amount > 0 ? amount : 0.0;
    }

private:
    // This must stay declared before total_: members are initialised in the order of their
    // declaration, and the initialiser of total_ reads it.
    bool limited_;
    double left_;
    double total_;
};

// What the deductions and reliefs let the claims relieve, once the CTAP's computation has worked it out; before that
// (nothing computed) the claims stand as keyed.
double Relievable(double claimed, double relieved) {
    const ctap_datastruct* result = GetCTAPDataForCTAP(g_ComputeCTAPCode);
    // Handing back the claimed amount makes both sides of the comparison in LimitedClaims equal,
    // and that is what leaves the claims as keyed before a computation exists.
    return result != nullptr && result->computed != 0 ? relieved : claimed;
}

void WriteGroupReliefClaims(TAXI_BOXDATA* boxes, const CT600Struct& record, long start, long end, int fillMode) {
    const CT600ScheduleC1& c = record.schedule_c_part_1;
    // The count reads the schedule itself, so the row list is taken from the record only after it.
    const int n = CountCurrentGroupReliefClaims();
    // Only the printed page has a row limit; the electronic return carries the whole list in the
    // branch below. After an overflow the total, ticks and authorisation are still written on this
    // page.
    if (n > kCT600CGroupReliefRows && fillMode != 2) {
        Overflow(boxes, fillMode, 26, kNull, kNull, 6, 4, Name(kNull), kNull);
    } else if (n > 0) {
        const ListElements list{ListName(30264), 30288, 30289, 30261, 30281};
        // These starts must match the index blocks that FetchCT600CClaimsToGroupReliefBoxes gives
        // its four columns.
        RowCursor at{4, 9, 14, 19};
        int number = 1;
        // One object serves the whole loop, because it carries the unrelieved balance from row to
        // row.
        LimitedClaims taken(c.total_claimed, Relievable(c.total_claimed, record.deductions_and_reliefs.GroupRelief));
        for (const CT600ScheduleC1Row* r = c.rows; r != nullptr; r = r->next) {
            // Rows without a claim for the period are passed over before Next is called, so they
            // take no share of the limit.
            if (r->has_amount_claimed == 0) continue;
            const double amount = taken.Next(r->amount_claimed);
            // With a limit of 60 and claims of 60 and 30, the second is left nothing and is
            // dropped here, before the number and the cursor move on. A zero claim is still
            // written when nothing is limited.
            if (!(amount > 0) && taken.Limited()) continue;
            WriteCompanyRow(ClaimFields(*r, amount), true, list, number++, at, boxes, fillMode, start, end);
            at.Advance();
        }
    }
    // The total below comes from a fresh LimitedClaims and not from the loop's, so it is also
    // right when the rows went to the schedule and no loop ran.
    constexpr long kParent = 30264;
    (void)WriteMoneyBoxById(
        LimitedClaims(c.total_claimed, Relievable(c.total_claimed, record.deductions_and_reliefs.GroupRelief)).Total(), boxes,
                            25, fillMode, kParent, 30265, false);
    // The value is compared as a signed number, so a negative one such as -1 leaves the tick off
    // just as zero does.
    if (static_cast<std::int32_t>(c.word_4801) > 0)
        (void)WriteStringBoxById(kBoxTick, boxes, 27, fillMode, kParent, 30267, false, 0);
    if (static_cast<std::int32_t>(c.word_4805) > 0)
        (void)WriteStringBoxById(kBoxTick, boxes, 28, fillMode, kParent, 30509, false, 0);
    WriteClaimsAuthorisation(boxes, c, fillMode);
    if (fillMode == 2 && c.word_4806 != 0) (void)WriteTickBoxById(1, boxes, 32, fillMode, kParent, 30526);
}

// The boxes are null throughout, since these claims have no place on the first page.
// PrintCarriedForwardClaims puts them on the facsimile, and only the electronic return gets its
// rows from here.
void WriteGroupReliefClaimsBroughtForward(const CT600Struct& record, long start, long end, int fillMode) {
    const CT600ScheduleC1& c = record.schedule_c_part_1;
    if (CountBroughtForwardGroupReliefClaims() >= 1 && fillMode == 2) {
        const ListElements list{ListName(31500), 30288, 30289, 30261, 30281};
        // With no box array to index, the cursor stays at zero and is not advanced; the row number
        // alone tells the rows apart.
        RowCursor at{0, 0, 0, 0};
        int number = 1;
        // Claims of carried-forward losses are limited by their own relief figure, so they do not
        // compete with the period's claims for the same balance.
        LimitedClaims taken(c.total_bf_claimed,
                            Relievable(c.total_bf_claimed, record.deductions_and_reliefs.GroupReliefForCarriedForwardLosses));
        for (const CT600ScheduleC1Row* r = c.rows; r != nullptr; r = r->next) {
            if (r->has_bf_amount_claimed == 0) continue;
            const double amount = taken.Next(r->bf_amount_claimed);
            if (!(amount > 0) && taken.Limited()) continue;
            WriteCompanyRow(ClaimFields(*r, amount), true, list, number++, at, nullptr, fillMode, start, end);
        }
    }
    constexpr long kParent = 31500;
    (void)WriteMoneyBoxById(
        LimitedClaims(c.total_bf_claimed,
                      Relievable(c.total_bf_claimed, record.deductions_and_reliefs.GroupReliefForCarriedForwardLosses))
            .Total(),
        nullptr, 0, fillMode, kParent, 31502, false);
    if (static_cast<std::int32_t>(c.permanent_establishment) > 0)
        (void)WriteStringBoxById(kBoxTick, nullptr, 0, fillMode, kParent, 31501, false, 0);
    const ClaimAuthorisationTexts authorisation = CarriedForwardClaimsAuthorisation(c);
    // Both conditions are needed: the authorisation may have been keyed for the period's claims
    // alone, and it is stated here only when something brought forward is claimed.
    if (c.has_bf_amount_claimed != 0 && authorisation.person[0] != '\0') {
        constexpr long kAuth = 31503;
        if (fillMode == 2) (void)WriteStringBoxById(kBoxTick, nullptr, 0, fillMode, kAuth, 30519, false, 0);
        (void)WriteStringBoxById(authorisation.person, nullptr, 0, fillMode, kAuth, 30269, false, 0);
        (void)WriteStringBoxById(authorisation.company, nullptr, 0, fillMode, kAuth, 30270, false, 0);
        if (c.word_4804 != 0) (void)WriteDateBoxById(c.word_4804, nullptr, 0, fillMode, kAuth, 30271);
        if (fillMode == 2) (void)WriteStringBoxById(authorisation.status, nullptr, 0, fillMode, kAuth, 30224, false, 0);
    }
    if (fillMode == 2 && c.notice_of_consent != 0) (void)WriteTickBoxById(1, nullptr, 0, fillMode, kParent, 30526);
}

// ---- Page 2: amounts surrendered as group relief ---------------------------------------------------------------

// The consenting company's dates: day numbers in the electronic return, the formatted date on the facsimile.
void WriteConsentDate(long date, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    if (fillMode == 2)
        (void)WriteDateBoxById(date, boxes, index, fillMode, parent, element);
    else
        (void)WriteStringBoxById(kq::DateText(date).c_str(), boxes, index, fillMode, parent, element, false, 0);
}

// The consenting company is the one making the return, so its name, tax reference and period come
// from the record and the current CTAP, not from a surrender row.
void WriteConsentCompany(const CT600Struct& record, TAXI_BOXDATA* boxes, int fillMode, long parent) {
    const CT600CompanyInformation& company = record.company_information;
    if (fillMode == 2) (void)WriteStringBoxById(kBoxTick, nullptr, 0, fillMode, parent, 30519, false, 0);
    (void)WriteStringBoxById(FlattenMultiLineText(company.company_name), boxes, 0, fillMode, parent, 30286, false, 0);
    (void)WriteTaxReferenceBoxById(company.tax_office_prefix, company.tax_district, company.tax_reference, boxes, 1,
                                   fillMode, parent, 30261);
    WriteConsentDate(GetCTAPStartDate(g_ComputeCTAPCode), boxes, 2, fillMode, parent, 30262);
    WriteConsentDate(GetCTAPEndDate(g_ComputeCTAPCode), boxes, 3, fillMode, parent, 30263);
}

void WriteIfNotZero(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    // A zero amount leaves the box blank and the element out. The test is exact, so tiny and
    // negative amounts are still written.
    if (amount != 0.0) (void)WriteMoneyBoxById(amount, boxes, index, fillMode, parent, element, false);
}

// Whether anything is surrendered in the period, or of the losses brought forward: the return carries a section of
// surrenders only then (the consent's names, which default to the declarant's, surrender nothing of their own).
bool SurrendersInPeriod(const CT600GroupReliefSurrendered& s) {
    // The flag for the rows is enough by itself, so a section is still made when rows carry
    // amounts but the totals come to zero.
    return s.total != 0.0 || s.trading_losses_ni != 0.0 || s.rows_have_amounts != 0;
}
bool SurrendersBroughtForward(const CT600GroupReliefSurrendered& s) {
    return s.total_bf != 0.0 || s.trading_losses_ni_bf != 0.0 || s.rows_have_bf_amounts != 0;
}

void WriteGroupReliefSurrenders(TAXI_BOXDATA* boxes, const CT600Struct& record, long start, long end, int fillMode) {
    const CT600GroupReliefSurrendered& s = record.group_relief_surrendered;
    const bool surrenders = SurrendersInPeriod(s);
    // Only the electronic return stops here. The printed page goes on to its company details and
    // total, and holds back just the consent further down.
    if (fillMode == 2 && !surrenders) return;
    constexpr long kParent = 30272;
    constexpr long kConsent = 30521;
    const int n = CountCurrentGroupReliefSurrenders();
    // The count does not read the surrenders, so they must have been read for this CTAP before
    // this function is called.
    if (n > kCT600CGroupReliefRows && fillMode != 2) {
        Overflow(boxes, fillMode, 33, kNull, kNull, 7, 12, Name(kParent), kNull);
    } else {
        const ListElements list{ListName(kParent), 30288, 30289, 30004, 30281};
        RowCursor at{12, 17, 22, 27};
        int number = 1;
        // Surrendered amounts are written as stored; unlike the claims, they are not shared out
        // against a limit.
        for (const CT600GroupReliefSurrenderedRow* r = s.rows; r != nullptr; r = r->next) {
            if (r->has_amount == 0) continue;
            WriteCompanyRow(SurrenderFields(*r, r->amount), true, list, number++, at, boxes, fillMode, start, end);
            at.Advance();
        }
    }
    // The printed page always shows the company, while the electronic return names it only under a
    // consent, and so only when an indicator, a name or a status is present.
    if (fillMode != 2)
        PrintCompanyInformationBoxes(record.company_information, boxes);
    else if (s.consent_indicator_5016 == 1 || s.consent_name[0] != '\0' || s.consent_status[0] != '\0')
        WriteConsentCompany(record, boxes, fillMode, kConsent);
    // The calls do not run in index order (4, 37, 5, 7, 6 and so on), so an index cannot be told
    // from a line's position. Each must match the slot given to its box in
    // FetchCT600CSurrendersAsGroupReliefBoxes.
    WriteIfNotZero(s.trading_losses, boxes, 4, fillMode, kParent, 30273);
    WriteIfNotZero(s.trading_losses_ni, boxes, 37, fillMode, kParent, 30438);
    WriteIfNotZero(s.excess_non_trade_capital_allowances, boxes, 5, fillMode, kParent, 30274);
    WriteIfNotZero(s.non_trading_intangibles_losses, boxes, 7, fillMode, kParent, 30276);
    WriteIfNotZero(s.loan_relationship_deficits, boxes, 6, fillMode, kParent, 30275);
    WriteIfNotZero(s.excess_charges, boxes, 8, fillMode, kParent, 30277);
    WriteIfNotZero(s.excess_schedule_a_losses, boxes, 9, fillMode, kParent, 30278);
    WriteIfNotZero(s.excess_management_expenses, boxes, 10, fillMode, kParent, 30279);
    WriteIfNotZero(s.total, boxes, 11, fillMode, kParent, 30485);
    (void)WriteMoneyBoxById(s.rows_total, boxes, 32, fillMode, kParent, 30282, false);
    // The consent's name and status are written once, here, under the consent: a consent to nothing surrendered
    // (its names default to the declarant's) is not printed.
    if (!surrenders) return;
    (void)WriteStringBoxById(s.consent_name, boxes, 34, fillMode, kConsent, 30269, false, 0);
    (void)WriteStringBoxById(s.consent_status, boxes, 35, fillMode, kConsent, 30285, false, 0);
    if (fillMode != 2) return;
    // At most one of the three ticks is written, and the first indicator set wins: with both 5018
    // and 5016 set, only 30526 under the surrenders is ticked.
    if (s.consent_indicator_5018 != 0)
        (void)WriteTickBoxById(1, boxes, 36, fillMode, kParent, 30526);
    else if (s.consent_indicator_5019 != 0)
        (void)WriteTickBoxById(1, boxes, 36, fillMode, kConsent, 30525);
    else if (s.consent_indicator_5016 != 0)
        (void)WriteTickBoxById(1, boxes, 36, fillMode, kConsent, 30527);
}

void WriteGroupReliefSurrendersBroughtForward(const CT600Struct& record, long start, long end, int fillMode) {
    const CT600GroupReliefSurrendered& s = record.group_relief_surrendered;
    constexpr long kParent = 31520;
    constexpr long kConsent = 31530;
    // As with the period's surrenders, an electronic return with nothing brought forward gets no
    // part of this section, not even the consent.
    if (fillMode == 2 && !SurrendersBroughtForward(s)) return;
    if (CountBroughtForwardGroupReliefSurrenders() >= 1 && fillMode == 2) {
        const ListElements list{ListName(kParent), 30288, 30289, 30261, 30281};
        // No page boxes are passed, so the indices stay at zero; PrintCarriedForwardSurrenders
        // lays these rows out for print.
        RowCursor at{0, 0, 0, 0};
        int number = 1;
        for (const CT600GroupReliefSurrenderedRow* r = s.rows; r != nullptr; r = r->next)
            if (r->has_bf_amount != 0)
                WriteCompanyRow(SurrenderFields(*r, r->bf_amount), true, list, number++, at, nullptr, fillMode, start,
                                end);
    }
    if (s.bf_consent_indicator_5023 == 1 || s.bf_consent_name[0] != '\0' || s.bf_consent_status[0] != '\0')
        WriteConsentCompany(record, nullptr, fillMode, kConsent);
    WriteIfNotZero(s.trading_losses_bf, nullptr, 0, fillMode, kParent, 31521);
    WriteIfNotZero(s.trading_losses_ni_bf, nullptr, 0, fillMode, kParent, 30442);
    WriteIfNotZero(s.loan_relationship_deficits_bf, nullptr, 0, fillMode, kParent, 31522);
    WriteIfNotZero(s.property_losses_bf, nullptr, 0, fillMode, kParent, 31523);
    WriteIfNotZero(s.management_expenses_bf, nullptr, 0, fillMode, kParent, 31524);
    WriteIfNotZero(s.intangibles_deficits_bf, nullptr, 0, fillMode, kParent, 31525);
    WriteIfNotZero(s.total_bf, nullptr, 0, fillMode, kParent, 31502);
    // The string table has no name for the companies' total brought forward: it is sent by its own.
    (void)WriteMoneyBoxNamedElement(s.rows_bf_total, nullptr, 0, fillMode, kParent, "AmountSurrenderedTotalBFwd", false);
    (void)WriteStringBoxById(s.bf_consent_name, nullptr, 0, fillMode, kConsent, 30269, false, 0);
    (void)WriteStringBoxById(s.bf_consent_status, nullptr, 0, fillMode, kConsent, 30285, false, 0);
    if (fillMode != 2) return;
    // The order of precedence is the same as for the period's surrenders: 5024, then 5025, then
    // 5023.
    if (s.bf_consent_indicator_5024 != 0)
        (void)WriteTickBoxById(1, nullptr, 0, fillMode, kParent, 30526);
    else if (s.bf_consent_indicator_5025 != 0)
        (void)WriteTickBoxById(1, nullptr, 0, fillMode, kConsent, 30525);
    else if (s.bf_consent_indicator_5023 != 0)
        (void)WriteTickBoxById(1, nullptr, 0, fillMode, kConsent, 30527);
}

// ---- Fetching ---------------------------------------------------------------------------------------------------

struct BoxSpec {
    // The index is the slot in the page's array that the writers address, and the box is the
    // number looked up in the layout. They are tied together only here: on the first page, slot 25
    // is box 156.
    int index;
    long box;
    const char* label;  // null: "<Box n>"
};

template <std::size_t N>
void FetchAll(const std::vector<BoxSpec>& specs, TAXI_BOXDATA (&boxes)[N]) {
    for (const BoxSpec& s : specs) {
        // N comes from the array itself, so an entry beyond a page's box count is skipped and
        // nothing is written outside the array.
        if (s.index < 0 || static_cast<std::size_t>(s.index) >= N) continue;
        const std::string label = s.label != nullptr ? s.label : "<Box " + std::to_string(s.box) + ">";
        // A box the layout lacks is reported there; the others are still fetched and the page still filled.
        (void)FetchFacsimileBox(s.box, &boxes[s.index], label, kTitle, kSource, __LINE__);
    }
}

// `count` rows of one column: boxes from `first` by `step`, with the boxes of rows six and seven given apart.
void Column(std::vector<BoxSpec>* specs, int index, long first, int count, long row6 = 0, long row7 = 0) {
    for (int r = 0; r < count; ++r) {
        // A row's four fields have neighbouring box numbers, so one column goes up by 4: from 128
        // the names are 128, 132, 136, 140 and 144, and the periods start at 129. Rows six and
        // seven do not follow the step, so a count above five needs their boxes passed in, as they
        // default to 0.
        const long box = r < 5 ? first + 4 * r : (r == 5 ? row6 : row7);
        specs->push_back({index + r, box, nullptr});
    }
}

}  // namespace

std::string TruncateCompanyName(const std::string& name) { return FirstCharacters(name, kCompanyNameCharacters); }

namespace {

// Turns the stored rows into print rows in the same order, with each text copied into a fixed
// field under that field's size. The caller must keep the returned vector while writing, because
// EUFTFields points at the tax references inside it.
std::vector<EUFTRow> PrintRowsOf(const std::vector<EUFTCompanyRow>& stored) {
    std::vector<EUFTRow> rows;
    rows.reserve(stored.size());
    for (const EUFTCompanyRow& s : stored) {
        EUFTRow r;
        r.sequence = s.sequence;
        strncpy2(r.company_name, s.name.c_str(), sizeof r.company_name);
        r.period_start = static_cast<std::uint32_t>(s.period_start);
        r.period_end = static_cast<std::uint32_t>(s.period_end);
        strncpy2(r.tax_reference_1, s.tax_reference[0].c_str(), sizeof r.tax_reference_1);
        strncpy2(r.tax_reference_2, s.tax_reference[1].c_str(), sizeof r.tax_reference_2);
        strncpy2(r.tax_reference_3, s.tax_reference[2].c_str(), sizeof r.tax_reference_3);
        r.amount = s.amount;
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

// The rows are built afresh on each call, so a page and a count made at different times each
// reflect the stored rows of their own moment.
std::vector<EUFTRow> EUFTClaimPrintRows(std::int32_t code) { return PrintRowsOf(ScheduleCPart3Rows(code)); }
std::vector<EUFTRow> EUFTSurrenderPrintRows(std::int32_t code) { return PrintRowsOf(EUFTSurrenderRows(code)); }

// Counts rows by their flag and not by their amount, so a flagged claim of zero counts. The
// schedule is read first, so a caller need not have read it, and a CTAP without a record gives 0.
int CountCurrentGroupReliefClaims() {
    const std::int32_t code = g_ComputeCTAPCode;
    (void)ReadScheduleC1(code, false);
    const CT600Struct* record = GetCT600StructForCTAP(code);
    int n = 0;
    if (record != nullptr)
        for (const CT600ScheduleC1Row* r = record->schedule_c_part_1.rows; r != nullptr; r = r->next)
            n += r->has_amount_claimed != 0;
    return n;
}

// The two flags of a row are independent, so a company claimed under both headings is counted here
// and also among the period's claims.
int CountBroughtForwardGroupReliefClaims() {
    const std::int32_t code = g_ComputeCTAPCode;
    (void)ReadScheduleC1(code, false);
    const CT600Struct* record = GetCT600StructForCTAP(code);
    int n = 0;
    if (record != nullptr)
        for (const CT600ScheduleC1Row* r = record->schedule_c_part_1.rows; r != nullptr; r = r->next)
            n += r->has_bf_amount_claimed != 0;
    return n;
}

// Unlike the counts of claims, this one reads nothing: it sees only the rows already in the
// record, so ReadSurrenderedGroupRelief has to come first.
int CountCurrentGroupReliefSurrenders() {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    int n = 0;
    if (record != nullptr)
        for (const CT600GroupReliefSurrenderedRow* r = record->group_relief_surrendered.rows; r != nullptr; r = r->next)
            n += r->has_amount != 0;
    return n;
}

// This too relies on the surrenders having been read beforehand.
int CountBroughtForwardGroupReliefSurrenders() {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    int n = 0;
    if (record != nullptr)
        for (const CT600GroupReliefSurrenderedRow* r = record->group_relief_surrendered.rows; r != nullptr; r = r->next)
            n += r->has_bf_amount != 0;
    return n;
}

// Stored EUFT rows carry no flag to test, so each one counts.
int CountEUFTClaimRows() { return static_cast<int>(EUFTClaimPrintRows(g_ComputeCTAPCode).size()); }
int CountEUFTSurrenderRows() { return static_cast<int>(EUFTSurrenderPrintRows(g_ComputeCTAPCode).size()); }

bool FillCT600CClaimsToGroupRelief(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* record = GetCT600StructForCTAP(code);
    // A CTAP without a record has nothing to state, and that is reported as success, not failure.
    if (record == nullptr) return true;
    (void)ReadScheduleC1(code, false);
    // The record was fetched before the schedule was read and is used from here on, so the reader
    // must load into that same record.
    const CT600CompanyInformation& company = record->company_information;
    constexpr long kCompany = 30259;
    const long start = GetCTAPStartDate(code);
    const long end = GetCTAPEndDate(code);
    if (fillMode != 2) {
        PrintCompanyInformationBoxes(record->company_information, boxes);
    } else {
        (void)WriteStringBoxById(FlattenMultiLineText(company.company_name), nullptr, 0, fillMode, kCompany, 30002,
                                 false, 0);
        // The electronic return takes the reference as one text joined by slashes, so parts P, D
        // and R give P/D/R. An empty part still leaves its slash.
        const std::string reference =
            Field(company.tax_office_prefix) + "/" + Field(company.tax_district) + "/" + Field(company.tax_reference);
        (void)WriteStringBoxById(reference.c_str(), nullptr, 0, fillMode, kCompany, 30004, false, 0);
        (void)WriteDateBoxById(start, nullptr, 0, fillMode, kCompany, 30013);
        (void)WriteDateBoxById(end, nullptr, 0, fillMode, kCompany, 30014);
    }
    WriteGroupReliefClaims(boxes, *record, start, end, fillMode);
    WriteGroupReliefClaimsBroughtForward(*record, start, end, fillMode);
    return true;
}

bool FillCT600CSurrendersAsGroupRelief(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return true;
    (void)ReadSurrenderedGroupRelief(code);
    const long start = GetCTAPStartDate(code);
    const long end = GetCTAPEndDate(code);
    // The surrenders have to be read before this point, since the counts inside both writers do
    // not read them.
    WriteGroupReliefSurrenders(boxes, *record, start, end, fillMode);
    WriteGroupReliefSurrendersBroughtForward(*record, start, end, fillMode);
    return true;
}

// This fills the EUFT claims and expects their names from slot 11. FetchCT600CPage3Boxes lays out
// its array for carried-forward claims, with names from slot 0, so the two must not share an
// array.
bool FillCT600CPage3(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return true;
    (void)ReadScheduleCPart3(code, false);
    constexpr long kParent = 30287;
    const std::vector<EUFTRow> rows = EUFTClaimPrintRows(code);
    if (static_cast<int>(rows.size()) > kCT600CEUFTRows && fillMode != 2) {
        Overflow(boxes, fillMode, 40, kParent, 30483, 8, 11, Name(kParent), 30260);
    } else {
        const ListElements list{ListName(kParent), 30255, 30256, 30261, 30258};
        // The columns are seven slots apart, so seven rows fit, and the last amount is in slot 38,
        // just before the total in 39.
        RowCursor at{11, 18, 25, 32};
        int number = 1;
        for (const EUFTRow& r : rows) {
            WriteCompanyRow(EUFTFields(r), false, list, number++, at, boxes, fillMode, GetCTAPStartDate(code),
                            GetCTAPEndDate(code));
            at.Advance();
        }
    }
    const CT600ScheduleCPart3& c3 = record->schedule_c_part_3;
    (void)WriteMoneyBoxById(c3.EUFTClaimed, boxes, 39, fillMode, kParent, 30297, false);
    if (fillMode == 2 && c3.NoticeOfConsentToBeAttached != 0)
        (void)WriteTickBoxById(1, boxes, 43, fillMode, kParent, 30526);
    return true;
}

// This fills the EUFT surrenders, with names from slot 4. The array built by FetchCT600CPage4Boxes
// has its names from slot 11 and is filled by PrintCarriedForwardSurrenders instead.
bool FillCT600CPage4(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return true;
    (void)ReadEUFTSurrender(code, false);
    if (fillMode != 2) PrintCompanyInformationBoxes(record->company_information, boxes);
    constexpr long kParent = 30296;
    const std::vector<EUFTRow> rows = EUFTSurrenderPrintRows(code);
    if (static_cast<int>(rows.size()) > kCT600CEUFTRows && fillMode != 2) {
        Overflow(boxes, fillMode, 36, kParent, 30291, 9, 4, Name(kNull), kNull);
    } else {
        const ListElements list{ListName(kParent), 30288, 30289, 30261, 30281};
        RowCursor at{4, 11, 18, 25};
        int number = 1;
        for (const EUFTRow& r : rows) {
            WriteCompanyRow(EUFTFields(r), false, list, number++, at, boxes, fillMode, GetCTAPStartDate(code),
                            GetCTAPEndDate(code));
            at.Advance();
        }
    }
    // The EUFT surrenders block keeps its total, consent and flags with its loader; until it reads them there is
    // nothing more to write.
    return true;
}

namespace {

// Part 3 as printed: the claims to group relief for carried-forward losses (C125A to C125D, at most five rows; the
// total C130 counts every claim), the claim's ticks (C135, C140) and its authorisation (C145 to C155).
void PrintCarriedForwardClaims(TAXI_BOXDATA* boxes, const CT600Struct& record, long start, long end) {
    const CT600ScheduleC1& c = record.schedule_c_part_1;
    const ListElements list{ListName(31500), 30288, 30289, 30261, 30281};
    RowCursor at{0, 5, 10, 15};
    int number = 1;
    // The number counts printed rows, so rows without a carried-forward claim use up no place, and
    // the walk stops once the last printed row is full.
    for (const CT600ScheduleC1Row* r = c.rows; r != nullptr && number <= kCT600CGroupReliefRows; r = r->next) {
        if (r->has_bf_amount_claimed == 0) continue;
        WriteCompanyRow(ClaimFields(*r, r->bf_amount_claimed), true, list, number++, at, boxes, 1, start, end);
        at.Advance();
    }
    // Here the tick stands beside the rows that did fit. There is no reference to a schedule as
    // there is in Overflow, which replaces the rows altogether.
    if (CountBroughtForwardGroupReliefClaims() > kCT600CGroupReliefRows)
        (void)WriteStringBoxById(kBoxTick, boxes, 21, 1, 0, 0, false, 0);
    (void)WriteMoneyBoxById(c.total_bf_claimed, boxes, 20, 1, 0, 0, false);
    if (static_cast<std::int32_t>(c.permanent_establishment) > 0)
        (void)WriteStringBoxById(kBoxTick, boxes, 22, 1, 0, 0, false, 0);
    if (c.notice_of_consent != 0) (void)WriteStringBoxById(kBoxTick, boxes, 23, 1, 0, 0, false, 0);
    const ClaimAuthorisationTexts authorisation = CarriedForwardClaimsAuthorisation(c);
    // The total and ticks above are printed regardless; only the authorisation depends on there
    // being a carried-forward claim and a named person.
    if (c.has_bf_amount_claimed == 0 || authorisation.person[0] == '\0') return;
    (void)WriteStringBoxById(authorisation.company, boxes, 24, 1, 0, 0, false, 0);
    (void)WriteStringBoxById(authorisation.person, boxes, 25, 1, 0, 0, false, 0);
    (void)WriteStringBoxById(authorisation.status, boxes, 26, 1, 0, 0, false, 0);
}

// Part 4 as printed: the carried-forward losses available for surrender (C160 to C185), the surrenders (C190A to
// C190D, at most five rows; the total C195 counts every surrender) and the consent (C200 to C225).
void PrintCarriedForwardSurrenders(TAXI_BOXDATA* boxes, const CT600Struct& record, long start, long end) {
    const CT600GroupReliefSurrendered& s = record.group_relief_surrendered;
    PrintCompanyInformationBoxes(record.company_information, boxes);
    // The order is that of slots 4 to 10, so the third amount goes to slot 6, which is box 426.
    // Adding or moving an amount means changing the loop's bound and the slots after it as well.
    const double amounts[] = {s.trading_losses_bf,        s.trading_losses_ni_bf,   s.loan_relationship_deficits_bf,
                              s.property_losses_bf,       s.management_expenses_bf, s.intangibles_deficits_bf,
                              s.total_bf};
    for (int k = 0; k < 7; ++k) WriteIfNotZero(amounts[k], boxes, 4 + k, 1, 0, 0);
    const ListElements list{ListName(31520), 30288, 30289, 30261, 30281};
    RowCursor at{11, 16, 21, 26};
    int number = 1;
    for (const CT600GroupReliefSurrenderedRow* r = s.rows; r != nullptr && number <= kCT600CGroupReliefRows;
         r = r->next) {
        if (r->has_bf_amount == 0) continue;
        WriteCompanyRow(SurrenderFields(*r, r->bf_amount), true, list, number++, at, boxes, 1, start, end);
        at.Advance();
    }
    if (CountBroughtForwardGroupReliefSurrenders() > kCT600CGroupReliefRows)
        (void)WriteStringBoxById(kBoxTick, boxes, 32, 1, 0, 0, false, 0);
    WriteIfNotZero(s.rows_bf_total, boxes, 31, 1, 0, 0);
    // The consent's name and status may be present by default, so they are printed only when
    // something is surrendered.
    if (!SurrendersBroughtForward(s)) return;
    (void)WriteStringBoxById(s.bf_consent_name, boxes, 33, 1, 0, 0, false, 0);
    (void)WriteStringBoxById(s.bf_consent_status, boxes, 34, 1, 0, 0, false, 0);
}

}  // namespace

int FetchCT600CClaimsToGroupReliefBoxes() {
    std::vector<BoxSpec> specs;
    for (int i = 0; i < 4; ++i) specs.push_back({i, 120L + i, nullptr});
    // The first argument after the list is the slot and the next the layout box. The slot blocks
    // 4, 9, 14 and 19 are the ones the row cursor for these claims starts from.
    Column(&specs, 4, 128, 5);
    Column(&specs, 9, 129, 5);
    Column(&specs, 14, 130, 5);
    Column(&specs, 19, 131, 5);
    specs.insert(specs.end(), {{25, 156, nullptr},
                               {26, 157, "Box C1A"},
                               {27, 158, "Box C1B"},
                               {28, 165, "Box C1C"},
                               {29, 160, "Box C35"},
                               {30, 161, "Box C30"},
                               {31, 163, "Box C40"}});
    // The array starts zeroed, so slots that no entry names hold no leftover data. The boxes must
    // be fetched before the page is filled, because filling writes into them.
    TAXI_BOXDATA boxes[kCT600CPage1BoxCount] = {};
    FetchAll(specs, boxes);
    (void)FillCT600CClaimsToGroupRelief(boxes, 1);
    return 0;
}

int FetchCT600CSurrendersAsGroupReliefBoxes() {
    std::vector<BoxSpec> specs;
    // The box numbers are not continuous: slot 9 is box 280, between 228 and 229. A loop from 220
    // would therefore give the last three slots the wrong boxes.
    const long heads[] = {220, 221, 222, 223, 224, 225, 226, 227, 228, 280, 229, 230};
    for (int i = 0; i < 12; ++i) specs.push_back({i, heads[i], nullptr});
    Column(&specs, 12, 235, 5);
    Column(&specs, 17, 236, 5);
    Column(&specs, 22, 237, 5);
    Column(&specs, 27, 238, 5);
    // Slots 34 and 35 run against the box numbers: the consent's name is in slot 34, box 259, and
    // its status in slot 35, box 258.
    specs.insert(specs.end(), {{32, 255, nullptr},
                               {33, 256, nullptr},
                               {35, 258, nullptr},
                               {34, 259, nullptr},
                               {37, 281, "Box C46"}});
    TAXI_BOXDATA boxes[kCT600CPage2BoxCount] = {};
    FetchAll(specs, boxes);
    (void)FillCT600CSurrendersAsGroupRelief(boxes, 1);
    return 0;
}

// The printed pages 3 and 4 are HMRC's parts 3 and 4: claims and surrenders of carried-forward losses.
int FetchCT600CPage3Boxes() {
    std::vector<BoxSpec> specs;
    Column(&specs, 0, 335, 5);
    Column(&specs, 5, 336, 5);
    Column(&specs, 10, 337, 5);
    Column(&specs, 15, 338, 5);
    // Slots 24 and 25 are crossed with the layout in the same way: the company goes to box 361 and
    // the person to box 360, matching the order in PrintCarriedForwardClaims.
    specs.insert(specs.end(), {{20, 355, "Box C130"},
                               {21, 356, nullptr},
                               {22, 358, "Box C135"},
                               {23, 359, "Box C140"},
                               {24, 361, "Box C145"},
                               {25, 360, "Box C150"},
                               {26, 362, "Box C155"}});
    TAXI_BOXDATA boxes[kCT600CPage3BoxCount] = {};
    FetchAll(specs, boxes);
    const std::int32_t code = g_ComputeCTAPCode;
    (void)ReadScheduleC1(code, false);
    // Without a record the boxes are still fetched but stay unfilled, and the function returns 0
    // all the same.
    if (const CT600Struct* record = GetCT600StructForCTAP(code))
        PrintCarriedForwardClaims(boxes, *record, GetCTAPStartDate(code), GetCTAPEndDate(code));
    return 0;
}

int FetchCT600CPage4Boxes() {
    std::vector<BoxSpec> specs;
    // Slots 0 to 10 take boxes 420 to 430 in step: the first four are left to the company details,
    // and the seven carried-forward amounts follow from slot 4.
    for (int i = 0; i < 11; ++i) specs.push_back({i, 420L + i, nullptr});
    Column(&specs, 11, 435, 5);
    Column(&specs, 16, 436, 5);
    Column(&specs, 21, 437, 5);
    Column(&specs, 26, 438, 5);
    // The consent's name is in slot 33, box 459, and its status in slot 34, box 458, so these two
    // also run against the box order.
    specs.insert(specs.end(), {{31, 455, "Box C195"},
                               {32, 456, nullptr},
                               {33, 459, "Box C220"},
                               {34, 458, "Box C225"}});
    TAXI_BOXDATA boxes[kCT600CPage4BoxCount] = {};
    FetchAll(specs, boxes);
    const std::int32_t code = g_ComputeCTAPCode;
    (void)ReadSurrenderedGroupRelief(code);
    // The surrenders were read just above because both the rows and the count that decides the
    // continuation tick come straight from the record.
    if (const CT600Struct* record = GetCT600StructForCTAP(code))
        PrintCarriedForwardSurrenders(boxes, *record, GetCTAPStartDate(code), GetCTAPEndDate(code));
    return 0;
}
