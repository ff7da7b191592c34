#pragma once
// The practice's data-mining table (dvar1460.kql): one summary record per client and CTAP, keyed by the CTAP's end
// date, with the client's marker record (date 0) and request record (date 0x7FFFFFFF). The record holds the key,
// the time of its last write and, in the record store's tagged form, the 1499-byte summary of the CTAP's return.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "practice/datamining.h"
#include "recordstore/fa_basic.h"
#include "sharedtypes/recordkeys.h"

inline constexpr std::uint32_t kDataMiningRecordKind = 6;
inline constexpr std::uint32_t kDataMiningMarkerDate = 0;
inline constexpr std::uint32_t kDataMiningRequestDate = 0x7FFFFFFF;
inline constexpr int kDataMiningSummarySize = 1499;

#pragma pack(push, 1)
// The 17-byte key.
struct DVAR1460_KEYBUF {
    std::uint32_t kind;        // 0: always 6
    std::uint8_t client_kind;  // 4: 2
    std::uint32_t client_no;   // 5
    std::uint32_t date;        // 9: the CTAP's end date; 0 the marker; 0x7FFFFFFF a request
    std::uint32_t zero;        // 13
};
// The 4119-byte record.
struct DVAR1460_REC {
    DVAR1460_KEYBUF key;       // 0
    PMCO_TIMESTAMP written;    // 17: the time of the last write
    unsigned char data[4096];  // 23: the summary in tagged form
};
#pragma pack(pop)
static_assert(sizeof(DVAR1460_KEYBUF) == 17);
static_assert(offsetof(DVAR1460_KEYBUF, client_no) == 5);
static_assert(offsetof(DVAR1460_KEYBUF, date) == 9);
static_assert(sizeof(DVAR1460_REC) == 4119);
static_assert(offsetof(DVAR1460_REC, written) == 17);
static_assert(offsetof(DVAR1460_REC, data) == 23);

// The summary of a CTAP as a byte image: each field at its offset, numbers little-endian, texts zero-ended UTF-8.
struct DVAR1460_CTTOTS_TLD {
    unsigned char bytes[kDataMiningSummarySize];

    void Clear() { std::memset(bytes, 0, sizeof bytes); }
    template <class T>
    void Put(std::size_t offset, T value) {
        std::memcpy(bytes + offset, &value, sizeof value);
    }
    template <class T>
    T Get(std::size_t offset) const {
        T value{};
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
    void PutFlag(std::size_t offset, bool set) { bytes[offset] = set ? 1 : 0; }
    // A text of at most 80 bytes and its terminator (cut at a character boundary).
    void PutText(std::size_t offset, const char* text);
    const char* Text(std::size_t offset) const { return reinterpret_cast<const char*>(bytes + offset); }
};
static_assert(sizeof(DVAR1460_CTTOTS_TLD) == kDataMiningSummarySize);

// Offsets of the summary fields the module names.
namespace dm {
inline constexpr std::size_t kCompanyType = 0;
inline constexpr std::size_t kRepaymentDue = 4;
inline constexpr std::size_t kNoAccountsReason = 14;
inline constexpr std::size_t kNoComputationsReason = 95;
inline constexpr std::size_t kReasonTextWidth = 81;
inline constexpr std::size_t kSupplementaryPages = 178;
inline constexpr std::size_t kTotalTurnover = 190;
inline constexpr std::size_t kFinancialYearOne = 426;
inline constexpr std::size_t kFirstYearLines = 430;
inline constexpr std::size_t kFinancialYearTwo = 502;
inline constexpr std::size_t kSecondYearLines = 506;
inline constexpr std::size_t kCorporationTax = 578;
inline constexpr std::size_t kMarginalRelief = 586;
inline constexpr std::size_t kCorporationTaxNetOfRelief = 594;
inline constexpr std::size_t kCorporationTaxChargeable = 602;
inline constexpr std::size_t kNetCorporationTaxLiability = 650;
inline constexpr std::size_t kTaxOnLoansToParticipators = 658;
inline constexpr std::size_t kTaxChargeable = 682;
inline constexpr std::size_t kTaxPayable = 706;
inline constexpr std::size_t kProfitsChargeable = 366;
inline constexpr std::size_t kAdvanceCorporationTax = 634;
inline constexpr std::size_t kInstalmentsDue = 930;
inline constexpr std::size_t kInstalmentsVeryLarge = 938;
inline constexpr std::size_t kRepaymentsFirst = 1435;
inline constexpr std::size_t kRepaymentsLast = 1491;
}  // namespace dm

template <>
const XFA_FILESPEC& xfa_get_filespec<DVAR1460_REC>();

// The table as a file object, opened for writing in the data folder; it behaves as an empty table when it cannot be
// opened.
class DataMiningTable : public XFA_TPLATE<DVAR1460_REC, DVAR1460_KEYBUF, DVAR1460_CTTOTS_TLD> {
public:
    DataMiningTable();
    // Sets the key buffer to {6, client key, date, 0}; false (nothing set) when the table is not open.
    [[nodiscard]] bool SetKey(std::uint32_t clientNo, std::uint32_t date);
    // True when the record of the key exists (a key-only get-equal); false when the table is not open.
    bool Exists(std::uint32_t clientNo, std::uint32_t date);
};
