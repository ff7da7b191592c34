#include "records/pages/return/RepaymentsDataAccess.h"

#include <cstddef>
#include <cstring>

#include "busobjects/Reconciliation.h"
#include "forms/format.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/UpdateCT600Values.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"

namespace {

constexpr const char* kRepaymentsSource = "RepaymentsDataAccess.cpp";
constexpr const char* kClaimsSource = "RepaymentClaimsDataAccess.cpp";
constexpr const char* kPersonSource = "PaymentToPersonDataAccess.cpp";
constexpr std::uint16_t kRepaymentsRecordType = 72;
constexpr std::uint16_t kClaimsRecordType = 73;
constexpr std::uint16_t kPersonRecordType = 74;

// The stored fields of each record, in the order of its field table.
struct RepaymentsImage {
    std::uint32_t bank_id;
    std::uint32_t account_id;
    double do_not_repay_sums_of;
    std::uint16_t do_not_repay_20_pounds;
};
struct ClaimsImage {
    double claim_amount;
    std::uint32_t claim_choice;
    double surrendered;
    std::uint32_t joint_notice;
    double stopped;
};
// The payment-to-a-person block as the return record keeps it (855 bytes); 42 bytes after the postcode are unused.
struct PersonImage {
    char status[128];
    char company_name[121];
    char authorised[128];
    char address1[41];
    char address2[41];
    char address3[41];
    char address4[26];
    char address5[21];
    char postcode[9];
    char unused[42];
    char nominee_reference[128];
    char signing[128];
};
static_assert(sizeof(PersonImage) == sizeof(CT600Struct::payment_to_person.data));

RepaymentsImage g_Repayments{};
ClaimsImage g_Claims{};
PersonImage g_Person{};

const FAC_ROW kRepaymentsTable[] = {
    {2003, 4, kFacNumber, &g_Repayments.bank_id},
    {2004, 4, kFacNumber, &g_Repayments.account_id},
    {2005, 8, kFacNumber, &g_Repayments.do_not_repay_sums_of},
    {2006, 2, kFacNumber, &g_Repayments.do_not_repay_20_pounds},
    {},
};
const FAC_ROW kClaimsTable[] = {
    {1900, 8, kFacNumber, &g_Claims.claim_amount},
    {1901, 4, kFacNumber, &g_Claims.claim_choice},
    {1902, 8, kFacNumber, &g_Claims.surrendered},
    {1903, 4, kFacNumber, &g_Claims.joint_notice},
    {1904, 8, kFacNumber, &g_Claims.stopped},
    {},
};
const FAC_ROW kPersonTable[] = {
    {1800, 128, kFacText, g_Person.status},
    {1801, 121, kFacText, g_Person.company_name},
    {1802, 128, kFacText, g_Person.authorised},
    {1803, 41, kFacText, g_Person.address1},
    {1804, 41, kFacText, g_Person.address2},
    {1805, 41, kFacText, g_Person.address3},
    {1806, 26, kFacText, g_Person.address4},
    {1807, 21, kFacText, g_Person.address5},
    {1808, 9, kFacText, g_Person.postcode},
    {1809, 128, kFacText, g_Person.nominee_reference},
    {1810, 128, kFacText, g_Person.signing},
    {},
};

// The repayments block's figures at their byte positions (the block keeps the payable R&D credit by name).
constexpr std::size_t kRepaymentOfCT = 0;
constexpr std::size_t kRepaymentOfIT = 8;
constexpr std::size_t kThirdFigure = 16;
constexpr std::size_t kPayableRDEC = 32;
constexpr std::size_t kPayableLandOrLife = 40;
constexpr std::size_t kDoNotRepaySumsOf = 48;
constexpr std::size_t kDoNotRepay20 = 56;
constexpr std::size_t kBankId = 58;
constexpr std::size_t kBankAccountId = 62;
static_assert(offsetof(CT600Repayments, PayableResearchAndDevelopmentTaxCredit) == 24);
static_assert(offsetof(CT600Repayments, loaded) == kBankAccountId + 4);

// The claims block: the 2002 claim amount and the repayment flag by name, the rest at byte positions.
constexpr std::size_t kClaimChoice = 9;
constexpr std::size_t kSurrendered = 13;
constexpr std::size_t kJointNotice = 21;
constexpr std::size_t kStopped = 25;
static_assert(offsetof(CT600RepaymentClaims, rest) == kClaimChoice);
static_assert(offsetof(CT600RepaymentClaims, loaded) == kStopped + 8);

template <typename T>
T At(const void* block, std::size_t offset) {
    T value{};
    std::memcpy(&value, static_cast<const unsigned char*>(block) + offset, sizeof value);
    return value;
}
template <typename T>
void Put(void* block, std::size_t offset, const T& value) {
    std::memcpy(static_cast<unsigned char*>(block) + offset, &value, sizeof value);
}

double Floor(double amount) { return kqdoubcmp(amount, 0.0) > 0 ? amount : 0.0; }
bool Above0(double amount) { return kqdoubcmp(amount, 0.0) > 0; }

bool UsesApril2015Return(long start) {
    return CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(static_cast<std::int32_t>(start));
}

// The creative-industry credits of the film, drama, documentary, animation, television, children's programming,
// video games and the two theatre productions.
double CreativeCreditsSetAgainstTheRAndDCredit(const CT600Reconciliation& c) {
    return c.Film.TaxCredit + c.Drama.TaxCredit + c.Documentary.TaxCredit + c.Animation.TaxCredit +
           c.Television.TaxCredit + c.ChildrensProgramming.TaxCredit + c.VideoGames.TaxCredit +
           c.TheatreTouring.TaxCredit + c.TheatreMainRate.TaxCredit;
}

// The repayment figures from the reconciliation as it now stands (they start from 0) and the conditional
// above-the-line credit of the CTAP's reconciliation.
void WorkOutRepaymentFigures(CT600RepaymentFigures& f, const CT600Reconciliation& c, double incomeTaxRepayable,
                             double conditionalCredit, long start) {
    const bool april2015 = UsesApril2015Return(start);
    const double t = c.TaxPayable;
    // The credit payable (box 570) is the surplus of the R&D and creative credits together; from the April 2015
    // return the creative credits are kept apart from the R&D credit and are added to it here.
    const double p1 = c.ResearchDevCreditPayable;
    const double creative = april2015 ? CreativeCreditsTotal(c) : 0.0;
    const double credits = c.ResearchDevTaxCredit + creative + c.TotalSchedules + c.LifeAssuranceCompanyTaxCredit;

    // The credits meet the tax first; what is overpaid beyond the payable credits is a repayment of tax.
    if (Above0(c.TaxOverpaid)) {
        const double landOrLife = Floor(credits - (t + p1));
        const double firstYear = Floor(credits + c.CapitalAllowancesTaxCredit - (t + p1 + landOrLife));
        const double v = c.TaxOverpaid - (p1 + landOrLife + firstYear);
        if (Above0(v)) f.repayment_of_corporation_tax = v;
    }
    // The income tax deducted from the company's income beyond its tax chargeable (box 520) is repaid to it: box 870
    // states it. The return before April 2015 repays, where box 520 holds none, what the reconciliation's
    // deductions leave over.
    if (Above0(incomeTaxRepayable)) f.repayment_of_income_tax = incomeTaxRepayable;
    else if (!april2015 && Above0(c.IncomeTaxRepayable)) f.repayment_of_income_tax = c.IncomeTaxRepayable;
    // The above-the-line credit and the creative-industry credits are paid apart from the R&D credit; a return
    // before April 2015 has no box of its own for the conditional above-the-line credit, so it is paid with the
    // R&D credit there.
    if (Above0(p1)) {
        f.payable_rd_credit = Floor(p1 - c.AboveTheLineTaxCredit -
                                    (april2015 ? creative : CreativeCreditsSetAgainstTheRAndDCredit(c)));
        if (!april2015) f.payable_rd_credit += conditionalCredit;
    }
    f.payable_rd_expenditure_credit = conditionalCredit;
    f.payable_land_or_life_credit = Floor(april2015 ? Floor(credits - (t + p1)) : c.LandRemediationPayable);
}

}  // namespace

