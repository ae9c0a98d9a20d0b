// Sub-skins (OVML_WIDGET) inside a skin widget on the memory backend: inline
// and file sources, the reload rules of their objects, the state kept across
// reloads, the persistent data, skins that embed themselves, and reloads still
// queued when the sub-skin goes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/Command.h"
#include "core/objects/DynamicObject.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"
#include "serialization/AppObjectsDictionary.h"
#include "serialization/MemDataObject.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/GUISkinWidget.h"
#include "skinui/loader/SubSkinLightWidget.h"
#include "skinui/loader/SubSkinPersistentData.h"
#include "tests/datamodel/capture/wrappers/WrapperCatalogueCheck.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

namespace Obj = DataModel::Objects;
namespace T = WinUi::Testing;
using Testing::CRecordingWidgetParser;

// The text is copied into the command, so the caller's buffer may go before the command runs. The
// target is held by reference and has to exist until then.
class CWriteText : public virtual Core::ICommand
{
public:
    CWriteText(Obj::ICaptureString& target, const char* text) : m_target(target), m_text(text) {}
    void Execute() override { m_target.SetValue(m_text.c_str()); }

private:
    Obj::ICaptureString& m_target;
    const std::string m_text;
};

// A sub-skin made of one element Q that records its tag, and a persistent
// parameter "level".
std::string TaggedSkin(const char* tag)
{
    // The maximum of 10 leaves room for the values 7 and 4 that tests write to "level". As the
    // parameter is persistent, it is published without any element referring to it.
    return std::string("<SKIN><MODEL><PARAM id='level' persistent='true' max='10'/></MODEL><Q tag='") + tag +
           "'/></SKIN>";
}

// One main skin is loaded into a widget inside a top-level window, with its files in a temporary
// folder. Each Q built in any sub-skin reports here, so a test can follow which source was loaded,
// in what order, and in which skin and window.
class CSubSkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend is chosen before Open creates the first native window.
        T::UseMemoryBackend();
        // The process id and the test name go into the folder name, so tests running at the same
        // time do not overwrite each other's skins.
        folder = std::filesystem::temp_directory_path() /
                 ("subskin-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // P refers to identifiers in pass 1; Q records where each sub-skin was built.
        widget.GetLoader().GetHandler().AddCustomWidgetParser("P", new CRecordingWidgetParser, true);
        auto* q = new CRecordingWidgetParser;
        // The callback is registered once on the main loader but also runs for the sub-skins, and
        // the handler it receives tells which skin is being built. It captures the fixture, so it
        // must not run after the fixture is gone.
        q->onBuild = [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
        {
            const char* tag = attributes.GetValue("tag");
            built.push_back(tag);
            // The maps hold borrowed pointers and keep the latest build for a tag: when a skin
            // with the same tag is built again, its entry is replaced, while the list of tags
            // grows by one more.
            subSkins[tag] = &handler.GetSkinUI();
            windows[tag] = handler.GetCurrentWindow();
            return true;
        };
        widget.GetLoader().GetHandler().AddCustomWidgetParser("Q", q, true);
        for (const char* tag : {"a", "b", "c"})
            Write(std::string(tag) + ".ovml", TaggedSkin(tag));
    }
    void TearDown() override
    {
        // The skin is unloaded while the maps and lists that the Q callback writes to still exist,
        // and before its files are deleted.
        widget.UnloadSkin();
        std::filesystem::remove_all(folder);
    }
    void Write(const std::string& name, const std::string& text)
    {
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // a skin is loaded next. An existing file of that name is overwritten.
        std::ofstream(folder / name) << text;
    }
    // The skin "main.ovml" loaded into the widget in its window.
    bool LoadMain(const std::string& body, const std::string& rootAttributes = "")
    {
        // Nothing is put between the tag name and the attributes, so a caller that gives root
        // attributes has to start them with a space.
        Write("main.ovml", "<SKIN" + rootAttributes + ">" + body + "</SKIN>");
        Open();
        const bool loaded = widget.LoadSkinFile((folder / "main.ovml").c_str(), nullptr, 1.0);
        // Loading may leave work in the queue. Pumping here lets a test check the settled result
        // directly after this call.
        Pump();
        return loaded;
    }
    void Open()
    {
        // Open can be called again in the same test once the native window has been destroyed, as
        // the test of content sizes does for each case.
        window.SetSize({400, 300});
        ASSERT_TRUE(window.Create(WinUi::HWND(nullptr)));
        GUI::CWidgetBase* parent = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
        ASSERT_NE(parent, nullptr);
        widget.SetSize({300, 200});
        ASSERT_TRUE(widget.Create(*parent));
    }
    // The limit of 2000 milliseconds, counted from now on the layer's own clock, keeps work that
    // queues itself again and again from holding the test forever.
    static void Pump() { T::PumpUntilIdle(WinUi::LayerNowMs() + 2000); }
    Runtime::IDynamicObject* Object(const char* id)
    {
        // The lookup goes to the model of the main skin. It gives null for an identifier that is
        // not published, and some tests check for just that.
        return widget.GetSkinData().GetSkinModel().GetObjects()->GetObject(id);
    }
    Obj::ICaptureString& String(const char* id)
    {
        auto* object = Runtime::GetInterfaceAs<Obj::ICaptureString>(Object(id));
        EXPECT_NE(object, nullptr) << id;
        return *object;
    }
    // The sub-skin widgets under a light widget, depth first.
    static void FindSubSkins(GUI::ILightWidget& widget, std::vector<CGUISubSkinLightWidget*>& found)
    {
        // A match is recorded before its children are visited, so a containing sub-skin comes
        // before those nested in it, and siblings keep the order of the iteration.
        if (auto* subSkin = dynamic_cast<CGUISubSkinLightWidget*>(&widget))
            found.push_back(subSkin);
        // The caller owns the iterator, hence the smart pointer. A widget may return null instead
        // of an iterator, which ends the descent there.
        std::unique_ptr<Core::I2WaysIterator<GUI::ILightWidget>> children(widget.CreateChildrenIterator());
        if (children == nullptr)
            return;
        for (children->First(); !children->IsEnd(); children->Next())
            FindSubSkins(children->GetCurrent(), found);
    }
    // The skin is passed in because each sub-skin has a model of its own: "level" of a sub-skin is
    // looked up there and not among the objects of the main skin.
    Obj::ICaptureParam* Param(ISkinUI& skin, const char* id)
    {
        return Runtime::GetInterfaceAs<Obj::ICaptureParam>(skin.GetSkinModel().GetObjects()->GetObject(id));
    }

    std::filesystem::path folder;
    Testing::CTopWindow window;
    CGUISkinWidget widget;
    std::vector<std::string> built;
    std::map<std::string, ISkinUI*> subSkins;
    std::map<std::string, GUI::IWindow*> windows;
};

