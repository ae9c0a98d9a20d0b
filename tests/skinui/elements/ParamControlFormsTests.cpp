// The parameter controls of a skin on the memory backend with real input on the
// layer's manual clock, the second half: the invisible button and forms, the text
// control, the shared tooltips, the native controls and their fonts, the action
// button, the menu buttons' items, the meters' read-only binding and value objects and
// the joystick's axes, each built from a skin with images drawn by cairo.

#include "tests/skinui/elements/ParamControlElementsFixture.h"

#include <gtest/gtest.h>

namespace Orvel::AppEngine::ParamControlElementsTesting
{
namespace
{

// Each Load builds a fresh skin, so the test fetches the button, the parameter and the published
// objects again after it instead of keeping the earlier pointers. The three skins differ in one
// thing at a time: no id, an id with the loop left on, and an id with the default keys off.
TEST_F(CParamControlElementsTest, InvisibleButtonStepsItsParameterAndPublishesItsObjects)
{
    const std::string model = "<MODEL><PARAM id='p' type='integer' min='0' max='2'/></MODEL>";
    // Without an id nothing is published; "width" and "height" size the surface.
    ASSERT_TRUE(Load(model + "<P ref='.pushed'/><P ref='.loop'/>"
                             "<INVISIBLE_PARAM_BUTTON param_id='p' width='30' height='12' loop='false'/>"));
    auto* button = Child<CGUIInvisibleParamButton>();
    ASSERT_NE(button, nullptr);
    // Both references name an identifier with an empty prefix, which is what a careless join of a
    // missing id and ".pushed" would publish. A null result shows that the button skips publishing
    // and does not register objects under such names.
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>(".pushed"), nullptr);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>(".loop"), nullptr);
    EXPECT_EQ(button->GetWidgetGraphics()->GetSize().width, 30);
    EXPECT_EQ(button->GetWidgetGraphics()->GetSize().height, 12);
    auto* param = ObjectAs<Obj::ICaptureParam>("p");
    // Comparing the pointers proves that the button drives the model's own parameter object, so
    // the values read through param below are the ones that the clicks write.
    ASSERT_EQ(button->GetParamControl().GetControlledParam(), param);

    // Real clicks step the value; without loop the last position holds.
    const auto click = [&]
    {
        // The lambda captures button by reference, so when the second Load assigns the new widget
        // to it, the same lambda clicks that one. Captured by value, it would go on using the
        // widget of the skin that was replaced.
        MoveOver(*button, 5, 5);
        Press();
        Release();
    };
    // The integer range 0 to 2 has three positions. The parameter starts at 0, so the clicks give
    // 1, then 2, and the third finds no further position and leaves 2.
    for (const double expected : {1.0, 2.0, 2.0})
    {
        click();
        EXPECT_DOUBLE_EQ(param->GetValue(), expected);
    }

    // With an id: the push state, and the loop object (on by default) when referenced,
    // its description read below "loop."; writing it switches the button.
    ASSERT_TRUE(Load(model + "<P ref='b.pushed'/><P ref='b.loop'/>"
                             "<INVISIBLE_PARAM_BUTTON id='b' param_id='p' width='20' height='20' loop.name='Wrap'/>"));
    button = Child<CGUIInvisibleParamButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_NE(ObjectAs<Obj::IConstCaptureParam>("b.pushed"), nullptr);
    auto* loop = ObjectAs<Obj::ICaptureParam>("b.loop");
    // ICaptureParam is the writable interface. Asking for it here, where the push state above is
    // asked for as IConstCaptureParam, is what allows the SetValue further down.
    ASSERT_NE(loop, nullptr);
    EXPECT_STREQ(loop->GetInfo().GetName(), "Wrap");
    EXPECT_DOUBLE_EQ(loop->GetValue(), 1.0);
    param = ObjectAs<Obj::ICaptureParam>("p");
    // These are the same three clicks from 0 as before, but with loop on the third one goes from
    // the last position, 2, back to the first, 0.
    for (const double expected : {1.0, 2.0, 0.0})
    {
        click();
        EXPECT_DOUBLE_EQ(param->GetValue(), expected);
    }
    // The write goes through the published object and the result is read from the button, so a
    // loop object that merely stored its own value would fail here.
    loop->SetValue(0.0);
    EXPECT_FALSE(button->GetLoop());

    // "default_keys_enabled" off and its object; a wrong binding is reported and left unbound.
    ASSERT_TRUE(Load(model + "<P ref='b.default_keys_enabled'/>"
                             "<INVISIBLE_PARAM_BUTTON id='b' param_id='p' default_keys_enabled='0'/>"));
    auto* keys = ObjectAs<Obj::ICaptureParam>("b.default_keys_enabled");
    ASSERT_NE(keys, nullptr);
    EXPECT_DOUBLE_EQ(keys->GetValue(), 0.0);
    // The object's value and the button's own key handling are checked separately, since the
    // attribute has to reach both.
    EXPECT_FALSE(Child<CGUIInvisibleParamButton>()->GetUserControl().GetKeysEnable().IsEnabled());
    // Load returns false for the unresolved identifier, yet the widget has been built and can
    // still be fetched. The failure leaves the control without a parameter and does not remove it
    // from the skin.
    EXPECT_FALSE(Load(model + "<INVISIBLE_PARAM_BUTTON param_id='nothing'/>"));
    EXPECT_EQ(Child<CGUIInvisibleParamButton>()->GetParamControl().GetControlledParam(), nullptr);
}