CT600RepaymentFigures GetCT600Repayments(const CT600Struct& r) {
    const void* b = &r.repayments;
    CT600RepaymentFigures f;
    f.repayment_of_corporation_tax = At<double>(b, kRepaymentOfCT);
    f.repayment_of_income_tax = At<double>(b, kRepaymentOfIT);
    f.third_figure = At<double>(b, kThirdFigure);
    f.payable_rd_credit = r.repayments.PayableResearchAndDevelopmentTaxCredit;
    f.payable_rd_expenditure_credit = At<double>(b, kPayableRDEC);
    f.payable_land_or_life_credit = At<double>(b, kPayableLandOrLife);
    f.do_not_repay_sums_of = At<double>(b, kDoNotRepaySumsOf);
    f.do_not_repay_20_pounds = At<std::uint16_t>(b, kDoNotRepay20);
    f.bank_id = At<std::uint32_t>(b, kBankId);
    f.bank_account_id = At<std::uint32_t>(b, kBankAccountId);
    return f;
}

void SetCT600Repayments(CT600Struct& r, const CT600RepaymentFigures& f) {
    void* b = &r.repayments;
    Put(b, kRepaymentOfCT, f.repayment_of_corporation_tax);
    Put(b, kRepaymentOfIT, f.repayment_of_income_tax);
    Put(b, kThirdFigure, f.third_figure);
    r.repayments.PayableResearchAndDevelopmentTaxCredit = f.payable_rd_credit;
    Put(b, kPayableRDEC, f.payable_rd_expenditure_credit);
    Put(b, kPayableLandOrLife, f.payable_land_or_life_credit);
    Put(b, kDoNotRepaySumsOf, f.do_not_repay_sums_of);
    Put(b, kDoNotRepay20, f.do_not_repay_20_pounds);
    Put(b, kBankId, f.bank_id);
    Put(b, kBankAccountId, f.bank_account_id);
}

