// The per-CTAP records of the tagged computation: the controlled foreign companies record, the question whether
// trading losses were used, and opening the companies' page.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "basic_sections_fixture.h"
#include "busobjects/ControlledForeignCompanies.h"
#include "helpers/kqerror.h"
#include "outputs/computation_report/calculators/ControlledForeignCompaniesData.h"
#include "outputs/computation_report/calculators/LossesDeductionAllowanceReportData.h"
#include "useragent/agents.h"

namespace {

using Orba::Tax::Wrappers::ControlledForeignCompaniesWrapper;
using Orba::Tax::Wrappers::ControlledForeignCompanyWrapper;

class ReportDataCollectorsTest : public BasicSectionsTest {
protected:
    // The failure countdown is static and outlives the test. It is switched off here, before the
    // base class tears down, even when a failed ASSERT left the test early.
    void TearDown() override {
        ControlledForeignCompaniesWrapper::FailAfterReadsForTesting(-1);
        BasicSectionsTest::TearDown();
    }

    // Needs LoadCTAP to have run, since it reads the collection of the loaded account period.
    static CCTAP* FirstCTAP() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1); }

    // A company with its exemption, its own description and the tax chargeable (the CFC charge) given.
    static void StoreCompany(std::uint32_t number, const std::string& exemption, const std::string& description,
                             double charge) {
        ControlledForeignCompaniesWrapper wrapper(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, CTAPNo_1);
        ControlledForeignCompanyWrapper c;
        c.number = number;
        c.texts[0] = "Company " + std::to_string(number);
        c.texts[1] = "Jersey";
        c.texts[3] = exemption;
        c.exemption_description = description;
        // Amounts 0 to 5 get the distinct values 10 to 60, so a total taken from the wrong field
        // shows up. For three companies, 3 x 30 gives the 90 and 3 x 60 the 180 that the totals
        // test expects.
        for (int i = 0; i < 6; ++i) c.amounts[i] = 10.0 * (i + 1);
        c.amounts[6] = charge;
        // A failing ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(wrapper.StoreCompany(c));
    }

    // Matches on part of the message among all errors held, so a test that needs to know about its
    // own failure clears the list first.
    static bool ReportedCFCFailure() {
        for (const kq::ErrorReport& r : kq::Errors())
            if (r.message.find("Controlled foreign companies could not be read") != std::string::npos) return true;
        return false;
    }
};

// All three companies go into the list and the totals; the exemption and description decide only
// who joins other_exemption_list. The name matches whatever its case, as "OTHER Exemption" of
// company 1 shows.
TEST_F(ReportDataCollectorsTest, CFCTotalsListAndOtherExemptions) {
    LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    StoreCompany(1, "OTHER Exemption", "Held for a genuine commercial reason", 500.0);
    StoreCompany(2, "other exemption", "", 250.0);           // no description of its own: not listed
    StoreCompany(3, "Exempt period", "A description", 0.25);  // another exemption: not listed
    ControlledForeignCompaniesData data(&g_CTaxCurrency, FirstCTAP(), &Return());
    ASSERT_TRUE(data.CollectCFCTotals());
    ASSERT_EQ(data.cfc_list.size(), 3u);
    // 500 + 250 + 0.25: the pence are kept, not rounded away.
    EXPECT_DOUBLE_EQ(data.cfc_charge_total, 750.25);
    EXPECT_DOUBLE_EQ(data.tax_on_chargeable_profits_total, 90.0);
    EXPECT_DOUBLE_EQ(data.act_total, 180.0);
    ASSERT_EQ(data.other_exemption_list.size(), 1u);
    EXPECT_EQ(data.other_exemption_list[0].number, 1u);
    EXPECT_TRUE(data.HasCFCsToReport());

    // Collecting again after the companies went starts afresh.
    ControlledForeignCompaniesWrapper wrapper(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, CTAPNo_1);
    // The same data object collects again below, so anything left from the first call, such as the
    // 750.25, would show.
    for (std::uint32_t n : {1u, 2u, 3u}) ASSERT_TRUE(wrapper.RemoveCompany(n));
    ASSERT_TRUE(data.CollectCFCTotals());
    EXPECT_TRUE(data.cfc_list.empty());
    EXPECT_TRUE(data.other_exemption_list.empty());
    EXPECT_DOUBLE_EQ(data.cfc_charge_total, 0.0);
    EXPECT_FALSE(data.HasCFCsToReport());
}