TEST_F(CSubSkinTest, InlineAndFileSourcesLoadAndSeeOnlyTheParentObjectsTheyReferTo)
{
    Write("refs.ovml", "<SKIN><P ref='gain;alive;window.loaded'/><Q tag='refs'/></SKIN>");
    // The inline source is a skin written inside an attribute, so its angle brackets are escaped.
    // Reading the main skin turns them back, and the sub-skin's parser receives plain markup. The
    // element "f" gives both a file and a text to show which one wins.
    ASSERT_TRUE(LoadMain("<MODEL><PARAM id='gain'/></MODEL><WIDGET drop_target_ids='gain'/>"
                         "<OVML_WIDGET id='inl' innerOVML=\"&lt;SKIN&gt;&lt;Q tag='inline'/&gt;&lt;/SKIN&gt;\"/>"
                         "<OVML_WIDGET id='f' src='refs.ovml' innerOVML='&lt;SKIN/&gt;'/>"
                         "<P ref='f.innerOVML;f.src;inl.loaded;window.loaded'/>"));
    // The tags follow the order of the elements in the main skin. The text of "f" holds no Q, so
    // the tag "refs" can only come from its file.
    EXPECT_EQ(built, (std::vector<std::string>{"inline", "refs"}));
    EXPECT_EQ(String("f.innerOVML").GetValue(), nullptr) << "with both, the file is used";
    EXPECT_STREQ(String("f.src").GetValue(), "refs.ovml");
    EXPECT_EQ(Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(Object("inl.loaded"))->GetValue(), 1.0);

    ISkinModel& sub = subSkins.at("refs")->GetSkinModel();
    // This compares addresses: the sub-skin must see the very same "gain" object as its parent,
    // not a copy with the same value.
    EXPECT_EQ(sub.GetObjects()->GetObject("gain"), Object("gain"));
    for (const char* own : {"alive", "window.loaded"})
    {
        // The parent must have an object under this name, since otherwise the comparison below
        // would be made against null and prove little.
        ASSERT_NE(Object(own), nullptr) << own;
        EXPECT_NE(sub.GetObjects()->GetObject(own), Object(own)) << own;
    }
}

