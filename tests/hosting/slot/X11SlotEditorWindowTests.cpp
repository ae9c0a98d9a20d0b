// A plug-in slot's editor window on a real X server: the slot bound to a small
// model of real capture objects and to a plain layer window as the skin's widget,
// with the test effects' own X editors (VST 2 and VST 3) and the generic editor.
// Needs DISPLAY (the test script runs it under Xvfb).

#include "core/objects/DynamicObject.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/FilterProductInfo.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "gui/core/native/Widget.h"
#include "gui/dialogs/WindowUtilities.h"
#include "hosting/slot/LoadAudioPluginAction.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "hosting/vst3/VST3PluginPropertyValue.h"
#include "hosting/windows/GenericPluginEditor.h"
#include "hosting/windows/PluginEditorWindow.h"
#include "platform/winui/api/winui.h"
#include "plugingui/editor/AudioPluginSkinGUI.h"
#include "tests/hosting/vst3/TestVst3Adapter.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

// After GoogleTest and the layer's headers: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"

namespace
{
using namespace Orvel::Tests;
using namespace Orvel;
using Audio::Hosting::CPluginEditorWindow;
using Audio::PluginHost::CLoadAudioPluginAction;
using Audio::PluginHost::CLoadAudioPluginConfig;
namespace Obj = DataModel::Objects;
namespace GUI = Orvel::GUI;

// Stands for a coordinate without a stored place: with it in either parameter the window is
// expected to be centred, and emptying the slot puts it back into both.
constexpr double kSlotNoPosition = 9999999.0;

// The skin's own view: a framework child widget, whose window's creation and
// destruction are the events the slot follows.
class CSkinView : public GUI::CWidget
{
public:
    bool CreateNative(const GUI::IWidget& parent) override
    {
        return CreateGenericChildWindowIn(parent, false, false, 0);
    }
};

// The skin's named objects as the slot binds them: real capture objects, each behind
// a dynamic object that answers the faces the slot asks for.
class CSlotEditorWindowModel : public AppEngine::IAppModelConnect
{
public:
    // The maps share the id: m_params owns the value and m_objects holds the object that answers
    // for it by pointer. The returned reference stays valid, since the parameter lives on the heap
    // and just its pointer moves.
    Obj::CCaptureParam& AddParam(const std::string& id, double value)
    {
        auto param = std::make_unique<Obj::CCaptureParam>();
        // Set before the value, so that numbers such as 9999999 or -3000 are kept as given.
        param->SetClipValue(false);
        param->SetValue(value);
        auto object = std::make_unique<Runtime::CDynamicObject>();
        object->AddTypedInterface<Obj::ICaptureParam>(param.get(), false);
        object->AddTypedInterface<Obj::IConstCaptureParam>(param.get(), false);
        Obj::CCaptureParam& result = *param;
        m_params[id] = std::move(param);
        m_objects[id] = std::move(object);
        return result;
    }
    Obj::CCaptureString& AddString(const std::string& id, const char* text)
    {
        auto string = std::make_unique<Obj::CCaptureString>(text);
        auto object = std::make_unique<Runtime::CDynamicObject>();
        object->AddTypedInterface<Obj::ICaptureString>(string.get(), false);
        Obj::CCaptureString& result = *string;
        m_strings[id] = std::move(string);
        m_objects[id] = std::move(object);
        return result;
    }
    // Every id added here answers with the one property member, so a model holds a single plug-in
    // value.
    void AddProperty(const std::string& id)
    {
        auto object = std::make_unique<Runtime::CDynamicObject>();
        object->AddTypedInterface<Obj::ICaptureCustomProperty>(&property, false);
        object->AddTypedInterface<Obj::IConstCaptureCustomProperty>(&property, false);
        m_objects[id] = std::move(object);
    }
    // Replaces the widget of an earlier call. The widget is borrowed and must outlive the slot's
    // connection, and tests that bring their own view call this before Connect, when the slot is
    // given the model.
    void AddWidget(GUI::IWidget* widget)
    {
        auto object = std::make_unique<Runtime::CDynamicObject>();
        object->AddTypedInterface<GUI::IWidget>(widget, false);
        m_objects["orvelUI.widget"] = std::move(object);
    }
    // Throws std::out_of_range for an id that AddParam has not been given.
    Obj::CCaptureParam& Param(const std::string& id) { return *m_params.at(id); }

