#pragma once

// Capture value wrappers: one value of any object, read through a member
// function of that object (and, for the writable form, written through
// another), presented as a parameter or a string of the data model, with a
// description, a value-changed event and edit gestures. Skins, controls and
// timer proxies can then show and edit plain properties of engine, transport
// and GUI objects like parameters. The wrapper keeps no copy of the value:
// every read calls the getter, every write the setter.
//
// Events: the wrapper notifies the value-changed event it was given (usually
// the owner's own change event) only through the owner; without one it has an
// event of its own, which every SetValue notifies, equal value or not. A
// wrapper over an owner without a change event therefore never notifies by
// itself: mirror it with a parameter timer proxy in polling mode.
//
// Threads: no lock and no state besides its fields; the wrapper calls the
// getter and setter on the calling thread, which must be one on which the
// owner may be called. The owner and the given event and capture objects are
// not owned and must outlive the wrapper.
//
// Instantiation: this header declares the wrappers' operations; their bodies
// are in CaptureValueWrapperBodies.h, which only instantiation units include.
// A folder that publishes wrappers names each instance once in an `extern
// template` declaration (beside the alias that names it, or in the folder's
// instances header) and defines it in its instantiation unit; an instance that
// is used without going through a unit fails to link.

#include "core/base/NumericCast.h"
#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/capture/objects/CaptureObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

namespace Orvel::DataModel
{

// Conversions between the getter's type V (and the setter's type S) and the
// wrapper's value type W: double for parameters, const char* for strings.
// Double to integer truncates toward zero and saturates (NaN gives 0), an
// enumeration to the range of its underlying type, so that a narrow
// enumeration never wraps around; double
// to bool is true for any number other than 0 (NaN gives false); double to
// float rounds to the nearest float, finite numbers beyond its range giving
// its largest value of that sign.
template <typename V, typename W, typename S = V>
struct DefaultGetValueConverter
{
    static W ToValue(V value)
    {
        if constexpr (std::is_same_v<W, double>)
            return static_cast<double>(value);
        else
            return value;
    }

    static S FromValue(W value)
    {
        if constexpr (!std::is_same_v<W, double>)
            return value;
        else if constexpr (std::is_same_v<S, bool>)
            return !std::isnan(value) && value != 0.0;
        else if constexpr (std::is_enum_v<S>)
            return static_cast<S>(Core::SaturatingCast<std::underlying_type_t<S>>(value));
        else if constexpr (std::is_integral_v<S>)
            return Core::SaturatingCast<S>(value);
        else if constexpr (std::is_same_v<S, float>)
        {
            constexpr double kMax = std::numeric_limits<float>::max();
            if (std::isfinite(value) && std::fabs(value) > kMax)
                return static_cast<float>(std::copysign(kMax, value));
            return static_cast<float>(value);
        }
        else
            return static_cast<S>(value);
    }
};

template <typename IConstInfo>
using TWrapperValue = typename TCaptureKind<IConstInfo>::Value;

// The type a writable wrapper writes a value type as: an enumeration as int,
// every other type as itself.
template <typename V>
using TWrapperSetType = std::conditional_t<std::is_enum_v<V>, int, V>;

template <typename Owner, typename IConstInfo, typename CInfo, typename V,
          typename Converter = DefaultGetValueConverter<V, TWrapperValue<IConstInfo>, TWrapperValue<IConstInfo>>>
class TConstCaptureValueWrapper : public virtual TIConstCaptureObject<TWrapperValue<IConstInfo>, IConstInfo>
{
public:
    using W = TWrapperValue<IConstInfo>;

