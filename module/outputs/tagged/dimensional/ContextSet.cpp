/*
 * Defines the shared qualifier lists and the typed lookups of a context set. A getter searches the
 * map of its own kind for the whole list, then narrows the framework's base context to an instant
 * or a period, so its caller needs no cast of its own but must check for null.
 */
#include "outputs/tagged/dimensional/ContextSet.h"

const QualifierList NoQualifiers{ContextQualifier_None};
const QualifierList PreLossReformQualifiers{ContextQualifier_PreLossReform};
const QualifierList PostLossReformQualifiers{ContextQualifier_PostLossReform};
// The order within a list is part of the key: reform first, then source. The same two qualifiers
// the other way round would find nothing.
const QualifierList PreLossReformSourceTradeQualifiers{ContextQualifier_PreLossReform, ContextQualifier_SourceTrade};
const QualifierList PreLossReformSourceNonTradeQualifiers{ContextQualifier_PreLossReform,
                                                          ContextQualifier_SourceNonTrade};
const QualifierList PostLossReformSourceTradeQualifiers{ContextQualifier_PostLossReform, ContextQualifier_SourceTrade};
const QualifierList PostLossReformSourceNonTradeQualifiers{ContextQualifier_PostLossReform,
                                                           ContextQualifier_SourceNonTrade};
const QualifierList PostLossReformSourceChargeableGainQualifiers{ContextQualifier_PostLossReform,
                                                                 ContextQualifier_SourceChargeableGain};

namespace {
// Uses find, not the index operator, which would add an empty entry.
CXBRLContext* Find(const std::map<QualifierList, CXBRLContext*>& map, const QualifierList& list) {
    const auto it = map.find(list);
    return it == map.end() ? nullptr : it->second;
}
}  // namespace

CXBRLContextInstant* ContextSet::GetBroughtForwardContext(QualifierList list) const {
    return dynamic_cast<CXBRLContextInstant*>(Find(brought_forward_, list));
}

CXBRLContextInstant* ContextSet::GetCarriedForwardContext(QualifierList list) const {
    return dynamic_cast<CXBRLContextInstant*>(Find(carried_forward_, list));
}

CXBRLContextPeriod* ContextSet::GetPeriodContext(QualifierList list) const {
    return dynamic_cast<CXBRLContextPeriod*>(Find(period_, list));
}
