// Runs the built `ctax` for the host's end-to-end tests, and a data folder per test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace ctaxtest {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `ctax ARGS` with stdout and stderr kept apart.
inline Result Ctax(const std::string& args) {
    static int n = 0;
    const std::string base = (fs::temp_directory_path() / ("ctax_run_" + std::to_string(::getpid()) + "_" +
                                                           std::to_string(++n)))
                                 .string();
    const std::string cmd = std::string(CTAX_BINARY) + " " + args + " >" + base + ".out 2>" + base + ".err";
    const int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(base + ".out");
    r.err = Slurp(base + ".err");
    fs::remove(base + ".out");
    fs::remove(base + ".err");
    return r;
}

inline std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// Every file of the folder with its bytes (lock files left out).
inline std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || e.path().filename().string().find(".lock") != std::string::npos) continue;
        files[fs::relative(e.path(), dir).string()] = Slurp(e.path());
    }
    return files;
}

// A new data folder for each test, removed afterwards; files written beside it go with it.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ctax_data_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        ASSERT_EQ(Ctax("init " + Q(dir_)).code, 0);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        for (const fs::path& p : written_) fs::remove_all(p);
    }
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path p = dir_.string() + "_" + name;
        std::ofstream(p) << text;
        written_.push_back(p);
        return p;
    }
    std::string Demo() const { return std::string(CTAX_SOURCE_DIR) + "/data/demo/practice.json"; }

    // Imports `text` and expects it refused with "FILE: expected" on standard error and the data folder unchanged.
    void ExpectImportRefused(const std::string& name, const std::string& text, const std::string& expected) {
        const auto before = Snapshot(dir_);
        const fs::path file = Write("bad.json", text);
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        EXPECT_NE(r.code, 0) << name;
        EXPECT_NE(r.err.find(file.string() + ": " + expected), std::string::npos) << name << ": " << r.err;
        EXPECT_TRUE(Snapshot(dir_) == before) << name << ": the data folder changed";
    }

    fs::path dir_;
    std::vector<fs::path> written_;
};

}  // namespace ctaxtest