    // An unknown id gives null rather than an exception, unlike Param.
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        auto it = m_objects.find(identifier);
        return it != m_objects.end() ? it->second.get() : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }

    Obj::CCaptureCustomProperty property;

private:
    std::map<std::string, std::unique_ptr<Obj::CCaptureParam>> m_params;
    std::map<std::string, std::unique_ptr<Obj::CCaptureString>> m_strings;
    // Declared last and so destroyed first, while the parameters, strings and property its objects
    // point to still exist.
    std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> m_objects;
};

// SetUp prepares the skin window, the model and the configuration but makes no slot, so a test can
// still change any of them before it calls Connect.
class X11SlotEditorWindow : public Orvel::Tests::X11PeerFixture
{
public:
    void SetUp() override
    {
        X11PeerFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so without
        // this check the lines below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_editorModule.IsLoaded());
        // The size of the test effect's editor must be set before an editor opens; the first test
        // expects a client area of exactly 320 by 200.
        m_editorModule.Journal().editorWidth = 320;
        m_editorModule.Journal().editorHeight = 200;
        WinUi::WNDCLASSEXA description{};
        description.lpfnWndProc = &WinUi::DefWindowProcA;
        description.lpszClassName = "OrvelSlotEditorSkin";
        WinUi::RegisterClassExA(&description);
        m_skinWindow = WinUi::CreateWindowExA(0, "OrvelSlotEditorSkin", "Skin", WinUi::WS_OVERLAPPEDWINDOW,
                                              100, 80, 600, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_skinWindow, nullptr);
        WinUi::ShowWindow(m_skinWindow, WinUi::SW_SHOW);
        ASSERT_NE(WaitMapped(m_skinWindow), 0u);
        m_model.AddParam("dsp.sample_rate", 48000.0);
        m_model.AddParam("alive", 1.0);
        m_model.AddParam("show", 0.0);
        m_model.AddParam("hpos", kSlotNoPosition);
        m_model.AddParam("vpos", kSlotNoPosition);
        m_model.AddParam("ontop", 0.0);
        // The zoom is a percentage: 150 reaches an editor as a scale of 1.5.
        m_model.AddParam("gui.actual_zoom", 100.0);
        m_model.AddString("custom", "");
        m_model.AddString("name", "");
        m_model.AddProperty("slot");
        m_model.AddWidget(GUI::GetOrCreateWidgetAdapter(m_skinWindow));
        m_config.pluginPropertyId = "slot";
        m_config.showEditorParamId = "show";
        m_config.editorHPositionParamId = "hpos";
        m_config.editorVPositionParamId = "vpos";
        m_config.alwaysOnTopParamId = "ontop";
        m_config.customNameStringId = "custom";
        m_config.nameStringId = "name";
    }
    void TearDown() override
    {
        // The slot goes first, while the window it follows and the X connection still exist. It is
        // null when SetUp was skipped or the test ended before Connect.
        if (m_slot != nullptr)
            m_slot->Disconnect();
        m_slot.reset();
        if (m_skinWindow != nullptr)
            WinUi::DestroyWindow(m_skinWindow);
        X11PeerFixture::TearDown();
    }

protected:
    // The configuration is handed over here, so later changes to m_config need another Connect. A
    // second call destroys the earlier slot in the assignment, before the new one is bound to the
    // model.
    void Connect()
    {
        m_slot = std::make_unique<CLoadAudioPluginAction>(nullptr, nullptr);
        m_slot->Configure(m_config);
        m_slot->Connect(m_model);
    }
    // Stores a value holding the test effect with the X editor, as a load command would.
    void StoreVSTEditorEffect()
    {
        Audio::VSTHost::CVSTPluginPropertyValue value;
        ASSERT_TRUE(value.LoadPlugin(m_editorModule.Path(), 0));
        m_model.property.SetValue(value);
    }
    Obj::CCaptureParam& Param(const char* id) { return m_model.Param(id); }
    CPluginEditorWindow* Window() const { return m_slot->GetEditorWindow(); }
    // Pumps after the change so that what the slot queued in response has run when this returns.
    void Show(double value)
    {
        Param("show").SetValue(value);
        Pump();
    }
    bool IsMapped()
    {
        // Asks the server instead of the layer. No editor window or no X window counts as not
        // mapped, and IsViewable also requires every ancestor to be mapped.
        const ::Window xwindow = Window() != nullptr ? WinUi::X11WindowOf(Window()->GetHandle()) : 0;
        XWindowAttributes attributes{};
        return xwindow != 0 && XGetWindowAttributes(m_peer, xwindow, &attributes) &&
               attributes.map_state == IsViewable;
    }
    // The argument is a running total, not the number of new openings: a second opening is awaited
    // with 2. The final comparison is exact, so one opening too many fails as well if it has
    // already happened.
    void WaitEditorOpens(int opens)
    {
        const auto deadline = WinUi::LayerNowMs() + 20000;
        while (m_editorModule.Journal().editorOpens < opens && WinUi::LayerNowMs() < deadline)
            WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 60);
        ASSERT_EQ(m_editorModule.Journal().editorOpens, opens);
    }
    // The editor window's centre lies on the skin window's centre (integer halves aside).
    void ExpectCentredOnTheSkin()
    {
        const Core::C2DPoint owner = GUI::GetLogicalWindowScreenPosition(m_skinWindow);
        const Core::C2DSize ownerSize = GUI::GetLogicalWindowRectSize(m_skinWindow);
        const Core::C2DPoint position = Window()->GetPosition();
        const Core::C2DSize size = GUI::GetLogicalWindowRectSize(Window()->GetHandle());
        // Twice the centre is compared, which avoids halving odd sizes. A 600 wide skin at 100
        // gives 800, and so does a 320 wide editor at 240; the tolerance of 1 is half a pixel.
        EXPECT_NEAR(2 * position.x + size.width, 2 * owner.x + ownerSize.width, 1);
        EXPECT_NEAR(2 * position.y + size.height, 2 * owner.y + ownerSize.height, 1);
    }
    std::string NativeTitle()
    {
        char text[256] = {};
        WinUi::GetWindowTextA(Window()->GetHandle(), text, sizeof(text));
        return text;
    }

    // Members are destroyed in reverse order, so the module outlives the slot and the model whose
    // value holds an effect loaded from it.
    CTestVstModule m_editorModule{"TestVstEditor"};
    CSlotEditorWindowModel m_model;
    CLoadAudioPluginConfig m_config;
    WinUi::HWND m_skinWindow = nullptr;
    std::unique_ptr<CLoadAudioPluginAction> m_slot;
};

