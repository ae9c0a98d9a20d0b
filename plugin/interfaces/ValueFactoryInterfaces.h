#pragma once

// Value factories: model objects that never hand out a reference to their live
// value. A reader asks for a copy (CreateValue) and owns it; a writer hands a
// value in and the object keeps a copy of its own. This is what lets several
// threads read and write strings, curves, surfaces and custom properties of a
// plug-in model without one of them being left with a freed object.
//
// Value types T and their copies (TValueCopy<T>::Type, owned by the caller):
//   const char*                     a new char array (delete[]), or null for a null text
//   const Math::IFunction&          a new IFunction (delete)
//   const Math::IBinaryFunction&    a new IBinaryFunction (delete)
//   const IDynamicPropertyValue&    a new IDynamicPropertyValue (delete)

#include "datamodel/capture/base/CaptureInterfaces.h"

namespace Orvel::Core
{

template <typename T>
struct TValueCopy;

template <>
struct TValueCopy<const char*>
{
    using Type = const char*;
};

template <typename X>
struct TValueCopy<const X&>
{
    using Type = X*;
};

template <typename T>
class TIConstValueFactory
{
public:
    // A new copy of the current value, owned by the caller.
    virtual typename TValueCopy<T>::Type CreateValue() const = 0;

    virtual ~TIConstValueFactory() = default;
};

template <typename T>
class TIValueFactory
{
public:
    // Stores a copy of the value; the caller keeps what it passed.
    virtual void SetValue(T value) = 0;

    virtual ~TIValueFactory() = default;
};

} // namespace Orvel::Core

namespace Orvel::DataModel
{

template <typename T>
class TIConstCaptureValueFactory : public virtual Core::IValueChangedEventProvider,
                                   public virtual Core::TIConstValueFactory<T>,
                                   public virtual Core::IConstCapture
{
};

template <typename T, typename Info>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T>
{
public:
    // Both return the object's own copy of its description.
    virtual const Info& GetInfo() const = 0;
    virtual const Info& GetObjectInfo() const = 0;
    // A new zero-terminated text (delete[] by the caller): for strings the
    // current text ("" for a null text), for the other kinds the description's name.
    virtual const char* CreateValueText() const = 0;
};

template <typename T>
class TICaptureValueFactory : public virtual Core::TIValueFactory<T>,
                              public virtual TIConstCaptureValueFactory<T>,
                              public virtual Core::ICapture
{
};

template <typename T, typename Info>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, Info>,
                               public virtual TICaptureValueFactory<T>
{
public:
    // Output strings hand the text to their description as its default text;
    // every other object ignores it.
    virtual void SetValueFromText(const char* text) = 0;
};

} // namespace Orvel::DataModel
