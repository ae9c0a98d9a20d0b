#pragma once

// The value rules of the four parameter value types, shared by parameter
// descriptions, converters and the controls that edit parameters:
// 0 boolean and 3 trigger snap to the minimum or the maximum, 1 integer rounds
// half away from zero, 2 real and every other type is continuous.

namespace Orvel::DataModel
{

// Parses the leading number of `text` under the classic "C" locale, whatever the
// process locale: an integer in base 10 for types 0, 1 and 3 ("2.7" gives 2,
// saturated to the int range), a real for every other type. True when at least
// one character was consumed ("12 dB" gives 12); *value is written only then.
// Types 0 and 3 also take the exact words "true" and "yes" (1) and "false" and
// "no" (0); "Yes" fails. False for null texts and null `value`.
bool ParseValueText(const char* text, double* value, int valueType);

// Prints `value` with "%.2f" for type 2 and types above 3, else "%.0f", always with
// a '.' decimal point whatever the thread's locale; any double fits (1e308 prints
// in full, NaN as "nan"). *text receives a new text that the caller frees with
// delete[]. False, and *text untouched, when `text` is null.
bool FormatParamValue(double value, char** text, int valueType);

// Types 0 and 3: `max` when value - min > (max - min) * 0.5, else `min` (the
// midpoint and NaN give min). Type 1: the nearest integer, halves away from zero
// (2.5 gives 3, -2.5 gives -3); 0, NaN and infinities are returned unchanged.
// Other types: the value unchanged. Nothing is clamped to the range.
double QuantizeParamValue(double value, double min, double max, int valueType);

} // namespace Orvel::DataModel
