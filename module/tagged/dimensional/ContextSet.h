#pragma once
// The contexts of one hypercube request of the dimensional tagged computation: brought-forward and carried-forward
// instants and the period's duration, each under a list of qualifiers. The contexts belong to the XBRL framework;
// the set belongs to the report context.

#include <cstdint>
#include <map>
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
