#pragma once

// Serialisable objects copied to a clipboard as XML text and pasted back. Each
// copied object sits in a format of its own whose name says what it is:
// "_ZentrikAudio_-[" + data type + "]-" + format identifier (or the object's type
// id), so that a paste target can test for a compatible object without reading
// the data. The data is the zero-terminated text of
// <ClipboardData DataType="type id"><Data .../></ClipboardData>.
// Data from another program is untrusted: anything that does not parse, lacks
// "Data" or "DataType", or is cut short makes paste and creation fail and leaves
// the target as it was. GUI thread only, like the clipboard under it.

#include <string>

namespace Orvel::Core
{
class IConstNamedAttributes;
}

namespace Orvel::System
{
class IClipboard;
}

namespace Orvel::Serialization
{

class ISerialize;
class IDeSerialize;
class ITypeSerializable;

// The prefix every object format name starts with.
constexpr const char kObjectClipboardFormatPrefix[] = "_ZentrikAudio_-[";

// Writes into `out` the format name of an object copied with that suffix and
// data type (null for either reads as "") and returns `out`.
std::string& BuildClipboardFormatName(const char* suffix, const char* dataType, std::string& out);

class IObjectClipboard
{
public:
    // Empties the clipboard; callers clear before copying a new set of objects.
    virtual bool Clear() = 0;
    // Adds the object under its format; the other formats stay.
    virtual bool CopyObject(const ISerialize& object, const char* formatId, const char* dataType) = 0;
    // The same, with "DataType" written so that a paste can re-create the class; the
    // suffix is the type id when formatId is null.
    virtual bool CopyTypedObject(const ITypeSerializable& object, const char* formatId, const char* dataType) = 0;
    // Whether an object format matches: its data type equals `dataType` when given,
    // and its suffix equals `formatId` or names a class registered under the
    // category `formatId` when that is given. The data is not read.
    virtual bool CanPaste(const char* formatId, const char* dataType) = 0;
    virtual bool CanCreatePastedObject(const char* categoryId, const char* dataType) = 0;
    // Reads the first matching object into `object`; false (object untouched unless
    // its own DeSerialize changed it) when there is none or its data is unusable.
    virtual bool PasteObject(IDeSerialize& object, const char* formatId, const char* dataType) = 0;
    // A new, unfilled object of the copied class made by the registry under the
    // category (the caller owns it and fills it with PasteObject); null when none.
    virtual void* CreatePastedObject(const char* categoryId, const char* dataType) = 0;
    virtual ~IObjectClipboard() = default;
};

class CObjectClipboard : public IObjectClipboard
{
public:
    // The clipboard is not owned and must outlive this object.
    explicit CObjectClipboard(System::IClipboard* clipboard) : m_clipboard(clipboard) {}

    // Named attributes handed to every data object written or read (not owned).
    void SetContext(const Core::IConstNamedAttributes* context) { m_context = context; }

    bool Clear() override;
    bool CopyObject(const ISerialize& object, const char* formatId, const char* dataType) override;
    bool CopyTypedObject(const ITypeSerializable& object, const char* formatId, const char* dataType) override;
    bool CanPaste(const char* formatId, const char* dataType) override;
    bool CanCreatePastedObject(const char* categoryId, const char* dataType) override;
    bool PasteObject(IDeSerialize& object, const char* formatId, const char* dataType) override;
    void* CreatePastedObject(const char* categoryId, const char* dataType) override;

private:
    bool Copy(const ISerialize& object, const char* typeId, const char* formatId, const char* dataType);
    // The name of the first format passing the data type and (when formatId is
    // given) the suffix test; empty when none.
    std::string FindFormat(const char* formatId, const char* dataType);
    // The "DataType" string of a format's data; empty when unreadable.
    std::string ReadDataType(const std::string& format);

    System::IClipboard* m_clipboard;
    const Core::IConstNamedAttributes* m_context = nullptr;
};

} // namespace Orvel::Serialization