TEST_F(CParamControlElementsTest, ParamTextControlColoursAndBindings)
{
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL>"
                     "<PARAM_TEXT_CONTROL param_id='p' text_color='#102030' text_color_hover='#A0B0C0'/>"));
    auto* control = Child<DataModel::GUIWidgets::CGUIParamTextControl>();
    ASSERT_NE(control, nullptr);
    const Graphics::CColor normal{0x10, 0x20, 0x30}, hover{0xA0, 0xB0, 0xC0};
    const Graphics::CColor expected[] = {normal, normal, hover, hover, hover}; // by look 0 to 4
    // The two colours cover five looks: 0 and 1 take text_color, and 2 to 4 take text_color_hover.
    // The look is streamed into the message because the loop would otherwise not tell which one
    // failed.
    for (int look = 0; look < 5; ++look)
        EXPECT_EQ(control->GetTextGraphics().GetStateTextColor(look), expected[look]) << look;

    // A read-only parameter: the text shows it, the edit side refuses it once.
    EXPECT_FALSE(Load("<MODEL><PARAM id='p'/></MODEL><P ref='b.pushed'/>"
                      "<IMAGE_PARAM_BUTTON id='b' param_id='p' image='strip.png'/>"
                      "<PARAM_TEXT_CONTROL param_id='b.pushed'/>"));
    // Index 1 skips the image button, which is child 0 and is there to publish b.pushed. Both
    // widgets exist although Load returned false.
    control = Child<DataModel::GUIWidgets::CGUIParamTextControl>(1);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetViewer().GetParam(), ObjectAs<Obj::IConstCaptureParam>("b.pushed"));
    EXPECT_EQ(control->GetParamControl().GetControlledParam(), nullptr);
    // The text control binds the same identifier twice, once for showing and once for editing. The
    // viewer accepts the read-only interface, so one line is expected; two would mean that the
    // viewer had refused it as well.
    EXPECT_EQ(CountLines(log, "b.pushed: Unknown parameter identifier (wrong object type)."), 1);

    // <id>.Update is the viewer's refresh, named "Invalidate".
    ASSERT_TRUE(Load("<MODEL><PARAM id='p' min='0' max='10'/></MODEL><P ref='t.Update'/>"
                     "<PARAM_TEXT id='t' param_id='p'/>"));
    auto* update = ObjectAs<Obj::IConstAction>("t.Update");
    ASSERT_NE(update, nullptr);
    EXPECT_STREQ(update->GetActionInfo().GetName(), "Invalidate");
    auto* text = Child<DataModel::GUIWidgets::CGUIParamTextWidget>();
    ASSERT_NE(text, nullptr);
    // Execute follows the write directly, with no step of the clock between them, so the text
    // "2.5" comes from the refresh action and not from a timer.
    ObjectAs<Obj::ICaptureParam>("p")->SetValue(2.5);
    update->Execute();
    EXPECT_STREQ(text->GetViewer().GetValue(), "2.5");
}

TEST_F(CParamControlElementsTest, TooltipsShareOneControlPerLevel)
{
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/><STRING id='s' default='from a string'/></MODEL>"
                     "<WIDGET width='50' height='50'><TOOLTIP text='a'/><TOOLTIP text='b'/>"
                     "<PARAM_TOOLTIP param_id='p'/><TOOLTIP string_id='s'/><R/>"
                     "<WIDGET width='20' height='20'><TOOLTIP text='c'/><R/></WIDGET>"
                     "<TOOLTIP text='d' shared='false' tip_style='balloon'/><R/><TOOLTIP text='e'/><R/></WIDGET>"
                     "<WIDGET width='50' height='50'><TOOLTIP tip_style='Balloon' shared='0'/><R/><TOOLTIP/><R/></WIDGET>"));
    // The skin holds six R elements, and each adds one entry in document order: 0 follows the
    // first four tooltips, 1 is inside the child widget, 2 follows "d", 3 follows "e", and 4 and 5
    // belong to the second outer widget.
    ASSERT_EQ(tooltips.size(), 6u);
    ASSERT_NE(tooltips[0], nullptr);
    EXPECT_EQ(tooltips[1], tooltips[0]) << "a child widget's tooltip joins its parent's";
    ASSERT_NE(tooltips[2], nullptr);
    EXPECT_NE(tooltips[2], tooltips[0]) << "\"shared\" \"false\" makes a tooltip of its own";
    EXPECT_EQ(tooltips[3], tooltips[2]) << "which later tooltips of the level share";
    // The two outer widgets are siblings, so neither inherits the other's tooltip control, in
    // contrast to the child widget, which takes over the control of its parent.
    EXPECT_NE(tooltips[4], tooltips[2]);
    EXPECT_EQ(tooltips[5], tooltips[4]);
    EXPECT_EQ(tooltips[2]->GetBalloon(), 1);
    // The second outer widget writes "Balloon" with a capital, while "d" writes "balloon". Only
    // the lower-case word turns the balloon style on, so 'Balloon' leaves the value at 0 without
    // making Load fail.
    EXPECT_EQ(tooltips[4]->GetBalloon(), 0) << "the comparison is exact";
    // Opening makes each tooltip's own tool; the shared ones hold the others.
    skinHost->data.GetOpenList().SetArmed(true);
    // The area counts are read after the open list has run, because the areas are made at opening
    // and not while the skin is parsed. The list is armed first and then executed.
    ASSERT_TRUE(skinHost->data.GetOpenList().Execute());
    EXPECT_EQ(tooltips[0]->GetAreaCount(), 5u); // a, b, the parameter's and the string's text, c on the child
    EXPECT_EQ(tooltips[2]->GetAreaCount(), 2u); // d and e on the same widget
    // Neither tooltip of the second widget has a text or a parameter, and still each of them adds
    // an area, which gives 2.
    EXPECT_EQ(tooltips[4]->GetAreaCount(), 2u);
}

