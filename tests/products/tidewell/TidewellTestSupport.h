#pragma once

// Small helpers shared by the receiver's tests.

#include "datamodel/description/ParamInfo.h"

#include <string>

namespace Orvel::Tidewell::Test
{

// The text a parameter description gives for a value.
inline std::string ParamText(const DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

} // namespace Orvel::Tidewell::Test
