// Leased expensive cars of a client and the part of their rentals that is not allowed against trading profits.
//
// Record file kelvlcar.kql in the data folder (96-byte records, packed, little-endian), one record per car of a
// client; the host's import and the leased-cars page fill it:
//     0 u32 client number | 4 u32 car number (1 up)
//     8 u32 day number the lease began | 12 u32 day number the lease ended (0: still running)
//    16 double retail price of the car when new
//    24 double rental charged in the accounts of the accounting period
//    32 double CO2 emissions (g/km)
//    40 char[41] registration or description (UTF-8, NUL-ended) | 81 15 bytes reserved (0)
//   key 0 = {client, car number}, unique.
// A missing file holds no cars.
//
// The disallowance of a car's rental for an accounting period:
//   - none when the lease ended before the period began or begins after it ends;
//   - a lease that began before 1 April 2009: rental x (retail price - 12,000) / (2 x retail price) when the price
//     is above 12,000, else none;
//   - a lease that began on or after 1 April 2009: 15% of the rental when the car's emissions are above the
//     threshold in force when the lease began (160 g/km; 130 from 1 April 2013; 110 from 1 April 2018; 50 from
//     1 April 2021), else none.
// The answer is rounded to pence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kLeasedCarsFile = "kelvlcar.kql";
inline constexpr int kLeasedCarsRecordLength = 96;

struct LeasedCar {
    std::uint32_t car_no = 0;
    long lease_start = 0;
    long lease_end = 0;  // 0 while the lease runs
    double retail_price = 0;
    double rental = 0;
    double co2 = 0;
    std::string description;
};

// Opens the leased-cars file of the client for reading: forgets the cars read before and notes the client.
void OpenLeasedCarsFile(std::uint32_t clientNo);
// Reads the noted client's cars into the process-wide list in car-number order: 1 when read, 0 when they were
// already read since the file was opened.
int ReadLeasedCars();
// The process-wide list (empty before ReadLeasedCars).
const std::vector<LeasedCar>& GetLeasedCars();
// Forgets the list.
void CloseLeasedCarsFile();

// Stores (inserts or replaces) a car of the client, creating the file when it does not exist. False for car
// number 0 and when the record store refuses (reported by it).
bool StoreLeasedCar(std::uint32_t clientNo, const LeasedCar& car);

// Where a lease began against an accounting period: 1 before the period, 2 within it, 3 after its end; 0 when
// the lease has no start.
int GetLeasePositionInPeriod(long leaseStart, long leaseEnd, long periodStart, long periodEnd);
// The disallowed part of the rental for the period (file comment).
double CalculateLeasedCarDisallowance(long leaseStart, long leaseEnd, double retailPrice, double rental, double co2,
                                      long periodStart, long periodEnd);
