// The R&D, vaccine and creative tax credit form of a company with two trades: each trade's figures are its own and
// survive picking the other trade and back, OK stores each trade and makes the CTAP's figures their totals, Cancel
// stores nothing, and the R&D credit of one trade is held to the company's maximum less what the other trade holds.
#include "credits_fixture.h"

#include <string>

#include "busobjects/CapitalAllowances.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/Reconciliation.h"
#include "screens/credits/ResearchAndDevelopmentUI.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

constexpr long kRetail = 1;
constexpr long kHaulage = 2;

class ResearchAndDevelopmentTradesTest : public CreditsFixture {
protected:
    // 2016-17 (legislation year 34: the R&D credit is checked, at 14.5%): the company's trading loss 10,000 and
    // R&D enhanced expenditure 20,000, so at most 1,450 of R&D credit for the two trades together. Retail lost
    // 8,000 and Haulage 4,000; each spent 50,000 on films.
    void SetUp() override {
        CreditsFixture::SetUp();
        LoadOne(Day(2016, 4, 1), Day(2017, 3, 31), 10000);
        ASSERT_TRUE(CMultipleTrade::StoreTrade(Client(), CMultipleTrade(kRetail, "Retail", 0, 0)));
        ASSERT_TRUE(CMultipleTrade::StoreTrade(Client(), CMultipleTrade(kHaulage, "Haulage", 0, 0)));
        CCapitalAllowances company(Client(), Period(), 1);
        company.SetCompanySize(kCompanySizeSmall);
        company.SetRAndDEnhancedExpenditureCT600(20000);
        ASSERT_TRUE(company.EnsurePersisted());
        for (const auto& [trade, loss] : {std::pair{kRetail, 8000.0}, std::pair{kHaulage, 4000.0}}) {
            CCapitalAllowances a(Client(), Period(), 1, std::uint32_t(trade));
            a.SetCompanySize(kCompanySizeSmall);
            a.SetEnhancedExpenditureCT600(EnhancedSector::Films, 50000);
            ASSERT_TRUE(a.EnsurePersisted());
            CCorpTradingLosses losses(Client(), Period(), 1, trade);
            losses.SetTradingProfitLoss(-loss);
            ASSERT_TRUE(losses.EnsurePersisted());
        }
    }
    // What the store holds for a trade (read afresh, not through the form's objects).
    static CReconciliation Stored(long trade) { return CReconciliation(Client(), Period(), 1, std::uint32_t(trade)); }
};

TEST_F(ResearchAndDevelopmentTradesTest, EachTradeKeepsItsFiguresAndOKMakesTheCTAPsFiguresTheirTotals) {
    Return(6).reconciliation.Film.TaxCredit = 7;  // what the return record held before
    EXPECT_TRUE(RunForm("expect field 50094 = Retail\n"
                        "set 4198 = 1,000\nset 4139 = 600\n"
                        "choose 50094 = Haulage\n"
                        "expect field 4198 = 0.00\nexpect field 4139 = 0.00\n"
                        "set 4198 = 500\nset 4139 = 700\n"
                        "choose 50094 = Retail\n"
                        "expect field 4198 = 1,000.00\nexpect field 4139 = 600.00\nexpect field 1163 = 1,000.00\n"
                        "choose 50094 = Haulage\n"
                        "expect field 4198 = 500.00\nexpect field 4139 = 700.00\n"
                        "ok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_EQ(Boxes().find("payable tax credit rate"), std::string::npos) << Boxes();  // 1,300 is within 1,450
    // Each trade's own figures are stored: the credit, and the loss surrendered for it at 25%.
    const struct {
        long trade;
        double film, rAndD, adjustment;
    } trades[] = {{kRetail, 1000, 600, 4000}, {kHaulage, 500, 700, 2000}};
    for (const auto& t : trades) {
        SCOPED_TRACE(t.trade);
        const CReconciliation stored = Stored(t.trade);
        EXPECT_DOUBLE_EQ(stored.GetFilmTaxCredit(), t.film);
        EXPECT_DOUBLE_EQ(stored.GetRAndDAndVaccTaxCreditPostLegislation(), t.rAndD);
        EXPECT_DOUBLE_EQ(stored.GetRAndDAndVaccTaxCredit(), 0);
        EXPECT_DOUBLE_EQ(stored.GetTaxAdjustment(), t.adjustment);
    }
    // The CTAP's figures are the trades' totals, in the total object and in the return record.
    EXPECT_DOUBLE_EQ(total_->GetFilmTaxCredit(), 1500);
    EXPECT_DOUBLE_EQ(total_->GetRAndDAndVaccTaxCreditPostLegislation(), 1300);
    EXPECT_DOUBLE_EQ(total_->GetTaxAdjustment(), 6000);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.Film.TaxCredit, 1500);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.RAndDAndVaccTaxCredit, 1300);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TaxAdjustment, 6000);
}

