/*
 * Runs the module's message loop: each round delivers posted messages, reports a pending stop or
 * close, and otherwise asks the user agent for one action and carries it out. wp_proc returns a
 * code to its caller for a stop, a close, a leave or a key press that ends the wait; after other
 * actions it goes round again. Handlers, keys and stop requests live in file-level state that the
 * registration functions fill and wp_resetloop empties. A caller that gets WP_STOPPED takes the
 * details with wp_stopprocreason.
 */
#include "winctl/loop.h"

#include <deque>
#include <map>

#include "internal.h"
#include "useragent/useragent.h"
#include "winctl/menu.h"
#include "winctl/window.h"

namespace {

struct StopRequest {
    int reason;
    long code;
};

// Oldest first; an entry stays until wp_stopprocreason takes it, even after wp_proc has reported
// it.
std::deque<StopRequest> g_stops;
bool g_stop_pending = false;  // a request not yet reported by wp_proc
// A key present with a null handler differs from an absent key: wp_proc returns WP_NULLKEY for the
// first and WP_PASSKEY for the second.
std::map<unsigned, WP_KEYHANDLER> g_keys;
unsigned g_last_key = 0;
// Raised by a key handler through wp_dogetanotherkey to keep wp_proc waiting instead of returning
// WP_FUNCKEY.
bool g_get_another = false;
std::function<bool(long)> g_page_handler;
std::function<std::string(long)> g_ctap_handler;
std::function<bool(UINT)> g_unlisted_commands;
std::function<std::string()> g_where;
std::function<std::string()> g_pages;

constexpr const char* kNothingLoaded = "No client is loaded: there is no navigation tree.\n";

// The frame's menu as the person reads it.
std::string MenusText() {
    const HWND frame = wp_getparentwindow();
    const HMENU menu = frame != nullptr ? GetMenu(frame) : nullptr;
    if (menu == nullptr) return "The module shows no menu.\n";
    return "Menu commands (menu ID sends one; a greyed command cannot be chosen):\n" + wp::MenuCommandList(menu);
}

ua::Transcript& Log() { return ua::Agent().transcript(); }

}  // namespace

// Only queues the request, so the calling code runs on; wp_proc notices it on its next round,
// after the posted messages.
void wp_poststopproc(HWND, int reason, long code) {
    g_stops.push_back({reason, code});
    g_stop_pending = true;
}

// Takes the oldest request and returns 1, or returns 0 with both outputs untouched when none is
// left. Either pointer may be null.
int wp_stopprocreason(int* reason, long* code) {
    if (g_stops.empty()) return 0;
    StopRequest r = g_stops.front();
    g_stops.pop_front();
    if (reason) *reason = r.reason;
    if (code) *code = r.code;
    return 1;
}

void wp_addkeys(int count, const WP_KEY* keys) {
    // A key added twice keeps the later handler.
    for (int i = 0; keys != nullptr && i < count; ++i) g_keys[keys[i].key] = keys[i].handler;
}

void wp_deletekey(unsigned key) { g_keys.erase(key); }
bool wp_haskey(unsigned key) { return g_keys.count(key) != 0; }
unsigned wp_lastkeypressed() { return g_last_key; }
void wp_dogetanotherkey() { g_get_another = true; }

void wp_pass2os(unsigned key) { Log().Add(ua::EntryKind::Note, "key " + ua::KeyName(key) + " passed on"); }

void wp_setpagehandler(std::function<bool(long page)> handler) { g_page_handler = std::move(handler); }
void wp_setctaphandler(std::function<std::string(long ctap)> handler) { g_ctap_handler = std::move(handler); }

void wp_setplacedescribers(std::function<std::string()> where, std::function<std::string()> pages) {
    g_where = std::move(where);
    g_pages = std::move(pages);
}

void wp_setunlistedcommands(std::function<bool(UINT command)> accepts) { g_unlisted_commands = std::move(accepts); }

// Puts the loop back to its starting state, including the close request, which ClearPosted also
// drops. The parent window is only forgotten here, not destroyed.
void wp_resetloop() {
    g_stops.clear();
    g_stop_pending = false;
    g_keys.clear();
    g_last_key = 0;
    g_get_another = false;
    g_page_handler = nullptr;
    g_ctap_handler = nullptr;
    g_unlisted_commands = nullptr;
    g_where = nullptr;
    g_pages = nullptr;
    wp::detail::ClearPosted();
    wp_parentwindow(nullptr, 0);
}

