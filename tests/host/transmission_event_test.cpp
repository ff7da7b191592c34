// The practice manager's transmission events (1006 to 1008) through `ctax run --event N`: one run sends the stored
// returns of every client, without loading the other clients (one of them open elsewhere does not stop it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "ctax_runner.h"

namespace {

using ctaxtest::Ctax;
using ctaxtest::Q;
namespace fs = std::filesystem;

class TransmissionEventTest : public ctaxtest::DataFolderTest {};

TEST_F(TransmissionEventTest, EachTransmissionEventSendsEveryClientsReturnsInOneRun) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    fs::create_directories(dir_ / "Internet");
    for (const char* name : {"BRIDGE02-2024.xml", "ACME01-2024.xml", "ACME01.xml", "notes.txt"})
        std::ofstream(dir_ / "Internet" / name) << "<GovTalkMessage/>";
    // BRIDGE02's period (period 201) is open elsewhere: a transmission of every client does not load it.
    fs::create_directories(dir_ / "locks");
    const int lock = ::open((dir_ / "locks" / "1-201.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    ctaxtest::ScopedEnv noWait("CTAX_LOCK_WAIT_MS", "0");
    const auto held = Ctax("compute " + Q(dir_) + " --client BRIDGE02");
    ASSERT_EQ(held.code, 1) << "the period held should keep BRIDGE02 from loading";
    EXPECT_NE(held.err.find("in use by another user"), std::string::npos) << held.err;
    const fs::path log = dir_ / "Transmission.log";
    int runs = 0;
    for (int event : {1006, 1007, 1008}) {
        SCOPED_TRACE(event);
        const auto r = Ctax("run " + Q(dir_) + " --client ACME01 --event " + std::to_string(event));
        EXPECT_EQ(r.code, 0) << r.err;
        ++runs;
        std::ifstream in(log);
        std::string line, last;
        int lines = 0;
        while (std::getline(in, line)) last = line, ++lines;
        EXPECT_EQ(lines, runs) << "one transmission a run";
        EXPECT_EQ(last,
                  "transmission for every client: ACME01-2024.xml, ACME01.xml, BRIDGE02-2024.xml; nothing sent");
    }
    ::close(lock);
}

}  // namespace
