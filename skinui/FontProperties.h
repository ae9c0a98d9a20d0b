/*
 * Publishes a drawing object's font to the skin model through one adapter shared by up to four
 * model objects. The adapter stores no font: a getter asks the owner afresh, and a setter clones
 * the current font, alters one property and hands the clone back. The publishing function makes
 * the adapter when it meets the first required identifier, gives it to the model, and binds each
 * model object to a getter and setter pair. Descriptions are filled from the current font and the
 * element's attributes before an object is added.
 */
#pragma once

// The font of a drawing object as four model objects under its element's id:
// "<id>.font_size", ".font_style", ".font_weight" (parameters) and
// ".font_face" (a string), each made only when the skin refers to it. Reads
// answer the owner's current font; a write gives the owner a changed copy of
// it, so the drawing changes at once. Sizes are in skin pixels: the owner's
// font height divided by the scale of the element.
//
// The owner T offers `GetFont()`, answering a font reference or a pointer (null:
// no font of its own yet, the system default font is read), and
// `void SetFont(const Graphics::IFont&)`.

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/description/StringInfo.h"
#include "graphics/Font.h"
#include "graphics/FontManager.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

// Keeps a reference to the owner, so the owner must outlive the adapter and the model objects
// bound to it.
template <class T>
class FontWrapper
{
public:
    FontWrapper(T& owner, double scale) : m_owner(owner), m_scale(scale) {}

    const char* GetFace() const { return Font().GetDescription().GetFaceName(); }
    void SetFace(const char* face)
    {
        Change([face](Graphics::IFontDescription& d) { d.SetFaceName(face != nullptr ? face : ""); });
    }
    double GetSize() const
    {
        // Rounds to whole skin pixels: at scale 1.5 a height of 20 gives 13.33 and reads as 13. A
        // zero scale would divide by zero, so the height is then returned unscaled.
        const int height = Font().GetDescription().GetHeight();
        return m_scale != 0.0 ? std::round(height / m_scale) : height;
    }
    void SetSize(double size)
    {
        const double scale = m_scale;
        // The font height is an integer, so the product is rounded: size 13 at scale 1.5 is 19.5
        // and is stored as 20. The height unit is passed back unchanged.
        Change([size, scale](Graphics::IFontDescription& d)
               { d.SetHeight(static_cast<int>(std::lround(size * scale)), d.GetHeightUnit()); });
    }
    int GetStyle() const { return Font().GetDescription().IsItalic() ? 1 : 0; }
    void SetStyle(int style)
    {
        Change([style](Graphics::IFontDescription& d) { d.SetItalic(style != 0); });
    }
    // Reduces the weight to two states: 700 and above read as 1, while 600 reads as 0. Writing is
    // equally coarse, so setting 1 on a font of weight 900 makes it 700.
    int GetWeight() const { return Font().GetDescription().GetWeight() > 699 ? 1 : 0; }
    void SetWeight(int weight)
    {
        Change([weight](Graphics::IFontDescription& d) { d.SetWeight(weight != 0 ? 700 : 400); });
    }

private:
    const Graphics::IFont& Font() const
    {
        // Decided at compile time from the owner's return type, so the null test is compiled only
        // for owners that answer a pointer.
        if constexpr (std::is_pointer_v<decltype(m_owner.GetFont())>)
        {
            const Graphics::IFont* font = m_owner.GetFont();
            return font != nullptr ? *font : Graphics::GetDefaultSystemFont();
        }
        else
            return m_owner.GetFont();
    }

    template <class F>
    void Change(F change)
    {
        // Works on a clone because Font() is const and may be the system default. An owner without
        // a font thus gets a copy of the default with one property changed. The clone dies when
        // this method returns, so SetFont must take what it needs and not keep the address.
        std::unique_ptr<Graphics::IFont> copy(Font().Clone());
        change(copy->GetDescription());
        m_owner.SetFont(*copy);
    }

    T& m_owner;
    const double m_scale;
};

