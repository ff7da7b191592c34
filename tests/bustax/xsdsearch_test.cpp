// Reading enumerations of the tax authority's schemas, and installing the CT600 schema files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bustax/xsdsearch.h"

namespace fs = std::filesystem;

namespace {

std::string SourceDir() {
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/data/hmrc";
}

class XsdSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("xsdsearch_test_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path file = folder_ / name;
        std::ofstream(file) << text;
        return file;
    }
    fs::path folder_;
};

TEST_F(XsdSearchTest, ReturnSchemaReasonListsInSchemaOrder) {
    const XSDSearch xsd(SourceDir() + "/CT-2014-v1-993.xsd");
    ASSERT_TRUE(xsd.isLoaded());
    const auto accounts = xsd.GetXSDEnumerationItemList("NoAccountsReason", true);
    ASSERT_EQ(accounts.size(), 7u);
    EXPECT_EQ(accounts[0], "Submitted with accompanying return");  // documentation, not the value
    EXPECT_EQ(accounts[2], "Not within charge to CT");
    const auto values = xsd.GetXSDEnumerationItemList("NoAccountsReason", false);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[0], "PoA differs from AP-a/cs with sep rtn");
    EXPECT_EQ(xsd.GetXSDEnumerationItemList("NoComputationsReason", true).size(), 6u);
    EXPECT_TRUE(xsd.GetXSDEnumerationItemList("NoSuchName", true).empty());
}

TEST_F(XsdSearchTest, NamedSimpleTypeAndFallbackToValue) {
    const fs::path file = Write("t.xsd", R"(<?xml version="1.0"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <xsd:simpleType name="Kind"><xsd:restriction base="xsd:string">
    <xsd:enumeration value="A"><xsd:annotation><xsd:documentation> First kind </xsd:documentation></xsd:annotation></xsd:enumeration>
    <xsd:enumeration value="B"/>
  </xsd:restriction></xsd:simpleType>
  <xsd:element name="Outer"><xsd:complexType><xsd:sequence>
    <xsd:element name="Inner"><xsd:simpleType><xsd:restriction base="xsd:string">
      <xsd:enumeration value="X"/></xsd:restriction></xsd:simpleType></xsd:element>
  </xsd:sequence></xsd:complexType></xsd:element>
</xsd:schema>)");
    const XSDSearch xsd(file.string());
    ASSERT_TRUE(xsd.isLoaded());
    EXPECT_EQ(xsd.GetXSDEnumerationItemList("Kind", true), (std::vector<std::string>{"First kind", "B"}));
    EXPECT_EQ(xsd.GetXSDEnumerationItemList("Kind", false), (std::vector<std::string>{"A", "B"}));
    // An element's list is its own: a nested element's enumeration does not belong to the outer one.
    EXPECT_TRUE(xsd.GetXSDEnumerationItemList("Outer", false).empty());
    EXPECT_EQ(xsd.GetXSDEnumerationItemList("Inner", false), (std::vector<std::string>{"X"}));
}

TEST_F(XsdSearchTest, MissingBrokenOrHostileFilesAreNotLoaded) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
    };
    const Case cases[] = {
        {"missing.xsd", nullptr},
        {"broken.xsd", "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><xsd:element"},
        {"empty.xsd", ""},
        // An external entity is never fetched or expanded: the document does not parse as a schema with it.
        {"entity.xsd", "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                       "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><xsd:simpleType name=\"K\">"
                       "<xsd:restriction><xsd:enumeration value=\"&e;\"/></xsd:restriction></xsd:simpleType>"
                       "</xsd:schema>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = c.text != nullptr ? Write(c.name, c.text) : folder_ / c.name;
        const XSDSearch xsd(file.string());
        if (xsd.isLoaded()) {
            for (const std::string& item : xsd.GetXSDEnumerationItemList("K", false))
                EXPECT_EQ(item.find("root:"), std::string::npos);
        } else {
            EXPECT_TRUE(xsd.GetXSDEnumerationItemList("K", false).empty());
        }
        if (c.text == nullptr || std::string(c.text).empty() || std::string(c.name) == "broken.xsd") {
            EXPECT_FALSE(xsd.isLoaded());
        }
    }
    // A folder is not a schema file.
    EXPECT_FALSE(XSDSearch(folder_.string()).isLoaded());
}

TEST_F(XsdSearchTest, InstallPutsTheReturnSchemaWhereTheSuiteLooks) {
    std::string error;
    ASSERT_TRUE(InstallCT600Schemas(SourceDir(), folder_.string(), &error)) << error;
    EXPECT_TRUE(fs::exists(folder_ / "Tax Files" / "Return Files" / "envelope-v2-0-HMRC.xsd"));
    EXPECT_TRUE(fs::exists(folder_ / "Tax Files" / "Return Files" / "xmldsig-core-schema.xsd"));
    EXPECT_EQ(fs::file_size(folder_ / "Tax Files" / "Return Files" / "CT600.xsd"),
              fs::file_size(fs::path(SourceDir()) / "CT-2014-v1-993.xsd"));
    const XSDSearch xsd(folder_.string(), kCT600SchemaRelativePath);
    ASSERT_TRUE(xsd.isLoaded());
    EXPECT_EQ(xsd.GetXSDEnumerationItemList("NoAccountsReason", true).at(2), "Not within charge to CT");
    // Installing again replaces the files whole.
    EXPECT_TRUE(InstallCT600Schemas(SourceDir(), folder_.string(), &error)) << error;

    // A source folder without the files names the one it could not read and installs nothing new.
    const fs::path other = folder_ / "other";
    EXPECT_FALSE(InstallCT600Schemas((folder_ / "nothing").string(), other.string(), &error));
    EXPECT_NE(error.find("CT-2014-v1-993.xsd"), std::string::npos);
    EXPECT_FALSE(fs::exists(other / "Tax Files" / "Return Files" / "CT600.xsd"));
}

TEST(JoinSuitePath, BackslashesAreFolderSeparators) {
    EXPECT_EQ(JoinSuitePath("/data", "Tax Files\\Return Files\\CT600.xsd"), "/data/Tax Files/Return Files/CT600.xsd");
    EXPECT_EQ(JoinSuitePath("/data/", "\\Tax Files\\CT600.xsd"), "/data/Tax Files/CT600.xsd");
    EXPECT_EQ(JoinSuitePath("", "a\\b.xsd"), "a/b.xsd");
}

}  // namespace
