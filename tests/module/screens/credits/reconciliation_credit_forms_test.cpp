// The land remediation and several-trade first-year tax credit forms, row 565 and the Edit buttons of the tax
// reconciliation screen, and the reconciliation's figures of the screen kept beside its record.
#include "credits_fixture.h"

#include <cstring>

#include "busobjects/Assets.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/Reconciliation.h"
#include "computation/credits/FirstYearTaxCreditLimits.h"
#include "computation/credits/TaxReconciliation.h"
#include "forms/forms.h"
#include "screens/credits/LandRemediationTaxCreditForm.h"
#include "screens/credits/MultipleTradeFirstYearTaxCreditUI.h"
#include "screens/credits/ReconciliationCreditRows.h"
#include "screens/credits/TaxReconciliationUI.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

class ReconciliationCreditFormsTest : public CreditsFixture {
protected:
    void TearDown() override {
        fp_CTAPPICKER_FIELD::SetProvider(nullptr);
        CreditsFixture::TearDown();
    }
    static std::int32_t Code(CTAPNo ctap) {
        return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    }
    static long Start() { return g_CTaxCurrency.period_start.GetDay(); }
    static long End() { return g_CTaxCurrency.period_end.GetDay(); }
    static CReconciliation Stored(int ctap, std::uint32_t trade = 0) {
        return CReconciliation(Client(), Period(), ctap, trade);
    }
    static void StoreTrades(long secondStarts = 0, long bothCeased = 0) {
        ASSERT_TRUE(CMultipleTrade::StoreTrade(Client(), CMultipleTrade(1, "Retail", 0, bothCeased)));
        ASSERT_TRUE(CMultipleTrade::StoreTrade(Client(), CMultipleTrade(2, "Repairs", secondStarts, bothCeased)));
    }
    static void StoreCredit(int ctap, std::uint32_t trade, double credit) {
        CReconciliation r = Stored(ctap, trade);
        r.SetCapAllowTaxCredit(credit);
        ASSERT_TRUE(r.EnsurePersisted());
    }
    // Environmentally friendly plant bought on `bought` for `price`, in the pools or on its own, of a trade.
    static void StoreGreenAsset(std::uint32_t number, long bought, double price, bool pooled, std::uint32_t trade) {
        AssetData a;
        a.group = 2;
        a.asset_no = number;
        a.purchase_date = static_cast<std::int32_t>(bought);
        a.price = a.initial_wdv = price;
        a.pool_type = 'G';
        a.pooled_flag = pooled ? 'Y' : 'N';
        a.environ_friend_flag = 'Y';
        a.multiple_trade_id = trade;
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, a));
    }
    bool RunLandRemediation(const std::string& script, const counted_ptr<CReconciliation>& copy, CTAPNo ctap,
                            long start, long end) {
        PMCO_INT_REF client = Client();
        return WithScript(script, [&] {
            return RunLandRemediationTaxCreditForm(&client, long(Period()), ctap, copy, start, end);
        });
    }
    bool RunTradesForm(const std::string& script, const counted_ptr<CReconciliation>& copy, double overall) {
        PMCO_INT_REF client = Client();
        return WithScript(script, [&] {
            return RunMultipleTradeFirstYearTaxCreditUI(CTAPNo_1, copy, overall, &client, Start(), End(),
                                                        long(Period()));
        });
    }
    // The tax reconciliation screen on `ctap`, its picker holding the period's CTAPs.
    bool RunScreen(const std::string& script, CTAPNo ctap = CTAPNo_1) {
        int count = 0;
        for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) ++count;
        fp_CTAPPICKER_FIELD::SetProvider([count](long, long) {
            std::vector<std::string> lines;
            for (int i = 1; i <= count; ++i) lines.push_back("CTAP " + std::to_string(i));
            return lines;
        });
        return WithScript(script, [&] {
            return RunTaxReconciliationUI(long(Period()), Start(), Client(), ctap, 0);
        });
    }
    // A CTAP's trade and property business losses and its enhanced expenditure on land remediation (box 685): the
    // credits may be 16% of the lesser of each loss and the expenditure (CTA 2009 s.1152(2), s.1154). The trade's
    // loss is its result in the computation and the loss arising on the return; no other profits to set it against.
    void LandRemediationFigures(double tradeLoss, double propertyLoss, double enhanced, CTAPNo ctap = CTAPNo_1) {
        int n = static_cast<int>(CTAPNo_1);
        for (ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr; c = c->next, ++n)
            if (n == static_cast<int>(ctap)) c->sch_d_case1 = -tradeLoss;
        CT600Struct& r = Return(Code(ctap));
        r.losses.TradingLossesCaseIArising = tradeLoss;
        r.losses.ScheduleALossesArising = propertyLoss;
        r.enhanced_expenditure.LandRemEnhancedExpenditureCT600 = enhanced;
    }
    // Two CTAPs: 1 April 2016 to 31 March 2017 and to 30 September 2017.
    void LoadTwo() {
        LoadCTAPs(Day(2016, 4, 1), Day(2017, 9, 30), {0.66, 0.34});
        const long dates[2][2] = {{Day(2016, 4, 1), Day(2017, 3, 31)}, {Day(2017, 4, 1), Day(2017, 9, 30)}};
        for (int i = 0; i < 2; ++i) {
            CT600Struct& r = Return(Code(i == 0 ? CTAPNo_1 : CTAPNo_2));
            r.company_information.ctap_start.SetDay(std::int32_t(dates[i][0]));
            r.company_information.ctap_end.SetDay(std::int32_t(dates[i][1]));
        }
    }
};

