// The electronic-return library: the CT-2014 return gathered from the fillers' writes through the element map, its
// GovTalk message, its IRmark and its check against the published schemas.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "electronicreturn/ElectronicTaxReturn.h"
#include "electronicreturn/ElementMap.h"
#include "electronicreturn/IRmark.h"
#include "electronicreturn/TaxXmlValidator.h"

namespace {

namespace fs = std::filesystem;

fs::path SourceDir() {
    const char* dir = std::getenv("CTAX_TEST_SOURCE_DIR");
    return dir != nullptr ? fs::path(dir) : fs::current_path();
}
fs::path SchemaDir() { return SourceDir() / "data" / "hmrc"; }
fs::path DataDir() { return SourceDir() / "tests" / "electronicreturn" / "data"; }

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a fixed command line of the test and gives its standard output and exit status.
int RunCommand(const std::string& command, std::string* out) {
    out->clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out->append(buffer.data(), n);
    return pclose(pipe);
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// The writes of a small company's version-3 return: page 1 as its fillers write it and the boxes the schema
// requires of the later pages.
void WriteSmallReturn(CElectronicTaxReturnDataAccess& lib, double taxPayable = 1900.0, double profits = 10000.0) {
    SYSTEMTIME start{};
    start.wYear = 2016;
    start.wMonth = 4;
    start.wDay = 1;
    ASSERT_TRUE(lib.StartReturn(1));
    lib.SetChannelTimestamp("2026-12-13T06:00:00");
    ASSERT_TRUE(lib.SetGatewayDetails("SENDER1", "s3cret-Pa55word", "", "1234", &start, 1, 1, "agent@example.com"));
    lib.SetTextElement("NewOrAmended", "ReturnType", "new");
    lib.SetFlagElement("PDFPrintOptions", "PDFPrintOnly", 1);
    lib.SetTextElement("CompanyInformation", "Name", "Acme & Sons Trading Ltd");
    lib.SetTextElement("CompanyInformation", "RegistrationNumber", "01234567");
    lib.SetTextElement("CompanyInformation", "TaxReferenceDistrictNumber", "123");
    lib.SetTextElement("CompanyInformation", "TaxReferenceUTR", "1234567890");
    lib.SetTextElement("CompanyInformation", "Type", "0");
    lib.SetTextElement("AboutThisReturn", "PeriodFrom", "2016-04-01");
    lib.SetTextElement("AboutThisReturn", "PeriodTo", "2017-03-31");
    lib.SetFlagElement("AboutThisReturn", "AccountsThisPeriod", 1);
    lib.SetFlagElement("AboutThisReturn", "ComputationsThisPeriod", 1);
    lib.SetFlagElement("AboutThisReturn", "CT600A", 0);
    lib.SetMoneyElement("Income", "TradingAndProfessionalProfits", profits);
    lib.SetMoneyElement("Income", "NetTradingAndProfessionalProfits", profits);
    lib.SetMoneyElement("DeductionsAndReliefs", "ProfitsChargeableToCorporationTax", profits);
    lib.SetTextElement("TaxCalculation", "FinancialYearOne", "2016");
    lib.SetMoneyElement("TaxCalculation", "ProfitFY1", profits);
    lib.SetTextElement("TaxCalculation", "RateOfTaxFY1", "19.00%");
    lib.SetMoneyElement("TaxCalculation", "TaxFY1", 1900);
    lib.SetMoneyElement("TaxCalculation", "CorporationTax", 1900);
    lib.SetMoneyElement("TaxCalculation", "CorporationTaxChargeable70", 1900);
    lib.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "NetCorporationTaxLiability", 1900);
    lib.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "CorporationTaxChargeable83", 1900);
    lib.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "TaxPayable", taxPayable);
    lib.SetTextElement("Declaration", "Date", "2026-12-13");
    lib.SetTextElement("Declaration", "Name", "A Director");
    lib.SetTextElement("Declaration", "Status", "Director");
}

// The text of the first element of the name in the XML; empty when there is none.
std::string ElementText(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    const std::size_t from = xml.find(open);
    if (from == std::string::npos) return "";
    const std::size_t to = xml.find("</" + name + ">", from);
    return to == std::string::npos ? "" : xml.substr(from + open.size(), to - from - open.size());
}

// The return in the message's Body, taken out as its own document and checked with xmllint against the CT-2014
// schema (no network); xmllint's exit status, its messages in `out`.
int ValidateReturnBody(const std::string& xml, const fs::path& folder, std::string* out) {
    xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "r.xml", nullptr, XML_PARSE_NONET);
    if (doc == nullptr) return -1;
    xmlNode* ret = xmlDocGetRootElement(doc)->last->children;
    while (ret != nullptr && ret->type != XML_ELEMENT_NODE) ret = ret->next;
    if (ret == nullptr) {
        xmlFreeDoc(doc);
        return -1;
    }
    xmlDoc* part = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlDocSetRootElement(part, xmlDocCopyNode(ret, part, 1));
    const fs::path partFile = folder / "irenvelope.xml";
    const int saved = xmlSaveFile(partFile.string().c_str(), part);
    xmlFreeDoc(part);
    xmlFreeDoc(doc);
    if (saved < 0) return -1;
    return RunCommand("xmllint --nonet --noout --schema " + Quote(SchemaDir() / "CT-2014-v1-993.xsd") + " " +
                          Quote(partFile) + " 2>&1",
                      out);
}

class ElectronicReturnTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("ctax-er-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
    CElectronicTaxReturnDataAccess lib_;
};

