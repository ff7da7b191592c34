// Captions as a person reads them (accelerator marks dropped), a waiting box that names what it takes, the verbs
// "where", "menus" and "pages" in the keying language, and the status lines a console shows at its next prompt.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "useragent/agents.h"

namespace {

struct MemoryStreams {
    explicit MemoryStreams(const std::string& input) : text(input) {
        in = fmemopen(text.data(), text.size(), "r");
        out = open_memstream(&buffer, &size);
    }
    ~MemoryStreams() {
        if (in != nullptr) std::fclose(in);
        if (out != nullptr) std::fclose(out);
        std::free(buffer);
    }
    std::string Output() {
        std::fflush(out);
        return std::string(buffer, size);
    }
    std::string text;
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    char* buffer = nullptr;
    size_t size = 0;
};

ua::BoxView QuitBox() {
    ua::BoxView box;
    box.title = "Quit";
    box.text = "Are you sure?";
    box.buttons = {"&Yes", "&No"};
    box.default_button = 0;
    box.cancel_button = 1;
    return box;
}

TEST(CaptionDisplayTest, MarksAreDroppedAndADoubleMarkShowsOne) {
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {
        {"&File", "File"},
        {"P&DF file", "PDF file"},
        {"Controlled foreign companies (CT600&B)", "Controlled foreign companies (CT600B)"},
        {"HM Revenue && Customs &Interest Rates", "HM Revenue & Customs Interest Rates"},
        {"&&&x", "&x"},
        {"Profit &&& loss", "Profit & loss"},
        {"trailing&", "trailing"},
        {"", ""},
        {"No marks at all", "No marks at all"},
    };
    for (const auto& c : cases) EXPECT_EQ(ua::DisplayText(c.caption), c.shown) << c.caption;
}

TEST(CaptionDisplayTest, KeyingTakesACaptionWithOrWithoutItsMarks) {
    EXPECT_TRUE(ua::TextMatches("P&DF file", "PDF file"));
    EXPECT_TRUE(ua::TextMatches("P&DF file", "P&DF file"));
    EXPECT_TRUE(ua::TextMatches("P&DF file", "pdf FILE"));
    EXPECT_TRUE(ua::TextMatches("HM Revenue && Customs", "HM Revenue & Customs"));
    EXPECT_TRUE(ua::TextMatches("For ret&urn period", "For return period:"));
    EXPECT_FALSE(ua::TextMatches("P&DF file", "PDF"));
}

TEST(WaitingBoxTest, NamesItsTitleAndEveryButtonAsShown) {
    EXPECT_EQ(ua::BoxWaitsText(QuitBox()), "box \"Quit\" waits: answer Yes or No");
    ua::BoxView three = QuitBox();
    three.title = "Save";
    three.buttons = {"&Yes", "&No", "&Cancel"};
    EXPECT_EQ(ua::BoxWaitsText(three), "box \"Save\" waits: answer Yes, No or Cancel");
    ua::BoxView one = QuitBox();
    one.buttons = {"OK"};
    EXPECT_EQ(ua::BoxWaitsText(one), "box \"Quit\" waits: answer OK");
}

// A script whose line at a Yes/No box is "ok" or "cancel" stops there, naming the box and its buttons; at a box that
// has the button, the line is left for what comes next as before.
TEST(WaitingBoxTest, AScriptLineTheBoxCannotTakeStopsTheRunNamingTheButtons) {
    for (const char* line : {"ok", "cancel"}) {
        ua::ScriptAgent agent = ua::ScriptAgent::FromText(std::string(line) + "\n", "quit.key");
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(ua::ShowBox(QuitBox()), 1) << line;  // the cancelling button while the run stops
        ASSERT_TRUE(agent.Failure().has_value()) << line;
        EXPECT_EQ(agent.Failure()->Message(), "quit.key:1: box \"Quit\" waits: answer Yes or No") << line;
    }
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("ok\n", "info.key");
    ua::ScopedAgent scoped(agent);
    ua::BoxView info;
    info.title = "Information";
    info.buttons = {"OK", "Cancel"};
    EXPECT_EQ(ua::ShowBox(info), 0);
    EXPECT_FALSE(agent.Failure().has_value());
    EXPECT_FALSE(agent.Finished());  // "ok" waits for the form after the box
}

TEST(WaitingBoxTest, TheAgentAndTheTranscriptSeeButtonsWithoutMarks) {
    ua::BoxView output;
    output.title = "Corporation Tax";
    output.text = "Choose the output of the report.";
    output.buttons = {"&Text file", "P&DF file", "&Cancel"};
    output.cancel_button = 2;
    for (const char* keyed : {"answer PDF file", "answer P&DF file"}) {
        ua::ScriptAgent agent = ua::ScriptAgent::FromText(std::string(keyed) + "\n", "out.key");
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(ua::ShowBox(output), 1) << keyed;
        EXPECT_TRUE(agent.transcript().Contains("[Text file|PDF file|Cancel] -> PDF file")) << agent.transcript().Text();
    }
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer Maybe\n", "out.key");
    ua::ScopedAgent scoped(agent);
    EXPECT_EQ(ua::ShowBox(output), 2);
    ASSERT_TRUE(agent.Failure().has_value());
    EXPECT_NE(agent.Failure()->reason.find("(it has \"Text file\", \"PDF file\", \"Cancel\")"), std::string::npos)
        << agent.Failure()->reason;
}

// The console at a Yes/No box: "ok" and a verb for the message loop are answered with the box's title and buttons,
// and the person is asked again until a button is named.
TEST(WaitingBoxTest, TheConsoleAnswersAVerbTheBoxCannotTakeWithItsButtons) {
    MemoryStreams streams("ok\nmenus\nanswer maybe\nanswer no\n");
    ua::ConsoleAgent console(streams.in, streams.out);
    ua::ScopedAgent scoped(console);
    EXPECT_EQ(ua::ShowBox(QuitBox()), 1);
    const std::string shown = streams.Output();
    EXPECT_NE(shown.find("  [Yes] (default)  [No]"), std::string::npos) << shown;
    size_t count = 0;
    for (size_t at = shown.find("error: box \"Quit\" waits: answer Yes or No"); at != std::string::npos;
         at = shown.find("error: box \"Quit\" waits: answer Yes or No", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << shown;
    EXPECT_NE(shown.find("error: no button \"maybe\": box \"Quit\" waits: answer Yes or No"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("a box is waiting"), std::string::npos) << shown;
}

TEST(PlaceVerbsTest, WhereMenusAndPagesAreKeyingVerbsThatTakeNothing) {
    const struct {
        const char* line;
        ua::Verb verb;
    } verbs[] = {{"where", ua::Verb::Where}, {"MENUS", ua::Verb::Menus}, {"pages   # the tree", ua::Verb::Pages}};
    for (const auto& v : verbs) {
        const ua::ParsedLine parsed = ua::ParseKeyingLine(v.line);
        ASSERT_TRUE(parsed.action.has_value()) << v.line << ": " << parsed.error;
        EXPECT_EQ(parsed.action->verb, v.verb) << v.line;
    }
    for (const char* bad : {"where am I", "menus 2", "pages = 1"}) {
        const ua::ParsedLine parsed = ua::ParseKeyingLine(bad);
        EXPECT_FALSE(parsed.action.has_value()) << bad;
        EXPECT_FALSE(parsed.error.empty()) << bad;
    }
    const std::string help = ua::KeyingHelp();
    for (const char* verb : {"\n  where ", "\n  menus ", "\n  pages "}) EXPECT_NE(help.find(verb), std::string::npos) << help;
}

// What the person asks to see goes into the transcript; a script prints it on its output, the console on the
// terminal.
TEST(PlaceVerbsTest, ShownTextGoesToTheOutputAndTheTranscript) {
    MemoryStreams script_out("");
    ua::ScriptAgent script;
    script.SetOutput(script_out.out);
    script.ShowText("Client: ACME01  Acme Widgets Ltd\n");
    EXPECT_EQ(script_out.Output(), "Client: ACME01  Acme Widgets Ltd\n");
    ASSERT_EQ(script.transcript().Of(ua::EntryKind::Shown).size(), 1u);
    EXPECT_EQ(script.transcript().Of(ua::EntryKind::Shown)[0], "Client: ACME01  Acme Widgets Ltd\n");

    MemoryStreams console_streams("");
    ua::ConsoleAgent console(console_streams.in, console_streams.out);
    console.ShowText("  11862  Reports > Corporation Tax > Basic");
    EXPECT_EQ(console_streams.Output(), "  11862  Reports > Corporation Tax > Basic\n");
    EXPECT_TRUE(console.transcript().Contains("11862  Reports > Corporation Tax > Basic"));
}

// The console shows "where" once, when the module's loop first waits with a client loaded, and every status line
// written since its last prompt (a print naming its files is not lost behind a later one).
TEST(PlaceVerbsTest, TheConsoleShowsWhereOnEntryAndEveryStatusSinceItsLastPrompt) {
    MemoryStreams streams("menus\nleave\n");
    ua::ConsoleAgent console(streams.in, streams.out);
    ua::ScopedAgent scoped(console);
    ua::ShowStatus("Report written: /r/ACME01-CT2.pdf");
    ua::ShowStatus("Computation complete");
    ua::LoopView loop;
    loop.status = ua::StatusLine();
    loop.where = "Client: ACME01  Acme Widgets Ltd\n";
    EXPECT_EQ(console.NextLoopAction(loop).verb, ua::Verb::Menus);
    EXPECT_EQ(console.NextLoopAction(loop).verb, ua::Verb::Leave);
    const std::string shown = streams.Output();
    EXPECT_NE(shown.find("status: Report written: /r/ACME01-CT2.pdf\nstatus: Computation complete\n"), std::string::npos)
        << shown;
    const size_t client = shown.find("Client: ACME01");
    ASSERT_NE(client, std::string::npos) << shown;
    EXPECT_EQ(shown.find("Client: ACME01", client + 1), std::string::npos) << shown;
    EXPECT_EQ(console.transcript().Of(ua::EntryKind::Shown).size(), 1u);
    EXPECT_NE(shown.find("where, menus, pages"), std::string::npos) << shown;
}

}  // namespace