// ---- Land remediation tax credit form ------------------------------------------------------------------------------

TEST_F(ReconciliationCreditFormsTest, LandRemediationTradeAndPropertyMakeTheTotalForOneTrade) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));
    LandRemediationFigures(10000, 10000, 10000);
    const counted_ptr<CReconciliation> copy = Stored(1).Clone();
    EXPECT_TRUE(RunLandRemediation("set 4140 = 100\nset 4141 = 50\nset 4140 = 100\nexpect field 4142 = 150.00\nok\n", copy, CTAPNo_1,
                                   Start(), End()));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(copy->GetSchDITaxCredit(), 100);
    EXPECT_DOUBLE_EQ(copy->GetSchATaxCredit(), 50);
    EXPECT_DOUBLE_EQ(copy->GetTotalSchedules(), 150);
    const CT600Reconciliation& r = Return(6).reconciliation;
    EXPECT_DOUBLE_EQ(r.SchDITaxCredit, 100);
    EXPECT_DOUBLE_EQ(r.SchATaxCredit, 50);
    EXPECT_DOUBLE_EQ(r.TotalSchedules, 150);
    // One trade's figures reach the store through the caller, which stores its copy.
    EXPECT_FALSE(Stored(1).IsPopulated());
}

TEST_F(ReconciliationCreditFormsTest, LandRemediationCancelAndF8) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));
    LandRemediationFigures(10000, 10000, 10000);
    const counted_ptr<CReconciliation> copy = Stored(1).Clone();
    copy->SetSchDITaxCredit(70);
    copy->SetTotalSchedules(70);
    Return(6).reconciliation.TotalSchedules = 70;
    EXPECT_FALSE(RunLandRemediation("set 4141 = 50\ncancel\nanswer Yes\n", copy, CTAPNo_1, Start(), End()));
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TotalSchedules, 70);
    // F8 clears the three figures; OK hands the zeros on.
    EXPECT_TRUE(RunLandRemediation("expect field 4140 = 70.00\npress F8\nexpect field 4142 = 0.00\nok\n", copy,
                                   CTAPNo_1, Start(), End()));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(copy->GetSchDITaxCredit(), 0);
    EXPECT_DOUBLE_EQ(copy->GetTotalSchedules(), 0);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TotalSchedules, 0);
}

