// The attributes every widget element understands and the objects a widget
// publishes under its id, through small skins whose custom element W applies
// them to a light widget; the attribute vocabularies; the key filter.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicObject.h"
#include "core/MessageLog.h"
#include "core/NamedAttributes.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "graphics/Cursor.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/win32/NativeEvents.h"
#include "platform/winui/winui.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/SkinUIFactory.h"
#include "skinui/SkinUIVocabularies.h"
#include "skinui/WidgetInputWrappers.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Testing::CountLines;
using Testing::CRecordingWidgetParser;
using Testing::CTestSkinHost;
namespace Obj = DataModel::Objects;
using namespace WinUi;

// Makes an attribute set directly, so that a handler or vocabulary function can be called without
// parsing a skin.
Core::CNamedAttributes WidgetAttributesOf(std::initializer_list<std::pair<const char*, const char*>> values)
{
    Core::CNamedAttributes attributes;
    for (const auto& [name, value] : values)
        attributes.SetValue(name, value);
    return attributes;
}

// Each W in a skin gets a new bitmap widget, and the outcome of applying its attributes goes to
// results. Load returns the last widget, while Find and Value read the objects published in the
// host's model. The loader comes after the log, parser and host it uses, so it is destroyed before
// them.
class CWidgetAttributesTest : public ::testing::Test
{
protected:
    // The widgets outlive the skin model whose wrappers listen to them.
    std::vector<std::unique_ptr<GUI::LightWidgets::CBitmapLightWidget>> widgets;
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    // One entry for each W built, in the same order as widgets.
    std::vector<bool> results;