TEST_F(CParamControlElementsTest, NativeControls)
{
    // The two text widgets serve as a source of actions: each publishes its Update under its id
    // because a P element refers to it. Without the references the buttons below would have
    // nothing to bind to.
    const std::string actions = "<MODEL><PARAM id='p'/></MODEL><P ref='t1.Update'/><P ref='t2.Update'/>"
                                "<PARAM_TEXT id='t1' param_id='p'/><PARAM_TEXT id='t2' param_id='p'/>";
    // Of two default buttons in one window the later wins.
    ASSERT_TRUE(Load(actions + "<SYSTEM_ACTION_BUTTON action_id='t1.Update' default_button='true'/>"
                               "<SYSTEM_ACTION_BUTTON action_id='t2.Update' default_button='1'/>"
                               "<SYSTEM_ACTION_BUTTON action_id='t2.Update'/>"));
    auto* chosen = dynamic_cast<DataModel::GUIWidgets::CGUISysActionButton*>(
        window.GetDefaultButtonManager().GetDefaultButton());
    ASSERT_NE(chosen, nullptr);
    // The winner is recognised by its action. The button for t1.Update asked to be the default
    // first and the one for t2.Update asked after it, so the manager must hold a button bound to
    // t2.Update.
    EXPECT_EQ(chosen->GetActionControl().GetAction(), ObjectAs<Obj::IConstAction>("t2.Update"));
    // Unloading the skin takes its buttons out of the window's manager.
    skinHost->data.Clear();
    // The window outlives the skin, so a button left in its manager after the skin is cleared
    // would be a dangling pointer that a later lookup of the default button could follow.
    EXPECT_EQ(window.GetDefaultButtonManager().GetDefaultButton(), nullptr);

    // Outside any window the button keeps its own default state.
    ASSERT_TRUE(Load(actions + "<NOWIN><SYSTEM_ACTION_BUTTON action='t1.Update' default_button='true'/><R/></NOWIN>"));
    ASSERT_EQ(natives.size(), 1u);
    auto* alone = dynamic_cast<DataModel::GUIWidgets::CGUISysActionButton*>(natives[0]);
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->IsDefault());
    // The button reports itself as default, but the window's manager stays empty. This shows that
    // the two states are independent when the button is created outside the window.
    EXPECT_EQ(window.GetDefaultButtonManager().GetDefaultButton(), nullptr);

    // "button_style" is true only for "true" or "1".
    ASSERT_TRUE(Load("<MODEL><PARAM id='p' type='boolean'/></MODEL>"
                     "<SYSTEM_PARAM_CHECKBOX param_id='p' button_style='yes'/><R/>"
                     "<SYSTEM_PARAM_CHECKBOX param_id='p' button_style='1'/><R/>"));
    // The two R elements collect the check boxes in document order, so entry 0 is the one with
    // 'yes' and entry 1 the one with '1'. The word 'yes' is not an error: Load succeeds and the
    // box keeps its plain form.
    ASSERT_EQ(natives.size(), 2u);
    auto* plain = dynamic_cast<DataModel::GUIWidgets::CGUISysParamCheckBox*>(natives[0]);
    auto* pushLike = dynamic_cast<DataModel::GUIWidgets::CGUISysParamCheckBox*>(natives[1]);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(pushLike, nullptr);
    EXPECT_FALSE(plain->IsPushLike());
    EXPECT_TRUE(pushLike->IsPushLike());
    EXPECT_NE(plain->GetParamControl().GetControlledParam(), nullptr);

    // The edit box edits its parameter as text.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><PARAM_TEXT_EDIT_BOX param_id='p'/><R/>"));
    ASSERT_EQ(natives.size(), 1u);
    auto* box = dynamic_cast<DataModel::GUIWidgets::CGUISysParamTextEditBox*>(natives[0]);
    ASSERT_NE(box, nullptr);
    // The box must hold the writable parameter itself, since what is typed into it has to reach
    // the model.
    EXPECT_EQ(box->GetParamTextControl().GetControlledParam(), ObjectAs<Obj::ICaptureParam>("p"));

    // Font objects exist only for referenced identifiers.
    ASSERT_TRUE(Load(actions + "<P ref='s.font_size'/><P ref='d.font_weight'/>"
                               "<SYSTEM_ACTION_BUTTON id='s' action_id='t1.Update' font_size='20'/>"
                               "<SYSTEM_PARAM_DROPDOWN_LIST id='d' param_id='p'/>"));
    auto* size = ObjectAs<Obj::ICaptureParam>("s.font_size");
    ASSERT_NE(size, nullptr);
    EXPECT_DOUBLE_EQ(size->GetValue(), 20.0);
    // The button has a font with a weight too, but no P element names s.font_weight, so no object
    // is made for it. The list shows the same the other way round: its weight is referenced and
    // its size is not.
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("s.font_weight"), nullptr);
    EXPECT_NE(ObjectAs<Obj::IConstCaptureParam>("d.font_weight"), nullptr);
    EXPECT_EQ(ObjectAs<Obj::IConstCaptureParam>("d.font_size"), nullptr);
}