namespace {

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}
template <std::size_t N>
void SetFieldText(char (&field)[N], const std::string& text) {
    strncpy2(field, text.c_str(), static_cast<int>(N));
}

}  // namespace

CT600PaymentToPersonTexts GetCT600PaymentToPerson(const CT600Struct& r) {
    PersonImage image;
    std::memcpy(&image, r.payment_to_person.data, sizeof image);
    CT600PaymentToPersonTexts t;
    t.status = FieldText(image.status);
    t.company_name = FieldText(image.company_name);
    t.authorised = FieldText(image.authorised);
    t.address[0] = FieldText(image.address1);
    t.address[1] = FieldText(image.address2);
    t.address[2] = FieldText(image.address3);
    t.address[3] = FieldText(image.address4);
    t.address[4] = FieldText(image.address5);
    t.postcode = FieldText(image.postcode);
    t.nominee_reference = FieldText(image.nominee_reference);
    t.signing = FieldText(image.signing);
    return t;
}

void SetCT600PaymentToPerson(CT600Struct& r, const CT600PaymentToPersonTexts& t) {
    PersonImage image;
    std::memcpy(&image, r.payment_to_person.data, sizeof image);
    SetFieldText(image.status, t.status);
    SetFieldText(image.company_name, t.company_name);
    SetFieldText(image.authorised, t.authorised);
    SetFieldText(image.address1, t.address[0]);
    SetFieldText(image.address2, t.address[1]);
    SetFieldText(image.address3, t.address[2]);
    SetFieldText(image.address4, t.address[3]);
    SetFieldText(image.address5, t.address[4]);
    SetFieldText(image.postcode, t.postcode);
    SetFieldText(image.nominee_reference, t.nominee_reference);
    SetFieldText(image.signing, t.signing);
    std::memcpy(r.payment_to_person.data, &image, sizeof image);
}

