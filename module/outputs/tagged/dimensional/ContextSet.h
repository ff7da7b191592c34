#pragma once
// The contexts of one hypercube request of the dimensional tagged computation: brought-forward and carried-forward
// instants and the period's duration, each under a list of qualifiers. The contexts belong to the XBRL framework;
// the set belongs to the report context.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "xbrl/XBRL.h"

enum ContextQualifier : std::int32_t {
    ContextQualifier_None = 0,
    ContextQualifier_PreLossReform = 13,
    ContextQualifier_PostLossReform = 14,
    ContextQualifier_SourceTrade = 16,
    ContextQualifier_SourceNonTrade = 17,
    ContextQualifier_SourceChargeableGain = 18,
};

// Compared element by element; a list that is a prefix of a longer one sorts first.
using QualifierList = std::vector<ContextQualifier>;

extern const QualifierList NoQualifiers;
extern const QualifierList PreLossReformQualifiers;
extern const QualifierList PostLossReformQualifiers;
extern const QualifierList PreLossReformSourceTradeQualifiers;
extern const QualifierList PreLossReformSourceNonTradeQualifiers;
extern const QualifierList PostLossReformSourceTradeQualifiers;
extern const QualifierList PostLossReformSourceNonTradeQualifiers;
extern const QualifierList PostLossReformSourceChargeableGainQualifiers;

// The hypercube a context set is requested for.
enum HypercubeKind : std::int32_t {
    HypercubeKind_CompanyInformation = 0,
    HypercubeKind_Company = 1,
    HypercubeKind_UKTrade = 2,
    HypercubeKind_UKProperty = 3,
    HypercubeKind_ManagementExpenses = 6,
    HypercubeKind_ChargeableGains = 7,
    HypercubeKind_LoansToParticipators = 8,
    HypercubeKind_LossRestrictionCalculation = 12,
    HypercubeKind_ControlledForeignCompanies = 13,
    HypercubeKind_StructuresAndBuildingsAllowance = 14,
};

// The asset type of a chargeable gain that adds no asset-type member.
inline constexpr std::int32_t kDefaultAssetType = 2;

// A request for the context set of a hypercube. Keys are ordered over the seven numbers alone: two requests that
// differ only in their texts or asset type share one set, and the texts of the first request reach its entities.
struct CTAPContextKey {
    CTAPContextKey(HypercubeKind kind, std::int32_t ctap) : kind(kind), ctap(ctap) {}

    HypercubeKind kind;
    std::int32_t ctap;  // 1 to 4, or -1 for the report as a whole
    std::int32_t trade = 0;
    std::int32_t loan = 0;
    std::int32_t gain = 0;
    std::int32_t cfc = 0;
    std::int32_t building = 0;
    std::string tradeName;
    std::string disposal;
    std::string participator;
    std::string cfcName;
    std::string country;
    std::string buildingText;
    std::string shareLossRelief;
    std::int32_t assetType = kDefaultAssetType;

    friend bool operator<(const CTAPContextKey& a, const CTAPContextKey& b) {
        return std::tie(a.kind, a.ctap, a.trade, a.loan, a.gain, a.cfc, a.building) <
               std::tie(b.kind, b.ctap, b.trade, b.loan, b.gain, b.cfc, b.building);
    }
};

class ContextSet {
public:
    // Null when the list holds nothing or a context of another kind.
    CXBRLContextInstant* GetBroughtForwardContext(QualifierList list) const;
    CXBRLContextInstant* GetCarriedForwardContext(QualifierList list) const;
    CXBRLContextPeriod* GetPeriodContext(QualifierList list) const;
    // Store, replacing what the list held.
    void SetBroughtForwardContext(CXBRLContext* context, QualifierList list) { brought_forward_[list] = context; }
    void SetCarriedForwardContext(CXBRLContext* context, QualifierList list) { carried_forward_[list] = context; }
    void SetPeriodContext(CXBRLContext* context, QualifierList list) { period_[list] = context; }

private:
    std::map<QualifierList, CXBRLContext*> brought_forward_;
    std::map<QualifierList, CXBRLContext*> carried_forward_;
    std::map<QualifierList, CXBRLContext*> period_;
};
