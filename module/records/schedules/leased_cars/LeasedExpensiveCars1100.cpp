/*
 * Keeps a client's leased cars in a keyed record file, holds them as one linked list in memory and
 * works out how much of a car's rental is disallowed. Callers open the file, read the list, change
 * or replace it, write it back and close. The open file, the list and the field images are single
 * shared copies, so records go through one at a time. A car's rental is stored per accounting
 * period and joined to the car during the read, which also adds up the disallowance. The rules
 * take period and business type from g_CTaxCurrency.
 */
#include "records/schedules/leased_cars/LeasedExpensiveCars1100.h"

#include <cstring>
#include <new>

#include "bustax/leasedates.h"
#include "bustax/paths.h"
#include "bustaxperiod/BusinessTypes.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "recordstore/recordrules.h"
#include "sharedtypes/bytes.h"
#include "sharedtypes/dates.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {

constexpr const char* kSource = "LeasedExpensiveCars1100";
constexpr int kSequenceFileRecordLength = 1002;
constexpr int kSequenceFileKeyLength = 2;
constexpr std::uint16_t kRecordKind = 1;

LeasedCarList g_list;
KQ_FCB* g_file = nullptr;
int g_openCount = 0;
// The file does not exist and could not be created: it holds no cars, and nothing can be written to it.
bool g_fileAbsent = false;

// The images the field tables move records through.
struct CarImage {
    char description[kLeasedCarDescriptionLength];
    std::int32_t start;
    std::int32_t end;
    double retail_price;
    double rental;
    double add_back;
    std::uint32_t reserved;
    char make_model[kLeasedCarMakeModelLength];
    std::int32_t fuel_type;
    std::int32_t co2;
    std::int32_t trade_id;
} g_car;
struct HeaderImage {
    double total;
    std::uint32_t reserved;
} g_header;
double g_rental = 0;
std::uint32_t g_setting = 0;

// A row ties a field number and width to the variable it moves, and the empty row ends the table.
// The width must equal the variable's size.
const FAC_ROW kCarWriteTable[] = {{1000, kLeasedCarDescriptionLength, kFacText, g_car.description},
                                  {1001, 4, kFacNumber, &g_car.start},
                                  {1002, 4, kFacNumber, &g_car.end},
                                  {1003, 8, kFacNumber, &g_car.retail_price},
                                  {1004, 8, kFacNumber, &g_car.rental},
                                  {1005, 8, kFacNumber, &g_car.add_back},
                                  {1006, 4, kFacNumber, &g_car.reserved},
                                  {1009, kLeasedCarMakeModelLength, kFacText, g_car.make_model},
                                  {1010, 4, kFacNumber, &g_car.fuel_type},
                                  {1011, 4, kFacNumber, &g_car.co2},
                                  {1012, 4, kFacNumber, &g_car.trade_id},
                                  {}};
// Leaves out fields 1004, 1005 and 1006, so reading a car does not touch their image; the rental
// comes through kRentalTable instead.
const FAC_ROW kCarReadTable[] = {{1000, kLeasedCarDescriptionLength, kFacText, g_car.description},
                                 {1001, 4, kFacNumber, &g_car.start},
                                 {1002, 4, kFacNumber, &g_car.end},
                                 {1003, 8, kFacNumber, &g_car.retail_price},
                                 {1009, kLeasedCarMakeModelLength, kFacText, g_car.make_model},
                                 {1010, 4, kFacNumber, &g_car.fuel_type},
                                 {1011, 4, kFacNumber, &g_car.co2},
                                 {1012, 4, kFacNumber, &g_car.trade_id},
                                 {}};
const FAC_ROW kHeaderTable[] = {{1007, 8, kFacNumber, &g_header.total}, {1008, 4, kFacNumber, &g_header.reserved}, {}};
const FAC_ROW kRentalTable[] = {{1004, 8, kFacNumber, &g_rental}, {}};
const FAC_ROW kSettingTable[] = {{1008, 4, kFacNumber, &g_setting}, {}};