    CWidgetAttributesTest()
    {
        // W applies the shared attributes to a passive light widget of its own;
        // "ref" names the identifiers the skin references.
        auto* element = new CRecordingWidgetParser;
        // The outcome is stored and not returned. A W whose attributes fail therefore still lets
        // the load succeed, and the test can look at the failure in results.
        element->onBuild =
            [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
        {
            widgets.push_back(std::make_unique<GUI::LightWidgets::CBitmapLightWidget>());
            results.push_back(handler.ApplyLightWidgetAttributes(*widgets.back(), attributes, false));
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("W", element, true);
    }

    // The skin must contain at least one W, since the reference returned is to the last widget
    // made. It stays valid when later loads add widgets, because the vector holds pointers.
    GUI::LightWidgets::CBitmapLightWidget& Load(const std::string& elements)
    {
        EXPECT_TRUE(loader.LoadFromText(("<SKIN>" + elements + "</SKIN>").c_str(), nullptr));
        return *widgets.back();
    }
    template <class T>
    T* Find(const char* id)
    {
        return Runtime::GetInterfaceAs<T>(host.data.GetSkinModel().GetObjects()->GetObject(id));
    }
    double Value(const char* id)
    {
        auto* param = Find<Obj::IConstCaptureParam>(id);
        EXPECT_NE(param, nullptr) << id;
        // A missing object gives NAN, which equals nothing, so the caller's comparison fails as
        // well and no null is dereferenced.
        return param != nullptr ? param->GetValue() : NAN;
    }
};

TEST_F(CWidgetAttributesTest, SharedAttributesOfSmallSkins)
{
    struct SCase
    {
        const char* element;
        float opacity;
        bool mouseSensitive;
        int blendMode;
    };
    // Opacity ends within 0 to 1: '50%' gives 0.5 and '-0.2' gives 0, while '2' and the numberless
    // '%' give 1. An explicit mouse_sensitive='0' wins over the sensitivity that drag_source_ids
    // brings, and 'yes' does not count as true. Blend mode 2 is the result both for 'saturate' and
    // for no attribute.
    const SCase cases[] = {
        {"<W opacity='50%'/>", 0.5f, false, 2},
        {"<W opacity='%'/>", 1.0f, false, 2},
        {"<W opacity='2'/>", 1.0f, false, 2},
        {"<W opacity='-0.2'/>", 0.0f, false, 2},
        // A passive drag source must see the press that starts a drag.
        {"<MODEL><PARAM id='x'/></MODEL><W drag_source_ids='x' ref='x'/>", 1.0f, true, 2},
        {"<MODEL><PARAM id='x'/></MODEL><W drag_source_ids='x' ref='x' mouse_sensitive='0'/>", 1.0f, false, 2},
        {"<W mouse_sensitive='true'/>", 1.0f, true, 2},
        {"<W mouse_sensitive='yes'/>", 1.0f, false, 2},
        {"<W blend_mode='saturate'/>", 1.0f, false, 2},
        {"<W blend_mode='multiply'/>", 1.0f, false, 14},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.element);
        auto& widget = Load(c.element);
        EXPECT_FLOAT_EQ(widget.GetOpacity(), c.opacity);
        EXPECT_EQ(widget.GetMouseSensitive(), c.mouseSensitive);
        EXPECT_EQ(widget.GetDrawingMode(), c.blendMode);
        // Values that are not understood fall back quietly and do not make the element fail.
        EXPECT_TRUE(results.back());
        // Two of the skins declare the parameter x, so the model must be emptied before the next
        // one loads.
        host.data.Clear();
        loader.Reset();
    }
}

TEST_F(CWidgetAttributesTest, OnlyReferencedObjectsArePublishedAndOnePositionWrapperServesThem)
{
    // Only the screen y is referenced, so it is the one object of the position group that may
    // appear.
    auto& widget = Load("<W id='w' ref='w.mouse_screen_position.y'/>");
    EXPECT_NE(Find<Obj::IConstCaptureParam>("w.mouse_screen_position.y"), nullptr);
    for (const char* id : {"w.mouse_position.x", "w.mouse_position.y", "w.mouse_screen_position.x",
                           "w.mouse_over", "w.mouse_down", "w.opacity", "w.focus"})
        EXPECT_EQ(host.data.GetSkinModel().GetObjects()->GetObject(id), nullptr) << id;

    // A move over the widget changes y; the screen value adds the widget's
    // screen origin, which is (0, 0) without a host window.
    Core::C2DPoint point{3, 7};
    // The widget hands out its move event as a provider for listeners. The cast reaches the
    // notifying side of the same object, and as a reference cast it throws if there is none.
    dynamic_cast<Core::TIArgNotify<const Core::C2DPoint&>&>(widget.GetMouseMoveEvent()).Notify(point);
    EXPECT_EQ(Value("w.mouse_screen_position.y"), 7.0);
}

TEST_F(CWidgetAttributesTest, TwoButtonsGiveThreeAndLeavingWithoutCaptureResetsThem)
{
    auto& widget = Load("<W id='w' ref='w.mouse_down;w.mouse_over' mouse_sensitive='true'/>");
    // The message is a right press, but its key state holds both buttons: MK_LBUTTON is 1 and
    // MK_RBUTTON is 2, together 3.
    GUI::CWin32NativeEvent native(nullptr, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 0, 0);
    GUI::CWin32MouseEvent event(native);
    widget.GetMouseTarget()->OnRightButtonDown(event);
    EXPECT_EQ(Value("w.mouse_down"), 3.0);
    // No enter event was sent; the press alone is enough to report the pointer as over the widget.
    EXPECT_EQ(Value("w.mouse_over"), 1.0);
    // The same event still carries both button flags, so the zero below comes from leaving and not
    // from the flags.
    widget.GetMouseTarget()->OnMouseLeave(event);
    EXPECT_EQ(Value("w.mouse_over"), 0.0);
    EXPECT_EQ(Value("w.mouse_down"), 0.0);
}

TEST_F(CWidgetAttributesTest, KeyRepeatingThreeTimesFiresThreeEventsAndChangesTheKeyOnce)
{
    // The skin names the event and its characters but not the key, yet the key object is published
    // along with them.
    auto& widget = Load("<W id='w' handled_keys='Enter;a' ref='w.key_pressed;w.key_pressed.characters'/>");
    auto* event = host.data.GetSkinModel().GetObjects()->GetObject("w.key_pressed");
    ASSERT_NE(event, nullptr);
    // Counts how often an event fires. The counters live on the stack, so they must be
    // disconnected before the test returns.
    struct SCounter : Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    } pressed, keyChanged;
    Runtime::GetInterfaceAs<Core::IEventProvider>(event)->AddListener(&pressed);
    auto* key = Find<Obj::IConstCaptureParam>("w.key_pressed.key");
    ASSERT_NE(key, nullptr);
    // Before any key arrives the value is 38, which is neither Enter's 1 nor the 0 of a character
    // key, so both later readings show a real change.
    EXPECT_EQ(key->GetValue(), 38.0);
    key->GetValueChangedEvent().AddListener(&keyChanged);

