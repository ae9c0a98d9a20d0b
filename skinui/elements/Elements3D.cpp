// The begin handlers of the 3-D elements: the OpenGL view with its scene root
// and viewpoint objects, and the objects placed in its scene (colour surfaces,
// grids, XY curves and script-drawn objects), each added after its previous
// sibling so that the scene keeps document order.

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "core/objects/MessageLog.h"
#include "core/base/NumericCast.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/description/StringInfo.h"
#include "gui/opengl/3DColorSurface.h"
#include "gui/opengl/3DGLScriptObject.h"
#include "gui/opengl/3DGrid.h"
#include "gui/opengl/3DXYZCurves.h"
#include "gui/opengl/GUI3DObjectViewer.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/AppScriptEngine.h"
#include "skin/model/SkinModel.h"
#include "skinui/elements/ModelConnections.h"
#include "skinui/common/PlotObjects.h"
#include "skinui/common/SkinUI.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/common/SkinUIVocabularies.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

namespace Obj = DataModel::Objects;
namespace GL = GUI::OpenGL;
namespace Objects3D = DataModel::GUIWidgets;

using CViewerTextWrapper = DataModel::TConstCaptureValueWrapper<GL::CGUI3DObjectViewer, Obj::IConstStringInfo,
                                                                Obj::CStringInfo, const char*>;

// The skin parser and the drawing code have separate colour types, so the fallback is converted to
// the skin's type for the lookup and the outcome is converted back, component by component.
Graphics::CColor Color3DAttribute(const Core::IConstNamedAttributes& attributes, const char* name,
                                  const Graphics::CColor& fallback)
{
    Skin::CColor colour;
    Skin::GetColorAttribute(colour, attributes, name,
                            Skin::CColor{fallback.red, fallback.green, fallback.blue});
    return Graphics::CColor{colour.red, colour.green, colour.blue};
}

// One published number of the view or of a 3-D object. Writes through the
// object are limited to its described range (NaN is ignored by the viewer).
struct S3DValueObject
{
    // Serves twice: it is the sub-identifier under which the object is published and the prefix of
    // the attributes that describe it, such as "transform.tx.min".
    const char* name;
    int type; // 0 boolean, 1 integer, 2 continuous
    double min;
    double max;
    // A ';'-separated list whose first entry stands for firstTextValue and the rest for the
    // numbers after it: "wireframe;solid" with 1 makes 1 wireframe and 2 solid.
    const char* valueTexts; // null: none
    int firstTextValue;
    bool ranged; // reads "<name>.min", ".max" and ".default" too
    // Also called once while the object is being published, to fill its description, so the
    // attribute must already have been applied to the widget by then.
    std::function<double()> get;
    std::function<void(double)> set;
    Core::IEventProvider* changed = nullptr; // null: the wrapper's own, fired after its writes
    DataModel::CCapture* capture = nullptr;  // null: the wrapper's own gestures
};

} // namespace

