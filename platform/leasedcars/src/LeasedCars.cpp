/*
 * Keeps one client's leased cars in a process-wide list, stores single cars in the record file and
 * works out the disallowed part of a rental. OpenLeasedCarsFile only notes the client and empties
 * the list; ReadLeasedCars then does the file access, once, and GetLeasedCars hands out the
 * result. StoreLeasedCar writes straight to the file and leaves the list alone, so a car stored
 * after a read appears only once the list is closed or opened again and reread. The period
 * functions depend on their arguments alone.
 */
#include "leasedcars/LeasedCars.h"

#include <cmath>
#include <cstring>

#include "bustax/datafile.h"
#include "recordstore/btrieve.h"
#include "sharedtypes/dates.h"

namespace {

constexpr const char* kSource = "LeasedCars";
constexpr int kKeyLength = 8;

struct ListState {
    std::uint32_t client = 0;
    bool loaded = false;
    std::vector<LeasedCar> cars;
};

ListState& State() {
    static ListState state;
    return state;
}

// The two key parts sort records by client and then by car number, which ReadLeasedCars relies on
// to find a client's cars side by side.
FileSpec Spec() {
    return bustax::OneKeyFileSpec(kLeasedCarsRecordLength, {{0, 4, KeyType::Unsigned}, {4, 4, KeyType::Unsigned}});
}

// memcpy is used because a field in the byte buffer need not be aligned for its type. Bytes are
// taken in the machine's own order.
template <class T>
T Get(const unsigned char* r, int offset) {
    T v;
    std::memcpy(&v, r + offset, sizeof v);
    return v;
}

template <class T>
void Put(unsigned char* r, int offset, T v) {
    std::memcpy(r + offset, &v, sizeof v);
}

LeasedCar Unpack(const unsigned char* r) {
    LeasedCar car;
    car.car_no = Get<std::uint32_t>(r, 4);
    car.lease_start = Get<std::uint32_t>(r, 8);
    car.lease_end = Get<std::uint32_t>(r, 12);
    car.retail_price = Get<double>(r, 16);
    car.rental = Get<double>(r, 24);
    car.co2 = Get<double>(r, 32);
    // The bound of 41 keeps the read inside the field when it holds no NUL.
    car.description.assign(reinterpret_cast<const char*>(r + 40), strnlen(reinterpret_cast<const char*>(r + 40), 41));
    return car;
}

// The emissions above which 15% of a rental is disallowed, for a lease that began on `leaseStart`.
double EmissionsThreshold(long leaseStart) {
    // The latest date is tested first and the first match decides: a lease begun on 1 June 2019
    // fails 2021, passes 2018 and gets 110.
    if (leaseStart >= civil::DayNumber(2021, 4, 1)) return 50;
    if (leaseStart >= civil::DayNumber(2018, 4, 1)) return 110;
    if (leaseStart >= civil::DayNumber(2013, 4, 1)) return 130;
    return 160;
}

double ToPence(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

void OpenLeasedCarsFile(std::uint32_t clientNo) {
    ListState& s = State();
    s.client = clientNo;
    s.loaded = false;
    s.cars.clear();
}

int ReadLeasedCars() {
    ListState& s = State();
    if (s.loaded) return 0;
    s.cars.clear();
    // Set before the file is opened, so a file that does not open counts as read with no cars and
    // is not tried again until the next open or close.
    s.loaded = true;
    KQ_FCB* fcb = bustax::OpenDataFile(kLeasedCarsFile, kLeasedCarsRecordLength, kKeyLength, false, kSource);
    if (fcb == nullptr) return 1;
    // Car number 0 is never stored, so this key sorts just before the client's first car. If the
    // client has none, the search lands on a later client and the loop ends at once.
    const std::uint32_t first[2] = {s.client, 0};
    std::memcpy(fcb->key, first, sizeof first);
    for (int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0); status == kBsOk;
         status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
        const unsigned char* r = reinterpret_cast<const unsigned char*>(fcb->rec);
        if (Get<std::uint32_t>(r, 0) != s.client) break;
        s.cars.push_back(Unpack(r));
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return 1;
}

// This is the live list: opening, closing or a fresh read clears it, so references to its cars
// must not be kept across those calls.
const std::vector<LeasedCar>& GetLeasedCars() { return State().cars; }

// The client stays noted, so a later ReadLeasedCars loads the same client's cars again.
void CloseLeasedCarsFile() {
    ListState& s = State();
    s.loaded = false;
    s.cars.clear();
}

bool StoreLeasedCar(std::uint32_t clientNo, const LeasedCar& car) {
    if (car.car_no == 0) return false;
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kLeasedCarsFile, Spec(), kKeyLength, kSource);
    if (fcb == nullptr) return false;
    unsigned char r[kLeasedCarsRecordLength] = {};
    Put<std::uint32_t>(r, 0, clientNo);
    Put<std::uint32_t>(r, 4, car.car_no);
    Put<std::uint32_t>(r, 8, static_cast<std::uint32_t>(car.lease_start));
    Put<std::uint32_t>(r, 12, static_cast<std::uint32_t>(car.lease_end));
    Put<double>(r, 16, car.retail_price);
    Put<double>(r, 24, car.rental);
    Put<double>(r, 32, car.co2);
    // Cut at a character boundary so that no UTF-8 character is split.
    std::size_t n = car.description.size() < 40 ? car.description.size() : 40;
    while (n > 0 && n < car.description.size() && (static_cast<unsigned char>(car.description[n]) & 0xC0) == 0x80) --n;
    // n is at most 40, so the last byte of the 41-byte field stays 0 and ends the text.
    std::memcpy(r + 40, car.description.data(), n);
    std::memcpy(fcb->key, r, kKeyLength);
    const bool exists = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    // Copied only after the lookup, because a successful get fills rec with the stored record.
    std::memcpy(fcb->rec, r, sizeof r);
    fcb->data_length = fcb->record_length;
    const int status = _bt(exists ? kBtUpdate : kBtInsert, fcb, 0, kSource, __LINE__, 1);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk;
}

// Both ends belong to the period: a lease begun on periodEnd gives 2. The lease's end plays no
// part.
int GetLeasePositionInPeriod(long leaseStart, long /*leaseEnd*/, long periodStart, long periodEnd) {
    if (leaseStart <= 0) return 0;
    if (leaseStart < periodStart) return 1;
    if (leaseStart <= periodEnd) return 2;
    return 3;
}

double CalculateLeasedCarDisallowance(long leaseStart, long leaseEnd, double retailPrice, double rental, double co2,
                                      long periodStart, long periodEnd) {
    // A lease that ended on the first day of the period still counts; an end of 0 means it is
    // running.
    if (leaseEnd != 0 && leaseEnd < periodStart) return 0.0;
    if (leaseStart > periodEnd) return 0.0;
    if (rental <= 0.0) return 0.0;
    if (leaseStart < civil::DayNumber(2009, 4, 1)) {
        if (retailPrice <= 12000.0) return 0.0;
        // A rental of 6,000 on a car priced 24,000 gives 6,000 x 12,000 / 48,000 = 1,500.
        return ToPence(rental * (retailPrice - 12000.0) / (2.0 * retailPrice));
    }
    // Emissions equal to the threshold disallow nothing: for a 2019 lease 110 g/km gives 0, while
    // 111 g/km on a rental of 4,000 gives 600.
    return co2 > EmissionsThreshold(leaseStart) ? ToPence(rental * 0.15) : 0.0;
}
