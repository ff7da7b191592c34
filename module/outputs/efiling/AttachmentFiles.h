#pragma once
// The files that go with an electronic return: the return's own folder, the copy of a chosen file into it, the
// deletion of its files by pattern, the time stamps of Communication Tracking documents, and which of the Summary
// page's reasons for attaching no iXBRL make the reasons document.

#include <cstdint>
#include <string>

#include "practice/datamining.h"
#include "sharedtypes/ct600struct.h"

// The return's folder: <data folder>/Internet/CT<client number>_<CTAP end day number>/.
std::string ReturnFolderPath(const std::string& dataFolder, std::uint32_t clientNo, long ctapEnd);
// Where a return for filing is made: the return's folder path (ending in '/') with ".partial" before the last '/'.
// Its attachments are copied there, and its message is written beside them in a folder of the return's own name
// (ReturnStagingMessageFolderOf), which goes into place whole. A generation killed half-way leaves its files here,
// never in the return's folder; the next generation of the CTAP clears it.
std::string ReturnStagingFolderOf(const std::string& returnFolder);
std::string ReturnStagingMessageFolderOf(const std::string& returnFolder);
// Puts the staged message folder's files into the return's folder, the one named `last` after the others: when the
// return's folder is not there yet, in one rename of the staged folder. False with the reason when a file could not
// be moved (what was moved stays moved).
[[nodiscard]] bool MoveStagedReturnIntoPlace(const std::string& stagedFolder, const std::string& returnFolder,
                                             const std::string& last, std::string* reason);

enum class AttachmentCopy {
    Copied,        // the file is in the folder now
    AlreadyThere,  // the file lies in the folder already: nothing copied
    Missing,       // no regular file at the path: nothing copied
    Refused,       // no folder, or the target is not a plain file of the folder: nothing copied or deleted
    Failed,        // the copy could not be made (the target as before, or deleted when it was there)
};

// Copies a regular file into the folder under its own base name. The folder must exist; the source lies in it
// already when the canonical paths of its folder and the folder are the same, and is then left alone. The target is
// the folder's canonical path plus the base name; only that target is deleted first (a link there is removed, not
// followed; anything else but a regular file refuses the copy). `target` gets the path copied to.
[[nodiscard]] AttachmentCopy CopyFileIntoFolder(const std::string& source, const std::string& folder,
                                                std::string* target);

// Deletes the regular files directly in the folder whose names match the pattern ('*', '?', letters without regard
// to case), following no links and entering no sub-folder; the number deleted. An empty folder path deletes nothing.
int DeleteMatchingFiles(const std::string& folder, const std::string& pattern);

// Time stamps of the practice manager: -1, 0 or 1, by day first, then the time of day.
int ComparePMCOTimestamps(const PMCO_TIMESTAMP& a, const PMCO_TIMESTAMP& b);
// A time in seconds since 1 January 1970 (a file's modification time) as a stamp of local time.
PMCO_TIMESTAMP PMCOTimestampOfTime(std::int64_t seconds);
// The stamp against the time: as ComparePMCOTimestamps once the time is a stamp.
int ComparePMCOTimestampWithTime(const PMCO_TIMESTAMP& stamp, std::int64_t seconds);

// Which reasons for attaching no iXBRL the Summary page gives for the reasons document.
struct NoIXBRLReasons {
    bool accounts = false;
    bool computation = false;
};
// An accounts reason applies when its text is not empty and either its code is 0 or 6 and neither accounts
// period is ticked, or the accounts are attached in PDF; a computation reason when its text is not empty, its code
// is 0 or 6 and neither computations period is ticked.
NoIXBRLReasons NoIXBRLReasonsOf(const CT600Summary& summary);
// The document's name after the client's file name ("-NoiXBRLAcctandCompReason.pdf", "-NoiXBRLAccountsReason.pdf"
// or "-NoiXBRLComputationReason.pdf"); empty when no reason applies.
std::string NoIXBRLReasonsSuffix(const NoIXBRLReasons& reasons);

// A name that can name a file inside a folder and nothing else: not empty, no '/' or '\\', not "." or "..", no
// control characters.
bool IsPlainFileName(const std::string& name);
