// The overpayments container: its three pages keep what was typed per CTAP until OK, Cancel stores nothing, the
// joint-notice boxes exclude each other, the payment to a person is checked on every CTAP visited before the
// container may close, and the bank page shows and clears the chosen account.
#include "issue_pages_fixture.h"

#include <string>
#include <vector>

#include "practice/bankdetails.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "screens/pages/return/OverpaymentsUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

class OverpaymentsContainerTest : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        // Two CTAPs: 1 January to 31 December 2021 and 1 January to 30 June 2022. No tax is payable and 300 has
        // been paid on each, so 300 is repayable on each: a refund the company may surrender within its group.
        LoadCTAPs(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
        Result(1)->reconciliation_figure = 300;
        Result(2)->reconciliation_figure = 300;
    }
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    int Run(int startPage, const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "overpayments.key");
        ua::ScopedAgent scoped(agent_);
        return RunOverpaymentsTabbedUI(static_cast<std::int32_t>(g_CTaxCurrency.period_id),
                                       g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.client_ref, CTAPNo_1,
                                       startPage, 0, 0);
    }
    // The repayment claims of a CTAP as stored.
    static CT600RepaymentClaimFigures StoredClaims(std::int32_t code) {
        Return(code).repayment_claims.loaded = 0;
        static_cast<void>(ReadRepaymentClaims(code));
        return GetCT600RepaymentClaims(Return(code));
    }
    static CT600RepaymentFigures StoredRepayments(std::int32_t code) {
        Return(code).repayments.loaded = 0;
        static_cast<void>(ReadRepayments(code));
        return GetCT600Repayments(Return(code));
    }
    static CT600PaymentToPersonTexts StoredPerson(std::int32_t code) {
        Return(code).payment_to_person.loaded = 0;
        static_cast<void>(ReadPaymentToPerson(code));
        return GetCT600PaymentToPerson(Return(code));
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::string Boxes() const {
        std::string all;
        for (const std::string& b : agent_.transcript().Of(ua::EntryKind::Box)) all += b + "\n";
        return all;
    }
    std::string FirstForm() const {
        const auto forms = agent_.transcript().Of(ua::EntryKind::FormOpened);
        return forms.empty() ? "" : forms.front();
    }
    ua::ScriptAgent agent_;
};

TEST_F(OverpaymentsContainerTest, TheStartPageIsTheOneAskedFor) {
    const struct {
        int page;
        const char* title;
    } cases[] = {{1, "Repayment"}, {2, "Repayment Claims"}, {3, "Bank Details and Payment to Person"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.page, "cancel\n"), 1) << Failure();
        EXPECT_NE(FirstForm().find(std::string("on tab \"") + c.title + "\""), std::string::npos)
            << c.page << "\n" << FirstForm();
    }
}

TEST_F(OverpaymentsContainerTest, OneJointNoticeBoxUnticksTheOtherAndOKStoresTheChoice) {
    EXPECT_EQ(Run(2, "tick 1031\ntick 1032\nexpect field 1031 = not ticked\nset 1024 = 250\nok\n"), 1);
    EXPECT_TRUE(Failure().empty()) << Failure();
    const CT600RepaymentClaimFigures c = StoredClaims(6);
    EXPECT_EQ(c.joint_notice, 2u);
    EXPECT_DOUBLE_EQ(c.surrendered, 250.0);
}

TEST_F(OverpaymentsContainerTest, TypedFiguresOutliveAChangeOfCTAPAndCancelStoresNeither) {
    EXPECT_EQ(Run(2, "set 1024 = 100\nchoose 23205 = #2\nset 1024 = 200\nchoose 23205 = #1\n"
                     "expect field 1024 = 100.00\nchoose 23205 = #2\nexpect field 1024 = 200.00\n"
                     "cancel\nanswer Yes\n"),
              1);
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(StoredClaims(6).surrendered, 0.0);
    EXPECT_DOUBLE_EQ(StoredClaims(7).surrendered, 0.0);

    // The same typing confirmed (each surrender with its joint notice) stores both CTAPs.
    EXPECT_EQ(Run(2, "set 1024 = 100\ntick 1031\nchoose 23205 = #2\nset 1024 = 200\ntick 1032\nok\n"), 1);
    EXPECT_DOUBLE_EQ(StoredClaims(6).surrendered, 100.0);
    EXPECT_DOUBLE_EQ(StoredClaims(7).surrendered, 200.0);
}

