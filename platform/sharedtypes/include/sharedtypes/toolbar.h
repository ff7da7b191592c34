#pragma once
// The host's toolbar record and the host context block handed to the module's entry function.

#include <cstdint>

// The toolbar record of the shared business-tax library (reached through `GetToolBar()`): the client,
// chart, posting entry and tax year selected on the host's toolbar. The host fills it; the module reads it
// when it loads a client and writes the liability answer. Comments give each member's byte position in the
// original layout.
struct TBCTRL {
    std::int32_t tax_year;               // 22: tax year shown on the toolbar
    char visible_id[11];                 // 26: visible client id
    char chart_code[5];                  // 37: chart code
    void* toolbar_window;                // 58: the toolbar's window handle
    std::uint32_t posting_entry;         // 82: current accounts-production posting entry
    std::uint32_t business_no;           // 90: business number of the client
    std::int32_t liable_for_ct;          // 98: 1 when the client is liable for corporation tax
};

// The host context block passed by pointer to the module's entry function; the module works on a copy.
// Words that the module does not read are kept and passed on unchanged to other modules.
struct kqdllctl {
    std::uintptr_t word_1;               // 0: the session's flag word; bit 2: the session is read only
    std::uintptr_t word_2;               // 4: not read by the module
    void* instance;                      // 8: the module's instance handle
    std::uintptr_t chart_view_arg;       // 12: handed on to the accounts-production chart view creation
    void* host_record;                   // 16: host record whose 32-bit field at byte 46 the posting-entry
                                         //     creation reads
    void* frame_window_proc;             // 20: the host frame window's own window procedure
    std::uintptr_t word_7;               // 24: not read by the module
    void (*attach_menu)(void* menu, int flag);  // 28: called as (menu, 1) after the module menu is loaded
    void (*detach_menu)(void* menu);     // 32: called before the module menu is destroyed
    std::uintptr_t word_10;              // 36: not read by the module
    std::uintptr_t word_11;              // 40
    std::uintptr_t word_12;              // 44
    std::uintptr_t word_13;              // 48
};