CT600RepaymentClaimFigures GetCT600RepaymentClaims(const CT600Struct& r) {
    const void* b = &r.repayment_claims;
    CT600RepaymentClaimFigures f;
    f.claim_amount = r.repayment_claims.first_figure;
    f.claim_choice = At<std::uint32_t>(b, kClaimChoice);
    f.surrendered = At<double>(b, kSurrendered);
    f.joint_notice = At<std::uint32_t>(b, kJointNotice);
    f.stopped = At<double>(b, kStopped);
    return f;
}

void SetCT600RepaymentClaims(CT600Struct& r, const CT600RepaymentClaimFigures& f) {
    void* b = &r.repayment_claims;
    r.repayment_claims.first_figure = f.claim_amount;
    Put(b, kClaimChoice, f.claim_choice);
    Put(b, kSurrendered, f.surrendered);
    Put(b, kJointNotice, f.joint_notice);
    Put(b, kStopped, f.stopped);
}

double CalculateRepaymentDue(const CT600Struct& r, long ctapStart) {
    const CT600Reconciliation& c = r.reconciliation;
    double credits = c.ResearchDevTaxCredit + c.TotalSchedules + c.CapitalAllowancesTaxCredit;
    if (UsesApril2015Return(ctapStart)) credits += c.LifeAssuranceCompanyTaxCredit + CreativeCreditsTotal(c);
    return Floor(credits - (c.ResearchDevCreditPayable + GetCT600Repayments(r).payable_land_or_life_credit +
                            c.TaxPayable));
}

double TaxRefundDue(const CT600Struct& r) {
    const CT600RepaymentFigures f = GetCT600Repayments(r);
    return Floor(f.repayment_of_corporation_tax) + Floor(f.repayment_of_income_tax);
}

std::string SurrenderAboveRefundDue(double surrendered, double due) {
    if (kqdoubcmp(surrendered, Floor(due)) <= 0) return {};
    return "The surrender of a tax refund within the group of " + fp::FormatMoney(surrendered, 2, true) +
           " is more than the repayment due of " + fp::FormatMoney(Floor(due), 2, true) +
           " (the repayment of corporation tax and of income tax): the most that may be surrendered is " +
           fp::FormatMoney(Floor(due), 2, true) + ".";
}

bool ReadRepayments(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    // Whether the block was loaded is taken before the deductions are read: reading them may read this block too.
    const bool loaded = r->repayments.loaded == 1;
    static_cast<void>(ReadDeductions(code));
    bool found = true;
    CT600RepaymentFigures f = GetCT600Repayments(*r);
    if (loaded) {
        g_Repayments = RepaymentsImage{f.bank_id, f.bank_account_id, f.do_not_repay_sums_of, f.do_not_repay_20_pounds};
    } else {
        // A record that cannot be read leaves the stored fields empty (the record store reports it).
        found = ReadPageImage(kRepaymentsRecordType, code, kRepaymentsTable, &g_Repayments, kRepaymentsSource) == 0;
    }
    f = CT600RepaymentFigures{};
    f.bank_id = g_Repayments.bank_id;
    f.bank_account_id = g_Repayments.account_id;
    f.do_not_repay_sums_of = g_Repayments.do_not_repay_sums_of;
    f.do_not_repay_20_pounds = g_Repayments.do_not_repay_20_pounds;
    SetCT600Repayments(*r, f);
    r->repayments.loaded = 1;

    const long start = GetCTAPStartDate(code);
    const UpdateCT600Values update;
    const counted_ptr<CReconciliation> reconciliation =
        busobjects::GetReconciliation(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id,
                                      static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)), start,
                                      GetCTAPEndDate(code), 0);
    update.UpdateCT600ReconciliationFromBusinessObject(code, reconciliation);
    update.UpdateCT600Reconciliation(code);
    WorkOutRepaymentFigures(f, r->reconciliation, r->deductions.IncomeTaxRepayable,
                            reconciliation ? reconciliation->GetAboveTheLineConditionalTaxCredit() : 0.0, start);
    SetCT600Repayments(*r, f);
    return found;
}

