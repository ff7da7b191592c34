// Stores leased cars for a test through the module's own writer: the cars become the list, the file is written
// and the list is marked unread, so that the next reader takes them from the file.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "records/schedules/leased_cars/LeasedExpensiveCars1100.h"

struct TestCar {
    std::uint32_t car_no;
    long start;
    long end;
    double price;
    double rental;
    std::int32_t co2 = -1;
    std::int32_t trade_id = 0;
    const char* description = "Car";
};

inline void StoreLeasedCars(const std::vector<TestCar>& cars) {
    ASSERT_TRUE(OpenLeasedCarsFile());
    LeasedCarRecord* head = nullptr;
    LeasedCarRecord** tail = &head;
    for (const TestCar& c : cars) {
        auto* r = new LeasedCarRecord{};
        r->car_no = c.car_no;
        r->lease_start = static_cast<std::int32_t>(c.start);
        r->lease_end = static_cast<std::int32_t>(c.end);
        r->retail_price = c.price;
        r->rental = c.rental;
        r->co2 = c.co2;
        r->trade_id = c.trade_id;
        CopyLeasedCarText(r->description, sizeof r->description, c.description);
        *tail = r;
        tail = &r->next;
    }
    ReplaceLeasedCars(head);
    const bool written = WriteLeasedCars();
    GetLeasedCarList()->loaded = 0;
    CloseLeasedCarsFile();
    ASSERT_TRUE(written);
}
