// What the session figures tests read of a keying session's transcript.
#pragma once

#include <cctype>
#include <string>

namespace sessionfigures {

// Whether a line of a transcript goes on with the fields of the form whose heading came before it: a field's line,
// or the rest of a caption too long for one line (not a form's or a box's heading, a status, nor a line of the script
// as the transcript repeats it, "FILE:LINE: ...").
inline bool FieldsGoOn(const std::string& line) {
    if (line.rfind("  ", 0) == 0) return true;
    if (line.empty() || line.rfind("form ", 0) == 0 || line.rfind("box ", 0) == 0 || line.rfind("status:", 0) == 0)
        return false;
    const std::size_t colon = line.find(':');
    return colon == std::string::npos || colon + 1 >= line.size() ||
           std::isdigit(static_cast<unsigned char>(line[colon + 1])) == 0;
}

// The block the transcript shows for the last opening of the form titled `title` after `from`: its heading line and
// its field lines.
inline std::string FormShown(const std::string& transcript, const std::string& title, std::size_t from = 0) {
    const std::string heading = "form \"" + title + "\" (";
    const std::size_t at = transcript.rfind(heading);
    if (at == std::string::npos || at < from) return "(form \"" + title + "\" not shown)";
    std::size_t end = transcript.find('\n', at);
    while (end != std::string::npos) {
        const std::size_t next = transcript.find('\n', end + 1);
        if (!FieldsGoOn(transcript.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1)))
            break;
        end = next;
    }
    return transcript.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The line of field `id` in a block FormShown gives ("(no field ID)" when it has none).
inline std::string FieldShown(const std::string& form, const std::string& id) {
    const std::size_t at = form.find("\n  " + id + " ");
    if (at == std::string::npos) return "(no field " + id + ")";
    return form.substr(at + 1, form.find('\n', at + 1) - at - 1);
}

}  // namespace sessionfigures