TEST_F(ElectronicReturnTest, ASmallReturnValidatesAgainstBothSchemasAndCarriesItsIRmark) {
    WriteSmallReturn(lib_);
    std::string irmark;
    std::string xml;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_42825", "/nowhere/ct600_v3.xsl", irmark, xml)) << lib_.LastError();
    const fs::path file = folder_ / "CT7_42825.xml";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(ReadFile(file), xml);
    EXPECT_NE(xml.find("<?xml-stylesheet type=\"text/xsl\" href=\"ct600_v3.xsl\"?>"), std::string::npos);
    EXPECT_NE(xml.find("<Version>11.9.0.0</Version>"), std::string::npos);
    EXPECT_NE(xml.find("ReturnType=\"new\""), std::string::npos);
    EXPECT_NE(xml.find("<TaxRate>19.00</TaxRate>"), std::string::npos);
    EXPECT_NE(xml.find("<CompanyName>Acme &amp; Sons Trading Ltd</CompanyName>"), std::string::npos);
    EXPECT_NE(xml.find("<AcceptDeclaration>yes</AcceptDeclaration>"), std::string::npos);
    // The password authenticates a transmission; it never goes into the file, nor does any authentication block.
    EXPECT_EQ(xml.find("s3cret-Pa55word"), std::string::npos);
    EXPECT_EQ(xml.find("IDAuthentication"), std::string::npos);
    EXPECT_FALSE(lib_.WroteEarlierReturn());

    // The envelope with xmllint, the signature schema through a catalog and no network.
    const fs::path catalog = folder_ / "catalog.xml";
    {
        std::ofstream c(catalog);
        c << "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
             "<system systemId=\"http://www.w3.org/TR/2001/PR-xmldsig-core-20010820/xmldsig-core-schema.xsd\" uri=\"file://"
          << (SchemaDir() / "xmldsig-core-schema.xsd").string() << "\"/></catalog>\n";
    }
    std::string out;
    EXPECT_EQ(RunCommand("XML_CATALOG_FILES=" + Quote(catalog) + " xmllint --nonet --noout --schema " +
                      Quote(SchemaDir() / "envelope-v2-0-HMRC.xsd") + " " + Quote(file) + " 2>&1",
                  &out),
              0)
        << out;
    // The return in the Body against the CT-2014 schema, taken out as its own document.
    xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "r.xml", nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    xmlNode* body = xmlDocGetRootElement(doc)->last;
    ASSERT_STREQ(reinterpret_cast<const char*>(body->name), "Body");
    xmlNode* ret = body->children;
    while (ret != nullptr && ret->type != XML_ELEMENT_NODE) ret = ret->next;
    ASSERT_NE(ret, nullptr);
    xmlDoc* part = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlDocSetRootElement(part, xmlDocCopyNode(ret, part, 1));
    const fs::path partFile = folder_ / "irenvelope.xml";
    ASSERT_GE(xmlSaveFile(partFile.string().c_str(), part), 0);
    xmlFreeDoc(part);
    xmlFreeDoc(doc);
    EXPECT_EQ(RunCommand("xmllint --nonet --noout --schema " + Quote(SchemaDir() / "CT-2014-v1-993.xsd") + " " +
                      Quote(partFile) + " 2>&1",
                  &out),
              0)
        << out;

    // The IRmark worked out again from the file is the one in IRheader/IRmark and the one given back.
    std::string again;
    std::string error;
    ASSERT_TRUE(electronicreturn::ComputeIRmark(ReadFile(file), &again, &error)) << error;
    EXPECT_EQ(again, irmark);
    EXPECT_NE(xml.find("<IRmark Type=\"generic\">" + irmark + "</IRmark>"), std::string::npos);

    // Our own validator agrees, and checked the body as well as the envelope.
    std::vector<ReturnValidationMessage> messages;
    TaxXmlValidator validator(3, [&](const std::vector<ReturnValidationMessage>& m) { messages = m; },
                              SchemaDir().string());
    bool shown = true;
    EXPECT_TRUE(validator.ValidateXML(xml, &shown));
    EXPECT_FALSE(shown);
    EXPECT_TRUE(validator.CheckedReturnBody());
    EXPECT_TRUE(messages.empty());
}

TEST_F(ElectronicReturnTest, TheIRmarkFollowsTheBodyAndNotTheHeader) {
    WriteSmallReturn(lib_, 1900.0);
    std::string first;
    std::string xml;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "a", "", first, xml));
    // A changed amount of the Body changes the IRmark.
    WriteSmallReturn(lib_, 1900.01);
    std::string changed;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "b", "", changed, xml));
    EXPECT_NE(first, changed);
    // A changed Header (the gateway test flag, the time stamp, the e-mail) does not.
    WriteSmallReturn(lib_, 1900.0);
    lib_.SetChannelTimestamp("2027-01-01T00:00:00");
    SYSTEMTIME start{2016, 4, 0, 1, 0, 0, 0, 0};
    ASSERT_TRUE(lib_.SetGatewayDetails("OTHER", "x", "", "9999", &start, 0, 0, "other@example.com"));
    std::string header;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "c", "", header, xml));
    EXPECT_EQ(first, header);
}

TEST_F(ElectronicReturnTest, ASmallFixedMessageGivesTheIRmarkOfItsCheckedInCanonicalForm) {
    const std::string message = ReadFile(DataDir() / "small_message.xml");
    std::string canonical;
    std::string error;
    ASSERT_TRUE(electronicreturn::CanonicalBody(message, &canonical, &error)) << error;
    EXPECT_EQ(canonical, ReadFile(DataDir() / "small_message.canonical"));
    std::string irmark;
    ASSERT_TRUE(electronicreturn::ComputeIRmark(message, &irmark, &error));
    std::string expected;
    ASSERT_EQ(RunCommand("openssl sha1 -binary " + Quote(DataDir() / "small_message.canonical") + " | base64", &expected), 0);
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r')) expected.pop_back();
    EXPECT_EQ(irmark, expected);
}

TEST_F(ElectronicReturnTest, MessagesThatCannotBeMarkedSayWhy) {
    struct Case {
        const char* message;
        const char* reason;
    };
    const Case cases[] = {
        {"", "empty"},
        {"<GovTalkMessage><Body>", "well-formed"},
        {"<GovTalkMessage><Header/></GovTalkMessage>", "no Body"},
        // An external entity is never fetched or expanded.
        {"<!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><m><Body>&x;</Body></m>", ""},
    };
    for (const Case& c : cases) {
        std::string irmark;
        std::string canonical;
        std::string error;
        const bool ok = electronicreturn::CanonicalBody(c.message, &canonical, &error);
        if (c.reason[0] == '\0') {
            // Marked or refused, the entity's file never shows.
            static_cast<void>(ok);
            EXPECT_EQ(canonical.find("root:"), std::string::npos) << canonical;
        } else {
            EXPECT_FALSE(electronicreturn::ComputeIRmark(c.message, &irmark, &error)) << c.message;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_TRUE(irmark.empty());
        }
    }
}

