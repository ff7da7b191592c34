// The Northern Ireland group-relief amounts of the losses page in the electronic return: kept in the losses record,
// read back into the losses block and sent under "NorthernIrelandInformation" in the main return's filler order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../records/pages/pages_fixture.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "outputs/ct600/NorthernIrelandLossElements.h"
#include "outputs/efiling/ElectronicReturnFillers.h"
#include "records/pages/losses/LossesDataAccess.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "reportwriter/taxi.h"

namespace {

// Checks that Northern Ireland group-relief amounts survive a save and reload of the losses block,
// and that the writer turns them into electronic return elements. Each test fills the block of
// CTAP 6, runs the writer directly or through the filler table, then inspects what reached the
// shared library instance. That instance outlives a single test, so it is emptied both before and
// after each one.
class NorthernIrelandLossElementsTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        LoadComputationClient(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
        WithoutPostings();
        OpenModuleFiles();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        Library().Clear();
    }
    void TearDown() override {
        Library().Clear();
        PagesFixture::TearDown();
    }
    static CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }
    // Copies the writes whose parent matches exactly, in library order, so callers can check the
    // sequence by index and the result survives a later Clear().
    static std::vector<ElectronicReturnWrite> Under(const std::string& parent) {
        std::vector<ElectronicReturnWrite> out;
        for (const auto& w : Library().Writes())
            if (w.parent == parent) out.push_back(w);
        return out;
    }
};

TEST_F(NorthernIrelandLossElementsTest, TheStoredAmountsAreReadBackAndSentInOrderOnlyWhenNotZero) {
    CT600Struct* r = GetCT600StructForCTAP(6);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(ReadLosses(6), 1);
    // One fractional, one zero and one whole amount: 1250.5 must gain a second decimal, 0 must be
    // left out and 300 must become "300.00".
    r->losses.NIGroupReliefNILossesAgainstRestOfUK = 1250.5;
    r->losses.NIGroupReliefNILossesAgainstNI = 0;
    r->losses.NIGroupReliefRestOfUKLossesAgainstNI = 300;
    ASSERT_EQ(WriteLosses(6), 1);

    // A fresh read takes the three amounts from the record.
    r->losses = CT600Losses{};
    // The block has just been reset, so the amounts can come back only from what WriteLosses
    // stored.
    ASSERT_EQ(ReadLosses(6), 1);
    EXPECT_DOUBLE_EQ(r->losses.NIGroupReliefNILossesAgainstRestOfUK, 1250.5);
    EXPECT_DOUBLE_EQ(r->losses.NIGroupReliefRestOfUKLossesAgainstNI, 300);

    ASSERT_TRUE(WriteNorthernIrelandLossElements(nullptr, 2));
    const auto writes = Under("NorthernIrelandInformation");
    // Three amounts less the zero one leaves two, with NIagainstUK ahead of UKagainstNI.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].element, "NIagainstUK");
    EXPECT_EQ(writes[0].value, "1250.50");
    EXPECT_EQ(writes[1].element, "UKagainstNI");
    EXPECT_EQ(writes[1].value, "300.00");

    // The facsimile has no box for them; and a CTAP without a return record sends nothing.
    Library().Clear();
    TAXI_BOXDATA boxes[3] = {};
    ASSERT_TRUE(WriteNorthernIrelandLossElements(boxes, 1));
    EXPECT_TRUE(Library().Writes().empty());
    // Only the compute code moves to 9. CTAP 6 still holds its amounts, so an empty library shows
    // that the writer follows g_ComputeCTAPCode, and having nothing to send still counts as
    // success.
    g_ComputeCTAPCode = 9;
    ASSERT_TRUE(WriteNorthernIrelandLossElements(nullptr, 2));
    EXPECT_TRUE(Library().Writes().empty());
}

TEST_F(NorthernIrelandLossElementsTest, TheMainReturnRunsTheWriterBeforeTheLossesPage) {
    std::vector<std::string> names;
    for (const ElectronicReturnFillerEntry& f : MainReturnFillers()) names.emplace_back(f.name);
    std::size_t at = 0;
    while (at < names.size() && names[at] != "WriteNorthernIrelandLossElements") ++at;
    // If the name is not found, at equals names.size() and this fails. It also fails when the
    // writer is the last entry, which keeps the at + 1 lookup below in range.
    ASSERT_LT(at + 1, names.size());
    EXPECT_EQ(names[at + 1], "FillCT600Page6LossesDeficitsAndExcessAmounts");
    const ElectronicReturnFillerEntry& entry = MainReturnFillers()[at];
    ASSERT_NE(entry.fill, nullptr);

    // Set in memory without WriteLosses, so the value sent must come from the losses block, not
    // from the stored record.
    GetCT600StructForCTAP(6)->losses.NIGroupReliefNILossesAgainstNI = 42;
    ASSERT_TRUE(entry.fill(nullptr, 2));
    const auto writes = Under("NorthernIrelandInformation");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].element, "NIagainstNI");
    EXPECT_EQ(writes[0].value, "42.00");
}

}  // namespace
