// The payable credit of the theatre, orchestra and museums and galleries exhibition reliefs at the rate the law gives
// the CTAP's dates: 20% (25% touring) to 26 October 2021; 45% (50% touring, orchestras 50%, museums and galleries
// 45% and 50%) from 27 October 2021 to 31 March 2025 (CTA 2009 s.1217K(4) as FA 2022 s.17 reads it, extended by
// F(No.2)A 2023 s.14; FA 2022 s.19, s.21); 40% (45% touring and orchestras) from 1 April 2025 (F(No.2)A 2024). A CTAP
// across a change takes each rate for its days (the loss it may surrender apportioned by time). The rate is the
// law's on the tax reconciliation's "Edit" beside box 540 and in the practice file; the credit, the loss surrendered
// for it and the loss carried forward follow it in `ctax compute`, the printed CT600 and computations and the
// return, which passes HMRC's rules.
#include "Practice.h"
#include "base/datafolder.h"
#include "busobjects/Reconciliation.h"
#include "law_cases.h"

namespace cultural_credit_rates {

using namespace lawcases;

// The practice-file entry of one creative relief of the CTAP: its additional deduction and the credit claimed
// (`rate` given only where `rate` is not negative).
json Relief(const char* relief, double deduction, double credit, double rate = -1) {
    json r = {{"relief", relief}, {"additional_deduction", deduction}, {"credit", credit}};
    if (rate >= 0) r["rate"] = rate;
    return r;
}

class CulturalCreditRatesRunTest : public LawCaseRunTest {
protected:
    // SMALL04's one period with costs of 20,000, no income and the relief given: its additional deduction of 100,000
    // makes a trading loss of 120,000.
    static std::vector<PeriodFigures> Theatre(const std::string& start, const std::string& end, const json& relief) {
        return {{start, end, 0, 20000, 0,
                 [relief](json& period) { period["ctaps"][0]["creative_credits"] = json::array({relief}); }}};
    }
    // The company's first CTAP's tax reconciliation as a form saved before a change of rate left it: the credit of
    // `sector` with the rate `stored` beside it and the loss surrendered for it worked back at that rate. With a
    // `trade`, that trade's, and the company's totals over its trades as the form stored them beside it (the credit
    // and the loss surrendered, no rate).
    void StoreOldRate(CreativeSector sector, double credit, double stored, long trade = 0) {
        kq::SetDataFolder(dir_.string());
        host::ClientSummary client;
        ASSERT_TRUE(host::FindClient("SMALL04", &client));
        bool stored_ok = true;
        for (const long id : trade != 0 ? std::vector<long>{trade, 0} : std::vector<long>{0}) {
            const counted_ptr<CReconciliation> reconciliation = busobjects::GetReconciliation(
                PMCO_INT_REF{kClientKindCompany, client.client_no}, client.period_ids.front(), 1, 0, 0, id);
            reconciliation->SetTaxCredit(sector, credit);
            reconciliation->SetPayableCreditRate(sector, trade != 0 && id == 0 ? 0.0 : stored);
            reconciliation->SetTaxAdjustment(credit * 100.0 / stored);
            stored_ok = reconciliation->EnsurePersisted() && stored_ok;
        }
        kq::SetDataFolder("");
        ASSERT_TRUE(stored_ok);
    }
    // SMALL04 as a theatre (trade 1) and a cafe (trade 2), year to 31 March 2024: the cafe's takings 10,000, the
    // theatre's costs 20,000; the creative relief `relief` given in the file (none when null).
    void ImportTheatreAndCafe(const json& relief) {
        std::vector<PeriodFigures> year = {{"2023-04-01", "2024-03-31", 10000, 20000, 0, [relief](json& period) {
                                                period["trade_allocations"] = json::array(
                                                    {{{"account", 1000}, {"trade", 2}, {"percent", 100}},
                                                     {{"account", 2000}, {"trade", 1}, {"percent", 100}}});
                                                if (!relief.is_null())
                                                    period["ctaps"][0]["creative_credits"] = json::array({relief});
                                            }}};
        ASSERT_NO_FATAL_FAILURE(Import(year, [](json& client) {
            client["trades"] = json::array({{{"id", 1}, {"name", "Theatre"}, {"start", "2015-01-01"}},
                                            {{"id", 2}, {"name", "Cafe"}, {"start", "2015-01-01"}}});
        }));
    }
    // The practice file of that period, as text.
    std::string File(const std::string& start, const std::string& end, const json& relief) const {
        return PracticeFile(Theatre(start, end, relief)).dump();
    }
};

// A theatre company's year to 31 March 2024 (45% for a production other than a touring one): trading loss 120,000,
// of which 100,000 is the theatre additional deduction. The loss it may surrender is the lower of the loss (no other
// profits to set it against) and the deduction, 100,000, for a credit of at most 45% x 100,000 = 45,000. Keyed on the
// "Edit" beside box 540, the rate shows 45%, 45,000.01 is refused naming 45,000.00, and 45,000 is taken: 100,000 of
// the loss surrendered (45,000 x 100/45), 120,000 - 100,000 = 20,000 carried forward. Box 540 is 45,000, repaid as
// there is no tax, in every output; the return passes HMRC's rules. The year after brings the 20,000 forward.
TEST_F(CulturalCreditRatesRunTest, ATheatreCompanysCreditIs45PercentOfItsLossFor2023To2024) {
    std::vector<PeriodFigures> years = Theatre("2023-04-01", "2024-03-31", Relief("theatre_main_rate", 100000, 0));
    years.push_back({"2024-04-01", "2025-03-31", 50000, 0, 0});
    ASSERT_NO_FATAL_FAILURE(Import(years));
    ASSERT_NEAR(Figure(Computed("2024-03-31"), "sch_d_case1"), -120000, 0.005);
    const Result keyed = Keyed("2024-03-31",
                               "page 10\npush 1169\nexpect field 50246 = 45%\nset 4207 = 45,000.01\n"
                               "ok\nanswer OK\nexpect field 4207 = 45,000.00\nok\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_TRUE(Has(keyed.out,
                    "trading loss \xC2\xA3"
                    "120000.00 or enhanced deduction \xC2\xA3"
                    "100000.00 x 45/100"))
        << keyed.out;
    EXPECT_TRUE(Has(keyed.out,
                    "Maximum Allowed \xC2\xA3"
                    "45000.00"))
        << keyed.out;
    const json ctap = Computed("2024-03-31");
    EXPECT_NEAR(Figure(ctap, "creatives_tax_credit"), 45000, 0.005);
    EXPECT_NEAR(Figure(ctap, "second_credit_loss_surrendered"), 100000, 0.005);
    EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 20000, 0.005);

    const std::string ct600 = Printed("2024-03-31", 10, "CT600");
    EXPECT_TRUE(Has(Line(ct600, "540 "), "45,000.00")) << Line(ct600, "540 ");
    EXPECT_TRUE(Has(Printed("2024-03-31", 14, "Computation"), "45,000"));
    EXPECT_TRUE(Has(Printed("2024-03-31", 0, "TaggedComputation", ".xhtml"), "45,000"));
    FiledReturn("2024-03-31");

    // Edit > Bring Forward takes the 20,000 into the next year, whose trading profits of 50,000 it reduces to
    // 30,000 (within the deductions allowance): the loss surrendered is not brought forward as well.
    const Result brought = Keyed("2025-03-31", "menu 11848\nanswer Yes\npush Close\nleave\n");
    ASSERT_EQ(brought.code, 0) << brought.err << brought.out;
    const json next = Computed("2025-03-31");
    EXPECT_NEAR(Figure(next, "trading_losses_bf"), 20000, 0.005);
    EXPECT_NEAR(Figure(next, "pcct"), 30000, 0.005);
}

