#include "records/pages/return/FIIAdjustmentRecord.h"

#include "recordstore/kqhelpers.h"

int ReadFIIAdjustment(std::int32_t ctapCode, double* amount, const char* source, PageFileUse use) {
    double current = 0.0;
    double earlier = 0.0;
    const FAC_ROW table[] = {{kFIIAdjustmentField, 8, kFacNumber, &current},
                             {kFIIAdjustmentEarlierField, 8, kFacNumber, &earlier},
                             {}};
    const int status = ReadPageRecord(kFIIAdjustmentRecordType, ctapCode, 0, table, source, use);
    if (amount != nullptr) *amount = status != 0 ? 0.0 : kqdoubcmp(current, 0.0) != 0 ? current : earlier;
    return status;
}

PageStore WriteFIIAdjustment(std::int32_t ctapCode, double amount, const char* source) {
    double current = amount;
    double earlier = 0.0;  // never kept beside the adjustment's own field
    const FAC_ROW table[] = {{kFIIAdjustmentField, 8, kFacNumber, &current},
                             {kFIIAdjustmentEarlierField, 8, kFacNumber, &earlier},
                             {}};
    return WritePageRecord(kFIIAdjustmentRecordType, ctapCode, 0, table, source);
}
