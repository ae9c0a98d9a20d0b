#include "datamodel/capture/objects/CaptureObject.h"

#include <algorithm>
#include <cstring>

namespace Orvel::DataModel::Detail
{

namespace
{

// The unit to show: a "unit" item of the metadata, so that a displayed unit can
// change at run time, else the description's own unit. The returned copy is
// the caller's (delete[]).
char* CopyDisplayedUnit(const Objects::IConstParamInfo& info)
{
    const Runtime::IClonableNamedObjectsFactory* metadata = info.GetUserData();
    if (metadata != nullptr)
    {
        auto* unitItem = Runtime::GetNamedObject<Objects::IConstCaptureString>(*metadata, "unit");
        if (unitItem != nullptr)
        {
            char* unit = CopyText(unitItem->GetValue());
            if (!metadata->ServesInterface(unitItem, Runtime::TypeIdOf<Objects::IConstCaptureString>()))
                delete unitItem;
            return unit;
        }
    }
    return CopyText(info.GetUnit());
}

} // namespace

char* CopyText(const char* text)
{
    if (text == nullptr)
        text = "";
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

char* MakeParamValueText(const Objects::IConstParamInfo& info, double value)
{
    char* number = nullptr;
    info.GetValueToText().ValueToText(value, &number);
    if (number == nullptr)
        number = CopyText("");
    char* unit = CopyDisplayedUnit(info);
    if (unit[0] == '\0')
    {
        delete[] unit;
        return number;
    }
    const std::size_t numberLength = std::strlen(number);
    const std::size_t unitLength = std::strlen(unit);
    char* text = new char[numberLength + 1 + unitLength + 1];
    std::memcpy(text, number, numberLength);
    text[numberLength] = ' ';
    std::memcpy(text + numberLength + 1, unit, unitLength + 1);
    delete[] number;
    delete[] unit;
    return text;
}

bool ParseParamValueText(const Objects::IConstParamInfo& info, const char* text, double* value)
{
    double parsed = 0.0;
    if (!info.GetValueToText().TextToValue(text, &parsed))
        return false;
    *value = std::min(std::max(parsed, info.GetMin()), info.GetMax());
    return true;
}

} // namespace Orvel::DataModel::Detail
