/*
 * Turns one keyed line into an Action, and holds the text and key comparisons that go with the
 * language. ParseKeyingLine refuses control characters, cuts the comment, looks the first word up
 * in kVerbs and lets a switch check the rest through SplitAssign, Unquote and ParseNumber. Its
 * result has three forms: an action, an error, or neither for a line with nothing to do. The same
 * table feeds the help text and VerbName, so a verb's word, its help and its parsing start from
 * one row. Nothing here keeps state between calls.
 */
#include "useragent/keying.h"

#include "base/shown.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace ua {
namespace {

// The cast to unsigned char matters: isspace is undefined for the negative values that bytes above
// 127 can have as plain char. A text of blanks only gives an empty string.
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Removes one pair of double quotes around a text; inside, \" stands for a quote.
bool Unquote(const std::string& s, std::string* out, std::string* error) {
    // Only a leading quote makes a text quoted; quotes further in, as in 5" pipe, stay as they
    // are.
    if (s.size() >= 1 && s.front() == '"') {
        if (s.size() < 2 || s.back() != '"') {
            *error = "a quoted text has no closing quote";
            return false;
        }
        // Built apart from *out because a caller may pass the same string as input and output, as
        // the title case of "expect" does.
        std::string r;
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            if (s[i] == '\\' && i + 2 < s.size() && s[i + 1] == '"') {
                r += '"';
                ++i;
            } else {
                r += s[i];
            }
        }
        *out = r;
        return true;
    }
    *out = s;
    return true;
}

// Splits "TARGET = VALUE" at the first '=' outside quotes.
bool SplitAssign(const std::string& rest, std::string* target, std::string* value, bool* has_value,
                 std::string* error) {
    // Finding the '=' outside quotes lets a caption hold one: "A = B" = 5 splits into A = B and 5.
    // Only the first counts, so Name = x=y gives the value x=y.
    bool quoted = false;
    size_t at = std::string::npos;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '"' && (i == 0 || rest[i - 1] != '\\')) quoted = !quoted;
        if (rest[i] == '=' && !quoted) {
            at = i;
            break;
        }
    }
    std::string t = Trim(at == std::string::npos ? rest : rest.substr(0, at));
    if (!Unquote(t, target, error)) return false;
    *has_value = at != std::string::npos;
    // Nothing after the '=' still counts as a value, an empty one; without an '=' *value is left
    // untouched.
    if (*has_value) {
        std::string v = Trim(rest.substr(at + 1));
        if (!Unquote(v, value, error)) return false;
    }
    return true;
}

// The whole text has to be a number: "12" passes, "12a" and an empty text do not. A sign is
// accepted, and *out changes only on success.
bool ParseNumber(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (end == nullptr || *end != '\0') return false;
    *out = v;
    return true;
}

// One verb of the language. The word must be in lower case, because the parser lowercases what was
// keyed before comparing.
struct VerbRow {
    const char* word;
    Verb verb;
    const char* help;
};

