#pragma once
// The IRmark of a CTAP's generated return in the page data table dvar1350.kql (record type 240, keyed by client
// number, CTAP end date and CTAP code), kept while the return is finalised so that the printed return shows it.

#include <cstdint>
#include <string>

#include "sharedtypes/recordkeys.h"

struct KQ_FCB;

class CIRMarkDataAccess {
public:
    CIRMarkDataAccess();
    virtual ~CIRMarkDataAccess();
    CIRMarkDataAccess(const CIRMarkDataAccess&) = delete;
    CIRMarkDataAccess& operator=(const CIRMarkDataAccess&) = delete;

    // The IRmark kept for the key; false (out unchanged) when none is kept or the table cannot be read.
    [[nodiscard]] virtual bool ReadIRmark(std::uint32_t clientNo, long ctapEnd, std::int32_t ctapCode, std::string* out);
    // Keeps the IRmark (a non-empty one also goes to the tax-common library); an empty IRmark removes the record.
    // False when nothing could be stored.
    [[nodiscard]] virtual bool SaveIRmark(const PMCO_INT_REF* client, long ctapEnd, std::int32_t ctapCode,
                                          const std::string& irmark, const int* returnType, bool testReturn);

private:
    KQ_FCB* fcb_ = nullptr;
    char irmark_[41] = {};
};
