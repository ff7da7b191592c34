// Legislation values: the numbered amounts of the business objects (`CBusinessTaxLegislationValues`), kept beside
// the legislation dates. docs/legislation-dates.md lists every value with its meaning.
#pragma once

class CBusinessTaxLegislationValues {
public:
    // The amount of a money id; 0 (and an error report) for an id that has no value.
    static double GetValue(int id);
    // True when the id has a value.
    static bool HasValue(int id);
    // The percentage of a percentage id (49 for 17, the expenditure credit of a ring-fence trade); 0 (and an error
    // report) for an id that has none.
    static double GetPercentage(int id);
};
