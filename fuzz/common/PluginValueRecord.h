#pragma once

// A hosted plug-in value read from a preset's XML (any bytes) the way the
// scanner reads records: with "loadExternalResources" = "false", so that no
// module is ever loaded or searched for. Writing it back and reading that
// again must give the same identity, name and text.

#include "core/objects/NamedAttributes.h"
#include "serialization/XmlDataObject.h"

#include "fuzz/common/SavedValueText.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvel::Fuzzing
{

template <class TValue> void ReadPluginValueRecord(const uint8_t* data, size_t size)
{
    Core::CNamedAttributes context;
    context.SetValue("loadExternalResources", "false");
    const std::string text(reinterpret_cast<const char*>(data), size);
    Serialization::CXmlDataObject document("Value");
    if (!document.LoadFromText(text.c_str(), static_cast<std::ptrdiff_t>(text.size())))
        return;
    document.SetContext(&context);
    TValue value;
    value.DeSerialize(document);
    if (value.GetPlugin() != nullptr)
        __builtin_trap(); // nothing may load
    const std::string first = SavedValueText(value);

    Serialization::CXmlDataObject again("Value");
    if (!again.LoadFromText(first.c_str()))
        __builtin_trap(); // what it wrote must read
    again.SetContext(&context);
    TValue reread;
    reread.DeSerialize(again);
    if (reread.GetPluginID() != value.GetPluginID() || reread.GetPluginName() != value.GetPluginName() ||
        reread.GetStoredPath() != value.GetStoredPath() || SavedValueText(reread) != first)
        __builtin_trap();
}

} // namespace Orvel::Fuzzing