TEST_F(X11SlotEditorWindow, OpensCentredWithoutStoredPlaceAndWritesBackAMoveByHand)
{
    Connect();
    StoreVSTEditorEffect();
    EXPECT_EQ(Window(), nullptr); // show-editor is 0
    Show(1.0);
    ASSERT_NE(Window(), nullptr);
    ASSERT_NE(WaitMapped(Window()->GetHandle()), 0u);
    WaitEditorOpens(1);
    EXPECT_EQ(GUI::GetLogicalClientSize(Window()->GetHandle()), (Core::C2DSize{320, 200}));
    ExpectCentredOnTheSkin();
    EXPECT_EQ(Param("hpos").GetValue(), kSlotNoPosition); // placing writes nothing back
    EXPECT_EQ(Param("vpos").GetValue(), kSlotNoPosition);

    // The user drags the window (the server moves it): the place is stored, and
    // storing it moves nothing.
    XMoveWindow(m_peer, WinUi::X11WindowOf(Window()->GetHandle()), 310, 240);
    // The move is made over the peer's connection, so the slot learns of it through the server's
    // event; Settle leaves time for that.
    Settle();
    const Core::C2DPoint moved = Window()->GetPosition();
    EXPECT_NE(moved, (Core::C2DPoint{0, 0}));
    EXPECT_EQ(Param("hpos").GetValue(), moved.x);
    EXPECT_EQ(Param("vpos").GetValue(), moved.y);
    Pump();
    // Writing hpos and vpos is itself a change the slot follows. If it placed the window at
    // another spot in response, window and parameters would chase each other.
    EXPECT_EQ(Window()->GetPosition(), moved);
}