// The fonts of the native controls as their catalogue entries: size (double),
// style and weight (int) and face (text), all writable with the wrapper's own
// event (a native control's font has no change event), each followed after the
// control's font changed directly.
TEST_F(CParamControlElementsTest, NativeControlFontCatalogueEntries)
{
    using DataModel::Testing::EWrapperKind;
    using DataModel::Testing::EWrapperProvider;
    // One P element takes several identifiers separated by semicolons. Here it names the four font
    // objects of each of the three controls, twelve in all, so that every one of them is
    // published.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><P ref='t.Update'/><PARAM_TEXT id='t' param_id='p'/>"
                     "<P ref='s.font_size;s.font_style;s.font_weight;s.font_face;d.font_size;d.font_style;"
                     "d.font_weight;d.font_face;e.font_size;e.font_style;e.font_weight;e.font_face'/>"
                     "<SYSTEM_ACTION_BUTTON id='s' action_id='t.Update'/><R/>"
                     "<SYSTEM_PARAM_DROPDOWN_LIST id='d' param_id='p'/><R/>"
                     "<PARAM_TEXT_EDIT_BOX id='e' param_id='p'/><R/>"));
    // The order of the R elements fixes the order of natives: the button, the list and the edit
    // box, which the casts below rely on.
    ASSERT_EQ(natives.size(), 3u);
    auto* button = dynamic_cast<GUI::Widgets::CButton*>(natives[0]);
    auto* list = dynamic_cast<GUI::Widgets::CDropDownListWidgetBase*>(natives[1]);
    auto* box = dynamic_cast<GUI::Widgets::CTextEditBoxBase*>(natives[2]);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(box, nullptr);
    using FChange = std::function<void(Graphics::IFontDescription&)>;
    // The three controls are held as pointers to different classes, so a generic lambda builds a
    // closure for each, and std::function then gives these closures one type for the table of
    // owners.
    auto changer = [](auto* owner)
    {
        return [owner](const FChange& change)
        {
            const Graphics::IFont* font = owner->GetFont();
            // GetFont hands out a const font and may give null, in which case the default system
            // font is the starting point. The change is made on a clone, owned by the unique_ptr,
            // and reaches the control in one SetFont call without passing through the published
            // font object.
            std::unique_ptr<Graphics::IFont> copy(
                (font != nullptr ? *font : Graphics::GetDefaultSystemFont()).Clone());
            change(copy->GetDescription());
            owner->SetFont(*copy);
        };
    };
    const std::pair<std::string, std::function<void(const FChange&)>> owners[] = {
        {"s", changer(button)}, {"d", changer(list)}, {"e", changer(box)}};
    // The catalogue entries hold bare char pointers into these strings. A std::list never moves
    // its elements when it grows, so the pointers stay valid; a vector could reallocate and move
    // short strings, whose characters lie inside the string object itself.
    std::list<std::string> ids;
    for (const auto& [prefix, change] : owners)
    {
        auto id = [&](const char* word) { return ids.emplace_back(prefix + word).c_str(); };
        // The last function of an entry gives the number expected after the change. Height 23 is
        // read back as 23, while italic and weight 800 both read 1, so those two objects report a
        // choice and not the raw font value. For the face, the expected 5 equals the length of
        // "Serif".
        const DataModel::Testing::SCatalogueEntry entries[] = {
            {id(".font_size"), EWrapperKind::Param, true, EWrapperProvider::Own,
             [&] { change([](Graphics::IFontDescription& d) { d.SetHeight(23, d.GetHeightUnit()); }); },
             [] { return 23.0; }},
            {id(".font_style"), EWrapperKind::Param, true, EWrapperProvider::Own,
             [&] { change([](Graphics::IFontDescription& d) { d.SetItalic(true); }); }, [] { return 1.0; }},
            {id(".font_weight"), EWrapperKind::Param, true, EWrapperProvider::Own,
             [&] { change([](Graphics::IFontDescription& d) { d.SetWeight(800); }); }, [] { return 1.0; }},
            {id(".font_face"), EWrapperKind::String, true, EWrapperProvider::Own,
             [&] { change([](Graphics::IFontDescription& d) { d.SetFaceName("Serif"); }); }, [] { return 5.0; }},
        };
        // The entries run in order on the same control, so the changes add up: by the time the
        // face is set, the font already has the new height, the italic style and the new weight.
        // Each change starts from the control's current font and keeps the rest of it.
        for (const DataModel::Testing::SCatalogueEntry& entry : entries)
            DataModel::Testing::CheckCatalogueEntry(
                skinHost->data.GetSkinModel().GetObjects()->GetObject(entry.id), entry);
    }
}