    // The getter is a member function of Owner or of one of its bases. A null
    // event provider or capture object makes the wrapper create its own.
    template <typename C>
        requires std::is_base_of_v<C, Owner>
    TConstCaptureValueWrapper(Owner* owner, V (C::*getter)() const, Core::IEventProvider* valueChangedEvent = nullptr,
                              const Core::IConstCapture* capture = nullptr)
        : TConstCaptureValueWrapper(owner, valueChangedEvent, capture)
    {
        m_getter = [getter](Owner& target) { return (target.*getter)(); };
    }
    template <typename C>
        requires std::is_base_of_v<C, Owner>
    TConstCaptureValueWrapper(Owner* owner, V (C::*getter)(), Core::IEventProvider* valueChangedEvent = nullptr,
                              const Core::IConstCapture* capture = nullptr)
        : TConstCaptureValueWrapper(owner, valueChangedEvent, capture)
    {
        m_getter = [getter](Owner& target) { return (target.*getter)(); };
    }
    TConstCaptureValueWrapper(const TConstCaptureValueWrapper&) = delete;
    TConstCaptureValueWrapper& operator=(const TConstCaptureValueWrapper&) = delete;
    ~TConstCaptureValueWrapper() override;

    // The description is built empty; the creator copies the wanted one in.
    CInfo& GetWritableInfo() { return m_info; }

    Core::IEventProvider& GetValueChangedEvent() const override;
    // The getter's answer, converted; the description's default without owner.
    W GetValue() const override;
    Core::IEventProvider& GetCaptureEvent() const override;
    Core::IEventProvider& GetReleaseEvent() const override;
    bool IsCaptured() const override;
    const IConstInfo& GetInfo() const override;
    const IConstInfo& GetObjectInfo() const override;
    // Parameters: the converter's text, then " " and the unit when there is
    // one; strings: a copy of the value. delete[] by the caller.
    const char* GetValueText() const override;

protected:
    // Any callable getter; an empty one reads the description's default (the
    // sub-structure forms pass one when an accessor is missing).
    TConstCaptureValueWrapper(Owner* owner, std::function<V(Owner&)> getter, Core::IEventProvider* valueChangedEvent,
                              const Core::IConstCapture* capture);

    Owner* GetOwner() const { return m_owner; }
    // The wrapper's own event, or null when one was given.
    Core::CEventProvider* GetOwnEvent() const { return m_ownEvent.get(); }
    // The wrapper's own gesture state, or null when a capture object was given.
    CCapture* GetOwnCapture() const { return m_ownCapture.get(); }

private:
    // Creates the own event and gesture state for those not given.
    TConstCaptureValueWrapper(Owner* owner, Core::IEventProvider* valueChangedEvent,
                              const Core::IConstCapture* capture);

