#pragma once
// Directors' remuneration readers and the leased-car list, as the return-record set-up uses them. Until the
// pages are built the readers leave their block as it is and no list nodes exist.

#include <cstdint>

struct CT600DirectorNode;

int ReadDirectorsRemunerationDetails(int code);
int ReadDirectorsRemuneration(int code);
int ReadDirectorsReconciliation(int code);

// Frees a directors list made by ReadDirectorsRemuneration (553-byte objects for version-2 charts, plain
// allocations otherwise). No nodes are made yet, so there is nothing to free.
void FreeDirectorsList(CT600DirectorNode* head, bool version2);

struct LeasedCarNode;
// The process-wide leased-car list.
struct LeasedCarList {
    double total_disallowed_rental = 0;
    LeasedCarNode* cars = nullptr;
    std::uint8_t loaded = 0;
};
LeasedCarList* GetLeasedCarList();
