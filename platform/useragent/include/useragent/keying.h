// The keying language: one action a line, '#' starts a comment. See docs/keying.md.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ua {

enum class Verb {
    Set,          // set FIELD = VALUE
    Tick,         // tick FIELD
    Untick,       // untick FIELD
    Choose,       // choose FIELD = ENTRY (combo, radio group) / choose ENTRY (list menu)
    Select,       // select FIELD = ROW-or-NODE (list view row, tree node)
    DoubleClick,  // dblclick FIELD = ROW
    Push,         // push BUTTON
    Press,        // press KEY
    Ok,           // ok
    Cancel,       // cancel
    Answer,       // answer BUTTON-TEXT (a message or prompt box)
    Tab,          // tab NAME-or-#N
    Menu,         // menu COMMAND-ID
    Page,         // page PAGE-ID
    Ctap,         // ctap K (the navigation panel's CTAP picker)
    Leave,        // leave (the module's message loop ends)
    ExpectForm,   // expect form TITLE
    ExpectBox,    // expect box TITLE
    ExpectField,  // expect field FIELD = VALUE
    Stop,         // stop (ends the run: forms cancelled, boxes cancelled, the loop left)
    StopPrint,    // stop print (a print stops before its next page)
    Help,         // help (console only)
    Show,         // show (console only: show what waits again)
    Where,        // where (the client, period and CTAP, and the navigation tree's top)
    Menus,        // menus (the module's menu commands as they stand)
    Pages,        // pages (the navigation tree whole)
    Pick,         // pick VALUE (a chooser: the file's path, or the documents' rows)
    Editor,       // editor save | editor close (the external iXBRL editor: saved or closed without saving)
    Idle,         // never keyed: an agent's turn of the module's message loop that does nothing
};

const char* VerbName(Verb verb);

struct Action {
    Verb verb = Verb::Cancel;
    std::string target;  // field (id or caption), button, key, tab, title
    std::string value;   // value, entry, row or node
    long number = 0;     // menu command id or page id
    std::string file;    // where the line came from; empty for actions the agent made itself
    int line = 0;
    std::string text;        // the line as keyed
    bool by_agent = false;   // made by the agent (end of script, unattended), not keyed
    // "file:line" or "(agent)".
    std::string Where() const;
};

struct ParsedLine {
    std::optional<Action> action;  // none for blank and comment lines, and on error
    std::string error;             // why the line is not understood; empty when it is
};

ParsedLine ParseKeyingLine(std::string_view line);

// The verbs with a line of help each, for the console agent's "help".
std::string KeyingHelp();

// Field target: a number names a field by id, anything else by caption.
bool TargetIsId(const std::string& target, long* id);

// Compares a caption, title or button text with what the person keyed: case is ignored, so are '&' accelerator
// marks, a trailing ':' and the blanks around.
bool TextMatches(std::string_view shown, std::string_view keyed);

// A caption, button text or menu item as a person reads it: each '&' accelerator mark is dropped and "&&"
// shows one '&'.
std::string DisplayText(std::string_view caption);

// Names of keys: F1-F12, Enter, Esc, Delete, Tab, Space. Returns the virtual key code, 0 when unknown.
unsigned KeyCode(std::string_view name);
std::string KeyName(unsigned code);

}  // namespace ua