TEST_F(ReportDataCollectorsTest, CFCsOfAnEarlierReturnAreNotReported) {
    // The day before the version-3 return: the companies are read but not reported.
    LoadCTAP(Day(2015, 3, 31), Day(2016, 3, 29));
    StoreCompany(1, "Other exemption", "Reason", 100.0);
    ControlledForeignCompaniesData data(&g_CTaxCurrency, FirstCTAP(), &Return());
    // Collecting does not look at the date: the company and its charge of 100 are read, and only
    // HasCFCsToReport turns them down.
    ASSERT_TRUE(data.CollectCFCTotals());
    EXPECT_EQ(data.cfc_list.size(), 1u);
    EXPECT_DOUBLE_EQ(data.cfc_charge_total, 100.0);
    EXPECT_FALSE(data.HasCFCsToReport());
}

TEST_F(ReportDataCollectorsTest, AFailingStoreLeavesTheRecordAsConstructedAndIsReported) {
    LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    StoreCompany(1, "Other exemption", "Reason", 500.0);
    // Fail at each read in turn: the first total, part way through the totals, and at the list.
    for (int reads : {0, 3, 6}) {
        SCOPED_TRACE(reads);
        kq::ClearErrors();
        // Built before the countdown is armed, so that the failure falls in CollectCFCTotals.
        // StoreCompany has to come before it too, as it goes through the same wrapper.
        ControlledForeignCompaniesData data(&g_CTaxCurrency, FirstCTAP(), &Return());
        ControlledForeignCompaniesWrapper::FailAfterReadsForTesting(reads);
        EXPECT_FALSE(data.CollectCFCTotals());
        // Switched off before the checks, so they and the next pass run against a working store.
        ControlledForeignCompaniesWrapper::FailAfterReadsForTesting(-1);
        EXPECT_TRUE(ReportedCFCFailure());
        // After 3 or 6 good reads some figures were already known, so empty lists and zero totals
        // show that a partial result is not kept.
        EXPECT_TRUE(data.cfc_list.empty());
        EXPECT_TRUE(data.other_exemption_list.empty());
        for (double total : {data.tax_on_chargeable_profits_total, data.creditable_tax_total, data.reliefs_total,
                             data.act_total, data.cfc_charge_total})
            EXPECT_DOUBLE_EQ(total, 0.0);
        EXPECT_FALSE(data.HasCFCsToReport());
    }
}

TEST_F(ReportDataCollectorsTest, ShowingTheCompaniesPageAnswersFalseWhenTheWrapperFails) {
    LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    kq::ClearErrors();
    {
        // The page is the CTAP's form of the companies, confirmed as it opens.
        auto person = ua::ScriptAgent::FromText("expect form Controlled Foreign Companies (CT600B)\nok\n", "cfc.key");
        // The scripted agent answers the form only while this block lasts. It is declared before
        // the scope object, and so outlives it.
        ua::ScopedAgent scoped(person);
        EXPECT_TRUE(ShowControlledForeignCompaniesPage(CTAPNo_1, 0, 0));
        EXPECT_FALSE(person.Failure().has_value()) << person.transcript().Text();
    }
    EXPECT_FALSE(ReportedCFCFailure());
    // With 0 reads allowed the first one fails. The errors were empty until now, as just checked,
    // so the one found below comes from this call.
    ControlledForeignCompaniesWrapper::FailAfterReadsForTesting(0);
    EXPECT_FALSE(ShowControlledForeignCompaniesPage(CTAPNo_1, 0, 0));
    EXPECT_TRUE(ReportedCFCFailure());
}

// ---- Whether trading losses were used ----

