/*
 * Checks commands that hook onto a model parameter and, while they live, pass its changes and
 * capture gestures on to other commands or to dirty marks. A test connects a callback in an inner
 * scope, changes the parameter and compares counters or flags, since destroying the callback is
 * what disconnects it. Locks, flags and counters are declared before the objects that point to
 * them, so they are destroyed later. The last test takes another path: a factory built on a host
 * makes an init command, which hands the host's processing settings to property values.
 */
#include "plugin/bridge/ModelCallbacks.h"

#include <gtest/gtest.h>

#include "core/CriticalSection.h"
#include "core/DynamicObject.h"
#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/proxies/MTSharedMetadata.h"

#include <memory>
#include <string>

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using DataModel::Objects::CMTCaptureParam;

struct CCallbacksCounter : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

// A parameter that tells when it is deleted.
struct CWatchedParam : CMTCaptureParam
{
    CWatchedParam(Core::ILock* lock, bool* deleted) : CMTCaptureParam(lock), m_deleted(deleted)
    {
        // The tests set values from 1.0 to 7.0 on this type, and a maximum of 10.0 covers them.
        GetWritableInfo().SetMax(10.0);
    }
    ~CWatchedParam() override { *m_deleted = true; }
    // Points to the caller's flag, which must outlive the parameter because the destructor writes
    // to it.
    bool* m_deleted;
};

TEST(ModelCallbacks, ItemChangedCallbacksFollowTheirObjectUntilDestroyed)
{
    System::CCriticalSection lock;
    bool deleted = false;
    CWatchedParam kept(&lock, &deleted);
    CCallbacksCounter target;
    {
        ItemChangedCallback callback(&kept, &target);
        kept.SetValue(1.0);
        // Setting the value it already holds is no change, so the count stays at 1.
        kept.SetValue(1.0);
        EXPECT_EQ(target.count, 1);
    }
    kept.SetValue(2.0);
    EXPECT_EQ(target.count, 1) << "disconnected on destruction";
    EXPECT_FALSE(deleted) << "a plain callback never deletes its object";

    bool ownedDeleted = false;
    auto* owned = new CWatchedParam(&lock, &ownedDeleted);
    {
        // Takes ownership of the heap parameter: leaving the scope deletes it, so the test must
        // not delete it as well.
        DeletableItemChangedCallback callback(owned, &target);
        owned->SetValue(3.0);
        EXPECT_EQ(target.count, 2);
    }
    EXPECT_TRUE(ownedDeleted);

    { DeletableItemChangedCallback nothing(nullptr, &target); } // never set: nothing to do
    { ItemChangedCallback noTarget(&kept, nullptr); kept.SetValue(4.0); }
    // Still 2 from the two earlier notifications: neither the callback without an object nor the
    // one without a target adds to it.
    EXPECT_EQ(target.count, 2);
}

// Whether the persistency policy lets a change of the object reach the target,
// per context; a null target is allowed and runs nothing.
TEST(ModelCallbacks, ItemChangedCallbacksAreMadeOnlyForObjectsPersistentInTheContext)
{
    using DataModel::Objects::CMTSharedMetadata;
    using Setup = void (*)(CMTSharedMetadata&);
    struct SCase
    {
        const char* label;
        Setup setup; // null: no metadata
        const char* context;
        bool made;
    };
    // Without metadata a callback is made in either context, and a persistence of 0 rules it out
    // in both. A parameter tied to "Undo" passes for "Undo" and for a null context, but not for
    // "Preset".
    const SCase cases[] = {
        {"no metadata", nullptr, nullptr, true},
        {"no metadata", nullptr, "Undo", true},
        {"persistent 0", [](CMTSharedMetadata& m) { m.AddPersistentParam(false); }, nullptr, false},
        {"persistent 0", [](CMTSharedMetadata& m) { m.AddPersistentParam(false); }, "Undo", false},
        {"undo only", [](CMTSharedMetadata& m) { m.AddPersistenceContextParam("Undo"); }, "Undo", true},
        {"undo only", [](CMTSharedMetadata& m) { m.AddPersistenceContextParam("Undo"); }, "Preset", false},
        {"undo only", [](CMTSharedMetadata& m) { m.AddPersistenceContextParam("Undo"); }, nullptr, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.label) + " / " + (c.context != nullptr ? c.context : "<null>"));
        System::CCriticalSection lock;
        bool deleted = false;
        CWatchedParam param(&lock, &deleted);
        if (c.setup != nullptr)
        {
            // The metadata has to be attached before the callback is created, because the policy
            // is applied at creation: a refused parameter yields a null pointer rather than a
            // callback that stays quiet.
            auto* metadata = new CMTSharedMetadata();
            c.setup(*metadata);
            param.GetWritableInfo().AttachUserData(metadata, true);
        }
        CCallbacksCounter target;
        std::unique_ptr<Core::ICommand> callback(CreateItemChangedCallback(param, &target, c.context));
        EXPECT_EQ(callback != nullptr, c.made);
        param.SetValue(5.0);
        EXPECT_EQ(target.count, c.made ? 1 : 0);

        std::unique_ptr<Core::ICommand> silent(CreateItemChangedCallback(param, nullptr, c.context));
        EXPECT_EQ(silent != nullptr, c.made);
        param.SetValue(6.0);
        // With both callbacks connected, the change to 6.0 adds one, from 1 to 2, as the callback
        // with the null target runs nothing.
        EXPECT_EQ(target.count, c.made ? 2 : 0);
        callback.reset();
        silent.reset();
        param.SetValue(7.0); // both disconnected
        EXPECT_EQ(target.count, c.made ? 2 : 0);
    }
}

