/*
 * Reads one structure or building of a CTAP from its JSON object into the wrapper the computation
 * uses. Dates are held as day numbers, 0 standing for a date not given, and are compared with the
 * CTAP's end and with each other before the amounts are read. The finished entry then goes through
 * RefusedStructureEntry, whose refusal is reported under the field it names.
 */
#include "practicefile/Readers.h"

#include <cmath>

#include "base/shown.h"
#include "btba/StructureRules.h"

namespace host::practicefile {

// The description and the amounts are written straight into out, so after a refusal it may be
// partly filled and must not be used.
bool ReadStructure(Check& c, const json& j, const std::string& path, long ctapEnd,
                   StructuresAndBuildingsDetailsWrapper* out) {
    if (!j.is_object()) return c.Fail(path, "must be an object");
    if (!OnlyFields(c, j, path,
                    {"description", "trade", "acquired", "brought_into_use", "disposed", "qualifying_expenditure",
                     "wdv_brought_forward", "writing_down_allowance", "notional_writing_down_allowance",
                     "wdv_carried_forward", "disposal_proceeds"}))
        return false;
    long long trade = 0;
    long acquired = 0, inUse = 0, disposed = 0;
    if (!Text(c, j, path, "description", &out->description, true, kStructuresAndBuildingsDescriptionBytes) ||
        !Integer(c, j, path, "trade", &trade, false, 0, 9999) || !Date(c, j, path, "acquired", &acquired, false) ||
        !Date(c, j, path, "brought_into_use", &inUse, false) || !Date(c, j, path, "disposed", &disposed, false))
        return false;
    const struct {
        const char* name;
        long day;
    } dates[] = {{"acquired", acquired}, {"brought_into_use", inUse}, {"disposed", disposed}};
    // A date left out is 0 and so passes. A structure may be acquired, brought into use or
    // disposed of on the CTAP's last day itself.
    for (const auto& d : dates)
        if (d.day > ctapEnd)
            return c.Fail(path + "." + d.name, "falls after the CTAP's end (" + IsoDate(ctapEnd) + ")");
    // Disposal on the day of acquisition is accepted. Without an acquisition date the comparison
    // is with 0, which refuses no later day.
    if (disposed != 0 && disposed < acquired)
        return c.Fail(path + ".disposed", "falls before the structure was acquired (" + IsoDate(acquired) + ")");
    if (disposed != 0 && disposed < inUse)
        return c.Fail(path + ".disposed", "falls before the structure was brought into use (" + IsoDate(inUse) + ")");
    const struct {
        const char* name;
        double* value;
    } amounts[] = {{"qualifying_expenditure", &out->qualifying_expenditure},
                   {"wdv_brought_forward", &out->wdv_brought_forward},
                   {"writing_down_allowance", &out->writing_down_allowance},
                   {"notional_writing_down_allowance", &out->notional_writing_down_allowance},
                   {"wdv_carried_forward", &out->wdv_carried_forward},
                   {"disposal_proceeds", &out->disposal_proceeds}};
    for (const auto& a : amounts)
        if (!OptionalAmount(c, j, path, a.name, a.value, nullptr)) return false;
    // Tests that the field is present, not its value, so proceeds of 0 need a disposal date too.
    if (j.contains("disposal_proceeds") && disposed == 0)
        return c.Fail(path + ".disposal_proceeds", "needs the date the structure was disposed of");
    // An allowance is a part of the qualifying expenditure (3% a year, 2% before April 2020): never more than it.
    if (out->writing_down_allowance > 0 && !(out->qualifying_expenditure > 0))
        return c.Fail(path + ".writing_down_allowance",
                      "needs the structure's qualifying_expenditure (\"" + kq::Quoted(out->description) + "\")");
    // Compared in whole pence, so that a stray binary fraction refuses nothing: 300.004 against
    // 300.00 is 30000 against 30000 and passes, while 300.01 is 30001 and is refused.
    if (std::round(out->writing_down_allowance * 100) > std::round(out->qualifying_expenditure * 100))
        return c.Fail(path + ".writing_down_allowance",
                      "is more than the structure's qualifying_expenditure of " +
                          AmountText(out->qualifying_expenditure) + " (\"" + kq::Quoted(out->description) + "\")");
    // The trade and dates must be in out before RefusedStructureEntry is called, as it is handed
    // the whole entry. Whether the trade exists is left to CheckStructureTrades.
    out->trade_id = static_cast<std::uint32_t>(trade);
    out->date_of_acquisition = static_cast<std::uint32_t>(acquired);
    out->date_brought_into_use = static_cast<std::uint32_t>(inUse);
    out->date_of_disposal = static_cast<std::uint32_t>(disposed);
    // As the structures screen refuses them: a structure from before the allowance, a notional allowance above its cost.
    if (const StructureRefusal refused = RefusedStructureEntry(*out); !refused.empty())
        return c.Fail(path + "." + refused.entry, refused.cause);
    return true;
}
}  // namespace host::practicefile
