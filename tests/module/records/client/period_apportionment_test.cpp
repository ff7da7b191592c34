// The period record spread over the CTAPs when a period's CTAPs are built, and what the set-up tells the
// business objects.
#include <cstring>

#include "busobjects/BusinessAccountPeriod.h"
#include "busobjects/PeriodData.h"
#include "computation/capital_allowances/PeriodApportionment.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "client_fixture.h"
#include "practice/addressbook.h"
#include "recordstore/kqini.h"

namespace {

class PeriodApportionmentTest : public ClientFixture {
protected:
    static ctap_datastruct* Result(int n) {
        ctap_datastruct* r = g_CTaxCurrency.ctap_data;
        for (int i = 1; i < n && r != nullptr; ++i) r = r->next;
        return r;
    }

    // A period record with a distinct figure in every field the spreading reads.
    static PERIOD_DATA SamplePeriod() {
        PERIOD_DATA p{};
        std::strcpy(p.field_10, "123");
        std::strcpy(p.field_11, "45678");
        p.field_13 = 2;
        p.field_14 = 3;
        p.field_50 = 5000;
        p.field_261 = 3000;
        p.field_262 = 2000;
        p.field_53 = 53;
        p.field_40 = 400;
        p.field_41 = 41;
        p.field_42 = 420;
        p.field_60 = 60;
        p.field_61 = 61;
        p.field_80 = 800;
        p.field_81 = 81;
        p.field_51 = 510;
        p.field_263 = 263;
        p.field_264 = 264;
        p.field_265 = 1;
        p.field_70 = 70;
        p.field_71 = 71;
        p.field_72 = 72;
        p.field_73 = 73;
        p.field_74 = 74;
        p.field_75 = 75;
        p.field_76 = 76;
        p.field_77 = 77;
        p.field_78 = 78;
        p.field_79 = 79;
        p.field_300 = 300;
        p.green_flag = 1;
        p.aia_limit = 250000;
        p.field_249 = 'Y';
        p.field_91 = 1000;  // 1000 x 0.4 ... shares that do not add up in whole pounds
        p.field_92 = 0;
        p.field_96 = 333;
        return p;
    }
};

TEST_F(PeriodApportionmentTest, ThreeCTAPsShareThePeriodAsTheRulesSay) {
    ASSERT_TRUE(LoadPeriod(Day(2019, 1, 1), Day(2021, 6, 30), 1001));
    ctap_datastruct* first = Result(1);
    ctap_datastruct* second = Result(2);
    ctap_datastruct* third = Result(3);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(third->next, nullptr);
    first->period_share = 0.4;
    second->period_share = 0.4;
    third->period_share = 0.2;
    ASSERT_TRUE(GetPeriodData(g_CTaxCurrency.client_ref, 1001, 1, 0, false).GetLoss_bb() == 0);
    CPeriodData stored = GetPeriodData(g_CTaxCurrency.client_ref, 1001, 1, 0, false);
    stored.SetLoss_bb(650);
    ASSERT_TRUE(stored.EnsurePersisted());

    PERIOD_DATA p = SamplePeriod();
    ApportionPeriodDataToCTAPs(&p, &g_CTaxCurrency);

    // Every CTAP: the texts, associated companies, losses brought forward and flags.
    for (ctap_datastruct* r : {first, second, third}) {
        EXPECT_STREQ(r->field_10, "123");
        EXPECT_STREQ(r->field_11, "45678");
        EXPECT_EQ(r->associates_fy1, 2);
        EXPECT_EQ(r->associates_fy2, 3);
        EXPECT_DOUBLE_EQ(r->trading_losses_bf, 5000);
        EXPECT_DOUBLE_EQ(r->trading_losses_bf_pre, 3000);
        EXPECT_DOUBLE_EQ(r->trading_losses_bf_post, 2000);
        EXPECT_DOUBLE_EQ(r->losses_claimed_b, 53);
        EXPECT_EQ(r->environmental_fya, 1u);
        EXPECT_DOUBLE_EQ(r->aia_limit, 250000);
        EXPECT_EQ(r->building_allowances_flag, 'Y');
    }
    // Once-only figures go to the first CTAP; the losses brought back come from the business objects.
    EXPECT_DOUBLE_EQ(first->gains_for_period, 400);
    EXPECT_DOUBLE_EQ(first->tax_calculation_figure, 60);
    EXPECT_DOUBLE_EQ(first->reconciliation_figure, 61);
    EXPECT_DOUBLE_EQ(first->losses_claimed_a, 650);
    EXPECT_DOUBLE_EQ(second->losses_claimed_a, 0);
    for (ctap_datastruct* r : {second, third}) {
        EXPECT_DOUBLE_EQ(r->gains_for_period, 0);
        EXPECT_DOUBLE_EQ(r->capital_loss_for_period, 0);
        EXPECT_DOUBLE_EQ(r->sch_a_losses_entered, 0);
        EXPECT_DOUBLE_EQ(r->tax_calculation_figure, 0);
    }
    // Capital losses run on: each CTAP brings forward what the one before carries forward.
    EXPECT_DOUBLE_EQ(first->capital_losses_cf, 420 + 41);
    EXPECT_DOUBLE_EQ(second->capital_losses_bf, first->capital_losses_cf);
    EXPECT_DOUBLE_EQ(second->capital_losses_cf, second->capital_losses_bf + second->capital_loss_for_period);
    EXPECT_DOUBLE_EQ(third->capital_losses_bf, second->capital_losses_cf);
    EXPECT_DOUBLE_EQ(third->sch_a_losses_bf, 800);
    EXPECT_DOUBLE_EQ(first->sch_a_losses_cf, 881);
    // The losses carried forward reach every CTAP but the last; ACT paid in the year stays with the last.
    EXPECT_DOUBLE_EQ(first->trading_losses_cf, 510);
    EXPECT_DOUBLE_EQ(second->trading_losses_cf_post, 264);
    EXPECT_DOUBLE_EQ(third->trading_losses_cf, 0);
    EXPECT_DOUBLE_EQ(first->act_paid, 0);
    EXPECT_DOUBLE_EQ(second->shadow_act_paid, 0);
    EXPECT_DOUBLE_EQ(third->act_paid, 70);
    EXPECT_DOUBLE_EQ(first->act_bf, 71);
    EXPECT_DOUBLE_EQ(first->act_carried_back, 73);
    EXPECT_DOUBLE_EQ(first->shadow_act_bf, 77);
    EXPECT_DOUBLE_EQ(first->shadow_act_carried_back, 78);
    EXPECT_DOUBLE_EQ(third->act_bf, 72);
    EXPECT_DOUBLE_EQ(third->shadow_act_carried_back, 79);
    // Shared figures in whole pounds, the last CTAP taking the remainder.
    EXPECT_DOUBLE_EQ(first->iba_allowances, 400);
    EXPECT_DOUBLE_EQ(second->iba_allowances, 400);
    EXPECT_DOUBLE_EQ(third->iba_allowances, 200);
    EXPECT_DOUBLE_EQ(first->field_96, 133);
    EXPECT_DOUBLE_EQ(second->field_96, 133);
    EXPECT_DOUBLE_EQ(third->field_96, 67);
    EXPECT_DOUBLE_EQ(first->field_96 + second->field_96 + third->field_96, 333);
}

TEST_F(PeriodApportionmentTest, TheSetUpSpreadsTheStoredPeriodRecordOverItsCTAPs) {
    // The period record is stored before the load: a single CTAP takes every figure whole.
    g_CTaxCurrency.period_id = 1001;
    g_PeriodData = SamplePeriod();
    g_PeriodData.period_id = 1001;
    ASSERT_TRUE(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0));
    g_PeriodData = PERIOD_DATA{};

    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2020, 12, 31), 1001));
    ctap_datastruct* only = Result(1);
    ASSERT_NE(only, nullptr);
    ASSERT_EQ(only->next, nullptr);
    EXPECT_DOUBLE_EQ(only->gains_for_period, 400);
    EXPECT_DOUBLE_EQ(only->iba_allowances, 1000);
    EXPECT_DOUBLE_EQ(only->field_96, 333);
    EXPECT_DOUBLE_EQ(only->trading_losses_cf, 510);
    EXPECT_DOUBLE_EQ(only->act_paid, 70);
    EXPECT_EQ(only->associates_fy1, 2);

    // The business objects were told which period is in hand.
    const CurrentBusinessAccountPeriod current = GetCurrentBusinessAccountPeriod();
    EXPECT_EQ(current.start, Day(2020, 1, 1));
    EXPECT_EQ(current.end, Day(2020, 12, 31));
    EXPECT_EQ(current.period_id, 1001u);
}

