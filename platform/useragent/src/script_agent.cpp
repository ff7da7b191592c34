/*
 * Answers forms, list menus, boxes, choosers, editors and the message loop from the lines of a
 * keying text. LoadText splits the text into lines, and next_ marks the first one not yet taken.
 * The answering methods go through Peek, which checks expectations and hands back the next real
 * action without taking it; the caller then takes it with Consume or leaves it for a later point.
 * Fail stops the run, after which Peek yields nothing and the callers fall back to cancelling or
 * leaving.
 */
#include <fstream>
#include <sstream>

#include "base/boundedread.h"
#include "useragent/agents.h"

namespace ua {
namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// An answer made up by the agent when no script line supplies one; by_agent tells it from a keyed
// line.
Action AgentAction(Verb verb) {
    Action a;
    a.verb = verb;
    a.by_agent = true;
    return a;
}

}  // namespace

ScriptAgent ScriptAgent::FromText(const std::string& text, const std::string& file) {
    ScriptAgent agent;
    agent.LoadText(text, file);
    return agent;
}

// lines_ and line_numbers_ grow together and must keep the same length, since next_ indexes both.
void ScriptAgent::LoadText(const std::string& text, const std::string& file) {
    file_ = file;
    lines_.clear();
    line_numbers_.clear();
    next_ = 0;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // Blank lines are stored too, and a final newline adds no line: "a\n\nb\n" gives three lines
    // numbered 1 to 3.
    while (std::getline(in, line)) {
        ++n;
        // getline splits at '\n' alone, so in text with CRLF endings the '\r' would otherwise
        // become part of what is keyed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
        line_numbers_.push_back(n);
    }
}

// A failed read leaves the script loaded before as it was, because LoadText runs only once the
// whole text is in hand. The error pointer may be null.
bool ScriptAgent::LoadFile(const std::string& path, std::string* error) {
    std::string text, reason;
    if (!kq::ReadBoundedFile(path, kq::InputLimit(), &text, &reason)) {
        if (error) *error = "keying file " + path + " " + reason;
        return false;
    }
    LoadText(text, path);
    return true;
}

// An empty result means either that the script has ended or that the run is stopping; callers tell
// the two apart with Stopping(). Lines passed over on the way are taken for good, even when the
// caller then declines the action returned.
std::optional<Action> ScriptAgent::Peek(Point point, const std::string& title) {
    while (!Stopping() && next_ < lines_.size()) {
        ParsedLine parsed = ParseKeyingLine(lines_[next_]);
        Action where;
        where.file = file_;
        where.line = line_numbers_[next_];
        where.text = lines_[next_];
        // A line that does not parse is reported when the script reaches it, not at loading, and
        // it is not consumed.
        if (!parsed.error.empty()) {
            Fail(where, parsed.error);
            return std::nullopt;
        }
        if (!parsed.action) {
            Consume();
            continue;
        }
        Action a = *parsed.action;
        a.file = file_;
        a.line = where.line;
        const char* waiting = point == Point::Form   ? "a form"
                              : point == Point::Box  ? "a box"
                              : point == Point::List ? "a list menu"
                              : point == Point::Chooser ? "a chooser"
                              : point == Point::Editor  ? "the iXBRL editor"
                                                     : "the module's message loop";
        // An expect line checks what is waiting and is then used up, so the loop goes on to the
        // line behind it: with "expect form" followed by "ok", a form with the right title gets
        // the "ok" from a single call.
        if (a.verb == Verb::ExpectForm || a.verb == Verb::ExpectBox) {
            const bool want_form = a.verb == Verb::ExpectForm;
            // The line stays unconsumed: AnswerBox sees that it is no answer, lets the box take
            // its default, and the expectation is still there for the form that follows.
            if (point == Point::Box && want_form) return a;  // the box is not what the line is for
            if ((want_form && point != Point::Form) || (!want_form && point != Point::Box)) {
                Fail(a, std::string("expected ") + (want_form ? "a form" : "a box") + " titled " + Quoted(a.target) +
                            " but " + waiting + (title.empty() ? "" : " " + Quoted(title)) + " is waiting");
                return std::nullopt;
            }
            if (!TextMatches(title, a.target)) {
                Fail(a, std::string("expected ") + (want_form ? "a form" : "a box") + " titled " + Quoted(a.target) +
                            " but " + Quoted(title) + " is showing");
                return std::nullopt;
            }
            transcript().Add(EntryKind::Action, a.Where() + ": " + a.text);
            Consume();
            continue;
        }
        // These lines give no answer to any waiting point, so they are dropped without a
        // transcript entry.
        if (a.verb == Verb::Help || a.verb == Verb::Show) {
            Consume();
            continue;
        }
        // Whether the verb suits the waiting point is left to the caller.
        return a;
    }
    return std::nullopt;
}