TEST_F(ElectronicReturnTest, AWriteWithoutAPlaceFailsNamingItAndWritesNothing) {
    WriteSmallReturn(lib_);
    lib_.SetMoneyElement("Declaration", "NoSuchFigure", 12.0);
    lib_.SetMoneyElement("Income", "TradingLosses", 1.0);  // a name of the return under a section that has no such element
    std::string irmark = "stale";
    std::string xml = "stale";
    EXPECT_FALSE(lib_.WriteReturn(folder_.string(), "CT7_1", "", irmark, xml));
    EXPECT_NE(lib_.LastError().find("\"NoSuchFigure\" (no id) under \"Declaration\" (30489)"), std::string::npos)
        << lib_.LastError();
    EXPECT_NE(lib_.LastError().find("\"TradingLosses\" (30068) under \"Income\" (30038)"), std::string::npos)
        << lib_.LastError();
    EXPECT_TRUE(irmark.empty());
    EXPECT_TRUE(xml.empty());
    EXPECT_FALSE(fs::exists(folder_ / "CT7_1.xml"));
}

TEST_F(ElectronicReturnTest, DroppedAndInstructionWritesAreLoggedAndNotWritten) {
    WriteSmallReturn(lib_);
    lib_.SetTextElement("ShortReturn", "IsShort", "yes");
    std::string irmark;
    std::string xml;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_2", "", irmark, xml)) << lib_.LastError();
    EXPECT_EQ(xml.find("IsShort"), std::string::npos);
    EXPECT_EQ(xml.find("PDFPrintOnly"), std::string::npos);
    EXPECT_EQ(xml.find("DistrictNumber"), std::string::npos);
    bool droppedDate = false;
    bool shortTaken = false;
    for (const std::string& line : lib_.Log()) {
        droppedDate = droppedDate || line.rfind("dropped Declaration/Date: ", 0) == 0;
        shortTaken = shortTaken || line == "instruction ShortReturn taken";
    }
    EXPECT_TRUE(droppedDate);
    EXPECT_TRUE(shortTaken);
}

TEST_F(ElectronicReturnTest, AReturnBeforeTheCT2014ReturnKeepsItsOwnNamesAndOnlyItsEnvelopeIsChecked) {
    ASSERT_TRUE(lib_.StartReturn(1));
    SYSTEMTIME start{2014, 1, 0, 1, 0, 0, 0, 0};
    ASSERT_TRUE(lib_.SetGatewayDetails("", "", "", "", &start, 0, 0, ""));
    lib_.SetTextElement("CompanyInformation", "Name", "Old Co Ltd");
    lib_.SetTextElement("AboutThisReturn", "PeriodTo", "2014-12-31");
    lib_.SetMoneyElement("TaxCalculation", "ProfitFY1", 100);
    lib_.SetMoneyElement("Made", "Up", 1);  // the module's own names go as they are
    std::string irmark;
    std::string xml;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "old", "", irmark, xml)) << lib_.LastError();
    EXPECT_TRUE(lib_.WroteEarlierReturn());
    const std::size_t name = xml.find("<CompanyInformation><Name>Old Co Ltd</Name></CompanyInformation>");
    const std::size_t profit = xml.find("<TaxCalculation><ProfitFY1>100.00</ProfitFY1></TaxCalculation>");
    ASSERT_NE(name, std::string::npos) << xml;
    ASSERT_NE(profit, std::string::npos);
    EXPECT_LT(name, profit);
    TaxXmlValidator validator(3, nullptr, SchemaDir().string());
    bool shown = false;
    EXPECT_TRUE(validator.ValidateXML(xml, &shown));
    EXPECT_FALSE(validator.CheckedReturnBody());
}

TEST_F(ElectronicReturnTest, TheValidatorReportsAnInvalidReturnAndAMissingLibrary) {
    WriteSmallReturn(lib_);
    lib_.SetTextElement("CompanyInformation", "Type", "11");  // above the schema's range
    std::string irmark;
    std::string xml;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "bad", "", irmark, xml));
    std::vector<ReturnValidationMessage> messages;
    TaxXmlValidator validator(3, [&](const std::vector<ReturnValidationMessage>& m) { messages = m; },
                              SchemaDir().string());
    bool shown = false;
    EXPECT_FALSE(validator.ValidateXML(xml, &shown));
    EXPECT_TRUE(shown);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.front().text.find("CompanyType"), std::string::npos) << messages.front().text;

    TaxXmlValidator::SimulateMissingLibrary(true);
    messages.clear();
    EXPECT_FALSE(validator.ValidateXML(xml, &shown));
    TaxXmlValidator::SimulateMissingLibrary(false);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "the XML validator is not installed");
}

TEST_F(ElectronicReturnTest, DeletingAGeneratedReturnTakesTheNameWithOrWithoutItsExtension) {
    for (const char* given : {"CT7_3", "CT7_3.xml"}) {
        WriteSmallReturn(lib_);
        std::string irmark;
        std::string xml;
        ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_3", "", irmark, xml));
        ASSERT_TRUE(fs::exists(folder_ / "CT7_3.xml"));
        lib_.DeleteReturn(folder_.string(), given);
        EXPECT_FALSE(fs::exists(folder_ / "CT7_3.xml")) << given;
    }
}

