#include "serialization/ObjectClipboard.h"

#include "core/system/Clipboard.h"
#include "core/objects/ObjectsFactory.h"
#include "serialization/DataStream.h"
#include "serialization/XmlDataObject.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace Orvel::Serialization
{

namespace
{

constexpr std::size_t kPrefixLength = sizeof(kObjectClipboardFormatPrefix) - 1;
constexpr const char kSeparator[] = "]-";

// Splits an object format name; false for a name of another program.
bool SplitFormatName(const char* name, std::string& dataType, std::string& suffix)
{
    if (name == nullptr || std::strncmp(name, kObjectClipboardFormatPrefix, kPrefixLength) != 0)
        return false;
    const char* separator = std::strstr(name + kPrefixLength, kSeparator);
    if (separator == nullptr)
        return false;
    dataType.assign(name + kPrefixLength, separator);
    suffix.assign(separator + 2);
    return true;
}

bool SuffixMatches(const std::string& suffix, const char* formatId)
{
    return suffix == formatId || Runtime::IsObjectFactoryRegistered(suffix.c_str(), formatId);
}

// Parses a format's data into `document`; the text stops at the block's end even
// when another program left out the terminating zero.
bool LoadData(System::IClipboard& clipboard, const std::string& format, CXmlDataObject& document)
{
    std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(format.c_str()));
    if (buffer == nullptr)
        return false;
    const char* text = static_cast<const char*>(buffer->GetData());
    const int size = buffer->GetSize();
    if (text == nullptr || size <= 0)
        return false;
    const void* end = std::memchr(text, '\0', static_cast<std::size_t>(size));
    const std::ptrdiff_t length = end != nullptr ? static_cast<const char*>(end) - text : size;
    return document.LoadFromText(text, length);
}

} // namespace

std::string& BuildClipboardFormatName(const char* suffix, const char* dataType, std::string& out)
{
    out = kObjectClipboardFormatPrefix;
    out += dataType != nullptr ? dataType : "";
    out += kSeparator;
    out += suffix != nullptr ? suffix : "";
    return out;
}

bool CObjectClipboard::Clear()
{
    return m_clipboard->Clear();
}

bool CObjectClipboard::CopyObject(const ISerialize& object, const char* formatId, const char* dataType)
{
    return Copy(object, nullptr, formatId, dataType);
}

bool CObjectClipboard::CopyTypedObject(const ITypeSerializable& object, const char* formatId, const char* dataType)
{
    return Copy(object, object.GetTypeId(), formatId, dataType);
}

bool CObjectClipboard::Copy(const ISerialize& object, const char* typeId, const char* formatId,
                            const char* dataType)
{
    std::string format;
    BuildClipboardFormatName(formatId != nullptr ? formatId : typeId, dataType, format);
    CXmlDataObject document("ClipboardData", kValuesAsAttributes);
    document.SetContext(m_context);
    if (typeId != nullptr && !document.WriteString("DataType", typeId))
        return false;
    if (!document.WriteObject("Data", object))
        return false;
    char* text = nullptr;
    document.SaveToText(text);
    std::unique_ptr<char[]> owned(text);
    const std::size_t size = std::strlen(text) + 1;
    if (size > static_cast<std::size_t>(INT32_MAX))
        return false;
    return m_clipboard->SetData(text, static_cast<int>(size), format.c_str());
}

std::string CObjectClipboard::FindFormat(const char* formatId, const char* dataType)
{
    std::unique_ptr<Core::IConstValueIterator<const char*>> formats(m_clipboard->CreateTypesIterator());
    if (formats == nullptr)
        return {};
    std::string type, suffix;
    for (formats->First(); !formats->IsEnd(); formats->Next())
    {
        if (!SplitFormatName(formats->GetCurrent(), type, suffix))
            continue;
        if (dataType != nullptr && type != dataType)
            continue;
        if (formatId == nullptr || SuffixMatches(suffix, formatId))
            return formats->GetCurrent();
    }
    return {};
}

std::string CObjectClipboard::ReadDataType(const std::string& format)
{
    CXmlDataObject document("Root", kValuesAsAttributes);
    document.SetContext(m_context);
    char* text = nullptr;
    if (!LoadData(*m_clipboard, format, document) || !document.ReadString("DataType", text))
        return {};
    std::unique_ptr<char[]> owned(text);
    return text;
}

bool CObjectClipboard::CanPaste(const char* formatId, const char* dataType)
{
    return !FindFormat(formatId, dataType).empty();
}

bool CObjectClipboard::CanCreatePastedObject(const char* categoryId, const char* dataType)
{
    if (categoryId == nullptr)
        return false;
    std::unique_ptr<Core::IConstValueIterator<const char*>> formats(m_clipboard->CreateTypesIterator());
    if (formats == nullptr)
        return false;
    std::string type, suffix;
    for (formats->First(); !formats->IsEnd(); formats->Next())
    {
        if (!SplitFormatName(formats->GetCurrent(), type, suffix))
            continue;
        if (dataType != nullptr && type != dataType)
            continue;
        if (Runtime::IsObjectFactoryRegistered(suffix.c_str(), categoryId))
            return true;
        if (suffix == categoryId)
        {
            // The suffix names the category itself: only the data tells the class.
            const std::string classId = ReadDataType(formats->GetCurrent());
            return !classId.empty() && Runtime::IsObjectFactoryRegistered(classId.c_str(), categoryId);
        }
    }
    return false;
}

bool CObjectClipboard::PasteObject(IDeSerialize& object, const char* formatId, const char* dataType)
{
    const std::string format = FindFormat(formatId, dataType);
    if (format.empty())
        return false;
    CXmlDataObject document("Root", kValuesAsAttributes);
    document.SetContext(m_context);
    return LoadData(*m_clipboard, format, document) && document.ReadObject("Data", object);
}

void* CObjectClipboard::CreatePastedObject(const char* categoryId, const char* dataType)
{
    if (categoryId == nullptr)
        return nullptr;
    const std::string format = FindFormat(categoryId, dataType);
    if (format.empty())
        return nullptr;
    const std::string classId = ReadDataType(format);
    return classId.empty() ? nullptr : Runtime::CreateRuntimeObject(classId.c_str(), categoryId);
}

} // namespace Orvel::Serialization