// True when every published object was described and added; true at once
// without an identifier.
template <class T>
bool PublishFontProperties(CSkinModelFactory& factory, double scale, const char* id,
                           const Core::IConstNamedAttributes& attributes, T& owner)
{
    namespace Obj = DataModel::Objects;
    if (id == nullptr || id[0] == '\0')
        return true;
    using CWrapper = FontWrapper<T>;
    using CSize = DataModel::TCaptureValueWrapper<CWrapper, Obj::IConstParamInfo, Obj::CParamInfo, double, double,
                                                  DataModel::DefaultGetValueConverter<double, double, double>>;
    using CChoice = DataModel::TCaptureValueWrapper<CWrapper, Obj::IConstParamInfo, Obj::CParamInfo, int, int,
                                                    DataModel::DefaultGetValueConverter<int, double, int>>;
    using CFace =
        DataModel::TCaptureValueWrapper<CWrapper, Obj::IConstStringInfo, Obj::CStringInfo, const char*,
                                        const char*,
                                        DataModel::DefaultGetValueConverter<const char*, const char*, const char*>>;
    const std::string base(id);
    const std::string sizeId = base + ".font_size", styleId = base + ".font_style",
                      weightId = base + ".font_weight", faceId = base + ".font_face";
    // Stays null until adapter() first runs. Each block below calls adapter() while building its
    // info, before it passes the pointer to a new model object; that order must be kept.
    CWrapper* wrapper = nullptr;
    auto adapter = [&]
    {
        if (wrapper == nullptr)
        {
            wrapper = new CWrapper(owner, scale);
            AdoptOwned(factory.GetModel(), wrapper);
        }
        return wrapper;
    };
    ISkinModel& model = factory.GetModel();
    bool result = true;
    if (factory.IsRequired(sizeId.c_str()))
    {
        Obj::CParamInfo info(2, 0.0, 1638.0, adapter()->GetSize(), "Font Size", nullptr, nullptr,
                             new Obj::CParamValueToText("%.0f", false, "{value}"));
        const bool described = factory.ReadRangeAttributes(info, attributes, "font_size");
        auto* object = new CSize(wrapper, &CWrapper::GetSize, &CWrapper::SetSize);
        object->GetWritableInfo().CopyFrom(info);
        // AddObject stands first in the condition so that the object is added even when its
        // attributes failed to read. The old result stands last, so an earlier failure is kept
        // without skipping later objects.
        result = model.AddObject(sizeId.c_str(), static_cast<Obj::ICaptureParam*>(object),
                                 &factory.GetRequiredObjects(), 1) &&
                 described && result;
    }
    struct SChoice
    {
        // Refers to the identifier strings above, which outlive the array.
        const std::string& name;
        const char* label;
        const char* texts;
        const char* prefix;
        int (CWrapper::*get)() const;
        void (CWrapper::*set)(int);
    };
    // The texts follow the getters' values: 0 is Normal, 1 is Italic or Bold.
    const SChoice choices[] = {
        {styleId, "Font Style", "Normal;Italic", "font_style", &CWrapper::GetStyle, &CWrapper::SetStyle},
        {weightId, "Font Weight", "Normal;Bold", "font_weight", &CWrapper::GetWeight, &CWrapper::SetWeight}};
    for (const SChoice& choice : choices)
    {
        if (!factory.IsRequired(choice.name.c_str()))
            continue;
        Obj::CParamInfo info(1, 0.0, 1.0, (adapter()->*choice.get)(), choice.label, nullptr, nullptr,
                             new Obj::CEnumToText(choice.texts, 0, false));
        const bool described = factory.ReadRangeAttributes(info, attributes, choice.prefix);
        auto* object = new CChoice(wrapper, choice.get, choice.set);
        object->GetWritableInfo().CopyFrom(info);
        result = model.AddObject(choice.name.c_str(), static_cast<Obj::ICaptureParam*>(object),
                                 &factory.GetRequiredObjects(), 1) &&
                 described && result;
    }
    if (factory.IsRequired(faceId.c_str()))
    {
        Obj::CStringInfo info("Font Name", nullptr, adapter()->GetFace());
        // A face name has no range, so the general object attributes are read here instead of the
        // range attributes.
        const bool described = factory.ReadObjectInfoAttributesBelow(info, attributes, "font_face");
        auto* object = new CFace(wrapper, &CWrapper::GetFace, &CWrapper::SetFace);
        object->GetWritableInfo().CopyFrom(info);
        result = model.AddObject(faceId.c_str(), static_cast<Obj::ICaptureString*>(object),
                                 &factory.GetRequiredObjects(), 1) &&
                 described && result;
    }
    return result;
}

} // namespace Orvel::AppEngine