TEST_F(PeriodApportionmentTest, NothingHappensWithoutARecordOrAChain) {
    PERIOD_DATA p = SamplePeriod();
    ApportionPeriodDataToCTAPs(&p, nullptr);
    ApportionPeriodDataToCTAPs(nullptr, &g_CTaxCurrency);
    ApportionPeriodDataToCTAPs(&p, &g_CTaxCurrency);  // no chain
    EXPECT_EQ(g_CTaxCurrency.ctap_data, nullptr);
}

TEST_F(PeriodApportionmentTest, ReadingThePeriodFillsTheAddressFromThePracticeManager) {
    ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "DVAR1008.KQL", owner, false), kBsOk);
    unsigned char book[kAddressRecordSize] = {};
    std::strcpy(reinterpret_cast<char*>(book), "1 High Street");
    std::strcpy(reinterpret_cast<char*>(book) + 170, "LS1 1AA");
    ASSERT_EQ(WriteAddressBookEntry(kClient, 16, 0, book), kBsOk);

    // With the practice manager's link off the address is left as it was.
    ASSERT_TRUE(kq::IniSetString("PRACTICE", "CLIENTSERVICES", "0"));
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2020, 12, 31), 1001));
    EXPECT_STREQ(g_CTaxCurrency.address[0], "");

    ASSERT_TRUE(kq::IniSetString("PRACTICE", "CLIENTSERVICES", "1"));
    std::strcpy(g_CTaxCurrency.address[6], "kept");
    ASSERT_TRUE(AccountPeriodDetailsDataAccess().ReadPeriodRecord(&g_CTaxCurrency));
    EXPECT_STREQ(g_CTaxCurrency.address[0], "1 High Street");
    EXPECT_STREQ(g_CTaxCurrency.address[5], "LS1 1AA");
    EXPECT_STREQ(g_CTaxCurrency.address[6], "kept");
}

}  // namespace
