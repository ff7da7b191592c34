// The verbs "where", "menus" and "pages" at the message loop: the live menu as a person reads it, and what the
// program describes of where the person is.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "useragent/agents.h"
#include "winctl/loop.h"
#include "winctl/menu.h"
#include "winctl/window.h"

namespace {

// Lists menus and places through the message loop and checks the text a person would see. The
// fixture builds a nested menu on a frame window and gives the agent a memory stream as its
// output. Run puts a script in place, runs wp_proc until it leaves and returns the stream's text.
// That stream lasts for the whole test, so a test that runs twice has to cut off what the earlier
// run printed.
LRESULT PlaceFrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

class PlaceVerbsLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = CreateWindowExA(0, "Frame", "Host", 0, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(frame_, GWLP_WNDPROC, reinterpret_cast<LPARAM>(&PlaceFrameProc));
        wp_parentwindow(frame_, 1);
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 11842, "E&xit");
        // The separator has no command, so "menus" must skip it.
        AppendMenuA(file, MF_SEPARATOR, 0, "");
        AppendMenuA(file, MF_STRING | MF_GRAYED, 18878, "&Bulk Delete");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        HMENU reports = CreatePopupMenu();
        HMENU corporation = CreatePopupMenu();
        AppendMenuA(corporation, MF_STRING, 11862, "&Basic");
        AppendMenuA(reports, MF_POPUP, reinterpret_cast<UINT_PTR>(corporation), "&Corporation Tax");
        // The doubled ampersand stands for one real ampersand, while the single one only marks the
        // access key. The listing must therefore read "HM Revenue & Customs Interest Rates".
        AppendMenuA(reports, MF_STRING, 40013, "HM Revenue && Customs &Interest Rates");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(reports), "&Reports");
        wp_attachmenu(bar, 1);
        // The stream allocates buffer_ itself and brings buffer_ and size_ up to date only on a
        // flush or close, so neither may be read before one of these.
        out_ = open_memstream(&buffer_, &size_);
    }
    void TearDown() override {
        // The scope goes first, while the agent, its output stream and the frame still exist.
        scoped_.reset();
        DestroyMenu(GetMenu(frame_));
        wp_resetloop();
        wp_destroyall();
        std::fclose(out_);
        // The buffer belongs to the caller once the stream is closed. Freeing it before fclose
        // would take it away from a stream that may still write to it.
        std::free(buffer_);
    }
    // Runs the loop over the script; answers what the script printed.
    std::string Run(const std::string& text) {
        // On a second run the old scope must end before agent_ is overwritten. Leaving it to the
        // assignment below would also build the new scope while the old one was still active.
        scoped_.reset();
        agent_ = ua::ScriptAgent::FromText(text, "place.key");
        // Has to follow FromText, which replaces the whole agent and with it any output set
        // earlier.
        agent_.SetOutput(out_);
        scoped_ = std::make_unique<ua::ScopedAgent>(agent_);
        EXPECT_EQ(wp_proc(), WP_LEAVE);
        std::fflush(out_);
        // Everything printed since SetUp, not just this run's part.
        return std::string(buffer_, size_);
    }

    HWND frame_ = nullptr;
    ua::ScriptAgent agent_;
    std::unique_ptr<ua::ScopedAgent> scoped_;
    std::FILE* out_ = nullptr;
    char* buffer_ = nullptr;
    size_t size_ = 0;
};

TEST_F(PlaceVerbsLoopTest, MenusListsTheLiveMenuWithoutMarks) {
    const std::string before = Run("menus\n");
    EXPECT_NE(before.find("  11842  File > Exit\n"), std::string::npos) << before;
    EXPECT_NE(before.find("  18878  File > Bulk Delete  (greyed)\n"), std::string::npos) << before;
    EXPECT_NE(before.find("  11862  Reports > Corporation Tax > Basic\n"), std::string::npos) << before;
    EXPECT_NE(before.find("  40013  Reports > HM Revenue & Customs Interest Rates\n"), std::string::npos) << before;
    EXPECT_EQ(before.find("---"), std::string::npos) << before;  // separators are no commands
    EXPECT_FALSE(agent_.Failure().has_value());
    // The text is the transcript's too.
    ASSERT_EQ(agent_.transcript().Of(ua::EntryKind::Shown).size(), 1u);
    EXPECT_NE(agent_.transcript().Of(ua::EntryKind::Shown)[0].find("11862  Reports > Corporation Tax > Basic"),
              std::string::npos);

    // The menu as it stands: a command greyed or enabled since shows so.
    EnableMenuItem(GetMenu(frame_), 11862, MF_GRAYED);
    EnableMenuItem(GetMenu(frame_), 18878, MF_ENABLED);
    std::fflush(out_);
    // Marks where the first listing ends. Without the cut, the search for the enabled "Bulk
    // Delete" line would run over old text as well.
    const size_t already = size_;
    const std::string after = Run("menus\n").substr(already);
    EXPECT_NE(after.find("  11862  Reports > Corporation Tax > Basic  (greyed)\n"), std::string::npos) << after;
    EXPECT_NE(after.find("  18878  File > Bulk Delete\n"), std::string::npos) << after;
}

TEST_F(PlaceVerbsLoopTest, WhereAndPagesSayWhatTheProgramDescribes) {
    const std::string nothing = Run("where\npages\n");
    EXPECT_NE(nothing.find("No client is loaded"), std::string::npos) << nothing;
    EXPECT_FALSE(agent_.Failure().has_value());

    int whereCalls = 0;
    // The first describer answers "where", the second "pages". It counts through a reference to a
    // local variable, so it must not be called after this test has ended.
    wp_setplacedescribers([&] { ++whereCalls; return std::string("Client: ACME01\n"); },
                          [] { return std::string("Pages:\n   1  Company Information  (has data)\n"); });
    std::fflush(out_);
    const size_t already = size_;
    const std::string shown = Run("where\npages\n").substr(already);
    // An exact comparison: the describers' text is printed as given, in script order, with nothing
    // added between the two.
    EXPECT_EQ(shown, "Client: ACME01\nPages:\n   1  Company Information  (has data)\n");
    EXPECT_GT(whereCalls, 0);
    // Without a frame window there is no menu to list; the run goes on.
    wp_parentwindow(nullptr, 0);
    const std::string noMenu = Run("menus\n");
    EXPECT_NE(noMenu.find("The module shows no menu."), std::string::npos) << noMenu;
    EXPECT_FALSE(agent_.Failure().has_value());
}

TEST_F(PlaceVerbsLoopTest, AGreyedCommandIsNamedWithoutItsMarks) {
    Run("menu 18878\n");
    ASSERT_TRUE(agent_.Failure().has_value());
    // The reason names the item by its own text, without the ampersand and without the "File >"
    // path that the listing puts before it.
    EXPECT_EQ(agent_.Failure()->reason, "menu command 18878 (Bulk Delete) is greyed: it cannot be chosen now");
}

}  // namespace