// The practice file takes the same: `rate` 45 with a credit of 45,000 gives the same figures; left out, the rate is
// the law's; 20 (the rate before 27 October 2021) is refused naming 45.
TEST_F(CulturalCreditRatesRunTest, APracticeFileTakesTheLawsRateOfTheCTAP) {
    ASSERT_NO_FATAL_FAILURE(
        Import(Theatre("2023-04-01", "2024-03-31", Relief("theatre_main_rate", 100000, 45000, 45))));
    json ctap = Computed("2024-03-31");
    EXPECT_NEAR(Figure(ctap, "creatives_tax_credit"), 45000, 0.005);
    EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 20000, 0.005);
    ASSERT_NO_FATAL_FAILURE(Import(Theatre("2023-04-01", "2024-03-31", Relief("theatre_main_rate", 100000, 45000))));
    EXPECT_NEAR(Figure(Computed("2024-03-31"), "trading_losses_cf"), 20000, 0.005);
    const Result refused =
        ImportText("rate20", File("2023-04-01", "2024-03-31", Relief("theatre_main_rate", 100000, 0, 20)));
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_TRUE(Has(refused.err,
                    "creative_credits[0].rate: must be 45 for theatre_main_rate (the rate the law gives "
                    "the CTAP)"))
        << refused.err;
}

