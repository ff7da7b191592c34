#pragma once
// The session's posting master: the business-tax postings of the loaded client, read for the computation.
// The client record owns one; the clean-up clears it and then deletes it.

class CPostingMasterCTAX {
public:
    virtual ~CPostingMasterCTAX() = default;
    // Drops every posting the master holds.
    virtual void Clear() { cleared_ = true; }
    bool WasCleared() const { return cleared_; }

private:
    bool cleared_ = false;
};
