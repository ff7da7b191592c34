// The return's schemas are compiled once a process: a second return checks as the first did, and a schema file
// replaced or changed meanwhile is read again, so a check never runs on a schema its folder no longer holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "electronicreturn/TaxXmlValidator.h"

namespace {

namespace fs = std::filesystem;

fs::path HmrcSchemas() {
    const char* dir = std::getenv("CTAX_TEST_SOURCE_DIR");
    return (dir != nullptr ? fs::path(dir) : fs::current_path()) / "data" / "hmrc";
}

// A message whose envelope passes the envelope schema; its body is no CT-2014 return, so only the envelope is checked.
const char* const kEnvelope =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<GovTalkMessage xmlns=\"http://www.govtalk.gov.uk/CM/envelope\"><EnvelopeVersion>2.0</EnvelopeVersion>"
    "<Header><MessageDetails><Class>HMRC-CT-CT600</Class><Qualifier>request</Qualifier><Function>submit</Function>"
    "<CorrelationID></CorrelationID><Transformation>XML</Transformation><GatewayTest>1</GatewayTest>"
    "</MessageDetails><SenderDetails/></Header><GovTalkDetails><Keys/></GovTalkDetails><Body/></GovTalkMessage>";

class SchemaOnceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("ctax-schema-once-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        for (const char* name : {"envelope-v2-0-HMRC.xsd", "xmldsig-core-schema.xsd"})
            fs::copy_file(HmrcSchemas() / name, folder_ / name);
    }
    void TearDown() override { fs::remove_all(folder_); }

    bool Check(std::vector<ReturnValidationMessage>* messages) {
        messages->clear();
        TaxXmlValidator validator(0, [messages](const std::vector<ReturnValidationMessage>& m) { *messages = m; },
                                  folder_.string());
        bool shown = false;
        return validator.ValidateXML(kEnvelope, &shown);
    }
    fs::path folder_;
};

TEST_F(SchemaOnceTest, ASchemaFileReplacedOrChangedIsReadAgain) {
    std::vector<ReturnValidationMessage> messages;
    ASSERT_TRUE(Check(&messages)) << (messages.empty() ? "" : messages.front().text);
    EXPECT_TRUE(Check(&messages)) << "the schema kept from the first check";

    // Replaced by a file that is no schema: the check reads it and says so, it does not pass on the old schema.
    const fs::path envelope = folder_ / "envelope-v2-0-HMRC.xsd";
    const fs::path kept = folder_ / "kept.xsd";
    fs::rename(envelope, kept);
    std::ofstream(envelope) << "<not-a-schema/>";
    EXPECT_FALSE(Check(&messages));
    ASSERT_FALSE(messages.empty());

    // Put back (a new file at the path): passes again.
    fs::remove(envelope);
    fs::copy_file(kept, envelope);
    EXPECT_TRUE(Check(&messages)) << (messages.empty() ? "" : messages.front().text);

    // Changed in place to require an element the message lacks: the change is seen.
    std::ifstream in(kept);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("name=\"EnvelopeVersion\"");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("name=\"EnvelopeVersion\"").size(), "name=\"EnvelopeVersionRenamed\"");
    {
        std::ofstream out(envelope, std::ios::trunc);
        out << text;
    }
    EXPECT_FALSE(Check(&messages));
    ASSERT_FALSE(messages.empty());
}

}  // namespace
