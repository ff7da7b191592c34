// A data folder shared with a group serves every member of it: an owner and a member, each with a private group of
// their own, run every command after the other and none is refused by what the other made; everything the commands
// make takes the folder's group. And no file the commands write is reached through a link planted in the folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

bool Mentions(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// What a command run as a practitioner's user answers (ctax ARGS, the data folder's path in them).
using RunCtax = std::function<Result(const std::vector<std::string>&)>;

// A file outside the data folder that links planted in it point at, as it was: its bytes and its mode.
struct OutsideFile {
    fs::path path;
    std::string bytes;
    fs::perms mode;
    static OutsideFile Of(const fs::path& p) { return {p, Slurp(p), fs::symlink_status(p).permissions()}; }
    bool Untouched() const {
        std::error_code ec;
        return fs::is_regular_file(fs::symlink_status(path, ec)) && Slurp(path) == bytes &&
               fs::symlink_status(path, ec).permissions() == mode;
    }
};

// Links planted in the places of the files BRIDGE02's electronic return, a transmission and the folder's checks write
// (each made by `plant`, pointing at `outside`): each written name is refused naming its link, the command fails,
// and `outside` keeps its bytes and mode. The return's temporary files are made afresh under names of their own: a
// link at the name they once had is never opened, and the return is made whole beside it.
void ExpectNoWriteThroughAPlantedLink(const fs::path& dir, const OutsideFile& outside,
                                      const std::function<void(const fs::path& target, const fs::path& place)>& plant,
                                      const RunCtax& run) {
    const std::string d = dir.string();
    const std::vector<std::string> filed = {"run", d, "--client", "BRIDGE02", "--event", "1005", "--overwrite"};
    const fs::path irmark = dir / "Internet" / "IRmarks" / "CT2_45291_1.txt";
    const fs::path submission = dir / "Internet" / "Submissions" / "CT2_45291.sub";
    const fs::path trackedXml = dir / "Tracked" / "CT600_CT2_45291_1.xml";
    const fs::path trackedHtml = dir / "Tracked" / "CT600_CT2_45291_1.html";
    const fs::path message = dir / "Internet" / "CT2_45291" / "CT2_45291.xml";
    // The return made once without a link: its folders are there, made by the user who runs the commands.
    const Result first = run(filed);
    ASSERT_EQ(first.code, 0) << first.err;
    {
        const std::vector<fs::path> temporaries = {irmark.string() + ".part", submission.string() + ".part",
                                                   trackedXml.string() + ".part", trackedHtml.string() + ".part"};
        for (const fs::path& place : temporaries) {
            fs::create_directories(place.parent_path());
            plant(outside.path, place);
        }
        const Result r = run(filed);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(outside.Untouched()) << r.err;
        for (const fs::path& made : {irmark, submission, trackedXml, trackedHtml, message})
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made))) << made;
        EXPECT_TRUE(Mentions(Slurp(submission), "<IRmark")) << "the whole submission is kept in its place";
        for (const fs::path& place : temporaries) {
            EXPECT_TRUE(fs::is_symlink(place)) << place << ": left for the person to see";
            fs::remove(place);
        }
    }
    struct Case {
        fs::path place;
        std::vector<std::string> command;
    };
    const std::vector<Case> cases = {
        {irmark, filed},
        {submission, filed},
        {trackedXml, filed},
        {trackedHtml, filed},
        {dir / "Tracked" / "tracked.log", filed},
        {dir / "ClientAccountPostings.dat", filed},
        {dir / "Transmission.log", {"run", d, "--client", "BRIDGE02", "--event", "1006"}},
        {dir / ".ctax-checked", {"compute", d, "--client", "ACME01"}},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove(c.place, ec);  // what an earlier case made there
        fs::create_directories(c.place.parent_path());
        plant(outside.path, c.place);
        const Result r = run(c.command);
        EXPECT_NE(r.code, 0) << c.place << "\n" << r.err;
        EXPECT_TRUE(Mentions(r.err, c.place.string()) && Mentions(r.err, "is a link")) << c.place << "\n" << r.err;
        EXPECT_TRUE(outside.Untouched()) << c.place << "\n" << r.err;
        EXPECT_TRUE(fs::is_symlink(c.place)) << c.place << ": left for the person to see";
        fs::remove(c.place);
    }
    // The folder of the checks' record, pointed at a folder outside: every compute and report stops naming it.
    const fs::path parts = dir / ".ctax-checked.d";
    const fs::path elsewhere = outside.path.parent_path() / "checked-elsewhere";
    fs::create_directories(elsewhere);
    fs::remove_all(parts);
    plant(elsewhere, parts);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"compute", d, "--client", "ACME01"},
          std::vector<std::string>{"report", d, "--client", "ACME01", "--row", "10"}}) {
        const Result r = run(command);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_TRUE(Mentions(r.err, parts.string() + " is a link")) << r.err;
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
    fs::remove(parts);
    const Result again = run(filed);
    EXPECT_EQ(again.code, 0) << "with the links gone the return is made\n" << again.err;
    EXPECT_TRUE(outside.Untouched());
}

// Every path under `dir` (folders too) whose group is not `group`, or that is a file the group may not read and
// write, one a line.
std::string NotTheGroups(const fs::path& dir, gid_t group) {
    std::string wrong;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        const std::string below = fs::relative(e.path(), dir).string();
        if (st.st_gid != group) wrong += below + ": group " + std::to_string(st.st_gid) + "\n";
        if (S_ISREG(st.st_mode) && (st.st_mode & 0060) != 0060) wrong += below + ": not the group's\n";
        if (S_ISDIR(st.st_mode) && ((st.st_mode & S_ISGID) == 0 || (st.st_mode & 0070) != 0070))
            wrong += below + ": not the group's folder, or passes no group on\n";
    }
    return wrong;
}