    // The fourth argument is the repeat count: one message stands for three presses.
    GUI::CWin32NativeEvent enter(nullptr, WM_KEYDOWN, VK_RETURN, 3, 0);
    widget.GetKeyboardTarget()->OnKeyDown(GUI::CWin32KeyEvent(enter));
    EXPECT_EQ(pressed.count, 3);
    // The key goes from 38 to 1 on the first repeat and stays there, so the other two repeats
    // change nothing.
    EXPECT_EQ(keyChanged.count, 1);
    EXPECT_EQ(key->GetValue(), 1.0);

    // 'A' is not 'a'; 'a' is a character key whose text is published.
    GUI::CWin32NativeEvent upper(nullptr, WM_CHAR, 'A', 1, 0);
    widget.GetKeyboardTarget()->OnKeyDown(GUI::CWin32KeyEvent(upper));
    // The filter lists 'a' and matches case, so 'A' fires nothing and the count stays at 3.
    EXPECT_EQ(pressed.count, 3);
    GUI::CWin32NativeEvent lower(nullptr, WM_CHAR, 'a', 1, 0);
    widget.GetKeyboardTarget()->OnKeyDown(GUI::CWin32KeyEvent(lower));
    EXPECT_EQ(pressed.count, 4);
    EXPECT_EQ(key->GetValue(), 0.0);
    auto* characters = Find<Obj::IConstCaptureString>("w.key_pressed.characters");
    ASSERT_NE(characters, nullptr);
    EXPECT_STREQ(characters->GetValue(), "a");
    // The model and its events live until the fixture is torn down, after these local counters are
    // gone.
    Runtime::GetInterfaceAs<Core::IEventProvider>(event)->Disconnect(&pressed);
    key->GetValueChangedEvent().Disconnect(&keyChanged);
}

TEST_F(CWidgetAttributesTest, AKeySubObjectBringsItsEventAlong)
{
    // The referenced identifiers list what each lives under, so a skin that
    // reads only the key code still gets the event that the code belongs to.
    Load("<W id='w' ref='w.key_released.key'/>");
    EXPECT_NE(host.data.GetSkinModel().GetObjects()->GetObject("w.key_released"), nullptr);
    EXPECT_NE(Find<Obj::IConstCaptureParam>("w.key_released.key"), nullptr);
    // Bringing the event along does not bring its other sub-objects, nor those of the press event.
    EXPECT_EQ(host.data.GetSkinModel().GetObjects()->GetObject("w.key_released.characters"), nullptr);
    EXPECT_EQ(host.data.GetSkinModel().GetObjects()->GetObject("w.key_pressed"), nullptr);
}

TEST_F(CWidgetAttributesTest, DuplicateIdLogsTheModelsTextAndSkipsTheLaterGroups)
{
    // The model section takes the id first, so the widget's own object of that name is the
    // duplicate.
    Load("<MODEL><PARAM id='w.mouse_over'/></MODEL><W id='w' ref='w.mouse_over;w.mouse_down;w.opacity'/>");
    // The skin as a whole loads, as W's build action returns true; the failure shows in the stored
    // result.
    EXPECT_FALSE(results.back());
    EXPECT_EQ(
        CountLines(log, "'w.mouse_over' : this object identifier already exists, use another identifier."),
        1);
    // Both ids are referenced and would be published, but the groups after the failing one are not
    // reached.
    EXPECT_EQ(host.data.GetSkinModel().GetObjects()->GetObject("w.mouse_down"), nullptr);
    EXPECT_EQ(host.data.GetSkinModel().GetObjects()->GetObject("w.opacity"), nullptr);
}

TEST_F(CWidgetAttributesTest, OpacityAndFocusObjectsWriteThroughToTheWidget)
{
    // 0.25 is exact in both float and double, so the opacity read back can be compared without a
    // tolerance.
    auto& widget = Load("<W id='w' opacity='0.25' ref='w.opacity;w.enabled' enabled='false'/>");
    EXPECT_EQ(Value("w.opacity"), 0.25);
    EXPECT_EQ(Value("w.enabled"), 0.0);
    // The write goes through the published object and is checked on the widget itself, which shows
    // that the object keeps no separate copy.
    Find<Obj::ICaptureParam>("w.opacity")->SetValue(0.75);
    EXPECT_FLOAT_EQ(widget.GetOpacity(), 0.75f);
}