TEST_F(CParamControlElementsTest, InvisibleFormsTakeTheirSizeAndBindTheirParameter)
{
    namespace W = DataModel::GUIWidgets;
    using Bound = std::function<Obj::ICaptureParam*(GUI::ILightWidget*)>;
    // The four forms are different widget classes, so each case brings its own function for
    // reaching the controlled parameter. The loop can then treat them through ILightWidget alone.
    struct SCase
    {
        const char* element;
        Bound bound;
    };
    // The casts are to references, so an element that builds some other class makes dynamic_cast
    // throw std::bad_cast and fails the test, instead of passing a null pointer on to
    // GetParamControl.
    const SCase cases[] = {
        {"INVISIBLE_PARAM_KNOB",
         [](GUI::ILightWidget* w)
         { return dynamic_cast<W::CGUIInvisibleParamKnob&>(*w).GetParamControl().GetControlledParam(); }},
        {"INVISIBLE_PARAM_SLIDER",
         [](GUI::ILightWidget* w)
         { return dynamic_cast<W::CGUIInvisibleParamLinearSlider&>(*w).GetParamControl().GetControlledParam(); }},
        {"INVISIBLE_PARAM_TOGGLE_SWITCH",
         [](GUI::ILightWidget* w)
         { return dynamic_cast<W::CGUIInvisibleParamToggleSwitch&>(*w).GetParamControl().GetControlledParam(); }},
        {"INVISIBLE_PARAM_MENU_BUTTON",
         [](GUI::ILightWidget* w)
         { return dynamic_cast<W::CGUIInvisibleParamDropDownList&>(*w).GetParamControl().GetControlledParam(); }},
    };
    for (const SCase& c : cases)
    {
        // The size is given in skin pixels and scaled.
        ASSERT_TRUE(Load(std::string("<MODEL><PARAM id='p'/></MODEL><P ref='c.default_keys_enabled'/><") + c.element +
                         " id='c' param_id='p' width='30' height='20' scaling='1.5' default_keys_enabled='0'/>"))
            << c.element;
        auto* widget = Child<GUI::ILightWidget>();
        ASSERT_NE(widget, nullptr) << c.element;
        // The skin asks for 30 x 20 at a scaling of 1.5, which gives 45 x 30. An invisible form
        // has no image to take a size from, so these attributes alone decide it.
        EXPECT_EQ(widget->GetSize(), Core::C2DSize(45, 30)) << c.element;
        EXPECT_EQ(c.bound(widget), ObjectAs<Obj::ICaptureParam>("p")) << c.element;
        auto* keys = ObjectAs<Obj::ICaptureParam>("c.default_keys_enabled");
        ASSERT_NE(keys, nullptr) << c.element;
        EXPECT_DOUBLE_EQ(keys->GetValue(), 0.0) << c.element;
    }

    // The slider's drag range is its length unless the skin gives one.
    for (const auto& [attributes, range] : {std::pair{"", 30.0}, std::pair{"pixel_range='100'", 150.0}})
    {
        ASSERT_TRUE(Load(std::string("<MODEL><PARAM id='p'/></MODEL><INVISIBLE_PARAM_SLIDER param_id='p' width='30'"
                                     " height='20' scaling='1.5' ") +
                         attributes + "/>"));
        // The length of this slider is its height: 20 x 1.5 gives 30, where the width would have
        // given 45. The range from the skin is scaled in the same way, so 100 becomes 150.
        EXPECT_DOUBLE_EQ(Child<W::CGUIInvisibleParamLinearSlider>()->GetMouseControl().GetPixelRange(), range)
            << attributes;
    }

    // A drag over the invisible knob moves the parameter as one gesture of the skin.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p' min='0' max='1' default='0.5'/></MODEL>"
                     "<INVISIBLE_PARAM_KNOB param_id='p' width='20' height='20' pixel_range='100'/>"));
    auto* knob = Child<W::CGUIInvisibleParamKnob>();
    ASSERT_NE(knob, nullptr);
    auto* param = ObjectAs<Obj::ICaptureParam>("p");
    // The drag goes from y 10 to y -15, which is 25 pixels up. With a pixel range of 100 that is a
    // quarter of the parameter's range of 1, so 0.5 becomes 0.75. The end point lies above the
    // widget, so the held button must keep the drag going outside it.
    MoveOver(*knob, 10, 10);
    Press();
    // The count is 1 while the button is held and 0 after the release. A gesture that was not
    // closed would leave the host believing that the parameter is still being edited.
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 1);
    MoveOver(*knob, 10, -15);
    EXPECT_NEAR(param->GetValue(), 0.75, 1e-9);
    Release();
    EXPECT_EQ(skinHost->data.GetCaptureCount(), 0);
}

