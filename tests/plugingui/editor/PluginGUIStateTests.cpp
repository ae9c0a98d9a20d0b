/*
 * Checks how the editor's own state is written, read back and applied, and how that depends on the
 * "ApplicativeContext" attribute a data stream carries. Context builds that attribute and a
 * CMemDataObject takes it. CSkinWriter then supplies the nested "skin" object for loads, while
 * CSkinProbe and StoredText look into what a save produced. The later tests go through the
 * plug-in's whole state with StateText and Load, where the editor is the "GUI" object. Tests that
 * touch the live skin model open a window first; the others work on the states the editor keeps
 * while closed.
 */
#include "tests/plugingui/PluginGUIFixture.h"

#include "serialization/EmptyDataObject.h"

namespace Orvel::Tests
{
namespace
{

using Audio::Plugin::CSkinStateSerializer;
using Serialization::CMemDataObject;

// A null name leaves the attribute out altogether, which is how the "no context" rows are made.
// Callers keep the result in a named local beside the data object, which is given its address.
Core::CNamedAttributes Context(const char* name)
{
    Core::CNamedAttributes attributes;
    if (name != nullptr)
        attributes.SetValue("ApplicativeContext", name);
    return attributes;
}

// Records which keys a child object holds.
struct CSkinProbe : public Serialization::IDeSerialize
{
    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        in.ReadInt("version", version);
        // Accepts whatever it is handed, so hasState depends on ReadObject's result for "state"
        // and not on what the object holds.
        struct CAny : public Serialization::IDeSerialize
        {
            bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
        } inner;
        hasState = in.ReadObject("state", inner);
        return true;
    }
    int version = 0;
    bool hasState = false;
};

std::string StoredText(const CMemDataObject& data, const char* name)
{
    char* text = nullptr;
    if (!data.ReadString(name, text) || text == nullptr)
        return "<none>";
    std::string value = text;
    delete[] text;
    return value;
}

// A GUI state whose "skin" holds a page number, or (page < 0) no "state".
struct CSkinWriter : public Serialization::ISerialize
{
    // Gives three shapes: with page >= 0 a version and a "state" holding one parameter; with page
    // < 0 the version alone; with page < 0 and withVersion off, an object with nothing in it.
    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        if (withVersion)
            out.WriteInt("version", 2);
        if (page < 0)
            return true;
        AppEngine::CModelState state;
        state.Params().emplace_back();
        state.Params().back().name = "page";
        state.Params().back().value = page;
        return out.WriteObject("state", state);
    }
    double page = -1;
    bool withVersion = true;
};

using PluginGUIState = PluginGUIFixture;

// The first three fields set up the save; the last three say whether the key of that name must be
// in the result.
struct SKeysCase
{
    const char* context;
    bool useDefault;
    bool hostZoomAlwaysFollowed;
    bool skinFile, skinZoom, followHostZoom;
};

// "skinFile" is expected unless the default skin is in use. "skinZoom" is missing from presets and
// undo steps, and "followHostZoom" also when the host's zoom is always followed, as in the last
// row.
TEST_F(PluginGUIState, KeysWrittenPerContext)
{
    MakeGUI();
    const SKeysCase cases[] = {
        {"Preset", false, false, true, false, false},
        {"Init", true, false, false, true, true},
        {"Undo", false, false, true, false, false},
        {nullptr, false, true, true, true, false},
    };
    for (const SKeysCase& c : cases)
    {
        SCOPED_TRACE(c.context != nullptr ? c.context : "no context");
        gui->SetUseDefaultSkin(c.useDefault);
        // The path is the same for each row, so it cannot be what makes "skinFile" come and go.
        gui->SetSkinFile((SkinsFolder() + "default.xml").c_str());
        gui->SetHostZoomAlwaysFollowed(c.hostZoomAlwaysFollowed);
        const Core::CNamedAttributes context = Context(c.context);
        CMemDataObject data(&context);
        EXPECT_TRUE(gui->Serialize(data));
        int version = 0;
        EXPECT_TRUE(data.ReadInt("version", version));
        EXPECT_EQ(version, 1);
        EXPECT_TRUE(data.Contains("useDefault"));
        EXPECT_EQ(data.Contains("skinFile"), c.skinFile);
        EXPECT_EQ(data.Contains("skinZoom"), c.skinZoom);
        EXPECT_EQ(data.Contains("followHostZoom"), c.followHostZoom);
        EXPECT_TRUE(data.Contains("changedSincePresetLoaded"));
        CSkinProbe skin;
        EXPECT_TRUE(data.ReadObject("skin", skin));
        EXPECT_EQ(skin.version, 2);
        EXPECT_TRUE(skin.hasState);
    }
}