TEST_F(ReconciliationCreditFormsTest, LandRemediationKeepsEachTradesFiguresAndOKTotalsThem) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));
    LandRemediationFigures(10000, 10000, 10000);
    StoreTrades();
    const counted_ptr<CReconciliation> copy = Stored(1).Clone();
    EXPECT_TRUE(RunLandRemediation("expect field 50102 = Retail\nset 4140 = 100\n"
                                   "choose 50102 = Repairs\nexpect field 4140 = 0.00\nset 4140 = 30\nset 4141 = 20\n"
                                   "choose 50102 = Retail\nexpect field 4140 = 100.00\nexpect field 4142 = 100.00\n"
                                   "choose 50102 = Repairs\nexpect field 4142 = 50.00\nok\n",
                                   copy, CTAPNo_1, Start(), End()));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(Stored(1, 1).GetSchDITaxCredit(), 100);
    EXPECT_DOUBLE_EQ(Stored(1, 1).GetTotalSchedules(), 100);
    EXPECT_DOUBLE_EQ(Stored(1, 2).GetSchDITaxCredit(), 30);
    EXPECT_DOUBLE_EQ(Stored(1, 2).GetSchATaxCredit(), 20);
    // The CTAP's figures become the trades' totals, in the caller's copy and the return record.
    EXPECT_DOUBLE_EQ(copy->GetSchDITaxCredit(), 130);
    EXPECT_DOUBLE_EQ(copy->GetSchATaxCredit(), 20);
    EXPECT_DOUBLE_EQ(copy->GetTotalSchedules(), 150);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TotalSchedules, 150);
}

// A trade loss of 5,000 and a property business loss of 10,000 beside enhanced expenditure of 10,000: the trade's
// credit at most 16% x 5,000 = 800, the property business's at most 16% x 10,000 = 1,600 alone, and the two together
// at most 16% x 10,000 = 1,600 (the one expenditure): 800.01 of trade credit is refused, and beside 800 of it,
// 800.01 of property credit.
TEST_F(ReconciliationCreditFormsTest, ALandRemediationCreditAboveSixteenPercentOfTheQualifyingLossIsRefused) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));
    LandRemediationFigures(5000, 10000, 10000);
    const counted_ptr<CReconciliation> copy = Stored(1).Clone();
    EXPECT_TRUE(RunLandRemediation("set 4140 = 800.01\nok\nanswer OK\nset 4140 = 800\nset 4141 = 800.01\nok\n"
                                   "answer OK\nset 4141 = 800\nok\n",
                                   copy, CTAPNo_1, Start(), End()));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(copy->GetSchDITaxCredit(), 800);
    EXPECT_DOUBLE_EQ(copy->GetSchATaxCredit(), 800);
    EXPECT_DOUBLE_EQ(copy->GetTotalSchedules(), 1600);
}

TEST_F(ReconciliationCreditFormsTest, LandRemediationWithSeveralTradesButNoneInTheCTAPKeysAndStoresNothing) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));
    StoreTrades(0, Day(2015, 12, 31));  // both ceased before the CTAP
    const counted_ptr<CReconciliation> copy = Stored(1).Clone();
    copy->SetTotalSchedules(77);
    Return(6).reconciliation.TotalSchedules = 77;
    EXPECT_FALSE(RunLandRemediation("expect field 4142 = 0.00\npress F8\nok\n", copy, CTAPNo_1, Start(), End()));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_FALSE(RunLandRemediation("set 4140 = 5\n", copy, CTAPNo_1, Start(), End()));
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();
    EXPECT_DOUBLE_EQ(copy->GetTotalSchedules(), 77);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TotalSchedules, 77);
    EXPECT_FALSE(Stored(1, 1).IsPopulated());
    EXPECT_FALSE(Stored(1, 2).IsPopulated());
}

// ---- First-year tax credit of several trades ----------------------------------------------------------------------

