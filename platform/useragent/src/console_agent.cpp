/*
 * Turns each point where the module waits into text on a stream, and the keyed lines back into an
 * Action or a button index. The methods build the text and pass it to Read, which prompts until a
 * line parses, deals with help and show itself and records the line in the transcript. Boxes,
 * choosers and the editor then check the verb and call Read again when it does not fit, while list
 * menu and loop actions go back unchecked. Once input has ended, ended_ makes each later Read fail
 * at once, so the callers fall back on cancel, leave or the default button.
 */
#include <cstring>

#include "useragent/agents.h"

#include "base/shown.h"

namespace ua {
namespace {

// Leaves file empty and line at 0, so Where() names the action "(agent)" instead of a console
// line.
Action AgentAction(Verb verb) {
    Action a;
    a.verb = verb;
    a.by_agent = true;
    return a;
}

}  // namespace

// Hidden fields are left out, so a focus on one of them shows no ">" mark. Choices are numbered
// from 1, as the #N of the keying language counts them.
std::string ConsoleAgent::Render(const FormView& form) {
    std::string out = "== " + form.title + " ==";
    if (form.dialog_id != 0) out += " (form " + std::to_string(form.dialog_id) + ")";
    out += '\n';
    if (!form.tabs.empty()) {
        out += "tabs:";
        // form.tab counts from 0; its -1 for an untabbed form equals no index, so no page would be
        // bracketed.
        for (size_t i = 0; i < form.tabs.size(); ++i)
            out += (static_cast<int>(i) == form.tab ? " [" : " ") + form.tabs[i] + (static_cast<int>(i) == form.tab ? "]" : "");
        out += '\n';
    }
    for (const auto& f : form.fields) {
        if (!f.visible) continue;
        out += f.id == form.focus ? "> " : "  ";
        out += std::to_string(f.id) + "  " + f.caption + "  [" + f.kind + "]";
        if (f.kind != "button") out += " = " + f.value;
        if (!f.enabled) out += "  (disabled)";
        out += '\n';
        for (size_t i = 0; i < f.choices.size(); ++i)
            out += "        #" + std::to_string(i + 1) + " " + f.choices[i] + '\n';
    }
    return out;
}

std::string ConsoleAgent::Render(const BoxView& box) {
    std::string out = "== " + box.title + " ==\n" + box.text + "\n";
    for (size_t i = 0; i < box.buttons.size(); ++i)
        out += "  [" + box.buttons[i] + "]" + (static_cast<int>(i) == box.default_button ? " (default)" : "");
    return out + "\n";
}

std::string ConsoleAgent::Render(const ListMenuView& list) {
    std::string out = "== " + list.title + " ==\n";
    for (const auto& h : list.headings) out += "   " + h + '\n';
    for (size_t i = 0; i < list.rows.size(); ++i)
        out += (static_cast<int>(i) == list.selected ? " > #" : "   #") + std::to_string(i + 1) + " " + list.rows[i] + '\n';
    for (const auto& b : list.buttons) out += "  [" + b + "]";
    return out + "\n";
}

void ConsoleAgent::Print(const std::string& text) {
    // What a form or a box shows comes from data: no control byte of it reaches the terminal as it is.
    std::fputs(kq::Printable(text).c_str(), out_);
    // The prompt "> " ends without a newline, so it has to be flushed to be on the screen before
    // fgets waits.
    std::fflush(out_);
}

// On true, *action is a parsed line stamped with "console" and its number; on false it is left as
// it was.
bool ConsoleAgent::Read(const std::string& shown, Action* action) {
    if (ended_) return false;
    // Every status line since the last prompt (a print names each file it wrote there).
    for (const std::string& status : statuses_)
        if (!status.empty()) Print("status: " + status + "\n");
    statuses_.clear();
    Print(shown);
    for (;;) {
        Print("> ");
        char buf[4096];
        if (std::fgets(buf, sizeof buf, in_) == nullptr) {
            ended_ = true;
            Print("\n");
            return false;
        }
        // Counted before parsing, so blank, comment and refused lines count too: "console:7" is
        // the seventh line read.
        ++line_;
        // The line end has to go before parsing, because the parser refuses control characters
        // other than a tab.
        std::string line(buf, strnlen(buf, sizeof buf));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        ParsedLine parsed = ParseKeyingLine(line);
        if (!parsed.error.empty()) {
            Print("error: " + parsed.error + " (type help for the verbs)\n");
            continue;
        }
        if (!parsed.action) continue;
        Action a = *parsed.action;
        a.file = "console";
        a.line = line_;
        if (a.verb == Verb::Help) {
            Print(KeyingHelp());
            continue;
        }
        // Repeats the caller's text only; status lines printed above it have been cleared by now.
        if (a.verb == Verb::Show) {
            Print(shown);
            continue;
        }
        // Recorded before the caller judges the line, so a line the caller then refuses is in the
        // transcript as well.
        transcript().Add(EntryKind::Action, a.Where() + ": " + a.text);
        *action = a;
        return true;
    }
}

Action ConsoleAgent::NextFormAction(const FormView& form) {
    Action a;
    for (;;) {
        if (!Read(Render(form), &a)) {
            transcript().Add(EntryKind::Note, "end of input: form \"" + form.title + "\" cancelled (Esc)");
            return AgentAction(Verb::Cancel);
        }
        // An expectation is settled here and not handed to the form. A wrong title is only
        // reported, and either way the form is shown again for the next line.
        if (a.verb == Verb::ExpectForm) {
            if (!TextMatches(form.title, a.target)) Print("error: the form is \"" + form.title + "\"\n");
            continue;
        }
        return a;
    }
}

Action ConsoleAgent::NextListAction(const ListMenuView& list) {
    Action a;
    if (!Read(Render(list), &a)) return AgentAction(Verb::Cancel);
    return a;
}

Action ConsoleAgent::NextLoopAction(const LoopView& loop) {
    Action a;
    std::string shown;
    // Entering the module: where the person is, once.
    if (!place_shown_ && !loop.where.empty()) {
        // Set only when there is a place to show, so a loop that starts with nothing loaded still
        // shows it on a later turn.
        place_shown_ = true;
        transcript().Add(EntryKind::Shown, loop.where);
        shown += loop.where;
        if (shown.back() != '\n') shown += '\n';
    }
    shown += "== module ==\n";
    // Every status line since the last prompt (a print names each file it wrote there), else the status line.
    if (statuses_.empty() && !loop.status.empty()) statuses_.push_back(loop.status);
    for (const std::string& status : statuses_)
        if (!status.empty()) shown += "status: " + status + '\n';
    // Emptied before Read, which would otherwise print the same lines again above the header. As
    // part of shown they also come back with "show".
    statuses_.clear();
    shown += "(menu ID, page ID, where, menus, pages, help or leave)\n";
    if (!Read(shown, &a)) return AgentAction(Verb::Leave);
    return a;
}

// Loops until a line names a button. With Yes and No, "answer no" returns 1, while "ok" is refused
// because it confirms only a box with a single button.
int ConsoleAgent::AnswerBox(const BoxView& box) {
    Action a;
    for (;;) {
        if (!Read(Render(box), &a)) return box.default_button;
        if (a.verb == Verb::Ok && box.buttons.size() == 1) return 0;
        // 0x0D is the code the parser stores for "press Enter".
        if (a.verb == Verb::Press && a.number == 0x0D) return box.default_button;
        if (a.verb == Verb::Answer) {
            for (size_t i = 0; i < box.buttons.size(); ++i)
                if (TextMatches(box.buttons[i], a.target)) return static_cast<int>(i);
            Print("error: no button \"" + a.target + "\": " + BoxWaitsText(box) + "\n");
            continue;
        }
        Print("error: " + BoxWaitsText(box) + "\n");
    }
}

Action ConsoleAgent::NextChooserAction(const ChooserView& chooser) {
    std::string shown = "== " + chooser.title + " ==\n";
    if (chooser.kind == ChooserView::Kind::File) {
        if (!chooser.filter.empty()) shown += "files: " + chooser.filter + "\n";
        if (!chooser.folder.empty()) shown += "folder: " + chooser.folder + "\n";
        shown += "(pick PATH or cancel)\n";
    } else {
        for (std::size_t i = 0; i < chooser.rows.size(); ++i)
            shown += "   #" + std::to_string(i + 1) + " " + chooser.rows[i] + "\n";
        shown += chooser.multiple ? "(pick ROW | ROW ... or cancel)\n" : "(pick ROW or cancel)\n";
    }
    Action a;
    for (;;) {
        if (!Read(shown, &a)) return AgentAction(Verb::Cancel);
        if (a.verb == Verb::Pick || a.verb == Verb::Cancel) return a;
        Print("error: the chooser waits: pick or cancel\n");
    }
}

Action ConsoleAgent::NextEditorAction(const EditorView& editor) {
    const std::string shown = "== " + editor.title + " ==\ndocument: " + editor.document +
                              (editor.read_only ? " (read only)\n(editor close)\n" : "\n(editor save or editor close)\n");
    Action a;
    for (;;) {
        if (!Read(shown, &a)) return AgentAction(Verb::Cancel);
        // The parser has lowercased the value, so comparing with "save" is enough. A save in a
        // read-only editor is refused here and asked again, so it does not reach the caller.
        if (a.verb == Verb::Cancel || (a.verb == Verb::Editor && !(editor.read_only && a.value == "save"))) return a;
        Print(editor.read_only ? "error: the editor is read only: editor close\n"
                               : "error: the editor waits: editor save or editor close\n");
    }
}

void ConsoleAgent::ShowText(const std::string& text) {
    UserAgent::ShowText(text);
    Print(text.empty() || text.back() == '\n' ? text : text + "\n");
}

// Neither records a run failure nor stops the run, so the next prompt simply asks again.
void ConsoleAgent::Fail(const Action& action, const std::string& reason) {
    transcript().Add(EntryKind::Error, "error: " + action.Where() + ": " + reason);
    Print("error: " + reason + "\n");
}

}  // namespace ua
