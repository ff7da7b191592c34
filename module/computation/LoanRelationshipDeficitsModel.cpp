#include "computation/LoanRelationshipDeficitsModel.h"

#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"

CLoanRelationshipDeficitsModel::CLoanRelationshipDeficitsModel(std::int32_t ctapCode) {
    const std::int32_t code = NormaliseCTAPCode(ctapCode);
    if (const ctap_datastruct* result = GetCTAPDataForCTAP(code); result != nullptr && result->loan_relationships < 0)
        deficit_ = -result->loan_relationships;
    if (const CT600Struct* record = GetCT600StructForCTAP(code)) {
        brought_forward_ = record->schedule_d_case_3.record.bf_total;
        brought_back_ = record->schedule_d_case_3.record.brought_back;
    }
}