TEST_F(ReconciliationCreditFormsTest, ATradesCreditIsHeldToItsOwnAndTheOverallMaximum) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));  // 19%
    StoreTrades();
    CCorpTradingLosses losses(Client(), Period(), 1, 1);
    losses.SetLossesArisingInTheCTAP(100000);
    ASSERT_TRUE(losses.EnsurePersisted());
    StoreGreenAsset(1, Day(2016, 6, 1), 30000, true, 1);
    StoreGreenAsset(2, Day(2016, 6, 1), 20000, false, 1);
    StoreGreenAsset(3, Day(2016, 6, 1), 90000, false, 2);  // another trade's plant counts for that trade only
    StoreCredit(1, 2, 5000);
    const counted_ptr<CReconciliation> copy = Stored(1).Clone();
    // Retail may claim 9,500 itself; with Repairs' 5,000 the CTAP's 12,000 leaves it 7,000.
    EXPECT_TRUE(RunTradesForm("set 4878 = 9,500.01\nok\nanswer OK\nset 4878 = 7,500\nok\nanswer OK\n"
                              "expect field 4878 = 7,500.00\nset 4878 = 7,000\nok\n",
                              copy, 12000));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_NE(Boxes().find("9500.01"), std::string::npos) << Boxes();
    EXPECT_NE(Boxes().find("7500"), std::string::npos) << Boxes();
    EXPECT_DOUBLE_EQ(Stored(1, 1).GetCapAllowTaxCredit(), 7000);
    EXPECT_DOUBLE_EQ(Stored(1, 2).GetCapAllowTaxCredit(), 5000);
    EXPECT_DOUBLE_EQ(copy->GetCapAllowTaxCredit(), 12000);
    // The CTAP's maximum of the trade alone is accepted to the penny.
    EXPECT_TRUE(RunTradesForm("set 4878 = 9,500\nok\n", Stored(1).Clone(), 100000));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(Stored(1, 1).GetCapAllowTaxCredit(), 9500);
}

TEST_F(ReconciliationCreditFormsTest, TradesFormPartsOnAStraddlingCTAPAndCancel) {
    LoadOne(Day(2018, 1, 1), Day(2018, 12, 31));
    StoreTrades();
    CCorpTradingLosses losses(Client(), Period(), 1, 2);
    losses.SetLossesArisingInTheCTAP(100000);
    ASSERT_TRUE(losses.EnsurePersisted());
    StoreGreenAsset(1, Day(2018, 2, 1), 50000, false, 2);
    // 90 days at 19% before 1 April 2018 allow 2,342.47; 275 days at 12.67% from it 4,772.95.
    const counted_ptr<CReconciliation> copy = Stored(1).Clone();
    EXPECT_FALSE(RunTradesForm("choose 4879 = Repairs\nset 4880 = 2,000\nset 4881 = 1,000\n"
                               "expect field 4878 = 3,000.00\ncancel\nanswer Yes\n",
                               copy, 100000));
    EXPECT_FALSE(Stored(1, 2).IsPopulated());
    EXPECT_TRUE(RunTradesForm("choose 4879 = Repairs\nset 4880 = 2,342.48\nok\nanswer OK\n"
                              "set 4880 = 2,342.47\nset 4881 = 4,772.95\nset 4880 = 2,342.47\nexpect field 4878 = 7,115.42\nok\n",
                              copy, 100000));
    EXPECT_TRUE(Failure().empty()) << Failure();
    const CReconciliation stored = Stored(1, 2);
    EXPECT_DOUBLE_EQ(stored.GetCapAllowTaxCreditPre(), 2342.47);
    EXPECT_DOUBLE_EQ(stored.GetCapAllowTaxCreditPost(), 4772.95);
    EXPECT_DOUBLE_EQ(stored.GetCapAllowTaxCredit(), 7115.42);
    EXPECT_NEAR(copy->GetCapAllowTaxCredit(), 7115.42, 1e-6);
}

