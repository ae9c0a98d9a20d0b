#pragma once

// Converters between a parameter's double value and the text a user reads and
// types. Numbers are always printed and parsed under the classic "C" locale
// (decimal point '.'), whatever the process or thread locale; only the calling
// thread's locale is switched, and only while printing.
//
// Texts handed out are new char arrays owned by the caller (delete[]).
// No lock: a converter is used on the thread that owns the described object.

#include "core/strings/CharString.h"
#include "core/threads/EventProvider.h"

#include <vector>

namespace Orvel::DataModel::Objects
{

class IParamValueToText
{
public:
    // Stores in *text a new zero-terminated text (delete[] by the caller).
    // Nothing is written when `text` is null.
    virtual void ValueToText(double value, char** text) const = 0;
    // True when the text was understood; *value is meaningful only then.
    virtual bool TextToValue(const char* text, double* value) const = 0;
    // A new converter with the same settings, owned by the caller.
    virtual IParamValueToText* Clone() const = 0;

    virtual ~IParamValueToText() = default;
};

// x rounded to n significant digits, halves up: 0 and NaN unchanged, negative
// values mirrored, n <= 0 rounds to an integer. The digit count truncates
// toward zero, so values below 0.1 keep fewer digits (0.0123, n = 2 gives 0.01;
// 12345, n = 2 gives 12000). Infinities, and values whose scaling would leave
// the double range, are returned unchanged.
double RoundToSignificantDigits(double x, int n);

// A template in which each "{value}" is replaced by the formatted number ("{{"
// gives a literal "{", other "{...}" tokens and an unclosed "{" are copied), and
// a printf number format of one double.
//
// Number formatting: (1) rounding to the significant digits when they are > 0;
// (2) with the value suffix, a metric prefix for positive values by
// g = trunc(trunc(log10 x) / 3): -4 "p", -3 "n", -2 "u", -1 "m", 1 "k", 2 "M",
// 3 "G", 4 "T", none otherwise (so 0.5 and 0.002 get none, 0.0005 gets "m"),
// the value scaled by 10^(-3g) in single precision; (3) printing (at most 511
// characters); (4) with drop trailing zeros, zeros after the decimal point are
// removed from the end down to index K = significant digits + 1 (1 when they
// are off), then a '.' left at the end (a text with an exponent is left alone);
// (5) the number, then " " with add space after value, then the prefix.
//
// Every effective settings change fires the changed event.
class CParamValueToText : public virtual IParamValueToText
{
public:
    // `numberFormat` must pass IsValidNumberFormat, else "%.2f" is used; null
    // or "" prints no number. A null template gives an empty one.
    CParamValueToText(const char* numberFormat, bool valueSuffix, const char* textTemplate);
    // Copies the settings; the copy has its own event without listeners and an
    // empty value format.
    CParamValueToText(const CParamValueToText& other);
    CParamValueToText& operator=(const CParamValueToText&) = delete;
    ~CParamValueToText() override = default;

    void ValueToText(double value, char** text) const override;
    // The leading real number of the text ("12 dB" gives 12). With the value
    // suffix, the first character after the leading "0123456789.,+- " scales it:
    // "T" 1e12, "G" 1e9, "M" 1e6, "k" 1e3, "m" 1e-3, "u" 1e-6, "n" 1e-9,
    // "p" 1e-12 ("1.5 kHz" gives 1500, "5 ms" 0.005, "1e3" 1000).
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override;

    // True for a printf format that prints exactly one double: literal text and
    // "%%" around one conversion of flags "-+ #0", a width and a precision of at
    // most 3 digits each (no '*'), an optional 'l' and one of f F e E g G a A.
    static bool IsValidNumberFormat(const char* format);
    // True for null or "", and for a spec of characters from ".#+- 0123456789"
    // that makes a valid number format as "%" + spec + "f".
    static bool IsValidValueFormat(const char* spec);

    // Replaces the number format and derives the value format from it (the
    // characters between its first and last, kept only when they form a valid
    // value format: "%.2f" gives ".2"). False, keeping the current format, for
    // a format that fails IsValidNumberFormat (null and "" included). An equal
    // format changes nothing (true, no event).
    bool SetFormat(const char* numberFormat);
    // A null, empty or invalid spec counts as empty. Nothing happens when it
    // equals the stored value format; otherwise an empty spec sets the number
    // format "%.1f", another spec "%" + spec + "f" (".2" gives "%.2f").
    void SetValueFormat(const char* spec);
    // Values <= 0 switch the rounding off (the initial -1).
    void SetSignificantDigits(int digits);
    void SetDropTrailingZeros(bool drop);
    void SetAddSpaceAfterValue(bool add);
    void SetValueSuffix(bool suffix);

