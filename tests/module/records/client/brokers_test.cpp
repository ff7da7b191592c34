/*
 * Checks money formatting, monthly apportionment and bounded line appending as plain functions,
 * then the objects that hold NCD and capital assets figures for a client's period. The latter
 * tests write records into the fixture's data folder, read them through the broker, the collection
 * or the CTAP objects, and then change the session or the file to see when kept figures are
 * replaced. The session record g_CTaxCurrency supplies the client and posting entry, so a period
 * is loaded before the broker is asked for anything. The last test builds its period directly and
 * follows carried forward amounts through memory and file.
 */
#include <gtest/gtest.h>

#include "ncd/NCDAccountPeriod.h"
#include "records/client/Brokers.h"
#include "records/pages/PageHelpers.h"
#include "client_fixture.h"

namespace {

// The width includes the terminator, so width 10 gives nine characters, right-aligned.
// 123456789.00 needs twelve, so the field is filled with nine asterisks instead of a cut figure
// that could be misread. A zero is either formatted or left as an empty string, depending on
// show_zero.
TEST(FormatFixedWidthMoney, Cases) {
    struct Case {
        double value;
        int decimals;
        int width;
        bool show_zero;
        const char* expected;
    } const cases[] = {
        {1234.5, 2, 10, true, "  1234.50"},
        {0.0, 2, 10, false, ""},
        {0.0, 2, 10, true, "     0.00"},
        {123456789.0, 2, 10, true, "*********"},
        {1e20, 0, 6, true, "*****"},
        {-12.345, 1, 8, true, "  -12.3"},
    };
    for (const Case& c : cases) {
        char out[64] = "junk";
        FormatFixedWidthMoney(c.value, c.decimals, out, c.width, c.show_zero);
        EXPECT_STREQ(out, c.expected) << c.value;
    }
}

TEST(ApportionAmountByMonths, EdgeCases) {
    const long jan2020 = Day(2020, 1, 1);
    // Five whole years from the anniversary month at 50%: halved five times.
    EXPECT_DOUBLE_EQ(ApportionAmountByMonths(100.0, jan2020, Day(2024, 12, 31), jan2020, 0.0, 0.5), 3.125);
    // Never below 1.0.
    EXPECT_DOUBLE_EQ(ApportionAmountByMonths(1.5, jan2020, Day(2020, 12, 31), jan2020, 0.0, 0.5), 1.0);
    // A cap of 10 a year.
    EXPECT_DOUBLE_EQ(ApportionAmountByMonths(100.0, jan2020, Day(2020, 12, 31), jan2020, 10.0, 0.5), 90.0);
    // Part years by whole months: 3 months to the anniversary, then 3 months after it.
    EXPECT_DOUBLE_EQ(ApportionAmountByMonths(120.0, Day(2020, 10, 1), Day(2021, 3, 31), jan2020, 0.0, 0.4),
                     120.0 * 0.9 * 0.9);
}

TEST(AppendLineWithCRLF, NeverWritesPastTheBuffer) {
    char buffer[12] = "abc";
    EXPECT_EQ(AppendLineWithCRLF(buffer, sizeof buffer, "de"), buffer);
    EXPECT_STREQ(buffer, "abcde\r\n");
    // Seven of the twelve bytes are used, which leaves four for text and one for the terminator.
    // "fghi" fits, and the rest of the line and its CRLF are dropped.
    AppendLineWithCRLF(buffer, sizeof buffer, "fghijk");
    EXPECT_STREQ(buffer, "abcde\r\nfghi");
    const char* empty = "";
    // For an empty line the function hands back the line pointer it was given, not the buffer, so
    // callers cannot rely on the result being the buffer.
    EXPECT_EQ(AppendLineWithCRLF(buffer, sizeof buffer, empty), empty);
}

class BrokerTest : public ClientFixture {
protected:
    // The broker is a single instance that outlives each test, and the collection is global too.
    // Both are dropped before the base class ends the session and removes the folder, so that no
    // figures pass into the next test.
    void TearDown() override {
        CNCDBroker::Instance().Reset(nullptr);
        DestroyCapAssDataCollection();
        ClientFixture::TearDown();
    }
};

TEST_F(BrokerTest, NCDPeriodIsKeptUntilThePostingEntryChanges) {
    ASSERT_TRUE(LoadPeriod(Day(2021, 1, 1), Day(2021, 12, 31), 1001));
    ASSERT_TRUE(ClientSetup(&g_CTaxCurrency).AllocateCTAPData(&g_CTaxCurrency, 1));  // the NCD period reads it
    ASSERT_EQ(CreateNCDDataFile(false), kBsOk);
    ASSERT_EQ(WriteNCDDistributions(g_CTaxCurrency.client_ref, 1001, 1, 500.0), kBsOk);
    CNCDAccountPeriod* first = CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency), first);
    ASSERT_NE(first->GetCTAPData(1), nullptr);
    EXPECT_DOUBLE_EQ(first->GetCTAPData(1)->distributions, 500.0);
    EXPECT_EQ(first->GetPostingEntry(), 3u);

    // The entry number on the session record decides whether the kept period still applies. The
    // check below compares entry numbers, not pointers, because a replacement object could be
    // given the old address. Do not use the first pointer after this point.
    g_CTaxCurrency.posting_entry_no = 4;
    CNCDAccountPeriod* second = CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPostingEntry(), 4u);
    EXPECT_EQ(CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency), second);
}

