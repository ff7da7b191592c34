#pragma once
// Leased expensive cars: the client's cars in their own record file dvar1325.kql, the list of them in memory and
// the rules that give the part of a car's rental that is not allowed against trading profits.
//
// dvar1325.kql (in the data folder; record buffer 1040 bytes, key 16 bytes, created on first open). Every record
// starts with its key {u16 kind 1, u32 client number, u32 period id, u16 0, u32 car number}, followed by numbered
// fields packed by the field access:
//   {1, client, 0, 0, 0}       list header: 1007 double total disallowed rental at the last read; 1008 u32 (0)
//   {1, client, 0, 0, car}     car: 1000 text 100 description; 1001 day number start of lease (0 none);
//                              1002 day number end of lease (0 none); 1003 double retail price; 1004 double rental of
//                              the period it was last saved in; 1005 double add back as last shown; 1006 u32 (0);
//                              1009 text 128 make and model; 1010 i32 fuel type index 0-8; 1011 i32 CO2 g/km (-1 not
//                              given); 1012 i32 trade id (0 none)
//   {1, client, period, 0, car} the car's rental of that accounting period: 1004 double
//   {1, client, period, 0, 0}  the period's "show only account period data" setting: 1008 u32
// A record that would hold nothing is deleted (or never inserted). Car numbers come from master sequence 3054 of
// dvar1000.kql and are kept for life; the list is in car-number order.
//
// The disallowed rental (CalculateLeasedCarDisallowance), no rounding:
//   - a lease that ended before the period start: nothing;
//   - a lease under the CO2 rules (a company's lease from 1 April 2009, an income-tax business's from 6 April 2009):
//     15% of the rental when the car's CO2 is not given or above the upper limit in force when the lease began
//     (taxdata/CO2Limits.h), else nothing;
//   - otherwise the price rules: nothing for a retail price of 0 or below the threshold (8,000 for a lease begun
//     before 11 March 1992, else 12,000); else rental - rental x (threshold + (price - threshold) / 2) / price.

#include <cstdint>

#include "records/schedules/DirectorsAndLeasedCars.h"

inline constexpr const char* kLeasedCarsFileName = "dvar1325.kql";
inline constexpr int kLeasedCarsRecordLength = 1040;
inline constexpr int kLeasedCarsKeyLength = 16;
inline constexpr int kLeasedCarsSequence = 3054;
inline constexpr int kLeasedCarDescriptionLength = 100;
inline constexpr int kLeasedCarMakeModelLength = 128;

// One car of the list.
struct LeasedCarRecord {
    char description[kLeasedCarDescriptionLength] = {};  // UTF-8, zero-ended
    std::int32_t lease_start = 0;                        // day number, 0 none
    std::int32_t lease_end = 0;                          // day number, 0 none
    double retail_price = 0;
    double rental = 0;     // rental of the current period
    double add_back = 0;   // individual add back as last shown
    std::uint32_t reserved = 0;
    std::uint32_t car_no = 0;
    char make_model[kLeasedCarMakeModelLength] = {};     // UTF-8, zero-ended
    std::int32_t fuel_type = 0;                          // 0 to 8
    std::int32_t co2 = -1;                               // g/km; -1 not given
    std::int32_t trade_id = 0;                           // 0 none
    LeasedCarRecord* next = nullptr;
};

// Copies UTF-8 text into a fixed field of `size` bytes: cut at a character boundary and zero-ended.
void CopyLeasedCarText(char* to, std::size_t size, const char* from);

// Opens dvar1325.kql for the module (creating it when it does not exist). Opens nest: each successful open is
// ended by one CloseLeasedCarsFile, and the file closes with the last. A file that does not exist and cannot be
// created holds no cars (its writes fail). False when the file is there but cannot be opened (reported by the
// record store).
[[nodiscard]] bool OpenLeasedCarsFile();
void CloseLeasedCarsFile();
bool IsLeasedCarsFileOpen();

// Builds the module's list from the file (the file must be open): 1 when built, 0 when the list was already
// loaded (nothing done), -1 when the file could not be read (the list is then left empty and not loaded).
[[nodiscard]] int ReadLeasedCars();
// Writes the header, every car of the list and every car's rental of the current period. False when a record
// could not be written (reported by the record store); the list in memory stays as it is.
[[nodiscard]] bool WriteLeasedCars();
// The car's rental of an accounting period; 0 when none is stored.
double ReadLeasedCarPeriodRental(std::uint32_t carNo, std::uint32_t periodId);
[[nodiscard]] bool WriteLeasedCarPeriodRental(std::uint32_t carNo, double rental);
// The current period's "show only account period data" setting; 0 when none is stored.
std::uint32_t ReadShowPeriodDataOnly();
[[nodiscard]] bool WriteShowPeriodDataOnly(std::uint32_t value);
// Deletes the car record (its rentals stay) and reads the list again. False when the delete or the read failed.
[[nodiscard]] bool DeleteLeasedCar(std::uint32_t carNo);
// A new car number from master sequence 3054; 0 when none could be had (reported).
std::uint32_t NextLeasedCarNumber();

// The list's cars are replaced by `cars` (the list takes them over; the head keeps its total).
void ReplaceLeasedCars(LeasedCarRecord* cars);
// Frees a chain of cars.
void FreeLeasedCarRecords(LeasedCarRecord* cars);
// Frees the list's cars and clears it, closes the file however often it was opened (the session's reset).
void ResetLeasedCars();

// The rules. Dates are day numbers; the period and the tax type are the client record's.
double CalculateLeasedCarDisallowance(std::int32_t start, std::int32_t end, double retailPrice, double rental,
                                      std::int32_t co2);
// 1 the lease began before the period, 2 within it, 3 after its end.
int GetLeasePositionInPeriod(std::int32_t start, std::int32_t end);
double GetLeasedCarPriceThreshold(std::int32_t start);
bool IsLeaseUnderCO2Rules(std::int32_t start);
// The amount times the apportionment factor of the CTAP's result record; 0 when the CTAP has none.
double ApportionLeasedCarAmountToCTAP(std::int32_t ctapCode, double amount);
// Whether a lease counts for the current period: it began in the period, or before it and has not ended before
// the period start.
bool LeasedCarCountsForPeriod(std::int32_t start, std::int32_t end);