// A tax reconciliation saved before the rates changed keeps the rate of its day beside the credit (and the loss
// surrendered worked back at it): the law's rate of the CTAP's dates is the one computed, printed and filed, and the
// form shows it. Each company's trading loss is 120,000 (costs 20,000 and the 100,000 additional deduction):
// - theatre (main rate), year to 31 March 2024, stored at 20% with a credit of 45,000 (225,000 of loss at 20%, more
//   than the loss): at the law's 45%, 45,000 x 100/45 = 100,000 surrendered, 20,000 carried forward;
// - theatre (main rate), the same year, a credit of 20,000 keyed at 20% (100,000 of loss at 20%): at 45%,
//   20,000 x 100/45 = 44,444.44 surrendered, 120,000 - 44,444.44 = 75,555.56 carried forward;
// - touring production, the same year, stored at 25% with 50,000: at 50%, 100,000 surrendered, 20,000 carried;
// - theatre (main rate), year to 31 March 2026, stored at 45% (the rate to 31 March 2025) with 40,000: at the law's
//   40%, 40,000 x 100/40 = 100,000 surrendered, 20,000 carried;
// - theatre (main rate), year to 31 March 2021, stored at 20% with 20,000: the law's rate then, 100,000 surrendered.
TEST_F(CulturalCreditRatesRunTest, ACreditStoredAtTheOldRateIsComputedAtTheLawsRate) {
    const struct {
        const char* start;
        const char* end;
        const char* relief;
        CreativeSector sector;
        double credit, stored, surrendered, carried;
    } cases[] = {
        {"2023-04-01", "2024-03-31", "theatre_main_rate", CreativeSector::TheatreMainRate, 45000, 20, 100000, 20000},
        {"2023-04-01", "2024-03-31", "theatre_main_rate", CreativeSector::TheatreMainRate, 20000, 20, 44444.44,
         75555.56},
        {"2023-04-01", "2024-03-31", "theatre_touring", CreativeSector::TheatreTourProd, 50000, 25, 100000, 20000},
        {"2025-04-01", "2026-03-31", "theatre_main_rate", CreativeSector::TheatreMainRate, 40000, 45, 100000, 20000},
        {"2020-04-01", "2021-03-31", "theatre_main_rate", CreativeSector::TheatreMainRate, 20000, 20, 100000, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.relief) + " " + c.end + " credit " + std::to_string(c.credit));
        ASSERT_NO_FATAL_FAILURE(Import(Theatre(c.start, c.end, Relief(c.relief, 100000, 0))));
        ASSERT_NO_FATAL_FAILURE(StoreOldRate(c.sector, c.credit, c.stored));
        const json ctap = Computed(c.end);
        EXPECT_NEAR(Figure(ctap, "creatives_tax_credit"), c.credit, 0.005);
        EXPECT_NEAR(Figure(ctap, "second_credit_loss_surrendered"), c.surrendered, 0.005);
        EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), c.carried, 0.005);
    }

    // The first case in every output, and on its form: the rate shows 45% and the 45,000 stands at it; saved, the
    // record holds the law's rate and the figures are the same.
    ASSERT_NO_FATAL_FAILURE(Import(Theatre("2023-04-01", "2024-03-31", Relief("theatre_main_rate", 100000, 0))));
    ASSERT_NO_FATAL_FAILURE(StoreOldRate(CreativeSector::TheatreMainRate, 45000, 20));
    const std::string ct600 = Printed("2024-03-31", 10, "CT600");
    EXPECT_TRUE(Has(Line(ct600, "540 "), "45,000.00")) << Line(ct600, "540 ");
    const std::string computation = Printed("2024-03-31", 14, "Computation");
    EXPECT_TRUE(Has(Line(computation, "Tax credit adjustment"), "(100,000)")) << computation;
    const std::string xml = FiledReturn("2024-03-31");
    EXPECT_NEAR(Amount(xml, "CreativeCredit"), 45000, 0.005) << "box 540";
    EXPECT_NEAR(Amount(xml, "SurrenderMaximum"), 20000, 0.005) << "box 785: the loss left after the credit";
    const Result keyed = Keyed("2024-03-31", "page 10\npush 1169\nexpect field 50246 = 45%\n"
                                             "expect field 4207 = 45,000.00\nok\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const json saved = Computed("2024-03-31");
    EXPECT_NEAR(Figure(saved, "second_credit_loss_surrendered"), 100000, 0.005);
    EXPECT_NEAR(Figure(saved, "trading_losses_cf"), 20000, 0.005);
}