// Fills all 16 key bytes, so the buffer must have room for them. Period 0 marks the records that
// belong to the client as a whole, and car 0 marks the header or a period's setting.
void BuildKey(void* buffer, std::uint32_t periodId, std::uint32_t carNo) {
    std::memset(buffer, 0, kLeasedCarsKeyLength);
    le::Put<std::uint16_t>(buffer, 0, kRecordKind);
    le::Put<std::uint32_t>(buffer, 2, g_CTaxCurrency.client_no);
    le::Put<std::uint32_t>(buffer, 6, periodId);
    le::Put<std::uint16_t>(buffer, 10, 0);
    le::Put<std::uint32_t>(buffer, 12, carNo);
}

// Looks a record up by its key without reporting: 1 found, 0 missing, -1 when the file failed.
int Lookup(std::uint32_t periodId, std::uint32_t carNo) {
    if (g_file == nullptr) return -1;
    BuildKey(g_file->key, periodId, carNo);
    const int status = _bt(kBtGetEqual, g_file, 0, kSource, __LINE__, 0);
    if (status == kBsOk) return 1;
    return status == kBsKeyNotFound ? 0 : -1;
}

// Stores the table's fields as the record of the key: updated, or deleted when it would hold nothing; inserted
// only when it holds something. False when the file failed or refused the write (reported by the store).
bool StoreRecord(std::uint32_t periodId, std::uint32_t carNo, const FAC_ROW* table) {
    if (g_file == nullptr) return false;
    BuildKey(g_file->key, periodId, carNo);
    // The key is built twice: in the file block to find the record, and by the callback in the
    // record buffer, because the key is part of the stored record.
    return recordstore::StoreFieldsOrDelete(
               g_file, table, kLeasedCarsKeyLength, false, [&](char* record) { BuildKey(record, periodId, carNo); },
               kSource, __LINE__) == kBsOk;
}

// Reads one record's fields into the table's variables: 1 found, 0 missing (variables cleared), -1 failed.
int FetchRecord(std::uint32_t periodId, std::uint32_t carNo, const FAC_ROW* table) {
    // Cleared before the lookup, so a missing record leaves zeros and not the values of the record
    // read before it.
    clear_fac(table);
    const int found = Lookup(periodId, carNo);
    if (found != 1) return found;
    return get_fac(table, g_file, kLeasedCarsKeyLength) == kBsOk ? 1 : -1;
}

void ClearList() {
    FreeLeasedCarRecords(g_list.cars);
    g_list.cars = nullptr;
    g_list.total_disallowed_rental = 0;
    g_list.reserved = 0;
    g_list.loaded = 0;
}

}  // namespace

LeasedCarList* GetLeasedCarList() { return &g_list; }

void CopyLeasedCarText(char* to, std::size_t size, const char* from) {
    if (to == nullptr || size == 0) return;
    // Zeroing the whole field ends the text, since at most size - 1 bytes are copied, and leaves
    // no bytes of an earlier text behind it. A null source therefore gives an empty text.
    std::memset(to, 0, size);
    if (from == nullptr) return;
    const std::size_t length = strnlen(from, size * 4);
    std::memcpy(to, from, recordstore::fac::Utf8Cut(from, length, size - 1));
}

