// The practice manager's link setting (KQ.INI [PRACTICE] CLIENTSERVICES) is read once a load and kept, and follows
// what this process writes to KQ.INI at once; a change made by another program is seen at the next load, and
// outside a load the setting is read each time.
#include <gtest/gtest.h>

#include <fstream>

#include "../base/base_test_folder.h"
#include "practice/addressbook.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/kqini.h"

namespace {

class BridgeSettingTest : public DataFolderTest {};

bool LinkOn() { return pmfh2000_get_CS_bridge()[6] == 1; }

TEST_F(BridgeSettingTest, ReadOnceAndFollowingThisProcesssWrites) {
    recordstore::BeginValuesReadOnce();  // a client's load
    EXPECT_FALSE(LinkOn());  // no KQ.INI: off
    ASSERT_TRUE(kq::IniSetString("PRACTICE", "CLIENTSERVICES", "1"));
    EXPECT_TRUE(LinkOn());
    ASSERT_TRUE(kq::IniSetString("PRACTICE", "CLIENTSERVICES", "0"));
    EXPECT_FALSE(LinkOn());

    // Another program turns the link on: the kept setting stands until it is forgotten.
    std::ofstream(kq::IniPath()) << "[PRACTICE]\nCLIENTSERVICES=1\n";
    EXPECT_FALSE(LinkOn());
    recordstore::BeginValuesReadOnce();  // the next load
    EXPECT_TRUE(LinkOn());

    // Outside a load another program's change is seen at once.
    recordstore::ForgetValuesReadOnce();
    std::ofstream(kq::IniPath()) << "[PRACTICE]\nCLIENTSERVICES=0\n";
    EXPECT_FALSE(LinkOn());
}

}  // namespace