// Takes the next action whatever its verb, unlike the box, chooser and editor methods, which leave
// unsuitable lines in the script.
Action ScriptAgent::NextFormAction(const FormView& form) {
    auto a = Peek(Point::Form, form.title);
    if (a) {
        Consume();
        transcript().Add(EntryKind::Action, a->Where() + ": " + a->text);
        return *a;
    }
    if (!Stopping()) {
        // The script ends where the form refused the OK it gave: the refusal, naming its field, is the run's end.
        const std::vector<TranscriptEntry>& entries = transcript().Entries();
        // The test rests on the exact wording of the last note in the transcript. If that wording
        // and this prefix drift apart, a refused OK passes for an ordinary end of script and the
        // run no longer fails here.
        const std::string stays = "form " + Quoted(form.title) + " stays at field ";
        if (!entries.empty() && entries.back().kind == EntryKind::Note && entries.back().text.rfind(stays, 0) == 0) {
            Action where;
            where.file = file_;
            where.line = line_numbers_.empty() ? 0 : line_numbers_.back();
            Fail(where, entries.back().text + ": its OK was refused and the script ends there");
            return AgentAction(Verb::Cancel);
        }
        transcript().Add(EntryKind::Note, "script ended: form " + Quoted(form.title) + " cancelled (Esc)");
    }
    return AgentAction(Verb::Cancel);
}

Action ScriptAgent::NextListAction(const ListMenuView& list) {
    auto a = Peek(Point::List, list.title);
    if (a) {
        Consume();
        transcript().Add(EntryKind::Action, a->Where() + ": " + a->text);
        return *a;
    }
    if (!Stopping()) transcript().Add(EntryKind::Note, "script ended: list menu " + Quoted(list.title) + " left (Esc)");
    return AgentAction(Verb::Cancel);
}

Action ScriptAgent::NextLoopAction(const LoopView&) {
    auto a = Peek(Point::Loop, "");
    if (a) {
        Consume();
        // Remembered for CheckNothingAfterLeave. The Leave made up at the end of the script does
        // not set it.
        if (a->verb == Verb::Leave) left_ = *a;
        transcript().Add(EntryKind::Action, a->Where() + ": " + a->text);
        return *a;
    }
    if (!Stopping()) transcript().Add(EntryKind::Note, "script ended: the module is left");
    return AgentAction(Verb::Leave);
}

// Returns the index of a button. An answer line is consumed and matched against the buttons; a
// line that is not meant for the box stays in the script and the box takes its default.
int ScriptAgent::AnswerBox(const BoxView& box) {
    const std::string def =
        box.buttons.empty() ? "" : box.buttons[static_cast<size_t>(box.default_button)];
    auto a = Peek(Point::Box, box.title);
    if (a && a->verb == Verb::Answer) {
        Consume();
        // Logged before the match, so that an answer naming no button stands in the transcript
        // ahead of its error.
        transcript().Add(EntryKind::Action, a->Where() + ": " + a->text);
        for (size_t i = 0; i < box.buttons.size(); ++i)
            if (TextMatches(box.buttons[i], a->target)) return static_cast<int>(i);
        std::string names;
        for (const auto& b : box.buttons) names += (names.empty() ? "" : ", ") + Quoted(b);
        Fail(*a, "box " + Quoted(box.title) + " has no button " + Quoted(a->target) + " (it has " + names + ")");
        return box.cancel_button;
    }
    // Covers a failure inside Peek as well: a stopping run takes the cancelling button, not the
    // default.
    if (Stopping()) return box.cancel_button;
    // "ok" or "cancel" where the box has no such button is a line meant for the box: the run stops naming what the
    // box takes.
    if (a && (a->verb == Verb::Ok || a->verb == Verb::Cancel)) {
        const char* wanted = a->verb == Verb::Ok ? "OK" : "Cancel";
        bool has = false;
        for (const auto& b : box.buttons) has = has || TextMatches(b, wanted);
        // With "ok" next, a Yes/No box stops the run. A box that does have an OK button takes its
        // default instead, and the "ok" stays for whatever waits after the box.
        if (!has) {
            Consume();
            transcript().Add(EntryKind::Action, a->Where() + ": " + a->text);
            Fail(*a, BoxWaitsText(box));
            return box.cancel_button;
        }
    }
    if (a)
        transcript().Add(EntryKind::Note, "script has nothing for box " + Quoted(box.title) + " (next is " +
                                              a->Where() + "): took its default " + Quoted(def));
    else
        transcript().Add(EntryKind::Note, "script ended: box " + Quoted(box.title) + " took its default " + Quoted(def));
    return box.default_button;
}

