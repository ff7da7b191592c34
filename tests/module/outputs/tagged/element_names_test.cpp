// The element names of the dimensional tagged computation against the computation taxonomies' published names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../../../xbrl/taxonomy_check.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/TaxonomyRegistry.h"

namespace {

using ctaxtest::NamesOutsideTheTaxonomy;

// Puts a space after each name, the last one included, so {"A", "B"} gives "A B ". The text goes
// into failure messages alone and is not compared.
std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += n + " ";
    return out;
}

// Takes the first entry whose section text equals the name, or null when there is none, so callers
// assert on the result before reading its names. The result points into the table, which needs
// ElementNamesBySection() to hand out storage that lasts beyond the call.
const SectionElementNames* Section(const std::string& name) {
    for (const SectionElementNames& s : ElementNamesBySection())
        if (name == s.section) return &s;
    return nullptr;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ElementNamesTest, EveryNameIsOneOfTheComputationTaxonomies) {
    // With an empty table the loop below would run no check and the test would still pass.
    ASSERT_FALSE(ElementNamesBySection().empty());
    for (const SectionElementNames& s : ElementNamesBySection()) {
        EXPECT_FALSE(s.names.empty()) << s.section;
        EXPECT_TRUE(NamesOutsideTheTaxonomy(s.names).empty()) << s.section << ": " << Joined(NamesOutsideTheTaxonomy(s.names));
        // A section defines each of its names once.
        EXPECT_EQ(std::set<std::string>(s.names.begin(), s.names.end()).size(), s.names.size()) << s.section;
    }
    // The maps go from row number to element name and just the names are checked. There is no
    // uniqueness check here, because two rows may share a name, as rows 2 and 7 do.
    for (const auto* map : {&CapitalAllowancesTagMap, &CapitalAllowancesTradeTagMap}) {
        std::vector<std::string> names;
        for (const auto& [row, name] : *map) names.push_back(name);
        EXPECT_TRUE(NamesOutsideTheTaxonomy(names).empty()) << Joined(NamesOutsideTheTaxonomy(names));
    }
}

TEST(ElementNamesTest, KeyFactAndHiddenFactNamesAreOfTheTaxonomies) {
    // These names are checked together with the key facts that the loop below appends, so one call
    // covers them all.
    std::vector<std::string> names{"NameOfProductionSoftware", "VersionOfProductionSoftware", "CompanyName",
                                   "TaxDistrict", "TaxReference", "StartOfPeriodCoveredByReturn",
                                   "EndOfPeriodCoveredByReturn", "CompanyIsAPartnerInAFirm",
                                   "PeriodOfAccountStartDate", "PeriodOfAccountEndDate"};
    int dimensional = 0;
    for (const auto& [id, version] : TaxonomyVersions()) {
        // The descriptor set is the earlier non-dimensional taxonomy's, whose names are its own.
        if (version.non_dimensional != 0) continue;
        // Counts the versions that were not skipped. If all were skipped, the list would hold just
        // the fixed names above and the final check would say nothing about key facts.
        ++dimensional;
        // Stops the test before the next line dereferences a null map.
        ASSERT_NE(version.key_facts, nullptr) << id;
        for (const auto& [fact, name] : *version.key_facts) names.push_back(name);
    }
    EXPECT_GT(dimensional, 0);
    EXPECT_TRUE(NamesOutsideTheTaxonomy(names).empty()) << Joined(NamesOutsideTheTaxonomy(names));
}

TEST(ElementNamesTest, AMisspeltNameFailsWithItsText) {
    // The taxonomy's own spelling passes; the dictionary's does not.
    EXPECT_TRUE(NamesOutsideTheTaxonomy({"QualifyingChartitableDonationsSurrendered"}).empty());
    // The result leaves out the valid first name, keeps the input order of the other two and puts
    // each in double quotes. "Companyname" fails against "CompanyName", so the comparison is
    // case-sensitive.
    const std::vector<std::string> outside =
        NamesOutsideTheTaxonomy({"TotalCapitalAllowances", "QualifyingCharitableDonationsSurrendered", "Companyname"});
    EXPECT_EQ(outside, (std::vector<std::string>{"\"QualifyingCharitableDonationsSurrendered\"", "\"Companyname\""}));
}

