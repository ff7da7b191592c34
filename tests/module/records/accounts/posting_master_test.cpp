/*
 * Checks how CPostingMasterCTAX reads business-tax postings and shares them among the CTAPs of a
 * loaded period. A posting is kept whole in a list by type, and for the types that are shared out,
 * copies go to lists per CTAP, split by period share or placed by date. The constructor does the
 * loading, so ledger lines, postings, totals and exchange rates must be in place before the object
 * is built. Account groups come from the table made by BuildAccountGroupTable together with
 * acc_block.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "accounts_fixture.h"

namespace {

using ::testing::ElementsAre;

class PostingMasterTest : public AccountsFixture {};

// The shares add up to 0.9 on purpose of the check: the first two CTAPs get 1000 * 0.25 = 250, and
// the last gets 1000 - 500 = 500, not 1000 * 0.4 = 400. The parts therefore add up to the whole
// even when the shares do not.
TEST_F(PostingMasterTest, LedgerLinkIsApportionedByShareAndTheLastCTAPTakesTheRemainder) {
    LoadWithShares(Day(2020, 1, 1), Day(2022, 6, 30), {0.25, 0.25, 0.4});
    AddLedgerLine(7, 1200, 4000, 1000.0, Day(2021, 5, 1));
    AddPosting(kPostingKindLink, 1, 0.0, 0, 7);
    CPostingMasterCTAX master(8002, g_CTaxCurrency.ctap_data);
    EXPECT_THAT(Amounts(master.GetType1PostingsForCTAP(1)), ElementsAre(250.0));
    EXPECT_THAT(Amounts(master.GetType1PostingsForCTAP(2)), ElementsAre(250.0));
    EXPECT_THAT(Amounts(master.GetType1PostingsForCTAP(3)), ElementsAre(500.0));
    // The whole posting stays in the by-type map as the posting file gives it.
    EXPECT_THAT(Amounts(master.GetPostingsForType(1)), ElementsAre(1000.0));
    // The account is the credit side of the linked ledger line.
    EXPECT_EQ(master.GetPostingsForType(1)[0].account.account, 4000u);
}

// A zero share yields no entry at all rather than one with amount 0. The last CTAP still takes
// what is left, 1000 - 500 = 500.
TEST_F(PostingMasterTest, CTAPWithShareZeroGetsNoCopy) {
    LoadWithShares(Day(2020, 1, 1), Day(2022, 6, 30), {0.5, 0.0, 0.5});
    AddLedgerLine(7, 1200, 4000, 1000.0, Day(2021, 5, 1));
    AddPosting(kPostingKindLink, 1, 0.0, 0, 7);
    CPostingMasterCTAX master(8002, g_CTaxCurrency.ctap_data);
    EXPECT_THAT(Amounts(master.GetType1PostingsForCTAP(1)), ElementsAre(500.0));
    EXPECT_TRUE(master.GetType1PostingsForCTAP(2).empty());
    EXPECT_THAT(Amounts(master.GetType1PostingsForCTAP(3)), ElementsAre(500.0));
}

TEST_F(PostingMasterTest, ForeignCurrencyLinkIsConvertedWithTheFirstCTAPsRateAndASpecificPostingIsNot) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // AllocateCTAPData comes first because the rate is written through the ct600 pointer.
    ASSERT_TRUE(ClientSetup(&g_CTaxCurrency).AllocateCTAPData(&g_CTaxCurrency, 1));
    g_CTaxCurrency.ct600->exchange_rate.exchange_rate = 1.25;  // as the return-record update writes it
    // A posting currency other than 0 turns conversion on; without it the rate of 1.25 would have
    // no effect.
    CAccountTotalHelper::SetPostingCurrency(1);
    AddLedgerLine(7, 1200, 4000, 100.0, Day(2021, 5, 1));
    AddPosting(kPostingKindLink, 4, 0.0, 0, 7);
    AddPosting(kPostingKindSpecific, 4, 100.0);
    CPostingMasterCTAX master(8002, g_CTaxCurrency.ctap_data);
    // The link becomes 100 / 1.25 = 80 and the specific posting stays at 100. The specific posting
    // is expected first although the link was added first.
    EXPECT_THAT(Amounts(master.GetType4PostingsForCTAP(1)), ElementsAre(100.0, 80.0));
    // Conversion touches the copies per CTAP, not the whole postings.
    EXPECT_THAT(Amounts(master.GetPostingsForType(4)), ElementsAre(100.0, 100.0));
}

// For types 2 and 13 the shares of 0.6 and 0.4 play no part. The undated 300 stands whole in the
// first CTAP instead of being split 180 and 120, and the posting dated 1 March 2021 goes whole to
// the second.
TEST_F(PostingMasterTest, UndatedDatedFamilyPostingGoesToCTAPOneOnlyAndADatedOneWholeToItsCTAP) {
    LoadWithShares(Day(2020, 1, 1), Day(2021, 6, 30), {0.6, 0.4});
    AddPosting(kPostingKindSpecific, 2, 300.0);
    AddPosting(kPostingKindSpecific, 2, 450.0, Day(2021, 3, 1));
    AddPosting(kPostingKindSpecific, 13, 90.0);
    CPostingMasterCTAX master(8002, g_CTaxCurrency.ctap_data);
    EXPECT_THAT(Amounts(master.GetType2PostingsForCTAP(1)), ElementsAre(300.0));
    EXPECT_THAT(Amounts(master.GetType2PostingsForCTAP(2)), ElementsAre(450.0));
    EXPECT_THAT(Amounts(master.GetType13PostingsForCTAP(1)), ElementsAre(90.0));
    EXPECT_TRUE(master.GetType13PostingsForCTAP(2).empty());
}

class ApportionedTypes : public PostingMasterTest, public ::testing::WithParamInterface<std::uint32_t> {};

// Runs once for each type listed in the instantiation below. The undated 1200 is split by the
// equal shares into 600 and 600, in contrast to types 2 and 13.
TEST_P(ApportionedTypes, UndatedSpecificPostingIsSplitByShare) {
    const std::uint32_t type = GetParam();
    LoadWithShares(Day(2020, 1, 1), Day(2021, 6, 30), {0.5, 0.5});
    AddPosting(kPostingKindSpecific, type, 1200.0);
    AddPosting(kPostingKindSpecific, type, 700.0, Day(2021, 2, 1));
    CPostingMasterCTAX master(8002, g_CTaxCurrency.ctap_data);
    // A pointer to the getter lets the same two checks serve types that have separate getters.
    PostingList& (CPostingMasterCTAX::*get)(std::int32_t) = nullptr;
    switch (type) {
        case 1: get = &CPostingMasterCTAX::GetType1PostingsForCTAP; break;
        case 3: get = &CPostingMasterCTAX::GetType3PostingsForCTAP; break;
        case 4: get = &CPostingMasterCTAX::GetType4PostingsForCTAP; break;
        case 5: get = &CPostingMasterCTAX::GetType5PostingsForCTAP; break;
        case 8: get = &CPostingMasterCTAX::GetType8PostingsForCTAP; break;
        case 10: get = &CPostingMasterCTAX::GetType10PostingsForCTAP; break;
        case 16: get = &CPostingMasterCTAX::GetType16PostingsForCTAP; break;
        // Stands for type 18, the one listed value without a case. A type added to the list needs
        // its own case, or it would be checked against the type 18 list.
        default: get = &CPostingMasterCTAX::GetType18PostingsForCTAP; break;
    }
    // The dated posting keeps its amount and stands only in the CTAP whose dates hold it.
    EXPECT_THAT(Amounts((master.*get)(1)), ElementsAre(600.0));
    EXPECT_THAT(Amounts((master.*get)(2)), ElementsAre(600.0, 700.0));
}

INSTANTIATE_TEST_SUITE_P(EveryApportionedType, ApportionedTypes, ::testing::Values(1u, 3u, 4u, 5u, 8u, 10u, 16u, 18u));

// For this posting the ledger dates decide, not the shares: the first CTAP gets 300 plus the
// undated 50, the second gets 200. A split by share would give 385 and 165.
TEST_F(PostingMasterTest, AccountTotalPostingOfADatedTypeIsSummedFromTheLedgerPerCTAP) {
    LoadWithShares(Day(2020, 1, 1), Day(2021, 6, 30), {0.7, 0.3});
    AddLedgerLine(1, 6100, 1200, 300.0, Day(2020, 5, 1));
    AddLedgerLine(2, 6100, 1200, 200.0, Day(2021, 2, 1));
    AddLedgerLine(3, 6100, 1200, 999.0, Day(2021, 3, 1), 0x20);  // left out
    AddLedgerLine(4, 6100, 1200, 50.0, 0);                      // undated: first CTAP only
    ReadTotals();
    ASSERT_NE(acc_block, nullptr);
    // Debits are negative in the totals, while the posting made from the same account is expected
    // as a positive 550.
    EXPECT_DOUBLE_EQ(GetAccountTotalByNumber(6100), -550.0);
    // For a total posting the number is the account whose lines are summed, here 6100, and the
    // amount given is not used.
    AddPosting(kPostingKindTotal, 2, 0.0, 0, 6100);
    CPostingMasterCTAX master(8002, g_CTaxCurrency.ctap_data);
    EXPECT_THAT(Amounts(master.GetType2PostingsForCTAP(1)), ElementsAre(350.0));
    EXPECT_THAT(Amounts(master.GetType2PostingsForCTAP(2)), ElementsAre(200.0));
    EXPECT_THAT(Amounts(master.GetPostingsForType(2)), ElementsAre(550.0));
}

TEST_F(PostingMasterTest, TypeIndexAndWholeOnlyTypes) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    AddPosting(kPostingKindSpecific, 15, 40.0);
    // Built by hand because AddPosting does not fill the directors' figures.
    POSTING director{};
    director.kind = kPostingKindSpecific;
    director.entry = kBtEntry;
    director.posting_type = 11;
    director.number = 1;
    director.amount = 77.0;
    director.directors[0] = 5000.0;
    ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, director), kBsOk);
    CPostingMasterCTAX master(8002, g_CTaxCurrency.ctap_data);
    // Asking for a type with no postings gives an empty list, so callers need no check before they
    // loop.
    EXPECT_TRUE(master.GetPostingsForType(7).empty());
    EXPECT_TRUE(master.GetPostingsForType(9).empty());
    EXPECT_THAT(Amounts(master.GetPostingsForType(15)), ElementsAre(40.0));
    ASSERT_EQ(master.GetPostingsForType(11).size(), 1u);
    // The 77 written above comes back as 0: a type 11 posting gives its figures through the
    // directors array, and its amount must not be relied on.
    EXPECT_EQ(master.GetPostingsForType(11)[0].amount, 0.0);
    EXPECT_EQ(master.GetPostingsForType(11)[0].directors[0], 5000.0);
}

TEST_F(PostingMasterTest, SetCTAPChainLeavesNothingOfThePreviousLoad) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    AddPosting(kPostingKindSpecific, 1, 10.0);
    CPostingMasterCTAX master(8002, g_CTaxCurrency.ctap_data);
    ASSERT_EQ(master.GetType1PostingsForCTAP(1).size(), 1u);
    // The constructor has already loaded this chain. Setting it again must replace the lists; if
    // it added to them, both sizes would be 2.
    master.SetCTAPChain(g_CTaxCurrency.ctap_data);
    EXPECT_EQ(master.GetType1PostingsForCTAP(1).size(), 1u);
    EXPECT_EQ(master.GetPostingsForType(1).size(), 1u);
}

// Account 7200 is mapped to the group but has no total, so the company's group has one item, not
// two. For a charity the constructor leaves the group empty until ReloadAccountGroups is called.
TEST_F(PostingMasterTest, AccountGroupsCarryNonZeroTotalsAndACharityLoadsThemOnlyOnReload) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    AddLedgerLine(1, 1200, 7100, 900.0, Day(2021, 2, 1));  // account 7100: dividends received
    ReadTotals();
    const BT_ORBA_ACCOUNT accounts[] = {{7100, 0, 0, 0}, {7200, 0, 0, 0}};
    ASSERT_EQ(WriteChartGroupMapping(kChart, 10, 0, 300, accounts, 2), kBsOk);
    // The item's description comes from this chart record, not from the ledger line.
    ASSERT_EQ(WriteChartAccount(kChart, 0, 7100, 0, "Dividends received"), kBsOk);
    CBusinessTaxAccounts bta(kChart, 0, g_CTaxCurrency.client_ref, false, true, 0, 0);
    // The mapping must be written before Populate, and Populate must run before the group table is
    // built, since the table starts from the defaults it loads.
    ASSERT_TRUE(bta.Populate());
    BuildAccountGroupTable(&g_CTaxCurrency);
    CPostingMasterCTAX company(8002, g_CTaxCurrency.ctap_data);
    ASSERT_EQ(company.GetAccountGroup300().size(), 1u);
    EXPECT_EQ(company.GetAccountGroup300()[0].amount, 900.0);
    EXPECT_STREQ(company.GetAccountGroup300()[0].description, "Dividends received");
    CPostingMasterCTAX charity(8005, g_CTaxCurrency.ctap_data);
    EXPECT_TRUE(charity.GetAccountGroup300().empty());
    charity.ReloadAccountGroups();
    EXPECT_EQ(charity.GetAccountGroup300().size(), 1u);
}

}  // namespace

namespace {

// An expense posting's chosen expense type (the adjustment code its line is tagged by) goes with its account key's
// fourth word; other postings' tags (an income type, a charge kind) and "Not selected" (-1) leave the word alone.
TEST_F(PostingMasterTest, AnExpensePostingsTypeGoesWithItsAccountKey) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // Types 3, 10 and 16 pass their tag on to the key. Types 4 and 2 do not, so their tags of 2
    // and 1 must leave the word at 0.
    const struct {
        std::uint32_t type;
        std::int32_t tag;
        std::uint32_t word4;
    } cases[] = {{3, 12, 12}, {10, 32, 32}, {16, 34, 34}, {3, -1, 0}, {4, 2, 0}, {2, 1, 0}};
    for (const auto& c : cases) {
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.entry = kBtEntry;
        p.posting_type = c.type;
        // Makes the number unique per case, so the loop below can find it again: type 3 with tag
        // 12 gives 500 + 13 + 300 = 813, and with tag -1 gives 800. Adding 1 before the cast keeps
        // -1 from wrapping to a huge unsigned value. The formula must stay the same in both
        // places.
        p.number = 500 + static_cast<std::uint32_t>(c.tag + 1) + c.type * 100;
        p.amount = 100;
        p.tag = c.tag;
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
    }
    CPostingMasterCTAX master(8002, g_CTaxCurrency.ctap_data);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.tag));
        // Without this flag a posting missing from the list would pass unnoticed, as the
        // comparison inside the loop would not run.
        bool found = false;
        for (const POSTING& p : master.GetPostingsForType(static_cast<std::int32_t>(c.type)))
            if (p.number == 500 + static_cast<std::uint32_t>(c.tag + 1) + c.type * 100) {
                found = true;
                EXPECT_EQ(p.account.word4, c.word4);
            }
        EXPECT_TRUE(found);
    }
}

}  // namespace
