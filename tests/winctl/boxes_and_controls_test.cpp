// Message and prompt boxes through the agent, error boxes, menus and the control models.
#include <gtest/gtest.h>

#include "recordstore/kqerror.h"
#include "useragent/agents.h"
#include "winctl/boxes.h"
#include "winctl/controls.h"
#include "winctl/menu.h"
#include "winctl/window.h"

namespace {

TEST(PromptBoxTest, AnswerMatchesButtonTextIgnoringCaseAndAccelerators) {
    auto agent = ua::ScriptAgent::FromText("answer cancel\nanswer &continue\n");
    ua::ScopedAgent scoped(agent);
    // The result is the capital letter in the button's text: cAncel gives 'A' because its capital
    // is the second letter, which leaves 'C' free for Continue. The second answer also shows that
    // an accelerator mark in the keyed text is ignored.
    EXPECT_EQ(wp_promptbox("Northern Ireland data entered", "Please be aware", "Continue|cAncel", 0, 0), 'A');
    EXPECT_EQ(wp_promptbox("Northern Ireland data entered", "Please be aware", "Continue|cAncel", 0, 0), 'C');
    EXPECT_TRUE(agent.transcript().Contains("[Continue|cAncel] -> cAncel"));
}

TEST(PromptBoxTest, BoxWithoutAnswerTakesItsDefaultAndSaysSo) {
    auto agent = ua::ScriptAgent::FromText("menu 5\n");
    ua::ScopedAgent scoped(agent);
    // "menu 5" is no answer to a box, so the box falls back on its default and leaves the line in
    // place. WP_NOKEY makes that default No; in the next call a default of 0 means the first
    // button, Yes.
    EXPECT_EQ(wp_promptbox("Notes", "Bring forward previous notes ? ", WP_YESNO, WP_NOKEY, 0), 'N');
    EXPECT_EQ(wp_promptbox("Q", "First is default", "Yes|No", 0, 0), 'Y');
    EXPECT_TRUE(agent.transcript().Contains("script has nothing for box \"Notes\" (next is script:1): took its default \"No\""));
    EXPECT_FALSE(agent.Finished());  // the line was left for the loop
    auto ended = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped2(ended);
    // A script that has ended also yields the default. The leading ^a of the text does not appear
    // in the transcript, which shows just "Done".
    EXPECT_EQ(wp_messagebox("Info", "^aDone"), 1);
    EXPECT_TRUE(ended.transcript().Contains("box \"Info\": Done [OK]"));
    EXPECT_TRUE(ended.transcript().Contains("script ended: box \"Info\" took its default \"OK\""));
}

TEST(PromptBoxTest, UnknownButtonStopsTheRun) {
    auto agent = ua::ScriptAgent::FromText("answer Maybe\n", "b.key");
    ua::ScopedAgent scoped(agent);
    // The default here is 'Y', so the 'N' proves that a stopping run does not simply take the
    // default.
    EXPECT_EQ(wp_promptbox("Q", "?", "Yes|No", 'Y', 0), 'N');  // stopping takes the cancelling button
    ASSERT_TRUE(agent.Failure().has_value());
    EXPECT_EQ(agent.Failure()->Message(), "b.key:1: box \"Q\" has no button \"Maybe\" (it has \"Yes\", \"No\")");
}

TEST(PromptBoxTest, ExpectBoxChecksTheTitle) {
    auto agent = ua::ScriptAgent::FromText("expect box Warning\nanswer OK\nexpect box Warning\n");
    ua::ScopedAgent scoped(agent);
    wp_messagebox("Warning", "x");
    wp_messagebox("Error", "y");
    ASSERT_TRUE(agent.Failure().has_value());
    EXPECT_EQ(agent.Failure()->line, 3);
    EXPECT_NE(agent.Failure()->reason.find("expected a box titled \"Warning\" but \"Error\" is showing"), std::string::npos);
}

TEST(MessageBoxTest, StandardButtonsAndResults) {
    auto agent = ua::ScriptAgent::FromText("answer No\nanswer retry\n");
    ua::ScopedAgent scoped(agent);
    EXPECT_EQ(MessageBoxA(nullptr, "Are you sure you want to re-run the Bring Forward option?", "Re-Run Bring Forward", 36),
              IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_RETRYCANCEL), IDRETRY);
    // Both answers were used by the two boxes above, so this one takes its default, which
    // MB_DEFBUTTON2 moves from OK to Cancel.
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);  // script ended: default
}