// Publishes each referenced object; `added` receives each identifier made.
static bool Publish3DValueObjects(CSkinModelFactory& factory, const Core::IConstNamedAttributes& attributes,
                                  const std::function<std::string(const char*)>& referencedSubId,
                                  std::initializer_list<S3DValueObject> objects,
                                  const std::function<void(const std::string&)>& added = {})
{
    // A failing object does not stop the loop; the remaining ones are still published and the
    // failure only shows in the result.
    bool result = true;
    for (const S3DValueObject& object : objects)
    {
        // An empty identifier means that the object is not wanted; it is passed over without
        // counting as a failure.
        const std::string subId = referencedSubId(object.name);
        if (subId.empty())
            continue;
        // This local description is the working copy: it starts with the built-in range and the
        // widget's present value, is then adjusted from the attributes, and is finally copied into
        // the parameter.
        Obj::CParamInfo info(object.type, object.min, object.max, object.get(), subId.c_str(), nullptr,
                             nullptr,
                             object.valueTexts != nullptr
                                 ? new Obj::CEnumToText(object.valueTexts, object.firstTextValue, false)
                                 : nullptr);
        // The read stands to the left of && so that it still runs after an earlier object has
        // failed. The same order is used for the results throughout these handlers.
        result = (object.ranged ? factory.ReadRangeAttributes(info, attributes, object.name)
                                : factory.ReadObjectInfoAttributesBelow(info, attributes, object.name)) &&
                 result;
        // The bounds are sorted because std::clamp requires low <= high, while a description may
        // hold them reversed. A range from 5 to -5 gives low -5 and high 5, so a write of 8 is
        // stored as 5.
        const double low = std::min(info.GetMin(), info.GetMax());
        const double high = std::max(info.GetMin(), info.GetMax());
        // Everything is captured by value: the parameter keeps this function after the loop's
        // description and the caller's initializer list are gone. Comparisons with NaN are false,
        // so std::clamp would let it through; hence the separate test.
        auto set = [set = object.set, low, high](double value)
        {
            if (!std::isnan(value))
                set(std::clamp(value, low, high));
        };
        // The one capture is passed for both capture arguments; for objects that leave it and the
        // event null, the wrapper supplies its own.
        auto* param = new CPlotValueParam(object.get, set, object.changed, object.capture, object.capture);
        // Must follow the attribute reads and precede AddObject, so that the model receives the
        // object with its final name, range and texts.
        param->GetWritableInfo().CopyFrom(info);
        const bool made = factory.GetModel().AddObject(subId.c_str(), static_cast<Obj::ICaptureParam*>(param),
                                                       &factory.GetRequiredObjects(), 1);
        // The callback runs only for objects the model accepted. The test for an empty function is
        // needed because the parameter is optional and calling an empty std::function throws.
        if (made && added)
            added(subId);
        result = made && result;
    }
    return result;
}

// Shared by the four kinds of scene object. The attributes are applied first and the objects
// published afterwards, because publishing reads the current opacity and visibility back through
// the getters. The position is set from the attributes only and has no published object.
bool CSkinUIElementsHandler::Apply3DObjectAttributes(GL::I3DObject& object,
                                                     const Core::IConstNamedAttributes& attributes)
{
    object.SetOpacity(static_cast<float>(Skin::GetDoubleValue(attributes, "opacity", 1.0)));
    object.SetVisible(!Skin::IsValueFalse(attributes, "visible"));
    object.SetPosition(Skin::GetFloatValue(attributes, "x_position", 0.0f),
                       Skin::GetFloatValue(attributes, "y_position", 0.0f),
                       Skin::GetFloatValue(attributes, "z_position", 0.0f));
    // The lambdas below are kept by the published objects and outlive this call, so they hold the
    // object's address by value. The 3-D object has to stay alive for as long as they can be
    // called.
    GL::I3DObject* target = &object;
    return Publish3DValueObjects(
        m_modelFactory, attributes, [&](const char* name) { return ReferencedSubId(attributes, name); },
        {{"opacity", 2, 0.0, 1.0, nullptr, 0, false, [target] { return double(target->GetOpacity()); },
          [target](double v) { target->SetOpacity(static_cast<float>(v)); }},
         {"visible", 0, 0.0, 1.0, "false;true", 0, false,
          [target] { return target->IsVisible() ? 1.0 : 0.0; },
          [target](double v) { target->SetVisible(v >= 0.5); }}});
}

// Called first by each scene object's handler, before anything is allocated or pushed, so a
// refusal leaves nothing to undo.
bool CSkinUIElementsHandler::Require3DContainer()
{
    if (GetCurrent3DContainer() != nullptr)
        return true;
    Log(0, "Cannot create 3D Object outside of a 3D Viewer");
    return false;
}

// Requires a current container, which Require3DContainer has checked. The handlers go on using
// their raw pointer after this call and do not delete it.
void CSkinUIElementsHandler::Add3DObject(GL::I3DObject* object)
{
    // The parent and the previous sibling are used before the push, which makes the new object the
    // current level. The sibling is then cleared, because nothing has yet been placed at that new
    // level.
    GetCurrent3DContainer()->AddChildAfter(object, m_previous3DSibling);
    Push3DObject(object);
    m_previous3DSibling = nullptr;
}