// A sub-skin's published values as their catalogue entries, each followed after
// the sub-skin widget changed directly: its load switch (bool, writable, the
// wrapper's own event), its file and inline sources (text, writable, the
// widget's source events) and its loaded state (ISkinWidget bool, read-only, the
// sub-skin's loaded event). The entries run in order: with loading switched
// off a new file waits, and switching it on again loads that file.
TEST_F(CSubSkinTest, PublishedValuesMatchTheirCatalogueEntries)
{
    using DataModel::Testing::EWrapperKind;
    using DataModel::Testing::EWrapperProvider;
    ASSERT_TRUE(LoadMain("<OVML_WIDGET id='f' src='a.ovml'/>"
                         "<OVML_WIDGET id='g' innerOVML=\"&lt;SKIN/&gt;\"/>"
                         "<P ref='f.load_enabled;f.src;f.loaded;g.innerOVML'/>"));
    std::vector<CGUISubSkinLightWidget*> found;
    // The search keeps the order of the elements, so the first widget found is "f" with the file
    // source and the second is "g" with the inline text.
    FindSubSkins(widget.GetRootLightWidget(), found);
    ASSERT_EQ(found.size(), 2u);
    CGUISubSkinLightWidget& file = *found[0];
    CGUISubSkinLightWidget& inline_ = *found[1];
    ASSERT_TRUE(file.IsLoaded());
    // The text is kept in a variable because two of the callbacks below refer to it and run later,
    // inside the check.
    const std::string text = TaggedSkin("inline");
    // Each entry joins what is expected of a published object with a callback that changes the
    // widget directly and one that reads the expected value back. For the two sources that value
    // is the length of the text, as the entries compare numbers.
    const DataModel::Testing::SCatalogueEntry entries[] = {
        {"f.load_enabled", EWrapperKind::Param, true, EWrapperProvider::Own, [&] { file.SetLoadEnabled(false); },
         [&] { return file.IsLoadEnabled() ? 1.0 : 0.0; }},
        {"f.src", EWrapperKind::String, true, EWrapperProvider::Owners, [&] { file.SetFileSource("b.ovml"); },
         [&] { return double(std::string(file.GetFileSource()).size()); }},
        {"f.loaded", EWrapperKind::Param, false, EWrapperProvider::Owners,
         [&]
         {
             file.SetLoadEnabled(true);
             Pump();
         },
         [&] { return file.IsLoaded() ? 1.0 : 0.0; }},
        {"g.innerOVML", EWrapperKind::String, true, EWrapperProvider::Owners,
         [&] { inline_.SetInlineSource(text.c_str()); }, [&] { return double(text.size()); }},
    };
    for (const DataModel::Testing::SCatalogueEntry& entry : entries)
        DataModel::Testing::CheckCatalogueEntry(Object(entry.id), entry);
    // The last entry has only set a new inline source. Its load is still to come, and "inline"
    // joins the list once the queue has run.
    Pump();
    EXPECT_TRUE(file.IsLoaded());
    // "a" comes from the first load and "b" from switching loading on again after the source had
    // changed. The first text of "g" is an empty skin without a Q and leaves no trace.
    EXPECT_EQ(built, (std::vector<std::string>{"a", "b", "inline"}));
}

