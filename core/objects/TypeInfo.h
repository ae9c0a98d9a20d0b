#pragma once

// Identifiers of interfaces and classes: a GUID text in braces and a readable name
// per type. Objects are asked for an interface by its identifier (IDynamicObject),
// and run-time creatable classes are registered and created by the pair (class
// identifier, category identifier) (core/objects/ObjectsFactory.h). Identifiers are
// compared byte for byte, so their letter case is part of them; they are written
// into presets, settings and skins and must never change.
//
// A type's identifier is declared once, next to the type's declaration, at global
// scope (outside every namespace), with its fully qualified name:
//
//     ORVEL_DECLARE_TYPE_INFO(Orvel::Core::IEventProvider, "IEventProvider",
//                             "{BC06277B-720E-490E-A863-C52138618F0B}");
//
// A template type whose arguments contain commas is declared through an alias.
// Asking for the identifier of a type without a declaration does not compile.

#include <type_traits>

namespace Orvel::Runtime
{

// The name and identifier of one type: specialised by ORVEL_DECLARE_TYPE_INFO only.
template <class T>
struct TTypeIdentity;

class IRTTypeInfo
{
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetId() const = 0;
    virtual ~IRTTypeInfo() = default;
};

// One process-wide instance per type, created on first use.
template <class T>
class TTypeInfo final : public IRTTypeInfo
{
    static_assert(std::is_same_v<T, std::remove_cv_t<T>>, "the identifier belongs to the unqualified type");

public:
    using Identity = TTypeIdentity<T>;

    static const TTypeInfo& GetInstance()
    {
        static const TTypeInfo instance;
        return instance;
    }

    const char* GetName() const override { return Identity::kName; }
    const char* GetId() const override { return Identity::kId; }

private:
    TTypeInfo() = default;
};

// The identifier text of T (cv-qualifiers ignored), without going through the instance.
template <class T>
constexpr const char* TypeIdOf()
{
    return TTypeIdentity<std::remove_cv_t<T>>::kId;
}

// Category identifiers: the interfaces that run-time objects are created as.
inline constexpr char kFunctionCategoryId[] = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
inline constexpr char kBinaryFunctionCategoryId[] = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
inline constexpr char kConstantCategoryId[] = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
inline constexpr char kDynamicPropertyValueCategoryId[] = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";
inline constexpr char kAudioPluginPropertyValueCategoryId[] = "{1CB9A905-C305-400d-8779-1D74B17255AB}";
inline constexpr char kDynamicPropertyValueLoaderCategoryId[] = "{B65A11D7-5588-436B-9418-4E0C965068B1}";
inline constexpr char kDynamicPropertyValueSaverCategoryId[] = "{07868611-591A-4A07-8231-FCC096AFD03C}";
// Built-in plug-in factories, registered at run time rather than statically.
inline constexpr char kBuiltInPluginFactoryCategoryId[] = "{E900AD5C-B0A3-480f-A963-328411029EE6}";

} // namespace Orvel::Runtime

#define ORVEL_DECLARE_TYPE_INFO(Type, NameText, IdText)                                                                \
    template <>                                                                                                        \
    struct Orvel::Runtime::TTypeIdentity<Type>                                                                         \
    {                                                                                                                  \
        static constexpr const char* kName = NameText;                                                                 \
        static constexpr const char* kId = IdText;                                                                     \
    }

// core/threads/EventProvider.h stays free of this header, so its interfaces' identifiers live here.
namespace Orvel::Core
{
class IEventProvider;
class IValueChangedEventProvider;
} // namespace Orvel::Core
ORVEL_DECLARE_TYPE_INFO(Orvel::Core::IEventProvider, "IEventProvider", "{BC06277B-720E-490E-A863-C52138618F0B}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Core::IValueChangedEventProvider, "IValueChangedEventProvider",
                        "{DC3A7CEB-F679-4717-9E05-43AA308C0208}");

// core/timers may not include this header either, so the identifier of its
// refresh-time interface lives here too.
namespace Orvel::System
{
class IRefreshTime;
} // namespace Orvel::System
ORVEL_DECLARE_TYPE_INFO(Orvel::System::IRefreshTime, "IRefreshTime", "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}");