TEST_F(PluginGUIState, SkinFoldersTravelAsTokens)
{
    MakeGUI();
    gui->SetUseDefaultSkin(false);
    const std::string factorySkin = SkinsFolder() + "dark/main.xml";
    const std::string userSkin = UserSkinsFolder() + "mine.xml";
    // If the factory path contained the user folder, the first case could match the wrong token.
    ASSERT_EQ(factorySkin.find(UserSkinsFolder()), std::string::npos);
    const struct
    {
        std::string file;
        const char* stored;
    } cases[] = {{factorySkin, "%FACTORY_SKINS_PATH%/dark/main.xml"}, {userSkin, "%USER_SKINS_PATH%/mine.xml"}};
    for (const auto& c : cases)
    {
        gui->SetSkinFile(c.file.c_str());
        CMemDataObject data;
        gui->Serialize(data);
        EXPECT_EQ(StoredText(data, "skinFile"), c.stored);
    }

    // Loading expands the token and resolves "old/..", so the result equals the plain user path.
    CMemDataObject data;
    data.WriteInt("version", 1);
    data.WriteBool("useDefault", false);
    data.WriteString("skinFile", "%USER_SKINS_PATH%/old/../mine.xml");
    ASSERT_TRUE(gui->DeSerialize(data));
    EXPECT_EQ(gui->GetSkinFile(), userSkin);
    EXPECT_FALSE(gui->GetUseDefaultSkin());

    // The stream still holds "skinFile" from before; with "useDefault" on, that path must lose to
    // default.xml.
    data.WriteBool("useDefault", true);
    ASSERT_TRUE(gui->DeSerialize(data));
    EXPECT_TRUE(gui->GetUseDefaultSkin());
    EXPECT_EQ(gui->GetSkinFile(), SkinsFolder() + "default.xml");
}

// The zoom is the window's: neither a preset nor an undo step changes it.
TEST_F(PluginGUIState, PresetAndUndoStatesKeepTheZoomAndEmptyStreamsSetFollowingByContext)
{
    MakeGUI();
    gui->SetSkinZoom(1.25);
    CMemDataObject zoomed;
    zoomed.WriteInt("version", 1);
    zoomed.WriteDouble("skinZoom", 2.0);
    zoomed.WriteBool("followHostZoom", false);
    for (const char* name : {"Preset", "Undo"})
    {
        const Core::CNamedAttributes context = Context(name);
        CMemDataObject data(&context);
        // The values are written once without a context, then copied into a stream that has one,
        // so both contexts read the same input: a zoom of 2.0 that must not replace 1.25.
        zoomed.CopyTo(data);
        gui->DeSerialize(data);
        EXPECT_EQ(gui->GetSkinZoom(), 1.25) << name;
        EXPECT_TRUE(gui->GetFollowHostZoom()) << name;
    }

    const struct
    {
        const char* context;
        bool before, after;
    } cases[] = {{"Init", false, true}, {nullptr, true, false}, {"Undo", true, true}};
    // With nothing to read, the context alone decides: "Init" turns following on, no context turns
    // it off, "Undo" leaves it as it was.
    for (const auto& c : cases)
    {
        gui->SetFollowHostZoom(c.before);
        const Core::CNamedAttributes context = Context(c.context);
        Serialization::CEmptyDataObject empty(false, &context);
        gui->DeSerialize(empty);
        EXPECT_EQ(gui->GetFollowHostZoom(), c.after) << (c.context != nullptr ? c.context : "no context");
    }
}

TEST_F(PluginGUIState, SkinObjectWithoutStateKeepsTheEntryAndAnEmptyOneClearsIt)
{
    MakeGUI();
    // Loads one "skin" object and returns the page in the last stored entry, or -1 when that entry
    // does not hold exactly one parameter.
    auto load = [&](const CSkinWriter& skin)
    {
        CMemDataObject data;
        data.WriteInt("version", 1);
        data.WriteObject("skin", skin);
        gui->DeSerialize(data);
        AppEngine::CModelState state;
        gui->CopySkinState(gui->GetSkinStatesCount() - 1, state);
        return state.Params().size() == 1 ? state.Params()[0].value : -1.0;
    };
    CSkinWriter withPage;
    withPage.page = 2;
    // The three loads build on each other: the first stores 2, the second has a version but no
    // "state" and so keeps 2, the third is empty and clears the entry, giving -1.
    EXPECT_EQ(load(withPage), 2.0);
    EXPECT_EQ(load(CSkinWriter{}), 2.0);
    CSkinWriter empty;
    empty.withVersion = false;
    EXPECT_EQ(load(empty), -1.0);
}