// Takes pick and cancel alone. Another verb cancels the chooser and stays in the script for the
// next waiting point.
Action ScriptAgent::NextChooserAction(const ChooserView& chooser) {
    auto a = Peek(Point::Chooser, chooser.title);
    if (a && (a->verb == Verb::Pick || a->verb == Verb::Cancel)) {
        Consume();
        transcript().Add(EntryKind::Action, a->Where() + ": " + a->text);
        return *a;
    }
    if (a)
        transcript().Add(EntryKind::Note, "script has nothing for chooser " + Quoted(chooser.title) + " (next is " +
                                              a->Where() + "): cancelled");
    else if (!Stopping())
        transcript().Add(EntryKind::Note, "script ended: chooser " + Quoted(chooser.title) + " cancelled");
    return AgentAction(Verb::Cancel);
}

Action ScriptAgent::NextEditorAction(const EditorView& editor) {
    auto a = Peek(Point::Editor, editor.title);
    // A verb other than these two is not consumed; the editor closes and the line waits for what
    // comes next.
    if (a && (a->verb == Verb::Editor || a->verb == Verb::Cancel)) {
        Consume();
        transcript().Add(EntryKind::Action, a->Where() + ": " + a->text);
        return *a;
    }
    if (a)
        transcript().Add(EntryKind::Note, "script has nothing for editor " + Quoted(editor.title) + " (next is " +
                                              a->Where() + "): closed without saving");
    else if (!Stopping())
        transcript().Add(EntryKind::Note, "script ended: editor " + Quoted(editor.title) + " closed without saving");
    return AgentAction(Verb::Cancel);
}

// The base class puts the text in the transcript; this adds an echo to out_, if one is set, ending
// it with a newline and flushing so that it shows at once.
void ScriptAgent::ShowText(const std::string& text) {
    UserAgent::ShowText(text);
    if (out_ == nullptr) return;
    std::fputs(text.c_str(), out_);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', out_);
    std::fflush(out_);
}

// Looks for lines behind the scripted leave, and passes when there was none. A line that does not
// parse counts as a leftover, and so does one that Peek would skip, such as help.
bool ScriptAgent::CheckNothingAfterLeave() {
    if (!left_) return true;
    for (std::size_t at = next_; at < lines_.size(); ++at) {
        const ParsedLine parsed = ParseKeyingLine(lines_[at]);
        if (parsed.error.empty() && !parsed.action) continue;  // blank and comment lines
        Action where;
        where.file = file_;
        where.line = line_numbers_[at];
        where.text = lines_[at];
        // RecordFailure rather than Fail: the failure is kept, but no stop is requested.
        RecordFailure(where, "the module has been left");
        return false;
    }
    return true;
}

// An action without a file, such as one the agent made up, is given the script's name so that the
// message can point to it.
void ScriptAgent::Fail(const Action& action, const std::string& reason) {
    Action where = action;
    if (where.file.empty()) where.file = file_;
    UserAgent::Fail(where, reason);
}

}  // namespace ua

namespace ua {

// Consumes the next action only if it is a stop-print. The search moves a local index, so a false
// result leaves next_ untouched, and a line that does not parse is left for Peek to report.
bool ScriptAgent::StopPrinting() {
    // Blank and comment lines before it are passed over; anything else is left for what comes next.
    std::size_t at = next_;
    while (!Stopping() && at < lines_.size()) {
        const ParsedLine parsed = ParseKeyingLine(lines_[at]);
        if (!parsed.error.empty()) return false;
        if (!parsed.action) {
            ++at;
            continue;
        }
        if (parsed.action->verb != Verb::StopPrint) return false;
        Action a = *parsed.action;
        a.file = file_;
        a.line = line_numbers_[at];
        transcript().Add(EntryKind::Action, a.Where() + ": " + a.text);
        // Also passes the blank lines in front: with next_ at 4 and the stop-print at 6, next_
        // becomes 7.
        next_ = at + 1;
        return true;
    }
    return false;
}

}  // namespace ua