// A practice's data folder shared with a group, as the README says: its owner and a member of its group, each with a
// private group of their own, their configuration in a home of their own, all where both users reach it.
class SharedFolderRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "runs commands as two other users, which only the superuser can";
        base_ = TempFolderEveryoneReaches() / ("ctax_shared_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_);
        fs::permissions(base_, fs::perms(01777));
        owner_.home = (base_ / "owner").string();
        member_.home = (base_ / "member").string();
        for (const RunAsUser* u : {&owner_, &member_}) {
            fs::create_directories(u->home);
            ASSERT_EQ(::chown(u->home.c_str(), u->uid, u->gid), 0);
        }
        dir_ = base_ / "practice";
        demo_ = base_ / "practice.json";
        fs::copy_file(std::string(CTAX_SOURCE_DIR) + "/data/demo/practice.json", demo_);
        fs::permissions(demo_, fs::perms(0644));
        // The folder is made by the caller and handed to the owner: `init` installs the form layouts from the sources
        // of the build, which a clone may keep where only its own user enters.
        Result r = Ctax("init " + Q(dir_));
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(std::system(("chown -R " + std::to_string(owner_.uid) + ":" + std::to_string(owner_.gid) + " " +
                               Q(dir_))
                                  .c_str()),
                  0);
        r = CtaxAsUser(owner_, {"import", dir_.string(), demo_.string()});
        ASSERT_EQ(r.code, 0) << r.err;
        // The owner shares the folder as the README says: the setting, then the group given the folder once.
        std::string ini = Slurp(dir_ / "KQ.INI");
        ini.insert(ini.find("[PRACTICE]\n") + 11, "SHAREWITHGROUP=1\n");
        std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << ini;
        ASSERT_EQ(std::system(("chgrp -R " + std::to_string(kGroup) + " " + Q(dir_) + " && chmod -R g+rwX " + Q(dir_) +
                               " && find " + Q(dir_) + " -type d -exec chmod g+s {} +")
                                  .c_str()),
                  0);
    }
    void TearDown() override {
        std::error_code ec;
        if (!base_.empty()) fs::remove_all(base_, ec);
    }

    // A file both users may read, beside the folder.
    fs::path Readable(const std::string& name, const std::string& text) {
        const fs::path file = base_ / name;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        fs::permissions(file, fs::perms(0644));
        return file;
    }

    // Runs `command` as the member, then as the owner: each succeeds, and no permission is refused.
    void EachAfterTheOther(const std::vector<std::string>& command, const std::string& input = {}) {
        std::string said;
        for (const std::string& a : command) said += a + " ";
        for (const RunAsUser* u : {&member_, &owner_}) {
            const Result run = CtaxAsUser(*u, command, input);
            EXPECT_EQ(run.code, 0) << (u == &owner_ ? "owner: " : "member: ") << said << "\n" << run.err;
            EXPECT_FALSE(Mentions(run.err, "Permission denied")) << said << run.err;
        }
    }

    static constexpr gid_t kGroup = 46100;
    RunAsUser owner_{46001, 46001, {46001, kGroup}, ""};
    RunAsUser member_{46002, 46002, {46002, kGroup}, ""};
    fs::path base_, dir_, demo_;
};

TEST_F(SharedFolderRunTest, AnOwnerAndAMemberOfItsGroupEachRunEveryCommandAfterTheOther) {
    const fs::path letter = Readable("letter.pdf",
                                     "%PDF-1.4\n1 0 obj\n<< >>\nendobj\nxref\n0 2\n0000000000 65535 f \n0000000009 "
                                     "00000 n \ntrailer\n<< /Size 2 >>\nstartxref\n27\n%%EOF\n");
    const std::string d = dir_.string();
    const std::vector<std::vector<std::string>> commands = {
        {"clients", d},
        {"compute", d, "--client", "ACME01"},
        {"report", d, "--client", "ACME01", "--row", "10"},
        {"report", d, "--client", "BRIDGE02", "--row", "0"},
        {"run", d, "--client", "ACME01", "--event", "1001"},
        {"mine", d, "--client", "ACME01"},
        {"docs", "add", d, "--client", "ACME01", "--template", "0x41470001", "--category", "5", letter.string()},
        {"docs", "list", d},
        {"import", d, demo_.string()},
        {"compute", d, "--client", "LONG03"},
    };
    for (const auto& command : commands) EachAfterTheOther(command);
    EXPECT_EQ(NotTheGroups(dir_, kGroup), "");
}

// The agent's gateway credentials, a return, a folder of printed reports and Edit > Bring Forward are the group's
// whoever made them first: each member stores the credentials and files the return after the other, prints into the
// folder the other made, and brings the period forward again after the other did.
TEST_F(SharedFolderRunTest, CredentialsReturnsPrintsAndBringForwardServeEveryMember) {
    const std::string d = dir_.string();
    std::string ini = Slurp(dir_ / "KQ.INI");
    ini.insert(ini.find("[CTAX]\n") + 7, "GATEWAYTEST=1\n");
    std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << ini;
    const std::string agent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";
    const fs::path password = Readable("password.txt", "Shared-Demo-5521\n");
    for (const RunAsUser* u : {&owner_, &member_}) {
        const RunAsUser* other = u == &owner_ ? &member_ : &owner_;
        Result r = CtaxAsUser(*u, {"credentials", "set", d, "--agent", agent, "--user", "DEMOAGENT"}, password.string());
        EXPECT_EQ(r.code, 0) << r.err;
        r = CtaxAsUser(*other, {"credentials", "show", d, "--agent", agent});
        EXPECT_EQ(r.code, 0) << r.err;
        r = CtaxAsUser(*other, {"run", d, "--client", "ACME01", "--event", "1005", "--overwrite"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(Mentions(r.err, "no gateway credentials")) << r.err;
    }
    EXPECT_TRUE(fs::is_regular_file(dir_ / "Internet" / "CT1_45382" / "CT1_45382.xml"));

    // A folder of printed reports inside the data folder, made by the owner's print: the member prints into it.
    const std::string printed = (dir_ / "printed").string();
    for (const RunAsUser* u : {&owner_, &member_}) {
        const Result r = CtaxAsUser(*u, {"report", d, "--client", "ACME01", "--row", "10", "--out", printed});
        EXPECT_EQ(r.code, 0) << (u == &owner_ ? "owner: " : "member: ") << r.err;
    }

    // Edit > Bring Forward by the owner, then again by the member (who answers the question of a second run), then
    // by the owner again: the record files the first run makes are the group's, and so is what their use leaves.
    const fs::path first = Readable("bf.key", "menu 11848\nanswer Yes\npush Close\nleave\n");
    const fs::path again = Readable("bf2.key", "menu 11848\nanswer Yes\nanswer Yes\npush Close\nleave\n");
    const std::vector<std::string> run = {"run", d, "--client", "SMALL04", "--period", "2022-12-31", "--script"};
    auto with = [&run](const fs::path& script) {
        std::vector<std::string> command = run;
        command.push_back(script.string());
        return command;
    };
    // (The period before is computed first: what it carries forward is then known.)
    Result r = CtaxAsUser(owner_, {"compute", d, "--client", "SMALL04", "--period", "2021-12-31"});
    EXPECT_EQ(r.code, 0) << r.err;
    r = CtaxAsUser(owner_, with(first));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "bogrpre2.kql"));
    r = CtaxAsUser(member_, with(again));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(Mentions(r.err, "Permission denied")) << r.err;
    r = CtaxAsUser(owner_, with(again));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(Mentions(r.err, "read-only")) << r.err;
    EXPECT_FALSE(Mentions(r.err, "did not close them")) << r.err;
    EachAfterTheOther({"compute", d, "--client", "SMALL04", "--period", "2022-12-31"});
    EXPECT_EQ(NotTheGroups(dir_, kGroup), "");
}