TEST_F(X11SlotEditorWindow, StoredPositionsArePlacedPulledOntoTheScreensOrCentred)
{
    Connect();
    StoreVSTEditorEffect();
    Show(1.0);
    ASSERT_NE(Window(), nullptr);
    ASSERT_NE(WaitMapped(Window()->GetHandle()), 0u);
    WaitEditorOpens(1);
    // Origin plus extent gives the far edge of all screens together. The row that expects 0, 0
    // relies on that origin being 0, 0.
    const int screenRight = WinUi::GetSystemMetrics(WinUi::SM_XVIRTUALSCREEN) +
                            WinUi::GetSystemMetrics(WinUi::SM_CXVIRTUALSCREEN);
    const int screenBottom = WinUi::GetSystemMetrics(WinUi::SM_YVIRTUALSCREEN) +
                             WinUi::GetSystemMetrics(WinUi::SM_CYVIRTUALSCREEN);
    const Core::C2DSize size = Window()->GetSize();
    ASSERT_GT(size.width, 0);

    struct SCase
    {
        const char* what;
        double h, v;
        bool centred;
        int x, y; // when not centred; -1: against the right or bottom screen edge
    };
    // Places are rounded to the nearest pixel: 140.4 becomes 140 and 90.6 becomes 91. Centred rows
    // follow rows with another place, so a window that did not move would fail them.
    const SCase cases[] = {
        {"a stored place", 140.4, 90.6, false, 140, 91},
        {"far to the right and below", 50000.0, 90000.0, false, -1, -1},
        {"left of and above every screen", -3000.0, -2000.0, false, 0, 0},
        {"no stored horizontal place", kSlotNoPosition, 300.0, true, 0, 0},
        {"another stored place", 400.0, 300.0, false, 400, 300},
        {"no stored vertical place", 30.0, kSlotNoPosition, true, 0, 0},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.what);
        Param("hpos").SetValue(row.h);
        Param("vpos").SetValue(row.v);
        Pump();
        if (row.centred)
        {
            ExpectCentredOnTheSkin();
            continue;
        }
        // With screens reaching from 0 to 1280 and a window 320 wide, -1 stands for 960, the last
        // place where the window is fully on the screen.
        const Core::C2DPoint expected{row.x < 0 ? screenRight - size.width : row.x,
                                      row.y < 0 ? screenBottom - size.height : row.y};
        EXPECT_EQ(Window()->GetPosition(), expected);
    }
}

TEST_F(X11SlotEditorWindow, ShowEditorParameterWorksBothWaysAndTheUserCloseTurnsItOff)
{
    Connect();
    StoreVSTEditorEffect();
    Show(1.0);
    ASSERT_NE(Window(), nullptr);
    ASSERT_NE(WaitMapped(Window()->GetHandle()), 0u);
    WaitEditorOpens(1);
    // Kept to prove that closing and showing again reuse one window object; the pointer stays good
    // as long as the slot is not emptied.
    CPluginEditorWindow* const window = Window();

    // Off: the native window and the editor close, the window object stays.
    Show(0.0);
    EXPECT_EQ(Window(), window);
    EXPECT_FALSE(window->IsCreated());
    EXPECT_EQ(m_editorModule.Journal().editorCloses, 1);
    Show(1.0);
    ASSERT_TRUE(window->IsCreated());
    WaitEditorOpens(2);

    // Escape closes window and editor and turns the parameter off, once.
    WinUi::SendMessageW(window->GetHandle(), WinUi::WM_KEYDOWN, 0x1B, 0);
    Pump();
    EXPECT_FALSE(window->IsCreated());
    EXPECT_EQ(Param("show").GetValue(), 0.0);
    // Turning the parameter off is a change the slot follows too; counts of 2 and 2 show that this
    // neither closes a second time nor opens again.
    EXPECT_EQ(m_editorModule.Journal().editorCloses, 2);
    EXPECT_EQ(m_editorModule.Journal().editorOpens, 2);
    EXPECT_FALSE(m_slot->IsEditorShown());
}

