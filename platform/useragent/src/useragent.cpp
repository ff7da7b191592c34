/*
 * Stands between the program and whoever answers its boxes, choosers and editors. ShowBox,
 * ShowChooser and ShowEditor find the current agent, ask it only while the run is not stopping,
 * check its answer against what was shown and log the outcome in its transcript. The current agent
 * is g_agent, or a shared unattended one when none is set. Fail records a failure and raises the
 * stop flag, which makes later calls settle without asking.
 */
#include "useragent/useragent.h"

#include "base/shown.h"

#include "helpers/kqerror.h"
#include "useragent/agents.h"

#include <cctype>

namespace ua {
namespace {

UnattendedAgent& DefaultAgent() {
    // Built at first use, so a box shown before an agent is set still gets an answer.
    static UnattendedAgent agent;
    return agent;
}

// Not owned: an agent set here must outlive its time as the current one. Null selects the fallback
// agent.
UserAgent* g_agent = nullptr;
std::string g_status;

// Boxes answered while a run stops: first the cancelling button; a box that keeps coming back then gets its
// default, and after that each button in turn.
constexpr int kCancelAnswers = 10;
constexpr int kDefaultAnswers = 20;

std::string ButtonList(const BoxView& box) {
    std::string out;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        if (i) out += '|';
        out += box.buttons[i];
    }
    return out;
}

}  // namespace

std::string BoxWaitsText(const BoxView& box) {
    std::string names;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        // Puts "or" before the last name: three buttons read "Yes, No or Cancel".
        if (i > 0) names += i + 1 == box.buttons.size() ? " or " : ", ";
        names += DisplayText(box.buttons[i]);
    }
    std::string text = "box \"" + box.title + "\" waits: ";
    return text + (names.empty() ? "it has no button" : "answer " + names);
}

void UserAgent::ShowText(const std::string& text) { transcript_.Add(EntryKind::Shown, text); }

