// A data folder shared with a group serves every member of it: an owner and a member, each with a private group of
// their own, run every command after the other and none is refused by what the other made; everything the commands
// make takes the folder's group. And no file the commands write is reached through a link planted in the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

bool Mentions(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Every path under `dir` (folders too) whose group is not `group`, or that is a file of the commands' own the group
// may not read and write (returns and credentials stay their owner's alone), one a line.
std::string NotTheGroups(const fs::path& dir, gid_t group) {
    std::string wrong;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        const std::string below = fs::relative(e.path(), dir).string();
        if (st.st_gid != group) wrong += below + ": group " + std::to_string(st.st_gid) + "\n";
        const bool ownersAlone = below.rfind("Internet", 0) == 0 || below.rfind("Credentials", 0) == 0;
        if (S_ISREG(st.st_mode) && !ownersAlone && (st.st_mode & 0060) != 0060) wrong += below + ": not the group's\n";
        if (S_ISDIR(st.st_mode) && (st.st_mode & S_ISGID) == 0) wrong += below + ": passes no group on\n";
    }
    return wrong;
}

TEST(SharedFolderRunTest, AnOwnerAndAMemberOfItsGroupEachRunEveryCommandAfterTheOther) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs commands as two other users, which only the superuser can";
    const gid_t group = 46100;
    const fs::path base = fs::temp_directory_path() / ("ctax_shared_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    fs::permissions(base, fs::perms(01777));
    struct Cleanup {
        fs::path p;
        ~Cleanup() { fs::remove_all(p); }
    } cleanup{base};
    // Each has a private group of their own and the practice's group; their configuration in a home of their own.
    RunAsUser owner{46001, 46001, {46001, group}, (base / "owner").string()};
    RunAsUser member{46002, 46002, {46002, group}, (base / "member").string()};
    for (const RunAsUser* u : {&owner, &member}) {
        fs::create_directories(u->home);
        ASSERT_EQ(::chown(u->home.c_str(), u->uid, u->gid), 0);
    }
    const fs::path dir = base / "practice";
    const fs::path demo = base / "practice.json";
    fs::copy_file(std::string(CTAX_SOURCE_DIR) + "/data/demo/practice.json", demo);
    fs::permissions(demo, fs::perms(0644));
    const fs::path letter = base / "letter.pdf";
    std::ofstream(letter, std::ios::binary)
        << "%PDF-1.4\n1 0 obj\n<< >>\nendobj\nxref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n"
           "<< /Size 2 >>\nstartxref\n27\n%%EOF\n";
    fs::permissions(letter, fs::perms(0644));

    Result r = CtaxAsUser(owner, {"init", dir.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    r = CtaxAsUser(owner, {"import", dir.string(), demo.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // The owner shares the folder as the README says: the setting, then the group given the folder once.
    std::string ini = Slurp(dir / "KQ.INI");
    ini.insert(ini.find("[PRACTICE]\n") + 11, "SHAREWITHGROUP=1\n");
    std::ofstream(dir / "KQ.INI", std::ios::trunc) << ini;
    ASSERT_EQ(std::system(("chgrp -R " + std::to_string(group) + " " + Q(dir) + " && chmod -R g+rwX " + Q(dir) +
                           " && find " + Q(dir) + " -type d -exec chmod g+s {} +")
                              .c_str()),
              0);

    const std::string d = dir.string();
    const std::vector<std::vector<std::string>> commands = {
        {"clients", d},
        {"compute", d, "--client", "ACME01"},
        {"report", d, "--client", "ACME01", "--row", "10"},
        {"report", d, "--client", "BRIDGE02", "--row", "0"},
        {"run", d, "--client", "ACME01", "--event", "1001"},
        {"mine", d, "--client", "ACME01"},
        {"docs", "add", d, "--client", "ACME01", "--template", "0x41470001", "--category", "5", letter.string()},
        {"docs", "list", d},
        {"import", d, demo.string()},
        {"compute", d, "--client", "LONG03"},
    };
    for (const auto& command : commands) {
        std::string said;
        for (const std::string& a : command) said += a + " ";
        for (const RunAsUser* u : {&member, &owner}) {
            const Result run = CtaxAsUser(*u, command);
            EXPECT_EQ(run.code, 0) << (u == &owner ? "owner: " : "member: ") << said << "\n" << run.err;
            EXPECT_FALSE(Mentions(run.err, "Permission denied")) << said << run.err;
        }
    }
    EXPECT_EQ(NotTheGroups(dir, group), "");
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