TEST_F(ReconciliationCreditFormsTest, TradesFormWithoutATradeInTheCTAPKeysNothing) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));
    StoreTrades(0, Day(2015, 12, 31));
    const counted_ptr<CReconciliation> copy = Stored(1).Clone();
    copy->SetCapAllowTaxCredit(55);
    EXPECT_FALSE(RunTradesForm("expect field 4878 = 0.00\npress F8\nok\n", copy, 100000));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_FALSE(RunTradesForm("set 4878 = 5\n", copy, 100000));
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();
    EXPECT_DOUBLE_EQ(copy->GetCapAllowTaxCredit(), 55);
}

// ---- The tax reconciliation screen ----------------------------------------------------------------------------------

TEST_F(ReconciliationCreditFormsTest, Row565IsHeldToTheCTAPsMaximum) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31), 100000);
    Result(1)->environmental_fya = 1;
    StoreGreenAsset(1, Day(2016, 6, 1), 30000, true, 0);
    StoreGreenAsset(2, Day(2016, 6, 1), 20000, false, 0);
    EXPECT_TRUE(RunScreen("set 1225 = 9,500.01\nok\nanswer OK\nexpect field 1225 = 9,500.01\n"
                          "set 1225 = 9,500\nok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_NE(Boxes().find("9500.01"), std::string::npos) << Boxes();
    EXPECT_DOUBLE_EQ(Stored(1).GetCapAllowTaxCredit(), 9500);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.CapitalAllowancesTaxCredit, 9500);
}

// The screen itself reloads a client with several trades through a computation run before it opens, which the
// fixture's client does not survive: the Edit buttons' work is driven here as the screen drives it.
TEST_F(ReconciliationCreditFormsTest, Row565OfSeveralTradesIsKeyedOnlyThroughTheTradesForm) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));
    StoreTrades();
    StoreCredit(1, 1, 300);
    StoreCredit(1, 2, 200);
    const ReconciliationCTAP shown{Client(), Period(), CTAPNo_1, int(Start()), int(End()), true};
    // Row 565 and its Edit button on a form of the screen's dialog.
    struct Probe : fp_FORM {
        Probe() : fp_FORM(kTaxReconciliationDialog), row(kTRFirstYearCredit, 14, 2), edit(kTRFirstYearEdit) {
            open(true);
        }
        fp_MONEY_FIELD row;
        fp_BUTTON_FIELD edit;
    } probe;
    fp_MONEY_FIELD* row = &probe.row;
    fp_BUTTON_FIELD* edit = &probe.edit;
    // Several trades: the row is display only and the Edit button offered, even on a CTAP that does not straddle.
    SetFirstYearTaxCreditEntryMode(*row, *edit, shown);
    EXPECT_TRUE(row->is_display_only());
    EXPECT_TRUE(edit->is_visible());
    ReconciliationCTAP single = shown;
    single.multipleTrades = false;
    SetFirstYearTaxCreditEntryMode(*row, *edit, single);
    EXPECT_FALSE(row->is_display_only());
    EXPECT_FALSE(edit->is_visible());
    single.start = Day(2018, 1, 1);
    single.end = Day(2018, 12, 31);
    SetFirstYearTaxCreditEntryMode(*row, *edit, single);  // a straddling CTAP goes through the form too
    EXPECT_TRUE(row->is_display_only());
    EXPECT_TRUE(edit->is_visible());
    probe.close();
    // F8 on the trades' form clears Retail's credit: the CTAP keeps Repairs' 200, stored.
    CReconciliation screen = Stored(1);
    screen.SetCapAllowTaxCredit(500);
    EXPECT_TRUE(WithScript("expect field 4878 = 300.00\npress F8\nok\n",
                           [&] { return EditFirstYearTaxCredit(screen, shown); }));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(screen.GetCapAllowTaxCredit(), 200);
    EXPECT_DOUBLE_EQ(Stored(1, 1).GetCapAllowTaxCredit(), 0);
    EXPECT_DOUBLE_EQ(Stored(1).GetCapAllowTaxCredit(), 200);
    // Cancel changes nothing.
    EXPECT_TRUE(WithScript("press F8\ncancel\nanswer Yes\n", [&] { return EditFirstYearTaxCredit(screen, shown); }));
    EXPECT_DOUBLE_EQ(screen.GetCapAllowTaxCredit(), 200);
    EXPECT_DOUBLE_EQ(Stored(1, 2).GetCapAllowTaxCredit(), 200);
}

