#pragma once

// What differs between the four kinds of thread-safe model values (string,
// curve, surface, custom property): how a value is copied, compared, held in a
// reference-counted item and taken from a description's default. Used by the
// value factories of the plug-in model only.

#include "core/RefCount.h"
#include "datamodel/capture/base/Value.h"
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/description/SurfaceInfo.h"
#include "math/Function.h"
#include "plugin/interfaces/ValueFactoryInterfaces.h"

#include <cstring>

namespace Orvel::Audio::Plugin
{

// The owned text of a reference-counted string item: a new[] array or null.
class CTextHolder
{
public:
    explicit CTextHolder(char* text) : m_text(text) {}
    CTextHolder(const CTextHolder&) = delete;
    CTextHolder& operator=(const CTextHolder&) = delete;
    ~CTextHolder() { delete[] m_text; }

    const char* Get() const { return m_text; }

private:
    char* m_text = nullptr;
};

} // namespace Orvel::Audio::Plugin

namespace Orvel::Core
{

template <>
struct THolderTraits<Audio::Plugin::CTextHolder>
{
    using Source = char*; // adopted

    template <typename T>
    static T Get(const Audio::Plugin::CTextHolder& holder)
    {
        return holder.Get();
    }
};

} // namespace Orvel::Core

namespace Orvel::Audio::Plugin
{

template <typename T>
struct TFactoryKind;

// A new zero-terminated copy (delete[] by the caller); "" for null.
char* DuplicateText(const char* text);

template <>
struct TFactoryKind<const char*>
{
    using Copy = const char*;
    // How the held value is referred to.
    using Pointer = const char*;
    using OutputEquals = DataModel::Objects::StringEquals;

    static Copy Clone(const char* value)
    {
        if (value == nullptr)
            return nullptr;
        const std::size_t length = std::strlen(value);
        char* copy = new char[length + 1];
        std::memcpy(copy, value, length + 1);
        return copy;
    }
    static void Destroy(Copy copy) { delete[] copy; }
    static Pointer ToPointer(const char* value) { return value; }
    static const char* FromPointer(Pointer pointer) { return pointer; }
    // Input objects: a text equals only the same text; null equals only null.
    static bool SameInput(Pointer given, Pointer held)
    {
        return DataModel::Objects::StringEquals()(given, held);
    }
    static Core::IRefCountItem<const char*>* MakeItem(Copy copy)
    {
        return new Core::MTRefCountItem<const char*, CTextHolder>(const_cast<char*>(copy));
    }
    static Pointer ItemPointer(const Core::IRefCountItem<const char*>& item) { return item.GetItem(); }
};

// Curves, surfaces and custom property values: objects held by pointer.
template <typename X, typename Equals>
struct TObjectFactoryKind
{
    using Copy = X*;
    using Pointer = const X*;
    using OutputEquals = Equals;

    static Copy Clone(const X& value) { return value.Clone(); }
    static void Destroy(Copy copy) { delete copy; }
    static Pointer ToPointer(const X& value) { return &value; }
    static const X& FromPointer(Pointer pointer) { return *pointer; }
    static Core::IRefCountItem<const X&>* MakeItem(Copy copy)
    {
        return new Core::MTRefCountItem<const X&, Core::OwnedPtr<X>>(copy);
    }
    static Pointer ItemPointer(const Core::IRefCountItem<const X&>& item) { return &item.GetItem(); }
};

template <>
struct TFactoryKind<const Math::IFunction&>
    : TObjectFactoryKind<Math::IFunction, DataModel::Objects::MathFunctionEquals>
{
    // Input objects: only the very object held is the same value.
    static bool SameInput(Pointer given, Pointer held) { return given == held; }
};

template <>
struct TFactoryKind<const Math::IBinaryFunction&>
    : TObjectFactoryKind<Math::IBinaryFunction, DataModel::Objects::MathBinaryFunctionEquals>
{
    static bool SameInput(Pointer given, Pointer held) { return given == held; }
};

template <>
struct TFactoryKind<const DataModel::Objects::IDynamicPropertyValue&>
    : TObjectFactoryKind<DataModel::Objects::IDynamicPropertyValue,
                         DataModel::Objects::DynamicPropertyValueEquals>
{
    // Input objects: the given value's own comparison with the held one.
    static bool SameInput(Pointer given, Pointer held)
    {
        return given != nullptr && held != nullptr && (given == held || given->Equals(*held));
    }
};

// The value type of a description kind and its default.
template <typename Info>
struct TInfoKind;

template <>
struct TInfoKind<DataModel::Objects::IConstStringInfo>
{
    using Value = const char*;
    static Value GetDefault(const DataModel::Objects::IConstStringInfo& info) { return info.GetDefault(); }
};

template <>
struct TInfoKind<DataModel::Objects::IConstCurveInfo>
{
    using Value = const Math::IFunction&;
    static Value GetDefault(const DataModel::Objects::IConstCurveInfo& info)
    {
        return info.GetDefaultCurve();
    }
};

template <>
struct TInfoKind<DataModel::Objects::IConstSurfaceInfo>
{
    using Value = const Math::IBinaryFunction&;
    static Value GetDefault(const DataModel::Objects::IConstSurfaceInfo& info)
    {
        return info.GetDefaultSurface();
    }
};

template <>
struct TInfoKind<DataModel::Objects::IConstCustomPropertyInfo>
{
    using Value = const DataModel::Objects::IDynamicPropertyValue&;
    static Value GetDefault(const DataModel::Objects::IConstCustomPropertyInfo& info)
    {
        return info.GetDefaultValue();
    }
};

// Copies `source` into `target` and attaches the source's own metadata object,
// not owned, so sub-objects reached through it are the source's.
template <typename CInfo, typename Info>
void CopyDescriptionSharingUserData(CInfo& target, const Info& source)
{
    target.CopyFromKeepingUserData(source);
    target.AttachUserData(const_cast<Runtime::IClonableNamedObjectsFactory*>(source.GetUserData()), false);
}

} // namespace Orvel::Audio::Plugin