TEST_F(X11SlotEditorWindow, WhileNotAliveTheWindowStaysHiddenAndIsPlacedWhenAliveAgain)
{
    // Set before Connect, so the slot starts out not alive and the window is not shown in between.
    Param("alive").SetValue(0.0);
    Param("hpos").SetValue(150.0);
    Param("vpos").SetValue(120.0);
    Connect();
    StoreVSTEditorEffect();
    Show(1.0);
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->IsCreated());
    EXPECT_FALSE(Window()->IsVisible());
    Settle();
    EXPECT_FALSE(IsMapped());
    const Core::C2DPoint before = Window()->GetPosition();
    // While hidden, the window ignores the new place; it is taken up below when alive returns to
    // 1, with no second change of hpos, vpos or show.
    Param("hpos").SetValue(260.0);
    Param("vpos").SetValue(210.0);
    Pump();
    EXPECT_EQ(Window()->GetPosition(), before);

    Param("alive").SetValue(1.0);
    ASSERT_NE(WaitMapped(Window()->GetHandle()), 0u);
    EXPECT_TRUE(Window()->IsVisible());
    EXPECT_EQ(Window()->GetPosition(), (Core::C2DPoint{260, 210}));
}

TEST_F(X11SlotEditorWindow, EmptyingTheSlotDeletesTheWindowAnotherPluginKeepsIt)
{
    Connect();
    StoreVSTEditorEffect();
    Show(1.0);
    CPluginEditorWindow* const window = Window();
    ASSERT_NE(window, nullptr);
    WaitEditorOpens(1);
    // Values of its own, so that the reset further down can be told from parameters that never
    // changed.
    Param("hpos").SetValue(200.0);
    Param("vpos").SetValue(150.0);
    Pump();

    // Another plug-in: the same window, opened again with the new editor, same place.
    StoreVSTEditorEffect();
    Pump();
    EXPECT_EQ(Window(), window);
    EXPECT_TRUE(window->IsCreated());
    WaitEditorOpens(2);
    EXPECT_EQ(Param("show").GetValue(), 1.0);
    EXPECT_EQ(Param("hpos").GetValue(), 200.0);

    // A value that holds no plug-in: the window goes, the place and show-editor reset.
    Audio::VSTHost::CVSTPluginPropertyValue missing;
    // The value names a plug-in but has none loaded, which the slot treats as empty.
    missing.SetIdentity("/nowhere/Missing.so", 7, "Missing");
    m_model.property.SetValue(missing);
    Pump();
    // The window object is gone by now, so the earlier pointer must not be used any more.
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(Param("hpos").GetValue(), kSlotNoPosition);
    EXPECT_EQ(Param("vpos").GetValue(), kSlotNoPosition);
    EXPECT_EQ(Param("show").GetValue(), 0.0);
    EXPECT_EQ(m_editorModule.Journal().editorCloses, m_editorModule.Journal().editorOpens);
}

TEST_F(X11SlotEditorWindow, CenterEditorWithTheEditorClosedOpensAndCentresIt)
{
    // A stored place that centring has to override, as opening alone would use 20, 30.
    Param("hpos").SetValue(20.0);
    Param("vpos").SetValue(30.0);
    Param("ontop").SetValue(1.0);
    Connect();
    StoreVSTEditorEffect();
    EXPECT_EQ(Window(), nullptr);
    m_slot->OnCenterEditor();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Param("show").GetValue(), 1.0);
    ASSERT_NE(WaitMapped(Window()->GetHandle()), 0u);
    ExpectCentredOnTheSkin();
    EXPECT_NE(WinUi::GetWindowLongPtrA(Window()->GetHandle(), WinUi::GWL_EXSTYLE) & WinUi::WS_EX_TOPMOST, 0);
    // Centring is a move of the window like any other: its place is remembered.
    EXPECT_EQ(Param("hpos").GetValue(), Window()->GetPosition().x);
    EXPECT_EQ(Param("vpos").GetValue(), Window()->GetPosition().y);
}