// Builds the view from the inside out: scene root, viewer, viewpoint, published objects, and last
// the insertion as a native widget. Apart from the nested case, a failure along the way is only
// carried in the result and the viewer is still inserted.
bool CSkinUIElementsHandler::BeginView3D(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    if (GetCurrent3DContainer() != nullptr)
    {
        // Only the text style level was pushed: the element's depth record keeps its
        // end from popping the enclosing view's scene.
        Log(0, "Cannot instantiate a 3D viewer within another");
        return false;
    }
    // The root is the container that the elements inside the view are added to; pushing it is what
    // makes Require3DContainer succeed for them.
    auto* root = new GL::C3DCompositeObject;
    Push3DObject(root);
    // Clears a sibling left from elsewhere, so that the first object of this scene is not placed
    // after one that belongs to another parent.
    m_previous3DSibling = nullptr;
    auto* viewer = new GL::CGUI3DObjectViewer(root);

    viewer->SetScaleX(Skin::GetFloatValue(attributes, "x_ratio", 1.0f));
    viewer->SetScaleY(Skin::GetFloatValue(attributes, "y_ratio", 1.0f));
    viewer->SetScaleZ(Skin::GetFloatValue(attributes, "z_ratio", 1.0f));
    // The default depth of -2 moves the scene away from the eye along the negative z axis and lies
    // inside the -20 to 0 range offered for "transform.tz" below.
    const float translation[3] = {Skin::GetFloatValue(attributes, "transform.tx", 0.0f),
                                  Skin::GetFloatValue(attributes, "transform.ty", 0.0f),
                                  Skin::GetFloatValue(attributes, "transform.tz", -2.0f)};
    const float rotation[3] = {Skin::GetFloatValue(attributes, "transform.rx", 0.0f),
                               Skin::GetFloatValue(attributes, "transform.ry", 0.0f),
                               Skin::GetFloatValue(attributes, "transform.rz", 0.0f)};
    // The skin's viewpoint is also where a double click brings the view back.
    viewer->SetDefaultTranslationX(translation[0]);
    viewer->SetDefaultTranslationY(translation[1]);
    viewer->SetDefaultTranslationZ(translation[2]);
    viewer->SetDefaultRotationX(rotation[0]);
    viewer->SetDefaultRotationY(rotation[1]);
    viewer->SetDefaultRotationZ(rotation[2]);
    // Makes the defaults just set the current viewpoint. It has to come after all six setters and
    // before the transform objects are published, since those take their initial values from the
    // current rotation and translation.
    viewer->ResetViewpoint();

    bool result = ApplyWidgetSize(*viewer, attributes);
    // Takes effect only through the callback below, so it changes nothing for a view without an
    // "id".
    const bool persistent = Skin::GetBoolAttribute(attributes, "persistent_viewpoint");
    const char* id = attributes.GetValue("id");
    // The ratio, transform and text objects are made only for a view with a non-empty identifier;
    // without one, the attributes still shape the view but nothing is published.
    if (id != nullptr && id[0] != '\0')
    {
        auto subId = [&](const char* name) { return ReferencedSubId(attributes, name); };
        result =
            Publish3DValueObjects(
                m_modelFactory, attributes, subId,
                {{"x_ratio", 2, 0.0, 1.0, nullptr, 0, false, [viewer] { return double(viewer->GetScaleX()); },
                  [viewer](double v) { viewer->SetScaleX(static_cast<float>(v)); }},
                 {"y_ratio", 2, 0.0, 1.0, nullptr, 0, false, [viewer] { return double(viewer->GetScaleY()); },
                  [viewer](double v) { viewer->SetScaleY(static_cast<float>(v)); }},
                 {"z_ratio", 2, 0.0, 1.0, nullptr, 0, false, [viewer] { return double(viewer->GetScaleZ()); },
                  [viewer](double v) { viewer->SetScaleZ(static_cast<float>(v)); }}}) &&
            result;

        // Turning or zooming the view with the mouse is a gesture of the skin and a
        // user edit of the transform objects.
        m_skinUI.AddCaptureSource(viewer->GetCapture());
        // All six transform objects share the viewer's capture, so a mouse drag that changes
        // several of them is one gesture. The ratio objects above pass none and use their own.
        DataModel::CCapture* capture = &viewer->GetCapture();
        // The model's own objects were stored when its section ended: the
        // viewpoint joins the persistent objects directly.
        bool registeredAll = true;
        // Holds references to locals, which is sound because Publish3DValueObjects calls it only
        // while it runs and does not keep it.
        auto registered = [&](const std::string& made)
        {
            if (persistent)
                registeredAll =
                    m_modelFactory.GetModel().AddPersistentObject(made.c_str(), nullptr) && registeredAll;
        };
        // The viewer's change events are passed because the mouse alters these values without a
        // write through the objects. Rotations are clamped and not wrapped: writing 200 gives 180,
        // not -160. The flag registeredAll is tested after the call on purpose, since the callback
        // changes it during the call.
        result =
            Publish3DValueObjects(m_modelFactory, attributes, subId,
                                  {{"transform.rx", 2, -180.0, 180.0, nullptr, 0, false,
                                    [viewer] { return double(viewer->GetRotationX()); },
                                    [viewer](double v) { viewer->SetRotationX(static_cast<float>(v)); },
                                    &viewer->GetRotationXChangedEvent(), capture},
                                   {"transform.ry", 2, -180.0, 180.0, nullptr, 0, false,
                                    [viewer] { return double(viewer->GetRotationY()); },
                                    [viewer](double v) { viewer->SetRotationY(static_cast<float>(v)); },
                                    &viewer->GetRotationYChangedEvent(), capture},
                                   {"transform.rz", 2, -180.0, 180.0, nullptr, 0, false,
                                    [viewer] { return double(viewer->GetRotationZ()); },
                                    [viewer](double v) { viewer->SetRotationZ(static_cast<float>(v)); },
                                    &viewer->GetRotationZChangedEvent(), capture},
                                   {"transform.tx", 2, -10.0, 10.0, nullptr, 0, true,
                                    [viewer] { return double(viewer->GetTranslationX()); },
                                    [viewer](double v) { viewer->SetTranslationX(static_cast<float>(v)); },
                                    &viewer->GetTranslationXChangedEvent(), capture},
                                   {"transform.ty", 2, -10.0, 10.0, nullptr, 0, true,
                                    [viewer] { return double(viewer->GetTranslationY()); },
                                    [viewer](double v) { viewer->SetTranslationY(static_cast<float>(v)); },
                                    &viewer->GetTranslationYChangedEvent(), capture},
                                   {"transform.tz", 2, -20.0, 0.0, nullptr, 0, true,
                                    [viewer] { return double(viewer->GetTranslationZ()); },
                                    [viewer](double v) { viewer->SetTranslationZ(static_cast<float>(v)); },
                                    &viewer->GetTranslationZChangedEvent(), capture}},
                                  registered) &&
            registeredAll && result;

        using TextGetter = const char* (GL::COpenGLWidgetBase::*)() const;
        // Pairs each sub-identifier with the getter that supplies its text; a further driver text
        // needs only another row.
        const struct
        {
            const char* name;
            TextGetter get;
        } texts[] = {{"vendor", &GL::COpenGLWidgetBase::GetVendorText},
                     {"renderer", &GL::COpenGLWidgetBase::GetRendererText},
                     {"version", &GL::COpenGLWidgetBase::GetVersionText}};
        for (const auto& text : texts)
        {
            const std::string textId = subId(text.name);
            if (textId.empty())
                continue;
            // The wrapper is given the viewer and the getter instead of a finished string, because
            // OpenGL can report its vendor, renderer and version only while a context is current.
            auto* object = new CViewerTextWrapper(viewer, text.get);
            object->GetWritableInfo().SetName(textId.c_str());
            result = m_modelFactory.GetModel().AddObject(textId.c_str(),
                                                         static_cast<Obj::IConstCaptureString*>(object),
                                                         &m_modelFactory.GetRequiredObjects(), 1) &&
                     result;
        }
    }
    result = ApplyNativeWidgetAttributes(*viewer, attributes, true) && result;
    // The insertion is the left operand, so it happens even if an attribute or a published object
    // has failed.
    return AddNativeWidget(viewer, attributes, true, true, true, true, true) && result;
}