bool WriteRepayments(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    const CT600RepaymentFigures f = GetCT600Repayments(*r);
    g_Repayments = RepaymentsImage{f.bank_id, f.bank_account_id, f.do_not_repay_sums_of, f.do_not_repay_20_pounds};
    const PageStore op = WritePageRecord(kRepaymentsRecordType, code, 0, kRepaymentsTable, kRepaymentsSource);
    if (IsStored(op)) r->repayments.loaded = 0;
    return op != PageStore::Failed;
}

std::int32_t ReadRepaymentClaims(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600RepaymentClaims& b = r->repayment_claims;
    int status = 1;
    if (b.loaded != 1) {
        status = ReadPageImage(kClaimsRecordType, code, kClaimsTable, &g_Claims, kClaimsSource);
        // Only a stored record replaces the block; a block copied from one starts without the repayment flag.
        if (status == 0) {
            SetCT600RepaymentClaims(*r, CT600RepaymentClaimFigures{g_Claims.claim_amount, g_Claims.claim_choice,
                                                                   g_Claims.surrendered, g_Claims.joint_notice,
                                                                   g_Claims.stopped});
            b.claimed = 0;
        }
    }
    b.loaded = 1;
    // The flag is worked out afresh from the figures as they are now: a repayment that an earlier working of the
    // CTAP showed (before its tax was known, say) is no repayment once the tax covers what was paid.
    b.claimed = 0;
    const CT600RepaymentClaimFigures claims = GetCT600RepaymentClaims(*r);
    if (kqdoubcmp(claims.claim_amount, 0.0) != 0 || kqdoubcmp(claims.surrendered, 0.0) != 0 ||
        kqdoubcmp(claims.stopped, 0.0) != 0)
        b.claimed = 1;
    static_cast<void>(ReadRepayments(code));
    const CT600RepaymentFigures p = GetCT600Repayments(*r);
    // The payable creative credit (box 885) is a repayment due as much as the payable R&D credit.
    for (double figure : {p.repayment_of_corporation_tax, p.repayment_of_income_tax, p.third_figure,
                          p.payable_rd_credit, r->reconciliation.PayableFilmTaxCredit})
        if (kqdoubcmp(figure, 0.0) != 0) b.claimed = 1;
    return status;
}

bool WriteRepaymentClaims(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    const CT600RepaymentClaimFigures f = GetCT600RepaymentClaims(*r);
    g_Claims = ClaimsImage{f.claim_amount, f.claim_choice, f.surrendered, f.joint_notice, f.stopped};
    const PageStore op = WritePageRecord(kClaimsRecordType, code, 0, kClaimsTable, kClaimsSource);
    if (IsStored(op)) r->repayment_claims.loaded = 0;
    return op != PageStore::Failed;
}

int ReadPaymentToPerson(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    int status = 1;
    if (r->payment_to_person.loaded == 1) {
        std::memcpy(&g_Person, r->payment_to_person.data, sizeof g_Person);
    } else {
        status = ReadPageImage(kPersonRecordType, code, kPersonTable, &g_Person, kPersonSource);
    }
    // The company's name always follows the company information page (its field holds 120 bytes, never a
    // character cut in two).
    strncpy2(g_Person.company_name, r->company_information.company_name,
             static_cast<int>(sizeof g_Person.company_name));
    std::memcpy(r->payment_to_person.data, &g_Person, sizeof g_Person);
    r->payment_to_person.loaded = 1;
    return status;
}

bool WritePaymentToPerson(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    std::memcpy(&g_Person, r->payment_to_person.data, sizeof g_Person);
    const PageStore op = WritePageRecord(kPersonRecordType, code, 0, kPersonTable, kPersonSource);
    if (IsStored(op)) r->payment_to_person.loaded = 0;
    return op != PageStore::Failed;
}