// The files that go with a CT-2014 return travel in it: the iXBRL computation before the iXBRL accounts in the XBRL
// submission, each PDF as an attachment of its kind, every one base64 of the file's bytes; the return still
// validates and its IRmark covers them. A file that cannot be read or named stops the write, naming it.
TEST_F(ElectronicReturnTest, AttachedFilesTravelInTheReturnAndAFileThatCannotBeReadStopsIt) {
    fs::create_directories(folder_);
    const std::string accounts = "<html>accounts</html>";
    const std::string computation = "<html>computation \xC2\xA3</html>";
    const std::string pdf = std::string("%PDF-1.4\n\0\x01\xFF", 12);
    std::ofstream(folder_ / "accounts.xhtml", std::ios::binary) << accounts;
    std::ofstream(folder_ / "comp.xhtml", std::ios::binary) << computation;
    std::ofstream(folder_ / "notes.pdf", std::ios::binary) << pdf;
    auto attach = [&](const fs::path& path, std::int32_t kind, std::int32_t format) {
        AttachmentRecord a;
        a.path = path.string();
        a.kind = kind;
        a.format = format;
        lib_.AddAttachment(&a);
    };
    WriteSmallReturn(lib_);
    attach(folder_ / "accounts.xhtml", 2, 1);
    attach(folder_ / "notes.pdf", 0, 0);
    attach(folder_ / "comp.xhtml", 1, 1);
    std::string irmark;
    std::string xml;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_9", "", irmark, xml)) << lib_.LastError();
    const std::size_t comp = xml.find("<Computation><Instance><EncodedInlineXBRLDocument Filename=\"comp.xhtml\">" +
                                      electronicreturn::Base64(computation) + "</EncodedInlineXBRLDocument>");
    const std::size_t acc = xml.find("<Accounts><Instance><EncodedInlineXBRLDocument Filename=\"accounts.xhtml\">" +
                                     electronicreturn::Base64(accounts) + "</EncodedInlineXBRLDocument>");
    ASSERT_NE(comp, std::string::npos) << xml;
    ASSERT_NE(acc, std::string::npos) << xml;
    EXPECT_LT(comp, acc);
    EXPECT_NE(xml.find("<Attachment Filename=\"notes.pdf\" Format=\"pdf\" Size=\"12\" Type=\"other\">" +
                       electronicreturn::Base64(pdf) + "</Attachment>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(electronicreturn::Base64("Man"), "TWFu");  // the encoding itself, on the standard example
    TaxXmlValidator validator(3, nullptr, SchemaDir().string());
    bool shown = false;
    EXPECT_TRUE(validator.ValidateXML(xml, &shown));
    EXPECT_TRUE(validator.CheckedReturnBody());
    // A changed attachment changes the IRmark.
    std::ofstream(folder_ / "notes.pdf", std::ios::binary) << pdf << "x";
    std::string other;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_9", "", other, xml)) << lib_.LastError();
    EXPECT_NE(other, irmark);

    struct Case {
        const char* file;
        std::int32_t kind;
        std::int32_t format;
        const char* reason;
    };
    std::ofstream(folder_ / "a#b.pdf", std::ios::binary) << pdf;
    for (const Case& c : {Case{"missing.pdf", 2, 0, "cannot be read"}, Case{"a#b.pdf", 2, 0, "a name the return cannot carry"},
                          Case{"comp.xhtml", 0, 1, "neither the accounts nor the computation"}}) {
        SCOPED_TRACE(c.file);
        fs::remove(folder_ / "CT7_10.xml");
        WriteSmallReturn(lib_);
        attach(folder_ / c.file, c.kind, c.format);
        EXPECT_FALSE(lib_.WriteReturn(folder_.string(), "CT7_10", "", irmark, xml));
        EXPECT_NE(lib_.LastError().find(c.reason), std::string::npos) << lib_.LastError();
        EXPECT_NE(lib_.LastError().find(c.file), std::string::npos) << lib_.LastError();
        EXPECT_FALSE(fs::exists(folder_ / "CT7_10.xml"));
    }
}

}  // namespace

namespace {

// The figures of the main return's later pages as their fillers write them: each lands in its place of the 2014
// return, and the return stays valid.
TEST_F(ElectronicReturnTest, TheLaterPagesFiguresHaveTheirPlacesInAValidReturn) {
    WriteSmallReturn(lib_);
    const struct {
        const char* parent;
        const char* element;
        double amount;  // a tick when below 0
        const char* written;
    } figures[] = {
        {"DeductionsAndReliefs", "TradingLossesCarriedForwardClaimedTotalProfits", 700, "<TradingLossesCarriedForward>700.00<"},
        {"DeductionsAndReliefs", "NorthernIrelandProfitsIncluded", 400, "<NorthernIrelandProfitsIncluded>400.00<"},
        {"TaxReconciliation", "RandDOnlyTaxCredit", 1200, "<ResearchAndDevelopmentCredit>1200.00<"},
        {"TaxReconciliation", "CreativeTaxCredit", 300, "<CreativeCredit>300.00<"},
        {"TaxReconciliation", "ResearchAndDevelopmentTaxCredit", 1500, "<ResearchAndDevelopmentVaccineOrCreativeTaxCredit>1500.00<"},
        {"TaxReconciliation", "LandRemediation", 50, "<LandRemediationCredit>50.00<"},
        {"TaxReconciliation", "CapitalAllowancesTaxCredit", 80, "<CapitalAllowancesFirstYearCredit>80.00<"},
        {"TaxReconciliation", "ResearchAndDevelopmentTaxCreditPayable", 500, "<SurplusResearchAndDevelopmentCreditsOrCreativeCreditPayable>500.00<"},
        {"TaxReconciliation", "CapitalAllowancesTaxCreditPayable", 80, "<CapitalAllowancesFirstYearCreditPayable>80.00<"},
        {"TaxReconciliation", "TaxRefundsSurrendered", 40, "<RefundsSurrendered>40.00<"},
        {"CalculationOfTaxOutstandingOrOverpaid", "BoxA11InCT600ACompleted", -1, "<CT600AreliefDue>yes<"},
        {"CalculationOfTaxOutstandingOrOverpaid", "BankLevy", 60, "<BankLevyPayable>60.00<"},
        {"Indicators", "ShouldHaveMadeQuarterlyPaymentsUnderCorpTaxReg1998", -1, "<InstalmentPayments>yes<"},
        {"Indicators", "HasMadeCrossBorderRoyaltyPayments", -1, "<CrossBorderRoyalty>yes<"},
        {"ResearchAndDevelopment", "ClaimMadeBySME", -1, "<SMEclaim>yes<"},
        {"ResearchAndDevelopment", "RandDandCreativeEnhancedExpenditure", 20000, "<RandDAndCreativeEnhancedExpenditure>20000.00<"},
        {"LandRemediation", "AmountEqualTo150PercentOfActualExpenditure", 750, "<LandRemediationEnhancedExpenditure>750.00<"},
        {"ChargesAndAllowancesIncluded", "AnnualInvestmentAllowance", 5000, "<AIACapitalAllowancesInc>5000.00<"},
        {"ChargesAndAllowancesIncluded", "MachineryAndPlantOtherCapitalAllowances", 900, "<CapitalAllowances>900.00<"},
        {"ChargesAndAllowancesIncluded", "ZeroEmissionsCarsCapitalAllowances", 700, "<CapitalAllowances>700.00<"},
        {"ChargesAndAllowancesNotIncluded", "ChargesAndAllowancesAIA", 100, "<AIACapitalAllowancesNotInc>100.00<"},
        {"ChargesAndAllowancesNotIncluded", "StructuresAndBuildingsAllowances", 500, "<StructuresAndBuildingsCapitalAllowances>500.00<"},
        {"ChargesAndAllowancesNotIncluded", "ElectricChargePointsBC", 610, "<BalancingCharges>610.00<"},
        {"ChargesAndAllowancesNotIncluded", "ChargesAndAllowancesOtherNonTradingCA", 60, "<CapitalAllowances>60.00<"},
        {"ChargesAndAllowancesNotIncluded", "ChargesAndAllowancesIncludesFlatConversionAllowances", -1, nullptr},
        {"Expenditure", "ExpenditureOnMachineryWhereFYAIsClaimed", 12345, "<MachineryAndPlantExpenditure>12345.00<"},
        {"Expenditure", "QualifyingExpenditureSBA", 3000, "<StructuresAndBuildings>3000.00<"},
        {"LossesDeficitsAndExcessAmounts", "TradingLossesCaseIArising", 4000, "<Arising>4000.00<"},
        {"LossesDeficitsAndExcessAmounts", "ExcessManagementExpensesMaxAvail", 250, "<SurrenderMaximum>250.00<"},
        {"LossesDeficitsAndExcessAmounts", "CapitalLossesArising", 90, "<CapitalLosses>90.00<"},
        {"RepaymentsCoveredByThisReturn", "PayableResearchAndDevelopmentTaxCredit", 500, "<RandDTaxCredit>500.00<"},
        {"RepaymentsCoveredByThisReturn", "PayableResearchAndDevelopmentTaxExpenditureCredit", 300, "<RandDExpenditureCredit>300.00<"},
        {"RepaymentsCoveredByThisReturn", "PayableCapitalAllowancesFirstYearTaxCredit", 80, "<PayableCapitalAllowancesFirstYearCredit>80.00<"},
    };
    for (const auto& f : figures) {
        if (f.amount < 0) lib_.SetFlagElement(f.parent, f.element, 1);
        else lib_.SetMoneyElement(f.parent, f.element, f.amount);
    }
    std::string irmark;
    std::string xml;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_5", "", irmark, xml)) << lib_.LastError();
    for (const auto& f : figures) {
        if (f.written == nullptr) continue;
        EXPECT_NE(xml.find(f.written), std::string::npos) << f.element;
    }
    EXPECT_EQ(xml.find("FlatConversion"), std::string::npos);
    std::vector<ReturnValidationMessage> messages;
    TaxXmlValidator validator(3, [&](const std::vector<ReturnValidationMessage>& m) { messages = m; },
                              SchemaDir().string());
    bool shown = true;
    EXPECT_TRUE(validator.ValidateXML(xml, &shown));
    EXPECT_TRUE(validator.CheckedReturnBody());
    for (const auto& m : messages) ADD_FAILURE() << m.text;
}

// A company whose profits, losses and gains have pence can file: each box of whole pounds states its amount
// rounded to the pound as the printed return does, each tax figure keeps its pence, and the return is valid.
TEST_F(ElectronicReturnTest, FiguresWithPenceGoToWholePoundBoxesRoundedAndTheReturnIsValid) {
    WriteSmallReturn(lib_, 1900.37, 10000.49);
    const struct {
        const char* parent;
        const char* element;
        double amount;
        const char* returned;  // the element of the 2014 return
        const char* text;
    } figures[] = {
        {"ChargeableGains", "GrossChargeableGains", 2500.75, "GrossGains", "2501.00"},
        {"ChargeableGains", "AllowableLossesIncludingLossesBroughtForward", 500.25, "AllowableLosses", "500.00"},
        {"ChargeableGains", "NetChargeableGains", 2000.50, "NetChargeableGains", "2001.00"},
        {"DeductionsAndReliefs", "TradingLossesCarriedForwardClaimedTotalProfits", 700.60, "TradingLossesCarriedForward", "701.00"},
        {"LossesDeficitsAndExcessAmounts", "TradingLossesCaseIArising", 4000.45, "Arising", "4000.00"},
        {"TaxReconciliation", "RandDOnlyTaxCredit", 1200.37, "ResearchAndDevelopmentCredit", "1200.37"},
    };
    for (const auto& f : figures) lib_.SetMoneyElement(f.parent, f.element, f.amount);
    std::string irmark;
    std::string xml;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_6", "", irmark, xml)) << lib_.LastError();
    for (const auto& f : figures) EXPECT_EQ(ElementText(xml, f.returned), f.text) << f.element;
    EXPECT_EQ(ElementText(xml, "Profits"), "10000.00");
    EXPECT_EQ(ElementText(xml, "NetProfits"), "10000.00");
    EXPECT_EQ(ElementText(xml, "Profit"), "10000.00");
    EXPECT_EQ(ElementText(xml, "TaxPayable"), "1900.37");
    // The writes themselves keep what the fillers gave.
    const auto& writes = lib_.Writes();
    const auto profits = std::find_if(writes.begin(), writes.end(), [](const ElectronicReturnWrite& w) {
        return w.element == "TradingAndProfessionalProfits";
    });
    ASSERT_NE(profits, writes.end());
    EXPECT_EQ(profits->value, "10000.49");

    std::string out;
    EXPECT_EQ(ValidateReturnBody(xml, folder_, &out), 0) << out;
    std::vector<ReturnValidationMessage> messages;
    TaxXmlValidator validator(3, [&](const std::vector<ReturnValidationMessage>& m) { messages = m; },
                              SchemaDir().string());
    bool shown = true;
    EXPECT_TRUE(validator.ValidateXML(xml, &shown));
    EXPECT_TRUE(validator.CheckedReturnBody());
    for (const auto& m : messages) ADD_FAILURE() << m.text;
}

// A box of whole pounds is rounded from the amount given, half a pound away from zero, never from its text in
// pence; a tax figure keeps its pence.
TEST_F(ElectronicReturnTest, WholePoundBoxesRoundTheAmountGivenAndTaxFiguresKeepTheirPence) {
    const struct {
        double amount;
        const char* pounds;  // as a box of whole pounds states it
        const char* pence;   // as a figure of pounds and pence states it
    } cases[] = {
        {1234.49, "1234.00", "1234.49"},
        {1234.50, "1235.00", "1234.50"},
        {1234.4951, "1234.00", "1234.50"},  // its pence round up to the half pound; the amount is below it
        {2.505, "3.00", "2.50"},            // a half penny
        {0.49, "0.00", "0.49"},
        {-1234.50, "-1235.00", "-1234.50"},  // a negative rounds away from zero, as the printed box does
        {-0.004, "0.00", "0.00"},            // never "-0.00"
    };
    for (const auto& c : cases) {
        WriteSmallReturn(lib_);
        lib_.SetMoneyElement("Income", "BankBuildingSocietyOrOtherInterest", c.amount);
        lib_.SetMoneyElement("TaxReconciliation", "RandDOnlyTaxCredit", c.amount);
        std::string irmark;
        std::string xml;
        ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_7", "", irmark, xml)) << lib_.LastError();
        EXPECT_EQ(ElementText(xml, "NonTradingLoanProfitsAndGains"), c.pounds) << c.amount;
        EXPECT_EQ(ElementText(xml, "ResearchAndDevelopmentCredit"), c.pence) << c.amount;
    }
}

// A box of whole pounds that takes only amounts above 0 leaves out an amount that rounds to no pound, and says so.
TEST_F(ElectronicReturnTest, AnAmountThatRoundsToNoPoundIsLeftOutOfABoxOfAmountsAboveZero) {
    const struct {
        double amount;
        const char* text;  // null: left out
    } cases[] = {
        {0.40, nullptr},
        {0.50, "1.00"},
        {1234.49, "1234.00"},
    };
    for (const auto& c : cases) {
        WriteSmallReturn(lib_);
        lib_.SetMoneyElement("OtherInformation", "TotalLoansOutstandingAtEndOfReturnPeriod", c.amount);
        std::string irmark;
        std::string xml;
        ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_8", "", irmark, xml)) << lib_.LastError();
        const bool logged = std::any_of(lib_.Log().begin(), lib_.Log().end(), [](const std::string& line) {
            return line.rfind("left out OtherInformation/TotalLoansOutstandingAtEndOfReturnPeriod", 0) == 0;
        });
        if (c.text == nullptr) {
            EXPECT_EQ(xml.find("TotalLoansOutstanding"), std::string::npos) << c.amount;
            EXPECT_TRUE(logged) << c.amount;
        } else {
            EXPECT_NE(xml.find("<TotalLoansOutstanding>" + std::string(c.text) + "</TotalLoansOutstanding>"),
                      std::string::npos)
                << c.amount;
            EXPECT_FALSE(logged) << c.amount;
        }
    }
}

// One controlled foreign company as page CT600B sends it: every element of its row, numbered.
struct ForeignCompany {
    std::string name;
    std::string territory;
    std::string exemption;
    double percentage, profits, tax, creditable, reliefs, act, charge;
};

void WriteForeignCompany(CElectronicTaxReturnDataAccess& lib, int n, const ForeignCompany& c) {
    const std::string list = "ControlledForeignCompaniesList";
    const std::string k = std::to_string(n);
    lib.SetTextElement(list, "NameofCFC" + k, c.name);
    lib.SetTextElement(list, "Territory" + k, c.territory);
    lib.SetTextElement(list, "ExemptionDue" + k, c.exemption);
    lib.SetMoneyElement(list, "PercentageOfAppProfitsAndCreditableTax" + k, c.percentage);
    lib.SetMoneyElement(list, "ChargeableProfits" + k, c.profits);
    lib.SetMoneyElement(list, "TaxOnChargeableProfits" + k, c.tax);
    lib.SetMoneyElement(list, "CreditableTax" + k, c.creditable);
    lib.SetMoneyElement(list, "ReliefsInTermsOfTax" + k, c.reliefs);
    lib.SetMoneyElement(list, "ACTAsRestricted" + k, c.act);
    lib.SetMoneyElement(list, "S747TaxChargeable" + k, c.charge);
}

// Page CT600B sends every element of every company; the 2014 return has each state the exemption it is due or its
// tax calculation. A company with chargeable profits states its calculation (its exemption text left out, a figure of
// 0 that the return takes only above 0 left out); one without states its exemption. The totals, the page's mark and
// boxes 490 and 500 go to their places and the return validates.
TEST_F(ElectronicReturnTest, AControlledForeignCompanyStatesItsExemptionOrItsTaxCalculation) {
    WriteSmallReturn(lib_, 7900.0);
    lib_.SetFlagElement("AboutThisReturn", "CT600B", 1);
    // 40,000 of chargeable profits apportioned whole: tax 10,000 less 4,000 of creditable tax, a charge of 6,000.
    WriteForeignCompany(lib_, 1, {"Offshore Widgets SA", "Ruritania", "None", 100, 40000, 10000, 4000, 0, 0, 6000});
    WriteForeignCompany(lib_, 2, {"Exempt Holdings BV", "Netherlands", "Excluded territories", 0, 0, 0, 0, 0, 0, 0});
    lib_.SetMoneyElement("ControlledForeignCompanies", "TotalF", 10000);
    lib_.SetMoneyElement("ControlledForeignCompanies", "TotalG", 4000);
    lib_.SetMoneyElement("ControlledForeignCompanies", "TotalJ", 6000);
    lib_.SetFlagElement("ControlledForeignCompanies", "ContinuationForPage2", 1);
    lib_.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "TaxPayableUnderS747ICTA", 6000);
    lib_.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "CFCandBankLevyTotal", 6000);
    std::string irmark;
    std::string xml;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_13", "", irmark, xml)) << lib_.LastError();
    std::string out;
    EXPECT_EQ(ValidateReturnBody(xml, folder_, &out), 0) << out << xml;
    EXPECT_EQ(ElementText(xml, "CT600B"), "yes");
    EXPECT_EQ(ElementText(xml, "CFCtaxPayable"), "6000.00");
    EXPECT_EQ(ElementText(xml, "CFCandBankLevyTotal"), "6000.00");
    const std::string page = ElementText(xml, "ControlledForeignCompanies");
    const std::string charged = page.substr(0, page.find("</CompanyInformation>"));
    const std::string exempt = page.substr(page.find("</CompanyInformation>"));
    EXPECT_EQ(ElementText(charged, "Name"), "Offshore Widgets SA");
    EXPECT_EQ(ElementText(charged, "Territory"), "Ruritania");
    EXPECT_EQ(charged.find("ExemptionDue"), std::string::npos) << charged;
    EXPECT_EQ(ElementText(charged, "Percentage"), "100.00");
    EXPECT_EQ(ElementText(charged, "ChargeableProfits"), "40000.00");
    EXPECT_EQ(ElementText(charged, "TaxOnChargeable"), "10000.00");
    EXPECT_EQ(ElementText(charged, "CreditableTax"), "4000.00");
    EXPECT_EQ(charged.find("ReliefsInTaxTerms"), std::string::npos) << "a relief of 0 is no relief: " << charged;
    EXPECT_EQ(charged.find("ACTrestricted"), std::string::npos) << charged;
    EXPECT_EQ(ElementText(charged, "CFCchargeDue"), "6000.00");
    EXPECT_EQ(ElementText(exempt, "Name"), "Exempt Holdings BV");
    EXPECT_EQ(ElementText(exempt, "ExemptionDue"), "Excluded territories");
    EXPECT_EQ(exempt.find("CFCTaxCalculation"), std::string::npos) << exempt;
    EXPECT_EQ(ElementText(page, "TotalTaxChargeable"), "10000.00");
    EXPECT_EQ(ElementText(page, "TotalCreditableTax"), "4000.00");
    EXPECT_EQ(ElementText(page, "TotalCFCtaxChargeble"), "6000.00");
    EXPECT_EQ(page.find("Continuation"), std::string::npos) << "the return carries every company";
    EXPECT_NE(std::find(lib_.Log().begin(), lib_.Log().end(),
                        "left out ControlledForeignCompanies/CompanyInformation[1]/ExemptionDue: the company is "
                        "charged on its chargeable profits and states its tax calculation"),
              lib_.Log().end());
}