// A company with two trades keeps each trade's credits and rates, and the company's totals over them. SMALL04 as a
// theatre (trade 1) and a cafe (trade 2), year to 31 March 2024: the theatre's costs of 20,000 and its theatre
// additional deduction of 100,000 (keyed on its own view of the enhanced expenditure page) make its loss 120,000;
// the cafe's takings of 10,000 its profits. The loss is set against the cafe's profits of the same period (CTA 2010
// s.37(3)(a), the claim not declined): 10,000, nothing chargeable. The loss the theatre may surrender for the credit
// is the lower of what is left, 110,000, and the deduction, 100,000; at the law's 45% for 2023-24 (a production
// other than a touring one) the credit is at most 45,000, keyed on the theatre's row of the "Edit" beside box 540
// (the rate shown 45%): 100,000 surrendered, 110,000 - 100,000 = 10,000 carried forward. Then the records are left
// as a save before the rates changed left them: the theatre's credit beside a rate of 20% and 45,000 x 100/20 =
// 225,000 of loss surrendered, the company's totals 225,000 too (more than the loss: nothing would be carried
// forward). Computed at the law's rate the figures stay: 45,000 x 100/45 = 100,000 surrendered, 10,000 carried
// forward, box 540 45,000, all of it paid (no tax); in `compute`, the printed CT600 and computation and the return,
// which passes HMRC's rules. The form, opened and saved, shows and stores the law's rate, and the figures stay.
TEST_F(CulturalCreditRatesRunTest, ACompanyWithTwoTradesTotalsItsTradesCreditsAtTheLawsRate) {
    ASSERT_NO_FATAL_FAILURE(ImportTheatreAndCafe(json()));
    // The theatre's additional deduction on its own view of the enhanced expenditure page, then its credit.
    const Result deduction = Keyed("2024-03-31", "page 12\ntick 50081\nchoose 50083 = Theatre\npush 20054\n"
                                                 "expect form Creative enhanced expenditure\nset 20058 = 100,000\n"
                                                 "set 20059 = 100,000\nok\nok\nleave\n");
    ASSERT_EQ(deduction.code, 0) << deduction.err << deduction.out;
    const json loss = Computed("2024-03-31");
    ASSERT_NEAR(Figure(loss, "loss_against_total_profits"), 10000, 0.005) << loss.dump();
    ASSERT_NEAR(Figure(loss, "trading_losses_cf"), 110000, 0.005);
    const Result keyed = Keyed("2024-03-31", "page 10\npush 1169\nchoose 50094 = Theatre\n"
                                             "expect field 50246 = 45%\nset 4207 = 45,000\nok\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const json fresh = Computed("2024-03-31");
    EXPECT_NEAR(Figure(fresh, "creatives_tax_credit"), 45000, 0.005) << fresh.dump();
    EXPECT_NEAR(Figure(fresh, "second_credit_loss_surrendered"), 100000, 0.005);
    EXPECT_NEAR(Figure(fresh, "trading_losses_cf"), 10000, 0.005);

    ASSERT_NO_FATAL_FAILURE(StoreOldRate(CreativeSector::TheatreMainRate, 45000, 20, 1));
    const json ctap = Computed("2024-03-31");
    EXPECT_NEAR(Figure(ctap, "creatives_tax_credit"), 45000, 0.005) << ctap.dump();
    EXPECT_NEAR(Figure(ctap, "second_credit_loss_surrendered"), 100000, 0.005);
    EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 10000, 0.005);
    EXPECT_NEAR(Figure(ctap, "pcct"), 0, 0.005);
    EXPECT_NEAR(Figure(ctap, "payable_creatives_tax_credit"), 45000, 0.005);
    const std::string ct600 = Printed("2024-03-31", 10, "CT600");
    EXPECT_TRUE(Has(Line(ct600, "540 "), "45,000.00")) << Line(ct600, "540 ");
    const std::string computation = Printed("2024-03-31", 14, "Computation");
    EXPECT_TRUE(Has(Line(computation, "Tax credit adjustment"), "(100,000)")) << computation;
    const std::string xml = FiledReturn("2024-03-31");
    EXPECT_NEAR(Amount(xml, "CreativeCredit"), 45000, 0.005) << "box 540";
    EXPECT_NEAR(Amount(xml, "SurrenderMaximum"), 10000, 0.005) << "box 785: the loss left after the credit";

    const Result saved = Keyed("2024-03-31", "page 10\npush 1169\nchoose 50094 = Theatre\n"
                                             "expect field 50246 = 45%\nexpect field 4207 = 45,000.00\nok\nok\n"
                                             "leave\n");
    ASSERT_EQ(saved.code, 0) << saved.err << saved.out;
    const json after = Computed("2024-03-31");
    EXPECT_NEAR(Figure(after, "second_credit_loss_surrendered"), 100000, 0.005);
    EXPECT_NEAR(Figure(after, "trading_losses_cf"), 10000, 0.005);
}

