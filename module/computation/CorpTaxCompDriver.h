#pragma once
// The computation driver that other modules run on a client record; the client record owns the one that runs
// on it and deletes it through this interface.

class ICorpTaxCompDriver {
public:
    virtual ~ICorpTaxCompDriver() = default;
};
