#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "records/client/StringTableCTax.h"

namespace {

// The name="..." attributes of the return schema, or nothing when the schema is not beside the project.
std::set<std::string> SchemaNames() {
    std::set<std::string> names;
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    std::ifstream in(std::string(root != nullptr ? root : ".") + "/data/hmrc/CT-2014-v1-993.xsd");
    if (!in) return names;
    std::stringstream text;
    text << in.rdbuf();
    const std::string xsd = text.str();
    const std::string attr = "name=\"";
    for (std::size_t at = xsd.find(attr); at != std::string::npos; at = xsd.find(attr, at)) {
        at += attr.size();
        const std::size_t close = xsd.find('"', at);
        if (close == std::string::npos) break;
        if (close > at) names.insert(xsd.substr(at, close - at));
        at = close;
    }
    return names;
}

struct KnownString {
    std::uint32_t id;
    const char* text;
};

// Element names the return writers depend on, by id.
constexpr KnownString kKnown[] = {
    {30001, "CompanyInformation"},
    {30002, "Name"},
    {30004, "TaxReference"},
    {30013, "PeriodFrom"},
    {30076, "TaxCalculation"},
    {30081, "CompanyClaimsToBeChargedAtStartingRate"},
    {30090, "CorporationTax"},
    {30098, "ReliefsAndDeductionsInTermsofTax"},
    {30122, "TaxOverpaid"},
    {30486, "List"},
    {30487, "UTR"},
    {30488, "DistrictNumber"},
    {30500, "NewOrAmended"},
    {30501, "ReturnType"},
    {30523, "ShortReturn"},
    {30524, "IsShort"},
    {30556, "CT600L"},
    {30700, "BankSurchargePayable"},
    {31200, "NorthernIreland"},
    {31531, "ShouldHaveMadeInstalmentPaymentsAsVeryLargeCompany"},
};

TEST(StringTableCTax, KnownIdsGiveTheirTexts) {
    for (const KnownString& k : kKnown) EXPECT_EQ(CStringTableCTax::GetString(k.id).str(), k.text) << "id " << k.id;
}

TEST(StringTableCTax, EverySectionHeadingOfCompanyInformationIsOneName) {
    // The company information parent is looked up under several ids, one per page; all must be the same name,
    // and a valid element name (no blank).
    for (std::uint32_t id : {30001u, 30200u, 30232u, 30259u, 30298u, 30322u, 30376u, 30415u, 30458u, 30474u})
        EXPECT_EQ(CStringTableCTax::GetString(id).str(), "CompanyInformation") << "id " << id;
}

TEST(StringTableCTax, IdsWithoutAStringGiveAnEmptyText) {
    for (std::uint32_t id : {0u, 1u, 30000u, 30057u, 30203u, 30580u, 31532u, 0xFFFFFFFEu}) {
        EXPECT_EQ(CStringTableCTax::GetString(id).str(), "") << "id " << id;
        EXPECT_EQ(CStringTableCTax::GetString(id).str(), "") << "id " << id << ", second look-up";
    }
}

TEST(StringTableCTax, TheNoStringIdGivesItsMessage) {
    EXPECT_EQ(CStringTableCTax::GetString(0xFFFFFFFFu).str(), "<Could not find string>");
    EXPECT_EQ(CStringTableCTax::GetString(CStringTableCTax::kNoStringId).str(), "<Could not find string>");
}

TEST(StringTableCTax, EveryResourceTextIsFoundByItsId) {
    // Looked up twice so that the second answer comes from the kept texts.
    for (int pass = 0; pass < 2; ++pass)
        for (const CTaxStringEntry& e : CTaxStringResource()) {
            ASSERT_NE(e.text, nullptr);
            EXPECT_EQ(CStringTableCTax::GetString(e.id).str(), e.text) << "id " << e.id << ", pass " << pass;
            EXPECT_EQ(LoadCTaxStringResource(e.id).str(), e.text) << "id " << e.id;
        }
}

TEST(StringTableCTax, ResourceIdsAreSortedAndEachIdOnce) {
    const auto table = CTaxStringResource();
    ASSERT_FALSE(table.empty());
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_TRUE(seen.insert(table[i].id).second) << "id " << table[i].id << " twice";
        if (i > 0) {
            EXPECT_LT(table[i - 1].id, table[i].id);
        }
    }
}

// A name of letters, digits, '_', '.' and '-' that starts with a letter or '_'.
bool IsXmlName(const std::string& text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    for (char ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '.' && ch != '-') return false;
    return true;
}

TEST(StringTableCTax, ElementNamesAreValidXmlNames) {
    for (const CTaxStringEntry& e : CTaxStringResource()) {
        if (e.id < 30001) continue;
        EXPECT_TRUE(IsXmlName(e.text)) << "id " << e.id << " \"" << e.text << "\"";
    }
}

TEST(StringTableCTax, NamesSharedWithTheCurrentSchemaAreSpelledAsItSpellsThem) {
    const std::set<std::string> schema = SchemaNames();
    // The schema is kept in the project (data/hmrc); without it the test cannot check the names.
    ASSERT_FALSE(schema.empty()) << "return schema data/hmrc/CT-2014-v1-993.xsd not found in the project";
    // Names that the current schema also uses; a misspelling here would not validate.
    for (std::uint32_t id : {30001u, 30002u, 30003u, 30004u, 30024u, 30036u, 30058u, 30076u, 30090u, 30107u,
                             30115u, 30122u, 30189u, 30190u, 30239u, 30266u, 30455u, 30489u, 30501u, 30556u,
                             30579u, 30700u, 30703u, 31054u, 31200u}) {
        const std::string name = CStringTableCTax::GetString(id).str();
        EXPECT_TRUE(schema.count(name) == 1) << "id " << id << " \"" << name << "\" not in the schema";
    }
}

}  // namespace