// The owner's commands run under a umask that keeps everything from the group (077), as a practitioner's login may:
// what they make in the shared folder (its locks and their folder, a record file init makes again, a save's journal,
// a bring forward's record files, a report, a mine's workers' files) is the group's, made so from the start rather
// than opened to the group afterwards; the member then computes and prints from them without a refusal.
TEST_F(SharedFolderRunTest, WhatTheOwnerMakesUnderAPrivateUmaskIsTheGroups) {
    const std::string d = dir_.string();
    // init installs the form layouts from the build's sources, which a clone may keep where the owner cannot enter.
    const bool initialised = EveryoneReaches(fs::path(CTAX_SOURCE_DIR) / "data" / "layouts");
    fs::remove_all(dir_ / "locks");
    if (initialised) fs::remove(dir_ / "dvar0503.kql");  // made again by init
    const fs::path losses = Readable("losses.key", "menu 40007\nset Loss brought back from a later period = 1,000\nok\n");
    const fs::path broughtForward = Readable("bf.key", "menu 11848\nanswer Yes\npush Close\nleave\n");
    std::vector<std::vector<std::string>> commands = {
        {"compute", d, "--client", "SMALL04", "--period", "2021-12-31"},
        {"run", d, "--client", "ACME01", "--script", losses.string()},
        {"run", d, "--client", "SMALL04", "--period", "2022-12-31", "--script", broughtForward.string()},
        {"report", d, "--client", "ACME01", "--row", "10"},
        {"mine", d, "--jobs", "2"},
    };
    if (initialised) commands.insert(commands.begin(), {"init", d});
    const mode_t before = ::umask(077);
    for (const std::vector<std::string>& command : commands) {
        std::string said;
        for (const std::string& a : command) said += a + " ";
        const Result r = CtaxAsUser(owner_, command);
        EXPECT_EQ(r.code, 0) << said << "\n" << r.err;
        EXPECT_EQ(NotTheGroups(dir_, kGroup), "") << "after the owner's " << said;
    }
    ::umask(before);
    if (initialised) EXPECT_TRUE(fs::is_regular_file(dir_ / "dvar0503.kql"));
    EachAfterTheOther({"compute", d, "--client", "ACME01"});
    EachAfterTheOther({"report", d, "--client", "SMALL04", "--period", "2022-12-31", "--row", "10"});
}

// A member plants links in the shared folder pointing at a file in the owner's private home, which the member cannot
// read: the owner's return, transmission and computation write nothing through them, and name each.
TEST_F(SharedFolderRunTest, TheOwnersCommandsWriteNothingThroughALinkAMemberPlanted) {
    std::string ini = Slurp(dir_ / "KQ.INI");
    ini.insert(ini.find("[CTAX]\n") + 7, "GATEWAYTEST=1\n");
    std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << ini;
    const fs::path password = Readable("password.txt", "Shared-Demo-5521\n");
    const Result set = CtaxAsUser(owner_, {"credentials", "set", dir_.string(), "--agent",
                                           "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3", "--user", "DEMOAGENT"},
                                  password.string());
    ASSERT_EQ(set.code, 0) << set.err;
    const fs::path home = owner_.home;
    fs::permissions(home, fs::perms(0700));
    const fs::path diary = home / "diary.txt";
    std::ofstream(diary) << "the owner's own\n";
    fs::permissions(diary, fs::perms(0600));
    ASSERT_EQ(::chown(diary.c_str(), owner_.uid, owner_.gid), 0);
    const OutsideFile outside = OutsideFile::Of(diary);
    const auto plantAsMember = [this](const fs::path& target, const fs::path& place) {
        fs::create_symlink(target, place);
        ASSERT_EQ(::lchown(place.c_str(), member_.uid, member_.gid), 0);
    };
    ExpectNoWriteThroughAPlantedLink(dir_, outside, plantAsMember, [this](const std::vector<std::string>& args) {
        return CtaxAsUser(owner_, args);
    });
}
}  // namespace

namespace {

using namespace ctaxtest;

class PlantedLinkRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        elsewhere_ = dir_.string() + "_elsewhere";
        written_.push_back(elsewhere_);
        fs::create_directories(elsewhere_);
    }
    fs::path elsewhere_;
};

// A link planted where a command writes (the log, the import's look-up file, a return's folder) is not followed:
// what it points at is left as it was, and the command either writes nothing there or says why it stopped.
TEST_F(PlantedLinkRunTest, NoFileTheCommandsWriteIsReachedThroughALink) {
    // The log: a command that logs an error appends nothing to a private file elsewhere.
    const fs::path diary = elsewhere_ / "diary.txt";
    std::ofstream(diary) << "private\n";
    fs::remove(dir_ / "ctax.log");
    fs::create_symlink(diary, dir_ / "ctax.log");
    // (A report whose folder is a file fails, and logs why.)
    fs::remove_all(dir_ / "Reports");
    std::ofstream(dir_ / "Reports") << "not a folder\n";
    const Result logged = Ctax("report " + Q(dir_) + " --client ACME01 --row 10");
    EXPECT_EQ(logged.code, 1);
    EXPECT_EQ(Slurp(diary), "private\n") << logged.err;
    EXPECT_TRUE(Mentions(logged.err, "ctax.log could not be written")) << logged.err;
    fs::remove(dir_ / "ctax.log");
    fs::remove(dir_ / "Reports");

    // The import's look-up file linked to another folder's: the import stops naming it and the other is untouched.
    const fs::path other = elsewhere_ / "ctaxkeys.kql";
    fs::copy_file(dir_ / "ctaxkeys.kql", other);
    const std::string otherBytes = Slurp(other);
    fs::remove(dir_ / "ctaxkeys.kql");
    fs::create_symlink(other, dir_ / "ctaxkeys.kql");
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Demo()));
    EXPECT_NE(imported.code, 0);
    EXPECT_TRUE(Mentions(imported.err, "ctaxkeys.kql")) << imported.err;
    EXPECT_EQ(Slurp(other), otherBytes);
    fs::remove(dir_ / "ctaxkeys.kql");
    const Result rebuilt = Ctax("import " + Q(dir_) + " " + Q(Demo()));
    EXPECT_EQ(rebuilt.code, 0) << rebuilt.err;  // and, the link gone, the next import builds the file anew

    // A return's folder linked to a folder elsewhere: the return is not written there, and the run says why.
    const fs::path returns = elsewhere_ / "returns";
    fs::create_directories(returns);
    fs::create_directories(dir_ / "Internet");
    fs::create_symlink(returns, dir_ / "Internet" / "CT1_45382");
    const std::string config = dir_.string() + "_config";
    written_.push_back(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const Result set = Ctax("credentials set " + Q(dir_) + " --agent 8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3 --user "
                            "DEMOAGENT <" + Q(Write("password.txt", "Linked-Test-4410\n")));
    const Result filed = Ctax("run " + Q(dir_) + " --client ACME01 --event 1005 --ctap 1 --overwrite");
    ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_NE(filed.code, 0);
    EXPECT_TRUE(Mentions(filed.err, "CT1_45382 is a link")) << filed.err;
    EXPECT_TRUE(fs::is_empty(returns));
}

}  // namespace