namespace {

// The start of a UTF-8 character at or before `at`.
std::size_t CharacterStart(const std::string& text, std::size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

// Keeps both ends of a very long reason and says how much is missing. With q for
// kQuotedCharacters, a reason of 20q bytes keeps the first 4q and the last 4q and reports 12q left
// out; up to 16q it stays whole.
std::string ShortenedReason(const std::string& reason) {
    constexpr std::size_t kLongest = 16 * kq::kQuotedCharacters;
    constexpr std::size_t kKept = 4 * kq::kQuotedCharacters;
    if (reason.size() <= kLongest) return kq::Printable(reason);
    // Both cuts move back to the start of a character, so that no UTF-8 sequence is split. The
    // head may lose a few bytes and the tail gain a few, which is why the count is taken from the
    // moved positions.
    const std::size_t head = CharacterStart(reason, kKept);
    const std::size_t tail = CharacterStart(reason, reason.size() - kKept);
    return kq::Printable(reason.substr(0, head)) + " ... (" + std::to_string(tail - head) + " bytes left out) ... " +
           kq::Printable(reason.substr(tail));
}

std::string RunFailure::Message() const { return file + ":" + std::to_string(line) + ": " + reason; }

void UserAgent::RecordFailure(const Action& action, const std::string& reason) {
    // A reason quotes what was keyed, each value cut short where it is quoted. A reason that is still very long
    // (a value quoted whole somewhere) keeps its head and its tail: the cause, at its end, is never lost.
    const std::string shown = ShortenedReason(reason);
    // The first failure is the one kept as the run's result; later ones reach the transcript
    // alone.
    if (!failure_) failure_ = RunFailure{action.file, action.line, shown};
    transcript_.Add(EntryKind::Error, "error: " + action.Where() + ": " + shown);
}

// Recording comes first, so that the error stands before the "run stopping" note in the
// transcript.
void UserAgent::Fail(const Action& action, const std::string& reason) {
    RecordFailure(action, reason);
    RequestStop(reason);
}

// Later calls change nothing, so the transcript names just the first reason for stopping.
void UserAgent::RequestStop(const std::string& why) {
    if (stopping_) return;
    stopping_ = true;
    transcript_.Add(EntryKind::Note, "run stopping: " + why);
}

UserAgent& Agent() { return g_agent != nullptr ? *g_agent : DefaultAgent(); }

void SetAgent(UserAgent* agent) { g_agent = agent; }

// Scopes may nest, each putting back the agent it found; they must end in the reverse of the order
// they began.
ScopedAgent::ScopedAgent(UserAgent& agent) : previous_(g_agent) { g_agent = &agent; }
ScopedAgent::~ScopedAgent() { g_agent = previous_; }

// Returns the index of the chosen button, or -1 for a box without buttons, in which case the agent
// is not asked.
int ShowBox(const BoxView& given) {
    UserAgent& agent = Agent();
    // The agent and the transcript see the buttons as the person reads them.
    BoxView box = given;
    for (auto& b : box.buttons) b = DisplayText(b);
    const int count = static_cast<int>(box.buttons.size());
    int answer = 0;
    std::string how;
    if (count == 0) {
        answer = -1;
    } else if (agent.Stopping()) {
        // The count lives on the agent and runs across different boxes. Numbers 0 to 9 take the
        // cancelling button and 10 to 29 the default. From 30 on the buttons take turns: with
        // three of them, 30 gives 0, 31 gives 1 and 33 gives 0 again. This lets a caller that
        // repeats its box until one particular button is pressed come to an end.
        const int n = agent.boxes_while_stopping++;
        if (n < kCancelAnswers) {
            answer = box.cancel_button;
            how = " (run stopping: cancelling button)";
        } else if (n < kCancelAnswers + kDefaultAnswers) {
            answer = box.default_button;
            how = " (run stopping, box keeps coming back: default button)";
        } else {
            answer = (n - kCancelAnswers - kDefaultAnswers) % count;
            how = " (run stopping, box keeps coming back: next button)";
        }
    } else {
        answer = agent.AnswerBox(box);
        if (answer < 0 || answer >= count) answer = box.cancel_button;
    }
    // The cancelling or default button may itself be out of range; the first button then stands
    // in, so the index used below is valid whenever there are buttons.
    if (answer < 0 || answer >= count) answer = count > 0 ? 0 : -1;
    std::string text = "box \"" + box.title + "\": " + box.text + " [" + ButtonList(box) + "]";
    if (answer >= 0) text += " -> " + box.buttons[static_cast<size_t>(answer)] + how;
    agent.transcript().Add(EntryKind::Box, text);
    return answer;
}

// Used by agents that do not override it: the chooser is cancelled and the note tells why.
Action UserAgent::NextChooserAction(const ChooserView& chooser) {
    transcript_.Add(EntryKind::Note, "nobody to choose at \"" + chooser.title + "\": cancelled");
    Action a;
    a.verb = Verb::Cancel;
    a.by_agent = true;
    return a;
}

namespace {

std::string TrimBlanks(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The row a keyed text names: "#N" from 1, else the first row holding the text (case ignored); -1 when none.
int FindRow(const std::vector<std::string>& rows, const std::string& keyed) {
    if (keyed.size() > 1 && keyed[0] == '#') {
        long n = 0;
        // A keyed "#N" outside the rows, such as "#0", gives -1 and is not tried as text. A lone
        // "#" is too short for this branch and is searched for like other text.
        if (TargetIsId(keyed.substr(1), &n) && n >= 1 && n <= static_cast<long>(rows.size()))
            return static_cast<int>(n - 1);
        return -1;
    }
    auto lower = [](std::string t) {
        // The cast matters because tolower is undefined for negative values, which bytes above 127
        // can be where char is signed.
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    const std::string want = lower(keyed);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (lower(rows[i]).find(want) != std::string::npos) return static_cast<int>(i);
    return -1;
}

}  // namespace

// cancelled is set to false only once a pick has passed its checks; on the other ways out the
// answer goes back as it was created.
ChooserAnswer ShowChooser(const ChooserView& chooser) {
    UserAgent& agent = Agent();
    ChooserAnswer answer;
    std::string shown = "chooser \"" + chooser.title + "\"";
    if (chooser.kind == ChooserView::Kind::File) {
        shown += " (open file";
        if (!chooser.filter.empty()) shown += ", " + chooser.filter;
        if (!chooser.folder.empty()) shown += ", in " + chooser.folder;
        shown += ")";
    } else {
        shown += chooser.multiple ? " (choose documents)" : " (choose a document)";
        for (std::size_t i = 0; i < chooser.rows.size(); ++i)
            shown += "\n  #" + std::to_string(i + 1) + " " + chooser.rows[i];
        if (chooser.rows.empty()) shown += "\n  (no documents)";
    }
    agent.transcript().Add(EntryKind::FormOpened, shown);
    if (agent.Stopping()) {
        agent.transcript().Add(EntryKind::Note, "run stopping: chooser \"" + chooser.title + "\" cancelled");
        return answer;
    }
    const Action a = agent.NextChooserAction(chooser);
    if (a.verb == Verb::Cancel) {
        agent.transcript().Add(EntryKind::Note, "chooser \"" + chooser.title + "\" cancelled");
        return answer;
    }
    if (a.verb != Verb::Pick) {
        agent.Fail(a, "chooser \"" + chooser.title + "\" waits: pick or cancel");
        return answer;
    }
    if (chooser.kind == ChooserView::Kind::File) {
        answer.cancelled = false;
        // The keyed path is handed on as it stands; whether the file exists is not checked here.
        answer.path = a.value;
        agent.transcript().Add(EntryKind::Note, "chooser \"" + chooser.title + "\": picked " + a.value);
        return answer;
    }
    std::vector<int> picked;
    std::string rest = a.value;
    // Splits the keyed value at '|': "#1 | report" gives the first row and the first row holding
    // "report". One part that matches nothing fails the whole pick, and the rows found so far are
    // not returned.
    while (true) {
        const std::size_t bar = rest.find('|');
        const std::string one = TrimBlanks(rest.substr(0, bar));
        const int row = FindRow(chooser.rows, one);
        if (row < 0) {
            agent.Fail(a, "chooser \"" + chooser.title + "\" has no row \"" + one + "\"");
            return answer;
        }
        picked.push_back(row);
        if (bar == std::string::npos) break;
        rest = rest.substr(bar + 1);
    }
    // Repeats are not merged: "#2|#2" counts as two rows, which a chooser for one document
    // refuses.
    if (picked.size() > 1 && !chooser.multiple) {
        agent.Fail(a, "chooser \"" + chooser.title + "\" takes one row");
        return answer;
    }
    answer.cancelled = false;
    answer.rows = picked;
    std::string names;
    // The transcript counts rows from 1, as the list was shown; answer.rows counts from 0.
    for (int r : picked) names += (names.empty() ? "" : ", ") + std::string("#") + std::to_string(r + 1);
    agent.transcript().Add(EntryKind::Note, "chooser \"" + chooser.title + "\": picked " + names);
    return answer;
}

Action UserAgent::NextEditorAction(const EditorView& editor) {
    transcript_.Add(EntryKind::Note, "nobody at \"" + editor.title + "\": closed without saving");
    Action a;
    a.verb = Verb::Cancel;
    a.by_agent = true;
    return a;
}

// True means that the document is to be saved, which takes a "save" from the agent on an editor
// that is not read only.
bool ShowEditor(const EditorView& editor) {
    UserAgent& agent = Agent();
    agent.transcript().Add(EntryKind::FormOpened, "editor \"" + editor.title + "\" on " + editor.document +
                                                      (editor.read_only ? " (read only)" : ""));
    if (agent.Stopping()) {
        agent.transcript().Add(EntryKind::Note, "run stopping: editor \"" + editor.title + "\" closed without saving");
        return false;
    }
    const Action a = agent.NextEditorAction(editor);
    // An Editor action with another value counts as closing without saving.
    const bool save = a.verb == Verb::Editor && a.value == "save";
    if (a.verb != Verb::Cancel && a.verb != Verb::Editor) {
        agent.Fail(a, "editor \"" + editor.title + "\" waits: editor save or editor close");
    } else if (save && editor.read_only) {
        agent.Fail(a, "editor \"" + editor.title + "\" is read only: nothing can be saved");
    } else if (save) {
        agent.transcript().Add(EntryKind::Note, "editor \"" + editor.title + "\": saved");
        return true;
    }
    // Reached by a plain close and by both failures above, so a refused save is logged as closed
    // too.
    agent.transcript().Add(EntryKind::Note, "editor \"" + editor.title + "\" closed without saving");
    return false;
}

void ShowStatus(const std::string& text) {
    // Set before the agent is told, so that StatusLine already gives the new text inside
    // StatusShown. The text belongs to no agent and outlasts a change of agent.
    g_status = text;
    Agent().transcript().Add(EntryKind::Status, "status: " + text);
    Agent().StatusShown(text);
}

const std::string& StatusLine() { return g_status; }

void InstallErrorBoxes(const std::string& title) {
    kq::SetErrorBoxHook([title](const kq::ErrorReport& r) {
        BoxView box;
        box.title = title;
        box.text = r.message;
        if (r.code != 0) box.text = "Error " + std::to_string(r.code) + ": " + box.text;
        if (!r.source_file.empty()) box.text += " (" + r.source_file + ", line " + std::to_string(r.line) + ")";
        box.buttons = {"OK"};
        ShowBox(box);
    });
}

}  // namespace ua
