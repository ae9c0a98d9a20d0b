#include "skin/DelimitedNames.h"

#include "core/objects/NamedAttributes.h"

namespace Orvel::Skin
{

bool ExpandDelimitedNames(const Core::IConstNamedAttributes& values, std::string& text, char delimiter)
{
    std::size_t open = text.find(delimiter);
    if (open == std::string::npos)
        return false;

    std::string output;
    std::string name;
    std::size_t copied = 0;
    bool replaced = false;
    for (std::size_t close = text.find(delimiter, open + 1); close != std::string::npos;
         open = close, close = text.find(delimiter, open + 1))
    {
        name.assign(text, open + 1, close - open - 1);
        const char* value = values.GetValue(name.c_str());
        if (value == nullptr)
            continue;
        if (open >= copied)
            output.append(text, copied, open - copied);
        output.append(value);
        copied = close + 1;
        replaced = true;
    }
    if (!replaced)
        return false;
    if (copied < text.size())
        output.append(text, copied, std::string::npos);
    text.swap(output);
    return true;
}

} // namespace Orvel::Skin
