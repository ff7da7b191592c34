// The contexts of the dimensional tagged computation: the context sets of the hypercubes, made on the first request
// and kept for the report, and the entity of each context with the dimension members of its hypercube.
#include <cstdio>

#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ReportContexts.h"

namespace {

// Which contexts a hypercube's set holds, for each of its qualifier lists.
enum class ContextType { BroughtForward = 0, Period = 1, CarriedForward = 2 };

// One context still to be made. The list is pointed to, not copied, so it must outlive the record.
struct ContextRecord {
    const QualifierList* qualifiers;
    ContextType type;
};

// The prefix keeps contexts of different hypercubes over the same dates apart by name.
// CreateHypercubeEntity takes the null of an unlisted kind as its signal to make no entity.
const char* HypercubePrefix(HypercubeKind kind) {
    switch (kind) {
        case HypercubeKind_CompanyInformation: return "CompanyInformationHypercube_";
        case HypercubeKind_Company: return "CompanyHypercube_";
        case HypercubeKind_UKTrade: return "UKTradeHypercube_";
        case HypercubeKind_UKProperty: return "UKPropertyHypercube_";
        case HypercubeKind_ManagementExpenses: return "ManagementExpensesHypercube_";
        case HypercubeKind_ChargeableGains: return "ChargeableGainsHypercube_";
        case HypercubeKind_LoansToParticipators: return "LoansToParticipatorsHypercube_";
        case HypercubeKind_LossRestrictionCalculation: return "LossRestrictionCalculationHypercube_";
        case HypercubeKind_ControlledForeignCompanies: return "ControlledForeignCompaniesHypercube_";
        case HypercubeKind_StructuresAndBuildingsAllowance: return "StructuresAndBuildingsAllowanceHypercube_";
    }
    return nullptr;
}

// The hypercubes whose entity names carry the suffixes of their qualifier list.
bool NamesCarryQualifiers(HypercubeKind kind) {
    // These are the kinds to which HypercubeContextRecords gives lists other than NoQualifiers. A
    // kind that gains such lists there must be added here too, or its contexts of the same type
    // would all get one name.
    return kind == HypercubeKind_UKTrade || kind == HypercubeKind_UKProperty ||
           kind == HypercubeKind_ManagementExpenses || kind == HypercubeKind_LossRestrictionCalculation;
}

// Stores the address of the list, so callers must pass a lasting object and not a temporary.
void AddEveryType(std::vector<ContextRecord>& records, const QualifierList& list) {
    for (ContextType type : {ContextType::BroughtForward, ContextType::CarriedForward, ContextType::Period})
        records.push_back({&list, type});
}

// The records of a hypercube's set, in the order its contexts are made; none for a kind without contexts.
std::vector<ContextRecord> HypercubeContextRecords(HypercubeKind kind) {
    // The number of records is the number of contexts tried: three for the kinds with only
    // NoQualifiers and every type, nine for trade, property and management expenses (three lists
    // by three types), seven for the loss restriction and one for controlled foreign companies.
    std::vector<ContextRecord> records;
    switch (kind) {
        case HypercubeKind_CompanyInformation:
        case HypercubeKind_Company:
        case HypercubeKind_ChargeableGains:
        case HypercubeKind_LoansToParticipators:
        case HypercubeKind_StructuresAndBuildingsAllowance:
            AddEveryType(records, NoQualifiers);
            break;
        case HypercubeKind_UKTrade:
        case HypercubeKind_UKProperty:
        case HypercubeKind_ManagementExpenses:
            AddEveryType(records, NoQualifiers);
            AddEveryType(records, PreLossReformQualifiers);
            AddEveryType(records, PostLossReformQualifiers);
            break;
        case HypercubeKind_LossRestrictionCalculation:
            // Only durations are made for this hypercube, so its set never receives a
            // brought-forward or carried-forward context.
            for (const QualifierList* list :
                 {&PreLossReformQualifiers, &PreLossReformSourceTradeQualifiers, &PreLossReformSourceNonTradeQualifiers,
                  &PostLossReformQualifiers, &PostLossReformSourceTradeQualifiers,
                  &PostLossReformSourceNonTradeQualifiers, &PostLossReformSourceChargeableGainQualifiers})
                records.push_back({list, ContextType::Period});
            break;
        case HypercubeKind_ControlledForeignCompanies:
            records.push_back({&NoQualifiers, ContextType::Period});
            break;
    }
    return records;
}

// An explicit member names an item that the taxonomy defines, so the text must match the
// taxonomy's spelling exactly.
void AddMember(CXBRLSegment* segment, const char* dimension, const std::string& member) {
    CXBRLSegmentElement element(CXBRLSegmentElement::Explicit, "ct-comp");
    element.AddDimension(dimension);
    element.AddValue(member);
    segment->AddElement(element);
}

// A typed member carries free text inside a domain element, which suits names that no taxonomy can
// list, such as a trade or a participator.
void AddTypedMember(CXBRLSegment* segment, const char* dimension, const char* domain, const std::string& value) {
    CXBRLSegmentElement element(CXBRLSegmentElement::Typed, "ct-comp");
    element.AddDimension(dimension);
    element.AddTypedDomain(domain);
    element.AddValue(value);
    segment->AddElement(element);
}

void AddBusinessType(CXBRLSegment* s, const std::string& m) { AddMember(s, "BusinessTypeDimension", m); }
void AddTerritory(CXBRLSegment* s) { AddMember(s, "TerritoryDimension", "UK"); }

// A typed member text: the keyed text, "-" and the number that tells two alike texts apart.
std::string NumberedText(const std::string& text, std::int32_t number) { return text + "-" + std::to_string(number); }

// The loss-reform and source members of the list: none before the taxonomies that define them (id 25); else the
// last code of each dimension in the list.
void AddQualifierMembers(CXBRLSegment* segment, const QualifierList& qualifiers) {
    // The id is the process-wide current taxonomy, so it has to be set before any context is made.
    // Below 25 only the members are dropped; the entity names still get their qualifier suffixes.
    if (CCorpTaxReportContext::GetTaxonomyId() < 25) return;
    // One text per dimension is collected before anything is added, because a segment may hold a
    // dimension only once. A list of PostLossReform and SourceTrade gives one member in each
    // dimension.
    std::string lossReform;
    std::string source;
    for (ContextQualifier q : qualifiers) {
        const QualifierMember* m = FindQualifierMember(q);
        if (m == nullptr) continue;
        (std::string(m->dimension) == "LossReformDimension" ? lossReform : source) = m->member;
    }
    if (!lossReform.empty()) AddMember(segment, "LossReformDimension", lossReform);
    if (!source.empty()) AddMember(segment, "SourceDimension", source);
}

}  // namespace