TEST_F(CWidgetAttributesTest, WidthAndHeightAreStrictNumbersTimesThePixelScale)
{
    CSkinUIElementsHandler& handler = loader.GetHandler();
    // The scale comes from the handler's text style stack, which is filled by hand here because no
    // skin is loaded.
    handler.PushTextStyle(WidgetAttributesOf({{"scaling", "1.5"}}), false);
    struct SCase
    {
        const char* width;
        int expected;
    };
    // 100 times 1.5 is 150, and 33 times 1.5 is 49.5, which rounds to 50. A unit suffix or a
    // negative number is ignored, so the width stays at 40.
    for (const SCase& c : {SCase{"100", 150}, SCase{"100px", 40}, SCase{"-1", 40}, SCase{"33", 50}})
    {
        GUI::LightWidgets::CBitmapLightWidget widget;
        widget.SetSize(Core::C2DSize{40, 20});
        // A width that is not understood is skipped without failing, so the result is true in all
        // four cases.
        EXPECT_TRUE(handler.ApplyWidgetSize(widget, WidgetAttributesOf({{"width", c.width}})));
        EXPECT_EQ(widget.GetSize().width, c.expected) << c.width;
        EXPECT_EQ(widget.GetSize().height, 20);
    }
    // Takes away the style pushed at the start of the test.
    handler.ResetStacks();
}

TEST_F(CWidgetAttributesTest, CursorsOfASkinInAFolder)
{
    // The skins are loaded from files here, because a cursor file name is resolved against the
    // folder of its skin.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("orvel-cursor-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    struct SCase
    {
        const char* cursor;
        bool made;
        std::string warning;
    };
    // System names match case, so 'hand' is known and 'Hand' is not. An empty attribute means no
    // cursor and is no reason for a warning, unlike a name that cannot be resolved.
    const SCase cases[] = {
        {"system::hand", true, ""},
        {"system::Ibeam", true, ""},
        {"system::Hand", false, "'Hand': unknown system cursor. Using default cursor instead."},
        {"missing.cur", false,
         "'" + (folder / "missing.cur").string() + "': could not load cursor. Using default cursor instead."},
        {"", false, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.cursor);
        bool made = false;
        auto* element = new CRecordingWidgetParser;
        // The action refers to locals of this pass of the loop, so each pass registers its own
        // before loading.
        element->onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
        {
            // The caller owns the cursor returned; here it is freed as soon as its presence has
            // been noted.
            std::unique_ptr<GUI::CCursor> cursor(handler.ResolveCursor(attributes));
            made = cursor != nullptr;
            return true;
        };
        loader.GetHandler().AddCustomWidgetParser("C", element, true);
        const auto path = folder / "skin.ovml";
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the loader opens it.
        std::ofstream(path) << "<SKIN><C cursor='" << c.cursor << "'/></SKIN>";
        // Warnings are counted per skin, so those of the case before must go.
        log.Clear();
        ASSERT_TRUE(loader.LoadFromFile(path.c_str(), nullptr));
        EXPECT_EQ(made, c.made);
        int warnings = 0;
        for (int i = 0; i < log.GetCount(); ++i)
            warnings += log.GetLevel(i) == 1 ? 1 : 0;
        // Checks that there is exactly one warning at level 1, so an additional one with other
        // text would also be noticed.
        EXPECT_EQ(warnings, c.warning.empty() ? 0 : 1);
        if (!c.warning.empty())
        {
            EXPECT_EQ(CountLines(log, c.warning.c_str()), 1);
        }
        host.data.Clear();
        loader.Reset();
    }
    std::filesystem::remove_all(folder);
}

