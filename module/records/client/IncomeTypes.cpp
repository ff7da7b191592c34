/*
 * Keeps the income type table, built once on first use, and finds a posting's category in it by
 * position.
 */
#include "records/client/IncomeTypes.h"

const std::vector<IncomeTypeRow>& IncomeTypeRows() {
    static const std::vector<IncomeTypeRow> rows = {
        {"Profit on disposal of fixed assets", 1, 4},
        {"Dividends received", 2, 1},
        {"Interest received", 3, 7},
        {"Rents receivable", 4, 6},
        {"Grants", 5, 4},
        {"Foreign income", 6, 5},
        {"Insurance claims", 7, 4},
        {"Other non-trade income", 8, 3},
        {"Patent Box Adjustment", 9, 9},
    };
    return rows;
}

std::int32_t IncomeCategoryOfCode(std::int32_t code) {
    const auto& rows = IncomeTypeRows();
    // Rows must stay in tag order, as the tag is not compared: code 3 reads rows[2], category 7.
    if (code < 1 || code > static_cast<std::int32_t>(rows.size())) return 0;
    return rows[static_cast<std::size_t>(code - 1)].category;
}