TEST_F(PluginGUIState, ApplyStepTable)
{
    MakeGUI();
    // No window: a preset state adds its own entry after the base one; any other context keeps one.
    const struct
    {
        const char* context;
        int entries;
    } closed[] = {{"Init", 1}, {"Preset", 2}, {"Preset", 2}, {"Undo", 1}};
    CSkinWriter skin;
    skin.page = 1;
    // The rows run on one editor, so the counts follow on: the second "Preset" replaces the preset
    // entry instead of adding a third, and "Undo" drops back to one.
    for (const auto& c : closed)
    {
        const Core::CNamedAttributes context = Context(c.context);
        CMemDataObject data(&context);
        data.WriteInt("version", 1);
        data.WriteObject("skin", skin);
        gui->DeSerialize(data);
        EXPECT_EQ(gui->GetSkinStatesCount(), c.entries) << c.context;
    }

    // With a window: the same skin takes the state without a rebuild, another file rebuilds.
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    // The page loaded while closed is applied when the window opens.
    EXPECT_EQ(SkinParam("page")->GetValue(), 1.0);
    const int builds = gui->GetSkinBuildCount();
    skin.page = 3;
    for (const char* context : {"Undo", "Undo", "Preset", "Init"})
    {
        const Core::CNamedAttributes attributes = Context(context);
        CMemDataObject data(&attributes);
        data.WriteInt("version", 1);
        data.WriteObject("skin", skin);
        gui->DeSerialize(data);
        EXPECT_EQ(SkinParam("page")->GetValue(), 3.0) << context;
        EXPECT_EQ(gui->GetSkinBuildCount(), builds) << context;
        // Moves the page off 3, so the next context has to apply the state itself to pass.
        SkinParam("page")->SetValue(0.0);
    }
    // Same content under another name: the path alone forces the rebuild, and "page" exists in the
    // new skin to receive the 3.
    WriteText(SkinsFolder() + "other.xml", kDefaultSkin);
    CMemDataObject other;
    other.WriteInt("version", 1);
    other.WriteBool("useDefault", false);
    other.WriteString("skinFile", "%FACTORY_SKINS_PATH%/other.xml");
    other.WriteObject("skin", skin);
    gui->DeSerialize(other);
    EXPECT_EQ(gui->GetSkinBuildCount(), builds + 1);
    EXPECT_EQ(gui->GetSkinFile(), SkinsFolder() + "other.xml");
    EXPECT_EQ(SkinParam("page")->GetValue(), 3.0);
}

TEST_F(PluginGUIState, PluginStateCarriesTheEditorAsItsGUIObject)
{
    MakeGUI();
    gui->SetSkinZoom(1.5);
    const std::string whole = StateText(nullptr);
    EXPECT_NE(whole.find("<GUI"), std::string::npos);
    EXPECT_NE(whole.find("skinZoom"), std::string::npos);
    const std::string preset = StateText("Preset");
    EXPECT_NE(preset.find("<GUI"), std::string::npos);
    EXPECT_EQ(preset.find("skinZoom"), std::string::npos);

    // A state without "GUI" hands the editor an empty stream.
    gui->SetFollowHostZoom(false);
    // Following was just switched off, so finding it on shows that the empty stream was handled as
    // "Init".
    Load("<Preset version=\"4\"/>", "Init");
    EXPECT_TRUE(gui->GetFollowHostZoom());
    Load(whole, nullptr);
    EXPECT_EQ(gui->GetSkinZoom(), 1.5);
}

// The plug-in's state lock suspends the editor's skin model for its outermost
// bracket, a state load inside it included.
TEST_F(PluginGUIState, TheStateLockSuspendsTheSkinModelForItsOutermostBracket)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    const std::string whole = StateText(nullptr);
    const struct
    {
        int depth;
        bool load;
    } cases[] = {{1, false}, {2, false}, {1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << (c.load ? ", with a load" : ""));
        CCounter switched;
        SkinModel().GetEnabledChangedEvent().AddListener(&switched);
        for (int i = 0; i < c.depth; ++i)
            Model().LockState();
        Pump();
        EXPECT_FALSE(SkinModel().IsEnabled());
        if (c.load)
            Load(whole, nullptr);
        // Starts at 1 to leave one lock held: at depth 2 it unlocks once, at depth 1 not at all.
        for (int i = 1; i < c.depth; ++i)
            Model().UnlockState();
        Pump();
        EXPECT_FALSE(SkinModel().IsEnabled()) << "inner unlocks and loads leave it off";
        Model().UnlockState();
        Pump();
        EXPECT_TRUE(SkinModel().IsEnabled());
        // The counter is local to this pass, so it must be disconnected before it goes out of
        // scope.
        SkinModel().GetEnabledChangedEvent().Disconnect(&switched);
        // One switch off and one on, whatever the depth and even with a load inside.
        EXPECT_EQ(switched.count, 2);
    }
}

TEST_F(PluginGUIState, PluginStateLoadSwitchesTheSkinModelOffOnce)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    const std::string whole = StateText(nullptr);
    CCounter switched;
    SkinModel().GetEnabledChangedEvent().AddListener(&switched);
    Load(whole, nullptr);
    Pump();
    SkinModel().GetEnabledChangedEvent().Disconnect(&switched);
    // Without an outer lock a load still makes just one off and on pair, so listeners are not
    // called for each step within it.
    EXPECT_EQ(switched.count, 2);
    EXPECT_TRUE(SkinModel().IsEnabled());
}

} // namespace
} // namespace Orvel::Tests
