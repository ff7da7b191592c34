#pragma once
// The writers of a client's records in the data folder: the client's own records (ClientRecords.cpp), each period's
// (PeriodRecords.cpp) and each CTAP's (CtapRecords.cpp). Each record file's layout is its owner's; these say what goes
// where. The import calls them inside its write batch, so that a failure keeps nothing.

#include "Practice.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "sharedtypes/recordkeys.h"

namespace host::practicefile {

// `postingFilesWritten`: the client's posting files are written already (WritePostingFiles).
[[nodiscard]] bool WriteClient(const ClientSpec& c, std::uint32_t number, const std::string& postingCode,
                 const std::string& replacedId, bool postingFilesWritten, std::string* error);

// The records of the client's period `i` (its place in the practice file, from 0): the period index entry, the
// period record, its CTAPs' figures and return answers, loans, group relief, directors' figures, account analysis,
// trades' allocations and losses, pools brought forward and assets. False when one cannot be written.
[[nodiscard]] bool WritePeriodRecords(const ClientSpec& c, std::uint32_t number, const char* db, std::size_t i);

// The figures that neighbouring modules keep for one CTAP of a period: chargeable gains, non-corporate
// distributions, buildings allowances, the creative reliefs (the company's, and with several trades `firstTrade`'s
// too, whose figures the company's are the totals of). False when one cannot be written.
[[nodiscard]] bool WriteCtapFigures(const PMCO_INT_REF& ref, std::uint32_t periodId, int ctapNo,
                                    const CtapFiguresSpec& f, long firstTrade = 0);

// The return's answers of every CTAP: those given, and none kept from an earlier import of the client.
[[nodiscard]] bool WriteCtapReturnAnswers(const PMCO_INT_REF& ref, std::uint32_t periodId, const PeriodSpec& p);

// Whether the period's capital-allowance pools are worked out from what the practice file gives of it: pools
// brought forward, or an asset of the register that goes into a pool.
bool GivesPools(const PeriodSpec& p);

// Whether a period of the client before `p` has its pools worked out, so that they carry into `p`.
bool EarlierPeriodGivesPools(const ClientSpec& c, const PeriodSpec& p);

// Whether a period of the client after `p` gives its own pools brought forward: those stand over what `p` would
// carry forward, so `p`'s pools are left to the capital allowances menu.
bool LaterPeriodGivesPoolsBroughtForward(const ClientSpec& c, const PeriodSpec& p);

}  // namespace host::practicefile
