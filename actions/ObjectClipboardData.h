#pragma once

// A model object's value on a clipboard: the provider writes it, the receiver
// reads it back into an object of the same kind. The applicative type picks
// the exchange: "system::text" (a string's value, or a parameter's value as
// its converter writes it, without unit), "system::filepath" (a string's value
// as a one-file list), anything else the object's serialised value in an
// object format named after the applicative type and the object's kind, which
// only an object of a matching kind (and, when the receiver's applicative type
// is not empty, the same applicative type) accepts. The skin's copy and paste
// actions and the drag-and-drop of skin and plug-in host widgets use them.

#include <string>

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/Connect.h"
#include "gui/core/DragDrop.h"

namespace Orvel::Runtime
{
class IDynamicObject;
}

namespace Orvel::AppEngine
{

// What both sides share: the applicative type, the context the object's
// serialisation sees as "ApplicativeContext", and the formats of an object.
class CObjectClipboardExchange
{
public:
    void SetApplicativeType(const char* type) { m_applicativeType = type != nullptr ? type : ""; }
    const std::string& GetApplicativeType() const { return m_applicativeType; }
    void SetContext(const char* context) { m_context = context != nullptr ? context : ""; }
    const std::string& GetContext() const { return m_context; }

    bool HasObject() const { return m_object != nullptr; }
    // The name of the one format the exchange writes or reads for the object.
    const std::string& GetFormatName() const { return m_formatName; }

protected:
    // Keeps the object (not owned; null forgets it) and names its format.
    void ChooseObject(Runtime::IDynamicObject* object);
    Runtime::IDynamicObject* GetObject() const { return m_object; }
    // "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}" and the object's kind identifier:
    // the part of the object format's name after the applicative type.
    const std::string& GetObjectTypePart() const { return m_objectTypePart; }
    // The applicative type as the object clipboard takes it: null when empty.
    const char* GetFormatDataType() const
    {
        return m_applicativeType.empty() ? nullptr : m_applicativeType.c_str();
    }
    Core::IConstValueIterator<const char*>* BuildFormatIterator() const;

private:
    std::string m_context;
    std::string m_applicativeType;
    Runtime::IDynamicObject* m_object = nullptr;
    std::string m_formatName;
    std::string m_objectTypePart;
};

class CObjectDataProvider : public CObjectClipboardExchange,
                            public virtual GUI::IClipboardDataProvider,
                            public virtual Core::IDisconnect
{
public:
    void SetObject(Runtime::IDynamicObject* object) { ChooseObject(object); }

    Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override
    {
        return BuildFormatIterator();
    }
    // Writes the object's value (a null type means the object's format). False
    // without object, for another format, or when the object is not of a kind
    // the exchange carries or does not serialise; a text or file list refused
    // by the clipboard still answers true.
    bool SaveDataForType(GUI::IClipboard& clipboard, const char* type) const override;
    void Disconnect() override { ChooseObject(nullptr); }
};

namespace GUIActions
{

class CObjectDataReceiver : public CObjectClipboardExchange,
                            public virtual GUI::IClipboardDataReceiver,
                            public virtual Core::IDisconnect
{
public:
    void SetObject(Runtime::IDynamicObject* object) { ChooseObject(object); }
    // The model's "alive" parameter (not owned, may be null): held at 0 while
    // a paste reads into the object.
    void SetAliveParameter(DataModel::Objects::ICaptureParam* alive) { m_alive = alive; }

    Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override
    {
        return BuildFormatIterator();
    }
    // Whether the clipboard holds the format (for objects: a matching one);
    // false without object.
    bool CanLoadData(GUI::IClipboard& clipboard) const override;
    // Reads the clipboard into the object inside one edit gesture. Text into a
    // parameter goes through its converter: a value that is not finite is
    // refused, the others are clamped to the parameter's range.
    bool LoadData(GUI::IClipboard& clipboard) override;
    void Disconnect() override { ChooseObject(nullptr); }

private:
    bool LoadText(GUI::IClipboard& clipboard);
    bool LoadFilePath(GUI::IClipboard& clipboard);
    bool LoadObject(GUI::IClipboard& clipboard);

    DataModel::Objects::ICaptureParam* m_alive = nullptr;
};

} // namespace GUIActions

} // namespace Orvel::AppEngine
