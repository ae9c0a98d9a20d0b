/*
 * Exercises how one skin model takes in the objects of another, either by reference or through
 * proxies for a worker's model, and how callback chains watch metadata items. Objects are found by
 * identifier: the other model's name, if it has one, goes in front with a dot, and sub-objects
 * such as "gain.max" are entries of their own. A clash makes the import return false, but the
 * remaining objects still arrive. The tests with a worker keep one order: start it, fill its
 * model, expose it, clear the skin model, then disconnect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/MessageLog.h"
#include "core/objects/NamedObjectsFactory.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ObjectInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "skin/model/ModelServices.h"
#include "skin/model/WorkerSkinModel.h"
#include "tests/datamodel/ThreadTestHelpers.h"
#include "tests/skin/SkinModelTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::DataModel::Objects;
using AppEngine::Testing::Names;
using Orvel::Tests::InvokeOrFail;

// Finds an object by its full identifier and queries it for T, so that a test can compare the
// interface pointer with the address of its own object.
template <class T>
T* At(ISkinModel& model, const char* id)
{
    return Runtime::GetInterfaceAs<T>(model.GetObjects()->GetObject(id));
}

struct ImportCase
{
    // An empty name means that neither a prefix nor a dot is added.
    const char* otherName;
    const char* filtered; // the only identifier the filter accepts, or null for no filter
    // Names only the main objects. The test derives the complete list, sub-objects included, from
    // the other model, so these have to be contained in the result and need not be all of it.
    std::vector<std::string> expected;
};

TEST(ModelImport, ObjectsComeInUnderThePrefixedNameByReference)
{
    const ImportCase cases[] = {
        {"amp", nullptr, {"amp.gain", "amp.tone"}},
        {"", nullptr, {"gain", "tone"}},
        {"amp", "amp.tone", {"amp.tone"}},
    };
    for (const ImportCase& c : cases)
    {
        SCOPED_TRACE(c.otherName);
        // Declared before the models and so destroyed after them. The import passes on these very
        // objects, as the last check of the loop shows.
        CCaptureParam gain;
        CCaptureParam tone;
        CSkinModel other(nullptr, nullptr, nullptr, nullptr);
        other.SetName(c.otherName);
        ASSERT_TRUE(other.AddObject("gain", &gain, nullptr, 0));
        ASSERT_TRUE(other.AddObject("tone", &tone, nullptr, 0));
        // Sub-objects of the other model come in as objects of their own.
        std::vector<std::string> expected;
        for (const std::string& name : Names(*other.GetObjects()))
        {
            // "gain" from a model named "amp" becomes "amp.gain"; from a nameless model it stays
            // "gain".
            const std::string id =
                std::string(c.otherName).empty() ? name : std::string(c.otherName) + "." + name;
            if (c.filtered == nullptr || id == c.filtered)
                expected.push_back(id);
        }
        // Constructed with false, the filter accepts just the names added to it. It judges the
        // name with its prefix, so "amp.tone" matches where a bare "tone" would not.
        CSkinModelExposure filter(false);
        if (c.filtered != nullptr)
            filter.AddName(c.filtered);

        CSkinModel model(nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(model.ImportModelObjects(other, c.filtered != nullptr ? &filter : nullptr));
        EXPECT_EQ(Names(*model.GetObjects()), expected);
        for (const std::string& id : c.expected)
            EXPECT_NE(std::find(expected.begin(), expected.end(), id), expected.end()) << id;
        // Without a filter the sub-objects come in on top of the listed objects. With the filter,
        // "amp.tone" admits that object alone, since its sub-objects have longer names.
        EXPECT_EQ(expected.size() > c.expected.size(), c.filtered == nullptr);
        const std::string toneId =
            std::string(c.otherName).empty() ? "tone" : std::string(c.otherName) + ".tone";
        EXPECT_EQ(At<ICaptureParam>(model, toneId.c_str()), static_cast<ICaptureParam*>(&tone));
    }
}

TEST(ModelImport, ATakenIdentifierFailsButTheRestComeIn)
{
    CCaptureParam a, b, c, own;
    CSkinModel other(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(other.AddObject("a", &a, nullptr, 0));
    ASSERT_TRUE(other.AddObject("b", &b, nullptr, 0));
    ASSERT_TRUE(other.AddObject("c", &c, nullptr, 0));
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("b", &own, nullptr, 0));

    // An import is not all or nothing, so false does not mean that the receiver is unchanged. The
    // taken "b" was added between the other two, and the arrival of "c" shows that the import
    // continues past the clash.
    EXPECT_FALSE(model.ImportModelObjects(other, nullptr));
    EXPECT_EQ(At<ICaptureParam>(model, "a"), static_cast<ICaptureParam*>(&a));
    EXPECT_EQ(At<ICaptureParam>(model, "b"), static_cast<ICaptureParam*>(&own));
    EXPECT_EQ(At<ICaptureParam>(model, "c"), static_cast<ICaptureParam*>(&c));
}

TEST(ModelImport, TheExclusionKeepsTheReceiversOwnObjects)
{
    CCaptureParam alive, loaded, gain;
    CSkinModel parent(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent.AddObject("alive", &alive, nullptr, 0));
    ASSERT_TRUE(parent.AddObject("window.loaded", &loaded, nullptr, 0));
    ASSERT_TRUE(parent.AddObject("gain", &gain, nullptr, 0));
    // The same class as the filter, but here the names it exposes are the ones left out. "alive"
    // covers only the object itself, and "alive.*" is needed for its sub-objects.
    CSkinModelExposure exclusion(false);
    for (const char* name : {"window.loaded", "window.loaded.*", "alive", "alive.*"})
        exclusion.AddName(name);

    CSkinModel child(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(child.ImportModelObjectsExcept(parent, nullptr, &exclusion));
    for (const std::string& id : Names(*child.GetObjects()))
        EXPECT_FALSE(exclusion.IsExposed(id.c_str())) << id;
    EXPECT_NE(child.GetObjects()->GetObject("gain"), nullptr);
    EXPECT_NE(child.GetObjects()->GetObject("gain.max"), nullptr);
    EXPECT_EQ(child.GetObjects()->GetObject("alive"), nullptr);
}

TEST(ModelImport, RemovalTakesOutEveryNameTheOtherModelHolds)
{
    CCaptureParam a, own;
    CSkinModel other(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(other.AddObject("a", &a, nullptr, 0));
    CSkinModel model(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(model.AddObject("own", &own, nullptr, 0));
    // Taken before the import, so the comparison after the removal proves two things: the imported
    // names are gone, and the receiver's own object kept its sub-objects.
    const std::vector<std::string> before = Names(*model.GetObjects());
    ASSERT_TRUE(model.ImportModelObjects(other, nullptr));
    ASSERT_NE(model.GetObjects()->GetObject("a.max"), nullptr);
    model.RemoveModelObjects(other);
    EXPECT_EQ(Names(*model.GetObjects()), before);
    // Removal affects only the receiver; the other model still holds its object.
    EXPECT_EQ(At<ICaptureParam>(other, "a"), static_cast<ICaptureParam*>(&a));
}

TEST(ModelImport, AWorkerModelIsSeenThroughCrossThreadProxies)
{
    for (const char* name : {"worker", ""})
    {
        SCOPED_TRACE(name);
        CWorkerSkinModel worker;
        ASSERT_TRUE(worker.Start(-1.0f));
        CSkinModel& inner = worker.GetModel();
        inner.SetName(name);
        // Heap objects go in with 1 as the last argument and are not deleted here, whereas the
        // stack objects in these tests go in with 0.
        auto* gain = new CCaptureParam();
        gain->GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 1.0, "Gain"));
        gain->SetValue(1.0);
        auto* text = new CCaptureString();
        ASSERT_TRUE(inner.AddObject("gain", gain, nullptr, 1));
        ASSERT_TRUE(inner.AddObject("text", text, nullptr, 1));
        const std::string prefix = *name != 0 ? std::string(name) + "." : "";
        {
            // What the skin names: the record and two objects.
            CSkinModelExposure filter(false);
            for (const char* id : {"gain", "text"})
                filter.AddName((prefix + id).c_str());
            // The model's own name admits the record, an object that stands for the whole worker
            // model. The test looks at it only when that name is not empty.
            filter.AddName(name);
            // Lives in this inner block so that it is cleared and destroyed before the worker
            // disconnects.
            CSkinModel skin(nullptr, nullptr, nullptr, nullptr);
            ASSERT_TRUE(skin.ExposeWorkerModel(inner, &filter));
            // The filter names "gain" but not "gain.min", so the parameter arrives without this
            // sub-object.
            EXPECT_EQ(skin.GetObjects()->GetObject((prefix + "gain.min").c_str()), nullptr);
            Runtime::IDynamicObject* record = skin.GetObjects()->GetObject(name);
            if (*name != 0)
            {
                ASSERT_NE(record, nullptr);
                EXPECT_EQ(Runtime::GetInterfaceAs<ISkinModel>(record), static_cast<ISkinModel*>(&inner));
                // The record leads both to the worker's model itself and to a factory. The factory
                // takes names without the prefix: "gain", not "worker.gain".
                auto* factory = Runtime::GetInterfaceAs<Runtime::INamedObjectsFactory>(record);
                ASSERT_NE(factory, nullptr);
                auto* viaFactory = Runtime::GetNamedObject<IConstCaptureParam>(*factory, "gain");
                ASSERT_NE(viaFactory, nullptr);
                EXPECT_EQ(viaFactory->GetValue(), 1.0);
                EXPECT_TRUE(factory->ServesInterface(viaFactory, Runtime::TypeIdOf<IConstCaptureParam>()));
            }
            // A writable parameter also is a read-only one: the proxy is writable.
            auto* proxy = At<ICaptureParam>(skin, (prefix + "gain").c_str());
            ASSERT_NE(proxy, nullptr);
            EXPECT_NE(At<ICaptureString>(skin, (prefix + "text").c_str()), nullptr);
            proxy->SetValue(4.0);
            double seen = 0.0;
            // Reads the original object on the worker's loop, not on the test's thread. The write
            // through the proxy has to have arrived by then, so 4.0 is expected in place of the
            // initial 1.0.
            InvokeOrFail(worker.GetLoop(), [&] { seen = gain->GetValue(); });
            EXPECT_EQ(seen, 4.0);
            skin.Clear();
        }
        worker.Disconnect();
    }
}

TEST(ModelImport, AWorkerWithoutThreadIsRefused)
{
    CSkinModel other(nullptr, nullptr, nullptr, nullptr);
    other.SetName("w");
    CSkinModel skin(nullptr, nullptr, nullptr, nullptr);
    // This model was never started as a worker, so it has no loop that could run calls. The
    // refusal leaves nothing behind, not even the record.
    EXPECT_FALSE(skin.ExposeWorkerModel(other, nullptr));
    EXPECT_EQ(skin.GetObjects()->GetObject("w"), nullptr);
}

// Unfiltered, the worker's own sub-objects ("gain.max"...) meet the ones the
// proxy of "gain" derives here: they are one object, not a clash. An identifier
// the skin held before is a clash, and the rest still comes in.
TEST(ModelImport, AWorkersSubObjectsComeInOnceThroughTheirParentsProxy)
{
    for (const bool clash : {false, true})
    {
        SCOPED_TRACE(clash);
        CWorkerSkinModel worker;
        ASSERT_TRUE(worker.Start(-1.0f));
        CSkinModel& inner = worker.GetModel();
        inner.SetName("w");
        auto* gain = new CCaptureParam();
        // The 10.0 is the maximum that "w.gain.max" has to report below.
        gain->GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 1.0, "Gain"));
        ASSERT_TRUE(inner.AddObject("gain", gain, nullptr, 1));
        ASSERT_TRUE(inner.AddObject("text", new CCaptureString(), nullptr, 1));
        ASSERT_NE(inner.GetObjects()->GetObject("gain.max"), nullptr);
        {
            // The log and `own` are declared before the skin model that refers to them, so both
            // outlive it.
            CoreUtilities::CMemMessageLog log;
            CCaptureString own;
            CSkinModel skin(nullptr, nullptr, nullptr, nullptr);
            skin.SetMessageLog(&log);
            if (clash)
            {
                // Takes the identifier in its final, prefixed form before the worker's "text"
                // arrives under it.
                ASSERT_TRUE(skin.AddObject("w.text", &own, nullptr, 0));
            }

            EXPECT_EQ(skin.ExposeWorkerModel(inner, nullptr), !clash);
            // The clash is "w.text" and the sub-objects it already had here.
            EXPECT_EQ(log.GetCount() > 0, clash);
            // rfind with position 0 can match only at the start, so a result of 0 means that the
            // message begins with 'w.text. The quote is left open so that sub-objects of "w.text"
            // match as well, while a message about "w.gain" fails.
            for (int i = 0; i < log.GetCount(); ++i)
                EXPECT_EQ(std::string(log.GetText(i)).rfind("'w.text", 0), 0u) << log.GetText(i);
            auto* max = At<IConstCaptureParam>(skin, "w.gain.max");
            ASSERT_NE(max, nullptr);
            EXPECT_EQ(max->GetValue(), 10.0);
            EXPECT_NE(At<ICaptureParam>(skin, "w.gain"), nullptr);
            auto* text = At<ICaptureString>(skin, "w.text");
            ASSERT_NE(text, nullptr);
            if (clash)
            {
                EXPECT_EQ(text, static_cast<ICaptureString*>(&own));
            }
            skin.Clear();
            skin.SetMessageLog(nullptr);
        }
        worker.Disconnect();
    }
}

// The count is never reset, so the tests compare it with a value taken just before the step they
// check.
struct CCounter : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// How each metadata item is marked, and what the chain gives it.
struct MetadataCase
{
    const char* name;
    const char* persistenceContext; // null: no such mark
    bool persistent;
    // This field and `undo` are expectations for the chain, while the fields above are the input.
    bool change;
    bool undo;
};

TEST(ModelImport, MetadataChainsListenToPersistentItems)
{
    // A leading minus excludes a context: "-Undo" drops the undo listener and keeps the change
    // listener. Naming "Undo" gives both listeners, as does having no mark at all. The item that
    // is not persistent gets neither.
    const MetadataCase cases[] = {
        {"plain", nullptr, true, true, true},
        {"notUndo", "-Undo", true, true, false},
        {"undoOnly", "Undo", true, true, true},
        {"never", nullptr, false, false, false},
    };
    DataModel::CObjectInfo owner;
    auto* metadata = AppEngine::Testing::Attach(owner);
    std::vector<CMTCaptureParam*> items;
    for (const MetadataCase& c : cases)
    {
        auto* marks = new CMTSharedMetadata();
        if (c.persistenceContext != nullptr)
            marks->AddPersistenceContextParam(c.persistenceContext);
        if (!c.persistent)
            marks->AddPersistentParam(false);
        // Kept in the order of the cases, so that items[i], cases[i] and the i-th node of the
        // chain belong together.
        items.push_back(metadata->AddWritableParam(c.name, CParamInfo(2, 0.0, 10.0, 0.0, c.name), marks));
    }
    // Not a persistent value: no node.
    metadata->AddEvent("event");
    // An item with metadata of its own that holds a persistent item.
    auto* nestedMarks = new CMTSharedMetadata();
    CMTCaptureParam* inner = nestedMarks->AddWritableParam("inner", CParamInfo(2, 0.0, 1.0, 0.0, "inner"));
    metadata->AddWritableParam("outer", CParamInfo(2, 0.0, 1.0, 0.0, "outer"), nestedMarks);

    // Declared before the chain that runs them, and therefore destroyed after it.
    CCounter change, undo;
    std::unique_ptr<MetadataHelperCallback> chain(
        BuildMetadataChangeCallbacks(nullptr, owner.GetUserData(), &change, &undo));
    ASSERT_NE(chain, nullptr);
    const MetadataHelperCallback* node = chain.get();
    // Nodes follow the order in which the items were added. The "never" item still has a node,
    // only without listeners, so the walk stays in step with the table.
    for (std::size_t i = 0; i < std::size(cases); ++i, node = node->GetNext())
    {
        SCOPED_TRACE(cases[i].name);
        ASSERT_NE(node, nullptr);
        EXPECT_NE(node->GetEventSource(), nullptr);
        EXPECT_EQ(node->HasChangeListener(), cases[i].change);
        EXPECT_EQ(node->HasUndoListener(), cases[i].undo);
        const int changes = change.count, undos = undo.count;
        // Moves each item from 0 to 5, a real change. For "notUndo" the change count rises by 1
        // and the undo count stays the same.
        items[i]->SetValue(5.0);
        EXPECT_EQ(change.count - changes, cases[i].change ? 1 : 0);
        EXPECT_EQ(undo.count - undos, cases[i].undo ? 1 : 0);
    }
    ASSERT_NE(node, nullptr); // "outer", after the event that got none
    ASSERT_NE(node->GetChildren(), nullptr);
    // The nested "inner" item hangs below the node of "outer" and not in the main row, and it runs
    // the same change command.
    EXPECT_TRUE(node->GetChildren()->HasChangeListener());
    EXPECT_EQ(node->GetNext(), nullptr);
    const int changes = change.count;
    inner->SetValue(1.0);
    EXPECT_EQ(change.count, changes + 1);

    // Destroying the chain disconnects every listener.
    chain.reset();
    // Both values really change, from 5 to 2 and from 1 to 0, so a listener that was still
    // connected would raise the count.
    items[0]->SetValue(2.0);
    inner->SetValue(0.0);
    EXPECT_EQ(change.count, changes + 1);
}

TEST(ModelImport, MetadataChainsNeedAContainerAndACommand)
{
    DataModel::CObjectInfo owner;
    auto* metadata = AppEngine::Testing::Attach(owner);
    metadata->AddWritableParam("a", CParamInfo(2, 0.0, 1.0, 0.0, "a"));
    CCounter change;
    // The first call lacks the container and the second lacks both commands. Either way the result
    // is null and not an empty chain.
    EXPECT_EQ(BuildMetadataChangeCallbacks(nullptr, nullptr, &change, nullptr), nullptr);
    EXPECT_EQ(BuildMetadataChangeCallbacks(nullptr, metadata, nullptr, nullptr), nullptr);
}

TEST(ModelImport, AdoptedObjectsGoWithTheModel)
{
    // Reports its destruction through a reference, so the counter has to outlive the model and is
    // declared outside the model's block.
    struct CNoted : CCaptureParam
    {
        explicit CNoted(int& deleted) : deleted(deleted) {}
        ~CNoted() override { ++deleted; }
        int& deleted;
    };
    int deleted = 0;
    {
        CSkinModel model(nullptr, nullptr, nullptr, nullptr);
        // Neither object is deleted by the test. Both adopting functions hand them to the model,
        // so the count stays 0 while it lives and reaches 2 when its block ends.
        AdoptCaptureObject(model, new CNoted(deleted));
        AdoptConstCaptureObject(model, new CNoted(deleted));
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 2);
}

} // namespace