TEST_F(CSubSkinTest, AnItemMadeWhileTheSubSkinRunsReportsItsErrorOnce)
{
    auto* fault = new CRecordingWidgetParser;
    fault->onBuild = [](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
    {
        // The message is logged for index 1 only, so item 0, made during the load, stays quiet.
        // The build still returns true, which shows that a logged error is enough to be reported.
        if (std::string(attributes.GetValue("tag")) == "1")
            handler.GetMessageLog()->LogMessage(0, "item fault", 0);
        return true;
    };
    widget.GetLoader().GetHandler().AddCustomWidgetParser("FAULT", fault, true);
    Write("items.ovml", "<SKIN><Q tag='items'/><COLLECTION id='c' count='1'><FAULT tag='$item_index$'/>"
                        "</COLLECTION></SKIN>");
    ASSERT_TRUE(LoadMain("<OVML_WIDGET id='s' src='items.ovml'/>"));
    // The collection belongs to the sub-skin's model, which is reached through the skin that Q
    // recorded under the tag "items".
    auto* collection =
        Runtime::GetInterfaceAs<ICollection>(subSkins.at("items")->GetSkinModel().GetObjects()->GetObject("c"));
    ASSERT_NE(collection, nullptr);
    ::testing::internal::CaptureStderr();
    // Going from 1 to 2 items makes c[1] while the skin is already running. The capture starts
    // just before, so output from the first load is not part of the text.
    collection->SetCount(2);
    const std::string box = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("OVML Loading Error"), std::string::npos) << box;
    const size_t first = box.find("c[1]: item fault");
    EXPECT_NE(first, std::string::npos) << box;
    // The second search starts one character after the first hit, so finding nothing there means
    // that the message occurs exactly once.
    EXPECT_EQ(box.find("c[1]: item fault", first + 1), std::string::npos) << "once: " << box;
}

TEST_F(CSubSkinTest, PassOneCollectsWhatNestedSubSkinsReferTo)
{
    // main holds outer.ovml (its file wins over its text), which holds an
    // inline sub-skin that names "deep.value".
    Write("outer.ovml", "<SKIN><P ref='outer.value'/><OVML_WIDGET innerOVML=\"&lt;SKIN&gt;&lt;P "
                        "ref='deep.value'/&gt;&lt;/SKIN&gt;\"/></SKIN>");
    Write("main.ovml", "<SKIN><OVML_WIDGET src='outer.ovml' innerOVML=\"&lt;SKIN&gt;&lt;P "
                       "ref='ignored.value'/&gt;&lt;/SKIN&gt;\"/></SKIN>");
    // No window is opened in this test: pass one needs only the file and returns the set of
    // identifiers that the skins refer to.
    const ISkinModelExposure* referenced = widget.PreParseSkinFile((folder / "main.ovml").c_str());
    ASSERT_NE(referenced, nullptr);
    EXPECT_TRUE(referenced->IsExposed("outer.value"));
    // The name is two levels down: main.ovml refers to outer.ovml, whose inline text refers to
    // "deep.value". Pass one has to follow files and inline texts alike to collect it.
    EXPECT_TRUE(referenced->IsExposed("deep.value"));
    EXPECT_FALSE(referenced->IsExposed("ignored.value"));
    EXPECT_TRUE(built.empty()) << "pass 1 builds nothing";
}

TEST_F(CSubSkinTest, TheImportFlagsChooseWhatTheSubSkinsParserInherits)
{
    struct SCase
    {
        const char* flags;
        const char* body;
        std::vector<std::string> built;
    };
    // These two files use the elements QD and TQ without defining them. They can build a Q only if
    // the sub-skin's parser takes over the definitions of its parent.
    Write("defined.ovml", "<SKIN><QD/></SKIN>");
    Write("templated.ovml", "<SKIN><TQ/></SKIN>");
    const std::string parent = "<SKIN><DEFINE><QD base_type='Q' tag='defined'/></DEFINE>"
                               "<TEMPLATE id='TQ'><Q tag='templated'/></TEMPLATE>";
    // Without flags both kinds are inherited. Switching off defines or templates leaves the
    // matching file with nothing to build, while switching off variables must not affect a define.
    for (const SCase& c : {SCase{"", "defined", {"defined"}}, SCase{"import_defines='0'", "defined", {}},
                           SCase{"import_variables='false'", "defined", {"defined"}},
                           SCase{"", "templated", {"templated"}}, SCase{"import_templates='0'", "templated", {}}})
    {
        built.clear();
        Write("main.ovml", parent + "<OVML_WIDGET src='" + c.body + ".ovml' " + c.flags + "/></SKIN>");
        ::testing::internal::CaptureStderr();
        // The result of the load is not looked at, and the captured output is thrown away. What
        // counts is the list of built tags, which is empty where a flag withholds the definition.
        widget.LoadSkinFile((folder / "main.ovml").c_str(), nullptr, 1.0);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(built, c.built) << c.flags << " " << c.body;
        widget.UnloadSkin();
    }
}

