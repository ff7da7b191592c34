// `ctax run --script` through the navigation: a page opened by its id, and the Autopilot from its menu command to
// its continue screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ctax_runner.h"

namespace fs = std::filesystem;

namespace {

using namespace ctaxtest;

class NavigationRunTest : public DataFolderTest {
protected:
    std::string RunScript(const std::string& client, const std::string& keys, int* code) {
        const fs::path script = Write("nav.key", keys);
        const fs::path transcript = dir_.string() + "_nav_transcript.txt";
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(script) + " --transcript " +
                              Q(transcript));
        *code = r.code;
        std::ifstream in(transcript);
        std::stringstream s;
        s << in.rdbuf();
        fs::remove(script);
        fs::remove(transcript);
        return s.str();
    }
};

TEST_F(NavigationRunTest, APageOpensByItsIdAndTheAutopilotLeadsToItsContinueScreen) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Demo()).code, 0);
    int code = -1;
    const std::string t = RunScript("ACME01",
                                    "page 1\nexpect form Company Information\ncancel\n"
                                    "menu 19030\nexpect form Company Information\nok\n"
                                    "expect form Continue with Autopilot?\nok\nanswer yes\nleave\n",
                                    &code);
    EXPECT_EQ(code, 0) << t;
    // Company information twice, then a status line for each unbuilt main page (2 to 18), then the continue screen.
    const size_t continueAt = t.find("Continue with Autopilot?");
    ASSERT_NE(continueAt, std::string::npos) << t;
    size_t count = 0;
    for (size_t at = t.find("This function is not available in this version."); at != std::string::npos && at < continueAt;
         at = t.find("This function is not available in this version.", at + 1))
        ++count;
    // Pages 2-8, 9, 63, 10-13, 17, 18: fifteen pages of the main return whose screens are not built.
    EXPECT_EQ(count, 15u) << t;
    EXPECT_NE(t.find("Are you sure you want to quit the CTSA Autopilot"), std::string::npos) << t;
    // The Autopilot ended at the question: no supplementary page opened after it.
    EXPECT_EQ(t.find("This function is not available in this version.", continueAt), std::string::npos) << t;
}

TEST_F(NavigationRunTest, PagesOutsideTheRangeStopTheScript) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Demo()).code, 0);
    for (const char* page : {"0", "100"}) {
        int code = -1;
        const std::string t = RunScript("ACME01", std::string("page ") + page + "\n", &code);
        EXPECT_NE(t.find(std::string("page ") + page + " could not be opened"), std::string::npos) << t;
    }
}

}  // namespace
