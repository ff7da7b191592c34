/*
 * Checks that the module's data files open and close as one set, and how report options and the
 * start-up state are loaded. OpenModuleFiles fills global file handles and raises a shared count;
 * CloseModuleFiles lowers it and lets the handles go only when it reaches zero. The tests read
 * these globals directly, so each one must match its opens with closes. LoadReportOptions looks up
 * the session user and turns to user 0 when that user has no record.
 */
#include "client_fixture.h"
#include "recordstore/kqhelpers.h"
#include "suite/toolbar.h"

namespace {

class ModuleFilesTest : public ClientFixture {};

TEST_F(ModuleFilesTest, NestedOpensCloseOnlyAtTheOutermostClose) {
    OpenModuleFiles();
    ASSERT_NE(dvar1350_fcb, nullptr);
    KQ_FCB* const first = dvar1350_fcb;
    EXPECT_NE(dvar1202_fcb, nullptr);
    EXPECT_NE(dvar1203_fcb, nullptr);
    EXPECT_NE(dvar1204_fcb, nullptr);
    EXPECT_NE(dvar1204_pools_fcb, nullptr);
    EXPECT_NE(dvca_fcb, nullptr);
    EXPECT_EQ(dvcs_open, 1);
    EXPECT_EQ(g_ChartAccountsOpen, 1);

    OpenModuleFiles();
    EXPECT_EQ(dvar1350_fcb, first);  // not opened again over the outer handles
    // A tracked block stands in for the totals, to show which close frees it. The count is taken
    // after it is allocated, so the outermost close must bring the count down by exactly one.
    acc_block = static_cast<totals_block*>(_kqbc_init_struct(nullptr, 64, 0, "test", __LINE__));
    const std::size_t blocks = kq::TrackedAllocationCount();

    CloseModuleFiles();
    EXPECT_EQ(g_ModuleFilesOpenCount, 1);
    EXPECT_EQ(dvar1350_fcb, first);
    EXPECT_NE(dvar1202_fcb, nullptr);
    EXPECT_NE(acc_block, nullptr);

    CloseModuleFiles();
    EXPECT_EQ(g_ModuleFilesOpenCount, 0);
    for (KQ_FCB* f : {dvar1350_fcb, dvar1202_fcb, dvar1203_fcb, dvar1204_fcb, dvar1204_pools_fcb, dvca_fcb, dvcs_fcb})
        EXPECT_EQ(f, nullptr);
    EXPECT_EQ(dvcs_open, 0);
    EXPECT_EQ(acc_block, nullptr);
    EXPECT_EQ(kq::TrackedAllocationCount(), blocks - 1);

    CloseModuleFiles();  // an unmatched close changes nothing
    EXPECT_EQ(g_ModuleFilesOpenCount, 0);
}

TEST_F(ModuleFilesTest, WithoutAChartCodeTheChartFilesStayClosed) {
    // The chart code is emptied before the open, because OpenModuleFiles decides then whether to
    // open the chart files.
    GetToolBar()->chart_code[0] = '\0';
    OpenModuleFiles();
    EXPECT_NE(dvar1350_fcb, nullptr);
    EXPECT_EQ(dvca_fcb, nullptr);
    EXPECT_EQ(dvcs_fcb, nullptr);
    EXPECT_EQ(dvcs_open, 0);
    EXPECT_EQ(g_ChartAccountsOpen, 0);
    CloseModuleFiles();
    EXPECT_EQ(dvar1350_fcb, nullptr);
}

// The posting file is opened by its own call and is not part of the count, yet the last close
// takes it too. A handle kept from OpenPostFCB must not be used after that.
TEST_F(ModuleFilesTest, ClosingAlsoClosesThePostingFile) {
    OpenModuleFiles();
    ASSERT_NE(ORBAPostingsDataAccess::OpenPostFCB(kPostingCode, kChart), nullptr);
    CloseModuleFiles();
    EXPECT_EQ(ORBAPostingsDataAccess::GetPostFCB(), nullptr);
}

// Stores one user's flags through a handle of its own and closes it before returning, so
// LoadReportOptions then works from what is in the file.
void AddReportOptions(std::uint16_t user, std::uint16_t flags) {
    KQ_FCB* fcb = nullptr;
    ASSERT_EQ(reportoptions::Open(&fcb, kBtModeNormal, "test", __LINE__, 1), kBsOk);
    reportoptions::Options options;
    options.flags = flags;
    EXPECT_EQ(reportoptions::Write(fcb, user, options), kBsOk);
    _btclose(&fcb, "test", __LINE__, 1);
}

// The global follows bit 0x10 of the stored flags: 0x10 gives 0x10, while 0x01 gives 0.
TEST_F(ModuleFilesTest, ReportOptionsFallBackToUserZero) {
    g_ReportOptionFlag = 0;
    g_SessionUserNumber = 5;
    LoadReportOptions();
    EXPECT_EQ(g_ReportOptionFlag, 0u);  // nobody has options: the defaults
    EXPECT_STREQ(g_SingleRule, "───────────");
    EXPECT_STREQ(g_DoubleRule, "═══════════");

    AddReportOptions(0, 0x10);
    LoadReportOptions();
    EXPECT_EQ(g_ReportOptionFlag, 0x10u);  // user 5 has none: user 0's

    g_ReportOptionFlag = 0;
    AddReportOptions(5, 0x01);
    LoadReportOptions();
    EXPECT_EQ(g_ReportOptionFlag, 0u);  // user 5's own options, without the flag

    // Options cleared to nothing leave no record: user 0's apply again.
    AddReportOptions(5, 0);
    KQ_FCB* fcb = nullptr;
    ASSERT_EQ(reportoptions::Open(&fcb, kBtModeReadOnly, "test", __LINE__, 1), kBsOk);
    reportoptions::Options read;
    // Set to a value no option here has, so the 0 below proves that Read clears its output even
    // when the key is not found.
    read.flags = 0xFFFF;
    EXPECT_EQ(reportoptions::Read(fcb, 5, &read), kBsKeyNotFound);
    EXPECT_EQ(read.flags, 0u);
    ASSERT_EQ(reportoptions::Read(fcb, 0, &read), kBsOk);
    EXPECT_EQ(read.flags, 0x10u);
    _btclose(&fcb, "test", __LINE__, 1);
    LoadReportOptions();
    EXPECT_EQ(g_ReportOptionFlag, 0x10u);
    g_SessionUserNumber = 0;
}

// Start-up itself counts as one open, so it has to be matched by one CloseModuleFiles.
TEST_F(ModuleFilesTest, StartUpClearsTheClientRecordAndOpensTheFiles) {
    g_CTaxCurrency.client_no = 12;
    InitialiseModuleState();
    EXPECT_EQ(g_CTaxCurrency.client_no, 0u);
    EXPECT_EQ(g_ModuleFilesOpenCount, 1);
    EXPECT_NE(dvar1350_fcb, nullptr);
    EXPECT_EQ(kqsess_getwincompat(), 1);
    CloseModuleFiles();
}

}  // namespace
