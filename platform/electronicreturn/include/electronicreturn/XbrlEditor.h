// The iXBRL interop library's computation check and its external iXBRL editor. The document is read as data (no
// DTD, no entities, no network). The person at the editor is the session's UserAgent ("editor save" or
// "editor close").
#pragma once

#include <cstdint>
#include <string>

#include "electronicreturn/XbrlDocumentFacts.h"
#include "sharedtypes/recordkeys.h"

// The library's file name and the names its two exports below are found by (the first decorated).
inline constexpr const char* kXbrlInteropLibrary = "Orba.Xbrl.Interop.dll";
inline constexpr const char* kGetOrbaCompValidationExport =
    "?GetOrbaCompValidation@@YA_NABV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@"
    "AAUXBRL_COMP_VALIDATION_PARAMS@@@Z";
inline constexpr const char* kInvokeIxbrlEditorExport = "InvokeIxbrlEditor";

// What the editor is started with. Members not described are handed on empty or zero.
struct IxbrlEditorParameters {
    std::string working_file;            // the file the editor opens and saves
    std::uint8_t from_disk = 0;          // 1: the file was chosen on disk, 0: a copy of a stored document
    std::string shown_path;              // the path the person chose
    std::string document_description;    // "Corporation Tax Computation"
    std::string report_code;             // "BTC"
    std::string client_name;
    std::string text_121;
    std::string client_id;
    std::uint8_t byte_169 = 0;
    PMCO_INT_REF client{};
    std::uint8_t reserved_175[6] = {};
    std::string period_end;              // "dd/mm/yyyy"
    std::string default_folder;          // where a "save as" offers to save
    std::string default_file_name;       // "<client id>-BTC.html"
    std::uintptr_t parent_window = 0;
    std::string staff;                   // the member of staff signed on
    std::string chart_code;              // the toolbar's chart
    std::uint32_t toolbar_value = 0;
    std::string text_309;
    std::uint8_t may_edit = 0;           // both may-edit bytes 1: the document may be edited and saved
    std::uint8_t may_edit_2 = 0;
    std::uint8_t byte_335 = 0;
    std::uint8_t byte_336 = 0;
    double margins[4] = {};              // the user's report margins: top, bottom, left, right
    std::uint8_t byte_369 = 0;
    std::string text_370;
    std::uint32_t words_394[2] = {};
    std::string text_402;
    std::uint32_t word_426 = 0;
    std::uint16_t half_430 = 0;
    std::string registry_root;           // the suite's settings root
    std::uint32_t word_456 = 0;
    std::uint16_t half_460 = 0;
    std::uint8_t byte_462 = 0;
    std::string text_463;
    std::uint32_t words_487[2] = {};
    std::string texts_495[8];
    std::uint16_t half_687 = 0;
    std::string text_689;
    std::uint32_t words_713[2] = {};
    std::string text_721;
    std::uint32_t words_745[3] = {};
    std::uint16_t half_757 = 0;
    std::string text_759;
};

// How the editor was left. The first two bytes of `status` both set: the person saved an edited document.
struct IxbrlEditorResult {
    std::uint32_t status = 0;
    std::uint32_t word_4 = 0;
    std::uint32_t word_8 = 0;
    std::uint16_t half_12 = 0;
    std::uint8_t byte_14 = 0;
    std::string text_15;
    std::string text_39;
    std::uint8_t byte_63 = 0;
};

// The status of a saved edit.
inline constexpr std::uint32_t kIxbrlEditorSaved = 0x0101;

// Runs the editor on the working file: read only unless both may-edit bytes are set. True when the editor ran
// (whether or not the person saved; a save writes the document back whole); false, with the result untouched,
// when the blocks are missing or the working file is no readable XHTML document.
bool InvokeIxbrlEditor(IxbrlEditorParameters* parameters, IxbrlEditorResult* result);

// Whether a result says the person saved: its first two bytes both set.
inline bool IxbrlEditorSaved(const IxbrlEditorResult& result) {
    return (result.status & 0xffu) != 0 && (result.status & 0xff00u) != 0;
}
