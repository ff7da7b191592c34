// The shared library's posting master: the base through which other modules reach a module's posting master.
#pragma once

class CPostingMaster {
public:
    CPostingMaster() = default;
    virtual ~CPostingMaster() = default;
    CPostingMaster(const CPostingMaster&) = delete;
    CPostingMaster& operator=(const CPostingMaster&) = delete;
};