// A refund is surrendered within the group only up to the repayment due on its own CTAP (CTA 2010 s.963): with
// 300 repayable on each CTAP, 300.01 typed on the second is refused at OK naming the 300.00 due, the container
// stays open on that CTAP, and 300 on each is then stored.
TEST_F(OverpaymentsContainerTest, ASurrenderAboveItsCTAPsRepaymentIsRefusedNamingTheRepaymentDue) {
    EXPECT_EQ(Run(2, "set 1024 = 300\ntick 1031\nchoose 23205 = #2\nset 1024 = 300.01\ntick 1032\nok\nanswer OK\n"
                     "expect field 1024 = 300.01\nset 1024 = 300\nok\n"),
              1);
    EXPECT_TRUE(Failure().empty()) << Failure();
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("The surrender of a tax refund within the group of \u00a3300.01 is more than the repayment "
                         "due of \u00a3300.00"),
              std::string::npos)
        << boxes;
    EXPECT_DOUBLE_EQ(StoredClaims(6).surrendered, 300.0);
    EXPECT_DOUBLE_EQ(StoredClaims(7).surrendered, 300.0);
}

TEST_F(OverpaymentsContainerTest, ATooLongNomineeReferenceOnAVisitedCTAPKeepsTheContainerOpen) {
    EXPECT_EQ(Run(3, "set 1036 = ABCDEFGHIJKLMNOPQRSTU\nchoose 23207 = #2\nok\nanswer OK\ncancel\nanswer Yes\n"), 1);
    EXPECT_TRUE(Failure().empty()) << Failure();
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("The following problems were found:\nThe nominee reference is too long."), std::string::npos)
        << boxes;
    EXPECT_EQ(StoredPerson(6).nominee_reference, "");

    // Twenty characters pass and are stored (with the two lines of address the return needs for a payee).
    EXPECT_EQ(Run(3, "set 1036 = ABCDEFGHIJKLMNOPQRST\nset 1034 = A Nominee\nset 1035 = 1 High Street\n"
                     "set 1038 = Leeds\nok\n"),
              1);
    EXPECT_TRUE(Boxes().empty()) << Boxes();
    EXPECT_EQ(StoredPerson(6).nominee_reference, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(StoredPerson(6).authorised, "A Nominee");
}

// The small-repayment amount is taken to whole pounds when the field is left.
TEST_F(OverpaymentsContainerTest, TheSmallRepaymentAmountIsRoundedAndStoredForTheCTAPItWasTypedFor) {
    EXPECT_EQ(Run(1, "choose 23201 = #2\nset 21272 = 20.50\nchoose 23201 = #1\nchoose 23201 = #2\n"
                     "expect field 21272 = 21.00\nok\n"), 1);
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(StoredRepayments(7).do_not_repay_sums_of, 21.0);
    EXPECT_DOUBLE_EQ(StoredRepayments(6).do_not_repay_sums_of, 0.0);
}

TEST_F(OverpaymentsContainerTest, TheBankPageShowsTheChosenAccountAndClearBankStoresNoAccount) {
    std::string error;
    BankDetails bank;
    bank.bank_id = 3;
    bank.name = "Northern Bank";
    bank.sort_code = "11-22-33";
    ASSERT_TRUE(WriteBank(bank, &error)) << error;
    BankAccountDetails own;
    own.account_id = 7;
    own.bank_id = 3;
    own.account_number = "12345678";
    own.account_name = "Own Code";
    own.sort_code = "40-50-60";
    ASSERT_TRUE(WriteBankAccount(own, &error)) << error;
    BankAccountDetails plain = own;
    plain.account_id = 8;
    plain.account_name = "Bank Code";
    plain.sort_code = "";
    ASSERT_TRUE(WriteBankAccount(plain, &error)) << error;

    EXPECT_EQ(Run(3, "push 21256\nchoose Own Code\nexpect field 23215 = 40-50-60\n"
                     "push 21256\nchoose Bank Code\nexpect field 23215 = 11-22-33\n"
                     "expect field 23209 = Northern Bank\nok\n"),
              1);
    EXPECT_TRUE(Failure().empty()) << Failure();
    CT600RepaymentFigures f = StoredRepayments(6);
    EXPECT_EQ(f.bank_account_id, 8u);
    EXPECT_EQ(f.bank_id, 3u);

    EXPECT_EQ(Run(3, "expect field 23225 = Bank Code\npush 21267\nexpect field 23225 = \nok\n"), 1);
    EXPECT_TRUE(Failure().empty()) << Failure();
    f = StoredRepayments(6);
    EXPECT_EQ(f.bank_account_id, 0u);
    EXPECT_EQ(f.bank_id, 0u);
}

}  // namespace
