#include "serialization/XMLNamedAttributes.h"

#include <memory>

#include "core/strings/Utf8Converter.h"

namespace Orvel::Serialization
{

void CXMLNamedAttributes::SetXmlValue(const char16_t* name, const char16_t* value)
{
    if (name == nullptr || name[0] == 0)
        return;
    System::Utf8Converter converter;
    const std::unique_ptr<char[]> utf8Name(System::Utf8ConverterDetachUtf8(&converter, name));
    if (utf8Name == nullptr)
        return;
    std::unique_ptr<char[]> utf8Value;
    if (value != nullptr)
    {
        utf8Value.reset(System::Utf8ConverterDetachUtf8(&converter, value));
        if (utf8Value == nullptr)
            return;
    }
    SetValue(utf8Name.get(), utf8Value.get());
}

} // namespace Orvel::Serialization
