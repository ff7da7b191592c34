#pragma once
// The client's name and address from the suite's name-and-address tables, the practice manager's address book
// and client-services bridge, and small shell helpers.

#include <cstdint>

#include "forms/oldforms.h"

struct TKCONF;

// The client address result (221 bytes, zeroed first): line 1 (41), line 2 (41), line 3 (41), line 4 (26),
// line 5 (21), postcode (9), first contact (21), second contact (21).
struct CLIENT_ADDRESS {
    char line1[41];
    char line2[41];
    char line3[41];
    char line4[26];
    char line5[21];
    char postcode[9];
    char contact1[21];
    char contact2[21];
};
static_assert(sizeof(CLIENT_ADDRESS) == 221);

// Opens the current address book (1) or, when it is missing, the older tables (0) from the configuration's data
// folder.
int OpenAddressTables(const TKCONF* conf);
// The client's name and address of a kind (1 or 2) into *out; address kind 1 asks for the client's own address,
// any other its registered office. 1 when found; 0 leaves *out zeroed.
int ReadClientNameAndAddress(int currentBook, int kind, std::uint32_t clientNo, CLIENT_ADDRESS* out,
                             int addressKind);
int GetClientNameAndAddress(int currentBook, int kind, std::uint32_t clientNo, CLIENT_ADDRESS* out);
void CloseAddressTables();

// A 3032-byte address book record of the client (address type 16 at the index, else type 8 at index 0),
// malloc'ed: the caller frees it. Null only when memory cannot be had.
unsigned char* GetClientAddress(std::uint32_t clientNo, int index, int kind);
// The practice manager's client-services bridge record; byte 6 set while its link is on.
const unsigned char* GetPracticeManagerBridge();

// Enables or disables one field of an old form (null names the current form).
void EnableFormField(FP_FORMHANDLE form, long field);
void DisableFormField(FP_FORMHANDLE form, long field);

// The number of period slots of a posting record: 30 for a version-2 chart, else 12.
class PostingPeriods {
public:
    int GetCount(int version2) const { return version2 != 0 ? 30 : 12; }
};