namespace {

// A damaged look-up file of the import is named, with what removing it does: the next import builds it anew.
TEST_F(PlantedLinkRunTest, ADamagedLookUpFileIsNamedWithHowToRebuildIt) {
    const fs::path keys = dir_ / "ctaxkeys.kql";
    std::ofstream(keys, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    const Result refused = Ctax("import " + Q(dir_) + " " + Q(Demo()));
    EXPECT_NE(refused.code, 0);
    EXPECT_TRUE(Mentions(refused.err, keys.string() + " cannot be read")) << refused.err;
    EXPECT_TRUE(Mentions(refused.err, "remove it and import again")) << refused.err;
    fs::remove(keys);
    const Result again = Ctax("import " + Q(dir_) + " " + Q(Demo()));
    EXPECT_EQ(again.code, 0) << again.err;
}

}  // namespace

namespace {

// A link planted in the place of a folder the commands write into sends nothing out of the data folder: the command
// stops naming the link, and the folder it points at is left empty.
TEST_F(PlantedLinkRunTest, NoFolderTheCommandsWriteIntoIsReachedThroughALink) {
    const std::string d = Q(dir_);
    const std::string agent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";
    const std::string config = dir_.string() + "_config";
    written_.push_back(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const fs::path password = Write("password.txt", "Linked-Test-4410\n");
    const fs::path letter = Write("letter.pdf", "%PDF-1.4\n%%EOF\n");
    struct Case {
        const char* folder;
        std::string command;
    };
    const Case cases[] = {
        {"Reports", "report " + d + " --client ACME01 --row 10"},
        {"locks", "compute " + d + " --client ACME01"},
        {"Internet/IRmarks", "run " + d + " --client ACME01 --event 1005 --overwrite"},
        {"Internet/Submissions", "run " + d + " --client ACME01 --event 1005 --overwrite"},
        {"Tracked", "run " + d + " --client ACME01 --event 1005 --overwrite"},
        {"Documents", "docs add " + d + " --client ACME01 --template 0x41470001 --category 5 " + Q(letter)},
        {"Documents/byclient", "docs add " + d + " --client ACME01 --template 0x41470001 --category 5 " + Q(letter)},
        {"Credentials", "credentials set " + d + " --agent " + agent + " --user DEMOAGENT <" + Q(password)},
    };
    // The return's own folders are there once a return was made.
    ASSERT_EQ(Ctax("credentials set " + d + " --agent " + agent + " --user DEMOAGENT <" + Q(password)).code, 0);
    for (const Case& c : cases) {
        const fs::path place = dir_ / c.folder;
        const fs::path target = elsewhere_ / fs::path(c.folder).filename();
        fs::create_directories(target);
        fs::create_directories(place.parent_path());
        const fs::path aside = place.string() + ".aside";
        if (fs::exists(place)) fs::rename(place, aside);
        fs::create_symlink(target, place);
        const Result r = Ctax(c.command);
        EXPECT_EQ(r.code, 1) << c.folder << ": " << r.err;
        EXPECT_TRUE(Mentions(r.err, place.string() + " is a link")) << c.folder << ": " << r.err;
        EXPECT_TRUE(fs::is_empty(target)) << c.folder;
        fs::remove(place);
        if (fs::exists(aside)) fs::rename(aside, place);
    }
    // A folder for the printed reports given inside the data folder through a link.
    const fs::path printed = elsewhere_ / "printed";
    fs::create_directories(printed);
    fs::create_symlink(printed, dir_ / "printed");
    const Result out = Ctax("report " + d + " --client ACME01 --row 10 --out " + Q(dir_ / "printed" / "acme"));
    EXPECT_EQ(out.code, 1) << out.err;
    EXPECT_TRUE(Mentions(out.err, (dir_ / "printed").string() + " is a link")) << out.err;
    EXPECT_TRUE(fs::is_empty(printed));
    ::unsetenv("XDG_CONFIG_HOME");
}

// Links planted at the names the electronic return, a transmission and the folder's checks write (and at the names
// of the return's temporary files) send nothing out of the folder: each written name is refused naming its link.
TEST_F(PlantedLinkRunTest, TheReturnTheTransmissionAndTheChecksWriteNothingThroughALink) {
    const std::string config = dir_.string() + "_config";
    written_.push_back(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const Result set = Ctax("credentials set " + Q(dir_) + " --agent 8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3 --user "
                            "DEMOAGENT <" + Q(Write("password.txt", "Linked-Test-4410\n")));
    ASSERT_EQ(set.code, 0) << set.err;
    const fs::path diary = elsewhere_ / "diary.txt";
    std::ofstream(diary) << "private\n";
    fs::permissions(diary, fs::perms(0640));
    ExpectNoWriteThroughAPlantedLink(
        dir_, OutsideFile::Of(diary), [](const fs::path& target, const fs::path& place) { fs::create_symlink(target, place); },
        [](const std::vector<std::string>& args) { return CtaxAs(false, args); });
    ::unsetenv("XDG_CONFIG_HOME");
}

// A link planted in the place of a save's journal, or of its temporary, pointing at a file or a folder: the next
// command names it as a link, says nothing of a save stopped or of figures to key again, and leaves it and what it
// points at as they are.
TEST_F(PlantedLinkRunTest, ALinkInThePlaceOfASavesJournalIsNamedAsOne) {
    const fs::path file = elsewhere_ / "journal.txt";
    std::ofstream(file) << "private\n";
    const fs::path folder = elsewhere_ / "journal";
    fs::create_directories(folder);
    std::ofstream(folder / "kept.txt") << "kept\n";
    for (const char* name : {".ctax-save.1.101", ".ctax-save.1.101.new"})
        for (const fs::path& target : {file, folder}) {
            const fs::path place = dir_ / name;
            fs::create_symlink(target, place);
            const Result r = Ctax("clients " + Q(dir_));
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_TRUE(Mentions(r.err, place.string() + " is a link, not a journal")) << name << ": " << r.err;
            EXPECT_FALSE(Mentions(r.err, "keyed again")) << name << ": " << r.err;
            EXPECT_FALSE(Mentions(r.err, "was stopped")) << name << ": " << r.err;
            EXPECT_TRUE(fs::is_symlink(place)) << name;
            EXPECT_EQ(Slurp(file), "private\n");
            EXPECT_EQ(Slurp(folder / "kept.txt"), "kept\n");
            fs::remove(place);
        }
}

// Links in the places of what a command reads of an earlier one are named as links, never believed: an import's
// journal, the marks of mine runs, the settings.
TEST_F(PlantedLinkRunTest, ALinkInThePlaceOfAJournalAMarkOrTheSettingsIsNamedAsOne) {
    const fs::path journal = elsewhere_ / "journal";
    fs::create_directories(journal);
    fs::create_symlink(journal, dir_ / ".ctax-journal");
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Demo()));
    EXPECT_EQ(imported.code, 1) << imported.err;
    EXPECT_TRUE(Mentions(imported.err, (dir_ / ".ctax-journal").string() + " is a link")) << imported.err;
    EXPECT_FALSE(Mentions(imported.err, "it has now been finished")) << imported.err;
    EXPECT_TRUE(fs::exists(journal));
    fs::remove(dir_ / ".ctax-journal");

    const fs::path mark = elsewhere_ / "mark";
    std::ofstream(mark) << "private\n";
    for (int i = 0; i < 3; ++i) fs::create_symlink(mark, dir_ / (".ctax-mine." + std::to_string(999990 + i)));
    const Result mined = Ctax("mine " + Q(dir_) + " --client ACME01");
    EXPECT_EQ(mined.code, 0) << mined.err;
    EXPECT_TRUE(Mentions(mined.err, (dir_ / ".ctax-mine.999990").string() + " is a link, not the mark")) << mined.err;
    EXPECT_FALSE(Mentions(mined.err, "was stopped before its end")) << mined.err;
    EXPECT_EQ(Slurp(mark), "private\n");
    for (int i = 0; i < 3; ++i) fs::remove(dir_ / (".ctax-mine." + std::to_string(999990 + i)));

    const fs::path settings = elsewhere_ / "settings.reg";
    fs::copy_file(dir_ / "settings.reg", settings);
    fs::remove(dir_ / "settings.reg");
    fs::create_symlink(settings, dir_ / "settings.reg");
    const Result listed = Ctax("clients " + Q(dir_));
    EXPECT_EQ(listed.code, 1) << listed.err;
    EXPECT_TRUE(Mentions(listed.err, "settings.reg: is a link")) << listed.err;
    EXPECT_FALSE(Mentions(listed.err, "damaged")) << listed.err;
}

}  // namespace

// Files a member plants in the shared folder at the names the owner's commands read back and act on (journals and
// their lists, marks, locks, indexes, the settings, the installed-file list): nothing reaches outside the folder, no
// command waits on one, and each is named and left.

namespace {

using namespace ctaxtest;

// How long any one command may take here: a command that waits on a planted file, or grows without end, is stopped
// at it and the test fails.
constexpr int kCommandSeconds = 120;

enum class Planted { Fifo, Folder, Socket };

const char* NameOf(Planted kind) {
    return kind == Planted::Fifo ? "FIFO" : kind == Planted::Folder ? "folder" : "socket";
}

// Whether what stands at `place` is still the kind planted there.
bool StillThere(const fs::path& place, Planted kind) {
    struct stat st {};
    if (::lstat(place.c_str(), &st) != 0) return false;
    return kind == Planted::Fifo ? S_ISFIFO(st.st_mode) : kind == Planted::Folder ? S_ISDIR(st.st_mode) : S_ISSOCK(st.st_mode);
}

class PlantedFileRunTest : public SharedFolderRunTest {
protected:
    void SetUp() override {
        SharedFolderRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The owner's private files: a folder only the owner enters, a diary and a practice's record file in it.
        home_ = base_ / "private";
        fs::create_directories(home_);
        fs::permissions(home_, fs::perms(0700));
        ASSERT_EQ(::chown(home_.c_str(), owner_.uid, owner_.gid), 0);
        diary_ = home_ / "diary.txt";
        std::ofstream(diary_) << "the owner's own\n";
        fs::permissions(diary_, fs::perms(0600));
        ASSERT_EQ(::chown(diary_.c_str(), owner_.uid, owner_.gid), 0);
        privateRecord_ = home_ / "private.kql";
        MakeSqliteFile(privateRecord_);
        ASSERT_EQ(::chown(privateRecord_.c_str(), owner_.uid, owner_.gid), 0);
        diaryBytes_ = Slurp(diary_);
        recordBytes_ = Slurp(privateRecord_);
    }

