/*
 * Checks that cleaning up a currency record deletes the objects it owns and nulls their pointers,
 * yet leaves the CTAP chain in place, and that the session globals have their start values.
 * Counting subclasses of the driver and posting master report their destruction to a Tally that
 * outlives them.
 */
#include <gtest/gtest.h>

#include "records/client/PostingMasterCTAX.h"
#include "bustaxperiod/ClientCollections.h"
#include "records/client/ClientRecord.h"
#include "computation/CompDriver.h"

namespace {

struct Tally {
    int driver_deleted = 0;
    int master_deleted = 0;
    bool master_cleared_first = false;
};

class CountingDriver : public CTaxCompDriver {
public:
    explicit CountingDriver(Tally& t) : t_(t) {}
    ~CountingDriver() override { ++t_.driver_deleted; }

private:
    Tally& t_;
};

// Records whether ClearAll ran before deletion. The flag is copied to the tally in the destructor
// because the object is gone afterwards. A call made from the base destructor would not reach this
// override, so only a clear made before the delete counts.
class CountingMaster : public CPostingMasterCTAX {
public:
    explicit CountingMaster(Tally& t) : CPostingMasterCTAX(8002, nullptr), t_(t) {}
    ~CountingMaster() override {
        t_.master_cleared_first = cleared_;
        ++t_.master_deleted;
    }
    void ClearAll() override {
        cleared_ = true;
        CPostingMasterCTAX::ClearAll();
    }

private:
    Tally& t_;
    bool cleared_ = false;
};

TEST(CleanUpCurrency, DeletesEveryOwnedObjectAndLeavesTheRest) {
    G_CURRENCY record{};
    Tally tally;
    record.posting_entries = new CPostingEntryCollection;
    record.accounts = new CORBAAccountCollection;
    record.bring_forward = new CBringForwardDataCollection;
    record.comp_driver = new CountingDriver(tally);
    record.posting_master = new CountingMaster(tally);
    record.partner_list = new CPartnerList;
    auto* chain = reinterpret_cast<ctap_datastruct*>(&tally);  // never followed
    record.ctap_data = chain;

    CCleanUpCurrency::DeleteCurrencyItems(&record);
    EXPECT_EQ(record.posting_entries, nullptr);
    EXPECT_EQ(record.accounts, nullptr);
    EXPECT_EQ(record.bring_forward, nullptr);
    EXPECT_EQ(record.comp_driver, nullptr);
    EXPECT_EQ(record.posting_master, nullptr);
    EXPECT_EQ(record.partner_list, nullptr);
    EXPECT_EQ(tally.driver_deleted, 1);
    EXPECT_EQ(tally.master_deleted, 1);
    EXPECT_TRUE(tally.master_cleared_first);
    // The chain pointer must come through unchanged: whoever calls the clean-up still has to
    // release the CTAP records separately.
    EXPECT_EQ(record.ctap_data, chain);
}

TEST(CleanUpCurrency, NullRecordAndEmptyRecordAreHarmless) {
    CCleanUpCurrency::DeleteCurrencyItems(nullptr);
    G_CURRENCY record{};
    CCleanUpCurrency::DeleteCurrencyItems(&record);
    EXPECT_EQ(record.partner_list, nullptr);
}

TEST(SessionGlobals, StartValues) {
    // 6 is the code of the first CTAP, and a compute code of 0 also resolves to CTAP 1. Tests that
    // change these globals must put them back, as all tests in one process share them.
    EXPECT_EQ(g_CurrentCTAPCode, 6);
    EXPECT_EQ(g_ComputeCTAPCode, 0);
    EXPECT_EQ(g_PostingCurrency, "GBP");
}

}  // namespace