TEST_F(X11SlotEditorWindow, VST3TitleAndTheSkinZoomAtEveryOpening)
{
    CTestVst3Module module("TestVst3Editor");
    ASSERT_TRUE(module.IsLoaded());
    m_config.displayPrefix = "FX: ";
    // The zoom is passed on when an editor opens, so it is set ahead of Show.
    m_model.Param("gui.actual_zoom").SetValue(150.0);
    Connect();
    Audio::VST3Host::CVST3PluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(module.BundlePath(), TestVst3ClassId(0x21)));
    m_model.property.SetValue(value);
    Show(1.0);
    ASSERT_NE(Window(), nullptr);
    ASSERT_NE(WaitMapped(Window()->GetHandle()), 0u);
    EXPECT_EQ(module.Journal()->editorScale, 1.5);
    const std::string name = m_slot->GetPlugin()->GetProductInfo().GetName();
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(NativeTitle(), "FX: " + name + " (VST3)");

    // The custom name enters the prefix at once.
    dynamic_cast<Obj::CCaptureString&>(
        *Runtime::GetInterfaceAs<Obj::ICaptureString>(m_model.GetObject("custom")))
        .SetValue("Lead");
    // No pump comes between, so the title must change within SetValue itself.
    EXPECT_EQ(NativeTitle(), "FX: Lead / " + name + " (VST3)");

    // A later zoom reaches the editor at its next opening.
    Show(0.0);
    m_model.Param("gui.actual_zoom").SetValue(200.0);
    EXPECT_EQ(module.Journal()->editorScale, 1.5);
    Show(1.0);
    EXPECT_EQ(module.Journal()->editorScale, 2.0);
    EXPECT_EQ(NativeTitle(), "FX: Lead / " + name + " (VST3)");
}

TEST_F(X11SlotEditorWindow, APluginWithoutEditorGetsTheGenericEditorAtTheSkinZoom)
{
    CTestVstModule gain("TestVstGain");
    ASSERT_TRUE(gain.IsLoaded());
    auto storeGain = [&]
    {
        Audio::VSTHost::CVSTPluginPropertyValue value;
        ASSERT_TRUE(value.LoadPlugin(gain.Path(), 0));
        m_model.property.SetValue(value);
    };

    // Without a generic skin: the window stays empty.
    Connect();
    storeGain();
    Show(1.0);
    ASSERT_NE(Window(), nullptr);
    // The plug-in has no editor and no skin path is configured, so although show is 1 no native
    // window is created.
    EXPECT_EQ(Window()->GetEditor(), nullptr);
    EXPECT_FALSE(Window()->IsCreated());
    EXPECT_EQ(m_slot->GetGenericEditor(), nullptr);
    m_slot->Disconnect();
    // Back to 0, so that the next slot starts closed and Show(1.0) is a real change again.
    Param("show").SetValue(0.0);

    char folder[] = "/tmp/orvel-slot-generic-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, which is why folder is an array and
    // not a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string skin = std::string(folder) + "/generic.xml";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the slot loads it.
    std::ofstream(skin) << "<SKIN width='240' height='120'/>";
    m_config.genericEditorSkinPath = skin;
    m_model.Param("gui.actual_zoom").SetValue(150.0);
    Connect();
    storeGain();
    Show(1.0);
    ASSERT_NE(m_slot->GetGenericEditor(), nullptr);
    Audio::Hosting::CGenericPluginEditor* generic = m_slot->GetGenericEditor();
    EXPECT_EQ(Window()->GetEditor(), generic->GetEditor());
    EXPECT_EQ(generic->GetSkinGUI().GetSkinFile(), skin);
    EXPECT_DOUBLE_EQ(generic->GetSkinGUI().GetHostZoom(), 1.5);

    // Made once per plug-in; every opening passes the zoom again.
    Show(0.0);
    m_model.Param("gui.actual_zoom").SetValue(125.0);
    Show(1.0);
    // The same pointer after closing and opening shows that the generic editor was kept; its zoom
    // went from 1.5 to 1.25 in place.
    EXPECT_EQ(m_slot->GetGenericEditor(), generic);
    EXPECT_DOUBLE_EQ(generic->GetSkinGUI().GetHostZoom(), 1.25);

    // Another plug-in gets a generic editor of its own.
    storeGain();
    Pump();
    // The old pointer is not compared with the new one, since a new object could have the same
    // address; the link to the window is checked instead.
    ASSERT_NE(m_slot->GetGenericEditor(), nullptr);
    EXPECT_EQ(Window()->GetEditor(), m_slot->GetGenericEditor()->GetEditor());
    m_slot->Disconnect();
    std::filesystem::remove_all(folder);
}

