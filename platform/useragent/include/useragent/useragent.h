// The person at the keyboard. Every modal point (a form's process, a message or prompt box, a list menu, the
// module's message loop) asks the session's UserAgent what the person does next.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "useragent/keying.h"
#include "useragent/transcript.h"

namespace ua {

// What a person sees of one field of a form.
struct FieldView {
    long id = 0;
    std::string caption;  // the field's caption, or its id when it has none
    std::string kind;     // "text", "money", "tick", "combo", "radio", "button", "date", "integer", ...
    std::string value;    // as shown
    bool enabled = true;
    bool visible = true;
    std::vector<std::string> choices;  // combo entries, list-view rows, tree nodes
};

struct FormView {
    int dialog_id = 0;
    std::string title;
    std::vector<FieldView> fields;  // in tab order
    long focus = 0;                 // the field that has the focus, 0 when none
    std::vector<std::string> tabs;  // a tabbed container's pages
    int tab = -1;                   // the page shown, -1 when not tabbed
};

struct BoxView {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;  // as the program gives them; ShowBox hands the agent their display texts
    int default_button = 0;
    int cancel_button = 0;             // the button that stopping a run takes
};

struct ListMenuView {
    std::string title;
    std::vector<std::string> headings;
    std::vector<std::string> rows;
    int selected = 0;
    std::vector<std::string> buttons;
};

// A chooser: the open-file dialog (kind File: the person gives a path) or a chooser of listed rows (kind Rows: the
// documents of a store; the person picks one or, when `multiple`, several).
struct ChooserView {
    enum class Kind { File, Rows };
    Kind kind = Kind::File;
    std::string title;
    std::string filter;                // File: the files offered ("PDF (*.pdf)")
    std::string folder;                // File: the folder the dialog opens in
    std::vector<std::string> rows;     // Rows: what each row shows
    bool multiple = false;             // Rows: several rows may be picked
};

// What the person chose: nothing (cancelled), the path given (File), or the rows picked, by index, in the order
// picked (Rows).
struct ChooserAnswer {
    bool cancelled = true;
    std::string path;
    std::vector<int> rows;
};

// The external iXBRL editor open on a document: the person edits it and saves, or closes it without saving. A
// read-only editor cannot save.
struct EditorView {
    std::string title;
    std::string document;  // the file being edited
    bool read_only = false;
};

struct LoopView {
    std::string status;  // the status line
    std::string where;   // what "where" shows (client, period, CTAP, the tree's top); empty when nothing is loaded
};

// What a box that waits says to a line it cannot take: `box "Quit" waits: answer Yes or No`.
std::string BoxWaitsText(const BoxView& box);
// A failure's reason as a run reports it: whole up to 1,280 bytes; a longer one keeps its first and its last 320
// bytes (whole characters) with the size of what was left out between them, so that its cause is never cut.
std::string ShortenedReason(const std::string& reason);

// Where a run that stopped on a bad line or a failed expectation stopped.
struct RunFailure {
    std::string file;
    int line = 0;
    std::string reason;
    std::string Message() const;  // "file:line: reason"
};

class UserAgent {
public:
    virtual ~UserAgent() = default;

    virtual Action NextFormAction(const FormView& form) = 0;
    virtual Action NextListAction(const ListMenuView& list) = 0;
    virtual Action NextLoopAction(const LoopView& loop) = 0;
    // The index of the button the person takes.
    virtual int AnswerBox(const BoxView& box) = 0;
    // What the person does at a chooser: "pick VALUE" or "cancel". Nobody there to choose cancels it.
    virtual Action NextChooserAction(const ChooserView& chooser);
    // What the person does in the iXBRL editor: "editor save", "editor close" or "cancel" (closes). Nobody there
    // closes it without saving.
    virtual Action NextEditorAction(const EditorView& editor);
    // Asked by the report writer between two pages of a print: true when the person stops the print there.
    virtual bool StopPrinting() { return false; }
    // True when nobody is there to answer. A point that would ask the person a choice (the output of a report,
    // figures to key) then takes its unattended way without asking.
    virtual bool RunsUnattended() const { return false; }

    // Shows what the person asked to see (where, menus, pages). It goes into the transcript; the console and a
    // script also print it.
    virtual void ShowText(const std::string& text);
    // The status line changed (ShowStatus has recorded it in the transcript already).
    virtual void StatusShown(const std::string& /*text*/) {}

    // An action could not be carried out (unknown field, wrong value kind, no such button). A script stops the
    // run naming the line; the console tells the person and asks again.
    virtual void Fail(const Action& action, const std::string& reason);

    // Ends the run: from now on forms are cancelled, boxes take their cancelling button and the loop is left.
    void RequestStop(const std::string& why);
    bool Stopping() const { return stopping_; }
    const std::optional<RunFailure>& Failure() const { return failure_; }

    Transcript& transcript() { return transcript_; }
    const Transcript& transcript() const { return transcript_; }

    // How many boxes came while the run was stopping (the guard against a box that keeps coming back).
    int boxes_while_stopping = 0;

protected:
    void RecordFailure(const Action& action, const std::string& reason);

private:
    bool stopping_ = false;
    std::optional<RunFailure> failure_;
    Transcript transcript_;
};

// The session's agent. Until one is set, an unattended agent answers.
UserAgent& Agent();
void SetAgent(UserAgent* agent);  // nullptr puts the unattended agent back

// Sets an agent for a scope and puts the previous one back.
class ScopedAgent {
public:
    explicit ScopedAgent(UserAgent& agent);
    ~ScopedAgent();
    ScopedAgent(const ScopedAgent&) = delete;
    ScopedAgent& operator=(const ScopedAgent&) = delete;

private:
    UserAgent* previous_;
};

// Shows a box through the session's agent, records it in the transcript and returns the index of the button
// taken. While the run is stopping the cancelling button is taken without asking; a box that keeps coming back
// then gets its default button, and after that each of its buttons in turn, so that no loop of boxes runs on.
int ShowBox(const BoxView& box);

// Shows a chooser through the session's agent, records it and what was chosen in the transcript. A "pick" of a
// File chooser gives its value as the path; of a Rows chooser, rows separated by " | ", each "#N" (from 1) or a
// text a row holds (the first such row). A row that is not there, several rows where one is wanted, or a line
// that is neither "pick" nor "cancel" fails the run's line and cancels the chooser. While the run stops the chooser
// is cancelled without asking.
ChooserAnswer ShowChooser(const ChooserView& chooser);

// Shows the iXBRL editor through the session's agent and records it and how it was left in the transcript. True
// when the person saved the document. A "save" in a read-only editor, or a line that is neither "editor" nor
// "cancel", fails the run's line and closes the editor unsaved; while the run stops it closes without asking.
bool ShowEditor(const EditorView& editor);

// Writes the status line (recorded in the transcript).
void ShowStatus(const std::string& text);
const std::string& StatusLine();

// Error reports show a box titled with this title through the agent.
void InstallErrorBoxes(const std::string& title = "Vazivudi Rur");

}  // namespace ua