TEST(WidgetVocabularies, WordsAndTheirFallbacks)
{
    EXPECT_EQ(GetBlendMode("saturate"), 2);
    EXPECT_EQ(GetBlendMode("clear"), 0);
    EXPECT_EQ(GetBlendMode("value"), 28);
    // Blend words match case: 'Multiply' is unknown and falls back to 2, not to the 14 of
    // 'multiply'.
    EXPECT_EQ(GetBlendMode("Multiply"), 2);
    EXPECT_EQ(GetPenStyle(WidgetAttributesOf({{"pen_style", "solid"}}), "pen_style"), 0);
    EXPECT_EQ(GetPenStyle(WidgetAttributesOf({{"pen_style", "dash_dot_dot"}}), "pen_style"), 4);
    EXPECT_EQ(GetGraphStyle(WidgetAttributesOf({{"graph_style", "filled"}}), "graph_style"), 2);
    EXPECT_EQ(GetDrawStyle(WidgetAttributesOf({}), nullptr), 2);
    // The second argument is a prefix for the attribute name, so "s_" makes the function read
    // s_draw_style. Null means no prefix.
    EXPECT_EQ(GetDrawStyle(WidgetAttributesOf({{"s_draw_style", "points"}}), "s_"), 0);

    struct SCase
    {
        Core::CNamedAttributes attributes;
        int flags;
        int operations;
    };
    // Both results are sums of bits. Turning off import_defines takes 8 from 15, and
    // import_variables takes 2; 'no' is not a false word and takes nothing. Copy is 1, move 2 and
    // link 4, in either case of letters. A missing drag_operations gives 3, but an empty one gives
    // 0, and the unknown 'drag' adds nothing.
    const SCase cases[] = {
        {WidgetAttributesOf({}), 15, 3},
        {WidgetAttributesOf({{"import_defines", "0"}, {"drag_operations", "Copy;LINK"}}), 7, 5},
        {WidgetAttributesOf({{"import_variables", "false"}, {"drag_operations", ""}}), 13, 0},
        {WidgetAttributesOf({{"import_templates", "no"}, {"drag_operations", "move;drag"}}), 15, 2},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(GetImportFlags(c.attributes), c.flags);
        EXPECT_EQ(GetDragOperations(c.attributes), c.operations);
    }
}

TEST(WidgetVocabularies, KeysFilterMatchesWholeNamesExactly)
{
    struct SKey
    {
        unsigned message;
        unsigned key;
    };
    const SKey enter{WM_KEYDOWN, VK_RETURN}, lower{WM_CHAR, 'a'}, upper{WM_CHAR, 'A'},
        f20{WM_KEYDOWN, VK_F20};
    struct SCase
    {
        const char* keys;
        std::vector<std::pair<SKey, bool>> expected;
    };
    // An empty list accepts no key. Names match case, so 'enter' does not let Enter through and
    // 'a' does not let 'A' through. The word 'all' accepts both named keys and characters.
    const SCase cases[] = {
        {"", {{enter, false}, {lower, false}}},
        {"Enter;a", {{enter, true}, {lower, true}, {upper, false}, {f20, false}}},
        {"enter;F20", {{enter, false}, {f20, true}}},
        {"all", {{enter, true}, {upper, true}}},
    };
    for (const SCase& c : cases)
    {
        CWidgetKeyEventsWrapper::CKeysFilter filter(c.keys);
        for (const auto& [key, accepted] : c.expected)
        {
            // The message matters as well as the code: WM_KEYDOWN carries a virtual key and
            // WM_CHAR a character.
            GUI::CWin32NativeEvent native(nullptr, key.message, key.key, 1, 0);
            EXPECT_EQ(filter.Accept(GUI::CWin32KeyEvent(native)), accepted) << c.keys << " " << key.key;
        }
    }
    // A widget without "handled_keys" still gets a filter (over nothing);
    // only "all" lets every key through without one.
    GUI::LightWidgets::CBitmapLightWidget widget;
    // What the wrapper was constructed with decides, not the argument of GetKeysFilter: 'all'
    // given here still yields a filter, and null given below yields none.
    EXPECT_NE(CWidgetKeyDownEventsWrapper(widget, nullptr).GetKeysFilter("all"), nullptr);
    EXPECT_EQ(CWidgetKeyDownEventsWrapper(widget, "all").GetKeysFilter(nullptr), nullptr);
}

} // namespace
} // namespace Orvel::AppEngine

namespace Orvel::AppEngine
{
namespace
{

TEST(WidgetInputWrappers, PositionScaleNotAboveZeroCountsAsOne)
{
    // A zero scale would divide the position by zero.
    struct SCase
    {
        double scale;
        double x;
    };
    // A scale of 2 turns x 10 into 5. Zero, a negative scale and NAN, which is not greater than
    // zero either, leave it at 10.
    for (const SCase& c : {SCase{2.0, 5.0}, SCase{0.0, 10.0}, SCase{-1.5, 10.0}, SCase{NAN, 10.0}})
    {
        GUI::LightWidgets::CBitmapLightWidget widget;
        // The wrapper must exist before the move is sent, since it learns the position from the
        // event. Declared after the widget, it is also destroyed before it.
        CWidgetMousePositionWrapper position(widget, c.scale);
        const Core::C2DPoint point{10, 4};
        dynamic_cast<Core::TIArgNotify<const Core::C2DPoint&>&>(widget.GetMouseMoveEvent()).Notify(point);
        EXPECT_EQ(position.GetX(), c.x) << c.scale;
    }
}

} // namespace
} // namespace Orvel::AppEngine
