#pragma once
// The client record: what the module knows about the loaded client, accounting period and posting entry.

#include <cstdint>

#include "sharedtypes/dates.h"
#include "sharedtypes/recordkeys.h"

// Classes of the suite's libraries and of the module that the client record points at.
class CPostingEntryCollection;
class CORBAAccountCollection;
class CAccountPeriod;
class CPartnerList;
class CPostingMasterCTAX;
class CBringForwardDataCollection;
class ICorpTaxCompDriver;
struct ctap_datastruct;
struct CT600Struct;

// The one client record of the session (`g_CTaxCurrency`, owned by the module). Client loading fills it,
// the CTAP set-up hangs the result-record chain and the accounting period off it, the return-record set-up
// hangs the return-record chain off it; every subsystem and the shared business-tax library read it.
// Members keep the original order; the comment gives each member's byte position in the original
// packed layout, which some descriptions use to name a member. Text members hold NUL-terminated UTF-8.
struct G_CURRENCY {
    char visible_id[11];                 // 0: visible client code as on the toolbar
    char chart_code[5];                  // 11: chart code (4 characters and terminator)
    std::uint32_t posting_entry_no;      // 16: accounts-production posting entry in use
    char base_chart[5];                  // 20: chart family; "ORBA" for charts that are not version 2
    PMCO_INT_REF client_ref;             // 25: client key (kind 2, client number)
    std::uint32_t period_no;             // 30: accounting-period number of the loaded period
    fpw_DATE_VALUE period_no_end;        // 34: end date of period `period_no`
    ctap_datastruct* ctap_data;          // 38: head of the result-record chain (CTAP 1 first)
    fpw_DATE_VALUE spare_date_1;         // 42: cleared on reset; no meaning in the module
    std::int32_t report_status;          // 46: status of the current report run: 0, 1, 2 or 3
    std::uint32_t client_no;             // 50: client number, the client part of every table key
    char name[41];                       // 54: business name
    fpw_DATE_VALUE spare_date_2;         // 95: cleared on reset
    fpw_DATE_VALUE trade_ended;          // 99: date the trade ended
    char address[12][41];                // 103: lines 1-6 the address in use, 7-12 a second set
    std::int32_t business_type;          // 595: business type (8004 an SA700 client)
    std::int32_t subtype;                // 599: business sub-type; -1 when unknown
    std::uint32_t spare_word_1;          // 603: copied with the record
    std::uint32_t period_id;             // 607: identity of the accounting period of the posting entry
    std::int32_t entry_variant;          // 611: second value of the posting entry record; -1 when unknown
    fpw_DATE_VALUE entry_period_end;     // 615: period end as in the accounting-period index
    fpw_DATE_VALUE period_start;         // 619: start of the accounting period
    fpw_DATE_VALUE period_end;           // 623: end of the accounting period
    std::int32_t ca_basis;               // 627: capital-allowance basis code (2, 3 transition; 4 hybrid)
    std::int32_t ca_transition_date;     // 631: day number used with `ca_basis` 2 and 3
    std::uint8_t period_length;          // 635: period length from the record store's period-length rule
    std::int32_t chart_type;             // 636: chart type from the chart header
    std::int32_t version2;               // 640: 1 for a version-2 chart, else 0
    char posting_code[4];                // 644: the client's posting code
    std::uint32_t bt_posting_entry;      // 648: chosen business-tax posting entry
    char entry_description[41];          // 652: description of that posting entry
    std::uint32_t spare_word_2;          // 693: cleared on reset
    std::uint8_t spare_flag_1;           // 697: cleared on reset
    CPostingEntryCollection* posting_entries;  // 698: the client's posting entries (owned)
    CORBAAccountCollection* accounts;    // 702: the client's account collection (owned)
    double aia_cap;                      // 706: annual investment allowance cap of the period
    CAccountPeriod* account_period;      // 714: accounting period with its CTAP collection (owned)
    std::uint8_t has_profits_record;     // 718: 1 when the page data table holds the profits record (226)
    fpw_DATE_VALUE report_date;          // 719: date of the report just produced
    CT600Struct* ct600;                  // 723: head of the return-record chain (CTAP 1 first)
    std::uint32_t trade_no;              // 727: selected trade of a multiple-trade client; 0 single trade
    CPartnerList* partner_list;          // 731: partner list of the shared library (owned)
    struct {
        std::uint32_t words[2];
        std::uint8_t flag;
    } spare_words;                       // 735: cleared on reset
    std::uint32_t assets_period;         // 744: period key handed to the capital-assets collection
    struct {
        std::uint32_t word;
        std::uint16_t half;
    } spare_block;                       // 748: copied with the record
    std::uint32_t spare_words_2[2];      // 754: cleared on reset
    CPostingMasterCTAX* posting_master;  // 762: the session's posting master (owned)
    CBringForwardDataCollection* bring_forward;  // 766: what the running bring-forward copied (owned)
    std::uint8_t bring_forward_running;  // 770: 1 while a bring-forward run is under way
    std::uint8_t external_driver;        // 771: 1 when an outside caller set the client (data-mining run)
    ICorpTaxCompDriver* comp_driver;     // 772: computation driver running on this record (owned), or null
};

// The client record keeps one client number: `client_no` and the number of `client_ref` (kind 2) are always set
// together, through this.
inline void SetClientNumber(G_CURRENCY& record, std::uint32_t number) {
    record.client_no = number;
    record.client_ref = PMCO_INT_REF{kClientKindCompany, number};
}
