// The message loop of the window-controls library, stop requests and module keys.
//
// wp_proc runs posted messages and asks the session's agent for the person's next command. It returns when the
// module is needed:
//   0xff02  a key that no module key handles: pass it on (wp_lastkeypressed, wp_pass2os)
//   0xff03  a module key without a handler was pressed
//   0xff04  the person left the module (or the run stopped)
//   0xff05  the parent window was closed (WM_CLOSE reached the default procedure)
//   0xff06  a stop request was posted (wp_stopprocreason gives its reason and code)
//   0xff07  a module key's handler ran and did not ask for another key
#pragma once

#include <functional>
#include <string>

#include "windows/windows.h"

constexpr unsigned WP_PASSKEY = 0xff02;
constexpr unsigned WP_NULLKEY = 0xff03;
constexpr unsigned WP_LEAVE = 0xff04;
constexpr unsigned WP_CLOSED = 0xff05;
constexpr unsigned WP_STOPPED = 0xff06;
constexpr unsigned WP_FUNCKEY = 0xff07;

unsigned wp_proc();

// Stop requests: the loop returns 0xff06 at its next turn; wp_stopprocreason then gives the reason and code of
// the oldest request and forgets it. Returns 1 when there was one, 0 otherwise.
void wp_poststopproc(HWND window, int reason, long code);
int wp_stopprocreason(int* reason, long* code);

// Module keys: a key code and its handler (null for a key the module only reserves).
using WP_KEYHANDLER = long (*)(long key);
struct WP_KEY {
    unsigned key = 0;
    WP_KEYHANDLER handler = nullptr;
};
void wp_addkeys(int count, const WP_KEY* keys);
void wp_deletekey(unsigned key);
bool wp_haskey(unsigned key);
unsigned wp_lastkeypressed();
// Called by a key handler: the loop goes on waiting instead of returning 0xff07.
void wp_dogetanotherkey();
// Hands a key to the operating system (recorded in the transcript).
void wp_pass2os(unsigned key);

// Opens a page of the navigation tree for the keying verb "page"; answers false when the page cannot be opened.
void wp_setpagehandler(std::function<bool(long page)> handler);
// Chooses the CTAP of the navigation panel's picker for the keying verb "ctap"; answers the reason when it cannot
// (empty when chosen).
void wp_setctaphandler(std::function<std::string(long ctap)> handler);

// What the verbs "where" and "pages" show: the program tells where the person is (client, period, CTAP, the top of
// its page tree) and its page tree whole. Null describers (the default) say that nothing is loaded. The loop hands
// the "where" text to the agent at each turn (the console shows it when the module is entered).
void wp_setplacedescribers(std::function<std::string()> where, std::function<std::string()> pages);

// Commands the program takes although its menu shows no item for them: the keying verb "menu" sends such a command
// when `accepts` answers true for it (the menu's own items always go).
void wp_setunlistedcommands(std::function<bool(UINT command)> accepts);

// Forgets stop requests, module keys, posted messages, the page handler, the place describers, the unlisted commands
// and the parent window (tests).
void wp_resetloop();