unsigned wp_proc() {
    for (;;) {
        // Posted messages go first because their handlers may post a stop or a close, which the
        // checks below then see in the same round.
        wp_proceasynowait();
        if (g_stop_pending) {
            // One flag covers the whole queue: two requests posted before this point give a single
            // WP_STOPPED, and the caller finds both in the queue. If the queue was already
            // drained, the loop carries on.
            g_stop_pending = false;
            if (!g_stops.empty()) {
                Log().Add(ua::EntryKind::Note, "message loop: stop request (reason " +
                                                   std::to_string(g_stops.front().reason) + ", code " +
                                                   std::to_string(g_stops.front().code) + ")");
                return WP_STOPPED;
            }
        }
        // A stop wins over a close; the close flag then stays set for a later wp_proc call.
        if (wp::detail::TakeCloseRequest()) return WP_CLOSED;
        ua::UserAgent& agent = ua::Agent();
        if (agent.Stopping()) return WP_LEAVE;

        ua::LoopView view;
        view.status = ua::StatusLine();
        if (g_where) view.where = g_where();
        const ua::Action a = agent.NextLoopAction(view);
        switch (a.verb) {
            case ua::Verb::Leave:
                return WP_LEAVE;
            case ua::Verb::Stop:
                agent.RequestStop("stop at " + a.Where());
                return WP_LEAVE;
            case ua::Verb::Menu: {
                HWND frame = wp_getparentwindow();
                if (frame == nullptr) {
                    agent.Fail(a, "there is no window to send menu command " + std::to_string(a.number) + " to");
                    break;
                }
                // A command id is 16 bits: a larger number would reach another command.
                if (a.number > 0xFFFF) {
                    // 65537, for example, would be cut to 1 by the WORD cast below.
                    agent.Fail(a, "there is no menu command " + std::to_string(a.number));
                    break;
                }
                // Only what the menu offers can be chosen: an id it does not hold would reach a command the
                // person could not pick (or none at all).
                const HMENU menu = GetMenu(frame);
                const auto* item = menu != nullptr ? wp::FindMenuCommand(menu, static_cast<UINT>(a.number)) : nullptr;
                // The fallback is asked only when the menu lacks the id, so it cannot let a greyed
                // item through.
                const bool unlisted =
                    item == nullptr && g_unlisted_commands && g_unlisted_commands(static_cast<UINT>(a.number));
                if (item == nullptr && !unlisted) {
                    agent.Fail(a, "there is no menu command " + std::to_string(a.number) + " on the menu");
                    break;
                }
                if (item != nullptr && (item->flags & (MF_GRAYED | MF_DISABLED))) {
                    agent.Fail(a, "menu command " + std::to_string(a.number) + " (" + ua::DisplayText(item->text) +
                                      ") is greyed: it cannot be chosen now");
                    break;
                }
                // Sent, not posted: the window procedure finishes before the next round starts.
                SendMessageA(frame, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(a.number), 0), 0);
                break;
            }
            case ua::Verb::Idle:
                break;
            case ua::Verb::Where:
                agent.ShowText(g_where ? g_where() : kNothingLoaded);
                break;
            case ua::Verb::Pages:
                agent.ShowText(g_pages ? g_pages() : kNothingLoaded);
                break;
            case ua::Verb::Menus:
                agent.ShowText(MenusText());
                break;
            case ua::Verb::Page:
                if (!g_page_handler) {
                    agent.Fail(a, "there is no navigation tree to open page " + std::to_string(a.number));
                } else if (!g_page_handler(a.number)) {
                    agent.Fail(a, "page " + std::to_string(a.number) + " could not be opened");
                }
                break;
            case ua::Verb::Ctap:
                // The handler returns the reason for a refusal; an empty string means success.
                if (!g_ctap_handler) {
                    agent.Fail(a, "there is no CTAP picker to choose CTAP " + std::to_string(a.number));
                } else if (const std::string why = g_ctap_handler(a.number); !why.empty()) {
                    agent.Fail(a, why);
                }
                break;
            case ua::Verb::Press: {
                const unsigned key = static_cast<unsigned>(a.number);
                // Recorded before the lookup, so wp_lastkeypressed also answers for keys that have
                // no handler.
                g_last_key = key;
                auto it = g_keys.find(key);
                if (it == g_keys.end()) return WP_PASSKEY;
                if (it->second == nullptr) return WP_NULLKEY;
                // Cleared first so that an earlier call made outside a key handler does not count
                // for this key.
                g_get_another = false;
                it->second(static_cast<long>(key));
                if (g_get_another) {
                    g_get_another = false;
                    break;
                }
                return WP_FUNCKEY;
            }
            default:
                agent.Fail(a, std::string("\"") + ua::VerbName(a.verb) +
                                  "\" needs a form or box, but the module's message loop is waiting (menu, page, "
                                  "ctap, press, where, menus, pages or leave)");
                break;
        }
    }
}