    const char* GetFormat() const { return m_numberFormat.GetString(); }
    const char* GetValueFormat() const { return m_valueFormat.GetString(); }
    int GetSignificantDigits() const { return m_significantDigits; }
    bool GetDropTrailingZeros() const { return m_dropTrailingZeros; }
    bool GetAddSpaceAfterValue() const { return m_addSpaceAfterValue; }
    bool GetValueSuffix() const { return m_valueSuffix; }
    // Fires after every effective settings change (displays refresh on it).
    Core::IEventProvider& GetChangedEvent() const { return m_changedEvent; }

protected:
    // The text of the template with the formatted number, as a new char array.
    char* FormatText(double value) const;

private:
    void AppendNumber(Core::CCharString& out, double value) const;

    Core::CCharString m_template;
    Core::CCharString m_numberFormat;
    Core::CCharString m_valueFormat;
    bool m_valueSuffix = false;
    mutable Core::CEventProvider m_changedEvent;
    int m_significantDigits = -1;
    bool m_dropTrailingZeros = false;
    bool m_addSpaceAfterValue = false;
};

// Shows the off text for values >= limit (a NaN is formatted); reads the off
// text back as the limit. Typical: "oo" above a ceiling.
class CParamValueToTextWithOffCeiling : public CParamValueToText
{
public:
    CParamValueToTextWithOffCeiling(double limit, const char* numberFormat, const char* offText, bool valueSuffix,
                                    const char* textTemplate);
    CParamValueToTextWithOffCeiling(const CParamValueToTextWithOffCeiling& other) = default;

    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override;

    const char* GetOffText() const { return m_offText.GetString(); }
    double GetLimit() const { return m_limit; }

private:
    Core::CCharString m_offText;
    double m_limit;
};

// Formats values > limit and shows the off text otherwise (a NaN too); reads
// the off text back as the limit. Typical: "Off" at -60 dB, "--" for a cut-off.
class CParamValueToTextWithOffThreshold : public CParamValueToText
{
public:
    CParamValueToTextWithOffThreshold(double limit, const char* numberFormat, const char* offText, bool valueSuffix,
                                      const char* textTemplate);
    CParamValueToTextWithOffThreshold(const CParamValueToTextWithOffThreshold& other) = default;

    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override;

    const char* GetOffText() const { return m_offText.GetString(); }
    double GetLimit() const { return m_limit; }

private:
    Core::CCharString m_offText;
    double m_limit;
};

// Names the values firstValue, firstValue + 1, ... of an enumerated parameter
// from a ';'-separated item list ("Off;On"). Empty fields are items too
// ("a;;b" has three). Values are rounded half away from zero; a value that
// names no item (NaN and infinities included) shows "Out Of Bounds".
// Settings are meant to be made while building; they fire no event.
class CEnumToText : public virtual IParamValueToText
{
public:
    // `realFallback`: a text that names no item is parsed as a real (true) or as
    // a base-10 integer (false).
    CEnumToText(const char* items, int firstValue, bool realFallback);
    CEnumToText(const CEnumToText& other) = default;
    CEnumToText& operator=(const CEnumToText&) = delete;

    void ValueToText(double value, char** text) const override;
    // The first item equal to the text (ASCII case-insensitive unless case
    // sensitive) gives its index + first value; otherwise the number fallback.
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override;

    // Null or "" gives no items.
    void SetItems(const char* items, int firstValue);
    void SetCaseSensitive(bool caseSensitive) { m_caseSensitive = caseSensitive; }
    int GetFirstValue() const { return m_firstValue; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // "" for an index outside 0..count-1.
    const char* GetItem(int index) const;

private:
    std::vector<Core::CCharString> m_items;
    int m_firstValue = 0;
    bool m_caseSensitive = false;
    bool m_realFallback = false;
    Core::CCharString m_outOfBoundsText{"Out Of Bounds"};
};

} // namespace Orvel::DataModel::Objects