    static void MakeSqliteFile(const fs::path& file) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT); INSERT INTO t VALUES(1, 'private');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    // The owner's files outside the folder as they were: neither changed nor replaced, and nothing new beside them.
    void ExpectOwnersFilesUntouched(const std::string& what) {
        EXPECT_EQ(Slurp(diary_), diaryBytes_) << what;
        EXPECT_EQ(Slurp(privateRecord_), recordBytes_) << what;
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(home_)) names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"diary.txt", "private.kql"})) << what;
    }

    // Plants `kind` at `place` as the member would (its folders made first).
    void Plant(const fs::path& place, Planted kind) {
        fs::create_directories(place.parent_path());
        if (kind == Planted::Fifo) {
            ASSERT_EQ(::mkfifo(place.c_str(), 0660), 0) << place;
        } else if (kind == Planted::Folder) {
            fs::create_directory(place);
        } else {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(s, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(place.string().size(), sizeof address.sun_path) << place;
            std::strncpy(address.sun_path, place.c_str(), sizeof address.sun_path - 1);
            ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << place;
            ::close(s);
        }
        ASSERT_EQ(::lchown(place.c_str(), member_.uid, member_.gid), 0);
    }

    // Writes `text` at `place` as the member would: the member's file, the group's to read and write.
    void WriteAsMember(const fs::path& place, const std::string& text) {
        fs::create_directories(place.parent_path());
        std::ofstream(place, std::ios::binary | std::ios::trunc) << text;
        ASSERT_EQ(::chown(place.c_str(), member_.uid, kGroup), 0);
        fs::permissions(place, fs::perms(0660));
    }

    Result Owner(const std::vector<std::string>& command) { return CtaxAsUser(owner_, command, {}, kCommandSeconds); }

    void SetSetting(const char* section, const std::string& line) {
        std::string ini = Slurp(dir_ / "KQ.INI");
        const std::string head = std::string("[") + section + "]\n";
        ini.insert(ini.find(head) + head.size(), line + "\n");
        std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << ini;
    }

    fs::path home_, diary_, privateRecord_;
    std::string diaryBytes_, recordBytes_;
};

