/*
 * Saves computation options through their model and reads them back, keyed by client, period and a
 * third number that parts the period's own options (0) from those of its CTAPs (6 and 7 here). A
 * setter's second argument says whether the value counts as a change, and Save stores nothing
 * without one. The tests save in an inner scope and then build a new model, so the values they
 * check come from the table and not from the object that was set.
 */
#include <gtest/gtest.h>

#include "../../records/client/client_fixture.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"

namespace {

class ComputationOptionsTest : public ClientFixture {};

TEST_F(ComputationOptionsTest, MissingRecordReadsEveryOptionFalse) {
    CCorpTaxComputationOptionsModel model(kClient, 1001, 0);
    EXPECT_FALSE(model.getSuppressTradeComputation());
    EXPECT_FALSE(model.getSuppressExchangeRateNote());
    EXPECT_FALSE(model.getSCAAW());
    EXPECT_FALSE(model.getSuppressGroupRelief());
}

TEST_F(ComputationOptionsTest, SavedOptionsReadBackForTheirCTAPOnly) {
    {
        CCorpTaxComputationOptionsModel model(kClient, 1001, 0);
        model.setSuppressTradeComputation(true, true);
        model.setSuppressExchangeRateNote(true, true);
        model.setSuppressGroupRelief(true, true);
        EXPECT_TRUE(model.Save());
    }
    {
        // Same client and period but a different third key, so this save must neither overwrite
        // the period's record nor mix with it.
        CCorpTaxComputationOptionsModel model(kClient, 1001, 6);
        model.setSuppressQuarterlyInstalmentWarning(true, true);
        EXPECT_TRUE(model.Save());
    }
    CCorpTaxComputationOptionsModel period(kClient, 1001, 0);
    EXPECT_TRUE(period.getSuppressTradeComputation());
    EXPECT_TRUE(period.getSuppressExchangeRateNote());
    EXPECT_TRUE(period.getSuppressGroupRelief());
    EXPECT_FALSE(period.getSuppressQuarterlyInstalmentWarning());
    CCorpTaxComputationOptionsModel ctap1(kClient, 1001, 6);
    EXPECT_TRUE(ctap1.getSuppressQuarterlyInstalmentWarning());
    EXPECT_FALSE(ctap1.getSuppressTradeComputation());
    // Nothing was saved under 7, so the option stored under 6 must not show here.
    CCorpTaxComputationOptionsModel ctap2(kClient, 1001, 7);
    EXPECT_FALSE(ctap2.getSuppressQuarterlyInstalmentWarning());
}

TEST_F(ComputationOptionsTest, UnchangedModelWritesNothingAndClearingEveryOptionRemovesTheRecord) {
    {
        CCorpTaxComputationOptionsModel model(kClient, 1001, 0);
        model.setSuppressCoversheet(true, false);  // not marked changed
        // Having nothing to write still counts as a successful save.
        EXPECT_TRUE(model.Save());
    }
    EXPECT_FALSE(CCorpTaxComputationOptionsModel(kClient, 1001, 0).getSuppressCoversheet());
    {
        CCorpTaxComputationOptionsModel model(kClient, 1001, 0);
        model.setSuppressCoversheet(true, true);
        EXPECT_TRUE(model.Save());
    }
    EXPECT_TRUE(CCorpTaxComputationOptionsModel(kClient, 1001, 0).getSuppressCoversheet());
    {
        CCorpTaxComputationOptionsModel model(kClient, 1001, 0);
        // The change mark is needed here too: without it Save would leave the stored true in
        // place.
        model.setSuppressCoversheet(false, true);
        EXPECT_TRUE(model.Save());
    }
    CCorpTaxComputationOptionsModel after(kClient, 1001, 0);
    EXPECT_FALSE(after.getSuppressCoversheet());
}

// A changed option that cannot be stored is a failed save, not a quiet success.
TEST_F(ComputationOptionsTest, ChangedOptionsWithoutTheirTableAreNotSaved) {
    // The model is built while the table still exists, so the missing table is met by Save and not
    // by the constructor's read.
    CCorpTaxComputationOptionsModel model(kClient, 1001, 0);
    model.setSuppressCoversheet(true, true);
    std::filesystem::remove(std::filesystem::path(GetDBPath()) / "dvar1350.kql");
    // Emptied after the removal and just before Save, so an error found below was reported by the
    // save itself.
    kq::ClearErrors();
    EXPECT_FALSE(model.Save());
    EXPECT_FALSE(kq::Errors().empty()) << "the failed open was not reported";
}

}  // namespace