// The order here is the order of the help. "expect" stands for three verbs and carries ExpectForm
// until its second word is read. "stop print" holds a blank, so no first word equals it; its row
// serves the help and VerbName, and the parser gets there through "stop". Idle has no row and so
// cannot be keyed.
const VerbRow kVerbs[] = {
    {"set", Verb::Set, "set FIELD = VALUE      key a value into a field (FIELD is an id or a caption)"},
    {"tick", Verb::Tick, "tick FIELD             tick a tick box"},
    {"untick", Verb::Untick, "untick FIELD           clear a tick box"},
    {"choose", Verb::Choose, "choose FIELD = ENTRY   choose a combo entry or radio button; in a list menu: choose ROW"},
    {"select", Verb::Select, "select FIELD = ROW     select a list-view row or a tree node (#N for the Nth)"},
    {"dblclick", Verb::DoubleClick, "dblclick FIELD = ROW   double-click a list-view row or a tree node"},
    {"push", Verb::Push, "push BUTTON            push a button (id or caption)"},
    {"press", Verb::Press, "press KEY              press F1-F12, Enter, Esc, Delete, Tab or Space"},
    {"ok", Verb::Ok, "ok                     confirm the form (OK)"},
    {"cancel", Verb::Cancel, "cancel                 cancel the form or list menu"},
    {"answer", Verb::Answer, "answer BUTTON          answer a message or prompt box by its button text"},
    {"tab", Verb::Tab, "tab NAME               show a page of a tabbed form (name or #N)"},
    {"menu", Verb::Menu, "menu ID                send a menu command to the module"},
    {"page", Verb::Page, "page ID                open a page of the navigation tree"},
    {"ctap", Verb::Ctap, "ctap K                 choose CTAP K in the navigation panel's picker"},
    {"leave", Verb::Leave, "leave                  leave the module"},
    {"expect", Verb::ExpectForm, "expect form TITLE | expect box TITLE | expect field FIELD = VALUE"},
    {"stop", Verb::Stop, "stop                   stop the run (forms cancelled, the module left)"},
    {"stop print", Verb::StopPrint, "stop print             stop a print before its next page"},
    {"help", Verb::Help, "help                   list the verbs"},
    {"show", Verb::Show, "show                   show what waits again"},
    {"where", Verb::Where, "where                  show the client, the period, the CTAP and the navigation tree's top"},
    {"menus", Verb::Menus, "menus                  list the module's menu commands (id, caption, greyed or not)"},
    {"pages", Verb::Pages, "pages                  list the navigation tree's pages whole (id, caption, has data)"},
    {"pick", Verb::Pick, "pick VALUE             in a chooser: a file's path, or documents (#N or text, several as A | B)"},
    {"editor", Verb::Editor, "editor save | close    in the iXBRL editor: save the edited document, or close without saving"},
};

}  // namespace

// The expect verbs are named before the lookup because the table has one row for all three, which
// would name ExpectForm just "expect". A verb without a row, such as Idle, gives "?".
const char* VerbName(Verb verb) {
    switch (verb) {
        case Verb::ExpectForm: return "expect form";
        case Verb::ExpectBox: return "expect box";
        case Verb::ExpectField: return "expect field";
        default: break;
    }
    for (const auto& row : kVerbs)
        if (row.verb == verb) return row.word;
    return "?";
}

std::string Action::Where() const {
    if (file.empty() && line == 0) return "(agent)";
    return file + ":" + std::to_string(line);
}

std::string KeyingHelp() {
    std::string out = "Keying language, one action a line ('#' starts a comment):\n";
    for (const auto& row : kVerbs) {
        out += "  ";
        out += row.help;
        out += '\n';
    }
    return out;
}

// "12" is an id, "12 months" a caption; *id is left alone when the answer is false.
bool TargetIsId(const std::string& target, long* id) { return ParseNumber(target, id); }

// Both sides go through the same steps, so "&Amount :" and "amount" are equal. Each '&' is
// dropped, doubled or not: "R&&D" and its display text "R&D" both become "rd", and either may be
// keyed.
bool TextMatches(std::string_view shown, std::string_view keyed) {
    auto norm = [](std::string_view s) {
        std::string out;
        for (char c : s)
            if (c != '&') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out = Trim(out);
        while (!out.empty() && out.back() == ':') out.pop_back();
        // Trimmed a second time because removing the colon can leave a blank at the end, as in
        // "Amount :".
        return Trim(out);
    };
    return norm(shown) == norm(keyed);
}