// The surface joins the scene before its attributes are read, so a bad attribute makes the result
// false but leaves the surface in place.
bool CSkinUIElementsHandler::BeginColorSurface3D(const Core::IConstNamedAttributes& attributes)
{
    if (!Require3DContainer())
        return false;
    auto* surface = new Objects3D::C3DColorSurface();
    Add3DObject(surface);
    bool result = Apply3DObjectAttributes(*surface, attributes);
    // A reference into the surface, not a separate object: the connection to "surface_id" and the
    // three axis settings all act on the surface itself.
    DataModel::Controls::CSurfaceViewer& binding = surface->GetSurfaceViewer();
    ConnectToModelObject("surface_id", binding, attributes);
    result = ApplyXYZViewerAttributes(binding.GetXConfig(), binding.GetYConfig(), binding.GetZConfig(),
                                      attributes, nullptr) &&
             result;
    // Without attributes the colour scale runs from black at the low end to white at the high end.
    surface->SetLowColor(Color3DAttribute(attributes, "low_color", Graphics::CColor{0, 0, 0}));
    surface->SetHighColor(Color3DAttribute(attributes, "high_color", Graphics::CColor{255, 255, 255}));
    surface->SetDrawStyle(static_cast<Objects3D::E3DDrawStyle>(GetDrawStyle(attributes, nullptr)));
    // The object offers the two drawn styles only; points come from the attribute alone.
    return Publish3DValueObjects(m_modelFactory, attributes,
                                 [&](const char* name) { return ReferencedSubId(attributes, name); },
                                 {{"draw_style", 1, 1.0, 2.0, "wireframe;solid", 1, false,
                                   [surface] { return double(surface->GetDrawStyle()); },
                                   [surface](double v) {
                                       // The value arrives already limited and free of NaN, so
                                       // rounding is well defined: 1.4 becomes 1 and selects
                                       // wireframe, 1.5 becomes 2 and selects solid.
                                       surface->SetDrawStyle(std::lround(v) <= 1 ? Objects3D::e3DDrawWireframe
                                                                                 : Objects3D::e3DDrawSolid);
                                   }}}) &&
           result;
}

