// The "Deductions and Reliefs" page and the "CVS loss relief" form: the box numbers and rows of each edition, the
// checks of the ring fenced and Northern Ireland profits against the profits chargeable, and the CVS form's limit
// and Cancel.
#include "issue_pages_fixture.h"

#include "records/pages/return/DeductionsAndReliefs.h"
#include "screens/pages/return/DeductionsAndReliefsUI.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Drives the deductions page and the CVS form with key scripts and checks what they show, refuse
// and store. A test loads a CTAP first, because its dates decide the boxes and rows shown, then
// sets the profits and any trading flag before a form opens. Run and RunCVS keep their agent in a
// member, so its transcript and failure can still be examined once the form has closed. Sections
// are read again after OK or Cancel to see which figures lasted.
class DeductionsPageTest : public ReliefPagesFixture {
protected:
    // The windows are destroyed before the base fixture tears down, so that no form left by a
    // script is still open at that point.
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // Returns true when the page was left by OK and false after Cancel. A script that stops part
    // way gives false too, so a test expecting false needs Failure to tell the two apart. Each run
    // replaces the agent, and with it the boxes and forms of the run before.
    bool Run(CTAPNo ctap, const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "deductions.key");
        ua::ScopedAgent scoped(agent_);
        return EditDeductionsAndReliefs(ctap, 0);
    }
    // The form gives 0 after OK and after Cancel alike, so tests must look at the blocks or the
    // record to see which took effect. The current CTAP is set to the code passed, so that both
    // name the same one.
    int RunCVS(std::int32_t code, const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "cvs.key");
        ua::ScopedAgent scoped(agent_);
        g_CurrentCTAPCode = code;
        return EditCVSAndUnquotedSharesLosses(code, 0);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }
    // The entry lists the form's controls by number. Tests search for a number with its trailing
    // space, so that it cannot match the start of a longer one.
    std::string FirstForm() const {
        const auto forms = agent_.transcript().Of(ua::EntryKind::FormOpened);
        return forms.empty() ? "" : forms.front();
    }
    // The texts of the page's static controls after a fill for the CTAP.
    static std::string ControlText(std::int32_t code, long control) {
        FP_FORMHANDLE form = DeductionsAndReliefsForm();
        // EXPECT is used because a gtest ASSERT returns without a value and would not compile in a
        // function returning a string.
        EXPECT_EQ(fp_openVV(1, 0, form), 0);
        FillDeductionsAndReliefsPage(code);
        char text[300] = {};
        GetWindowTextA(GetDlgItem(fp_formwpid(form), static_cast<int>(control)), text, sizeof text);
        fp_close();
        return text;
    }
    // Stores the one-byte flag in field 208 of record 5. Without it Northern Ireland profits are
    // refused whatever their amount; the empty last row ends the list.
    static void DeclareNorthernIrelandTrading(std::int32_t code) {
        std::uint8_t trades = 1;
        const FAC_ROW rows[] = {{208, 1, kFacNumber, &trades}, {}};
        Put(5, code, rows);
    }
    ua::ScriptAgent agent_;
};

TEST_F(DeductionsPageTest, TheThirdEditionShowsBoxes235To325WithoutTheCVSTickAndInterestDistributions) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    EXPECT_EQ(ControlText(6, 7879), "235");
    EXPECT_EQ(ControlText(6, 7952), "325");
    EXPECT_EQ(ControlText(6, 7934), "320");
    EXPECT_EQ(ControlText(6, 7876), "Profits chargeable to Corporation Tax");
    EXPECT_FALSE(Run(CTAPNo_1, "expect form Deductions and Reliefs\ncancel\n")) << Failure();
    const std::string form = FirstForm();
    EXPECT_NE(form.find("7950 "), std::string::npos) << form;   // Northern Ireland profits
    EXPECT_NE(form.find("7946 "), std::string::npos) << form;   // box 312
    EXPECT_EQ(form.find("7887 "), std::string::npos) << form;   // no interest distributions
    EXPECT_EQ(form.find("7924 "), std::string::npos) << form;   // no CVS tick
}

TEST_F(DeductionsPageTest, TheEarlierEditionShowsBoxes21To37And169) {
    LoadCTAPs(Day(2013, 1, 1), Day(2013, 12, 31), {1.0});
    EXPECT_EQ(ControlText(6, 7879), "21");
    EXPECT_EQ(ControlText(6, 7875), "37");
    EXPECT_EQ(ControlText(6, 7934), "169");
    EXPECT_EQ(ControlText(6, 7903), "CVS and unquoted shares loss relief");
    EXPECT_FALSE(Run(CTAPNo_1, "cancel\n")) << Failure();
    const std::string form = FirstForm();
    EXPECT_NE(form.find("7887 "), std::string::npos) << form;
    EXPECT_NE(form.find("7924 "), std::string::npos) << form;
    for (const char* hidden : {"7938 ", "7942 ", "7946 ", "7950 "}) EXPECT_EQ(form.find(hidden), std::string::npos) << hidden;
}

// The boundary itself: a CTAP ending on 31 March 2007 still has the field disabled. The script
// stops at its set line, so Run is false without a Cancel, and profits of 1,000 rule out the limit
// as the cause.
TEST_F(DeductionsPageTest, ACTAPEndingBy31March2007CannotKeyRingFencedProfits) {
    LoadCTAPs(Day(2006, 4, 1), Day(2007, 3, 31), {1.0});
    SetIncomeProfits(6, 1000);
    EXPECT_FALSE(Run(CTAPNo_1, "set 7933 = 10\n"));
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();
}

