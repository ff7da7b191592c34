// The overpayments and repayments section: the stored small-repayments choice, repayment account, claims and
// payment to a person, read back per CTAP, and the repayment figures worked out from the tax reconciliation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "busobjects/AboveTheLine.h"
#include "busobjects/Declaration.h"
#include "busobjects/Reconciliation.h"
#include "outputs/ct600/CT600MainPages.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "pages_fixture.h"
#include "taxdata/LegislationDates.h"

namespace {

class RepaymentsTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        LoadTwoCTAPs();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
    }
    static CT600Struct& Record(std::int32_t code) {
        CT600Struct* r = GetCT600StructForCTAP(code);
        EXPECT_NE(r, nullptr);
        return *r;
    }
    // Stores the CTAP's small-repayments choice and account through the page's writer.
    static void StoreRepayments(std::int32_t code, double sumsOf, std::uint16_t twenty, std::uint32_t account) {
        CT600RepaymentFigures f = GetCT600Repayments(Record(code));
        f.do_not_repay_sums_of = sumsOf;
        f.do_not_repay_20_pounds = twenty;
        f.bank_account_id = account;
        SetCT600Repayments(Record(code), f);
        ASSERT_TRUE(WriteRepayments(code));
    }
    static void StoreReconciliation(int ctapNo, const ReconciliationFigures& f) {
        ASSERT_TRUE(CReconciliation::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo, f));
    }
};

TEST_F(RepaymentsTest, StoredChoicesAreReadBackPerCTAPAndWorkedOutFiguresAreNotKept) {
    StoreRepayments(6, 20, 1, 3);
    StoreRepayments(7, 0, 0, 9);
    // A worked-out figure put into the block is not stored: the next read starts it from 0 again.
    CT600RepaymentFigures f = GetCT600Repayments(Record(6));
    f.repayment_of_corporation_tax = 999;
    SetCT600Repayments(Record(6), f);
    ASSERT_TRUE(WriteRepayments(6));

    for (std::int32_t code : {6, 7}) {
        std::memset(static_cast<void*>(&Record(code).repayments), 0, sizeof Record(code).repayments);
        Record(code).repayments.loaded = 0;
    }
    EXPECT_TRUE(ReadRepayments(6));
    EXPECT_TRUE(ReadRepayments(7));
    const CT600RepaymentFigures first = GetCT600Repayments(Record(6));
    const CT600RepaymentFigures second = GetCT600Repayments(Record(7));
    EXPECT_DOUBLE_EQ(first.do_not_repay_sums_of, 20);
    EXPECT_EQ(first.do_not_repay_20_pounds, 1);
    EXPECT_EQ(first.bank_account_id, 3u);
    EXPECT_DOUBLE_EQ(first.repayment_of_corporation_tax, 0);
    EXPECT_EQ(second.bank_account_id, 9u);
    EXPECT_DOUBLE_EQ(second.do_not_repay_sums_of, 0);

    // Emptying every stored field deletes the record: a CTAP without one reads as empty and answers false.
    StoreRepayments(7, 0, 0, 0);
    EXPECT_FALSE(RecordExists(72, 7));
    Record(7).repayments.loaded = 0;
    EXPECT_FALSE(ReadRepayments(7));
    EXPECT_EQ(GetCT600Repayments(Record(7)).bank_account_id, 0u);
}

