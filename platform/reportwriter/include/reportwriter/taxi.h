// Page layouts of the CT600 facsimile and their boxes.
//
// A layout is loaded from a text file, one line per box:
//     # a comment
//     layout NAME                      the layout's name (optional)
//     page PAGE [TITLE]                a page of the layout and the title printed at its top (a page with boxes
//                                      needs no line of its own)
//     callback NUMBER PAGE             a box group of the page: taxi calls the callback table's entry of NUMBER
//     box ID PAGE X Y WIDTH [LINES] [KIND] ["CAPTION" [CX CWIDTH]]
//                                      a box: its layout box id, page, position, width in characters, how many
//                                      texts it takes, one a line (1 unless given), how it shows what is written
//                                      (KIND: money, pounds, date or tick; as written unless given) and its
//                                      caption; the caption stands at column CX of the box's first line, broken
//                                      into lines of CWIDTH characters, or, without CX, on the line above the box,
//                                      cut to the room there
//     heading PAGE X Y "TEXT"          a section heading, in bold
//     text PAGE X Y WIDTH "TEXT"       a note of the form, broken into lines of WIDTH characters
//     foot "TEXT" ["RIGHT"]            printed at the foot of every page, with "Page N" and, at the right, RIGHT
// Blank lines are ignored. Box ids are unique within a layout. Values written into a box are kept in the layout's
// page model (one text per box, at most the box's width in characters, never split inside a character), where the
// renderers and tests read them. A box's id is never printed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of a callback table handed to lrd_read (reportlayouts/lrd.h): the function that fetches a box group's values and the
// callback number the layout gives the group. A table ends with an entry whose function is null.
struct TAXI_CALLBACK {
    int (*fetcher)();
    std::uint16_t number;
};

// The hook taxi calls with the number of each box it prints (1 asks it to stop printing), and the quit flag a
// stopped print leaves set until cleared.
using TAXI_FUNC = int (*)(int box);
void taxi_setfunc(TAXI_FUNC func);
TAXI_FUNC taxi_getfunc();
int rp_userquit();
void rp_setuserquit();
void rp_clearuserquit();

#pragma pack(push, 1)
// One box of a loaded layout, as taxi_getbox hands it out (18 bytes).
struct TAXI_BOXDATA {
    std::uint32_t layout;  // handle of the layout the box belongs to (0: no box)
    std::uint32_t box_id;  // layout box id
    std::uint16_t page;
    std::uint16_t x;
    std::uint16_t y;
    std::uint16_t width;  // characters
    std::uint16_t flags;  // reserved, 0
};
#pragma pack(pop)
static_assert(sizeof(TAXI_BOXDATA) == 18);

// Loads a layout file. The handle (above 0), or 0 when the file cannot be read or a line is malformed (reported
// through the error functions with the file and line; nothing is loaded).
int taxi_loadlayout(const char* path, int reserved);
// Releases a layout; the handle is no longer valid. Unknown handles are ignored.
void taxi_freelayout(int layout);

// The layout the CT600 driver has open for the page being filled (0 when none).
int taxi_currentlayout();
void taxi_setcurrentlayout(int layout);

// Finds box `box_id` of the layout and describes it in *box. 0 when found; -1 when the layout has no such box or
// the handle is unknown (*box is then cleared). A box fetched is filled anew: what it held is cleared.
int taxi_getbox(int layout, long box_id, int reserved, TAXI_BOXDATA* box);

// Writes a text into the box (replacing what it held), cut to the box's width in characters. 0 when written; -1
// for a box of no loaded layout.
int taxi_putboxtext(const TAXI_BOXDATA* box, const char* text);

// What the box of the layout holds; empty when nothing was written. taxi_boxwritten tells an empty text apart
// from a box left alone.
std::string taxi_boxtext(int layout, long box_id);
// Adds a text to the box as its next line, cut to the box's width. 0 when added; -1 when the box already holds as
// many lines as it takes (nothing is added) or the box belongs to no loaded layout.
int taxi_addboxtext(const TAXI_BOXDATA* box, const char* text);
// How many lines the box takes (0 for no such box).
int taxi_boxlines(int layout, long box_id);
bool taxi_boxwritten(int layout, long box_id);
// Adds page `page` of the layout to the report as one page: each box at its position (x the character column, y
// the line), one framed cell per line of the box with its text as its kind shows it (amounts with thousands
// separators, dates as "DD MM YYYY", ticks as "X"; a text longer than the box ends in an ellipsis), its caption,
// the page's headings and notes, under the page's title and above the layout's foot. Every text of the page stands
// on one line of its own cell. Each box
// printed is handed to the taxi_setfunc hook; its answer 1 ends the page there and sets the quit flag. The number
// of boxes printed; -1 when the layout is unknown or has no such page (nothing is added).
int taxi_printpage(int layout, int page);
// The highest page number of the layout (0 for an unknown layout or one without pages).
int taxi_pagecount(int layout);
// The callback numbers of a page's box groups, in file order: 0, or -1 for a page the layout does not have.
int taxi_pagecallbacks(int layout, int page, std::vector<std::uint16_t>* callbacks);
// Puts `to` in place of every heading or note of the layout that reads `from` exactly; how many were replaced
// (0 for an unknown layout).
int taxi_replacetext(int layout, const char* from, const char* to);
// Clears every text written into the layout.
void taxi_clearboxes(int layout);
