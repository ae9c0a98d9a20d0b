#pragma once

// Text input into a capture object, with the answer that SetValueFromText of
// the interface does not give: whether the object took the text.

#include "datamodel/capture/objects/CaptureObject.h"

#include <type_traits>

namespace Orvel::DataModel
{

// Passes the text to the object's own SetValueFromText and answers what the
// object did with it: a parameter takes a text that its description's converter
// reads (false otherwise, and the object changes nothing), a string takes any
// text, and the other kinds have no text form and ignore it (false).
// Runs on the calling thread; call it where the object may be written.
template <typename T, typename Info>
bool SetValueFromTextAnswered(TICaptureObject<T, Info>& object, const char* text)
{
    if constexpr (std::is_same_v<T, double>)
    {
        double parsed = 0.0;
        if (!Detail::ParseParamValueText(object.GetInfo(), text, &parsed))
            return false;
        object.SetValueFromText(text);
        return true;
    }
    else
    {
        object.SetValueFromText(text);
        return std::is_same_v<T, const char*>;
    }
}

} // namespace Orvel::DataModel