// A company the 2014 return cannot state stops the return, naming the company and why; nothing is written.
TEST_F(ElectronicReturnTest, AControlledForeignCompanyTheReturnCannotStateStopsItNamingTheCompany) {
    const ForeignCompany charged{"Offshore Widgets SA", "Ruritania", "", 100, 40000, 10000, 4000, 0, 0, 6000};
    const struct {
        const char* what;
        ForeignCompany company;
        const char* reason;
    } cases[] = {
        {"no exemption and no profits", {"Idle Holdings SA", "Ruritania", "", 0, 0, 0, 0, 0, 0, 0},
         "the controlled foreign company 2 \"Idle Holdings SA\" states neither the exemption it is due nor chargeable "
         "profits"},
        {"tax without profits", {"Idle Holdings SA", "Ruritania", "Excluded territories", 0, 0, 500, 0, 0, 0, 500},
         "the controlled foreign company 2 \"Idle Holdings SA\" states tax on its profits without chargeable profits"},
        {"no percentage", {"Idle Holdings SA", "Ruritania", "", 0, 1000, 250, 0, 0, 0, 250},
         "the controlled foreign company 2 \"Idle Holdings SA\" is charged on chargeable profits without the "
         "percentage of its profits apportioned"},
        {"no territory", {"Idle Holdings SA", "", "Excluded territories", 0, 0, 0, 0, 0, 0, 0},
         "the controlled foreign company 2 \"Idle Holdings SA\" has no territory: the return takes one of 2 to 56"},
        {"a long name", {std::string(57, 'N'), "Ruritania", "Excluded territories", 0, 0, 0, 0, 0, 0, 0},
         "has a name of 57 characters: the return takes one of 2 to 56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSmallReturn(lib_, 7900.0);
        lib_.SetFlagElement("AboutThisReturn", "CT600B", 1);
        WriteForeignCompany(lib_, 1, charged);
        WriteForeignCompany(lib_, 2, c.company);
        std::string irmark;
        std::string xml;
        EXPECT_FALSE(lib_.WriteReturn(folder_.string(), "CT7_14", "", irmark, xml));
        EXPECT_NE(lib_.LastError().find(c.reason), std::string::npos) << lib_.LastError();
        EXPECT_TRUE(xml.empty());
        EXPECT_FALSE(fs::exists(folder_ / "CT7_14.xml"));
    }
}

// The page-1 and declaration writes of a return without profits chargeable; `figures` adds the boxes its fillers
// write (a zero amount that is not forced is never written, so a nil return has no figure at all).
void WriteReturnWithoutChargeableProfits(CElectronicTaxReturnDataAccess& lib, void (*figures)(CElectronicTaxReturnDataAccess&)) {
    SYSTEMTIME start{};
    start.wYear = 2023;
    start.wMonth = 4;
    start.wDay = 1;
    ASSERT_TRUE(lib.StartReturn(1));
    ASSERT_TRUE(lib.SetGatewayDetails("SENDER1", "pw", "", "1234", &start, 1, 1, ""));
    lib.SetTextElement("NewOrAmended", "ReturnType", "new");
    lib.SetTextElement("CompanyInformation", "Name", "Quiet Holdings Ltd");
    lib.SetTextElement("CompanyInformation", "TaxReferenceUTR", "1234567890");
    lib.SetTextElement("CompanyInformation", "Type", "0");
    lib.SetTextElement("AboutThisReturn", "PeriodFrom", "2023-04-01");
    lib.SetTextElement("AboutThisReturn", "PeriodTo", "2024-03-31");
    lib.SetFlagElement("AboutThisReturn", "AccountsThisPeriod", 1);
    lib.SetFlagElement("AboutThisReturn", "ComputationsThisPeriod", 1);
    figures(lib);
    lib.SetTextElement("Declaration", "Name", "A Director");
    lib.SetTextElement("Declaration", "Status", "Director");
}

// A dormant company and a company whose trading loss takes its other income have no profits chargeable and no
// tax: their returns still state the amounts the schema requires, as 0.00, and validate. The counts of associated
// companies, with no financial year charged, are left out. A return with tax keeps its own amounts.
TEST_F(ElectronicReturnTest, AReturnWithoutProfitsChargeableStatesTheRequiredAmountsAsZeroAndValidates) {
    const struct {
        const char* what;
        void (*figures)(CElectronicTaxReturnDataAccess&);
        const char* kept;  // an element of the figures that stays, or null
        const char* tax_payable;
    } cases[] = {
        {"dormant", [](CElectronicTaxReturnDataAccess& lib) {
             lib.SetTextElement("TaxCalculation", "NumberOfAssociatedCompaniesInThisPeriod", "0");
         }, nullptr, "0.00"},
        {"loss against other income", [](CElectronicTaxReturnDataAccess& lib) {
             lib.SetMoneyElement("Income", "BankBuildingSocietyOrOtherInterest", 2500);
             lib.SetMoneyElement("ChargeableGains", "ProfitsBeforeOtherDeductionsAndReliefs", 2500);
             lib.SetMoneyElement("DeductionsAndReliefs", "TradingLosses", 2500);
             lib.SetTextElement("TaxCalculation", "NumberOfAssociatedCompaniesInThisPeriod", "2");
             lib.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "TaxPayableUnderS419ICTA", 0);
             lib.SetMoneyElement("LossesDeficitsAndExcessAmounts", "TradingLossesCaseIArising", 80000);
         }, "<TradingLosses>2500.00</TradingLosses>", "0.00"},
        {"loans to participators only", [](CElectronicTaxReturnDataAccess& lib) {
             lib.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "TaxPayableUnderS419ICTA", 3375);
             lib.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "TaxPayable", 3375);
         }, "<LoansToParticipators>3375.00</LoansToParticipators>", "3375.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteReturnWithoutChargeableProfits(lib_, c.figures);
        std::string irmark;
        std::string xml;
        ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_11", "", irmark, xml)) << lib_.LastError();
        std::string out;
        EXPECT_EQ(ValidateReturnBody(xml, folder_, &out), 0) << out << xml;
        EXPECT_EQ(ElementText(xml, "ChargeableProfits"), "0.00") << xml;
        EXPECT_EQ(ElementText(xml, "NetCorporationTaxChargeable"), "0.00") << xml;
        EXPECT_EQ(ElementText(xml, "TaxPayable"), c.tax_payable) << xml;
        EXPECT_EQ(xml.find("<TaxPayable>", xml.find("<TaxPayable>") + 1), std::string::npos) << "stated twice: " << xml;
        EXPECT_EQ(xml.find("<CorporationTaxChargeable>"), std::string::npos) << xml;
        if (c.kept != nullptr) {
            EXPECT_NE(xml.find(c.kept), std::string::npos) << xml;
        }
    }

    // A return with tax is left as its fillers wrote it.
    WriteSmallReturn(lib_, 1900.0, 10000.0);
    std::string irmark;
    std::string xml;
    ASSERT_TRUE(lib_.WriteReturn(folder_.string(), "CT7_12", "", irmark, xml)) << lib_.LastError();
    EXPECT_EQ(ElementText(xml, "ChargeableProfits"), "10000.00");
    EXPECT_EQ(ElementText(xml, "NetCorporationTaxChargeable"), "1900.00");
    EXPECT_EQ(ElementText(xml, "TaxPayable"), "1900.00");
    EXPECT_NE(xml.find("<FinancialYearOne>"), std::string::npos);
    EXPECT_TRUE(std::none_of(lib_.Log().begin(), lib_.Log().end(),
                             [](const std::string& line) { return line.rfind("stated ", 0) == 0; }));
}