// The same company's theatre relief given in the practice file (the deduction of 100,000 and the credit of 45,000,
// its rate the law's) is the first trade's as well as the company's: the figures are those above (100,000
// surrendered, 10,000 carried forward), the theatre's row of the form shows the credit, and saving the form keeps
// it (the company's figures, totalled again over the trades, had lost the credit: 0 and 110,000 carried forward).
TEST_F(CulturalCreditRatesRunTest, APracticeFilesCreditOfACompanyWithTwoTradesStaysWhenTheFormIsSaved) {
    ASSERT_NO_FATAL_FAILURE(ImportTheatreAndCafe(Relief("theatre_main_rate", 100000, 45000)));
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "imported");
        const json ctap = Computed("2024-03-31");
        EXPECT_NEAR(Figure(ctap, "creatives_tax_credit"), 45000, 0.005) << ctap.dump();
        EXPECT_NEAR(Figure(ctap, "second_credit_loss_surrendered"), 100000, 0.005);
        EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 10000, 0.005);
        if (saved) break;
        const Result keyed = Keyed("2024-03-31", "page 10\npush 1169\nchoose 50094 = Theatre\n"
                                                 "expect field 50246 = 45%\nexpect field 4207 = 45,000.00\nok\nok\n"
                                                 "leave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    }
}

