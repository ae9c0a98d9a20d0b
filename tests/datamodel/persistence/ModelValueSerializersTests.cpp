/*
 * Reads and writes single model values through streams and files, and checks what remains when the
 * input is missing, of the wrong kind, incomplete or late. Parameters, strings and typed custom
 * properties are restored from a stream entry named "v", with a complete stream falling back to
 * the default and a partial one keeping the current value. Values that finish loading later are
 * applied through a message loop, or at once when none is given, and the tests delete the
 * deserialiser at awkward moments of that sequence. File loaders and savers are looked up by
 * extension in a factory stored in the property's metadata.
 */
#include "datamodel/persistence/ModelValueSerializers.h"

#include "PersistenceTestValues.h"
#include "core/MessageLoop.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/CustomPropertySerializers.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "serialization/DataStreamAttribute.h"
#include "serialization/MemDataObject.h"
#include "tests/serialization/PartialStream.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Serialization::CMemDataObject;
using Orvel::Serialization::CReadDataStreamAttribute;
using Orvel::Serialization::CWriteDataStreamAttribute;
using Orvel::Serialization::IReadDataStream;
using Orvel::Serialization::Testing::CPartialReadStream;
using PersistenceTests::CLevelValue;
using PersistenceTests::CLoadState;
using PersistenceTests::COtherLevelValue;
using PersistenceTests::CPendingLevelValue;

// What a stream holds under "v" before the read.
enum class EStored
{
    Double,
    Text,
    Nothing
};

void Store(CMemDataObject& stream, EStored stored)
{
    // Nothing matches neither branch, so the stream stays without the entry "v".
    if (stored == EStored::Double)
        stream.WriteDouble("v", 3.0);
    else if (stored == EStored::Text)
        stream.WriteString("v", "three");
}

TEST(ModelValueSerializersTests, ParameterReadsCompleteAndPartialHolders)
{
    // Three different numbers tell the outcomes apart: 3 is the stored value, 5 the default and 7
    // the value before the read. Text in a complete stream gives 5 and false, while the same text
    // in a partial stream leaves 7 and reports success.
    const struct
    {
        EStored stored;
        bool partial;
        double value;
        bool result;
    } cases[] = {
        {EStored::Double, false, 3.0, true},   {EStored::Text, false, 5.0, false},
        {EStored::Nothing, false, 5.0, false}, {EStored::Double, true, 3.0, true},
        {EStored::Text, true, 7.0, true},      {EStored::Nothing, true, 7.0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "stored " << static_cast<int>(c.stored) << " partial " << c.partial);
        CCaptureParam param;
        param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 10.0, 5.0, "p"));
        param.SetValue(7.0);
        ModelValueDeSerializer<ICaptureParam> deserializer(param);
        CMemDataObject stream;
        Store(stream, c.stored);
        const CPartialReadStream partial(stream);
        const IReadDataStream& in = c.partial ? static_cast<const IReadDataStream&>(partial) : stream;
        EXPECT_EQ(deserializer.DeSerialize(CReadDataStreamAttribute(in, "v")), c.result);
        EXPECT_EQ(param.GetValue(), c.value);
    }
}

TEST(ModelValueSerializersTests, StringRoundTripsAndFallsBackToItsDefault)
{
    CCaptureString text;
    text.GetWritableInfo().CopyFrom(CStringInfo("t", "", "plain"));
    text.SetValue("crunchy");
    CMemDataObject stream;
    CWriteDataStreamAttribute out(stream, "v");
    EXPECT_TRUE(ModelValueSerializer<IConstCaptureString>(text).Serialize(out));

    CCaptureString copy;
    ModelValueDeSerializer<ICaptureString> deserializer(copy);
    EXPECT_TRUE(deserializer.DeSerialize(CReadDataStreamAttribute(stream, "v")));
    EXPECT_STREQ(copy.GetValue(), "crunchy");

    // Puts a number where the string was. The stream is complete, so the read fails and the text
    // goes from "crunchy" to its default "plain".
    stream.WriteDouble("v", 1.0);
    EXPECT_FALSE(
        ModelValueDeSerializer<ICaptureString>(text).DeSerialize(CReadDataStreamAttribute(stream, "v")));
    EXPECT_STREQ(text.GetValue(), "plain");
}

// Counts the values it prepares.
class CCountingInit : public Orvel::Core::TIArgCommand<IDynamicPropertyValue*>
{
public:
    explicit CCountingInit(int& count) : m_count(count) {}
    void Execute(IDynamicPropertyValue*) override { ++m_count; }

private:
    // Refers to the fixture's counter, so the number survives the command and the deserialiser
    // that uses it.
    int& m_count;
};