// "Save && E&xit" becomes "Save & Exit"; a single '&' at the very end is dropped too.
std::string DisplayText(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            out += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

unsigned KeyCode(std::string_view name) {
    const std::string n = Lower(Trim(name));
    if (n.size() >= 2 && n[0] == 'f') {
        long k = 0;
        // The codes of F1 to F12 follow each other from 0x70, so F5 gives 0x70 + 4 = 0x74. F0 and
        // F13 fail the range, match no name below and end as 0.
        if (ParseNumber(n.substr(1), &k) && k >= 1 && k <= 12) return 0x70 + static_cast<unsigned>(k - 1);
    }
    if (n == "enter" || n == "return") return 0x0D;
    if (n == "esc" || n == "escape") return 0x1B;
    if (n == "delete" || n == "del") return 0x2E;
    if (n == "tab") return 0x09;
    if (n == "space") return 0x20;
    return 0;
}

// The reverse of KeyCode for the keys it knows; another code still gets a readable text, such as
// "key 65" for 65.
std::string KeyName(unsigned code) {
    if (code >= 0x70 && code <= 0x7B) return "F" + std::to_string(code - 0x70 + 1);
    switch (code) {
        case 0x0D: return "Enter";
        case 0x1B: return "Esc";
        case 0x2E: return "Delete";
        case 0x09: return "Tab";
        case 0x20: return "Space";
        default: return "key " + std::to_string(code);
    }
}

// The caller strips the line end first and fills in file and line afterwards; until then Where()
// would say "(agent)". The control character check runs before the comment is cut, so one inside a
// comment refuses the line as well.
ParsedLine ParseKeyingLine(std::string_view raw) {
    ParsedLine result;
    // A control character keyed into a field would reach the records and the screen as it is; a tab separates.
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (kq::ControlCharacterBytes(raw, i) != 0 && raw[i] != '\t') {
            result.error = "the line " + kq::ControlCharacterReason(raw, i);
            return result;
        }
    // A '#' outside quotes starts a comment.
    std::string line;
    // An escaped quote \" does not toggle this, so a '#' after it inside a quoted text is still
    // part of the text.
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '"' && (i == 0 || raw[i - 1] != '\\')) quoted = !quoted;
        // A comment starts with '#' at the start of the line, or with a '#' that stands alone after a blank
        // ("set Name = x  # note"); "#2" names the second entry of a list.
        if (c == '#' && !quoted) {
            // line holds only what has been kept so far, so blanks before the '#' do not matter.
            const bool at_start = line.find_first_not_of(" \t") == std::string::npos;
            // The end of the line counts as a blank after the '#'. In "set Name = x #note" the '#'
            // touches a word, so the value is "x #note".
            const bool alone = i > 0 && std::isspace(static_cast<unsigned char>(raw[i - 1])) &&
                               (i + 1 == raw.size() || std::isspace(static_cast<unsigned char>(raw[i + 1])));
            if (at_start || alone) break;
        }
        line += c;
    }
    line = Trim(line);
    if (line.empty()) return result;

    size_t sp = line.find_first_of(" \t");
    // Only the verb is lowercased; the rest keeps its case because it may be a value or a path.
    const std::string word = Lower(line.substr(0, sp));
    std::string rest = sp == std::string::npos ? "" : Trim(line.substr(sp + 1));

    const VerbRow* row = nullptr;
    for (const auto& r : kVerbs)
        if (word == r.word) row = &r;
    if (row == nullptr) {
        result.error = "unknown verb \"" + kq::Quoted(word) + "\"";
        return result;
    }
    Action a;
    // Provisional for "expect" and "stop", whose next word can change it in the switch.
    a.verb = row->verb;
    // The line as keyed, with its comment, since this is the text the console writes to the
    // transcript.
    a.text = std::string(Trim(raw));
    std::string target, value;
    bool has_value = false;
    // Refers into result, so a case that sets err can return result at once; action is still empty
    // then.
    std::string& err = result.error;

    // Splits the rest and insists on a target; whether a value must, may or must not follow is
    // left to each case through has_value.
    auto need_target = [&](const char* what) {
        if (!SplitAssign(rest, &target, &value, &has_value, &err)) return false;
        if (target.empty()) {
            err = std::string(row->word) + " needs " + what;
            return false;
        }
        return true;
    };
    auto no_args = [&]() {
        if (!rest.empty()) {
            err = std::string(row->word) + " takes nothing after it";
            return false;
        }
        return true;
    };

    switch (a.verb) {
        case Verb::Set:
        case Verb::Select:
        case Verb::DoubleClick:
            if (!need_target("a field")) return result;
            // "set Name" is refused, but "set Name =" passes with an empty value.
            if (!has_value) {
                err = std::string(row->word) + " needs \"= VALUE\" after the field";
                return result;
            }
            // The fields keyed hold one line: a tab inside a quoted value is refused with the other controls.
            if (const std::size_t at = kq::FindControlCharacter(value); at != std::string::npos) {
                err = "the value " + kq::ControlCharacterReason(value, at);
                return result;
            }
            break;
        case Verb::Choose:
            if (!need_target("a field or a row")) return result;
            // "choose 3" has no '=', so the 3 moves to value and the empty target marks a list
            // menu row. A row whose text holds an '=' has to be quoted, or it is split as a field
            // and an entry.
            if (!has_value) {  // a list menu row
                value = target;
                target.clear();
            }
            break;
        case Verb::Tick:
        case Verb::Untick:
        case Verb::Push:
            if (!need_target(a.verb == Verb::Push ? "a button" : "a field")) return result;
            // An unquoted '=' in a caption also ends here; quoting the caption keeps it whole.
            if (has_value) {
                err = std::string(row->word) + " takes no value";
                return result;
            }
            break;
        case Verb::Press:
            if (!need_target("a key")) return result;
            if (KeyCode(target) == 0) {
                err = "unknown key \"" + target + "\"";
                return result;
            }
            // Agents compare this code and not the keyed name, so "enter" and "return" act alike.
            a.number = KeyCode(target);
            break;
        case Verb::Answer:
        case Verb::Tab:
            if (!need_target(a.verb == Verb::Answer ? "a button text" : "a tab")) return result;
            if (has_value) {
                err = std::string(row->word) + " takes no value";
                return result;
            }
            break;
        case Verb::Menu:
        case Verb::Page:
        case Verb::Ctap: {
            // Read from the rest as it stands, so quotes around the number are refused. "menu 0"
            // fails here, while "page 0" and "page -1" pass.
            long n = 0;
            // A page id outside the tree's range is the page handler's to refuse; a menu command is positive.
            if (!ParseNumber(rest, &n) || (a.verb == Verb::Menu && n <= 0)) {
                err = std::string(row->word) + " needs a number, not \"" + rest + "\"";
                return result;
            }
            a.number = n;
            break;
        }
        case Verb::ExpectBox:
        case Verb::ExpectField:
        case Verb::ExpectForm: {
            // The second word picks the verb in any case, and rest shrinks to what follows it.
            size_t s2 = rest.find_first_of(" \t");
            const std::string what = Lower(rest.substr(0, s2));
            rest = s2 == std::string::npos ? "" : Trim(rest.substr(s2 + 1));
            if (what == "form" || what == "box") {
                a.verb = what == "form" ? Verb::ExpectForm : Verb::ExpectBox;
                if (!need_target("a title")) return result;
                // For "expect box A = B" the split has left only A in target, so the title is
                // taken again from the whole rest.
                if (has_value) {  // a title may hold '='
                    target = Trim(rest);
                    if (!Unquote(target, &target, &err)) return result;
                }
            } else if (what == "field") {
                a.verb = Verb::ExpectField;
                if (!need_target("a field")) return result;
                if (!has_value) {
                    err = "expect field needs \"= VALUE\"";
                    return result;
                }
            } else {
                err = "expect needs form, box or field, not \"" + what + "\"";
                return result;
            }
            break;
        }
        case Verb::Pick:
            // The rest of the line whole: a path may hold '=' and blanks.
            if (!Unquote(rest, &value, &err)) return result;
            // Checked after unquoting, so pick "" is refused like a bare "pick".
            if (value.empty()) {
                err = "pick needs a file's path or the documents' rows";
                return result;
            }
            break;
        case Verb::Editor:
            if (Lower(rest) != "save" && Lower(rest) != "close") {
                err = "editor needs save or close, not \"" + rest + "\"";
                return result;
            }
            // Stored in lower case so that agents can compare it with "save" directly.
            value = Lower(rest);
            break;
        case Verb::Stop:
            // "stop print": the person stops a print between two of its pages.
            if (Lower(rest) == "print") {
                a.verb = Verb::StopPrint;
                break;
            }
            // Anything but "print" after the verb is an error: "stop now" does not stop the run.
            if (!no_args()) return result;
            break;
        case Verb::StopPrint:
        case Verb::Ok:
        case Verb::Cancel:
        case Verb::Leave:
        case Verb::Help:
        case Verb::Show:
        case Verb::Where:
        case Verb::Menus:
        case Verb::Pages:
        case Verb::Idle:
            // These verbs refuse extra words instead of ignoring them, so a mistyped line such as
            // "ok Yes" is reported and does nothing.
            if (!no_args()) return result;
            break;
    }
    a.target = target;
    a.value = value;
    // Set only here, after the checks of each case, so a result never carries both an action and
    // an error.
    result.action = a;
    return result;
}

}  // namespace ua