TEST_F(CSubSkinTest, WritingTheSourceReloadsUnlessThePathIsEquivalentAndAMissingFileFallsBackSilently)
{
    ASSERT_TRUE(LoadMain("<OVML_WIDGET id='f' src='a.ovml'/><P ref='f.src;f.loaded'/>"));
    ASSERT_EQ(built, (std::vector<std::string>{"a"}));
    Obj::ICaptureString& src = String("f.src");

    // Resolving the path step by step leaves "a.ovml": the leading dot goes, "x" and ".." cancel
    // out, and the double slash counts as one. No folder "x" is made, so the comparison cannot
    // depend on its existence.
    src.SetValue("./x/..//a.ovml");
    Pump();
    EXPECT_EQ(built.size(), 1u) << "an equivalent path does not reload";

    src.SetValue("b.ovml");
    Pump();
    EXPECT_EQ(built.back(), "b");

    ::testing::internal::CaptureStderr();
    // The order of loads is a, b and then a again. The fallback goes to the src written on the
    // element and not to the last file that worked, and no error box may appear on the way.
    src.SetValue("missing.ovml");
    Pump();
    const std::string boxes = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.find("OVML"), std::string::npos) << boxes;
    EXPECT_EQ(built.back(), "a") << "the element's own src";
    EXPECT_EQ(Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(Object("f.loaded"))->GetValue(), 1.0);
}

TEST_F(CSubSkinTest, WhileLoadingIsDisabledOnlyTheLastSourceLoadsOnceEnabled)
{
    ASSERT_TRUE(LoadMain("<OVML_WIDGET id='f' src='a.ovml' load_enabled='0'/>"
                         "<P ref='f.src;f.innerOVML;f.load_enabled'/>"));
    EXPECT_TRUE(built.empty()) << "nothing loads after the build";
    // The three writes switch from file to text and back to file. Only the last may count, in its
    // kind as well as its value: keeping the text would build "inline", and loading each one would
    // build three skins.
    String("f.src").SetValue("b.ovml");
    String("f.innerOVML").SetValue(TaggedSkin("inline").c_str());
    String("f.src").SetValue("c.ovml");
    Pump();
    EXPECT_TRUE(built.empty());
    // Switching loading on is what starts the waiting load; no further write to the source is
    // needed.
    Runtime::GetInterfaceAs<Obj::ICaptureParam>(Object("f.load_enabled"))->SetValue(1.0);
    Pump();
    EXPECT_EQ(built, (std::vector<std::string>{"c"}));
}

TEST_F(CSubSkinTest, PersistentObjectsKeepTheirValuesAcrossAReload)
{
    ASSERT_TRUE(LoadMain("<OVML_WIDGET id='f' src='a.ovml'/><P ref='f.src'/>"));
    // The value is written in the skin from a.ovml. b.ovml declares a parameter of the same name,
    // and through that name the 7 has to arrive in the new model.
    Param(*subSkins.at("a"), "level")->SetValue(7.0);
    String("f.src").SetValue("b.ovml");
    Pump();
    ASSERT_EQ(built.back(), "b");
    EXPECT_EQ(Param(*subSkins.at("b"), "level")->GetValue(), 7.0);
    // The reloaded model runs exactly while its parent's does.
    ISkinModel& sub = subSkins.at("b")->GetSkinModel();
    // The reload must leave the new model enabled by itself, because the parent was started
    // earlier and is not started again.
    EXPECT_TRUE(sub.IsEnabled());
    widget.Stop();
    EXPECT_FALSE(sub.IsEnabled());
}