    // The description is declared first so that it is destroyed last, after
    // the own event and then the own gesture state (members go in reverse).
    CInfo m_info;
    Owner* const m_owner;
    std::function<V(Owner&)> m_getter;
    Core::IEventProvider* m_valueChangedEvent = nullptr;
    const Core::IConstCapture* m_capture = nullptr;
    std::unique_ptr<CCapture> m_ownCapture;
    std::unique_ptr<Core::CEventProvider> m_ownEvent;
};

template <typename Owner, typename IConstInfo, typename CInfo, typename V, typename S,
          typename Converter = DefaultGetValueConverter<V, TWrapperValue<IConstInfo>, S>>
class TCaptureValueWrapper : public TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>,
                             public virtual TICaptureObject<TWrapperValue<IConstInfo>, IConstInfo>
{
public:
    using Base = TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, V, Converter>;
    using typename Base::W;

    // Getter and setter are member functions of Owner or of its bases. A null
    // writable capture makes the wrapper use its own gesture state, which exists
    // only when no capture object was given either.
    template <typename Getter, typename C>
        requires std::is_base_of_v<C, Owner>
    TCaptureValueWrapper(Owner* owner, Getter getter, void (C::*setter)(S),
                         Core::IEventProvider* valueChangedEvent = nullptr,
                         const Core::IConstCapture* capture = nullptr, Core::ICapture* writableCapture = nullptr)
        : Base(owner, getter, valueChangedEvent, capture),
          m_setter([setter](Owner& target, S value) { (target.*setter)(value); }),
          m_writableCapture(writableCapture != nullptr ? writableCapture : this->GetOwnCapture())
    {
    }
    // An enumeration written as int (S int) through the owner's setter of the
    // enumeration: the int is limited to the enumeration's underlying range
    // first, so that a narrow enumeration never wraps around.
    template <typename Getter, typename C, typename E>
        requires std::is_base_of_v<C, Owner> && std::is_enum_v<E> && std::is_same_v<S, int>
    TCaptureValueWrapper(Owner* owner, Getter getter, void (C::*setter)(E),
                         Core::IEventProvider* valueChangedEvent = nullptr,
                         const Core::IConstCapture* capture = nullptr, Core::ICapture* writableCapture = nullptr)
        : Base(owner, getter, valueChangedEvent, capture),
          m_setter([setter](Owner& target, int value)
                   { (target.*setter)(static_cast<E>(Core::SaturatingCast<std::underlying_type_t<E>>(value))); }),
          m_writableCapture(writableCapture != nullptr ? writableCapture : this->GetOwnCapture())
    {
    }

    // Calls the setter with the converted value (nothing without owner or
    // setter), then notifies the wrapper's own event when it has one.
    void SetValue(W value) override;
    void SetValueFromText(const char* text) override;
    // Parameters: converts the text through the description's converter (false
    // and no change when it cannot) and sets the number clamped to the
    // description's range. Strings: sets the text.
    bool TrySetValueFromText(const char* text);
    // Forwarded to the writable capture; nothing when there is none (a capture
    // object was given without a writable one).
    void Capture() override;
    void Release() override;

protected:
    // Any callable getter and setter (empty ones read the default and write nothing).
    TCaptureValueWrapper(Owner* owner, std::function<V(Owner&)> getter, std::function<void(Owner&, S)> setter,
                         Core::IEventProvider* valueChangedEvent, Core::ICapture* capture);

private:
    const std::function<void(Owner&, S)> m_setter;
    Core::ICapture* const m_writableCapture;
};

// One field of a structure-valued property (a colour channel, the width of a
// size, the y of a vector) as a parameter. A read takes the whole structure
// from the owner and answers the field; a write reads the whole structure,
// changes the one field and writes the whole structure back, so the other
// fields keep what they held. A missing owner or accessor reads the
// description's default and writes nothing. Events, gestures and texts are
// those of TCaptureValueWrapper.
template <typename Owner, typename IConstInfo, typename CInfo, typename Struct, typename FieldT>
class TConstCaptureValueSubStructWrapper : public TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, FieldT>
{
public:
    using Base = TConstCaptureValueWrapper<Owner, IConstInfo, CInfo, FieldT>;
    using FieldGetter = FieldT (*)(const Struct&);

    // The structure getter is a const or non-const member function of Owner or
    // of one of its bases, returning the structure by value.
    template <typename StructGetter>
        requires std::is_member_function_pointer_v<StructGetter>
    TConstCaptureValueSubStructWrapper(Owner* owner, StructGetter structGetter, FieldGetter fieldGetter,
                                       Core::IEventProvider* valueChangedEvent = nullptr,
                                       const Core::IConstCapture* capture = nullptr)
        : Base(owner, MakeFieldGetter(structGetter, fieldGetter), valueChangedEvent, capture)
    {
    }

    template <typename StructGetter>
        requires std::is_member_function_pointer_v<StructGetter> &&
                 std::is_same_v<std::invoke_result_t<StructGetter, Owner&>, Struct>
    static std::function<FieldT(Owner&)> MakeFieldGetter(StructGetter structGetter, FieldGetter fieldGetter)
    {
        if (structGetter == nullptr || fieldGetter == nullptr)
            return {};
        return [structGetter, fieldGetter](Owner& owner) { return fieldGetter((owner.*structGetter)()); };
    }
};

template <typename Owner, typename IConstInfo, typename CInfo, typename Struct, typename FieldT,
          typename SetT = FieldT>
class TCaptureValueSubStructWrapper : public TCaptureValueWrapper<Owner, IConstInfo, CInfo, FieldT, SetT>
{
public:
    using Base = TCaptureValueWrapper<Owner, IConstInfo, CInfo, FieldT, SetT>;
    using FieldGetter = FieldT (*)(const Struct&);
    using FieldSetter = void (*)(Struct&, SetT);

