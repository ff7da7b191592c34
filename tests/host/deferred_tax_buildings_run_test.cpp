// The buildings' written-down values of the practice file reach the accelerated capital allowances report through
// `ctax`; a data folder whose buildings-allowances file has the earlier, shorter records is upgraded by the next
// import with every record kept.
#include <gtest/gtest.h>

#include <string>

#include "base/datafolder.h"
#include "btba/btba010.h"
#include "bustax/paths.h"
#include "ctax_runner.h"
#include "recordstore/btrieve.h"

namespace ctaxtest {
namespace {

// One company, one CTAP, with the four written-down values and an industrial buildings allowance.
const char* const kBuildingsPractice = R"({"clients":[{"id":"BLDG01","name":"Buildings Ltd",
  "accounts":[{"number":1000,"description":"Sales"}],
  "periods":[{"start":"2023-04-01","end":"2024-03-31","totals":{"1000":80000},
    "ctaps":[{"buildings_allowances":{"industrial_allowances":2000,
              "industrial_wdv_brought_forward":50000,"industrial_wdv_carried_forward":48000,
              "agricultural_wdv_brought_forward":10000,"agricultural_wdv_carried_forward":9500}}]}]}]})";

// Follows the buildings' written-down values from an import's JSON into the stored records and out
// on the printed report. Most steps go through the ctax command, but the upgrade test also
// creates, fills and reads the record file itself. The open record files and the folder given to
// kq::SetDataFolder are therefore state that outlives a single call, and files are closed before a
// command works on the same folder.
class DeferredTaxBuildingsRun : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // A fatal failure inside a helper ends only the helper; the macro makes SetUp return as
        // well.
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    // Record files are closed and the data folder is unset before the base class's teardown, so
    // nothing in dir_ is still held open and the next test does not inherit this folder.
    void TearDown() override {
        recordstore::CloseAllFiles();
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }
    // The accelerated capital allowances report of the client, as text.
    std::string AcaReport(const std::string& client) {
        const fs::path out = dir_ / "out";
        const fs::path script = Write("aca.key", "menu 20501\nanswer Text file\nleave\n");
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(script) + " --out " + Q(out));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(r.code, 0) << r.err;
        return Slurp(out / (client + "-DTA.txt"));
    }
    // Gives the text from the label to the end of its line, without what stands before the label.
    // On a last line with no newline the count becomes huge and substr stops at the end of the
    // text. A missing label gives an empty string, in which the callers' searches then fail.
    static std::string LineOf(const std::string& text, const std::string& label) {
        const std::size_t at = text.find(label);
        return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
    }
};

TEST_F(DeferredTaxBuildingsRun, TheWrittenDownValuesOfTheImportAreTheReportsIndustrialBuildings) {
    const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("buildings.json", kBuildingsPractice)));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string report = AcaReport("BLDG01");
    // Neither expected figure stands in the import file, so finding them shows that the industrial
    // and agricultural values were added together.
    const std::string line = LineOf(report, "WDV of industrial buildings");
    // Current: carried forward 48,000 + 9,500; comparative: brought forward 50,000 + 10,000.
    EXPECT_NE(line.find("57,500"), std::string::npos) << report;
    EXPECT_NE(line.find("60,000"), std::string::npos) << report;
}

TEST_F(DeferredTaxBuildingsRun, BadWrittenDownValuesAreRefusedWithTheirPath) {
    // Puts the given member alone into buildings_allowances of an otherwise complete practice, so
    // each refusal can be traced to that one figure.
    const auto practice = [](const std::string& figure) {
        return R"({"clients":[{"id":"X1","name":"X","accounts":[{"number":1000,"description":"Sales"}],
          "periods":[{"start":"2023-01-01","end":"2023-12-31","ctaps":[{"buildings_allowances":{)" +
               figure + "}}]}]}]}";
    };
    // The path's indexes count from 0: first client, first period, first CTAP.
    const std::string at = "$.clients[0].periods[0].ctaps[0].buildings_allowances.";
    ExpectImportRefused("negative", practice(R"("industrial_wdv_brought_forward":-1)"),
                        at + "industrial_wdv_brought_forward: must not be negative");
    ExpectImportRefused("text", practice(R"("agricultural_wdv_carried_forward":"9500")"),
                        at + "agricultural_wdv_carried_forward: must be an amount");
    // A misspelt name must be refused; if it were ignored, the figure would be lost without a
    // word.
    ExpectImportRefused("misspelt", practice(R"("industrial_wdv_bf":5)"), at + "industrial_wdv_bf: unknown field");
}

TEST_F(DeferredTaxBuildingsRun, AnImportIntoAFolderWithTheEarlierFileUpgradesItKeepingEveryRecord) {
    // The folder's buildings-allowances file in the earlier layout, holding another client's figures.
    kq::SetDataFolder(dir_.string());
    BuildingsAllowanceFigures other;
    other.industrial_allowances = 750;
    // A figure with a fraction shows that the upgrade does not round; 125.5 is held exactly in
    // binary.
    other.structures_allowance = 125.5;
    ASSERT_EQ(_btcreate(GetDBPath(), kBuildingsAllowancesFile, btba010_file_spec(kBuildingsAllowancesEarlierRecordLength),
                        owner, true, "test", __LINE__, 1),
              kBsOk);
    KQ_FCB* fcb = nullptr;
    ASSERT_EQ(_btopen(&fcb, 0, 0, kBuildingsAllowancesEarlierRecordLength, kBuildingsAllowancesKeyLength, GetDBPath(),
                      kBuildingsAllowancesFile, owner, kBtModeNormal, "test", __LINE__, 1),
              kBsOk);
    // The record is packed straight into the open file's own buffer, which the insert below then
    // stores, so this has to come between the open and the insert. The three numbers identify the
    // record and are given again when it is read back.
    btba010_pack_record(reinterpret_cast<unsigned char*>(fcb->rec), kBuildingsAllowancesEarlierRecordLength, 999999,
                        99999901, 1, other);
    ASSERT_EQ(_bt(kBtInsert, fcb, 0, "test", __LINE__, 1), kBsOk);
    // The file is closed before the import, which has to replace its layout.
    _btclose(&fcb, "test", __LINE__, 0);
    recordstore::CloseAllFiles();

    const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("buildings.json", kBuildingsPractice)));
    ASSERT_EQ(r.code, 0) << r.err;
    // Closed once more, so that the read below opens the file as the import left it.
    recordstore::CloseAllFiles();
    BuildingsAllowanceFigures read;
    ASSERT_TRUE(btba010_read_figures(999999, 99999901, 1, &read));
    EXPECT_DOUBLE_EQ(read.industrial_allowances, 750);
    EXPECT_DOUBLE_EQ(read.structures_allowance, 125.5);
    // This value was never set for the other client, and the longer record has to give it as zero.
    EXPECT_DOUBLE_EQ(read.industrial_wdv_carried_forward, 0);
    // The file now has the current layout.
    ASSERT_EQ(_btopen(&fcb, 0, 0, kBuildingsAllowancesRecordLength, kBuildingsAllowancesKeyLength, GetDBPath(),
                      kBuildingsAllowancesFile, owner, kBtModeReadOnly, "test", __LINE__, 1),
              kBsOk);
    _btclose(&fcb, "test", __LINE__, 0);
    recordstore::CloseAllFiles();
    // The import that did the upgrade must also have stored its own client's figures.
    const std::string line = LineOf(AcaReport("BLDG01"), "WDV of industrial buildings");
    EXPECT_NE(line.find("57,500"), std::string::npos) << line;
}

}  // namespace
}  // namespace ctaxtest