TEST(LossesDeductionAllowanceUsesTradingLosses, SingleTradeAndTradesTable) {
    using Trade = Orba::Tax::DAL::Wrappers::CMultipleTrade;
    // A negative result is a loss and a positive one a profit. The figures for losses used are
    // left alone, and each case sets the one it tests.
    auto loss = [](double result, double bf = 0.0) {
        TradingLossesFigures f;
        f.trading_result = result;
        f.losses_bf = bf;
        return f;
    };
    // The trade numbers 1 and 2 are the keys under which byTrade holds their figures.
    const std::vector<Trade> twoTrades = {Trade(1, "Shop", 0, 0), Trade(2, "Cafe", 0, 0)};
    const std::vector<Trade> none;

    struct Case {
        const char* name;
        TradingLossesFigures single;
        std::map<std::uint32_t, TradingLossesFigures> byTrade;
        // Chooses which figures count: with an empty list the single figures decide, with trades
        // in it those of byTrade. It points at the vectors above, which must outlive the cases.
        const std::vector<Trade>* trades;
        bool uses;
    };
    std::vector<Case> cases;
    // A profit of 5,000 alone is not enough for a single trade, whereas in the trades table a
    // positive result is.
    cases.push_back({"no losses anywhere", loss(5000.0), {}, &none, false});
    {
        TradingLossesFigures f = loss(5000.0, 2000.0);
        f.bf_used_against_same_trade = 2000.0;
        cases.push_back({"single: brought forward used against the trade", f, {}, &none, true});
    }
    {
        TradingLossesFigures f = loss(-3000.0);
        f.loss_against_investment_income = 1000.0;
        cases.push_back({"single: loss used against investment income", f, {}, &none, true});
    }
    {
        TradingLossesFigures f = loss(-3000.0);
        // One penny is enough: the amount is compared with zero, not rounded to pounds first.
        f.used_against_non_trading_income = 0.01;
        cases.push_back({"single: a penny used against non-trade income", f, {}, &none, true});
    }
    cases.push_back({"single: a loss carried forward unused", loss(-3000.0), {}, &none, false});
    // A loss in one trade, a profit in the other, nothing set against anything: the profit counts.
    cases.push_back({"trades: a positive result", loss(0.0), {{1, loss(-4000.0)}, {2, loss(800.0)}}, &twoTrades,
                     true});
    // Differs from the case before only in the sign of the second result, which shows that the
    // profit of 800 gave the yes there.
    cases.push_back({"trades: losses only", loss(0.0), {{1, loss(-4000.0)}, {2, loss(-800.0)}}, &twoTrades, false});
    // The second trade has no figures of its own: it is passed over, not read.
    cases.push_back({"trades: a trade without figures", loss(0.0), {{1, loss(-4000.0)}}, &twoTrades, false});
    {
        // Passing over the trade without figures must not cancel the yes that the first trade
        // gives.
        TradingLossesFigures used = loss(-100.0);
        used.used_against_non_trading_income = 100.0;
        cases.push_back({"trades: the second trade without figures, the first used", loss(0.0), {{1, used}},
                         &twoTrades, true});
    }
    // The same figures as the case that answers yes through the profit of 800; without a list of
    // trades the answer is no.
    cases.push_back({"trades: no list", loss(0.0), {{1, loss(-4000.0)}, {2, loss(800.0)}}, nullptr, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LossesDeductionAllowanceReportData::UsesTradingLosses(c.single, c.byTrade, c.trades), c.uses);
    }
    EXPECT_FALSE(LossesDeductionAllowanceReportData::UsesTradingLosses(nullptr, &twoTrades));
}