TEST(StoppingTest, BoxesTakeTheirCancellingButtonAndALoopOfBoxesEnds) {
    auto agent = ua::ScriptAgent::FromText("stop\n");
    agent.RequestStop("test");
    ua::ScopedAgent scoped(agent);
    // The default is Yes and the box also offers No, yet a stopping run picks Cancel.
    EXPECT_EQ(wp_promptbox("Q", "Save?", "Yes|No|Cancel", 'Y', 0), 'C');
    // A program that asks until it hears Yes: the guard breaks the loop.
    int asked = 0;
    while (wp_promptbox("Q", "Really?", "Yes|No", 'N', 0) != 'Y' && asked < 1000) ++asked;
    EXPECT_LT(asked, 100);
}

TEST(UnattendedTest, BoxesTakeTheirDefaultAndAreErrorsOfTheRun) {
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    // The box still returns its default, so the program carries on, but having asked at all is
    // recorded as one error of the run.
    EXPECT_EQ(wp_promptbox("Periods", "Did trade really cease?", WP_YESNO, WP_YESKEY, 0), 'Y');
    ASSERT_EQ(agent.RunErrors().size(), 1u);
    EXPECT_NE(agent.RunErrors()[0].find("box \"Periods\" in an unattended run"), std::string::npos);
}

TEST(ErrorBoxTest, ErrorReportsShowABoxThroughTheAgent) {
    auto agent = ua::ScriptAgent::FromText("expect box Vazivudi Rur\nanswer OK\n");
    ua::ScopedAgent scoped(agent);
    // The hook is shared by the whole process, so it is cleared again before the checks; otherwise
    // later error reports in this test program would still open boxes.
    ua::InstallErrorBoxes();
    _exgen_error(701, "Software - taxi_getbox()", 0, "CT600Driver", 12);
    kq::SetErrorBoxHook({});
    EXPECT_FALSE(agent.Failure().has_value()) << agent.Failure()->Message();
    // The box text is put together from the arguments: the number, the message, then the source
    // name and line in brackets.
    EXPECT_TRUE(agent.transcript().Contains("Error 701: Software - taxi_getbox() (CT600Driver, line 12)"));
}

TEST(StatusLineTest, DisplayWritesTheStatusLine) {
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    wp_display("The client refresh was successful.");
    EXPECT_EQ(ua::StatusLine(), "The client refresh was successful.");
    EXPECT_TRUE(agent.transcript().Contains("status: The client refresh was successful."));
    // Unlike a box, a status line asks nothing, so an unattended run does not count it as an
    // error.
    EXPECT_TRUE(agent.RunErrors().empty());
}