bool CSkinUIElementsHandler::BeginGrid3D(const Core::IConstNamedAttributes& attributes)
{
    if (!Require3DContainer())
        return false;
    // Starts with no axis descriptions; the loop below binds them one at a time.
    auto* grid = new Objects3D::C3DGrid(nullptr, nullptr, nullptr);
    Add3DObject(grid);
    bool result = Apply3DObjectAttributes(*grid, attributes);
    const char* prefixes[3] = {"x_", "y_", "z_"};
    // The position in prefixes is also the axis index in the grid, so both have to keep the order
    // x, y, z.
    for (int axis = 0; axis < 3; ++axis)
    {
        result = ApplyParamViewerAttributes(grid->GetAxisConfig(axis), attributes, prefixes[axis]) && result;
        // Unlike the 2-D grid, a 3-D grid needs all three axes: a missing one is reported.
        BindParamInfo(grid->GetAxisConfig(axis), attributes, prefixes[axis], true);
    }
    return result;
}

// One scene object draws a pair of model curves, one giving x and the other y, each through its
// own viewer.
bool CSkinUIElementsHandler::BeginXYCurves3D(const Core::IConstNamedAttributes& attributes)
{
    if (!Require3DContainer())
        return false;
    auto* curves = new Objects3D::C3DXYZCurves(nullptr, nullptr);
    Add3DObject(curves);
    bool result = Apply3DObjectAttributes(*curves, attributes);
    // Two prefix styles are in use: the connections take "x_" and "y_", while the viewer settings
    // below take "x_curve." and "y_curve.".
    ConnectToModelObject("curve_id", curves->GetXCurveViewer(), attributes, "x_");
    ConnectToModelObject("curve_id", curves->GetYCurveViewer(), attributes, "y_");
    result = ApplyCurveViewerAttributes(curves->GetXCurveViewer(), attributes, "x_curve.") && result;
    result = ApplyCurveViewerAttributes(curves->GetYCurveViewer(), attributes, "y_curve.") && result;
    // A curve without its own colour takes the text colour in force at this point of the skin.
    curves->SetColor(Color3DAttribute(attributes, "color", GetCurrentTextColor()));
    // Set before publishing, so that the object below starts with this count as its value.
    curves->SetPositionsCount(Skin::GetIntAttribute(attributes, "positions_count", 1024));
    return Publish3DValueObjects(m_modelFactory, attributes,
                                 [&](const char* name) { return ReferencedSubId(attributes, name); },
                                 {{"positions_count", 1, 0.0, double(INT_MAX), nullptr, 0, true,
                                   [curves] { return double(curves->GetPositionsCount()); },
                                   [curves](double v) {
                                       // The skin may widen the range with its own maximum, so the
                                       // clamp alone does not keep the value within int. Where
                                       // long has 64 bits, 3000000000 allowed by such a maximum is
                                       // stored as 2147483647.
                                       curves->SetPositionsCount(Core::SaturatingCast<int>(std::lround(v)));
                                   }}}) &&
           result;
}

