#pragma once
// Directors' remuneration readers and the leased-car list, as the return-record set-up uses them.

#include <cstdint>

struct CT600DirectorNode;

int ReadDirectorsRemunerationDetails(int code);
int ReadDirectorsRemuneration(int code);
int ReadDirectorsReconciliation(int code);

// Frees a directors list made by ReadDirectorsRemuneration.
void FreeDirectorsList(CT600DirectorNode* head, bool version2);

struct LeasedCarRecord;
// The module's leased-car list (schedules/leased_cars/LeasedExpensiveCars1100.h): the total disallowed rental of
// the cars read, the cars in car-number order and the loaded flag (1 once read; cleared to read the file again).
struct LeasedCarList {
    double total_disallowed_rental = 0;
    std::uint32_t reserved = 0;
    LeasedCarRecord* cars = nullptr;
    std::uint32_t loaded = 0;
};
LeasedCarList* GetLeasedCarList();