TEST(ModelCallbacks, CaptureCallbacksForwardGestures)
{
    System::CCriticalSection lock;
    bool deleted = false;
    auto* param = new CWatchedParam(&lock, &deleted);
    CCallbacksCounter begun, ended;
    {
        DeletableCaptureCallbacks callbacks(param, &begun, &ended);
        param->Capture();
        // A second capture of a parameter already held is not forwarded as another begin, and the
        // single release gives one end, so both counters read 1.
        param->Capture();
        param->Release();
        EXPECT_EQ(begun.count, 1);
        EXPECT_EQ(ended.count, 1);
    }
    EXPECT_TRUE(deleted);

    bool otherDeleted = false;
    auto* other = new CWatchedParam(&lock, &otherDeleted);
    {
        // Either command may be null: the capture then passes unannounced, while the release still
        // raises the shared end counter from 1 to 2.
        DeletableCaptureCallbacks onlyRelease(other, nullptr, &ended);
        other->Capture();
        other->Release();
    }
    EXPECT_EQ(ended.count, 2);
    EXPECT_TRUE(otherDeleted);
}

TEST(ModelCallbacks, InputParamChangesMarkTheAudioThreadsCopy)
{
    System::CCriticalSection lock;
    CMTCaptureParam inRange(&lock), beyond(&lock);
    inRange.GetWritableInfo().SetMax(1.0);
    beyond.GetWritableInfo().SetMax(1.0);
    // Two entries, so the valid indices are 0 and 1. The second callback below is given index 2 on
    // purpose to test the upper bound.
    CInputParamsDirtyMarks marks(2);
    {
        InputParamChangedCallback first(marks, inRange, 1);
        InputParamChangedCallback second(marks, beyond, 2);
        beyond.SetValue(0.5);
        EXPECT_TRUE(marks.TakeChanged()) << "beyond the array: only the general flag";
        EXPECT_FALSE(marks.TakeDirty(0));
        EXPECT_FALSE(marks.TakeDirty(1));
        // Asking for an index past the end is allowed and reports false.
        EXPECT_FALSE(marks.TakeDirty(2));
        inRange.SetValue(0.5);
        EXPECT_TRUE(marks.TakeChanged());
        EXPECT_FALSE(marks.TakeChanged()) << "taking clears";
        // The general flag and the mark of each parameter are cleared separately: taking the first
        // twice has left mark 1 in place.
        EXPECT_TRUE(marks.TakeDirty(1));
        EXPECT_FALSE(marks.TakeDirty(1));
    }
    // A real change from 0.5 to 0.25, yet nothing is marked, since both callbacks ended with the
    // scope.
    inRange.SetValue(0.25);
    EXPECT_FALSE(marks.TakeChanged());

    CLockableBool processLock;
    EXPECT_TRUE(processLock.GetValue());
    // The value is written only while the lock is held, so a failed TryLock must end the test
    // here. Reading needs no lock.
    ASSERT_TRUE(processLock.TryLock());
    processLock.SetValue(false);
    processLock.Unlock();
    EXPECT_FALSE(processLock.GetValue());
}

// A property value that runs at a sample rate and takes the processing set-up.
class CProcessingValue : public Runtime::CDynamicObject,
                         public virtual DataModel::Objects::IDynamicPropertyValue,
                         public ISampleRateSettings,
                         public IAudioInit
{
public:
    CProcessingValue()
    {
        // Registers the object under both interfaces, so that code holding it as a dynamic object
        // can ask for them by type.
        AddTypedInterface<ISampleRateSettings>(this, false);
        AddTypedInterface<IAudioInit>(this, false);
    }
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return nullptr; }
    // Gives a fresh value with default members; the sample rate and settings received so far are
    // not carried over.
    IDynamicPropertyValue* Clone() const override { return new CProcessingValue(); }
    bool Equals(const IDynamicPropertyValue& other) const override { return &other == this; }
    void SetSampleRate(double rate) override { sampleRate = rate; }
    double GetSampleRate() const override { return sampleRate; }
    void SetProcessingSettings(const CProcessingSettings& settings) override
    {
        received = settings;
        ++connected;
    }

    // Starts at -1.0 so that the 0.0 expected from an uninitialised host proves that the setter
    // was called.
    double sampleRate = -1.0;
    CProcessingSettings received;
    int connected = 0;
};

struct CHost : ICustomPropertyInitHost
{
    // Returns a copy of the current settings, so later edits to the member show up in the next
    // call.
    CProcessingSettings GetProcessingSettings() const override { return settings; }
    const IPostCreateOwner* GetPostCreateOwner() const override { return nullptr; }
    CProcessingSettings settings;
};

TEST(ModelCallbacks, CustomPropertyValuesGetTheProcessingSetUp)
{
    CHost host;
    CAudioCustomPropInitFactory factory(host);
    std::unique_ptr<DataModel::Objects::ICustomPropertyInit> init(factory.CreateInit());
    ASSERT_NE(init, nullptr);
    // A null value is accepted and skipped.
    init->Execute(nullptr);

    CProcessingValue early;
    init->Execute(&early);
    EXPECT_EQ(early.sampleRate, 0.0) << "before processing was initialised";
    EXPECT_EQ(early.received.maxBlockSize, 0);
    EXPECT_EQ(early.received.inputChannels, -1);

    // Changed after the init command was made: the same command delivers 44100.0 and 128 to the
    // next value, so the settings are read at execution and not at creation.
    host.settings.sampleRate = 44100.0;
    host.settings.maxBlockSize = 128;
    CProcessingValue later;
    init->Execute(&later);
    EXPECT_EQ(later.sampleRate, 44100.0);
    EXPECT_EQ(later.received.maxBlockSize, 128);
    EXPECT_EQ(later.connected, 1);
}

} // namespace
