// The operations that element handlers share: the push state object, the viewer
// refresh action, a viewer bound to another parameter's description, and the
// default tooltip font.

#include <gtest/gtest.h>

#include <string>

#include "core/objects/DynamicObject.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/controls/ControlInterfaces.h"
#include "datamodel/controls/ParamViewerConfig.h"
#include "graphics/surface/FontManager.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/widgets/LightWidgets.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

namespace Obj = DataModel::Objects;

// Counts its calls, so a test can tell that the published action reached this very viewer and how
// many times.
struct SUpdates : DataModel::Controls::IUpdate
{
    void Update() override { ++count; }
    int count = 0;
};

class CSharedOperationsTest : public ::testing::Test
{
protected:
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    Testing::CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    GUI::LightWidgets::CBitmapLightWidget widget;
    GUI::CPushableWidgetState pushed{&widget};
    SUpdates viewer;
    DataModel::Controls::CParamViewerConfig config;
    std::vector<bool> results;

    CSharedOperationsTest()
    {
        auto* element = new Testing::CRecordingWidgetParser;
        // Each V element runs the three shared operations in this order and adds two entries to
        // results. The handler returns true whatever they gave, so a failed load has to come from
        // somewhere else, such as linking.
        element->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
        {
            results.push_back(handler.PublishPushState(pushed, attributes));
            results.push_back(handler.PublishViewerRefresh(viewer, attributes));
            handler.BindParamInfo(config, attributes, "x_");
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("V", element, true);
    }
    // The destructor body runs before any member is destroyed, so the skin data is cleared while
    // the config, viewer, push state and log it worked with still exist.
    ~CSharedOperationsTest() override { host.data.Clear(); }
    Runtime::IDynamicObject* Find(const char* id) { return host.data.GetSkinModel().GetObjects()->GetObject(id); }
};

TEST_F(CSharedOperationsTest, PushStateRefreshAndDescriptionBindingWhenReferenced)
{
    // The ref list is what makes v.pushed and v.Update wanted. Without it both operations still
    // return true but publish nothing, as the last test checks.
    ASSERT_TRUE(loader.LoadFromText("<SKIN><MODEL><PARAM id='range' min='-5' max='7'/></MODEL>"
                                    "<V id='v' ref='v.pushed;v.Update;range.info' x_param_info_id='range.info'/></SKIN>",
                                    nullptr))
        << (log.GetCount() > 0 ? log.GetText(log.GetCount() - 1) : "");
    // A load can succeed and still leave messages, so any line of level 0 or 1 fails the test too.
    for (int i = 0; i < log.GetCount(); ++i)
        if (log.GetLevel(i) <= 1) ADD_FAILURE() << log.GetText(i);
    EXPECT_EQ(results, (std::vector<bool>{true, true}));

    auto* state = Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(Find("v.pushed"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(Runtime::GetInterfaceAs<Obj::ICaptureParam>(Find("v.pushed")), nullptr) << "skins cannot write it";
    EXPECT_STREQ(state->GetInfo().GetName(), "Pushed");
    // The state changes after the object was published, so reading 1.0 proves that the object
    // follows the widget state and holds no snapshot.
    pushed.SetPushed(true);
    EXPECT_EQ(state->GetValue(), 1.0);

    auto* refresh = Runtime::GetInterfaceAs<Obj::IConstAction>(Find("v.Update"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_STREQ(refresh->GetActionInfo().GetName(), "Invalidate");
    refresh->Execute();
    EXPECT_EQ(viewer.count, 1);

    ASSERT_NE(config.GetParamInfo(), nullptr) << "bound at the linking stage";
    EXPECT_EQ(config.GetParamInfo()->GetMin(), -5.0);
    // The config is a member of the fixture and outlives this call, so its pointer into the model
    // has to be null afterwards.
    host.data.Disconnect();
    EXPECT_EQ(config.GetParamInfo(), nullptr) << "the skin's disconnection unbinds it";
}

TEST_F(CSharedOperationsTest, DescriptionBindingNamesADescriptionObjectNotTheParameter)
{
    struct SCase
    {
        const char* element;
        const char* error; // null: bound
    };
    // All three identifiers exist in the model. The two failing rows therefore test the type of
    // the object, not its absence: a parameter and a string are both refused where a parameter's
    // description is wanted.
    const SCase cases[] = {
        {"<V ref='range.info' x_param_info_id='range.info'/>", nullptr},
        {"<V ref='range' x_param_info_id='range'/>",
         "range: Unknown parameter info identifier (wrong object type)."},
        {"<V ref='label' x_param_info_id='label'/>",
         "label: Unknown parameter info identifier (wrong object type)."},
    };
    for (const SCase& c : cases)
    {
        log.Clear();
        const std::string skin = std::string("<SKIN><MODEL><PARAM id='range' min='-5' max='7'/>"
                                             "<STRING id='label'/></MODEL>") +
                                 c.element + "</SKIN>";
        EXPECT_EQ(loader.LoadFromText(skin.c_str(), nullptr), c.error == nullptr) << c.element;
        EXPECT_EQ(config.GetParamInfo() != nullptr, c.error == nullptr) << c.element;
        if (c.error != nullptr)
        {
            EXPECT_EQ(Testing::CountLines(log, c.error), 1) << c.element << " " << log.GetText(0);
        }
        // The next case declares the same identifiers again and shares the config, so parser,
        // loader and data all start afresh. The second case expects a null description, so the
        // binding of the first must not survive until then.
        parser.ResetHandlers();
        loader.Reset();
        host.data.Clear();
    }
}

TEST_F(CSharedOperationsTest, NothingIsPublishedUnreferencedAndTheTooltipFontIsKept)
{
    ASSERT_TRUE(loader.LoadFromText("<SKIN><V id='v'/><V/></SKIN>", nullptr));
    // Two V elements give two results each. Being unreferenced, or having no id at all as in the
    // second V, counts as success.
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Find("v.pushed"), nullptr);
    EXPECT_EQ(Find("v.Update"), nullptr);
    EXPECT_EQ(config.GetParamInfo(), nullptr);
    const Graphics::IFontDescription& first = loader.GetHandler().GetDefaultTooltipFont();
    // Addresses are compared, not contents: a second call has to return the same font description
    // object.
    EXPECT_EQ(&loader.GetHandler().GetDefaultTooltipFont(), &first);
    EXPECT_STREQ(first.GetFaceName(), Graphics::GetDefaultSystemFont().GetDescription().GetFaceName());
}

} // namespace
} // namespace Orvel::AppEngine