    template <typename StructGetter, typename D>
        requires std::is_member_function_pointer_v<StructGetter> && std::is_base_of_v<D, Owner>
    TCaptureValueSubStructWrapper(Owner* owner, StructGetter structGetter,
                                  void (D::*structSetter)(const Struct&), FieldGetter fieldGetter,
                                  FieldSetter fieldSetter, Core::IEventProvider* valueChangedEvent = nullptr,
                                  Core::ICapture* capture = nullptr)
        : Base(owner,
               TConstCaptureValueSubStructWrapper<Owner, IConstInfo, CInfo, Struct, FieldT>::MakeFieldGetter(
                   structGetter, fieldGetter),
               MakeFieldSetter(structGetter, structSetter, fieldSetter), valueChangedEvent, capture)
    {
    }

private:
    template <typename StructGetter, typename D>
    static std::function<void(Owner&, SetT)> MakeFieldSetter(StructGetter structGetter,
                                                             void (D::*structSetter)(const Struct&),
                                                             FieldSetter fieldSetter)
    {
        if (structGetter == nullptr || structSetter == nullptr || fieldSetter == nullptr)
            return {};
        return [structGetter, structSetter, fieldSetter](Owner& owner, SetT value)
        {
            Struct whole = (owner.*structGetter)();
            fieldSetter(whole, value);
            (owner.*structSetter)(whole);
        };
    }
};

// The channels of a colour of three bytes (members red, green, blue) as
// numbers from 0 to 1: a byte reads as byte / 255; a write is limited to 0..1
// (NaN gives 0) and stored as the nearest byte.
template <typename Color, std::uint8_t Color::*Channel>
struct TColorChannel
{
    static double Get(const Color& color) { return (color.*Channel) / 255.0; }
    static void Set(Color& color, double value)
    {
        if (std::isnan(value))
            value = 0.0;
        const double scaled = std::clamp(value * 255.0, 0.0, 255.0) + 0.5;
        color.*Channel = static_cast<std::uint8_t>(scaled >= 255.0 ? 255 : static_cast<int>(scaled));
    }
};

// The two ints of a size (width, height) or a vector (x, y).
template <typename Struct, int Struct::*Field>
struct TIntField
{
    static int Get(const Struct& whole) { return whole.*Field; }
    static void Set(Struct& whole, int value) { whole.*Field = value; }
};

// The "paused" parameter of a timer proxy: IsPaused and SetPaused of the proxy,
// with the wrapper's own event and gesture state.
template <typename Proxy>
using TConstPauseParamWrapper = TConstCaptureValueWrapper<Proxy, Objects::IConstParamInfo, Objects::CParamInfo, bool>;
template <typename Proxy>
using TPauseParamWrapper = TCaptureValueWrapper<Proxy, Objects::IConstParamInfo, Objects::CParamInfo, bool, bool>;

} // namespace Orvel::DataModel

namespace Orvel::DataModel::Objects
{
// Plain values of the model shown as parameters.
using CConstDoubleValueParamWrapper = TConstCaptureValueWrapper<Core::TIConstValue<double>, IConstParamInfo, CParamInfo, double>;
using CConstIntValueParamWrapper = TConstCaptureValueWrapper<Core::TIConstValue<int>, IConstParamInfo, CParamInfo, int>;
using CIntValueParamWrapper = TCaptureValueWrapper<Core::TIValue<int>, IConstParamInfo, CParamInfo, int, int>;
} // namespace Orvel::DataModel::Objects

// Compiled once, in CaptureValueWrapper.cpp.
namespace Orvel
{
extern template class DataModel::TCaptureValueWrapper<::Orvel::Core::TIValue<int>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, int, DataModel::DefaultGetValueConverter<int, double, int>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::TIConstValue<double>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, double, DataModel::DefaultGetValueConverter<double, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::TIConstValue<int>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, double>>;
extern template class DataModel::TConstCaptureValueWrapper<::Orvel::Core::TIValue<int>, DataModel::Objects::IConstParamInfo, DataModel::Objects::CParamInfo, int, DataModel::DefaultGetValueConverter<int, double, int>>;
} // namespace Orvel
