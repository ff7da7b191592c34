// The overpayments and repayments section: the stored small-repayments choice, repayment account, claims and
// payment to a person, read back per CTAP, and the repayment figures worked out from the tax reconciliation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "busobjects/Declaration.h"
#include "busobjects/Reconciliation.h"
#include "ct600/CT600MainPages.h"
#include "pages/return/RepaymentsDataAccess.h"
#include "pages/return/ReturnPageReaders.h"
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

}  // namespace