// Each relief's rate by its dates, as the practice file's read gives it: a credit one penny above the rate of the
// 100,000 deduction is refused naming the most. A CTAP across a change takes each rate for its days: calendar 2021
// has 299 days to 26 October at 20% and 66 from 27 October at 45%, (299 x 20 + 66 x 45) / 365 = 24.52%; calendar
// 2025 has 90 days to 31 March at 45% and 275 from 1 April at 40%, (90 x 45 + 275 x 40) / 365 = 41.23%.
TEST_F(CulturalCreditRatesRunTest, EachReliefTakesTheRateOfItsDates) {
    const struct {
        const char* start;
        const char* end;
        const char* relief;
        const char* rate;
        double most;
    } cases[] = {
        {"2020-04-01", "2021-03-31", "theatre_main_rate", "20", 20000.00},
        {"2020-04-01", "2021-03-31", "theatre_touring", "25", 25000.00},
        {"2023-04-01", "2024-03-31", "theatre_touring", "50", 50000.00},
        {"2023-04-01", "2024-03-31", "orchestra", "50", 50000.00},
        {"2023-04-01", "2024-03-31", "museums_main_rate", "45", 45000.00},
        {"2023-04-01", "2024-03-31", "museums_touring", "50", 50000.00},
        {"2025-04-01", "2026-03-31", "theatre_main_rate", "40", 40000.00},
        {"2025-04-01", "2026-03-31", "theatre_touring", "45", 45000.00},
        {"2025-04-01", "2026-03-31", "orchestra", "45", 45000.00},
        {"2021-01-01", "2021-12-31", "theatre_main_rate", "24.52", 24520.00},
        {"2025-01-01", "2025-12-31", "theatre_main_rate", "41.23", 41230.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.relief) + " " + c.end);
        const Result refused = ImportText("above", File(c.start, c.end, Relief(c.relief, 100000, c.most + 0.01)));
        EXPECT_EQ(refused.code, 1) << refused.out;
        char most[32];
        std::snprintf(most, sizeof most, "%.2f", c.most);
        EXPECT_TRUE(Has(refused.err, std::string("is more than ") + c.rate +
                                         "% of the additional deduction of 100000.00: at most " + most))
            << refused.err;
    }
    // Within it, the credit is taken: calendar 2021's theatre credit of 24,520 surrenders 24,520 x 100/24.52 =
    // 100,000 of the loss of 120,000, leaving 20,000 to carry forward.
    ASSERT_NO_FATAL_FAILURE(Import(Theatre("2021-01-01", "2021-12-31", Relief("theatre_main_rate", 100000, 24520))));
    const json ctap = Computed("2021-12-31");
    EXPECT_NEAR(Figure(ctap, "creatives_tax_credit"), 24520, 0.005);
    EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 20000, 0.005);
}