TEST_F(ReconciliationCreditFormsTest, TheLandRemediationButtonOffersTheTradesOfTheCTAPShown) {
    LoadTwo();
    StoreTrades(Day(2017, 6, 1));  // Repairs begins in the second CTAP, after the period's first day
    LandRemediationFigures(1000, 0, 1000, CTAPNo_2);
    const ReconciliationCTAP shown{Client(), Period(), CTAPNo_2, int(Day(2017, 4, 1)), int(Day(2017, 9, 30)), true};
    CReconciliation screen = Stored(2);
    EXPECT_TRUE(WithScript("choose 50102 = Repairs\nset 4140 = 40\nok\n",
                           [&] { return EditLandRemediationTaxCredit(screen, shown); }));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_DOUBLE_EQ(Stored(2, 2).GetSchDITaxCredit(), 40);
    EXPECT_DOUBLE_EQ(screen.GetTotalSchedules(), 40);
    EXPECT_DOUBLE_EQ(Stored(2).GetTotalSchedules(), 40);
    EXPECT_DOUBLE_EQ(Return(Code(CTAPNo_2)).reconciliation.TotalSchedules, 40);
    EXPECT_FALSE(Stored(1).IsPopulated());
    // Given the period's first day as both ends, as the screen once did, Repairs would not be offered.
    const ReconciliationCTAP firstDay{Client(), Period(), CTAPNo_2, int(Start()), int(Start()), true};
    // (a run stopped by its script has nothing to take over: the screen's figures stay).
    EXPECT_TRUE(WithScript("choose 50102 = Repairs\n", [&] { return EditLandRemediationTaxCredit(screen, firstDay); }));
    EXPECT_NE(Failure().find("Repairs"), std::string::npos) << Failure();
    EXPECT_DOUBLE_EQ(screen.GetTotalSchedules(), 40);
}

TEST_F(ReconciliationCreditFormsTest, TheRowsAreLabelledByTheCT600TheCTAPFiles) {
    struct Probe : fp_FORM {
        Probe() : fp_FORM(kTaxReconciliationDialog) { open(true); }
    } probe;
    const struct {
        long start;
        const char *taxPayable, *firstYear, *firstYearText, *taxPaid, *payableText;
    } cases[] = {
        {Day(2015, 4, 1), "525", "565", "Capital allowances first-year tax credit", "595",
         "Surplus Research and Development credits and creatives tax credit payable"},
        {Day(2014, 4, 1), "86", "88A", "Capital allowances first-year tax credit", "91",
         "R&D, vaccine or film tax credit payable"},
    };
    for (const auto& c : cases) {
        SetReconciliationBoxLabels(probe, std::int32_t(c.start));
        EXPECT_EQ(probe.control_text(20053), c.taxPayable) << c.start;
        EXPECT_EQ(probe.control_text(20042), c.firstYear) << c.start;
        EXPECT_EQ(probe.control_text(50149), c.firstYearText) << c.start;
        EXPECT_EQ(probe.control_text(20048), c.taxPaid) << c.start;
        // Both captions of row 570 take its description.
        EXPECT_EQ(probe.control_text(50150), c.payableText) << c.start;
        EXPECT_EQ(probe.control_text(50541), c.payableText) << c.start;
    }
    EXPECT_EQ(probe.control_text(20054), "86A");  // row 586 of the earlier return
    EXPECT_EQ(probe.control_text(20052), "94");   // row 615
}