TEST_F(CSubSkinTest, PersistentDataHoldsTheWholeTextAndItsStateAndRestoresThem)
{
    const std::string inline_ = TaggedSkin("inline");
    std::string escaped;
    // Only the angle brackets are replaced. The text contains no ampersand and uses single quotes,
    // so it fits into the double-quoted attribute without further escaping.
    for (char c : inline_)
        escaped += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : std::string(1, c);
    ASSERT_TRUE(LoadMain("<OVML_WIDGET id='s' src='a.ovml' persistent='true'/>"
                         "<OVML_WIDGET id='t' innerOVML=\"" + escaped + "\" persistent='true'/>"));
    // No element refers to these identifiers: persistent='true' on the sub-skin element is enough
    // to publish its data object and to list it among the persistent ones.
    auto* text = Runtime::GetInterfaceAs<Obj::ICaptureCustomProperty>(Object("t.persistent_data"));
    auto* file = Runtime::GetInterfaceAs<Obj::ICaptureCustomProperty>(Object("s.persistent_data"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(widget.GetSkinData().GetSkinModel().GetPersistentObjects()->GetObject("t.persistent_data"), nullptr);

    // Golden data of the inline sub-skin, with its level at 4.
    Param(*subSkins.at("inline"), "level")->SetValue(4.0);
    Serialization::CMemDataObject saved;
    ASSERT_TRUE(text->GetValue().Serialize(saved));
    // ReadString hands back an array that the caller owns, so both texts are released with
    // delete[] after the checks.
    char* type = nullptr;
    char* source = nullptr;
    ASSERT_TRUE(saved.ReadString("srcType", type));
    ASSERT_TRUE(saved.ReadString("src", source));
    EXPECT_STREQ(type, "string");
    EXPECT_EQ(std::string(source), inline_);
    delete[] type;
    delete[] source;
    CModelState state;
    ASSERT_TRUE(saved.ReadObject("state", state));
    // The state holds the one persistent parameter of the sub-skin and nothing more, with the 4
    // written just before the data was taken.
    ASSERT_EQ(state.Params().size(), 1u);
    EXPECT_EQ(state.Params()[0].name, "level");
    EXPECT_EQ(state.Params()[0].value, 4.0);

    // "File" is not "file": the kind read before stays.
    CSubSkinPersistentData data;
    // A value is set beforehand so that "left alone" can be told from "reset". The unknown
    // spelling does not make the read fail, and the source in the same stream is still taken over.
    data.sourceType = 1;
    Serialization::CMemDataObject wrongCase;
    wrongCase.WriteString("srcType", "File");
    wrongCase.WriteString("src", "b.ovml");
    EXPECT_TRUE(data.DeSerialize(wrongCase));
    EXPECT_EQ(data.sourceType, 1);
    EXPECT_EQ(data.source, "b.ovml");
    EXPECT_FALSE(data.DeSerialize(Serialization::CMemDataObject{})) << "an empty stream";

    // An unknown kind writes no "srcType" but still the source and the state, and says so.
    data.sourceType = 2;
    Serialization::CMemDataObject unknownKind;
    // The result is false although the stream has been partly written, so false here does not mean
    // that nothing was stored.
    EXPECT_FALSE(data.Serialize(unknownKind));
    char* kept = nullptr;
    EXPECT_FALSE(unknownKind.ReadString("srcType", kept));
    ASSERT_TRUE(unknownKind.ReadString("src", kept));
    EXPECT_STREQ(kept, "b.ovml");
    delete[] kept;
    CModelState keptState;
    EXPECT_TRUE(unknownKind.ReadObject("state", keptState));

    // The file sub-skin takes the text with its state, without marking it stale.
    CSubSkinPersistentData stored;
    ASSERT_TRUE(stored.DeSerialize(saved));
    // The saved data came from "t" and is given to "s", which was loaded from a file. Its source
    // must therefore change from a file to a text.
    file->SetValue(stored);
    Pump();
    EXPECT_EQ(built.back(), "inline");
    // Q has replaced the entry for "inline" with the skin now built inside "s", so the 4 read here
    // was restored from the data and is not the value still held by "t".
    EXPECT_EQ(Param(*subSkins.at("inline"), "level")->GetValue(), 4.0);
    // The cast to a reference throws if the object is of another class, so a wrong type cannot
    // pass unnoticed.
    EXPECT_FALSE(dynamic_cast<CSubSkinPersistentWrapper&>(*file).IsStale());

    // Any other value goes back to the element's src file.
    file->SetValue(Obj::CEmptyDynamicPropertyValue{});
    Pump();
    EXPECT_EQ(built.back(), "a");
}

TEST_F(CSubSkinTest, ASkinEmbeddingItselfOrTooDeepFailsOnceAndWithoutEnd)
{
    struct SCase
    {
        const char* name;
        const char* line;
    };
    // self embeds itself; x and y embed each other; deep embeds itself through
    // a folder link, so every path differs and only the depth stops it.
    Write("self.ovml", "<SKIN><OVML_WIDGET src='self.ovml'/></SKIN>");
    Write("x.ovml", "<SKIN><OVML_WIDGET src='y.ovml'/></SKIN>");
    Write("y.ovml", "<SKIN><OVML_WIDGET src='x.ovml'/></SKIN>");
    Write("deep.ovml", "<SKIN><OVML_WIDGET src='loop/deep.ovml'/></SKIN>");
    // The link points to its own folder, so "loop/deep.ovml" is the same file again. Each level
    // adds another "loop" to the path, and a comparison of paths finds no repetition.
    std::filesystem::create_directory_symlink(".", folder / "loop");
    for (const SCase& c : {SCase{"self.ovml", "is one of the skins that contain it"},
                           SCase{"x.ovml", "is one of the skins that contain it"},
                           SCase{"deep.ovml", "nest more than 16 levels deep"}})
    {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(widget.LoadSkinFile((folder / c.name).c_str(), nullptr, 1.0)) << c.name;
        const std::string box = ::testing::internal::GetCapturedStderr();
        std::size_t count = 0;
        // The search goes on one character after each hit and counts them all. Exactly one is
        // expected, so the message must not be repeated by each of the skins that contain the
        // failing one.
        for (std::size_t at = box.find(c.line); at != std::string::npos; at = box.find(c.line, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << c.name << "\n" << box;
    }
}

TEST_F(CSubSkinTest, PointingARunningSubSkinAtItsParentFailsThatSubSkinOnly)
{
    ASSERT_TRUE(LoadMain("<OVML_WIDGET id='f' src='a.ovml'/><OVML_WIDGET id='g' src='b.ovml'/>"
                         "<P ref='f.src;f.loaded;g.loaded'/>"));
    ::testing::internal::CaptureStderr();
    // The full path leads to the main skin, which contains "f". The loop is thus created while
    // everything is running, not found during the first load.
    String("f.src").SetValue((folder / "main.ovml").c_str());
    Pump();
    const std::string box = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(box.find("is one of the skins that contain it"), std::string::npos) << box;
    EXPECT_EQ(built.back(), "a") << "it falls back to its element's src";
    // The neighbour "g" and the main skin are checked as well, because the failure must stay with
    // the sub-skin whose source was changed.
    EXPECT_EQ(Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(Object("g.loaded"))->GetValue(), 1.0);
    EXPECT_TRUE(widget.IsLoaded());
}

TEST_F(CSubSkinTest, ASubSkinWindowOpensWithTheSubSkinInsideAndClosingHidesIt)
{
    ASSERT_TRUE(LoadMain("<OVML_WINDOW id='w' title='sub window' src='a.ovml' width='100' height='80'/>"
                         "<P ref='w.visible;w.title;w.content.src;w.content.loaded;w.src'/>"));
    ASSERT_EQ(built, (std::vector<std::string>{"a"}));
    // Q recorded the window it was built in. That is how the test reaches the window that the
    // element created.
    GUI::IWindow* subWindow = windows.at("a");
    ASSERT_NE(subWindow, nullptr) << "the sub-skin is built inside a window";
    // The cast brings the address of the main window to the same interface type, so that the two
    // pointers can be compared.
    EXPECT_NE(subWindow, static_cast<GUI::IWindow*>(&window));
    EXPECT_NE(subWindow->GetHandle(), nullptr);
    EXPECT_TRUE(subWindow->IsVisible());
    EXPECT_EQ(Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(Object("w.visible"))->GetValue(), 1.0);
    EXPECT_STREQ(String("w.title").GetValue(), "sub window");
    EXPECT_EQ(Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(Object("w.content.loaded"))->GetValue(), 1.0);
    // P does refer to "w.src", so its absence is not due to a missing reference. The source is
    // published under "w.content".
    EXPECT_EQ(Object("w.src"), nullptr) << "the sub-skin's objects belong to the content";

    // Its source object reloads the sub-skin in the same window.
    String("w.content.src").SetValue("b.ovml");
    Pump();
    ASSERT_EQ(built.back(), "b");
    EXPECT_EQ(windows.at("b"), subWindow);

    // Writing 0 to the visible object closes the window in the same way as an outside request, and
    // the object must then show the new state.
    Runtime::GetInterfaceAs<Obj::ICaptureParam>(Object("w.visible"))->SetValue(0.0);
    Pump();
    EXPECT_FALSE(subWindow->IsVisible());
    EXPECT_EQ(Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(Object("w.visible"))->GetValue(), 0.0);
    EXPECT_NE(subWindow->GetHandle(), nullptr) << "closing hides the window, it is not destroyed";
}

// A sub-skin whose SKIN gives no size takes the size of its content, as any
// automatically sized cell does, whether or not its element gives one; the
// (black) skin around it shows right beside that content.
TEST_F(CSubSkinTest, AnUnsizedSubSkinTakesTheSizeOfItsContentAndShowsIt)
{
    // The width, the height and the last colour describe the visible result, while the three
    // strings before them are pasted into the markup of the main skin. An attribute string has to
    // start with a space.
    struct SCase
    {
        const char* name;
        const char* element; // attributes of the OVML_WIDGET
        const char* root;    // attributes of the sub-skin's SKIN
        const char* content; // the sub-skin's elements, escaped
        int width, height;   // the content's extent
        std::uint32_t last;  // the colour at its bottom right pixel
    };
    const char* const one = "&lt;WIDGET background_color='#30A0A0' width='60' height='30'/&gt;";
    const char* const row = "&lt;ROW&gt;&lt;WIDGET background_color='#30A0A0' width='20' height='10'/&gt;"
                            "&lt;WIDGET background_color='#C04020' width='30' height='10'/&gt;&lt;/ROW&gt;";
    // The first three rows show the same content with the size given in different places. In the
    // last row the widths add up, 20 + 30 = 50, at a height of 10, and the bottom right pixel
    // belongs to the second widget.
    const SCase cases[] = {
        {"nothing sized", "", "", one, 60, 30, 0x30A0A0},
        {"the element sized", " width='60' height='30'", "", one, 60, 30, 0x30A0A0},
        {"only the root sized", "", " width='60' height='30'", one, 60, 30, 0x30A0A0},
        {"a row of two, nothing sized", "", "", row, 50, 10, 0xC04020},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The skin is unloaded before its native window is destroyed. LoadMain opens the window
        // again, so that each case starts with a new one.
        widget.UnloadSkin();
        window.DestroyNative();
        // The column and the root are aligned to the left and the top, which puts the sub-skin at
        // (0, 0). Window coordinates can then be used directly as coordinates of the content.
        ASSERT_TRUE(LoadMain(std::string("<COLUMN h_align='left' v_align='top'><OVML_WIDGET id='s' h_align='left'") +
                             c.element + " innerOVML=\"&lt;SKIN" + c.root + "&gt;" + c.content +
                             "&lt;/SKIN&gt;\"/></COLUMN>",
                             " width='300' height='200' internal_h_align='left' internal_v_align='top'"));
        window.SetVisible(true);
        Pump();
        auto colour = [this](int x, int y)
        {
            std::uint32_t argb = 0;
            EXPECT_TRUE(T::ReadPixel(window.GetHandle(), x, y, &argb));
            // The mask removes the alpha byte, so the result can be compared with plain red, green
            // and blue values.
            return argb & 0xFFFFFFu;
        };
        EXPECT_EQ(colour(0, 0), 0x30A0A0u);
        // Pixels count from zero. With a content of 60 by 30 the last one is (59, 29), while (60,
        // 0) and (0, 30) are the first ones outside and must show the black skin around it.
        EXPECT_EQ(colour(c.width - 1, c.height - 1), c.last);
        EXPECT_EQ(colour(c.width, 0), 0u) << "nothing beyond the content";
        EXPECT_EQ(colour(0, c.height), 0u);
    }
}

TEST_F(CSubSkinTest, AReloadStillQueuedWhenTheSubSkinGoesRunsNothing)
{
    ASSERT_TRUE(LoadMain("<OVML_WIDGET id='f' src='a.ovml'/><P ref='f.src'/>"));
    Obj::ICaptureString& src = String("f.src");
    // Another thread asks through the skin's model thread; the write runs on
    // this thread and queues the reload at the GUI thread's invoker.
    std::thread worker(
        [&]
        {
            widget.GetModelThreadInvoker().Post(
                new CWriteText(src, "b.ovml"), true);
        });
    // The thread is joined before the queue is drained, so the write is certain to be waiting
    // there and is run by the Drain call on this thread.
    worker.join();
    widget.GetModelThreadInvoker().Drain();
    // The write has been carried out, but the GUI queue has not been pumped since. The reload is
    // therefore still pending, which is the situation this test needs.
    ASSERT_EQ(built.size(), 1u) << "the reload waits at the GUI thread";
    widget.UnloadSkin();
    // The file b.ovml exists, so a reload that still ran here would add "b" to the list. The
    // queued entry must find its sub-skin gone and do nothing.
    Pump();
    EXPECT_EQ(built, (std::vector<std::string>{"a"}));
}

} // namespace
} // namespace Orvel::AppEngine