TEST_F(BrokerTest, CapitalAssetsFiguresComeFromTheResultsFile) {
    ASSERT_TRUE(LoadPeriod(Day(2021, 1, 1), Day(2021, 12, 31), 1001));
    CAPASS_RESULTS r{};
    r.gains = 100.0;
    r.losses_of_period = 30.0;
    r.losses_bf = 50.0;
    ASSERT_EQ(WriteCapAssResults(g_CTaxCurrency.client_ref, 9, 1001, 6, r), kBsOk);
    CreateCapAssDataCollection(g_CTaxCurrency.client_ref, 9, 1001, Day(2021, 1, 1), Day(2021, 12, 31));
    CCapAssCTAPData* data = GetCapAssDataCollection()->GetCapAssCTAPData(CTAPNo_1);
    ASSERT_NE(data, nullptr);
    // Losses of the period and those brought forward make 30 + 50 = 80, which the gains of 100 can
    // absorb in full.
    EXPECT_DOUBLE_EQ(data->GetAllowableLosses(), 80.0);
    EXPECT_TRUE(data->HasData());
    r.gains = 60.0;
    ASSERT_EQ(WriteCapAssResults(g_CTaxCurrency.client_ref, 9, 1001, 6, r), kBsOk);
    // The file now holds gains of 60, but the figures already read stay in use until InvalidateAll
    // is called.
    EXPECT_DOUBLE_EQ(GetCapAssDataCollection()->GetCapAssCTAPData(CTAPNo_1)->GetAllowableLosses(), 80.0);
    GetCapAssDataCollection()->InvalidateAll();
    // Read again, the same losses of 80 are limited to the gains of 60.
    EXPECT_DOUBLE_EQ(GetCapAssDataCollection()->GetCapAssCTAPData(CTAPNo_1)->GetAllowableLosses(), 60.0);
    r.override_flag = 1;
    r.overridden_allowable_losses = 75.0;
    ASSERT_EQ(WriteCapAssResults(g_CTaxCurrency.client_ref, 9, 1001, 6, r), kBsOk);
    GetCapAssDataCollection()->InvalidateAll();
    // Gains of 60 less the overriding losses of 75 would be negative; the net figure stops at 0.
    EXPECT_DOUBLE_EQ(GetCapAssDataCollection()->GetCapAssCTAPData(CTAPNo_1)->GetNetChargeableGains(), 0.0);
    // Results were stored under CTAP code 6 only, so code 13 has no gains to report.
    EXPECT_FALSE(HasCapitalAssetsGains(13));
}

TEST_F(BrokerTest, CTAPDataChecksTheKeysOfTheCollection) {
    ASSERT_TRUE(LoadPeriod(Day(2021, 1, 1), Day(2021, 12, 31), 1001));
    kq::ClearErrors();
    // The second argument is the assets-period number and the third the accounting period id. Only
    // a zero in the latter is reported, as error 8300.
    CCapAssCTAPData unnumbered(g_CTaxCurrency.client_ref, 0, 1001, Day(2021, 1, 1), Day(2021, 12, 31), CTAPNo_1);
    EXPECT_TRUE(kq::Errors().empty());  // no assets-period number yet: not an error
    CCapAssCTAPData noPeriod(g_CTaxCurrency.client_ref, 0, 0, Day(2021, 1, 1), Day(2021, 12, 31), CTAPNo_1);
    ASSERT_EQ(kq::Errors().size(), 1u);
    EXPECT_EQ(kq::Errors().back().code, 8300);
}

