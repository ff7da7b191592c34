// The taxonomy registry: choice by date and by name, the descriptor set, the key facts and the current taxonomy.
#include <gtest/gtest.h>

#include <string>

#include "sharedtypes/dates.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/TaxonomyRegistry.h"

namespace {

// Dates are passed about as day numbers, so the registry compares plain integers and plus or minus
// one is the next or previous day.
long Day(int y, int m, int d) { return civil::DayNumber(y, m, d); }

// The cases straddle 1 April 2015: 31 March 2015 still gives id 12 and the next day gives id 40.
// The outer dates show that 12 reaches back to at least April 2008 and 40 forward to at least
// April 2023.
TEST(TaxonomyRegistryTest, ByDateTheComputationTaxonomyOfThePeriod) {
    const struct {
        long date;
        std::int32_t id;
        const char* name;
        const char* schema;
    } cases[] = {
        {Day(2008, 4, 1), 12, "ct-2014-10-01", "http://www.hmrc.gov.uk/schemas/ct/comp/2014-10-01/ct-2014-10-01.xsd"},
        {Day(2015, 3, 31), 12, "ct-2014-10-01", "http://www.hmrc.gov.uk/schemas/ct/comp/2014-10-01/ct-2014-10-01.xsd"},
        {Day(2015, 4, 1), 40, "ct-comp-2020", "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd"},
        {Day(2023, 4, 1), 40, "ct-comp-2020", "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTaxonomyIdForDate(c.date), c.id) << c.name;
        EXPECT_EQ(GetTaxonomyNameForDate(c.date), c.name);
        EXPECT_EQ(GetTaxonomySchemaLocationForDate(c.date), c.schema);
        // Asserted rather than expected because the next line dereferences the pointer: a date
        // without an entry ends the test here instead of crashing it.
        ASSERT_NE(GetTaxonomyVersionForDate(c.date), nullptr);
        EXPECT_EQ(GetTaxonomyVersionForDate(c.date)->non_dimensional, 0);
    }
}

// The name is searched for inside the text, so a full schema location, a bare name and a name in
// mid-sentence are all recognised. Text that names no taxonomy falls back to id 4, which the next
// test shows to be non-dimensional.
TEST(TaxonomyRegistryTest, ByNameTheFirstTaxonomyWhoseNameTheTextHolds) {
    const struct {
        const char* text;
        std::int32_t id;
    } cases[] = {{"http://www.hmrc.gov.uk/schemas/ct/comp/2019-04-01/ct-comp-2019.xsd", 35},
                 {"ct-comp-2018", 34},
                 {"uses ct-2017-10-01 here", 25},
                 {"ct-2016-10-01", 24},
                 {"ct-2014-10-01", 12},
                 {"ct-comp-2020", 40},
                 {"no taxonomy named", 4},
                 {"", 4}};
    for (const auto& c : cases) EXPECT_EQ(GetTaxonomyIdForName(c.text), c.id) << c.text;
}

// Ids 0 and 99 are not among the registry's entries and still answer 1, as the descriptor set 4
// does. Id 0 is also what the report context returns after a reset, so code running with no
// taxonomy set takes the non-dimensional path.
TEST(TaxonomyRegistryTest, OnlyTheDescriptorSetAndUnknownIdsAreNonDimensional) {
    const struct {
        std::int32_t id;
        int nonDimensional;
    } cases[] = {{4, 1}, {99, 1}, {0, 1}, {12, 0}, {24, 0}, {25, 0}, {34, 0}, {35, 0}, {40, 0}};
    for (const auto& c : cases) EXPECT_EQ(IsNonDimensionalTaxonomy(c.id), c.nonDimensional) << c.id;
}

TEST(TaxonomyRegistryTest, KeyFactNamesOfEachSet) {
    const struct {
        std::int32_t id;
        TaxonomyKeyFact fact;
        const char* name;
    } cases[] = {{40, TaxonomyKeyFact_TaxDistrict, ""},
                 {4, TaxonomyKeyFact_TaxDistrict, "DescriptorTaxDistrict"},
                 {12, TaxonomyKeyFact_PartnerInAFirm, "CompanyIsAPartnerInAFirm"},
                 {4, TaxonomyKeyFact_PartnerInAFirm, ""},
                 {4, TaxonomyKeyFact_StartOfPeriod, "DescriptorStartOfPeriodForWhichReturnRequired"},
                 {40, TaxonomyKeyFact_CompanyName, "CompanyName"},
                 {35, TaxonomyKeyFact_EndOfPeriod, "EndOfPeriodCoveredByReturn"},
                 {24, TaxonomyKeyFact_TaxReference, "TaxReference"},
                 {99, TaxonomyKeyFact_CompanyName, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetTaxonomyKeyFactName(c.id, c.fact), c.name) << c.id << " " << c.fact;
        // The expected answer is derived from the expected name, so the two functions must agree
        // for every case. The name is wrapped in std::string because comparing the bare pointers
        // would compare addresses, not text.
        EXPECT_EQ(HasTaxonomyKeyFact(c.id, c.fact), std::string(c.name) != "") << c.id << " " << c.fact;
    }
}

TEST(TaxonomyRegistryTest, TheCurrentTaxonomyIsSetByDateAndClearedByTheReset) {
    // The current id is static and outlives a test, so it is cleared first to drop what an earlier
    // test set, and again at the end to leave nothing behind.
    CCorpTaxReportContext::ResetTaxonomyId();
    EXPECT_EQ(CCorpTaxReportContext::GetTaxonomyId(), 0);
    CCorpTaxReportContext::SetTaxonomyForDate(Day(2014, 6, 30));
    EXPECT_EQ(CCorpTaxReportContext::GetTaxonomyId(), 12);
    // No reset comes between the two dates: the later call replaces 12 with 40.
    CCorpTaxReportContext::SetTaxonomyForDate(Day(2020, 6, 30));
    EXPECT_EQ(CCorpTaxReportContext::GetTaxonomyId(), 40);
    EXPECT_EQ(CCorpTaxReportContext::GetTaxonomyName(Day(2020, 6, 30)), "ct-comp-2020");
    CCorpTaxReportContext::ResetTaxonomyId();
    EXPECT_EQ(CCorpTaxReportContext::GetTaxonomyId(), 0);
}

TEST(TaxonomyRegistryTest, EntriesAreInIdOrderAndTheElementNamespaceFollowsTheSchemaFolder) {
    std::vector<std::int32_t> ids;
    for (const auto& [id, v] : TaxonomyVersions()) ids.push_back(id);
    // Comparing whole vectors checks order, membership and count together; a new registry entry
    // must be added here in its place by id.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{4, 12, 24, 25, 34, 35, 40}));
    // The namespace is the schema location of id 40 cut before its last slash, without the file
    // name.
    EXPECT_EQ(GetTaxonomyNamespace(40), "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01");
    EXPECT_EQ(GetTaxonomyNamespace(4), "");
}

}  // namespace
