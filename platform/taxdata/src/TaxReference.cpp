#include "taxdata/TaxReference.h"

#include <cstring>

#include "recordstore/btrieve.h"
#include "taxdata/ClientDetails.h"

bool GetTaxReference(const PMCO_INT_REF& client, std::string* reference) {
    if (reference == nullptr) return false;
    reference->clear();
    namespace clientdetails = taxdata::clientdetails;
    clientdetails::UseFile file(nullptr, kBtModeReadOnly, "TaxReference");
    if (file.get() == nullptr) return false;
    char text[clientdetails::kTaxReference.width + 1] = {};
    const FAC_ROW rows[] = {clientdetails::Row(clientdetails::kTaxReference, text), {}};
    if (clientdetails::ReadFields(file.get(), client.client_no, clientdetails::kTaxDetailsKind, rows, "TaxReference",
                                  __LINE__) != kBsOk)
        return false;
    *reference = std::string(text, strnlen(text, clientdetails::kTaxReference.width));
    return !reference->empty();
}