TEST_F(BrokerTest, MissingCollectionIsReported) {
    kq::ClearErrors();
    // Nothing has created the collection in this test. The getter does not create one on demand:
    // it returns null and records error 8201, so callers must check the result.
    EXPECT_EQ(GetCapAssDataCollection(), nullptr);
    ASSERT_FALSE(kq::Errors().empty());
    EXPECT_EQ(kq::Errors().back().code, 8201);
}

// Distributions the profits cannot cover are carried forward: into the period's next CTAP in memory, and to the next
// period through the file (what a CTAP carries forward kept by the computation, brought forward into the next
// period's first CTAP). A year without the NCD rate carries nothing. Worked: CTAP 1 matches 1,000 brought forward
// and 5,000 of its own against profits of 4,000 (charged 4,000, 2,000 carried); CTAP 2 matches those 2,000 against
// 1,500 (charged 1,500, 500 carried); CTAP 3, in a year without the rate, carries nothing.
TEST_F(BrokerTest, NCDDistributionsTheProfitsCannotCoverAreCarriedForward) {
    ASSERT_EQ(CreateNCDDataFile(false), kBsOk);
    const PMCO_INT_REF client{kClientKindCompany, 77};
    DistributionBroughtForward bf(1, client, 1001);
    bf.SetNonCorporate(1000);
    ASSERT_TRUE(bf.Save());  // not edited: nothing is stored
    EXPECT_DOUBLE_EQ(ReadNCDBroughtForward(client, 1001, 1), 0);
    // Save reports success whether or not it writes. The edited status is what makes it store the
    // record, so a caller that changes an amount must set it too.
    bf.SetStatusEdited();
    ASSERT_TRUE(bf.Save());
    ASSERT_EQ(WriteNCDDistributions(client, 1001, 1, 5000), kBsOk);
    ASSERT_EQ(WriteNCDDistributions(client, 1001, 3, 900), kBsOk);
    // Builds a collection of one financial year with only its rate set, enough to switch the
    // charge on (19) or off (0).
    auto year = [](double rate) {
        CNCDFinancialYear y;
        y.rate = rate;
        return CNCDFinancialYearCollection{y};
    };
    CNCDAccountPeriod period(client, 1001, 0, 0, nullptr, "ELTD", "001", 1, false);
    period.Add(1, 4000, 0, year(19), 0, 0, 0);
    period.Add(2, 1500, 0, year(19), 0, 0, 0);
    period.Add(3, 100, 0, year(0), 0, 0, 0);
    period.Compute();
    // CTAP 3 still receives the 500 from CTAP 2 as brought forward, but its zero rate means that
    // neither this nor its own 900 is charged or carried on.
    const double charged[] = {4000, 1500, 0}, broughtForward[] = {1000, 2000, 500}, carried[] = {2000, 500, 0};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const CNCDCTAPData* d = period.GetCTAPData(n);
        ASSERT_NE(d, nullptr);
        EXPECT_DOUBLE_EQ(d->charged, charged[n - 1]);
        EXPECT_DOUBLE_EQ(d->brought_forward, broughtForward[n - 1]);
        EXPECT_DOUBLE_EQ(d->GetCarriedForward().GetNonCorporate(), carried[n - 1]);
        ASSERT_TRUE(period.SaveCarriedForward(n));
    }
    // Read back as the next period's bring forward reads the last CTAP it carries from.
    CNCDCTAPData second(client, 2, 1001, 0, 0, 0, 0, 0, 19, nullptr, "ELTD", "001", 1, false);
    EXPECT_TRUE(second.LoadFromFile());
    EXPECT_DOUBLE_EQ(second.distributions, 0);
    EXPECT_DOUBLE_EQ(second.GetCarriedForward().GetNonCorporate(), 500);
    CNCDCTAPData first(client, 1, 1001, 0, 0, 0, 0, 0, 19, nullptr, "ELTD", "001", 1, false);
    EXPECT_TRUE(first.LoadFromFile());
    EXPECT_DOUBLE_EQ(first.distributions, 5000);
    EXPECT_DOUBLE_EQ(first.brought_forward, 1000);
    // The three amounts are kept apart in the file: 5,000 + 1,000 - 4,000 charged leaves the 2,000
    // carried.
    EXPECT_DOUBLE_EQ(first.GetCarriedForward().GetNonCorporate(), 2000);
}

}  // namespace