TEST_F(CParamControlElementsTest, InvisibleActionButtonRunsItsActions)
{
    namespace W = DataModel::GUIWidgets;
    // ACT publishes an action under its "id" that counts its runs in `left` or `right`.
    Orvel::Tests::CCountingCommand left, right;
    auto* actionElement = new CRecordingWidgetParser;
    // The builder refers to left and right by reference, so both counters have to stay alive for
    // as long as skins with ACT elements are loaded in this test.
    actionElement->onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
    {
        const std::string id = attributes.GetValue("id");
        // The identifier picks the counter: "left" counts in left, and anything else counts in
        // right.
        auto* action = new Obj::CAction(id == "left" ? &left : &right, false);
        // The result of AddObject is returned as the result of the build, so an action that could
        // not be published is reported by its element.
        return handler.GetModelFactory().GetModel().AddObject(id.c_str(), static_cast<Obj::IConstAction*>(action),
                                                              &handler.GetModelFactory().GetRequiredObjects(), 1);
    };
    // The element has to be registered before the first Load that uses ACT, and one registration
    // serves both skins of this test.
    loader->GetHandler().AddCustomWidgetParser("ACT", actionElement, true);
    const std::string actions = "<P ref='left'/><P ref='right'/><ACT id='left'/><ACT id='right'/>";

    // "action" beats "action_id"; the right click runs the second action.
    ASSERT_TRUE(Load(actions + "<INVISIBLE_ACTION_BUTTON width='20' height='10'/>"
                               "<INVISIBLE_ACTION_BUTTON action='left' action_id='right'"
                               " right_click_action_id='right' width='20' height='10'/>"));
    EXPECT_EQ(log.GetLevelCount(0) + log.GetLevelCount(1), 0) << "the button without an action reports nothing";
    // Index 0 is the button without an action, so the one under test is child 1.
    auto* button = Child<W::CGUIInvisibleActionButton>(1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetSize(), Core::C2DSize(20, 10));
    MoveOver(*button, 5, 5);
    Press();
    // The pointer is over the button and pressed, but the count must still be 0. It becomes 1 only
    // after the release, which tells this mode apart from the one tested at the end.
    EXPECT_EQ(left.GetCount(), 0) << "runs at the release";
    Release();
    EXPECT_EQ(left.GetCount(), 1);
    EXPECT_EQ(right.GetCount(), 0);
    // The argument 1 selects the right mouse button. Checking both counters afterwards shows that
    // the right click runs its own action and does not run the main one as well.
    Click(1);
    EXPECT_EQ(right.GetCount(), 1);
    EXPECT_EQ(left.GetCount(), 1);

    // "execute_on_mouse_down" runs it at the press.
    left.Reset();
    // The new skin creates new actions around the same counters, so left would still hold the run
    // from the first skin if it had not been reset.
    ASSERT_TRUE(Load(actions + "<INVISIBLE_ACTION_BUTTON action_id='left' execute_on_mouse_down='1'"
                               " width='20' height='10'/>"));
    button = Child<W::CGUIInvisibleActionButton>();
    ASSERT_NE(button, nullptr);
    MoveOver(*button, 5, 5);
    Press();
    EXPECT_EQ(left.GetCount(), 1);
    Release();
    // The release after a press that already ran the action must not run it again, so the count
    // stays 1.
    EXPECT_EQ(left.GetCount(), 1);
}

TEST_F(CParamControlElementsTest, MenuButtonsListThePositionsWithTheSkinsTexts)
{
    namespace W = DataModel::GUIWidgets;
    // The parameter p is the one being set. The second one, d, lends its description to the
    // invisible button, and its range of 0 to 100 differs from p's so that the two cannot be
    // mistaken for each other in the texts.
    const std::string model = "<MODEL><PARAM id='p' min='0' max='1' default='0'/>"
                              "<PARAM id='d' min='0' max='100'/></MODEL>";
    struct SCase
    {
        const char* element;
        std::vector<std::string> items;
    };
    // Three positions divide p's range into 0, 0.5 and 1, which the content pattern puts in
    // brackets. The second case shows the same three positions through d's description, hence 0,
    // 50 and 100.
    const SCase cases[] = {
        {"<IMAGE_PARAM_MENU_BUTTON param_id='p' image='strip.png' positions_count='3' content='[{value}]'/>",
         {"[0.0]", "[0.5]", "[1.0]"}},
        // The display description makes the texts; the choice still sets the parameter.
        {"<INVISIBLE_PARAM_MENU_BUTTON param_id='p' display_param_info_id='d.info' width='20' height='20'"
         " positions_count='3'/>",
         {"0.0", "50.0", "100.0"}},
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Load(model + c.element)) << c.element;
        auto* widget = Child<GUI::ILightWidget>();
        ASSERT_NE(widget, nullptr);
        // The two buttons are looked at through different classes, so both casts are tried and one
        // of them is expected to match. If neither does, menu stays null and the assertion stops
        // the case.
        W::CDropDownListButtonAction* menu = nullptr;
        if (auto* image = dynamic_cast<W::CGUIImageParamDropDownList*>(widget))
            menu = &image->GetMenuAction();
        if (auto* invisible = dynamic_cast<W::CGUIInvisibleParamDropDownList*>(widget))
            menu = &invisible->GetMenuAction();
        ASSERT_NE(menu, nullptr) << c.element;
        MoveOver(*widget, 5, 5);
        // The keys are arranged before the click because the click is what opens the menu that
        // receives them. Two steps down and RETURN choose the second item, position 1 of 0 to 2,
        // which sets p to 0.5 in both cases.
        auto typed = TypeIntoNextSkinMenu({WinUi::VK_DOWN, WinUi::VK_DOWN, WinUi::VK_RETURN});
        Click();
        ASSERT_TRUE(typed.get()) << c.element;
        EXPECT_EQ(menu->GetLastItemTexts(), c.items) << c.element;
        EXPECT_DOUBLE_EQ(ObjectAs<Obj::ICaptureParam>("p")->GetValue(), 0.5) << c.element;
        // Choosing from the menu is a complete gesture, so no capture may be left open once the
        // menu has closed.
        EXPECT_EQ(skinHost->data.GetCaptureCount(), 0) << c.element;
    }

    // Reversed when the attribute is absent or reads "true"; any other word runs
    // the wheel the other way.
    for (const auto& [attributes, reversed] :
         {std::pair{"", true}, std::pair{"reverse_mouse_wheel='true'", true},
          std::pair{"reverse_mouse_wheel='1'", false}, std::pair{"reverse_mouse_wheel='false'", false}})
    {
        ASSERT_TRUE(Load(model + "<IMAGE_PARAM_MENU_BUTTON param_id='p' image='strip.png' " + attributes + "/>"));
        // Here '1' does not count as true, in contrast to attributes such as button_style, which
        // accept both "true" and "1". A shared helper for reading booleans would therefore change
        // the direction of the wheel for skins that write '1'.
        EXPECT_EQ(Child<W::CGUIImageParamDropDownList>()->GetDropDownUserControl().GetReverseMouseWheel(), reversed)
            << attributes;
    }
}

