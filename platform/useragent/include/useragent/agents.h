// The agents: a keying script, the terminal, and the unattended agent.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "useragent/useragent.h"

namespace ua {

// Runs a keying script line by line. Where the script has nothing for a box, the box takes its default button;
// when the script ends, whatever waits takes its way out (a form Cancel, a box its default, a list menu Esc, the
// message loop leaves the module), each noted in the transcript.
class ScriptAgent : public UserAgent {
public:
    ScriptAgent() = default;
    // A script given as text; file names the script in messages.
    static ScriptAgent FromText(const std::string& text, const std::string& file = "script");
    // Reads a keying file; false (with the reason in error) when it cannot be read.
    bool LoadFile(const std::string& path, std::string* error);
    void LoadText(const std::string& text, const std::string& file);

    Action NextFormAction(const FormView& form) override;
    Action NextListAction(const ListMenuView& list) override;
    Action NextLoopAction(const LoopView& loop) override;
    int AnswerBox(const BoxView& box) override;
    // A "pick" or "cancel" line answers a chooser; a script with nothing for it cancels it (the line is kept).
    Action NextChooserAction(const ChooserView& chooser) override;
    // An "editor" or "cancel" line answers the editor; a script with nothing for it closes it (the line is kept).
    Action NextEditorAction(const EditorView& editor) override;
    void Fail(const Action& action, const std::string& reason) override;
    // True when the next line is "stop print" (the line is taken).
    bool StopPrinting() override;
    // Prints on the script's output (standard output unless set) and keeps it in the transcript.
    void ShowText(const std::string& text) override;
    void SetOutput(std::FILE* out) { out_ = out; }

    bool Finished() const { return next_ >= lines_.size(); }
    // After the run: a line keyed after a "leave" that ended the module could never be carried out. False, with the
    // run's failure "the module has been left" at that line, when there is one.
    bool CheckNothingAfterLeave();

private:
    enum class Point { Form, Box, List, Loop, Chooser, Editor };
    // The next keyed action, with parse errors and expectations dealt with; none at the end of the script or when
    // the run stopped.
    std::optional<Action> Peek(Point point, const std::string& title);
    void Consume() { ++next_; }

    std::vector<std::string> lines_;
    std::vector<int> line_numbers_;
    std::string file_;
    size_t next_ = 0;
    std::FILE* out_ = stdout;
    std::optional<Action> left_;  // the "leave" that ended the module's message loop
};

// Shows what waits as text on a terminal and reads the keying language from it. A line that cannot be carried
// out is reported and the person is asked again; the end of input acts as the end of a script.
class ConsoleAgent : public UserAgent {
public:
    ConsoleAgent(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

    Action NextFormAction(const FormView& form) override;
    Action NextListAction(const ListMenuView& list) override;
    Action NextLoopAction(const LoopView& loop) override;
    int AnswerBox(const BoxView& box) override;
    Action NextChooserAction(const ChooserView& chooser) override;
    Action NextEditorAction(const EditorView& editor) override;
    void Fail(const Action& action, const std::string& reason) override;
    void ShowText(const std::string& text) override;
    void StatusShown(const std::string& text) override {
        if (statuses_.empty() || statuses_.back() != text) statuses_.push_back(text);
    }

    // The text the console shows for a form, a box and a list menu.
    static std::string Render(const FormView& form);
    static std::string Render(const BoxView& box);
    static std::string Render(const ListMenuView& list);

private:
    // Reads one action; false at the end of input.
    bool Read(const std::string& shown, Action* action);
    void Print(const std::string& text);
    std::FILE* in_;
    std::FILE* out_;
    bool ended_ = false;
    bool place_shown_ = false;  // "where" shown once the module is entered
    std::vector<std::string> statuses_;  // status lines not yet shown
    int line_ = 0;
};

// Answers nothing and records everything: a box takes its default, a form that opens is cancelled, a list menu
// is left and the loop leaves the module; each is an error of the run.
class UnattendedAgent : public UserAgent {
public:
    Action NextFormAction(const FormView& form) override;
    Action NextListAction(const ListMenuView& list) override;
    Action NextLoopAction(const LoopView& loop) override;
    int AnswerBox(const BoxView& box) override;
    // Cancelled, recorded as an error of the run.
    Action NextChooserAction(const ChooserView& chooser) override;
    // Closed without saving, recorded as an error of the run.
    Action NextEditorAction(const EditorView& editor) override;
    bool RunsUnattended() const override { return true; }

    const std::vector<std::string>& RunErrors() const { return errors_; }

private:
    std::vector<std::string> errors_;
};

// An unattended agent for a task whose forms are answered as they open: each form is accepted with what it shows
// (OK), each box with its default. A form that stays open after being accepted twice in a row is cancelled.
class FormDefaultsAgent : public UnattendedAgent {
public:
    Action NextFormAction(const FormView& form) override;

private:
    std::string last_form_;
    int repeats_ = 0;
};

}  // namespace ua
