// Errors of the shared business-tax library.
#pragma once

// Reports a business-tax error through the record store's error reporting (kind BusinessTax): code, sub-code,
// 0, the source file's name (callers pass it without extension) and the line. The caller carries on.
void _BusTaxError(int code, int sub_code, int reserved, const char* source_file, int line);

// The same with a message in place of the sub-code (sub-code 0).
void _BusTaxError(int code, const char* message, int reserved, const char* source_file, int line);
