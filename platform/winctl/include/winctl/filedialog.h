// The common open-file dialog. Headless: the session's UserAgent is the person at the dialog (a "pick PATH" line
// or "cancel"); the transcript shows the dialog's title, filter and folder.
#pragma once

#include "windows/windows.h"

constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAMEA {
    DWORD lStructSize = sizeof(OPENFILENAMEA);
    HWND hwndOwner = nullptr;
    // Pairs of description and pattern, each ended by a NUL, the list by a second NUL: "PDF (*.pdf)\0*.pdf\0".
    const char* lpstrFilter = nullptr;
    char* lpstrFile = nullptr;  // in: the file offered first; out: the path chosen, NUL-terminated
    DWORD nMaxFile = 0;         // size of lpstrFile in bytes
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
};

// Runs the dialog: TRUE with the path in lpstrFile, FALSE when cancelled. A path that does not fit the buffer, or
// (with OFN_FILEMUSTEXIST) names no regular file, is refused as the dialog refuses it: FALSE, noted in the
// transcript.
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