bool OpenLeasedCarsFile() {
    // A nested open only counts, even when the file is absent; creating it is tried again only
    // after the last close or a reset.
    if (g_file != nullptr || g_fileAbsent) {
        ++g_openCount;
        return true;
    }
    int status = _btopen(&g_file, 0, 0, kLeasedCarsRecordLength, kLeasedCarsKeyLength, GetDBPath(),
                         kLeasedCarsFileName, owner, kBtModeNormal, kSource, __LINE__, 0);
    if (status == kBsFileNotFound) {
        const recordstore::KnownFile* known = recordstore::FindKnownFile(kLeasedCarsFileName);
        if (known == nullptr) return false;
        // A folder that cannot take the file (read-only, full) still reads as one without cars; a write to it
        // fails and is reported by its caller.
        status = _btcreate(GetDBPath(), kLeasedCarsFileName, known->spec, owner, false, kSource, __LINE__, 0);
        if (status != kBsOk && status != kBsFileAlreadyExists) {
            g_file = nullptr;
            g_fileAbsent = true;
            g_openCount = 1;
            return true;
        }
        status = _btopen(&g_file, 0, 0, kLeasedCarsRecordLength, kLeasedCarsKeyLength, GetDBPath(),
                         kLeasedCarsFileName, owner, kBtModeNormal, kSource, __LINE__, 1);
    } else if (status != kBsOk) {
        _exbt_error(status, g_file, 0, kSource, __LINE__);
    }
    if (status != kBsOk || g_file == nullptr) {
        g_file = nullptr;
        return false;
    }
    g_openCount = 1;
    return true;
}

void CloseLeasedCarsFile() {
    if (g_openCount > 0) --g_openCount;
    if (g_openCount > 0) return;
    g_fileAbsent = false;
    if (g_file != nullptr) (void)_btclose(&g_file, kSource, __LINE__, 1);  // reported by the store
}

bool IsLeasedCarsFileOpen() { return g_file != nullptr; }

// Walks the client's period 0 records upwards from the header's key, joins each car to its rental
// of the current period and appends it. A failure part way empties the list again, so callers do
// not see a partial one.
int ReadLeasedCars() {
    if (g_list.loaded == 1) return 0;
    ClearList();
    if (g_file == nullptr && g_fileAbsent) {
        g_list.loaded = 1;
        return 1;
    }
    if (g_file == nullptr) return -1;
    // Only a failure matters here: a missing header is accepted, and the total is worked out
    // afresh from the cars.
    if (FetchRecord(0, 0, kHeaderTable) < 0) return -1;

    LeasedCarRecord** tail = &g_list.cars;
    double total = 0;
    char key[kLeasedCarsKeyLength];
    // Starting from the header's own key and asking for the next greater one skips the header and
    // begins at the first car.
    BuildKey(key, 0, 0);
    for (;;) {
        std::memcpy(g_file->key, key, sizeof key);
        const int status = _bt(kBtGetGreater, g_file, 0, kSource, __LINE__, 0);
        if (status == kBsKeyNotFound || status == kBsEndOfFile) break;
        if (status != kBsOk) {
            ClearList();
            return -1;
        }
        std::memcpy(key, g_file->key, sizeof key);
        // The first record of another kind, client or period ends the scan; rentals kept under a
        // period id fail the last test.
        if (le::Take<std::uint16_t>(key, 0) != kRecordKind ||
            le::Take<std::uint32_t>(key, 2) != g_CTaxCurrency.client_no || le::Take<std::uint32_t>(key, 6) != 0)
            break;
        const auto carNo = le::Take<std::uint32_t>(key, 12);
        if (get_fac(kCarReadTable, g_file, kLeasedCarsKeyLength) != kBsOk) {
            ClearList();
            return -1;
        }
        auto* car = new (std::nothrow) LeasedCarRecord{};
        if (car == nullptr) {
            _exgen_error(9001, "Leased cars: no memory for the car list", 0, kSource, __LINE__);
            ClearList();
            return -1;
        }
        car->car_no = carNo;
        std::memcpy(car->description, g_car.description, sizeof car->description);
        car->description[sizeof car->description - 1] = '\0';
        car->lease_start = g_car.start;
        car->lease_end = g_car.end;
        car->retail_price = g_car.retail_price;
        std::memcpy(car->make_model, g_car.make_model, sizeof car->make_model);
        car->make_model[sizeof car->make_model - 1] = '\0';
        car->fuel_type = g_car.fuel_type;
        car->co2 = g_car.co2;
        car->trade_id = g_car.trade_id;
        // The rental lookup moves the file's position; the scan goes on from the saved key.
        const int rental = FetchRecord(g_CTaxCurrency.period_id, carNo, kRentalTable);
        if (rental < 0) {
            delete car;
            ClearList();
            return -1;
        }
        // A car with no record for this period gets 0, because FetchRecord cleared the variable.
        car->rental = g_rental;
        *tail = car;
        tail = &car->next;
        total += CalculateLeasedCarDisallowance(car->lease_start, car->lease_end, car->retail_price, car->rental,
                                                car->co2);
    }
    g_list.total_disallowed_rental = total;
    g_list.loaded = 1;
    return 1;
}

