// The iXBRL editor as a point of the run: the "editor" keying line, what each agent does there, and the transcript.
#include <gtest/gtest.h>

#include "useragent/agents.h"
#include "useragent/keying.h"
#include "useragent/useragent.h"

namespace {

TEST(EditorKeyingTest, EditorLinesParseAndBadOnesGiveTheReason) {
    // A null value marks a line that must be refused. The reason is compared in full, so a bare
    // "editor" has to report an empty word in quotes. The accepted rows also show that the verb
    // and its word ignore case, and that a trailing # note is dropped.
    const struct {
        const char* line;
        const char* value;  // null: refused with `reason`
        const char* reason;
    } cases[] = {
        {"editor save", "save", ""},
        {"Editor CLOSE", "close", ""},
        {"editor  save  # keep it", "save", ""},
        {"editor", nullptr, "editor needs save or close, not \"\""},
        {"editor discard", nullptr, "editor needs save or close, not \"discard\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ua::ParsedLine p = ua::ParseKeyingLine(c.line);
        if (c.value != nullptr) {
            ASSERT_TRUE(p.action.has_value()) << p.error;
            EXPECT_EQ(p.action->verb, ua::Verb::Editor);
            EXPECT_EQ(p.action->value, c.value);
        } else {
            EXPECT_FALSE(p.action.has_value());
            EXPECT_EQ(p.error, c.reason);
        }
    }
    EXPECT_NE(ua::KeyingHelp().find("editor save | close"), std::string::npos);
}

// One run of the editor: the keyed script and the kind of document go in, and the result, the
// failure and the transcript note are expected out.
struct EditorCase {
    const char* what;
    const char* script;
    bool read_only;
    bool saved;
    const char* failure;  // the run's failure; empty when none
    const char* note;     // in the transcript
};

class EditorPointTest : public ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorPointTest, TheScriptSavesOrClosesTheEditor) {
    const EditorCase& c = GetParam();
    ua::ScriptAgent agent = ua::ScriptAgent::FromText(c.script, "e.key");
    ua::ScopedAgent scoped(agent);
    ua::EditorView view;
    view.title = "iXBRL Editor";
    view.document = "/x/comp.html";
    view.read_only = c.read_only;
    // ShowEditor puts the view to the scoped agent and returns true only when the script saved, so
    // each way of closing gives false, whether or not the run failed.
    EXPECT_EQ(ua::ShowEditor(view), c.saved);
    EXPECT_EQ(agent.Failure().has_value() ? agent.Failure()->Message() : "", c.failure);
    const std::string t = agent.transcript().Text();
    // The opening of the editor is noted in every row, including those where the script has ended
    // or its next line is for something else.
    EXPECT_NE(t.find(std::string("editor \"iXBRL Editor\" on /x/comp.html") + (c.read_only ? " (read only)" : "")),
              std::string::npos)
        << t;
    EXPECT_NE(t.find(c.note), std::string::npos) << t;
}

// Only the save on a read-only document is a failure, reported at e.key:1. An ended script or an
// unrelated line such as "ok" closes the editor quietly, and that line stays next in the script,
// as the note's "next is e.key:1" shows. "cancel" works like "editor close".
INSTANTIATE_TEST_SUITE_P(
    Lines, EditorPointTest,
    ::testing::Values(
        EditorCase{"save", "editor save\n", false, true, "", "editor \"iXBRL Editor\": saved"},
        EditorCase{"close", "editor close\n", false, false, "", "closed without saving"},
        EditorCase{"cancel closes", "cancel\n", false, false, "", "closed without saving"},
        EditorCase{"script ended", "", false, false, "", "script ended: editor \"iXBRL Editor\" closed without saving"},
        EditorCase{"read only closes", "editor close\n", true, false, "", "closed without saving"},
        EditorCase{"read only refuses a save", "editor save\n", true, false,
                   "e.key:1: editor \"iXBRL Editor\" is read only: nothing can be saved", "closed without saving"},
        EditorCase{"another line is kept for what comes next", "ok\n", false, false, "",
                   "script has nothing for editor \"iXBRL Editor\" (next is e.key:1): closed without saving"}),
    [](const ::testing::TestParamInfo<EditorCase>& info) {
        // Test names may not hold spaces, so only letters and digits are kept: "script ended"
        // becomes "scriptended". Two rows whose descriptions differ only in spacing or punctuation
        // would therefore clash.
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

// With no script to consult, closing the editor is recorded as an error of the run, whereas a
// script that has merely ended closes it with no failure.
TEST(EditorPointUnattendedTest, NobodyThereClosesItAsAnErrorOfTheRun) {
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    ua::EditorView view;
    view.title = "iXBRL Editor";
    view.document = "c.html";
    EXPECT_FALSE(ua::ShowEditor(view));
    // The size is asserted first, as the next line would otherwise index an empty list.
    ASSERT_EQ(agent.RunErrors().size(), 1u);
    EXPECT_EQ(agent.RunErrors()[0], "editor \"iXBRL Editor\" opened in an unattended run: closed without saving");
}

}  // namespace
