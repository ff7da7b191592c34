#pragma once
// The computation driver that other modules run on a client record, and the results it hands out. A run points
// the client record at a posting entry, reloads and computes the client and keeps one row of figures per CTAP.

class ICompResults;

class ICorpTaxCompDriver {
public:
    // Runs the computation of the client of the record's client key for the period holding `date` (a period
    // end), or for the posting entry given (0: looked up from the date). `preCompute` 1 first refreshes the
    // trade figures of a multiple-trade client. True when the client and period asked for were loaded.
    [[nodiscard]] virtual bool DoComputation(long date, long postingEntryNo, int preCompute) = 0;
    virtual ICorpTaxCompDriver* SetOption(long option) = 0;
    // Deletes any object already in *results, then stores a new results object of the last successful run (null
    // after a failed one).
    virtual void CreateResults(ICompResults** results) = 0;
    // Refresh type 2: the client-ready check reloads always and leaves the navigation tree alone.
    virtual ICorpTaxCompDriver* SetRefreshType() = 0;
    virtual ~ICorpTaxCompDriver() = default;
};