TEST_F(CParamControlElementsTest, MetersFollowTheirParameterReadOnly)
{
    namespace W = DataModel::GUIWidgets;
    ASSERT_TRUE(Load("<MODEL><PARAM id='p' min='0' max='100'/></MODEL><P ref='m.value'/><P ref='l.value'/>"
                     "<IMAGE_PARAM_METER id='m' param_id='p' image='strip.png' images_count='4'/>"
                     "<IMAGE_PARAM_LINEAR_METER id='l' param_id='p' orientation='horizontal' image='track.png'"
                     " thumb_image='thumb.png' margin_before='3' margin_after='2'/>"));
    auto* meter = Child<W::CGUIImageParamMeter>(0);
    auto* linear = Child<W::CGUIImageParamLinearMeter>(1);
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(meter->GetSize(), Core::C2DSize(16, 16)) << "one frame of four";
    EXPECT_EQ(meter->GetMeterGraphics().GetImagesCount(), 4);
    EXPECT_TRUE(linear->GetMeterGraphics().GetTrack().IsHorizontal());
    EXPECT_EQ(linear->GetMeterGraphics().GetTrack().GetMarginBefore(), 3);
    EXPECT_EQ(linear->GetMeterGraphics().GetTrack().GetMarginAfter(), 2);
    // The linear meter has no width or height in the skin, so it takes the natural size that its
    // graphics work out from the images.
    EXPECT_EQ(linear->GetSize(), linear->GetMeterGraphics().GetNaturalSize());
    // The image meter has a position per frame: 25 shows the nearest of 0, 1/3, 2/3 and 1.
    for (const auto& [id, position] : {std::pair{"m.value", 1.0 / 3.0}, std::pair{"l.value", 0.25}})
    {
        auto* value = ObjectAs<Obj::IConstCaptureParam>(id);
        ASSERT_NE(value, nullptr) << id;
        // The same object answers to IConstCaptureParam and not to ICaptureParam, which is how it
        // is kept from being written.
        EXPECT_EQ(ObjectAs<Obj::ICaptureParam>(id), nullptr) << id << " is read-only";
        ObjectAs<Obj::ICaptureParam>("p")->SetValue(25.0);
        // The value is a position between 0 and 1, not the parameter's own 25. The linear meter
        // has no frames to snap to, so 25 of 100 gives exactly 0.25.
        EXPECT_DOUBLE_EQ(value->GetValue(), position) << id;
    }
    // The value reports the meter's own gesture state, not one of its own.
    using SViewer = std::pair<const char*, const Core::IConstCapture*>;
    // The pair type converts both viewers to IConstCapture, so that two different meter classes
    // fit into one loop. The events are compared by address: equal behaviour would not be enough,
    // since a listener must attach to the viewer's own event.
    for (const auto& [id, viewer] : {SViewer{"m.value", &meter->GetViewer()}, SViewer{"l.value", &linear->GetViewer()}})
    {
        auto* value = ObjectAs<Obj::IConstCaptureParam>(id);
        EXPECT_EQ(&value->GetCaptureEvent(), &viewer->GetCaptureEvent()) << id;
        EXPECT_EQ(&value->GetReleaseEvent(), &viewer->GetReleaseEvent()) << id;
        EXPECT_EQ(value->IsCaptured(), viewer->IsCaptured()) << id;
    }
    // Meters let the mouse through to what lies beneath.
    EXPECT_FALSE(meter->GetMouseSensitive());
    EXPECT_FALSE(linear->GetMouseSensitive());

    // A read-only object is fine for a meter, where a control refuses it.
    ASSERT_TRUE(Load("<MODEL><PARAM id='p'/></MODEL><P ref='b.pushed'/>"
                     "<IMAGE_PARAM_BUTTON id='b' param_id='p' image='strip.png'/>"
                     "<IMAGE_PARAM_METER param_id='b.pushed' image='strip.png' scaling='2' images_count='0'/>"
                     "<IMAGE_PARAM_LINEAR_METER param_id='b.pushed' image='track.png' margin_before='3'"
                     " scaling='2'/>"));
    // Child 0 is the image button that publishes b.pushed, so the meters are children 1 and 2.
    // Load succeeds here, although the same identifier makes it fail for a text control.
    meter = Child<W::CGUIImageParamMeter>(1);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetViewer().GetParam(), ObjectAs<Obj::IConstCaptureParam>("b.pushed"));
    // A count of 0 would leave no frame to show, so it is raised to 1 and reported once. The
    // message is a warning and does not make Load fail.
    EXPECT_EQ(meter->GetMeterGraphics().GetImagesCount(), 1);
    EXPECT_EQ(CountLines(log, "IMAGE_PARAM_METER, images_count below 1, 1 is used"), 1);
    linear = Child<W::CGUIImageParamLinearMeter>(2);
    ASSERT_NE(linear, nullptr);
    // The margin of 3 is doubled by the scaling of 2. The first skin had no scaling, so there the
    // same attribute gave 3.
    EXPECT_EQ(linear->GetMeterGraphics().GetTrack().GetMarginBefore(), 6) << "scaled";
    // With no orientation in the element, the linear meter is not horizontal.
    EXPECT_FALSE(linear->GetMeterGraphics().GetTrack().IsHorizontal());
}

