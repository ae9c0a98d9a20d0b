#pragma once

// Shows a slope as a compression-style ratio and reads such texts back, with a
// printf number format F for one double ("%.1f"):
//   0            "oo:1"
//   0 < v < 1    F(1 / v) ":1"     (0.25 gives "4.0:1")
//   1            "1:1"
//   otherwise    "1:" F(v)         (2 gives "1:2.0", -1 gives "1:-1.0")
// Reading: a text starting with "oo" is 0; "a:b" with a number a other than 0
// is b / a ("4:1" gives 0.25); anything else is read as a plain number, and
// with invertPlainNumbers a plain number above 1 is read as its inverse ("8"
// gives 0.125). Numbers are printed and parsed in the "C" locale.

#include <string>

#include "datamodel/description/ParamValueToText.h"

namespace Orvel::DataModel::Objects
{

class CRatioToText : public virtual IParamValueToText
{
public:
    // A format that does not print exactly one double is replaced by "%.2f".
    CRatioToText(const char* format, bool invertPlainNumbers);
    CRatioToText(const CRatioToText& other) = default;
    CRatioToText& operator=(const CRatioToText& other) = default;

    void ValueToText(double value, char** text) const override;
    bool TextToValue(const char* text, double* value) const override;
    IParamValueToText* Clone() const override;

    const char* GetFormat() const { return m_format.c_str(); }
    bool GetInvertPlainNumbers() const { return m_invertPlainNumbers; }

private:
    std::string m_format;
    bool m_invertPlainNumbers;
};

} // namespace Orvel::DataModel::Objects
