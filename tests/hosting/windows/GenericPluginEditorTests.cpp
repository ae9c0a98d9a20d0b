// The generic editor of a hosted effect without an editor of its own: a skin GUI
// connected to the effect's description and parameters, reached as an IPluginEditor.

#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "hosting/windows/GenericPluginEditor.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "plugingui/editor/AudioPluginSkinGUI.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using Orvel::Audio::Hosting::CGenericPluginEditor;

class GenericPluginEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.IsLoaded());
        m_adapter.reset(LoadVSTPlugin(m_module.Path(), 0));
        ASSERT_NE(m_adapter, nullptr);
    }
    CTestVstModule m_module{"TestVstGain"};
    std::unique_ptr<CVSTPluginAdapter> m_adapter;
};

TEST_F(GenericPluginEditor, ConnectsTheSkinGUIToThePluginOnceAndFollowsTheHostZoom)
{
    CGenericPluginEditor generic(m_adapter.get(), 1.5);
    Orvel::Audio::Plugin::CAudioPluginSkinGUI& gui = generic.GetSkinGUI();
    Orvel::Audio::Plugin::IAudioProcessor* processor = m_adapter->GetAudioProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(gui.GetConnections().GetProductInfo(), &m_adapter->GetProductInfo());
    EXPECT_EQ(gui.GetConnections().GetProcessInfo(), &processor->GetProcessInfo());
    EXPECT_EQ(gui.GetConnections().GetInputParams(), &processor->GetParams());
    EXPECT_DOUBLE_EQ(gui.GetHostZoom(), 1.5);
    EXPECT_TRUE(gui.IsHostZoomAlwaysFollowed());

    // The editor face forwards the host's scale to the GUI.
    ASSERT_NE(generic.GetEditor(), nullptr);
    generic.GetEditor()->SetScaleFactor(2.0);
    EXPECT_DOUBLE_EQ(gui.GetHostZoom(), 2.0);

    EXPECT_TRUE(gui.GetUseDefaultSkin());
    generic.SetSkinFile("/nowhere/generic.xml");
    EXPECT_EQ(gui.GetSkinFile(), "/nowhere/generic.xml");
    // The named skin is loaded, not the GUI's default one.
    EXPECT_FALSE(gui.GetUseDefaultSkin());

    // The same plug-in again does not connect again (the GUI's cleared connections stay).
    gui.SetConnections(nullptr);
    generic.SetPlugin(m_adapter.get());
    EXPECT_EQ(gui.GetConnections().GetProductInfo(), nullptr);

    // Null disconnects; the plug-in afterwards connects again.
    generic.SetPlugin(nullptr);
    EXPECT_EQ(generic.GetPlugin(), nullptr);
    EXPECT_EQ(gui.GetConnections().GetProductInfo(), nullptr);
    generic.SetPlugin(m_adapter.get());
    EXPECT_EQ(gui.GetConnections().GetProductInfo(), &m_adapter->GetProductInfo());
}

TEST_F(GenericPluginEditor, StartsEmptyWithoutPluginAndAtTheGivenZoom)
{
    CGenericPluginEditor generic(nullptr, 1.0);
    EXPECT_EQ(generic.GetPlugin(), nullptr);
    EXPECT_EQ(generic.GetSkinGUI().GetConnections().GetProductInfo(), nullptr);
    EXPECT_DOUBLE_EQ(generic.GetSkinGUI().GetHostZoom(), 1.0);
    generic.SetPlugin(m_adapter.get());
    EXPECT_EQ(generic.GetSkinGUI().GetConnections().GetProductInfo(), &m_adapter->GetProductInfo());
}

} // namespace