// The television reliefs (drama and documentaries, animation, children's television) and video games relief give one
// payable credit rate, 25% of the loss surrendered (CTA 2009 s.1216CF(2), s.1217CF(2)); only film's loss above its
// 25% band took 20% (s.1202 before FA 2015 s.29), so film alone has its rate chosen. Each company's year to 31 March
// 2024 has costs of 20,000 and the relief's additional deduction of 100,000: a trading loss of 120,000, of which
// 100,000 may be surrendered (the lower of the loss and the deduction), for a credit of at most 25,000.
// - The practice file refuses `rate` 20 for each, naming 25; left out, 25 is taken: 25,000 gives up 100,000 of the
//   loss, 20,000 carried forward.
// - A drama credit of 20,000 stored at 20% (100,000 of loss at 20%) is computed at 25%: 20,000 x 100/25 = 80,000
//   surrendered, 40,000 carried forward; the form shows 25% beside it, and once saved the figures are the same.
// - Film at 20% stays: 20,000 gives up 100,000, 20,000 carried forward.
TEST_F(CulturalCreditRatesRunTest, TheTelevisionAndGamesReliefsTakeTwentyFivePercentAndFilmItsChosenRate) {
    for (const char* relief : {"drama", "documentary", "animation", "childrens_programming", "video_games"}) {
        SCOPED_TRACE(relief);
        const Result refused = ImportText("rate20", File("2023-04-01", "2024-03-31", Relief(relief, 100000, 0, 20)));
        EXPECT_EQ(refused.code, 1) << refused.out;
        EXPECT_TRUE(Has(refused.err, std::string("creative_credits[0].rate: must be 25 for ") + relief +
                                         " (the rate the law gives the CTAP)"))
            << refused.err;
        const Result above =
            ImportText("above", File("2023-04-01", "2024-03-31", Relief(relief, 100000, 25000.01)));
        EXPECT_EQ(above.code, 1) << above.out;
        EXPECT_TRUE(Has(above.err, "is more than 25% of the additional deduction of 100000.00: at most 25000.00"))
            << above.err;
        ASSERT_NO_FATAL_FAILURE(Import(Theatre("2023-04-01", "2024-03-31", Relief(relief, 100000, 25000))));
        const json ctap = Computed("2024-03-31");
        EXPECT_NEAR(Figure(ctap, "creatives_tax_credit"), 25000, 0.005);
        EXPECT_NEAR(Figure(ctap, "second_credit_loss_surrendered"), 100000, 0.005);
        EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 20000, 0.005);
    }

    ASSERT_NO_FATAL_FAILURE(Import(Theatre("2023-04-01", "2024-03-31", Relief("drama", 100000, 0))));
    ASSERT_NO_FATAL_FAILURE(StoreOldRate(CreativeSector::Drama, 20000, 20));
    json ctap = Computed("2024-03-31");
    EXPECT_NEAR(Figure(ctap, "creatives_tax_credit"), 20000, 0.005);
    EXPECT_NEAR(Figure(ctap, "second_credit_loss_surrendered"), 80000, 0.005);
    EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 40000, 0.005);
    const std::string xml = FiledReturn("2024-03-31");
    EXPECT_NEAR(Amount(xml, "CreativeCredit"), 20000, 0.005) << "box 540";
    EXPECT_NEAR(Amount(xml, "SurrenderMaximum"), 40000, 0.005) << "box 785: the loss left after the credit";
    // On the form (the "Edit" beside box 540) the rate is 25% and 25,000.01 is refused naming 25,000.00.
    const Result keyed = Keyed("2024-03-31", "page 10\npush 1169\nexpect field 50243 = 25%\n"
                                             "expect field 4204 = 20,000.00\nset 4204 = 25,000.01\nok\nanswer OK\n"
                                             "expect field 4204 = 25,000.00\nset 4204 = 20,000\nok\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_TRUE(Has(keyed.out,
                    "Maximum Allowed \xC2\xA3"
                    "25000.00"))
        << keyed.out;
    ctap = Computed("2024-03-31");
    EXPECT_NEAR(Figure(ctap, "second_credit_loss_surrendered"), 80000, 0.005);
    EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 40000, 0.005);

    ASSERT_NO_FATAL_FAILURE(Import(Theatre("2023-04-01", "2024-03-31", Relief("film", 100000, 20000, 20))));
    ctap = Computed("2024-03-31");
    EXPECT_NEAR(Figure(ctap, "second_credit_loss_surrendered"), 100000, 0.005);
    EXPECT_NEAR(Figure(ctap, "trading_losses_cf"), 20000, 0.005);
}

}  // namespace cultural_credit_rates