TEST_F(DeductionsPageTest, ACTAPEndingAfter31March2007KeysRingFencedProfits) {
    LoadCTAPs(Day(2007, 1, 1), Day(2007, 12, 31), {1.0});
    SetIncomeProfits(6, 1000);
    EXPECT_TRUE(Run(CTAPNo_1, "set 7933 = 10\nok\n")) << Failure();
    ReadDeductionsAndReliefs(6);
    EXPECT_DOUBLE_EQ(Return(6).deductions_and_reliefs.RingFencedProfitsIncluded, 10);
}

// Trading is declared, so only the limit can refuse: 10 is above the 5 chargeable, and the field
// goes back to the stored 0.
TEST_F(DeductionsPageTest, NorthernIrelandProfitsAboveTheProfitsChargeablePutTheStoredFigureBack) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    DeclareNorthernIrelandTrading(6);
    SetIncomeProfits(6, 5);
    EXPECT_FALSE(Run(CTAPNo_1,
                     "expect field 7862 = 5.00\n"
                     "set 7950 = 10\n"
                     "ok\n"
                     "expect box Northern Ireland profits included\n"
                     "answer OK\n"
                     "expect field 7950 = 0.00\n"
                     "cancel\n"))
        << Failure();
    // Run is false after the final Cancel as well as after a broken script; an empty failure shows
    // that every step was reached.
    EXPECT_TRUE(Failure().empty()) << Failure();
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Northern Ireland profits included cannot exceed Profits chargeable to Corporation Tax."),
              std::string::npos);
}

// Each figure is within the 5 chargeable, but 4 + 3 = 7 is not. Only 7950, keyed second, is
// cleared; 7933 keeps its 4.
TEST_F(DeductionsPageTest, RingFencedAndNorthernIrelandProfitsTogetherAboveTheChargeableClearTheFieldKeyedLast) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    DeclareNorthernIrelandTrading(6);
    SetIncomeProfits(6, 5);
    EXPECT_FALSE(Run(CTAPNo_1,
                     "set 7933 = 4\n"
                     "set 7950 = 3\n"
                     "set 7887 = 0\n"  // leaves 7950 while it is not being confirmed: not a kept focus
                     "expect box Ring Fence and Northern Ireland profits included\n"
                     "answer OK\n"
                     "expect field 7950 = 0.00\n"
                     "expect field 7933 = 4.00\n"
                     "cancel\n"))
        << Failure();
}

// No trading is declared here. The 10 is well within profits of 500, so the refusal can only come
// from the missing activity.
TEST_F(DeductionsPageTest, NorthernIrelandProfitsNeedTheTradingActivity) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    SetIncomeProfits(6, 500);
    EXPECT_FALSE(Run(CTAPNo_1,
                     "set 7950 = 10\n"
                     "ok\n"
                     "expect box Northern Ireland Trading Activity\n"
                     "answer OK\n"
                     "expect field 7950 = 0.00\n"
                     "cancel\n"))
        << Failure();
}

// With 300 of profit left, 400 is refused, while 120 + 30 = 150 is accepted on the form and then
// abandoned by Cancel, confirmed with Yes.
TEST_F(DeductionsPageTest, TheCVSFormRefusesATotalAboveTheProfitLeftAndCancelPutsTheBlocksBack) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    SetIncomeProfits(6, 300);
    ReadDeductionsAndReliefs(6);
    // A copy, not a reference: the form works on the block itself, so the earlier figures must be
    // held apart to compare with.
    const CT600DeductionsAndReliefs before = Return(6).deductions_and_reliefs;
    const double chargeableBefore = before.profits;
    EXPECT_EQ(RunCVS(6,
                     "expect form CVS loss relief\n"
                     "set Losses On Unquoted Shares = 400\n"
                     "ok\n"
                     "expect box Error\n"
                     "answer OK\n"
                     "set Losses On Unquoted Shares = 120\n"
                     "set CVS Loss Relief = 30\n"
                     "expect field Total = 150.00\n"
                     "cancel\n"
                     "answer Yes\n"),
              0);
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Amount utilised cannot exceed \u00a3300.00"), std::string::npos) << boxes[0];
    const CT600Struct& r = Return(6);
    EXPECT_DOUBLE_EQ(r.deductions_and_reliefs.UnquotedSharesLosses, before.UnquotedSharesLosses);
    EXPECT_DOUBLE_EQ(r.deductions_and_reliefs.CVSLossRelief, before.CVSLossRelief);
    // The losses on shares have a block of their own, which Cancel must put back as well.
    EXPECT_DOUBLE_EQ(r.relief_for_losses_on_shares.amount, 0);
    // Reading the section again shows that nothing was stored either: a kept 150 would have
    // lowered the profits chargeable.
    ReadDeductionsAndReliefs(6);
    EXPECT_DOUBLE_EQ(Return(6).deductions_and_reliefs.profits, chargeableBefore);
}

TEST_F(DeductionsPageTest, TheCVSFormKeepsTheLossesOnUnquotedSharesOnOK) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    SetIncomeProfits(6, 300);
    EXPECT_EQ(RunCVS(6, "set Losses On Unquoted Shares = 120\nok\n"), 0);
    EXPECT_TRUE(Failure().empty()) << Failure();
    double shares = 0, shown = 0;
    // OK writes the 120 to two fields of record 35, the losses on shares and the figure shown, and
    // both must agree.
    const FAC_ROW rows[] = {{101, 8, kFacNumber, &shares}, {110, 8, kFacNumber, &shown}, {}};
    ASSERT_TRUE(Get(35, 6, rows));
    EXPECT_DOUBLE_EQ(shares, 120);
    EXPECT_DOUBLE_EQ(shown, 120);
    ReadDeductionsAndReliefs(6);
    // The relief reaches the deductions section: 300 less 120 leaves 180 chargeable.
    EXPECT_DOUBLE_EQ(Return(6).deductions_and_reliefs.profits, 180);
}

}  // namespace