TEST_F(ReconciliationCreditFormsTest, SwitchingCTAPStoresTheOneShownEvenUnchanged) {
    LoadTwo();
    EXPECT_FALSE(RunScreen("choose 1151 = #2\ncancel\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_TRUE(Stored(1).IsPopulated());
    EXPECT_FALSE(Stored(2).IsPopulated());
}

TEST_F(ReconciliationCreditFormsTest, TheCTAPsFiguresForTheMaximum) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31), 100000);
    Return(6).losses.ScheduleALossesArising = 40000;
    StoreGreenAsset(1, Day(2016, 6, 1), 30000, true, 0);
    StoreGreenAsset(2, Day(2016, 6, 1), 20000, false, 0);
    StoreGreenAsset(3, Day(2017, 6, 1), 70000, false, 0);  // bought after the CTAP: not counted
    // The pools' plant counts only when the result record marks the pools as holding it.
    FirstYearTaxCreditFigures f = CTAPFirstYearTaxCreditFigures(6);
    EXPECT_DOUBLE_EQ(f.loss, 100000);
    EXPECT_DOUBLE_EQ(f.pooled, 0);
    EXPECT_DOUBLE_EQ(f.nonPooled, 20000);
    Result(1)->environmental_fya = 1;
    f = CTAPFirstYearTaxCreditFigures(6);
    EXPECT_DOUBLE_EQ(f.pooled, 30000);
    const ReconciliationCTAP shown{Client(), Period(), CTAPNo_1, int(Start()), int(End()), false};
    EXPECT_DOUBLE_EQ(GetMaximumFirstYearTaxCredit(shown), 9500);
    // A property company's loss is its property business loss.
    g_CTaxCurrency.subtype = 1;
    EXPECT_DOUBLE_EQ(CTAPFirstYearTaxCreditFigures(6).loss, 40000);
    EXPECT_DOUBLE_EQ(GetMaximumFirstYearTaxCredit(shown), 7600);
    // A CTAP without a return record has no loss to claim against.
    EXPECT_DOUBLE_EQ(CTAPFirstYearTaxCreditFigures(9).loss, 0);
}

// ---- The reconciliation's own figures ------------------------------------------------------------------------------

TEST_F(ReconciliationCreditFormsTest, SurplusCreditPayableAndTaxPaidAreKeptBesideTheRecord) {
    LoadOne(Day(2016, 4, 1), Day(2017, 3, 31));
    // A reconciliation stored before the two figures were kept reads them as 0 and its others unchanged.
    ReconciliationFigures old;
    old.TaxRefund = 12.5;
    old.TotalSchedules = 300;
    ASSERT_TRUE(CReconciliation::Store(Client(), Period(), 1, old));
    CReconciliation before = Stored(1);
    EXPECT_TRUE(before.IsPopulated());
    EXPECT_DOUBLE_EQ(before.GetTaxRefund(), 12.5);
    EXPECT_DOUBLE_EQ(before.GetResearchDevTaxCreditPayable(), 0);
    EXPECT_DOUBLE_EQ(before.GetTaxPaid(), 0);
    // Saving the screen's rows stores row 570 and row 595 into the reconciliation too.
    TaxReconciliationRows rows;
    rows.taxPayable = 1000;
    rows.researchVaccinesFilms = 1600;
    rows.taxAlreadyPaid = 250;
    RecalculateTaxReconciliation(rows, true);
    ASSERT_DOUBLE_EQ(rows.researchPayable, 600);
    ASSERT_TRUE(SaveTaxReconciliation(CTAPNo_1, before, rows));
    const CReconciliation after = Stored(1);
    EXPECT_DOUBLE_EQ(after.GetResearchDevTaxCreditPayable(), 600);
    EXPECT_DOUBLE_EQ(after.GetTaxPaid(), 250);
    const counted_ptr<CReconciliation> copy = after.Clone();
    CReconciliation other = Stored(1, 3);
    other.Copy(*copy);
    EXPECT_DOUBLE_EQ(other.GetTaxPaid(), 250);
    other.Reset();
    EXPECT_DOUBLE_EQ(other.GetResearchDevTaxCreditPayable(), 0);
}

}  // namespace
