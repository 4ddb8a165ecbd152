// Numbers as the script-object layer's ToString writes them: the shortest
// digits that read back as the same double, in fixed form up to 21 digits
// before the point and from 1e-6 on, in exponent form outside. The conversion
// keeps no state, so any thread may call it.
#pragma once

#include <cstddef>
#include <string_view>

// Writes the text of *value into buffer. digits 0 (every caller) asks for the
// shortest round-trip digits, n > 0 for n significant digits (trailing zeros
// dropped); a negative count counts as 0. Returns the position of the
// terminating zero, or null when the text does not fit in size bytes (a size
// below digits + 10 always fails).
char* Number_ToText(char* buffer, const double* value, int digits, size_t size);

// Lays out decimal digits d1d2...dk (no sign, no point) of the value
// 0.d1d2...dk x 10^decpt. Returns the position of the terminating zero, or
// null when the text does not fit in size bytes (a size below k + 6 always
// fails).
char* Number_FormatDigits(char* buffer, std::string_view digits, int decpt, bool negative,
                          size_t size);
