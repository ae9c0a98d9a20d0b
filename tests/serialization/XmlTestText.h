#pragma once

// The text of an XML data object, for the XML tests' comparisons.

#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Orvel::Tests::Xml
{

// A text allocated with new[] by the callee, taken over; null reads "<null>".
inline std::string Take(char* owned)
{
    std::unique_ptr<char[]> holder(owned);
    return holder ? std::string(holder.get()) : std::string("<null>");
}

// The document as one line of text.
inline std::string CompactText(const Orvel::Serialization::CXmlDataObject& xml)
{
    char* text = nullptr;
    EXPECT_TRUE(xml.SaveToText(text));
    return Take(text);
}

} // namespace Orvel::Tests::Xml
