/*
 * Answers the Win32 open-file call by showing a chooser view through the user agent and copying
 * the chosen path into the caller's buffer. The buffer is written only after the path has passed
 * the length and file checks, so a FALSE return leaves it as it was.
 */
#include "winctl/filedialog.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "useragent/useragent.h"

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) {
    if (dialog == nullptr || dialog->lpstrFile == nullptr || dialog->nMaxFile == 0) return FALSE;
    ua::ChooserView view;
    view.kind = ua::ChooserView::Kind::File;
    view.title = dialog->lpstrTitle != nullptr ? dialog->lpstrTitle : "Open";
    // The filter list shows its descriptions.
    for (const char* p = dialog->lpstrFilter; p != nullptr && *p != '\0';) {
        // Descriptions and patterns alternate, each ended by a null, and an empty string ends the
        // list; a description without a pattern is dropped.
        const std::string description = p;
        p += description.size() + 1;
        if (*p == '\0') break;
        const std::string pattern = p;
        p += pattern.size() + 1;
        view.filter += (view.filter.empty() ? "" : "; ") + description;
    }
    view.folder = dialog->lpstrInitialDir != nullptr ? dialog->lpstrInitialDir : "";
    const ua::ChooserAnswer answer = ua::ShowChooser(view);
    if (answer.cancelled || answer.path.empty()) return FALSE;
    ua::Transcript& transcript = ua::Agent().transcript();
    // The extra one is the terminator: nMaxFile 260 admits 259 characters.
    if (answer.path.size() + 1 > dialog->nMaxFile) {
        transcript.Add(ua::EntryKind::Note, "the path is too long for the dialog: nothing chosen");
        return FALSE;
    }
    std::error_code ec;
    if ((dialog->Flags & OFN_FILEMUSTEXIST) != 0 && !std::filesystem::is_regular_file(answer.path, ec)) {
        transcript.Add(ua::EntryKind::Note, "\"" + answer.path + "\" is not a file: nothing chosen");
        return FALSE;
    }
    std::memcpy(dialog->lpstrFile, answer.path.c_str(), answer.path.size() + 1);
    return TRUE;
}