TEST(ElementNamesTest, NamesTheTaxonomiesSpellTheirOwnWay) {
    const SectionElementNames* group = Section("CCorpTaxSectionGroupRelief");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(Holds(group->names, "QualifyingChartitableDonationsSurrendered"));
    const SectionElementNames* trade = Section("CCorpTaxSectionTradeProfitLoss");
    ASSERT_NE(trade, nullptr);
    // This name and the next differ by their final "s" alone and are both expected, so neither may
    // be dropped as a duplicate of the other.
    EXPECT_TRUE(Holds(trade->names, "AdjustmentsFrankedInvestmentIncomePerAccount"));
    EXPECT_TRUE(Holds(trade->names, "AdjustmentsFrankedInvestmentIncomePerAccounts"));
    EXPECT_TRUE(Holds(trade->names, "AdjustmentsAnti-avoidanceAdjustments"));
    // One note text for the notes and the foreign companies.
    for (const char* section : {"CCorpTaxSectionNotes", "CCorpTaxSectionControlledForeignCompanies"}) {
        ASSERT_NE(Section(section), nullptr) << section;
        EXPECT_TRUE(Holds(Section(section)->names, "TextNote")) << section;
    }
    // The constants must carry the same text as the table. A hyphen cannot stand in a C++
    // identifier, so the constant below has an underscore in its own name and the hyphen in its
    // value.
    EXPECT_STREQ(ctcomp::kQualifyingChartitableDonationsSurrendered, "QualifyingChartitableDonationsSurrendered");
    EXPECT_STREQ(ctcomp::kAdjustmentsAnti_avoidanceAdjustments, "AdjustmentsAnti-avoidanceAdjustments");
}

TEST(ElementNamesTest, TheCapitalAllowancesTagMaps) {
    for (const auto* map : {&CapitalAllowancesTagMap, &CapitalAllowancesTradeTagMap}) {
        // A pool's written-down value brought forward and carried forward share one name.
        EXPECT_EQ(map->at(2), "MainPoolWrittenDownValue");
        // Comparing two rows of the same map, rather than repeating the text, ties the carried
        // forward row to the brought forward one. at() throws for an absent row, so a lost row
        // fails the test too.
        EXPECT_EQ(map->at(7), map->at(2));
        EXPECT_EQ(map->at(8), "SpecialRatePoolWrittenDownValue");
        EXPECT_EQ(map->at(13), map->at(8));
        EXPECT_EQ(map->at(15), "TotalCapitalAllowances");
        // The pools' additions and their allowances as a whole or the writing-down allowance alone.
        EXPECT_EQ(map->at(16), "MainPoolTotalQualifyingExpenditure");
        EXPECT_EQ(map->at(17), "SpecialRatePoolTotalSpecialRateExpenditure");
        EXPECT_EQ(map->at(18), "MainPoolTotalAllowances");
        EXPECT_EQ(map->at(19), "SpecialRatePoolWritingDownAllowance");
        // Rows past the table are not tagged.
        EXPECT_EQ(map->count(0), 0u);
        EXPECT_EQ(map->count(20), 0u);
    }
    // Only a trade's map tags the description row.
    EXPECT_EQ(CapitalAllowancesTagMap.count(1), 0u);
    EXPECT_EQ(CapitalAllowancesTradeTagMap.at(1), "DescriptionOfTrade");
    // Rows 2 to 19 must agree in both maps, so a change to one of these rows has to be made in
    // both.
    for (int row = 2; row <= 19; ++row) EXPECT_EQ(CapitalAllowancesTagMap.at(row), CapitalAllowancesTradeTagMap.at(row));
}

TEST(ElementNamesTest, TheTradingLossesRowTexts) {
    // The keys are unique and sorted, so 15 entries running from 0 to 14 leave no gap. Texts are
    // then compared at the first row, one middle row and the last.
    ASSERT_EQ(TradingLossesRowTexts.size(), 15u);
    EXPECT_EQ(TradingLossesRowTexts.begin()->first, 0);
    EXPECT_EQ(TradingLossesRowTexts.rbegin()->first, 14);
    EXPECT_EQ(TradingLossesRowTexts.at(0), "Losses brought forward");
    EXPECT_EQ(TradingLossesRowTexts.at(6), "Less b/fwd surrendered to group relief");
    EXPECT_EQ(TradingLossesRowTexts.at(14), "Losses carried forward");
}

}  // namespace