// ---- Names and members ------------------------------------------------------------------------------------------

const QualifierMember* FindQualifierMember(ContextQualifier code) {
    // The table is static, so the returned pointers stay valid for the life of the program. The
    // member text goes into the segment, while the suffix is used only in names.
    static const QualifierMember kMembers[] = {
        {ContextQualifier_PreLossReform, "Pre-lossReform", "LossReformDimension", "_PreLossReform"},
        {ContextQualifier_PostLossReform, "Post-lossReform", "LossReformDimension", "_PostLossReform"},
        {ContextQualifier_SourceTrade, "SourceTrade", "SourceDimension", "_SourceTrade"},
        {ContextQualifier_SourceNonTrade, "SourceNon-trade", "SourceDimension", "_SourceNonTrade"},
        {ContextQualifier_SourceChargeableGain, "SourceChargeableGain", "SourceDimension", "_SourceChargeableGain"},
    };
    for (const QualifierMember& m : kMembers)
        if (m.code == code) return &m;
    return nullptr;
}

// Suffixes follow the order of the list, and a code without a table entry adds nothing. "X" with
// PostLossReform then SourceTrade becomes "X_PostLossReform_SourceTrade".
std::string AppendQualifierSuffixes(const std::string& name, const QualifierList& qualifiers) {
    std::string out = name;
    for (ContextQualifier q : qualifiers)
        if (const QualifierMember* m = FindQualifierMember(q)) out += m->suffix;
    return out;
}

