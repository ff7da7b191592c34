#pragma once
// The corporation-tax computation taxonomies the module knows: id, name, schema location, the period dates each
// serves, whether it may be chosen by date, whether it is the earlier non-dimensional descriptor set, and the
// element names of its key facts. Built once (InitialiseTaxonomyVersions) and read by the tagged reports and the
// electronic filing.

#include <cstdint>
#include <map>
#include <string>

// The tax authority's schema host: the start of every schema location.
inline constexpr const char* kTaxAuthoritySchemaHost = "http://www.hmrc.gov.uk";

enum TaxonomyKeyFact : std::int32_t {
    TaxonomyKeyFact_CompanyName = 0,
    TaxonomyKeyFact_TaxDistrict = 1,
    TaxonomyKeyFact_TaxReference = 2,
    TaxonomyKeyFact_StartOfPeriod = 3,
    TaxonomyKeyFact_EndOfPeriod = 4,
    TaxonomyKeyFact_PartnerInAFirm = 5,
};

using TaxonomyKeyFactNames = std::map<TaxonomyKeyFact, std::string>;

struct TaxonomyVersion {
    std::int32_t non_dimensional = 0;  // 1 for the non-dimensional descriptor set
    const char* name = nullptr;        // none for the descriptor set
    const char* schema_location = nullptr;
    long valid_from = 0;  // day number, 0 = open
    long valid_to = 0;    // day number, 0 = open
    bool selectable = false;
    const TaxonomyKeyFactNames* key_facts = nullptr;
};

// Ascending by id.
using TaxonomyVersionMap = std::map<std::int32_t, TaxonomyVersion>;
const TaxonomyVersionMap& TaxonomyVersions();

// Fills the registry (idempotent; the registry is also filled on first use).
void InitialiseTaxonomyVersions();

// The first selectable dimensional entry whose range holds the date; null when none.
const TaxonomyVersion* GetTaxonomyVersionForDate(long date);
// Its id; 4 (the descriptor set) when none matches.
std::int32_t GetTaxonomyIdForDate(long date);
// Its name and schema location; empty when none.
std::string GetTaxonomyNameForDate(long date);
std::string GetTaxonomySchemaLocationForDate(long date);
// The first entry (by id) whose name occurs in the text; 4 when none.
std::int32_t GetTaxonomyIdForName(const std::string& text);
// 1 for the descriptor set and for an id not in the registry, else 0.
int IsNonDimensionalTaxonomy(std::int32_t id);
// The element name of a key fact; empty when the id is unknown or the entry has no such fact.
std::string GetTaxonomyKeyFactName(std::int32_t id, TaxonomyKeyFact fact);
bool HasTaxonomyKeyFact(std::int32_t id, TaxonomyKeyFact fact);

// The namespace of a computation taxonomy's element names (from its schema location's folder); empty when the
// id has no schema.
std::string GetTaxonomyNamespace(std::int32_t id);