// The whole-pound boxes are the schema's amounts without pence, and only those.
TEST(ElementMapTest, WholePoundPathsAreTheAmountsWithoutPence) {
    const struct {
        const char* path;
        bool whole;
    } cases[] = {
        {"IRenvelope/CompanyTaxReturn/CompanyTaxCalculation/Income/Trading/Profits", true},
        {"IRenvelope/CompanyTaxReturn/CompanyTaxCalculation/ChargeableGains/NetChargeableGains", true},
        {"IRenvelope/CompanyTaxReturn/CompanyTaxCalculation/CorporationTaxChargeable/FinancialYearOne/Details[2]/Profit", true},
        {"IRenvelope/CompanyTaxReturn/CompanyTaxCalculation/CorporationTaxChargeable/FinancialYearOne/Details[2]/Tax", false},
        {"IRenvelope/CompanyTaxReturn/CalculationOfTaxOutstandingOrOverpaid/TaxPayable", false},
        {"IRenvelope/CompanyTaxReturn/CompanyInformation/CompanyName", false},
        {"IRenvelope/CompanyTaxReturn/NoSuchElement", false},
        {"IRenvelope/CompanyTaxReturn/LoansByCloseCompanies", false},  // a group of amounts is not an amount
    };
    for (const auto& c : cases) EXPECT_EQ(electronicreturn::IsCT2014WholePoundPath(c.path), c.whole) << c.path;
    EXPECT_TRUE(electronicreturn::IsCT2014NonZeroWholePoundPath(
        "IRenvelope/CompanyTaxReturn/ControlledForeignCompanies/CompanyInformation[2]/CFCTaxCalculation/ChargeableProfits"));
    EXPECT_FALSE(electronicreturn::IsCT2014NonZeroWholePoundPath(
        "IRenvelope/CompanyTaxReturn/CompanyTaxCalculation/Income/Trading/Profits"));
    // Amounts of pence or a rate that take no 0 are known too, with their list positions ignored.
    const std::string cfc = "IRenvelope/CompanyTaxReturn/ControlledForeignCompanies/";
    for (const char* path : {"CompanyInformation[3]/CFCTaxCalculation/CreditableTax",
                             "CompanyInformation/CFCTaxCalculation/Percentage", "TotalTaxChargeable"})
        EXPECT_TRUE(electronicreturn::IsCT2014NonZeroAmountPath(cfc + path)) << path;
    const std::string payable = "IRenvelope/CompanyTaxReturn/CalculationOfTaxOutstandingOrOverpaid/CFCtaxPayable";
    for (const std::string& path : {cfc + "CompanyInformation/CFCTaxCalculation/CFCchargeDue", payable})
        EXPECT_FALSE(electronicreturn::IsCT2014NonZeroAmountPath(path)) << path;
    for (std::size_t i = 0; i < electronicreturn::kCT2014NonZeroWholePoundPathCount; ++i)
        EXPECT_TRUE(electronicreturn::IsCT2014WholePoundPath(electronicreturn::kCT2014NonZeroWholePoundPaths[i]))
            << electronicreturn::kCT2014NonZeroWholePoundPaths[i];
    for (std::size_t i = 0; i < electronicreturn::kCT2014WholePoundPathCount; ++i)
        EXPECT_GE(electronicreturn::CT2014PathOrder(electronicreturn::kCT2014WholePoundPaths[i]), 0)
            << electronicreturn::kCT2014WholePoundPaths[i];
}

}  // namespace