TEST_F(RepaymentsTest, RepaymentFiguresFollowTheReconciliation) {
    // Tax already paid (the result record's figure) and the reconciliation's credits against no tax payable.
    const struct {
        double paid;
        double firstYearCredit;
        double landRemediation;
        double repaymentOfTax;
        double firstYearPayable;
        double landOrLifePayable;
    } cases[] = {
        {1400, 0, 0, 1400, 0, 0},      // all of the tax paid comes back
        {0, 1000, 0, 0, 1000, 0},      // the first-year credit is paid as such, not as a repayment of tax
        {1400, 1000, 0, 1400, 1000, 0},
        {0, 1000, 600, 0, 1000, 600},  // the land remediation credit is paid before the first-year credit
        {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ReconciliationFigures f;
        f.CapAllowTaxCredit = c.firstYearCredit;
        f.TotalSchedules = c.landRemediation;
        StoreReconciliation(1, f);
        Result(1)->reconciliation_figure = c.paid;
        CT600Struct& r = Record(6);
        r.repayments.loaded = 0;
        ASSERT_FALSE(ReadRepayments(6));  // nothing stored for the page itself
        const CT600RepaymentFigures got = GetCT600Repayments(r);
        EXPECT_DOUBLE_EQ(got.repayment_of_corporation_tax, c.repaymentOfTax) << c.paid << " " << c.firstYearCredit;
        EXPECT_DOUBLE_EQ(got.payable_land_or_life_credit, c.landOrLifePayable) << c.landRemediation;
        EXPECT_DOUBLE_EQ(CalculateRepaymentDue(r, GetCTAPStartDate(6)), c.firstYearPayable) << c.firstYearCredit;
    }
}

TEST_F(RepaymentsTest, RepaymentDueAcrossTheApril2015Return) {
    // The life assurance company credit counts towards the first-year credit payable only from the April 2015
    // return; credits that do not exceed the tax give nothing.
    const long before = CBusinessTaxLegislationDates::GetDate(117) - 1;
    const long from = CBusinessTaxLegislationDates::GetDate(117);
    const struct {
        long start;
        double tax, life, firstYear, due;
    } cases[] = {{from, 300, 200, 1000, 900}, {before, 300, 200, 1000, 700}, {from, 1500, 200, 1000, 0},
                 {before, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        CT600Struct r{};
        r.reconciliation.TaxPayable = c.tax;
        r.reconciliation.LifeAssuranceCompanyTaxCredit = c.life;
        r.reconciliation.CapitalAllowancesTaxCredit = c.firstYear;
        EXPECT_DOUBLE_EQ(CalculateRepaymentDue(r, c.start), c.due) << c.start << " " << c.tax;
    }
}

TEST_F(RepaymentsTest, ClaimsSetTheRepaymentFlagAndAreKeptPerCTAP) {
    CT600RepaymentClaimFigures claims;
    claims.surrendered = 300;
    claims.joint_notice = 2;
    claims.stopped = 50;
    SetCT600RepaymentClaims(Record(7), claims);
    ASSERT_TRUE(WriteRepaymentClaims(7));
    for (std::int32_t code : {6, 7}) {
        Record(code).repayment_claims.loaded = 0;
        Record(code).repayment_claims.claimed = 0;
        EXPECT_EQ(ReadRepaymentClaims(code), code == 7 ? 0 : kBsKeyNotFound) << code;
    }
    EXPECT_EQ(Record(6).repayment_claims.claimed, 0);
    EXPECT_EQ(Record(7).repayment_claims.claimed, 1);
    const CT600RepaymentClaimFigures back = GetCT600RepaymentClaims(Record(7));
    EXPECT_DOUBLE_EQ(back.surrendered, 300);
    EXPECT_EQ(back.joint_notice, 2u);
    EXPECT_DOUBLE_EQ(back.stopped, 50);
    EXPECT_EQ(GetCT600RepaymentClaims(Record(6)).joint_notice, 0u);
}

TEST_F(RepaymentsTest, PaymentToAPersonKeepsItsTextsAndFollowsTheCompanyName) {
    CT600Struct& r = Record(6);
    CT600PaymentToPersonTexts t;
    t.status = "Director";
    t.authorised = "J Smith";
    t.address[0] = "1 Road";
    t.postcode = "AB1 2CD";
    t.nominee_reference = "NOM-1";
    t.signing = "A Signer";
    SetCT600PaymentToPerson(r, t);
    ASSERT_TRUE(WritePaymentToPerson(6));
    std::memset(r.payment_to_person.data, 0, sizeof r.payment_to_person.data);
    std::strcpy(r.company_information.company_name, "Renamed Ltd");
    EXPECT_EQ(ReadPaymentToPerson(6), 0);
    const CT600PaymentToPersonTexts back = GetCT600PaymentToPerson(r);
    EXPECT_EQ(back.status, "Director");
    EXPECT_EQ(back.company_name, "Renamed Ltd");
    EXPECT_EQ(back.address[0], "1 Road");
    EXPECT_EQ(back.postcode, "AB1 2CD");
    EXPECT_EQ(back.nominee_reference, "NOM-1");
    EXPECT_EQ(back.signing, "A Signer");

    // Texts that fill their fields (127 bytes and a NUL): each is cut at a whole character and none runs into the
    // next, across the unused bytes after the postcode too.
    const struct {
        std::string CT600PaymentToPersonTexts::*text;
        std::string given, kept;
    } full[] = {
        {&CT600PaymentToPersonTexts::status, std::string(125, 's') + "\xC3\xA9", std::string(125, 's') + "\xC3\xA9"},
        {&CT600PaymentToPersonTexts::authorised, std::string(126, 'a') + "\xC3\xA9", std::string(126, 'a')},
        {&CT600PaymentToPersonTexts::postcode, "AB12 3CDEF", "AB12 3CD"},
        {&CT600PaymentToPersonTexts::nominee_reference, std::string(125, 'n') + "\xC3\xA9", std::string(125, 'n') + "\xC3\xA9"},
        {&CT600PaymentToPersonTexts::signing, std::string(127, 'g') + "\xC3\xA9", std::string(127, 'g')},
    };
    CT600PaymentToPersonTexts wide;
    for (const auto& f : full) wide.*f.text = f.given;
    for (std::string& line : wide.address) line = std::string(45, 'l');
    SetCT600PaymentToPerson(r, wide);
    ASSERT_TRUE(WritePaymentToPerson(6));
    std::memset(r.payment_to_person.data, 0, sizeof r.payment_to_person.data);
    EXPECT_EQ(ReadPaymentToPerson(6), 0);
    const CT600PaymentToPersonTexts stored = GetCT600PaymentToPerson(r);
    for (const auto& f : full) EXPECT_EQ(stored.*f.text, f.kept) << f.given;
    const std::size_t lines[5] = {40, 40, 40, 25, 20};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stored.address[i], std::string(lines[i], 'l')) << i;
}

TEST_F(RepaymentsTest, DeclarationIsReadFromItsBusinessObject) {
    CDeclaration stored(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2);
    stored.SetName(std::string(60, 'n'));
    stored.SetStatus("Director");
    stored.SetBlankDate(34);
    stored.SetDate(Day(2022, 9, 1));
    ASSERT_TRUE(stored.EnsurePersisted());
    EXPECT_EQ(ReadDeclaration(7), 1);
    EXPECT_EQ(ReadDeclaration(6), 1);
    const CT600Declaration& second = Record(7).declaration;
    EXPECT_EQ(std::string(second.declarant_name), std::string(56, 'n'));  // the field holds 56 characters
    EXPECT_STREQ(second.declarant_status, "Director");
    EXPECT_EQ(second.blank_date, 34);
    EXPECT_EQ(second.date.GetDay(), Day(2022, 9, 1));
    const CT600Declaration& first = Record(6).declaration;  // none stored: empty, no date
    EXPECT_EQ(first.blank_date, 0);
    EXPECT_STREQ(first.declarant_name, "");
}

// The conditional above-the-line credit of the CTAP's above-the-line credit object, against a tax payable of 1,000
// (the tax on loans to participators) and an R&D tax credit claimed besides the above-the-line credit.
class ConditionalCreditTest : public PagesFixture {
protected:
    void Load(long start, long end) {
        LoadComputationClient(start, end, {1.0});
        WithoutPostings();
        OpenModuleFiles();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        r_ = GetCT600StructForCTAP(6);
        ASSERT_NE(r_, nullptr);
        r_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(start));
        ASSERT_TRUE(CCorpLoan::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 1000));
    }
    CT600RepaymentFigures Figures(double rdCredit, double conditional) {
        ReconciliationFigures f;
        f.ResearchDevTaxCredit = rdCredit;
        EXPECT_TRUE(CReconciliation::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f));
        AboveTheLineReportFigures report;
        report.ConditionalPayableTaxCredit = conditional;
        EXPECT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1,
                                         AboveTheLineFigures{}, report));
        r_->repayments.loaded = 0;
        static_cast<void>(ReadRepayments(6));
        EXPECT_DOUBLE_EQ(r_->reconciliation.TaxPayable, 1000);
        return GetCT600Repayments(*r_);
    }
    struct Case {
        double rdCredit, conditional;
        double payableRAndD, payableExpenditureCredit;
    };
    void Check(const Case& c) {
        const CT600RepaymentFigures got = Figures(c.rdCredit, c.conditional);
        EXPECT_DOUBLE_EQ(got.payable_rd_credit, c.payableRAndD) << c.rdCredit << " " << c.conditional;
        EXPECT_DOUBLE_EQ(got.payable_rd_expenditure_credit, c.payableExpenditureCredit)
            << c.rdCredit << " " << c.conditional;
    }
    // The payable R&D tax credit as the detailed electronic return sends it ("-" when not sent).
    std::string SentPayableRAndDCredit() {
        const std::uint32_t detailed = 1;
        std::memcpy(r_->lead, &detailed, sizeof detailed);
        r_->summary.loaded = 1;
        r_->summary.repayment_claimed = 24;
        CElectronicTaxReturnDataAccess& library = CElectronicTaxReturnDataAccess::instance();
        library.Clear();
        FillCT600Page7Repayments(nullptr, 2);
        std::string value = "-";
        for (const auto& w : library.Writes())
            if (w.element == "PayableResearchAndDevelopmentTaxCredit") value = w.value;
        library.Clear();
        return value;
    }
    CT600Struct* r_ = nullptr;
};

TEST_F(ConditionalCreditTest, BeforeTheApril2015ReturnItIsPaidWithTheRAndDCredit) {
    Load(Day(2014, 1, 1), Day(2014, 12, 31));
    const Case cases[] = {
        {1500, 300, 800, 300},  // a credit above the tax: 500 of it and the conditional credit
        {800, 300, 0, 300},     // a credit below the tax leaves no R&D credit payable to add it to
        {1000, 300, 0, 300},    // nor does a credit equal to it
        {1500, 0, 500, 0},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) Check(c);
    Figures(1500, 300);
    EXPECT_EQ(SentPayableRAndDCredit(), "800.00");
}

TEST_F(ConditionalCreditTest, FromTheApril2015ReturnItIsPaidApart) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31));
    const Case cases[] = {
        {1500, 300, 500, 300},
        {800, 300, 0, 300},
        {1500, 0, 500, 0},
    };
    for (const Case& c : cases) Check(c);
    Figures(1500, 300);
    EXPECT_EQ(SentPayableRAndDCredit(), "500.00");
}

}  // namespace
