/*
 * Keeps the table of taxonomy versions and answers lookups by date, name or id. The table is
 * filled on first use, and the lookups reach it through TaxonomyVersions, so none of them depends
 * on an earlier initialising call. Lookup by date yields dimensional versions only; the id lookups
 * by date and by name fall back to 4, the non-dimensional entry, when nothing matches.
 */
#include "outputs/tagged/dimensional/TaxonomyRegistry.h"

#include "sharedtypes/dates.h"

namespace {

// This set has no partner-in-a-firm fact and the computation set has no tax district, so
// HasTaxonomyKeyFact answers differently by id for those two.
const TaxonomyKeyFactNames kDescriptorSet{
    {TaxonomyKeyFact_CompanyName, "DescriptorCompanyName"},
    {TaxonomyKeyFact_TaxDistrict, "DescriptorTaxDistrict"},
    {TaxonomyKeyFact_TaxReference, "DescriptorTaxReference"},
    {TaxonomyKeyFact_StartOfPeriod, "DescriptorStartOfPeriodForWhichReturnRequired"},
    {TaxonomyKeyFact_EndOfPeriod, "DescriptorEndOfPeriodForWhichReturnRequired"},
};

// The computation set: one copy per dimensional entry.
TaxonomyKeyFactNames ComputationSet() {
    return TaxonomyKeyFactNames{
        {TaxonomyKeyFact_CompanyName, "CompanyName"},
        {TaxonomyKeyFact_TaxReference, "TaxReference"},
        {TaxonomyKeyFact_StartOfPeriod, "StartOfPeriodCoveredByReturn"},
        {TaxonomyKeyFact_EndOfPeriod, "EndOfPeriodCoveredByReturn"},
        {TaxonomyKeyFact_PartnerInAFirm, "CompanyIsAPartnerInAFirm"},
    };
}

// The registry stores the addresses of these sets, not copies, so they must live as long as it
// does.
const TaxonomyKeyFactNames kSet12 = ComputationSet();
const TaxonomyKeyFactNames kSet24 = ComputationSet();
const TaxonomyKeyFactNames kSet25 = ComputationSet();
const TaxonomyKeyFactNames kSet34 = ComputationSet();
const TaxonomyKeyFactNames kSet35 = ComputationSet();
const TaxonomyKeyFactNames kSet40 = ComputationSet();

// Both ends of a validity range are inclusive: 31 March 2015 still belongs to id 12 and 1 April
// 2015 is the first day of id 40.
constexpr long kTo31March2013 = civil::DayNumber(2013, 3, 31);
constexpr long kTo31March2015 = civil::DayNumber(2015, 3, 31);
constexpr long kFrom1April2015 = civil::DayNumber(2015, 4, 1);

// The schema location of a path on the tax authority's schema host; kept for the life of the process.
const char* Location(const char* path) {
    // Map entries do not move when others are added, so a pointer returned earlier stays valid as
    // long as its string is not changed. An empty string marks a path not yet built.
    static std::map<std::string, std::string> locations;
    std::string& location = locations[path];
    if (location.empty()) location = std::string(kTaxAuthoritySchemaHost) + path;
    return location.c_str();
}

TaxonomyVersionMap& Registry() {
    static TaxonomyVersionMap map;
    return map;
}

const TaxonomyVersion* Find(std::int32_t id) {
    const TaxonomyVersionMap& map = TaxonomyVersions();
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

void InitialiseTaxonomyVersions() {
    // Registry is used directly because TaxonomyVersions calls this function and would recurse.
    TaxonomyVersionMap& map = Registry();
    if (!map.empty()) return;
    map[4] = TaxonomyVersion{1, nullptr, nullptr, 0, kTo31March2013, true, &kDescriptorSet};
    map[12] = TaxonomyVersion{0, "ct-2014-10-01", Location("/schemas/ct/comp/2014-10-01/ct-2014-10-01.xsd"),
                              0, kTo31March2015, true, &kSet12};
    // Ids 24, 25, 34 and 35 are not selectable: they can still be found by id or name, but a date
    // never chooses them. Their ranges overlap that of id 40, which is thus the one date choice
    // from 1 April 2015.
    map[24] = TaxonomyVersion{0, "ct-2016-10-01", Location("/schemas/ct/comp/2016-10-01/ct-2016-10-01.xsd"),
                              kFrom1April2015, 0, false, &kSet24};
    map[25] = TaxonomyVersion{0, "ct-2017-10-01", Location("/schemas/ct/comp/2017-10-01/ct-2017-10-01.xsd"),
                              kFrom1April2015, 0, false, &kSet25};
    map[34] = TaxonomyVersion{0, "ct-comp-2018", Location("/schemas/ct/comp/2018-06-30/ct-comp-2018.xsd"),
                              kFrom1April2015, 0, false, &kSet34};
    map[35] = TaxonomyVersion{0, "ct-comp-2019", Location("/schemas/ct/comp/2019-04-01/ct-comp-2019.xsd"),
                              kFrom1April2015, 0, false, &kSet35};
    map[40] = TaxonomyVersion{0, "ct-comp-2020", Location("/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd"),
                              kFrom1April2015, 0, true, &kSet40};
}

const TaxonomyVersionMap& TaxonomyVersions() {
    InitialiseTaxonomyVersions();
    return Registry();
}

const TaxonomyVersion* GetTaxonomyVersionForDate(long date) {
    for (const auto& [id, v] : TaxonomyVersions()) {
        // Id 4 is selectable but non-dimensional, so it is passed over here and its end date
        // decides nothing. A date in June 2014 gives id 12; one in June 2016 is past the end of 12
        // and gives id 40.
        if (!v.selectable || v.non_dimensional != 0) continue;
        if (date < v.valid_from) continue;
        // An end date of 0 means the version is open-ended.
        if (v.valid_to != 0 && date > v.valid_to) continue;
        return &v;
    }
    return nullptr;
}

std::int32_t GetTaxonomyIdForDate(long date) {
    const TaxonomyVersion* found = GetTaxonomyVersionForDate(date);
    if (found == nullptr) return 4;
    // The version does not hold its own id, so the entry is recognised by its address; the loop
    // must bind by reference, as a copy would never match.
    for (const auto& [id, v] : TaxonomyVersions())
        if (&v == found) return id;
    return 4;
}

std::string GetTaxonomyNameForDate(long date) {
    const TaxonomyVersion* v = GetTaxonomyVersionForDate(date);
    // The null check matters because a std::string must not be built from a null pointer, and id 4
    // has no name.
    return v != nullptr && v->name != nullptr ? v->name : std::string();
}

std::string GetTaxonomySchemaLocationForDate(long date) {
    const TaxonomyVersion* v = GetTaxonomyVersionForDate(date);
    return v != nullptr && v->schema_location != nullptr ? v->schema_location : std::string();
}

std::int32_t GetTaxonomyIdForName(const std::string& text) {
    // The name may stand anywhere in the text, so a whole schema path containing "ct-comp-2019"
    // gives 35.
    for (const auto& [id, v] : TaxonomyVersions())
        if (v.name != nullptr && text.find(v.name) != std::string::npos) return id;
    return 4;
}

int IsNonDimensionalTaxonomy(std::int32_t id) {
    const TaxonomyVersion* v = Find(id);
    // An unknown id counts as non-dimensional.
    return v == nullptr ? 1 : v->non_dimensional;
}

std::string GetTaxonomyKeyFactName(std::int32_t id, TaxonomyKeyFact fact) {
    const TaxonomyVersion* v = Find(id);
    // An unknown id, a version without a set and a fact missing from the set all give an empty
    // name, which HasTaxonomyKeyFact reads as absent.
    if (v == nullptr || v->key_facts == nullptr) return {};
    const auto it = v->key_facts->find(fact);
    return it == v->key_facts->end() ? std::string() : it->second;
}

bool HasTaxonomyKeyFact(std::int32_t id, TaxonomyKeyFact fact) { return !GetTaxonomyKeyFactName(id, fact).empty(); }

std::string GetTaxonomyNamespace(std::int32_t id) {
    const TaxonomyVersion* v = Find(id);
    if (v == nullptr || v->schema_location == nullptr) return {};
    const std::string location = v->schema_location;
    // The namespace is the schema location without its last segment: for id 40 the file name
    // "ct-comp-2020.xsd" and the slash before it go, leaving an address that ends in "2020-04-01".
    const auto slash = location.rfind('/');
    return slash == std::string::npos ? location : location.substr(0, slash);
}