// The asset type is an index into this table, so the order of the entries must not change: 3 gives
// "LandAndBuildings" and 7 the last entry. Negative numbers and 8 or more fall back to
// "OtherAssetTypeDefault".
std::string GetAssetTypeMember(std::int32_t assetType) {
    static const char* const kMembers[] = {
        "UnquotedShares", "QuotedShares", "OtherAssetTypeDefault", "LandAndBuildings", "PlantAndMachinery",
        "Chattels", "Non-residentDirectDisposalOfUKLand", "Non-residentIndirectDisposalOfUKLand",
    };
    if (assetType < 0 || assetType >= static_cast<std::int32_t>(std::size(kMembers))) return "OtherAssetTypeDefault";
    return kMembers[assetType];
}

// Makes any text usable within a context name by writing each other byte as an underscore and two
// hex digits: "A/1" becomes "A_2F1". The underscore is itself escaped, as "_5F", so two different
// texts never give the same result.
std::string AsContextNamePart(const std::string& text) {
    std::string out;
    // Reading the bytes as unsigned keeps those above 127 at two hex digits; a negative value
    // would print longer and be cut off.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // Room for the underscore, two hex digits and the terminator.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02X", c);
            out += escaped;
        }
    }
    return out;
}

// ---- Hypercube requests -----------------------------------------------------------------------------------------

ContextSet* CCorpTaxReportContext::GetCompanyInformationContextSet(std::int32_t ctap) {
    return GetContextSet(CTAPContextKey(HypercubeKind_CompanyInformation, ctap));
}

ContextSet* CCorpTaxReportContext::GetCompanyContextSet(std::int32_t ctap) {
    return GetContextSet(CTAPContextKey(HypercubeKind_Company, ctap));
}

ContextSet* CCorpTaxReportContext::GetUKTradeContextSet(std::int32_t ctap, std::int32_t trade) {
    CTAPContextKey key(HypercubeKind_UKTrade, ctap);
    key.trade = trade;
    // The name is looked up here and travels in the key, so that CreateHypercubeEntity can write
    // it as the typed business name.
    key.tradeName = GetTradeName(trade);
    return GetContextSet(key);
}

ContextSet* CCorpTaxReportContext::GetUKPropertyContextSet(std::int32_t ctap) {
    return GetContextSet(CTAPContextKey(HypercubeKind_UKProperty, ctap));
}

ContextSet* CCorpTaxReportContext::GetManagementExpensesContextSet(std::int32_t ctap) {
    return GetContextSet(CTAPContextKey(HypercubeKind_ManagementExpenses, ctap));
}

ContextSet* CCorpTaxReportContext::GetChargeableGainsContextSet(std::int32_t ctap, std::int32_t gain,
                                                                std::int32_t assetType, const std::string& disposal) {
    // The gain number serves twice: it becomes the "_Gain" part of the context names and the
    // ending of the typed disposal text. Disposal "Shop" with gain 2 is written as "Shop-2".
    CTAPContextKey key(HypercubeKind_ChargeableGains, ctap);
    key.gain = gain;
    key.assetType = assetType;
    key.disposal = disposal;
    return GetContextSet(key);
}

ContextSet* CCorpTaxReportContext::GetLoansToParticipatorsContextSet(std::int32_t ctap, std::int32_t loan,
                                                                     const std::string& participator) {
    CTAPContextKey key(HypercubeKind_LoansToParticipators, ctap);
    key.loan = loan;
    key.participator = participator;
    return GetContextSet(key);
}

ContextSet* CCorpTaxReportContext::GetLossRestrictionCalculationContextSet(std::int32_t ctap) {
    return GetContextSet(CTAPContextKey(HypercubeKind_LossRestrictionCalculation, ctap));
}

ContextSet* CCorpTaxReportContext::GetControlledForeignCompaniesContextSet(std::int32_t ctap, std::int32_t cfc,
                                                                           const std::string& cfcName,
                                                                           const std::string& country) {
    CTAPContextKey key(HypercubeKind_ControlledForeignCompanies, ctap);
    key.cfc = cfc;
    key.cfcName = cfcName;
    key.country = country;
    return GetContextSet(key);
}

