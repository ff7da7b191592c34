// The CTAP picker of the CT600G list screens: moving it stores the list of the CTAP left and shows the rows of the
// CTAP chosen, a version-3 CTAP read only; choosing the CTAP already shown changes nothing.
#include "issue_pages_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "forms/oldforms.h"
#include "records/pages/schedules/InvestmentReliefDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/ShareReliefListsDataAccess.h"
#include "recordstore/btrieve.h"
#include "screens/pages/schedules/CT600GListsUI.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

class CT600GPickerTest : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
        // An 18-month period: the first CTAP before the version-3 return, the second from its date.
        LoadCTAPs(Day(2014, 4, 1), Day(2015, 9, 30), {12.0 / 18.0, 6.0 / 18.0});
        first_ = Code(1);
        second_ = Code(2);
        ASSERT_NE(GetCT600StructForCTAP(second_), nullptr);
        for (int n : {1, 2})
            Return(Code(n)).company_information.ctap_start.SetDay(Result(n)->ctap_start.GetDay());
        ASSERT_TRUE(CTAPStartsBeforeLegislationDate(first_));
        ASSERT_FALSE(CTAPStartsBeforeLegislationDate(second_));
    }
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    static std::int32_t Code(int n) {
        return static_cast<std::int32_t>(
            CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n), false));
    }

    // Runs a screen under a script, keeping what the list showed each time the script was asked for an action.
    bool Run(bool (*screen)(CTAPNo), long listId, int dialogId, const std::string& script) {
        struct Watch : ua::ScriptAgent {
            Watch(ua::ScriptAgent s, CT600GPickerTest* t, long list, int dialog)
                : ua::ScriptAgent(std::move(s)), test(t), list_id(list), dialog_id(dialog) {}
            ua::Action NextFormAction(const ua::FormView& form) override {
                if (form.dialog_id == dialog_id) {
                    const HWND window = GetDlgItem(fp_formwpid(fp_currentform()), static_cast<int>(list_id));
                    if (const wp::ListViewModel* l = wp_listview(window)) test->seen_.push_back(l->rows.size());
                    test->forms_.push_back(form);
                }
                return ua::ScriptAgent::NextFormAction(form);
            }
            CT600GPickerTest* test;
            long list_id;
            int dialog_id;
        };
        agent_ = std::make_unique<Watch>(ua::ScriptAgent::FromText(script, "picker.key"), this, listId, dialogId);
        ua::ScopedAgent scoped(*agent_);
        return screen(CTAPNo(1));
    }
    std::string Failure() const {
        std::string out = agent_->Failure() ? agent_->Failure()->Message() : "";
        for (auto k : {ua::EntryKind::Action, ua::EntryKind::Note, ua::EntryKind::Error, ua::EntryKind::Box})
            for (const auto& e : agent_->transcript().Of(k)) out += "\n  " + e;
        return out;
    }
    std::vector<std::string> InvestmentNames(std::int32_t code) {
        std::vector<std::string> out;
        EXPECT_EQ(ReadInvestmentRelief(code, true), 1);
        for (const InvestmentReliefRow* r = Return(code).investment_relief.rows; r != nullptr; r = r->next)
            out.emplace_back(r->company_name);
        return out;
    }
    static bool Enabled(const ua::FormView& form, long id) {
        for (const ua::FieldView& f : form.fields)
            if (f.id == id) return f.enabled;
        ADD_FAILURE() << "no field " << id;
        return false;
    }

    std::int32_t first_ = 0, second_ = 0;
    std::unique_ptr<ua::ScriptAgent> agent_;
    std::vector<std::size_t> seen_;
    std::vector<ua::FormView> forms_;
};

TEST_F(CT600GPickerTest, MovingThePickerStoresTheListLeftAndShowsTheChosenCTAPsRowsReadOnlyForVersion3) {
    // The second CTAP has a row of its own already.
    CT600InvestmentRelief& kept = Return(second_).investment_relief;
    kept.rows = new InvestmentReliefRow{};
    std::strcpy(kept.rows->company_name, "Later Ltd");
    kept.rows->investment_relief = 40;
    kept.total = 40;
    ASSERT_TRUE(WriteInvestmentRelief(second_));

    EXPECT_TRUE(Run(EditInvestmentRelief, 24809, 24800,
                    "expect form Investment Relief\n"
                    "select 24809 = #1\n"
                    "set Name of company = Early Ltd\n"
                    "set Date of issue = 01/06/2005\n"
                    "set Investment relief = 10\n"
                    "ok\n"
                    "choose 24836 = #1\n"  // the CTAP already shown: nothing happens
                    "expect field 24808 = 10.00\n"
                    "choose 24836 = #2\n"
                    "expect field 24808 = 40.00\n"
                    "choose 24836 = #1\n"
                    "expect field 24808 = 10.00\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();

    // The first CTAP's row was stored when the picker left it, and once only: coming back and OK stored it again
    // under its own number.
    EXPECT_EQ(InvestmentNames(first_), (std::vector<std::string>{"Early Ltd"}));
    EXPECT_EQ(InvestmentNames(second_), (std::vector<std::string>{"Later Ltd"}));
    EXPECT_DOUBLE_EQ(Return(first_).investment_relief.total, 10);

    // While the second CTAP was shown its list and buttons were disabled; back on the first they were enabled.
    ASSERT_GE(forms_.size(), 4u);
    bool sawVersion3 = false;
    for (const ua::FormView& f : forms_)
        if (!Enabled(f, 24809)) {
            sawVersion3 = true;
            EXPECT_FALSE(Enabled(f, 24805));
            EXPECT_FALSE(Enabled(f, 24806));
        }
    EXPECT_TRUE(sawVersion3);
    EXPECT_TRUE(Enabled(forms_.back(), 24809));
    EXPECT_TRUE(Enabled(forms_.back(), 24805));
    EXPECT_EQ(g_LastPageCTAPCode, first_);
}

TEST_F(CT600GPickerTest, CancelAfterMovingThePickerKeepsWhatTheMoveStored) {
    EXPECT_FALSE(Run(EditReliefForLosses, 25009, 25000,
                     "select 25009 = #1\n"
                     "set Name of company = Moved Ltd\n"
                     "set Date of issue = 01/06/2005\n"
                     "ok\n"
                     "choose Corporation Tax Accounting Period = #2\n"
                     "cancel\n"
                     "answer Yes\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    // The move stored the first CTAP's list; the cancel on the second CTAP lost nothing of it.
    ASSERT_EQ(ReadReliefForLosses(first_), 1);
    ASSERT_NE(Return(first_).relief_for_losses_on_shares.rows, nullptr);
    EXPECT_STREQ(Return(first_).relief_for_losses_on_shares.rows->company_name, "Moved Ltd");
    EXPECT_EQ(Return(first_).relief_for_losses_on_shares.rows->next, nullptr);
    ASSERT_EQ(ReadReliefForLosses(second_), 1);
    EXPECT_EQ(Return(second_).relief_for_losses_on_shares.rows, nullptr);
    EXPECT_EQ(g_LastPageCTAPCode, second_);
}

}  // namespace
