// The facsimile layout file: the installed layouts' header records and page files, the reading of a layout with
// its callback table and the print of a layout's pages. The layouts themselves (boxes, pages, the page model) are
// the report writer's (reportwriter/taxi.h); this file is kept in the record store.
#pragma once

#include <cstdint>

#include "reportwriter/taxi.h"

// "ctxlrdw.kql" in the data folder holds one header record per installed layout (14 bytes, keyed by
// {u16 layout number, u16 32752}); the layout's pages, boxes and callback groups are in "layouts/<number>.layout"
// beside it.
inline constexpr const char* kLayoutFileName = "ctxlrdw.kql";
inline constexpr std::uint16_t kLayoutHeaderMark = 32752;
inline constexpr int kLayoutRecordLength = 14;
inline constexpr int kLayoutKeyLength = 4;
// The owner name the layout file is opened under.
inline constexpr const char* kLayoutFileOwner = "KQLRDW";

// Installs every "<number>.layout" of sourceDir into the data folder: the files under "layouts" and a header
// record each in the layout file (created when missing). The number of layouts installed; -1 when the folder
// could not be read or a file could not be written (reported).
int lrd_installlayouts(const char* sourceDir, const char* folder);
// Reads a layout of the layout file in folder with the callback table its callback groups are called through: its
// handle, or 0 when the layout file has no header for it or its page file cannot be read (nothing is kept then).
// The table is kept by pointer until lrd_reset.
int lrd_read(int layoutNumber, const char* fileName, const TAXI_CALLBACK* table, const char* folder);
// Releases every layout lrd_read gave.
void lrd_reset();
// Prints pages first to last of a layout read by lrd_read, each as a page of the open report. The boxes are
// cleared once at the start. With fill flag 1 each callback group of a page is called first (its fetcher fills the
// boxes, on that page or a later one); with 0 the pages print blank.
// Each box printed is handed to the taxi_setfunc hook; its answer 1 stops the print and sets the quit flag, as
// does the person's answer between pages. The number of pages printed; -1 for a layout not read.
int taxi(int first, int last, int fill, int layout);
// The layout number a handle was read for (0 for none).
int taxi_layoutnumber(int layout);