TEST(LossesDeductionAllowanceOtherLosses, UsedAboveWhatTheCTAPItselfHad) {
    using Data = LossesDeductionAllowanceReportData;
    // Without a calculator there is nothing to compare, and each query answers no instead of
    // reading through the null pointer.
    EXPECT_FALSE(Data::UsesPropertyLosses(nullptr));
    EXPECT_FALSE(Data::UsesManagementExpenses(nullptr));
    EXPECT_FALSE(Data::UsesIntangibleFixedAssetLosses(nullptr));
    EXPECT_FALSE(Data::UsesChargeableGains(nullptr));

    // The comparison is strict: 1,000 used against 1,000 of the CTAP's own is no, and 1,000.01 is
    // yes, the excess having come from elsewhere.
    const struct {
        double utilised;
        double own;
        bool uses;
    } cases[] = {{1500.0, 1000.0, true}, {1000.0, 1000.0, false}, {0.0, 0.0, false}, {1000.01, 1000.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utilised);
        // The calculators get null for their sources because the queries need only the fields set
        // here by hand.
        CorpTaxCalcPropertyLosses property(nullptr, nullptr, nullptr, nullptr);
        property.losses_utilised = c.utilised;
        property.losses_in_current_year = c.own;
        EXPECT_EQ(Data::UsesPropertyLosses(&property), c.uses);

        CorpTaxCalcIntangibleFixedAssets intangibles(nullptr, nullptr, nullptr);
        intangibles.losses_utilised = c.utilised;
        intangibles.losses_incurred = c.own;
        EXPECT_EQ(Data::UsesIntangibleFixedAssetLosses(&intangibles), c.uses);

        // Management expenses are compared in the CT600 record and not in the calculator's own
        // fields, so the record is filled before the calculator is given it.
        CT600Struct record{};
        record.deductions_and_reliefs.ManagementExpenses = c.utilised;
        record.management_expenses.incurred_total = c.own;
        CorpTaxCalcManagementExpenses expenses(nullptr, nullptr, &record);
        EXPECT_EQ(Data::UsesManagementExpenses(&expenses), c.uses);
    }
}

// The cases after the first two change one condition at a time from "after", which answers yes, so
// each no has a single cause.
TEST_F(ReportDataCollectorsTest, CapitalLossesBroughtForwardCountFromTheRestrictionDate) {
    // Capital losses brought forward set against the gains count for a CTAP that starts on or straddles
    // 1 April 2020, and only when the capital-assets module gave the allowable losses.
    const struct {
        const char* name;
        long start;
        double broughtForward;
        double allowable;
        std::uint8_t fromResult;
        bool uses;
    } cases[] = {
        {"wholly before", Day(2019, 1, 1), 5000.0, 2000.0, 0, false},
        {"straddling", Day(2019, 7, 1), 5000.0, 2000.0, 0, true},
        {"after", Day(2021, 1, 1), 5000.0, 2000.0, 0, true},
        {"nothing brought forward", Day(2021, 1, 1), 0.0, 2000.0, 0, false},
        {"nothing set against the gains", Day(2021, 1, 1), 5000.0, 0.0, 0, false},
        {"figures of the result record", Day(2021, 1, 1), 5000.0, 2000.0, 1, false},
    };
    LoadCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    // The cases change the dates through Result(1). That reaches the query only if the CTAP holds
    // the very same record, so the test stops here if it doesn't.
    ASSERT_EQ(FirstCTAP()->GetCTAXResult(), Result(1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dates the query reads are the result record's.
        Result(1)->ctap_start.SetDay(static_cast<std::int32_t>(c.start));
        // 364 days after the start makes a period of 365 days. From 1 July 2019 it ends on 29 June
        // 2020 and so spans 1 April 2020, while from 1 January 2019 it ends on 31 December 2019,
        // before that date.
        Result(1)->ctap_end.SetDay(static_cast<std::int32_t>(c.start + 364));
        CorpTaxCalcChargeableGains gains(&g_CTaxCurrency, FirstCTAP(), &Return());
        // The figures are set after construction, replacing whatever the constructor put there, so
        // only the case's own values decide.
        gains.losses_brought_forward = c.broughtForward;
        gains.losses_utilised = c.allowable;
        gains.taken_from_result = c.fromResult;
        EXPECT_EQ(LossesDeductionAllowanceReportData::UsesChargeableGains(&gains), c.uses);
    }
}

}  // namespace