ContextSet* CCorpTaxReportContext::GetStructuresAndBuildingsAllowanceContextSet(std::int32_t ctap,
                                                                                std::int32_t building,
                                                                                const std::string& buildingText,
                                                                                std::int32_t trade) {
    CTAPContextKey key(HypercubeKind_StructuresAndBuildingsAllowance, ctap);
    key.building = building;
    key.buildingText = buildingText;
    // The trade only adds a "_Trade" part to the context names of this hypercube; no member of its
    // segment names the trade.
    key.trade = trade;
    return GetContextSet(key);
}

std::string CCorpTaxReportContext::GetTradeName(std::int32_t trade) const {
    if (trade < 1) return CompanyNameValue;
    const Trade* found = FindTrade(trade);
    return found != nullptr ? found->GetName() : std::string();
}

// Numbers run separately for each kind and are kept, so a repeated key gets its old number back.
// Two different trade keys get 1 and 2, and the first property key gets 1 again.
std::int32_t CCorpTaxReportContext::GetContextSetSequence(const CTAPContextKey& key) {
    if (const auto it = ContextSetSequences.find(key); it != ContextSetSequences.end()) return it->second;
    std::int32_t highest = 0;
    for (const auto& [known, sequence] : ContextSetSequences)
        if (known.kind == key.kind && sequence > highest) highest = sequence;
    ContextSetSequences.emplace(key, highest + 1);
    return highest + 1;
}

// Finds the set by kind and sequence number, or works out its dates and name suffix, has
// CreateContextSet build it and stores it. The map keeps ownership; the caller only borrows the
// pointer.
ContextSet* CCorpTaxReportContext::GetContextSet(const CTAPContextKey& key) {
    const std::int32_t sequence = GetContextSetSequence(key);
    const std::pair<std::int32_t, std::int32_t> at{key.kind, sequence};
    // A set that could not be made is stored as null, so later requests for it return null from
    // here without another attempt.
    if (const auto it = ContextSets.find(at); it != ContextSets.end()) return it->second.get();

    // The report's own dates stand unless GetCTAPDates overwrites them, which it does not do for a
    // CTAP outside the period.
    fpw_DATE_VALUE start = CurrentStartDate;
    fpw_DATE_VALUE end = CurrentEndDate;
    std::string suffix;
    if (UseCTAPSuffix && key.ctap != -1) {
        suffix += "_CTAP" + std::to_string(key.ctap);
        GetCTAPDates(key.ctap, start, end);
    }
    // A company request for a CTAP also makes the contexts without dimensions, stored under the
    // negated CTAP number. CTAP 2 uses -2, which cannot meet a sequence number because those start
    // at 1.
    if (key.kind == HypercubeKind_Company && key.ctap != -1)
        ContextSets[{HypercubeKind_Company, -key.ctap}] = CreateYearContexts(start, end);
    if (key.trade > 0) {
        // A trade number that names no trade of the client still gets a name of its own.
        const Trade* trade = FindTrade(key.trade);
        suffix += "_Trade" + AsContextNamePart(trade != nullptr ? trade->GetVisibleId() : std::to_string(key.trade));
    }
    // The number of the gain, loan, company or building goes into the names so that two items of
    // one CTAP do not share a context name. A number below 1 adds nothing.
    if (key.kind == HypercubeKind_ChargeableGains && key.gain > 0) suffix += "_Gain" + std::to_string(key.gain);
    if (key.kind == HypercubeKind_LoansToParticipators && key.loan > 0) suffix += "_Loan" + std::to_string(key.loan);
    if (key.kind == HypercubeKind_ControlledForeignCompanies && key.cfc > 0) suffix += "_CFC" + std::to_string(key.cfc);
    if (key.kind == HypercubeKind_StructuresAndBuildingsAllowance && key.building > 0)
        suffix += "_Building" + std::to_string(key.building);

    // References into a std::map survive later insertions, so the slot stays usable while the set
    // is built.
    std::unique_ptr<ContextSet>& slot = ContextSets[at];
    slot = CreateContextSet(key, suffix, start, end);
    return slot.get();
}

// ---- Context sets -------------------------------------------------------------------------------------------------

