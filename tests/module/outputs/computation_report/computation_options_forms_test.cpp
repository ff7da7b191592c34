// The two computation options forms: their ticks reach the period's options record, a failed read stores
// nothing, and the property form's trade tick is the property business computation.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../records/client/client_fixture.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "screens/computation_report/ComputationOptionsForms.h"

namespace {

// The tests store a starting record through the model in an inner scope, drive a form on the same
// client and period, and then look at what reached the table.
class ComputationOptionsFormsTest : public ClientFixture {
protected:
    static constexpr std::uint32_t kPeriod = 1001;
    // Builds a new model for each call, so an expectation reads the table again and does not see
    // the copy held by a form or an earlier model.
    static CCorpTaxComputationOptionsModel Stored() { return CCorpTaxComputationOptionsModel(kClient, kPeriod, 0); }
};

TEST_F(ComputationOptionsFormsTest, TickingAndUntickingStillWritesTheRecordOnExit) {
    {
        // The coversheet option starts as stored true, so unticking it later is a real difference
        // from the record.
        CCorpTaxComputationOptionsModel m(kClient, kPeriod, 0);
        m.setSuppressCoversheet(true, true);
        ASSERT_TRUE(m.Save());
    }
    CCorpTaxComputationOptions form(kClient, kPeriod);
    bool flag = false;
    // These are positions among the form's ticks, not control ids; TickId turns a position into
    // the id that field_pushed takes.
    const int coversheet = 4, trade = 3;
    form.Tick(trade).set(true);
    EXPECT_EQ(form.field_pushed(CTaxComputationOptions::TickId(trade), flag), 0);
    // The trade tick ends where it began, at the stored false, while the coversheet goes from true
    // to false.
    form.Tick(trade).set(false);
    EXPECT_EQ(form.field_pushed(CTaxComputationOptions::TickId(trade), flag), 0);
    form.Tick(coversheet).set(false);
    EXPECT_EQ(form.field_pushed(CTaxComputationOptions::TickId(coversheet), flag), 0);
    // Looked at before form_exit, because the exit is the step whose write the expectations below
    // read back.
    EXPECT_TRUE(form.Options().getDataChanged());
    EXPECT_EQ(form.form_exit(), 0);
    EXPECT_FALSE(Stored().getSuppressCoversheet()) << "the unticked box reached the record";
    EXPECT_FALSE(Stored().getSuppressTradeComputation());
}

TEST_F(ComputationOptionsFormsTest, ThePropertyFormsTradeTickSuppressesTheTradeComputationOnly) {
    {
        CCorpTaxComputationOptionsModel m(kClient, kPeriod, 0);
        m.setSuppressPropertyIncome(true, true);
        ASSERT_TRUE(m.Save());
    }
    CCorpTaxPropertyComputationOptions form(kClient, kPeriod);
    // Stays at -1 when no tick carries the id, and the assertion after the loop then stops the
    // test before -1 is used as a position.
    int at = -1;
    for (int i = 0; i < CCorpTaxPropertyComputationOptions::kTicks; ++i)
        if (CCorpTaxPropertyComputationOptions::kTickIds[i] == 31075) at = i;
    ASSERT_GE(at, 0);
    // The caption speaks of property income, yet pushing this tick sets the trade computation
    // option; the property income option keeps the true stored above.
    EXPECT_EQ(form.Tick(at).caption(), "Suppress Property Income");
    bool flag = false;
    form.Tick(at).set(true);
    form.field_pushed(31075, flag);
    form.form_exit();
    EXPECT_TRUE(Stored().getSuppressTradeComputation());
    EXPECT_TRUE(Stored().getSuppressPropertyIncome()) << "kept as stored";
}

// Options that could not be read are not written back over what is stored.
TEST_F(ComputationOptionsFormsTest, AFailedReadAnswersFalseAndTheFormStoresNothing) {
    {
        CCorpTaxComputationOptionsModel m(kClient, kPeriod, 0);
        m.setSuppressCoversheet(true, true);
        ASSERT_TRUE(m.Save());
        EXPECT_TRUE(m.IsLoaded());
    }
    const auto table = std::filesystem::path(GetDBPath()) / "dvar1350.kql";
    const auto kept = std::filesystem::path(GetDBPath()) / "dvar1350.kept";
    // Moving the table aside makes the read fail while its contents are kept for the comparison at
    // the end.
    std::filesystem::rename(table, kept);
    {
        CCorpTaxComputationOptionsModel unread(kClient, kPeriod, 0);
        EXPECT_FALSE(unread.IsLoaded());
        EXPECT_FALSE(CCorpTaxComputationOptionsDataAccess().Read(unread));
        EXPECT_FALSE(unread.getSuppressCoversheet());
        // Built while the table is away, so the form starts from options that were not read, and
        // its exit must not store the tick pushed here.
        CCorpTaxComputationOptions form(kClient, kPeriod);
        bool flag = false;
        form.Tick(5).set(true);
        form.field_pushed(CTaxComputationOptions::TickId(5), flag);
        form.form_exit();
    }
    // Clears whatever may now stand at the table's path before the kept file goes back; remove
    // does not throw when nothing is there.
    std::filesystem::remove(table);
    std::filesystem::rename(kept, table);
    EXPECT_TRUE(Stored().IsLoaded());
    EXPECT_TRUE(Stored().getSuppressCoversheet()) << "the stored options were left alone";
    EXPECT_FALSE(Stored().getSuppressAgentDetails());
}

}  // namespace