// Goes on to the remaining records after one has failed and returns false at the end if any did.
bool WriteLeasedCars() {
    if (g_file == nullptr) return false;
    g_header.total = g_list.total_disallowed_rental;
    g_header.reserved = 0;
    bool ok = StoreRecord(0, 0, kHeaderTable);
    for (const LeasedCarRecord* car = g_list.cars; car != nullptr; car = car->next) {
        // Number 0 with period 0 is the header's key, so storing such a car would write over the
        // header.
        if (car->car_no == 0) {
            ok = false;  // a car without a number has no record it could be kept under
            continue;
        }
        std::memset(&g_car, 0, sizeof g_car);
        CopyLeasedCarText(g_car.description, sizeof g_car.description, car->description);
        g_car.start = car->lease_start;
        g_car.end = car->lease_end;
        g_car.retail_price = car->retail_price;
        g_car.rental = car->rental;
        g_car.add_back = car->add_back;
        CopyLeasedCarText(g_car.make_model, sizeof g_car.make_model, car->make_model);
        g_car.fuel_type = car->fuel_type;
        g_car.co2 = car->co2;
        g_car.trade_id = car->trade_id;
        if (!StoreRecord(0, car->car_no, kCarWriteTable)) ok = false;
        if (!WriteLeasedCarPeriodRental(car->car_no, car->rental)) ok = false;
    }
    return ok;
}

double ReadLeasedCarPeriodRental(std::uint32_t carNo, std::uint32_t periodId) {
    return FetchRecord(periodId, carNo, kRentalTable) == 1 ? g_rental : 0.0;
}

bool WriteLeasedCarPeriodRental(std::uint32_t carNo, double rental) {
    g_rental = rental;
    return StoreRecord(g_CTaxCurrency.period_id, carNo, kRentalTable);
}

std::uint32_t ReadShowPeriodDataOnly() {
    return FetchRecord(g_CTaxCurrency.period_id, 0, kSettingTable) == 1 ? g_setting : 0;
}

bool WriteShowPeriodDataOnly(std::uint32_t value) {
    g_setting = value;
    return StoreRecord(g_CTaxCurrency.period_id, 0, kSettingTable);
}

// Lookup places the file on the record and the delete then acts on that position, so no other call
// on the file may come between them. A car already missing is not an error.
bool DeleteLeasedCar(std::uint32_t carNo) {
    const int found = Lookup(0, carNo);
    if (found < 0) return false;
    if (found == 1 && _bt(kBtDelete, g_file, 0, kSource, __LINE__, 1) != kBsOk) return false;
    // Without this ReadLeasedCars would return early and keep the deleted car in the list.
    g_list.loaded = 0;
    return ReadLeasedCars() >= 0;
}

std::uint32_t NextLeasedCarNumber() {
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kSequenceFileRecordLength, kSequenceFileKeyLength, GetDBPath(), "dvar1000.kql", owner,
                kBtModeNormal, kSource, __LINE__, 1) != kBsOk)
        return 0;
    const std::uint32_t number = get_master_seqno(fcb, kLeasedCarsSequence);
    (void)_btclose(&fcb, kSource, __LINE__, 1);  // reported by the store; the number is issued either way
    return number;
}

// Takes ownership of the chain. It must share no node with the current list, whose cars are freed
// first.
void ReplaceLeasedCars(LeasedCarRecord* cars) {
    FreeLeasedCarRecords(g_list.cars);
    g_list.cars = cars;
}

