#pragma once
// Northern Ireland trading (CT600G NI) of a CTAP of the version-3 return: three records of type 255, the whole
// company (sequence 0), which the module refreshes from the return record, and the two splits (1 Northern Ireland,
// 2 the rest of the UK), which the split screen stores.

#include <cstdint>

#include "recordstore/fac.h"
#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kNorthernIrelandRecordType = 255;

// One record as the field map holds it (fields 13500 to 13541).
struct NorthernIrelandRecord {
    double amounts1[18];   // 13500-13517
    std::uint32_t flag1;   // 13518
    double amounts2[18];   // 13519-13536
    std::uint32_t flags[4];  // 13537-13540: flags 2 to 5
    double amount37;       // 13541
};

// The field map over a record; every record of the page uses the same one. The bring forward into a new period
// copies the records through it too.
class NorthernIrelandFieldMap {
public:
    explicit NorthernIrelandFieldMap(NorthernIrelandRecord& record);
    NorthernIrelandFieldMap(const NorthernIrelandFieldMap&) = delete;
    NorthernIrelandFieldMap& operator=(const NorthernIrelandFieldMap&) = delete;
    const FAC_ROW* Rows() const { return rows_; }

private:
    FAC_ROW rows_[43];
};

// Item k (0 to 35) of a record: amount k + 1.
double NorthernIrelandItemAmount(const NorthernIrelandRecord& record, int item);
void SetNorthernIrelandItemAmount(NorthernIrelandRecord& record, int item, double amount);

// The CTAP's three records as the split screen works on them: the whole company (refreshed and stored first), the
// Northern Ireland split and the rest of the UK split (empty when not stored yet).
struct NorthernIrelandRecords {
    NorthernIrelandRecord company{};
    NorthernIrelandRecord northern_ireland{};
    NorthernIrelandRecord rest_of_uk{};
    bool split_found = false;  // a split record was stored before
};
// False when the CTAP keeps no records (no return record, or a CTAP before the version-3 return) or the
// whole-company record could not be stored (reported).
[[nodiscard]] bool ReadNorthernIrelandRecords(std::int32_t code, NorthernIrelandRecords* records);
// Stores the two splits as given and the whole-company record's four answers (flag 1 and flags 2 to 4) from
// `records.company`; its figures stay the refreshed ones. False when a store failed (reported).
[[nodiscard]] bool WriteNorthernIrelandSplit(std::int32_t code, const NorthernIrelandRecords& records);

// Where the reader puts what is not a figure in the CTAP's block: flags 1 to 4 of the whole-company record, the
// byte that says split records were found, and the loaded flag.
inline constexpr std::size_t kNorthernIrelandFlagsAt = 0;
inline constexpr std::size_t kNorthernIrelandSplitFoundAt = 4;
inline constexpr std::size_t kNorthernIrelandLoadedAt = 5;

// Declared with the return page readers:
//   int ReadNorthernIreland(int code, bool force);  the three records into the CTAP's block (nothing before the
//                                                   version-3 return); 1.

// Refreshes the whole-company record of a version-3 CTAP from its return record and stores it (other fields keep
// what was stored). Nothing for a CTAP before the version-3 return. False when the store failed (reported).
[[nodiscard]] bool UpdateNorthernIrelandMainRecord(std::int32_t code);