// The engine, the script text, the namespaces and the compilation are all settled before the scene
// object is made, so each early return leaves the scene and its stack as they were.
bool CSkinUIElementsHandler::BeginGLObject3D(const Core::IConstNamedAttributes& attributes)
{
    if (!Require3DContainer())
        return false;
    ISkinModel& model = m_modelFactory.GetModel();
    // Only an engine that something else made: this element does not make one.
    IAppScriptEngine* engine = model.FindScriptEngine();
    // A missing engine is logged but does not count as a failed element, unlike the empty script
    // and the failed steps below.
    if (engine == nullptr)
    {
        // Nothing was pushed: the element's end pops nothing of the view.
        Log(0, "no script engine available, cannot use script.");
        return true;
    }
    const char* source = attributes.GetValue("render_script");
    if (source == nullptr || source[0] == '\0')
    {
        Log(0, "render_script attribute is empty");
        return false;
    }
    // The names in "requires" are registered and their namespaces loaded ahead of the compilation,
    // since the script may refer to them.
    m_modelFactory.AddIdentifiers(attributes.GetValue("requires"), &m_modelFactory.GetExposedObjects());
    m_modelFactory.LoadRequiredNamespaces(attributes.GetValue("requires"));
    // Loading namespaces is an optional interface of an engine. The || calls LoadNamespace only
    // when the cast succeeded, and both kinds of failure end in the same message.
    if (auto* namespaces = dynamic_cast<IScriptNamespaceLoader*>(engine);
        namespaces == nullptr || !namespaces->LoadNamespace("OpenGL"))
    {
        Log(0, "The script engine cannot register OpenGL for a 3D script object.");
        return false;
    }

    // Filled in by CompileRenderScript and used only if that succeeds; the scene object is then
    // built around the command.
    Core::ICommand* render = nullptr;
    if (!CompileRenderScript(*engine, source, attributes, "3D script object", render))
        return false;
    auto* object = new GL::C3DGLScriptObject(render);
    Add3DObject(object);
    bool result = Apply3DObjectAttributes(*object, attributes);
    // The render command goes with the model: the object lets go of it first.
    m_skinUI.AddConnection(new Core::TCommand<Core::IDisconnect>(object, &Core::IDisconnect::Disconnect));

    // The action is made only where the identifier is referenced; it lets the rest of the skin ask
    // for this object to be redrawn.
    if (const std::string invalidate = ReferencedSubId(attributes, "Invalidate"); !invalidate.empty())
    {
        auto* action = new Obj::CAction(
            new Core::TCommand<GL::C3DGLScriptObject>(object, &GL::C3DGLScriptObject::Invalidate), true);
        // The description carries the plain name "Invalidate", while the model registers the
        // action under the full sub-identifier.
        action->GetWritableActionInfo().SetName("Invalidate");
        result = model.AddObject(invalidate.c_str(), static_cast<Obj::IConstAction*>(action),
                                 &m_modelFactory.GetRequiredObjects(), 1) &&
                 result;
    }
    return result;
}

} // namespace Orvel::AppEngine