// A custom property holding `current`, a deserialiser with a counting
// creation command, and a stream holding the record of `stored`.
struct CTypedFixture
{
    CTypedFixture(const IDynamicPropertyValue& current, bool reference)
    {
        // The item has to be in place before Read runs, because a reference property is recreated
        // even if the stored type matches the current one.
        if (reference)
        {
            auto* metadata = new CMTSharedMetadata();
            metadata->AddIsReferenceParam();
            property.GetWritableInfo().AttachUserData(metadata, true);
        }
        property.SetValue(current);
    }
    bool Read(const IReadDataStream& in)
    {
        // Every call makes a new deserialiser and a new command, while `created` belongs to the
        // fixture and keeps adding up. The test does not delete the command it hands over.
        ModelTypedValueDeSerializer<ICaptureCustomProperty> deserializer(property,
                                                                         new CCountingInit(created));
        return deserializer.DeSerialize(CReadDataStreamAttribute(in, "v"));
    }
    // Null when the property holds some other kind of value. A COtherLevelValue passes the cast
    // too, so tests compare the type id as well.
    const CLevelValue* Level() const { return dynamic_cast<const CLevelValue*>(&property.GetValue()); }

    CCaptureCustomProperty property;
    int created = 0;
};

void StoreRecord(CMemDataObject& stream, const IDynamicPropertyValue* value)
{
    // The record is written by a separate property, so the one under test is not touched. With a
    // null value the source is never set, and the entry becomes the null record.
    CCaptureCustomProperty source;
    if (value != nullptr)
        source.SetValue(*value);
    CWriteDataStreamAttribute out(stream, "v");
    ModelTypedValueSerializer<IConstCaptureCustomProperty>(source).Serialize(out);
}

