// Loading and computing a client without write access through `ctax run` and `ctax compute` on the demo practice as
// imported (nothing worked out yet, so every derived record the load would store is due): the data folder is left
// exactly as it was, nothing tells the person of stores they never asked for, and the figures are those a run with
// write access works out and keeps.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/datafolder.h"
#include "base/registry.h"
#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class WriteAccessLoadRunTest : public DataFolderTest {
protected:
    void SetWriteAccess(bool on) {
        kq::SetDataFolder(dir_.string());
        const bool set = kq::registry::SetDword(std::string(kq::registry::kProductRoot) + "\\Business Objects",
                                                "WriteAccess", on ? 1 : 0);
        kq::SetDataFolder("");
        ASSERT_TRUE(set);
    }

    // The folder's files, less the record store's own side files of an open file: a write-ahead log must be empty
    // (a record written would sit there until the file is closed), its index holds no data of its own; the log of
    // messages is not data.
    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> files = Snapshot(dir_);
        for (auto it = files.begin(); it != files.end();) {
            const std::string& name = it->first;
            const auto endsWith = [&](const std::string& tail) {
                return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
            };
            if (endsWith("-wal")) {
                EXPECT_TRUE(it->second.empty()) << name << " holds writes";
            }
            if (endsWith("-wal") || endsWith("-shm") || name == "ctax.log")
                it = files.erase(it);
            else
                ++it;
        }
        return files;
    }

    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }

    // Runs the module for the client with the keying script; answers the transcript.
    std::string Run(const std::string& client, const std::string& script) {
        const fs::path file = Write(client + ".txt", script);
        const fs::path transcript = dir_.string() + "_" + client + ".transcript";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(file) + " --transcript " +
                              Q(transcript));
        EXPECT_EQ(r.code, 0) << client << r.err << r.out;
        return Slurp(transcript) + r.out + r.err;
    }

    std::string Compute(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << client << r.err;
        return r.out;
    }
};

// BRIDGE02 has several trades; LONG03's long period has two CTAPs, each with its own pool records.
TEST_F(WriteAccessLoadRunTest, LoadingAndComputingWithoutWriteAccessLeavesTheFolderAsItWas) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    ASSERT_NO_FATAL_FAILURE(SetWriteAccess(false));
    const auto before = Files();
    std::map<std::string, std::string> figures;
    for (const std::string client : {"BRIDGE02", "LONG03"}) {
        const std::string said = Run(client, "");
        // Nothing the person changed went unstored: the computation's own records are not worth a word.
        EXPECT_EQ(Count(said, "No write access"), 0) << client << said;
        EXPECT_EQ(Count(said, "group relief values not stored"), 0) << client << said;
        figures[client] = Compute(client);
        EXPECT_TRUE(Files() == before) << client << ": the data folder changed";
    }
    // The figures worked out in memory are those a run with write access works out and stores.
    ASSERT_NO_FATAL_FAILURE(SetWriteAccess(true));
    for (const auto& [client, json] : figures) {
        Run(client, "");
        EXPECT_EQ(Compute(client), json) << client;
    }
    EXPECT_FALSE(Files() == before) << "with write access the load stores its records";
}

// A screen the person leaves having keyed a change tells them once that it was not saved; the computations run
// around it (on entry and after the screen) add nothing to that.
TEST_F(WriteAccessLoadRunTest, AChangeNotSavedIsToldOnceARun) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    ASSERT_NO_FATAL_FAILURE(SetWriteAccess(false));
    const auto before = Files();
    const std::string said = Run("BRIDGE02", "menu 11844\npush F\nset AIA limit in force = 500000\nok\n");
    EXPECT_EQ(Count(said, "the AIA limits have not been saved"), 1) << said;
    EXPECT_EQ(Count(said, "group relief values not stored"), 0) << said;
    EXPECT_TRUE(Files() == before) << "the data folder changed";
}

}  // namespace