TEST_F(ResearchAndDevelopmentTradesTest, EachTradesCreativeCreditIsCappedByItsOwnLoss) {
    // Haulage lost 4,000: at 25% its film credit is at most 1,000, although Retail's cap would be 2,000.
    EXPECT_TRUE(RunForm("choose 50094 = Haulage\nset 4198 = 1,500\nok\nanswer OK\n"
                        "expect field 4198 = 1,000.00\nok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_NE(Boxes().find("trading loss \u00A34000.00 or enhanced deduction \u00A350000.00 x 25/100\n\n"
                           "Maximum Allowed \u00A31000.00"),
              std::string::npos)
        << Boxes();
    EXPECT_DOUBLE_EQ(Stored(kHaulage).GetFilmTaxCredit(), 1000);
    EXPECT_DOUBLE_EQ(Stored(kRetail).GetFilmTaxCredit(), 0);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.Film.TaxCredit, 1000);
}

TEST_F(ResearchAndDevelopmentTradesTest, ACreditWithinTheTradesOwnMaximumButOverTheCompanysIsRefused) {
    CReconciliation retail(Client(), Period(), 1, kRetail);
    retail.SetRAndDAndVaccTaxCreditPostLegislation(1000);
    ASSERT_TRUE(retail.EnsurePersisted());
    // 600 alone is well within 1,450, but with Retail's 1,000 the company would claim 1,600: refused, the field
    // held with the amount keyed; 450 brings the company to 1,450 exactly and is taken.
    EXPECT_TRUE(RunForm("choose 50094 = Haulage\nset 4139 = 600\nok\nanswer OK\n"
                        "expect field 4139 = 600.00\nset 4139 = 450\nok\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_NE(Boxes().find("The payable tax credit rate is 14.5/100"), std::string::npos) << Boxes();
    EXPECT_DOUBLE_EQ(Stored(kHaulage).GetRAndDAndVaccTaxCreditPostLegislation(), 450);
    EXPECT_DOUBLE_EQ(Stored(kRetail).GetRAndDAndVaccTaxCreditPostLegislation(), 1000);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.RAndDAndVaccTaxCredit, 1450);

    // Retail alone at the company's maximum leaves Haulage nothing: a penny more is refused.
    EXPECT_FALSE(RunForm("choose 50094 = Haulage\nset 4139 = 450.01\nok\nanswer OK\ncancel\nanswer Yes\n"));
    EXPECT_NE(Boxes().find("The payable tax credit rate is 14.5/100"), std::string::npos) << Boxes();
    EXPECT_DOUBLE_EQ(Stored(kHaulage).GetRAndDAndVaccTaxCreditPostLegislation(), 450);
}

TEST_F(ResearchAndDevelopmentTradesTest, CancelStoresNoTradeAndLeavesTheReturnRecord) {
    CReconciliation retail(Client(), Period(), 1, kRetail);
    retail.SetFilmTaxCredit(100);
    ASSERT_TRUE(retail.EnsurePersisted());
    Return(6).reconciliation.Film.TaxCredit = 7;
    EXPECT_FALSE(RunForm("expect field 4198 = 100.00\nset 4198 = 900\nchoose 50094 = Haulage\nset 4198 = 300\n"
                         "cancel\nanswer Yes\n"));
    EXPECT_DOUBLE_EQ(Stored(kRetail).GetFilmTaxCredit(), 100);
    EXPECT_DOUBLE_EQ(Stored(kHaulage).GetFilmTaxCredit(), 0);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.Film.TaxCredit, 7);
}

// Without write access no trade is stored, the form does not answer confirmed and the return record keeps its
// figures.
TEST_F(ResearchAndDevelopmentTradesTest, WithoutWriteAccessNoTradeIsStored) {
    Return(6).reconciliation.Film.TaxCredit = 7;
    bustax::WithdrawWriteAccess(true);
    EXPECT_FALSE(RunForm("set 4198 = 900\nchoose 50094 = Haulage\nset 4198 = 300\nok\n"));
    bustax::WithdrawWriteAccess(false);
    EXPECT_DOUBLE_EQ(Stored(kRetail).GetFilmTaxCredit(), 0);
    EXPECT_DOUBLE_EQ(Stored(kHaulage).GetFilmTaxCredit(), 0);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.Film.TaxCredit, 7);
}

}  // namespace
