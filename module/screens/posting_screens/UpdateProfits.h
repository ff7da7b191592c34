#pragma once
// Update Profits: for clients that keep no accounts in the accounts-production module, the period's turnover and
// expenses are keyed, kept in the profits record of the page data table, and the differences from what was kept
// are posted into the client's ledger posting file as journals, so that the account totals see them.

#include <cstdint>
#include <string>

// The screen; true when the person pressed OK (the figures were then stored and posted).
bool RunUpdateProfits(bool zeroValues);
// Stores the keyed figures and posts the journals of the differences ("zero values" posts the current profit away
// and clears the figures). False when a journal or the profits record could not be written (reported).
[[nodiscard]] bool PostUpdateProfits(double turnover, double expenses, double currentProfit, bool zeroValues);
// Posts one journal of -amount between the two account pairs into the client's ledger posting file; nothing for a
// charity chart. False when it could not be posted (reported).
[[nodiscard]] bool PostProfitsJournal(double amount, std::uint32_t firstAccount, std::uint32_t firstSub,
                                      std::uint32_t secondAccount, std::uint32_t secondSub, std::uint32_t firstExtra,
                                      std::uint32_t secondExtra);
// Keys a director's remuneration of the period (the director by its analysis id): the difference from the figure
// kept is posted between the directors' salaries (43/1) and the expenses (27) as Update Profits posts its figures,
// and the figure is kept in the director's remuneration record (removed when 0). False when the director is not
// the client's or a journal or the record could not be written (reported; then nothing is kept or posted).
[[nodiscard]] bool PostDirectorRemuneration(std::uint32_t directorId, double remuneration);
// The "Director details" screen of the row of the Update Profits directors' list; on OK the remuneration is posted.
void EditDirectorRemuneration(std::int32_t row);
// Whether a director whose directorship runs between the two days (0: no date) served in the period.
bool DirectorServedInPeriod(long appointed, long resigned, long start, long end);

// The full path of the client's ledger posting file, built from the posting folder and the chart and posting codes.
// False with the reason when a code holds anything but letters and digits or the path would not fit in 255 bytes.
bool LedgerPostingFilePath(const char* chartCode, const char* postingCode, std::string* path, std::string* reason);

// Connects the toolbar's client to a chart with posting files: its own chart, or for a client without one the
// default chart of its kind; creates the ledger's and the business-tax posting files where they are missing and
// adds a ledger posting entry. True with the chart's code in *chartCode; false (nothing created) when the client is
// not in the client database, its chart is the base chart "ORBA" (a message says so), a code or the posting file's
// path is unfit (a message says why), or a file or the entry cannot be created.
[[nodiscard]] bool CreateAccountsProductionPostingFile(std::string* chartCode);
// The accounts-production chart for a new posting file of the client: "ACAD" for business sub-type 2, "ICHA" and
// "UCHA" for the charity business types 8 and 9, else "ELTD".
std::string DefaultChartCodeForClient(const char* visibleId);