std::unique_ptr<ContextSet> CCorpTaxReportContext::CreateContextSet(const CTAPContextKey& key,
                                                                    const std::string& suffix,
                                                                    const fpw_DATE_VALUE& start,
                                                                    const fpw_DATE_VALUE& end) {
    // Makes one entity and one context for each record. A context that cannot be made is left out
    // and the set is still returned, so a set that is not null may lack some contexts.
    const std::vector<ContextRecord> records = HypercubeContextRecords(key.kind);
    if (records.empty()) return nullptr;
    // The brought-forward name carries the first day of the period although its context is dated
    // the day before; the other two names carry the last day.
    const std::string broughtForward = "bfwd_" + start.xsd_string_value() + suffix;
    const std::string carriedForward = "cfwd_" + end.xsd_string_value() + suffix;
    const std::string period = "fy_" + end.xsd_string_value() + suffix;
    // The opening position is that at the close of the day before the period. With a start on day
    // 1000 and an end on day 1364, brought forward is at 999, the period runs from 999 to 1364 and
    // carried forward is at 1364.
    const long dayBefore = static_cast<long>(start.GetDay()) - 1;
    auto set = std::make_unique<ContextSet>();
    for (const ContextRecord& r : records) {
        const std::string& name = r.type == ContextType::BroughtForward   ? broughtForward
                                  : r.type == ContextType::CarriedForward ? carriedForward
                                                                          : period;
        // The entity adds the hypercube prefix, and for some kinds the qualifier suffixes, to this
        // base name. Records of one type with different lists start from the same base name and
        // become distinct only here.
        const CXBRLEntity* entity = CreateHypercubeEntity(name, key, *r.qualifiers);
        // Each context is named as its entity: the names are unique within the report.
        const std::string id = entity != nullptr ? entity->GetName() : name;
        switch (r.type) {
            case ContextType::BroughtForward:
                if (CXBRLContext* c = CreateContext(id, dayBefore, entity)) set->SetBroughtForwardContext(c, *r.qualifiers);
                break;
            case ContextType::Period:
                // The framework takes a duration from the day before its first day.
                if (CXBRLContext* c = CreateContext(id, dayBefore, end.GetDay(), entity))
                    set->SetPeriodContext(c, *r.qualifiers);
                break;
            case ContextType::CarriedForward:
                if (CXBRLContext* c = CreateContext(id, end.GetDay(), entity)) set->SetCarriedForwardContext(c, *r.qualifiers);
                break;
        }
    }
    return set;
}

// Uses the same day arithmetic as CreateContextSet, but the names hold only a prefix and a date,
// without a CTAP or trade suffix.
std::unique_ptr<ContextSet> CCorpTaxReportContext::CreateYearContexts(const fpw_DATE_VALUE& start,
                                                                      const fpw_DATE_VALUE& end) {
    const CXBRLEntity* broughtForward = CreatePlainEntity("bfwd_" + start.xsd_string_value());
    const CXBRLEntity* carriedForward = CreatePlainEntity("cfwd_" + end.xsd_string_value());
    const CXBRLEntity* period = CreatePlainEntity("fy_" + end.xsd_string_value());
    // One failed entity gives up the whole set, before any context is made. A context that fails
    // later is merely left unset.
    if (broughtForward == nullptr || carriedForward == nullptr || period == nullptr) return nullptr;
    const long dayBefore = static_cast<long>(start.GetDay()) - 1;
    CXBRLContext* bf = CreateContext(dayBefore, broughtForward);
    CXBRLContext* cf = CreateContext(end.GetDay(), carriedForward);
    CXBRLContext* fy = CreateContext(dayBefore, end.GetDay(), period);
    auto set = std::make_unique<ContextSet>();
    // These contexts come from the overloads that take no id, unlike those of the hypercubes, so
    // the id is dealt with here before they join the set.
    for (CXBRLContext* c : {bf, cf, fy})
        if (c != nullptr) c->CreateInstanceId("base");
    if (bf != nullptr) set->SetBroughtForwardContext(bf, NoQualifiers);
    if (cf != nullptr) set->SetCarriedForwardContext(cf, NoQualifiers);
    if (fy != nullptr) set->SetPeriodContext(fy, NoQualifiers);
    return set;
}

// ---- Entities -------------------------------------------------------------------------------------------------