TEST(MenuTest, ItemsPopupsGreyCheckAndRemove) {
    HMENU bar = CreateMenu();
    HMENU edit = CreatePopupMenu();
    HMENU deferred = CreatePopupMenu();
    AppendMenuA(deferred, MF_STRING, 20500, "&Accelerated Capital Allowances");
    AppendMenuA(edit, MF_STRING, 11848, "&Bring Forward");
    AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
    // With MF_POPUP the argument that normally holds a command number carries the submenu's
    // handle, hence the cast.
    AppendMenuA(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(deferred), "&Deferred Tax");
    AppendMenuA(edit, MF_STRING, 11845, "&Notes");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    // A lookup by command searches submenus as well: 20500 sits two levels below the bar. The
    // return value is the state before the change, so the first greying reports MF_ENABLED.
    EXPECT_EQ(EnableMenuItem(bar, 20500, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(bar, 20500, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // MF_BYCOMMAND is zero, so leaving it out still means a lookup by command; an unknown command
    // gives MF_INVALID.
    EXPECT_EQ(EnableMenuItem(bar, 99999, MF_GRAYED), MF_INVALID);
    CheckMenuItem(bar, 11848, MF_CHECKED);
    // The new item goes in front of 11845 in whichever submenu holds that command. Edit then reads
    // Bring Forward, separator, Deferred Tax, new item, Notes, which puts 39998 at position 3
    // counting from 0.
    EXPECT_TRUE(InsertMenuA(bar, 11845, MF_BYCOMMAND, 39998, "&Research and Development"));
    EXPECT_EQ(GetMenuItemID(edit, 3), 39998u);
    EXPECT_TRUE(RemoveMenu(bar, 39998, MF_BYCOMMAND));
    EXPECT_FALSE(RemoveMenu(bar, 39998, MF_BYCOMMAND));
    EXPECT_EQ(GetSubMenu(edit, 2), deferred);
    // DeleteMenu destroys the submenu along with its item, so the handle in deferred is dead
    // afterwards and must not be used again.
    EXPECT_TRUE(DeleteMenu(edit, 2, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(deferred));
    char text[32];
    GetMenuStringA(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Edit");
    EXPECT_EQ(wp::MenuText(bar), "&Edit\n  &Bring Forward (11848) (checked)\n  ---\n  &Notes (11845)\n");
    // Destroying the bar takes its attached submenus with it, so edit needs no call of its own.
    DestroyMenu(bar);
    EXPECT_FALSE(IsMenu(edit));
}

TEST(MenuTest, ResourcesAttachAndDetach) {
    // A menu resource is registered as a function that builds it. LoadMenuA finds it by number,
    // and a number with nothing registered, such as 3, gives null.
    wp_registermenu(2, [] {
        HMENU m = CreateMenu();
        AppendMenuA(m, MF_STRING, 11842, "E&xit");
        return m;
    });
    HWND frame = CreateWindowExA(0, "Frame", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The frame is registered as window 1, the number that wp_attachmenu uses below to find it.
    wp_parentwindow(frame, 1);
    HMENU m = LoadMenuA(nullptr, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(LoadMenuA(nullptr, 3), nullptr);
    wp_attachmenu(m, 1);
    EXPECT_EQ(GetMenu(frame), m);
    wp_detachmenu(m);
    EXPECT_EQ(GetMenu(frame), nullptr);
    // Once detached, the menu no longer belongs to the frame and has to be destroyed separately.
    DestroyMenu(m);
    wp_destroyall();
}

TEST(ControlModelTest, ComboBoxMessages) {
    HWND combo = CreateWindowExA(0, "ComboBox", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("1: 01/04/2023 - 31/03/2024")), 0);
    EXPECT_EQ(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("2: 01/04/2024 - 31/12/2024")), 1);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 1, 0), 1);
    // An index past the end is refused and also clears the selection, so entry 1 is no longer
    // selected and the next query gives CB_ERR.
    EXPECT_EQ(SendMessageA(combo, CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    char buf[64];
    // The result is the text's length without its terminator: 3 + 10 + 3 + 10 = 26.
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 26);
    EXPECT_STREQ(buf, "1: 01/04/2023 - 31/03/2024");
    SendMessageA(combo, CB_SETCURSEL, 1, 0);
    SendMessageA(combo, CB_DELETESTRING, 0, 0);
    // Entry 1 was selected and entry 0 removed, so the same entry stays selected under its new
    // index 0.
    EXPECT_EQ(wp_combo(combo)->selected, 0);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    DestroyWindow(combo);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);  // a destroyed window answers nothing
}

TEST(ControlModelTest, TreeViewMessages) {
    HWND tree = CreateWindowExA(0, "SysTreeView32", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    wpc_TREEVIEW t;
    t.attach(tree);
    HTREEITEM ct600 = t.insert(nullptr, "CT600", 1);
    HTREEITEM page = t.insert(ct600, "Income", 4);
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(ct600))), page);
    EXPECT_EQ(t.selected(), nullptr);
    t.select(page);
    EXPECT_EQ(t.param(t.selected()), 4);
    // Deleting a node removes its whole branch, so the count falls from 2 to 0, and page, like
    // ct600, is a stale handle from here on.
    SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(ct600));
    EXPECT_EQ(t.selected(), nullptr);  // the selection went with its parent
    EXPECT_EQ(SendMessageA(tree, TVM_GETCOUNT, 0, 0), 0);
    DestroyWindow(tree);
}

TEST(ControlModelTest, ListViewStyleAndRows) {
    HWND lv = CreateWindowExA(0, "SysListView32", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const DWORD style = static_cast<DWORD>(SendMessageA(lv, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    // The current style is read first and the new bits are added to it, because this message with
    // a zero mask replaces the entire style.
    SendMessageA(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style | 0x21);
    EXPECT_EQ(wp_listview(lv)->extended_style, 0x21u);
    wpc_LISTVIEW l;
    l.attach(lv);
    l.insert_column(0, "Path", 149);
    // Inserting at 0 pushes Path to column 1, so the file name added by insert_row falls under
    // Filename and cell 1 is the path.
    l.insert_column(0, "Filename", 110);
    l.insert_row("a.pdf");
    l.set_cell(0, 1, "/tmp/a.pdf");
    EXPECT_EQ(wp_listview(lv)->columns[0].heading, "Filename");
    EXPECT_EQ(wp_listview(lv)->RowText(0), "a.pdf | /tmp/a.pdf");
    l.select(0);
    // Starting from -1 makes the search include row 0.
    EXPECT_EQ(SendMessageA(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    DestroyWindow(lv);
}

TEST(WindowTest, ChildrenDieWithTheirParentAndPostedMessagesWithTheirWindow) {
    HWND parent = CreateWindowExA(0, "Frame", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HWND child = wp_createchild(parent, "Static", 7, "Corporation Tax Accounting Period");
    EXPECT_EQ(GetDlgItem(parent, 7), child);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    // The message is left waiting on purpose: destroying the parent destroys the child, and the
    // child's queued message must go too, or it would later be delivered to a dead window.
    PostMessageA(child, WM_USER, 0, 0);
    EXPECT_EQ(wp_postedcount(), 1u);
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(wp_postedcount(), 0u);
    EXPECT_EQ(wp_proceasynowait(), 0);
}

}  // namespace