void FreeLeasedCarRecords(LeasedCarRecord* cars) {
    while (cars != nullptr) {
        LeasedCarRecord* next = cars->next;
        delete cars;
        cars = next;
    }
}

void ResetLeasedCars() {
    ClearList();
    if (g_file != nullptr) (void)_btclose(&g_file, kSource, __LINE__, 1);  // reported by the store
    g_file = nullptr;
    g_openCount = 0;
    g_fileAbsent = false;
}

// Both period ends count as inside: a start on the first or the last day gives 2. A start of 0 is
// replaced by what SetUpStartOfLease gives before the comparison.
int GetLeasePositionInPeriod(std::int32_t start, std::int32_t /*end*/) {
    if (start == 0) start = SetUpStartOfLease(0);
    if (start < g_CTaxCurrency.period_start.GetDay()) return 1;
    if (start > g_CTaxCurrency.period_end.GetDay()) return 3;
    return 2;
}

// A lease with no start date is treated as begun on the change date and gets 12,000, as does one
// begun on 11 March 1992 itself.
double GetLeasedCarPriceThreshold(std::int32_t start) {
    static const std::int32_t kThresholdChange = civil::DayNumber(1992, 3, 11);
    if (start == 0) start = kThresholdChange;
    return start < kThresholdChange ? 8000.0 : 12000.0;
}

// The start dates are inclusive and differ by tax type; a business type that is neither income tax
// nor corporation tax stays under the price rules.
bool IsLeaseUnderCO2Rules(std::int32_t start) {
    const std::int32_t taxType = g_CTaxCurrency.business_type;
    if (taxType == taxdata::kTaxTypeIncomeTax) return start >= CDatesDEvu::CA2009TradesStartDate;
    if (IsCorporationTaxBusinessType(taxType)) return start >= CDatesDEvu::CA2009LTDStartDate;
    return false;
}

// The checks run in order: ended lease, then CO2 rules, then price rules. A lease without a start
// date skips the CO2 rules, because that test needs a date above 0.
double CalculateLeasedCarDisallowance(std::int32_t start, std::int32_t end, double retailPrice, double rental,
                                      std::int32_t co2) {
    const double threshold = GetLeasedCarPriceThreshold(start);
    if (end != 0 && end < g_CTaxCurrency.period_start.GetDay()) return 0.0;
    if (start > 0 && IsLeaseUnderCO2Rules(start)) {
        const CCO2Limits limits = CTaxBusinessObjectBroker::GetCO2Limits(g_CTaxCurrency.business_type, start);
        // A CO2 figure equal to the limit gives nothing; one above it, or -1, disallows 450 of a
        // 3,000 rental.
        if (co2 < 0 || static_cast<double>(co2) > limits.GetUpperLimit()) return rental * 0.15;
        return 0.0;
    }
    if (retailPrice == 0.0 || retailPrice < threshold) return 0.0;
    // With a price of 20,000, a threshold of 12,000 and a rental of 3,000, the allowable part is
    // (12,000 + 4,000) / 20,000 x 3,000 = 2,400, so 600 is disallowed. A price equal to the
    // threshold gives 0.
    const double allowable = (threshold + (retailPrice - threshold) * 0.5) / retailPrice * rental;
    return rental - allowable;
}

double ApportionLeasedCarAmountToCTAP(std::int32_t ctapCode, double amount) {
    const ctap_datastruct* result = GetCTAPDataForCTAP(ctapCode);
    return result != nullptr ? amount * result->period_share : 0.0;
}

// A lease begun within the period counts whatever its end; only an earlier one has its end tested,
// and an end of 0 means it still runs.
bool LeasedCarCountsForPeriod(std::int32_t start, std::int32_t end) {
    const int position = GetLeasePositionInPeriod(start, end);
    return position == 2 ||
           (position == 1 && (end == 0 || end >= g_CTaxCurrency.period_start.GetDay()));
}