CXBRLEntity* CCorpTaxReportContext::CreatePlainEntity(const std::string& name) {
    // Every entity of the report identifies the same company; only the name and the segment
    // differ. The number reads "Unknown" until the entity details replace it.
    return CreateEntity(name, kCompaniesRegistryScheme, RegistrationNumberValue);
}

// Builds the name from prefix, context name and suffixes, then fills the segment with the members
// of the kind. A trade context "fy_D" with PostLossReform becomes
// "UKTradeHypercube_fy_D_PostLossReform".
CXBRLEntity* CCorpTaxReportContext::CreateHypercubeEntity(const std::string& contextName, const CTAPContextKey& key,
                                                          const QualifierList& qualifiers) {
    const char* prefix = HypercubePrefix(key.kind);
    if (prefix == nullptr) return nullptr;
    std::string name = prefix + contextName;
    if (NamesCarryQualifiers(key.kind)) name = AppendQualifierSuffixes(name, qualifiers);
    CXBRLEntity* entity = CreatePlainEntity(name);
    if (entity == nullptr) return nullptr;
    // The segment belongs to the entity, so members added through this pointer become part of the
    // entity that is returned.
    CXBRLSegment* s = entity->GetSegment();
    switch (key.kind) {
        case HypercubeKind_CompanyInformation:
        case HypercubeKind_Company:
            AddBusinessType(s, "Company");
            break;
        case HypercubeKind_UKTrade:
            AddBusinessType(s, "Trade");
            // A numbered trade gets its number appended, so two trades both called "Bakery" become
            // "Bakery-1" and "Bakery-2". Without a trade number the text is the company name
            // alone.
            AddTypedMember(s, "BusinessNameDimension", "BusinessNameDomain",
                           key.trade > 0 ? NumberedText(key.tradeName, key.trade) : key.tradeName);
            AddTerritory(s);
            AddQualifierMembers(s, qualifiers);
            break;
        case HypercubeKind_UKProperty:
            AddBusinessType(s, "PropertyBusiness");
            AddTerritory(s);
            AddQualifierMembers(s, qualifiers);
            break;
        case HypercubeKind_ManagementExpenses:
            AddBusinessType(s, "ManagementExpenses");
            AddQualifierMembers(s, qualifiers);
            break;
        case HypercubeKind_ChargeableGains:
            AddBusinessType(s, "Company");
            AddTypedMember(s, "DisposalDimension", "DisposalDomain", NumberedText(key.disposal, key.gain));
            // In XBRL the default member of a dimension is implied by its absence and must not be
            // written out, so the default type adds nothing. Nor does -1.
            if (key.assetType != kDefaultAssetType && key.assetType != -1)
                AddMember(s, "AssetTypeDimension", GetAssetTypeMember(key.assetType));
            AddMember(s, "CounterpartyTypeDimension", "ThirdParty");
            break;
        case HypercubeKind_LoansToParticipators:
            AddBusinessType(s, "Company");
            AddTypedMember(s, "ParticipatorDimension", "ParticipatorDomain", NumberedText(key.participator, key.loan));
            break;
        case HypercubeKind_LossRestrictionCalculation:
            // No business type is added here: the loss-reform and source members are the only ones
            // this hypercube carries.
            AddQualifierMembers(s, qualifiers);
            break;
        case HypercubeKind_ControlledForeignCompanies:
            AddBusinessType(s, "Company");
            AddTypedMember(s, "ControlledForeignEntityDimension", "ControlledForeignEntityDomain",
                           NumberedText(key.cfcName, key.cfc));
            // An explicit member must name one: a company kept without its country has no country member.
            if (!key.country.empty()) AddMember(s, "CountryDimension", key.country);
            break;
        case HypercubeKind_StructuresAndBuildingsAllowance:
            // The business type comes from the client record copied into the report, not from the
            // trade number in the key.
            AddBusinessType(s, ClientRecordCopy.subtype == 1 ? "PropertyBusiness" : "Trade");
            AddTerritory(s);
            AddTypedMember(s, "StructureAndBuildingDimension", "StructureAndBuildingDomain",
                           NumberedText(key.buildingText, key.building));
            break;
    }
    return entity;
}