// The bytes of a save's journal as a commit writes it: its entries (a record file's path, then its changes), the end
// mark and the sum of what comes before it. `lengths` overrides the length written before an entry's path.
std::string SaveJournal(const std::vector<std::pair<std::string, std::string>>& entries,
                        std::uint64_t pathLength = 0) {
    const auto u64 = [](std::uint64_t v) {
        std::string out;
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return out;
    };
    std::string body = "CTAX-WRITE-JOURNAL 1\n";
    for (const auto& [path, changes] : entries)
        body += u64(pathLength != 0 ? pathLength : path.size()) + path + u64(changes.size()) + changes;
    body += "END\n";
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : body) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return body + u64(h);
}

// A FIFO, a folder and a socket at each name a command reads back and acts on: the owner's command ends (it waits on
// none), names what it found where it is not left to guess, leaves it there, and the owner's private files are as
// they were.
TEST_F(PlantedFileRunTest, NoCommandWaitsOnAFifoAFolderOrASocketPlantedAtANameItReads) {
    const std::string d = dir_.string();
    const std::string agent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";
    SetSetting("CTAX", "GATEWAYTEST=1");
    const fs::path password = Readable("password.txt", "Shared-Demo-5521\n");
    ASSERT_EQ(CtaxAsUser(owner_, {"credentials", "set", d, "--agent", agent, "--user", "DEMOAGENT"}, password.string(),
                         kCommandSeconds)
                  .code,
              0);
    const std::vector<std::string> filed = {"run", d, "--client", "ACME01", "--event", "1005", "--overwrite"};
    const std::vector<std::string> clients = {"clients", d};
    const std::vector<std::string> compute = {"compute", d, "--client", "ACME01"};
    Result r = Owner(filed);
    ASSERT_EQ(r.code, 0) << r.err;
    r = Owner(compute);
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path letter = Readable("letter.pdf", "%PDF-1.4\n%%EOF\n");
    r = Owner({"docs", "add", d, "--client", "ACME01", "--template", "0x41470001", "--category", "5", letter.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // A part of the record of the files found whole, as the commands name it.
    fs::path part;
    for (const auto& e : fs::directory_iterator(dir_ / ".ctax-checked.d")) part = e.path();
    ASSERT_FALSE(part.empty());

    struct Case {
        std::string name;                  // below the data folder
        std::vector<std::string> command;  // the owner's command that reads it
        bool named = true;                 // the command names it (else it has no need of it)
        std::string beside = {};           // a file planted with it (a journal beside a lock)
        std::string setting = {};          // a line put in KQ.INI's [CTAX] section for the case
    };
    const std::vector<Case> cases = {
        {".ctax-save.1.101", clients},
        {".ctax-save.1.101.new", clients},
        {".ctax-bring-forward.1.101", clients},
        {".ctax-journal/files", clients},
        {".ctax-journal/written", clients},
        {".ctax-journal/demo-accounts", clients},
        {"locks/1-101.lock", clients, true, ".ctax-save.1.101"},
        {".ctax-client.999999", clients},
        {".ctax-checked", compute},
        {fs::relative(part, dir_).string(), compute, false},
        {"KQ.INI", clients},
        {"installed-files.lst", clients},
        {"layouts/28.layout", clients},
        {"Documents/index.txt", {"docs", "list", d}},
        {"Credentials/" + agent + ".cred", {"credentials", "show", d, "--agent", agent}},
        {"Transmission.log", {"run", d, "--client", "BRIDGE02", "--event", "1006"}},
        // The return for filing lists its tracked copy, reads its IRmark kept from before and the practice
        // manager's jobs of the client.
        {"Tracked/tracked.log", filed},
        {"Internet/IRmarks/CT1_45382_1.txt", filed},
        {"PracticeManager/jobs.txt", filed},
        {"ctaxtrace.log", compute, true, {}, "LOGGING=1"},
    };
    const std::string ini = Slurp(dir_ / "KQ.INI");
    for (const Case& c : cases)
        for (const Planted kind : {Planted::Fifo, Planted::Folder, Planted::Socket}) {
            const fs::path place = dir_ / c.name;
            const std::string what = c.name + " (a " + NameOf(kind) + ")";
            const fs::path aside = place.string() + ".aside";
            if (fs::exists(fs::symlink_status(place))) fs::rename(place, aside);
            if (!c.setting.empty()) SetSetting("CTAX", c.setting);
            if (!c.beside.empty()) WriteAsMember(dir_ / c.beside, "not a journal\n");
            ASSERT_NO_FATAL_FAILURE(Plant(place, kind));
            r = Owner(c.command);
            EXPECT_NE(r.code, kTimedOut) << what << "\n" << r.err;
            if (c.named) EXPECT_TRUE(Mentions(r.err, place.string())) << what << "\n" << r.err;
            EXPECT_FALSE(Mentions(r.err, "keyed again")) << what << "\n" << r.err;
            EXPECT_FALSE(Mentions(r.err, "has now been finished")) << what << "\n" << r.err;
            EXPECT_TRUE(StillThere(place, kind)) << what << ": left for the person to see";
            ExpectOwnersFilesUntouched(what);
            fs::remove_all(place);
            if (!c.beside.empty()) fs::remove(dir_ / c.beside);
            if (c.name.rfind(".ctax-journal/", 0) == 0) fs::remove_all(dir_ / ".ctax-journal");
            if (fs::exists(fs::symlink_status(aside))) fs::rename(aside, place);
            std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << ini;
        }
    // Everything back in its place, the owner's commands run as before.
    r = Owner(filed);
    EXPECT_EQ(r.code, 0) << r.err;
}

// A FIFO or a folder a member planted at the name of a save's journal, or of its temporary, that the owner's save then
// meets: the save cannot write its journal, so nothing of it is kept, and it says so naming what stands there as no
// journal. It never says that the figures are kept aside for the next command (nothing is), nor waits on the FIFO;
// the next command names the planted file and goes on, and with it gone the same keying is stored. Edit > Losses on
// ACME01 (client 1, its one period 101) saves under .ctax-save.1.101; Edit > Bring Forward of SMALL04's year to
// 31 December 2022 (client 4, its second period 402) under .ctax-bring-forward.4.402.
TEST_F(PlantedFileRunTest, ASaveMeetingAFifoOrAFolderAtItsJournalsNameKeepsNothingAndSaysWhy) {
    const std::string d = dir_.string();
    Result r = Owner({"compute", d, "--client", "SMALL04", "--period", "2021-12-31"});
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path losses = Readable("losses.key", "menu 40007\nset Loss brought back from a later period = 1,000\nok\n");
    const fs::path lossesAsBefore =
        Readable("losses-before.key", "menu 40007\nexpect field Loss brought back from a later period = 0.00\ncancel\n");
    const fs::path broughtForward = Readable("bf.key", "menu 11848\nanswer Yes\npush Close\nleave\n");
    struct Case {
        std::string journal;  // below the data folder
        std::vector<std::string> save;
        std::vector<std::string> asBefore;  // a run that fails unless the save kept nothing
    };
    const std::vector<Case> cases = {
        {".ctax-save.1.101",
         {"run", d, "--client", "ACME01", "--script", losses.string()},
         {"run", d, "--client", "ACME01", "--script", lossesAsBefore.string()}},
        {".ctax-bring-forward.4.402",
         {"run", d, "--client", "SMALL04", "--period", "2022-12-31", "--script", broughtForward.string()},
         {}},
    };
    for (const Case& c : cases)
        for (const std::string& name : {c.journal, c.journal + ".new"})
            for (const Planted kind : {Planted::Fifo, Planted::Folder}) {
                const fs::path place = dir_ / name;
                const std::string what = name + " (a " + NameOf(kind) + ")";
                ASSERT_NO_FATAL_FAILURE(Plant(place, kind));
                r = Owner(c.save);
                EXPECT_NE(r.code, kTimedOut) << what << "\n" << r.err;
                EXPECT_EQ(r.code, 1) << what << "\n" << r.err;
                EXPECT_TRUE(Mentions(r.err, place.string() + " is a " + NameOf(kind))) << what << "\n" << r.err;
                EXPECT_TRUE(Mentions(r.err, "not a journal this program wrote")) << what << "\n" << r.err;
                for (const char* untrue : {"kept aside", "kept whole in its journal", "stores the rest",
                                           "keyed again", "stored whole"})
                    EXPECT_FALSE(Mentions(r.err, untrue)) << what << ": " << untrue << "\n" << r.err;
                EXPECT_TRUE(StillThere(place, kind)) << what << ": left for the person to see";
                if (!c.asBefore.empty()) {
                    const Result before = Owner(c.asBefore);
                    EXPECT_EQ(before.code, 0) << what << ": nothing of the save is kept\n" << before.err;
                }
                // The next command names it and goes on.
                const Result next = Owner({"clients", d});
                EXPECT_EQ(next.code, 0) << what << "\n" << next.err;
                EXPECT_TRUE(Mentions(next.err, place.string())) << what << "\n" << next.err;
                ExpectOwnersFilesUntouched(what);
                fs::remove_all(place);
            }
    // With the planted files gone, the same keyings are stored.
    for (const Case& c : cases) {
        r = Owner(c.save);
        EXPECT_EQ(r.code, 0) << r.err;
    }
}

// Journals and lists a member wrote by hand: a save's journal naming a record file outside the folder, a file through
// a link, an SQLite file of the folder that is no record file, or a length near 2^64; an import's list naming paths
// outside it or its copies through a link; demo accounts of a length near 2^64. Each is named and left, nothing of
// it is done, and no command runs without end.
TEST_F(PlantedFileRunTest, AJournalOrListNamingAPathOutsideTheFolderIsRefusedNamingIt) {
    const std::string d = dir_.string();
    const fs::path notes = dir_ / "notes.db";
    MakeSqliteFile(notes);
    ASSERT_EQ(::chown(notes.c_str(), member_.uid, member_.gid), 0);
    const std::string notesBytes = Slurp(notes);
    fs::create_directory_symlink(home_, dir_ / "linked");
    ASSERT_EQ(::lchown((dir_ / "linked").c_str(), member_.uid, member_.gid), 0);
    const std::string changes = "changes a member wrote";
    const fs::path journal = dir_ / ".ctax-save.1.101";
    const std::vector<std::pair<std::string, std::string>> saves = {
        {"an absolute path outside", SaveJournal({{privateRecord_.string(), changes}})},
        {"a path leaving the folder", SaveJournal({{(dir_ / ".." / "private" / "private.kql").string(), changes}})},
        {"a file through a link", SaveJournal({{(dir_ / "linked" / "private.kql").string(), changes}})},
        {"an SQLite file that is no record file", SaveJournal({{notes.string(), changes}})},
        {"a length of 2^64-8", SaveJournal({{(dir_ / "bocorpln.kql").string(), changes}}, ~std::uint64_t{7})},
    };
    for (const auto& [what, bytes] : saves) {
        ASSERT_NO_FATAL_FAILURE(WriteAsMember(journal, bytes));
        const Result r = Owner({"clients", d});
        EXPECT_EQ(r.code, 0) << what << "\n" << r.err;
        EXPECT_TRUE(Mentions(r.err, journal.string() + " is not a journal this program wrote")) << what << "\n" << r.err;
        EXPECT_FALSE(Mentions(r.err, "stored whole")) << what << "\n" << r.err;
        EXPECT_EQ(Slurp(journal), bytes) << what << ": left as it is";
        EXPECT_EQ(Slurp(notes), notesBytes) << what;
        ExpectOwnersFilesUntouched(what);
    }
    fs::remove(journal);

    // An import's list naming paths outside, or its copies reached through a link: the command stops naming the
    // journal; nothing is deleted, made or moved, in the folder or outside it.
    const fs::path importJournal = dir_ / ".ctax-journal";
    const std::string outsideDiary = "../private/diary.txt";
    struct ListCase {
        std::string what, list;
        bool linkedCopies = false;
    };
    const std::vector<ListCase> lists = {
        {"a file to delete by an absolute path", "s named\nn " + diary_.string() + "\nend\n"},
        {"a file to delete by ..", "s named\nn " + outsideDiary + "\nend\n"},
        {"a copy to put back by ..", "s named\nf " + outsideDiary + "\nend\n"},
        {"a folder to make outside", "s named\nd " + (home_ / "made").string() + "\nend\n"},
        {"a record file kept by its log outside", "s named\nw 1 2 3 " + outsideDiary + "\nend\n"},
        {"copies through a link", "s named\nf diary.txt\nend\n", true},
    };
    const std::string clientsFile = Slurp(dir_ / "KQ.INI");
    for (const ListCase& c : lists) {
        fs::create_directories(importJournal);
        ASSERT_NO_FATAL_FAILURE(WriteAsMember(importJournal / "files", c.list));
        if (c.linkedCopies) fs::create_directory_symlink(home_, importJournal / "data");
        const Result r = Owner({"clients", d});
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.err;
        EXPECT_TRUE(Mentions(r.err, importJournal.string())) << c.what << "\n" << r.err;
        EXPECT_FALSE(Mentions(r.err, "it has been undone")) << c.what << "\n" << r.err;
        EXPECT_EQ(Slurp(importJournal / "files"), c.list) << c.what << ": left as it is";
        EXPECT_EQ(Slurp(dir_ / "KQ.INI"), clientsFile) << c.what;
        ExpectOwnersFilesUntouched(c.what);
        fs::remove_all(importJournal);
    }

    // Demo accounts of an import that was done, a length near 2^64 in them: named, the command ends.
    ASSERT_NO_FATAL_FAILURE(WriteAsMember(importJournal / "demo-accounts",
                                          "CTAX-DEMO-ACCOUNTS 1\n1 45382 18446744073709551608 5\nabcdeEND\n"));
    Result r = Owner({"clients", d});
    EXPECT_NE(r.code, kTimedOut) << r.err;
    EXPECT_TRUE(Mentions(r.err, (importJournal / "demo-accounts").string())) << r.err;
    EXPECT_TRUE(fs::exists(importJournal / "demo-accounts")) << "left for the person to see";
    fs::remove_all(importJournal);
    r = Owner({"clients", d});
    EXPECT_EQ(r.code, 0) << r.err;
    ExpectOwnersFilesUntouched("after the journals");
}

// The settings and the installed-file list, which any member may edit: an entry of the list naming a file outside
// the folder (a device that never ends, the owner's diary), a posting folder elsewhere, and a link in KQ.INI's place
// that leads nowhere. Each is refused naming it; `ctax init` writes nothing through the link.
TEST_F(PlantedFileRunTest, SettingsAndTheInstalledListNamingAPathOutsideTheFolderAreRefused) {
    const std::string d = dir_.string();
    const fs::path list = dir_ / "installed-files.lst";
    const std::string listed = Slurp(list);
    std::vector<std::string> lines;
    {
        std::istringstream in(listed);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    lines.pop_back();  // its end mark
    for (const std::string& entry :
         {std::string("/dev/zero"), diary_.string(), std::string("../private/diary.txt"), std::string("linked/diary.txt")}) {
        if (entry == "linked/diary.txt") {
            fs::create_directory_symlink(home_, dir_ / "linked");
            ASSERT_EQ(::lchown((dir_ / "linked").c_str(), member_.uid, member_.gid), 0);
        }
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        text += "0000000000000000 0 " + entry + "\n";
        text += "end " + std::to_string(lines.size() + 1) + "\n";
        ASSERT_NO_FATAL_FAILURE(WriteAsMember(list, text));
        const Result r = Owner({"clients", d});
        EXPECT_EQ(r.code, 1) << entry << "\n" << r.err;
        EXPECT_TRUE(Mentions(r.err, list.string() + ": refused")) << entry << "\n" << r.err;
        EXPECT_TRUE(Mentions(r.err, entry)) << entry << "\n" << r.err;
        ExpectOwnersFilesUntouched(entry);
        fs::remove(dir_ / "linked");
    }
    std::ofstream(list, std::ios::trunc) << listed;

    // A posting folder outside the data folder (the owner's private home, by its path or by ..): every command
    // stops naming the setting, and no posting file is read or written there.
    const std::string ini = Slurp(dir_ / "KQ.INI");
    for (const std::string& value : {home_.string(), std::string("../private"), std::string("postings/../../private")}) {
        std::string changed = ini;
        const std::size_t at = changed.find("POSTINGPATH=");
        ASSERT_NE(at, std::string::npos);
        changed.replace(at, changed.find('\n', at) - at, "POSTINGPATH=" + value);
        std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << changed;
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"clients", d}, std::vector<std::string>{"report", d, "--client", "ACME01", "--row", "14"},
              std::vector<std::string>{"import", d, demo_.string()}}) {
            const Result r = Owner(command);
            EXPECT_EQ(r.code, 1) << value << " " << command[0] << "\n" << r.err;
            EXPECT_TRUE(Mentions(r.err, "POSTINGPATH setting \"" + value + "\"")) << value << " " << command[0] << "\n"
                                                                                  << r.err;
            ExpectOwnersFilesUntouched(value + " " + command[0]);
        }
    }
    std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << ini;

    // KQ.INI a link leading nowhere, to a file in the owner's home: no command takes the folder for a new one, and
    // `ctax init` names the link and writes nothing through it.
    fs::rename(dir_ / "KQ.INI", dir_ / "KQ.INI.aside");
    const fs::path nowhere = home_ / "settings.ini";
    fs::create_symlink(nowhere, dir_ / "KQ.INI");
    ASSERT_EQ(::lchown((dir_ / "KQ.INI").c_str(), member_.uid, member_.gid), 0);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"init", d}, std::vector<std::string>{"clients", d}}) {
        const Result r = Owner(command);
        EXPECT_EQ(r.code, 1) << command[0] << "\n" << r.err;
        EXPECT_TRUE(Mentions(r.err, (dir_ / "KQ.INI").string()) && Mentions(r.err, "is a link")) << command[0] << "\n"
                                                                                                << r.err;
        EXPECT_FALSE(Mentions(r.err, "make one with: ctax init")) << command[0] << "\n" << r.err;
        EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere))) << command[0];
        EXPECT_TRUE(fs::is_symlink(dir_ / "KQ.INI")) << command[0] << ": left for the person to see";
        ExpectOwnersFilesUntouched(command[0]);
    }
    fs::remove(dir_ / "KQ.INI");
    fs::rename(dir_ / "KQ.INI.aside", dir_ / "KQ.INI");
    const Result again = Owner({"clients", d});
    EXPECT_EQ(again.code, 0) << again.err;
}

}  // namespace