// The skin's view closes and comes back (a host closing and reopening the plug-in's
// window): the editor window closes with it, keeping show-editor, and opens again only
// while show-editor asks for it.
TEST_F(X11SlotEditorWindow, TheEditorClosesWithTheSkinViewAndReopensWithItWhileShown)
{
    GUI::IWidget& skin = *GUI::GetOrCreateWidgetAdapter(m_skinWindow);
    CSkinView view;
    ASSERT_TRUE(view.Create(skin));
    // Takes the place of the adapter from SetUp, so the slot follows the view's window, which can
    // be destroyed while the top-level window stays.
    m_model.AddWidget(&view);
    Connect();
    StoreVSTEditorEffect();
    Show(1.0);
    CPluginEditorWindow* const window = Window();
    ASSERT_NE(window, nullptr);
    WaitEditorOpens(1);

    view.DestroyNative();
    Pump();
    EXPECT_EQ(Window(), window);
    EXPECT_FALSE(window->IsCreated());
    EXPECT_EQ(m_editorModule.Journal().editorCloses, 1);
    EXPECT_EQ(Param("show").GetValue(), 1.0);

    ASSERT_TRUE(view.Create(skin));
    Pump();
    ASSERT_TRUE(window->IsCreated());
    WaitEditorOpens(2);
    EXPECT_EQ(GUI::GetTopLevelOfHandle(WinUi::GetParent(window->GetHandle())), m_skinWindow);

    // Hidden by the parameter: the view coming back opens nothing.
    Show(0.0);
    view.DestroyNative();
    ASSERT_TRUE(view.Create(skin));
    Pump();
    EXPECT_FALSE(window->IsCreated());
    EXPECT_EQ(m_editorModule.Journal().editorOpens, 2);
    EXPECT_EQ(m_editorModule.Journal().editorCloses, 2);
    // The view is destroyed when the test body ends, before TearDown, so the slot has to let go of
    // it here.
    m_slot->Disconnect();
}

// The skin's view moves into another top-level window: the open editor window follows
// it as its owner and stays placed and shown; an editor that show-editor asks for but
// that was closed meanwhile opens again there.
TEST_F(X11SlotEditorWindow, TheEditorWindowFollowsTheSkinViewIntoAnotherTopLevel)
{
    const WinUi::HWND other = WinUi::CreateWindowExA(0, "OrvelSlotEditorSkin", "Other", WinUi::WS_OVERLAPPEDWINDOW,
                                                     300, 200, 500, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    WinUi::ShowWindow(other, WinUi::SW_SHOW);
    CSkinView view;
    ASSERT_TRUE(view.Create(*GUI::GetOrCreateWidgetAdapter(m_skinWindow)));
    m_model.AddWidget(&view);
    Param("hpos").SetValue(120.0);
    Param("vpos").SetValue(90.0);
    Connect();
    StoreVSTEditorEffect();
    Show(1.0);
    CPluginEditorWindow* const window = Window();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(WaitMapped(window->GetHandle()), 0u);
    WaitEditorOpens(1);
    EXPECT_NE(WinUi::GetParent(window->GetHandle()), other);

    // The widget notices its new top-level at the next message it handles.
    auto moveView = [&](WinUi::HWND topLevel)
    {
        WinUi::SetParent(view.GetNativeHandle(), topLevel);
        WinUi::SendMessageW(view.GetNativeHandle(), WinUi::WM_NULL, 0, 0);
        Pump();
    };
    moveView(other);
    // For an owned top-level window GetParent returns the owner.
    EXPECT_EQ(WinUi::GetParent(window->GetHandle()), other);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetPosition(), (Core::C2DPoint{120, 90}));
    // Still one opening: the window changed its owner without closing the editor.
    EXPECT_EQ(m_editorModule.Journal().editorOpens, 1);

    // Closed without the parameter knowing: the next move brings it back.
    m_slot->ShowEditor(false, false);
    EXPECT_FALSE(window->IsCreated());
    // The next step depends on this: the slot reopens the editor because show still reads 1.
    ASSERT_EQ(Param("show").GetValue(), 1.0);
    moveView(m_skinWindow);
    EXPECT_TRUE(window->IsCreated());
    WaitEditorOpens(2);
    EXPECT_EQ(GUI::GetTopLevelOfHandle(WinUi::GetParent(window->GetHandle())), m_skinWindow);
    // The slot lets go before the view it follows is destroyed. The view is back in the skin
    // window by now, so destroying the other window does not take it along.
    m_slot->Disconnect();
    view.DestroyNative();
    WinUi::DestroyWindow(other);
}

} // namespace
