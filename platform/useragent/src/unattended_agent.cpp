/*
 * Answers for runs with nobody at the screen. UnattendedAgent cancels or leaves whatever opens and
 * gives boxes their default, putting each case in errors_ and in the transcript. FormDefaultsAgent
 * accepts forms with OK instead, until the same form keeps coming back. Neither requests a stop
 * here, so the run goes on with the answer it got.
 */
#include "useragent/agents.h"

namespace ua {
namespace {

Action AgentAction(Verb verb) {
    Action a;
    a.verb = verb;
    a.by_agent = true;
    return a;
}

}  // namespace

Action UnattendedAgent::NextFormAction(const FormView& form) {
    const std::string e = "form \"" + form.title + "\" opened in an unattended run: cancelled";
    errors_.push_back(e);
    transcript().Add(EntryKind::Error, "error: " + e);
    return AgentAction(Verb::Cancel);
}

Action UnattendedAgent::NextListAction(const ListMenuView& list) {
    const std::string e = "list menu \"" + list.title + "\" opened in an unattended run: left";
    errors_.push_back(e);
    transcript().Add(EntryKind::Error, "error: " + e);
    return AgentAction(Verb::Cancel);
}

Action UnattendedAgent::NextLoopAction(const LoopView&) {
    const std::string e = "the message loop waited in an unattended run: the module is left";
    errors_.push_back(e);
    transcript().Add(EntryKind::Error, "error: " + e);
    // The loop is answered with Leave, where forms, lists, choosers and editors get Cancel.
    return AgentAction(Verb::Leave);
}

Action UnattendedAgent::NextChooserAction(const ChooserView& chooser) {
    const std::string e = "chooser \"" + chooser.title + "\" opened in an unattended run: cancelled";
    errors_.push_back(e);
    transcript().Add(EntryKind::Error, "error: " + e);
    return AgentAction(Verb::Cancel);
}

Action UnattendedAgent::NextEditorAction(const EditorView& editor) {
    const std::string e = "editor \"" + editor.title + "\" opened in an unattended run: closed without saving";
    errors_.push_back(e);
    transcript().Add(EntryKind::Error, "error: " + e);
    return AgentAction(Verb::Cancel);
}

Action FormDefaultsAgent::NextFormAction(const FormView& form) {
    const std::string key = std::to_string(form.dialog_id) + " " + form.title;
    // Counts how often the same form, by dialog id and title, has come back in a row. The first
    // showing gives 0 and the second 1, both answered with OK; the third gives 2 and is cancelled,
    // as a form that refuses OK could otherwise reopen without end. A different form in between
    // starts the count again.
    repeats_ = key == last_form_ ? repeats_ + 1 : 0;
    last_form_ = key;
    if (repeats_ >= 2) {
        const std::string e = "form \"" + form.title + "\" stayed open after OK in an unattended run: cancelled";
        transcript().Add(EntryKind::Error, "error: " + e);
        return AgentAction(Verb::Cancel);
    }
    transcript().Add(EntryKind::Note, "form \"" + form.title + "\" accepted as it stands (unattended)");
    return AgentAction(Verb::Ok);
}

// The error holds the box's text and the button taken, so that the list of errors shows what was
// decided without anyone seeing the box.
int UnattendedAgent::AnswerBox(const BoxView& box) {
    const std::string def = box.buttons.empty() ? "" : box.buttons[static_cast<size_t>(box.default_button)];
    const std::string e = "box \"" + box.title + "\" in an unattended run: " + box.text + " -> default \"" + def + "\"";
    errors_.push_back(e);
    transcript().Add(EntryKind::Error, "error: " + e);
    return box.default_button;
}

}  // namespace ua