TEST_F(CParamControlElementsTest, JoystickBindsTheAxesItIsGiven)
{
    namespace W = DataModel::GUIWidgets;
    const std::string model = "<MODEL><PARAM id='px'/><PARAM id='py' min='0' max='100'/><PARAM id='pz'/></MODEL>";
    const char* warning = "XYZ_IMAGE_PARAM_JOYSTICK, not connected to any parameter (x, y or z)";
    struct SCase
    {
        const char* attributes;
        bool x, y, z; // enabled axes
        double zRange; // of the mouse part
        int warnings;
    };
    // In the third case x has a parameter but x_enabled turns it off, so binding and enabling are
    // separate conditions. In the last case nothing is bound: Load still succeeds, the widget
    // exists, and one warning is written.
    const SCase cases[] = {
        {"x_param_id='px'", true, false, false, 0.0, 0},
        {"y_param_id='py' z_param_id='pz'", false, true, true, 40.0, 0},
        {"x_param_id='px' y_param_id='py' z_param_id='pz' x_enabled='0'", false, true, true, 40.0, 0},
        {"", false, false, false, 0.0, 1},
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(Load(model + "<XYZ_IMAGE_PARAM_JOYSTICK thumb_image='thumb.png' width='100' height='80' " +
                         c.attributes + "/>"))
            << c.attributes;
        auto* joystick = Child<W::CGUIImageParamJoystick>();
        ASSERT_NE(joystick, nullptr) << c.attributes;
        EXPECT_EQ(joystick->GetXControl().IsEnabled(), c.x) << c.attributes;
        EXPECT_EQ(joystick->GetYControl().IsEnabled(), c.y) << c.attributes;
        EXPECT_EQ(joystick->GetZControl().IsEnabled(), c.z) << c.attributes;
        // The pixel range of z doubles as the sign of a bound z axis: 40 when z has a parameter
        // and 0 when it has none. The dialog check below relies on that.
        EXPECT_DOUBLE_EQ(joystick->GetMouseControl().GetZPixelRange(), c.zRange) << c.attributes;
        // A double click on the thumb opens z's fine-edit dialog only when z is bound.
        // The 20 x 10 thumb sits centred on the bottom-left corner: its right half is inside.
        const Core::C2DPoint thumb = joystick->GetJoystickGraphics().GetThumbPosition();
        // The thumb position is the top-left corner of the 20 x 10 box. Centred on the corner at
        // (0, 80) it starts at (-10, 75), so adding 15 and 2 puts the pointer at (5, 77), which is
        // inside both the thumb and the widget.
        MoveOver(*joystick, thumb.x + 15, thumb.y + 2);
        Press();
        Release();
        Press();
        Release();
        // The clock stands still during both clicks, so they count as a double click. It is moved
        // on afterwards to let anything waiting on a timer happen before the dialog is looked for.
        clock.Advance(1000);
        EXPECT_EQ(joystick->GetMouseControl().GetFineEditDialog() != nullptr, c.zRange != 0.0) << c.attributes;
        EXPECT_EQ(CountLines(log, warning), c.warnings) << c.attributes;
        EXPECT_EQ(log.GetLevelCount(0), 0) << c.attributes;
    }

    // Each bound axis has its own objects; the thumb's box and the margins.
    ASSERT_TRUE(Load(model + "<P ref='j.x_enabled'/><P ref='j.y_value'/>"
                             "<XYZ_IMAGE_PARAM_JOYSTICK id='j' x_param_id='px' y_param_id='py' thumb_image='thumb.png'"
                             " width='100' height='80' margin='3' v_margin='5' thumb_width='7'/>"));
    auto* joystick = Child<W::CGUIImageParamJoystick>();
    ASSERT_NE(joystick, nullptr);
    // The margin attribute sets both directions and v_margin then replaces the vertical one, which
    // gives 3 and 5.
    EXPECT_EQ(joystick->GetJoystickGraphics().GetHMargin(), 3);
    EXPECT_EQ(joystick->GetJoystickGraphics().GetVMargin(), 5);
    // The thumb image is 20 x 10. The skin gives just a width, so 7 replaces 20 and the height of
    // the image is kept.
    EXPECT_EQ(joystick->GetJoystickGraphics().GetThumbSizeInUse(), Core::C2DSize(7, 10));
    EXPECT_EQ(joystick->GetSize(), Core::C2DSize(100, 80));
    auto* xEnabled = ObjectAs<Obj::ICaptureParam>("j.x_enabled");
    ASSERT_NE(xEnabled, nullptr);
    xEnabled->SetValue(0.0);
    EXPECT_FALSE(joystick->GetXControl().IsEnabled());
    auto* yValue = ObjectAs<Obj::ICaptureParam>("j.y_value");
    ASSERT_NE(yValue, nullptr);
    ObjectAs<Obj::ICaptureParam>("py")->SetValue(25.0);
    // The axis object holds the position within the range, so 25 of 0 to 100 reads 0.25 and not
    // 25.
    EXPECT_DOUBLE_EQ(yValue->GetValue(), 0.25);
}

} // namespace
} // namespace Orvel::AppEngine::ParamControlElementsTesting