TEST(ModelValueSerializersTests, TypedValueIsReadInPlaceOrRecreatedFromItsType)
{
    // The fixture starts with a CLevelValue of level 1. A record of the same type is read into
    // that object, so nothing is created; another type needs a new object, and so does a reference
    // property even for the same type.
    const struct
    {
        const char* label;
        std::shared_ptr<IDynamicPropertyValue> stored;
        bool reference;
        int created;
        const char* typeAfter;
        int level;
    } cases[] = {
        {"same type", std::make_shared<CLevelValue>(4), false, 0, Orvel::Runtime::TypeIdOf<CLevelValue>(), 4},
        {"other type", std::make_shared<COtherLevelValue>(6), false, 1,
         Orvel::Runtime::TypeIdOf<COtherLevelValue>(), 6},
        {"reference", std::make_shared<CLevelValue>(8), true, 1, Orvel::Runtime::TypeIdOf<CLevelValue>(), 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        CMemDataObject stream;
        StoreRecord(stream, c.stored.get());
        CTypedFixture fixture(CLevelValue(1), c.reference);
        EXPECT_TRUE(fixture.Read(stream));
        EXPECT_EQ(fixture.created, c.created);
        ASSERT_NE(fixture.Level(), nullptr);
        EXPECT_STREQ(fixture.Level()->GetTypeId(), c.typeAfter);
        EXPECT_EQ(fixture.Level()->GetLevel(), c.level);
    }
}

TEST(ModelValueSerializersTests, UnreadableTypedValueFallsBackToTheDefaultOnlyWhenComplete)
{
    CMemDataObject nullRecord;
    StoreRecord(nullRecord, nullptr);
    CMemDataObject unknownType;
    CMemDataObject record;
    // The record is put together by hand because the serialiser would write only the type of a
    // value that exists.
    record.WriteBool("isNull", false);
    record.WriteString("type", "{00000000-0000-0000-0000-000000000000}");
    unknownType.WriteObject("v", record);
    CMemDataObject missing;

    // A null record is a valid answer, so it succeeds and gives the default. An unknown type or a
    // missing entry in a complete stream also gives the default but reports failure, while a
    // partial stream keeps level 3 and reports success.
    const struct
    {
        const char* label;
        const CMemDataObject* stream;
        bool partial;
        bool result;
        bool atDefault;
    } cases[] = {
        {"null record", &nullRecord, false, true, true},
        {"unknown type", &unknownType, false, false, true},
        {"missing", &missing, false, false, true},
        {"unknown type, partial", &unknownType, true, true, false},
        {"missing, partial", &missing, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        CTypedFixture fixture(CLevelValue(3), false);
        const CPartialReadStream partial(*c.stream);
        const IReadDataStream& in = c.partial ? static_cast<const IReadDataStream&>(partial) : *c.stream;
        EXPECT_EQ(fixture.Read(in), c.result);
        EXPECT_EQ(fixture.property.GetValue().Equals(fixture.property.GetInfo().GetDefaultValue()),
                  c.atDefault);
    }
}

// Delayed values ---------------------------------------------------------------------

// Stops the owner loop until released, so that what is posted meanwhile waits.
class CLoopBlocker : public Orvel::Core::ICommand
{
public:
    explicit CLoopBlocker(std::shared_future<void> release) : m_release(std::move(release)) {}
    void Execute() override { m_release.wait(); }

private:
    std::shared_future<void> m_release;
};

class CNothing : public Orvel::Core::ICommand
{
public:
    void Execute() override {}
};

// Runs on the loop and remembers whether the property changed there.
class CThreadRecorder : public Orvel::Core::ICommand
{
public:
    explicit CThreadRecorder(Orvel::System::IThreadInvoker& loop) : m_loop(loop) {}
    void Execute() override
    {
        // Holds the answer for the latest change only, so it is to be read together with
        // `changes`.
        onOwnerThread = m_loop.IsTargetThread();
        ++changes;
    }
    bool onOwnerThread = false;
    int changes = 0;

private:
    Orvel::System::IThreadInvoker& m_loop;
};

struct CDelayedFixture
{
    CDelayedFixture()
    {
        // The property and the stored record share the same load state, which lets a test finish
        // the load from outside through `state`.
        property.SetValue(CPendingLevelValue(state));
        StoreRecord(stream, &property.GetValue());
        deserializer = std::make_unique<CCustomPropertyDeSerializer>(property, nullptr, &loop);
    }
    void CompleteElsewhere(int level)
    {
        // Joined before returning, so the load has been completed on the other thread by the time
        // the caller goes on. What it sent to the loop may still be waiting there.
        std::thread loader([this, level] { state->Complete(level); });
        loader.join();
    }
    // The tests rely on this returning only after everything queued on the loop before it has run.
    void Flush() { loop.Invoke(new CNothing(), true); }

    // The order of the members matters for destruction, which runs backwards: the deserialiser
    // goes first, while the property, the state and the loop it was given still exist.
    Orvel::System::CMessageLoopThread loop;
    std::shared_ptr<CLoadState> state = std::make_shared<CLoadState>();
    CCaptureCustomProperty property;
    CMemDataObject stream;
    std::unique_ptr<CCustomPropertyDeSerializer> deserializer;
};

TEST(ModelValueSerializersTests, ValueThatCompletesLaterIsAppliedOnTheOwnerThread)
{
    CDelayedFixture fixture;
    // The read succeeds although the value is not complete yet. What it leaves behind is a
    // registration with the load state.
    ASSERT_TRUE(fixture.deserializer->DeSerialize(CReadDataStreamAttribute(fixture.stream, "v")));
    EXPECT_TRUE(fixture.state->HasRegistration());
    // Attached after the read, so that only the delayed application is counted and not a change
    // made by the read itself.
    CThreadRecorder recorder(fixture.loop);
    fixture.property.GetValueChangedEvent().AddListener(&recorder);

    fixture.CompleteElsewhere(9);
    fixture.Flush();
    EXPECT_EQ(recorder.changes, 1);
    EXPECT_TRUE(recorder.onOwnerThread);
    EXPECT_TRUE(fixture.deserializer->GetDelayLoadHandler().HasAppliedValue());
    EXPECT_FALSE(fixture.state->HasRegistration());
    const auto* level = dynamic_cast<const CLevelValue*>(&fixture.property.GetValue());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLevel(), 9);
    Orvel::Core::ICommand* listener = &recorder;
    // The recorder is declared after the fixture and is destroyed before it, so it has to leave
    // the property's event first.
    fixture.property.GetValueChangedEvent().RemoveListener(listener, false);
}

TEST(ModelValueSerializersTests, DeletingTheDeserialiserDropsAValueStillWaitingForTheOwnerThread)
{
    CDelayedFixture fixture;
    ASSERT_TRUE(fixture.deserializer->DeSerialize(CReadDataStreamAttribute(fixture.stream, "v")));
    std::promise<void> release;
    // The order of the steps creates the situation: block the loop, complete the load, delete the
    // deserialiser, then release the loop. The application is then already queued but has not run
    // when its target disappears. CompleteElsewhere returns despite the blocked loop, so
    // completing a load does not wait for the application.
    fixture.loop.Post(new CLoopBlocker(release.get_future().share()), true);
    fixture.CompleteElsewhere(9); // its application now waits behind the blocker
    fixture.deserializer.reset();
    // Must come before Flush, which would otherwise wait forever behind the blocker.
    release.set_value();
    fixture.Flush();
    const auto* level = dynamic_cast<const CLevelValue*>(&fixture.property.GetValue());
    ASSERT_NE(level, nullptr);
    // The property still holds the pending value at level 0. A level of 9 would mean that the
    // queued application ran after the deletion.
    EXPECT_EQ(level->GetLevel(), 0);

    // A load that ends after the deletion finds no registration at all.
    CDelayedFixture later;
    ASSERT_TRUE(later.deserializer->DeSerialize(CReadDataStreamAttribute(later.stream, "v")));
    later.deserializer.reset();
    EXPECT_FALSE(later.state->HasRegistration());
    later.CompleteElsewhere(4);
    later.Flush();
    EXPECT_EQ(dynamic_cast<const CLevelValue&>(later.property.GetValue()).GetLevel(), 0);
}

// Deletes the deserialiser from a listener of the property, as a view that
// closes on a change might.
class CDeleter : public Orvel::Core::ICommand
{
public:
    explicit CDeleter(std::unique_ptr<CCustomPropertyDeSerializer>& owned) : m_owned(owned) {}
    void Execute() override { m_owned.reset(); }

private:
    // A reference to the test's own pointer, so the test can see that the deletion took place.
    std::unique_ptr<CCustomPropertyDeSerializer>& m_owned;
};

TEST(ModelValueSerializersTests, DeserialiserDeletedWhileItsValueIsAppliedIsLeftAlone)
{
    auto state = std::make_shared<CLoadState>();
    CCaptureCustomProperty property;
    property.SetValue(CPendingLevelValue(state));
    CMemDataObject stream;
    StoreRecord(stream, &property.GetValue());
    auto deserializer = std::make_unique<CCustomPropertyDeSerializer>(property, nullptr, nullptr);
    ASSERT_TRUE(deserializer->DeSerialize(CReadDataStreamAttribute(stream, "v")));
    CDeleter deleter(deserializer);
    property.GetValueChangedEvent().AddListener(&deleter);
    // The deserialiser is deleted by the listener while its own call is still on the stack. After
    // the property has notified its listeners, that call must not touch the deserialiser's members
    // again.
    state->Complete(5); // no owner invoker: applied at once, on this thread
    EXPECT_EQ(deserializer, nullptr);
    EXPECT_EQ(dynamic_cast<const CLevelValue&>(property.GetValue()).GetLevel(), 5);
    Orvel::Core::ICommand* listener = &deleter;
    property.GetValueChangedEvent().RemoveListener(listener, false);
}

// Files ------------------------------------------------------------------------------

// Serves loaders and savers under the names it is given, and records what it
// was asked for.
class CFileHandlersFactory : public Orvel::Runtime::IClonableNamedObjectsFactory
{
public:
    CFileHandlersFactory(std::vector<std::string> served, std::shared_ptr<std::vector<std::string>> asked)
        : m_served(std::move(served)), m_asked(std::move(asked))
    {
    }

    void* GetObject(const char* name, const char* interfaceId, Orvel::System::IThreadInvoker*) const override;
    bool ServesInterface(void*, const char*) const override { return false; }
    Orvel::Core::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    // A copy shares `saved` and the list of requests through their shared pointers, so the test
    // sees what a copy held by the metadata was asked for and wrote.
    IClonableNamedObjectsFactory* Clone() const override { return new CFileHandlersFactory(*this); }

    // The path the last saver wrote to.
    std::shared_ptr<std::string> saved = std::make_shared<std::string>();

private:
    std::vector<std::string> m_served;
    std::shared_ptr<std::vector<std::string>> m_asked;
};

class CLevelLoader : public IDynamicPropertyValueLoader
{
public:
    IDynamicPropertyValue* Load(const char* path) override
    {
        // A path containing "broken" stands for a loader that was found but cannot read the file.
        // Every other path gives a new value of level 42.
        return std::string(path).find("broken") != std::string::npos ? nullptr : new CLevelValue(42);
    }
};

class CPathSaver : public IDynamicPropertyValueSaver
{
public:
    explicit CPathSaver(std::shared_ptr<std::string> saved) : m_saved(std::move(saved)) {}
    bool Save(const IDynamicPropertyValue&, const char* path) override
    {
        *m_saved = path;
        return true;
    }

private:
    std::shared_ptr<std::string> m_saved;
};

void* CFileHandlersFactory::GetObject(const char* name, const char* interfaceId,
                                      Orvel::System::IThreadInvoker*) const
{
    // Recorded before the check, so names that are not served appear in the list too and the order
    // of the attempts can be compared.
    m_asked->push_back(name);
    bool served = false;
    for (const std::string& candidate : m_served)
        served = served || candidate == name;
    if (!served)
        return nullptr;
    const std::string id(interfaceId);
    // The cast to the interface comes before the conversion to void*, because the caller can only
    // turn the pointer back into exactly the type it asked for.
    if (id == Orvel::Runtime::TypeIdOf<IDynamicPropertyValueLoader>())
        return static_cast<IDynamicPropertyValueLoader*>(new CLevelLoader());
    if (id == Orvel::Runtime::TypeIdOf<IDynamicPropertyValueSaver>())
        return static_cast<IDynamicPropertyValueSaver*>(new CPathSaver(saved));
    return nullptr;
}

TEST(ModelValueSerializersTests, FileLoaderIsFoundByTheLowerCaseExtension)
{
    // The extension is lowered and tried first, then the general name. A path without an extension
    // asks for nothing, not even the general loader; a trailing dot or a dot in a directory name
    // does not count as one. For "broken.wav" the loader is found and fails, and no second one is
    // tried.
    const struct
    {
        const char* path;
        std::vector<std::string> served;
        std::vector<std::string> asked;
        bool loaded;
    } cases[] = {
        {"/takes/Riff.WAV", {"wav_file_loader"}, {"wav_file_loader"}, true},
        {"/takes/riff.aiff",
         {"wav_file_loader", "ANY_file_loader"},
         {"aiff_file_loader", "ANY_file_loader"},
         true},
        {"/takes/riff.flac", {"wav_file_loader"}, {"flac_file_loader", "ANY_file_loader"}, false},
        {"/takes/riff", {"ANY_file_loader"}, {}, false},
        {"/takes/riff.", {"ANY_file_loader"}, {}, false},
        {"/takes.d/riff", {"ANY_file_loader"}, {}, false},
        {"/takes/broken.wav", {"wav_file_loader"}, {"wav_file_loader"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        auto asked = std::make_shared<std::vector<std::string>>();
        CCaptureCustomProperty property;
        auto* metadata = new CMTSharedMetadata();
        // The factory is a temporary, so `asked` has to be shared with it for the requests to be
        // visible below.
        metadata->AddNamedObjectsFactory(CFileHandlersFactory(c.served, asked));
        property.GetWritableInfo().AttachUserData(metadata, true);
        property.SetValue(CLevelValue(1));

        CCustomPropertyFileLoader loader(property, nullptr, nullptr);
        EXPECT_EQ(loader.LoadFile(c.path), c.loaded);
        EXPECT_EQ(*asked, c.asked);
        // A failed load leaves the old value 1 in place; it does not fall back to the default as a
        // complete stream does.
        EXPECT_EQ(dynamic_cast<const CLevelValue&>(property.GetValue()).GetLevel(), c.loaded ? 42 : 1);
    }
    // Without metadata there is no factory to ask, so loading fails even for an extension that is
    // served elsewhere.
    CCaptureCustomProperty withoutMetadata;
    EXPECT_FALSE(CCustomPropertyFileLoader(withoutMetadata, nullptr, nullptr).LoadFile("/takes/riff.wav"));
}

TEST(ModelValueSerializersTests, FileSaverFallsBackToTheGeneralSaver)
{
    auto asked = std::make_shared<std::vector<std::string>>();
    CFileHandlersFactory factory({"ANY_file_saver"}, asked);
    CCaptureCustomProperty property;
    auto* metadata = new CMTSharedMetadata();
    metadata->AddNamedObjectsFactory(factory);
    property.GetWritableInfo().AttachUserData(metadata, true);

    CCustomPropertyFileSaver saver(property);
    EXPECT_TRUE(saver.SaveFile("/out/state.vstpreset"));
    EXPECT_EQ(*asked, (std::vector<std::string>{"vstpreset_file_saver", "ANY_file_saver"}));
    EXPECT_EQ(*factory.saved, "/out/state.vstpreset");
    // Without an extension the saver gives up, although the general saver is served. This is the
    // same rule as for loading.
    EXPECT_FALSE(saver.SaveFile("/out/state"));
}

} // namespace
