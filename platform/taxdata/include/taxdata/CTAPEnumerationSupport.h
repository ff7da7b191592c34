// CTAP numbering: CTAP numbers 1-4 (`CTAPNo`), page-table codes 6, 7, 13, 14, period-pools codes 2, 3, 17, 18,
// picker (combo) indexes 0-3, and an iterator over CTAP numbers.
//
// The conversions answer `CTAPNo_Invalid` or 0 for a value that names no CTAP; with `report` true they also
// report it to the error functions.
#pragma once

enum CTAPNo : int {
    CTAPNo_Invalid = 0,
    CTAPNo_1 = 1,
    CTAPNo_2 = 2,
    CTAPNo_3 = 3,
    CTAPNo_4 = 4,
    // Where an iterator goes after CTAP 4: above any count, so that a loop "while the number is not above the
    // count" ends after CTAP 4 whatever the count.
    CTAPNo_End = 0x7fffffff,
};

class CCTAPEnumerationSupport {
public:
    static constexpr int MAX_NUMBER_OF_CTAPS = 4;

    // An iterator at CTAP 1, or at the given CTAP.
    CCTAPEnumerationSupport() = default;
    explicit CCTAPEnumerationSupport(CTAPNo ctap);

    // The current CTAP number: 1-4, or CTAPNo_End after stepping past CTAP 4, CTAPNo_Invalid before CTAP 1.
    CTAPNo enumVal() const { return value_; }
    bool IsValid() const { return value_ >= CTAPNo_1 && value_ <= CTAPNo_4; }

    // Step forward (from CTAP 4 to CTAPNo_End, where it stays) and back (stops at CTAPNo_Invalid).
    CCTAPEnumerationSupport& operator++();
    CCTAPEnumerationSupport& operator--();

    // Page-table code: 6, 7, 13, 14.
    static long CTAPEnumToDvar1350Value(CTAPNo ctap, bool report = false);
    static CTAPNo Dvar1350ValueToCTAPEnum(long code, bool report = false);

    // Period-pools code: 2, 3, 17, 18 (code 1 is the period record itself, which names no CTAP).
    static long CTAPEnumToDvar1204Value(CTAPNo ctap, bool report = false);
    static CTAPNo Dvar1204ValueToCTAPEnum(long code, bool report = false);
    // Code of the CTAP's pool record in the period-pools file: the same numbering.
    static long CTAPEnumToDvar1204CTAPPoolsValue(CTAPNo ctap, bool report = false);

    // Plain number 1-4.
    static long CTAPEnumToNumericValue(CTAPNo ctap, bool report = false);
    static CTAPNo NumericValueToCTAPEnum(long number, bool report = false);

    // Picker index: 0 for CTAP 1 up to 3 for CTAP 4.
    static CTAPNo ComboIndexToCTAPNo(long index, bool report = false);
    static long CTAPEnumToComboIndex(CTAPNo ctap, bool report = false);

private:
    CTAPNo value_ = CTAPNo_1;
};
