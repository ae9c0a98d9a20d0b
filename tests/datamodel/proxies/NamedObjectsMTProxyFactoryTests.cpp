/*
 * Checks the factory that creates thread-crossing proxies for named objects, chosen by an
 * interface identifier. GetObject finds the item by name and builds the proxy for the identifier;
 * ServesInterface, given the same identifier, destroys it again. Some tests stay on one thread and
 * check which requests are served or refused. Others run an owner and a client loop and check on
 * which thread the source is touched, how often listeners are called and what happens to a
 * notification already read past.
 */
#include "core/objects/DynamicObject.h"
#include "core/objects/DynamicObjectsDictionary.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/proxies/CaptureMTProxy.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"
#include "datamodel/proxies/ObjectInfoProxy.h"
#include "datamodel/proxies/ProxyInterfaces.h"
#include "serialization/DataStream.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/datamodel/ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{

using namespace Orvel::DataModel;
using namespace Orvel::DataModel::Objects;
using Orvel::Runtime::TypeIdOf;
using Orvel::Tests::CCountingCommand;
using Orvel::Tests::Flush;
using Orvel::Tests::RunOn;
using Orvel::Tests::RunWithTimeout;

TEST(NamedObjectsMTProxyFactoryTests, TableHoldsEveryProxiedInterface)
{
    const char* const ids[] = {
        "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}", "{A8AA2B66-EB69-4C72-9AC9-37369F16311C}",
        "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}", "{BAC12AE3-7DDA-424B-A108-5576161281A6}",
        "{1D41C51D-D802-4836-BFC9-14D33EDE6974}", "{F1B8BEA2-6A67-4A55-8861-D6F8FC80CB85}",
        "{30196F3F-B5D5-4571-930A-83D3F0E32D16}", "{38FB6757-9CDB-44F1-AAF0-873477AE0819}",
        "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}", "{7DA8231B-9D60-4743-AF67-5D5DF1D40180}",
        "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}", "{C4A61C8A-65F0-4933-8949-A12FDCE557FD}",
        "{98B642F9-935C-4f63-94FD-66A23E6E11B2}", "{2492DF0E-0252-4F8E-9EBA-88F489CF775E}",
        "{72BCFC64-1048-4321-BA13-3A56808BD2F3}", "{91338A77-B291-40CF-8C1F-05E09722D0B5}",
        "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}", "{2224A92F-9E26-465A-910E-FEF1186B5FF1}",
        "{3DBC9638-F75F-40c4-866D-74377031ECC8}", "{EF6F657A-84DA-4B14-B207-16850C0956A4}",
        "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}", "{40047891-EDD1-426A-877A-93CEEF991585}",
        "{4C631B07-8FDD-4987-9124-736B79C0F3E0}", "{BC06277B-720E-490E-A863-C52138618F0B}",
        "{F72B56FD-F79E-4C90-9E81-D9C03EF13B48}", "{DC3A7CEB-F679-4717-9E05-43AA308C0208}",
        "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}", "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}",
        "{953AB8FA-6848-432F-8E73-D4F694BF659F}"};
    // Looking up each identifier and then comparing the count works both ways: a lost entry fails
    // the lookup, and an added one fails the count until the list here is extended.
    for (const char* id : ids)
        EXPECT_NE(CNamedObjectsMTProxyFactory::FindCreator(id), nullptr) << id;
    EXPECT_EQ(CNamedObjectsMTProxyFactory::GetCreatorCount(), 29);
    // Identifiers are compared byte for byte.
    EXPECT_EQ(CNamedObjectsMTProxyFactory::FindCreator("{0edf723e-2cf6-4a83-a57a-8bea35a7c866}"), nullptr);
}

TEST(NamedObjectsMTProxyFactoryTests, CreatesProxiesByNameAndInterfaceAndDestroysThem)
{
    CMTSharedMetadata store;
    store.AddWritableParam("gain", CParamInfo(2, 0.0, 1.0, 0.5, "Gain"));
    store.AddString("label", CStringInfo("Label", nullptr, "x"));
    // Declared after the store whose items and invoker it is given, so it is destroyed before
    // them.
    CNamedObjectsMTProxyFactory factory(store.GetItems(), store.GetInvoker());

    // Two requests for one item give two proxies, one of them through the wider proxy interface
    // that also has Update.
    void* face = factory.GetObject("gain", TypeIdOf<ICaptureParamProxy>(), nullptr);
    void* plain = factory.GetObject("gain", TypeIdOf<ICaptureParam>(), nullptr);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(plain, nullptr);
    auto* proxy = static_cast<ICaptureParamProxy*>(face);
    proxy->SetValue(0.25);
    proxy->Update();
    // The value 0.25 was written through the other proxy, so it must have passed through the
    // shared item to be seen here.
    EXPECT_EQ(static_cast<ICaptureParam*>(plain)->GetValue(), 0.25);
    // Both are converted to the same interface first, since pointers to different bases of one
    // object could differ anyway.
    EXPECT_NE(static_cast<ICaptureParam*>(proxy), static_cast<ICaptureParam*>(plain));

    struct Refused
    {
        const char* name;
        const char* id;
    };
    // Each row fails for its own reason: wrong kind, read-only item asked for its writable
    // interface, unknown name, null identifier and unknown identifier. All must end in null.
    const Refused refused[] = {{"gain", TypeIdOf<ICaptureString>()},
                               {"label", TypeIdOf<ICaptureString>()}, // read-only item
                               {"missing", TypeIdOf<ICaptureParam>()},
                               {"gain", nullptr},
                               {"gain", "{00000000-0000-0000-0000-000000000000}"}};
    for (const Refused& r : refused)
        EXPECT_EQ(factory.GetObject(r.name, r.id, nullptr), nullptr) << r.name;

    EXPECT_TRUE(factory.ServesInterface(face, TypeIdOf<ICaptureParamProxy>()));
    EXPECT_TRUE(factory.ServesInterface(plain, TypeIdOf<ICaptureParam>()));
    // The identifier alone decides the answer: a null object is accepted under a known identifier
    // and refused under an unknown or null one.
    EXPECT_TRUE(factory.ServesInterface(nullptr, TypeIdOf<ICaptureParam>()));
    EXPECT_FALSE(factory.ServesInterface(nullptr, "{00000000-0000-0000-0000-000000000000}"));
    EXPECT_FALSE(factory.ServesInterface(nullptr, nullptr));

    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> names(factory.CreateNamesIterator());
    // The iterator has to be positioned with First before the current name is read.
    names->First();
    EXPECT_STREQ(names->GetCurrent(), "gain");
}

TEST(NamedObjectsMTProxyFactoryTests, DestroyedEventProxyIsDisconnectedFromItsSource)
{
    CMTSharedMetadata store;
    Orvel::Core::INotify* event = store.AddEvent("changed");
    CNamedObjectsMTProxyFactory factory(store.GetItems(), store.GetInvoker());
    void* proxy = factory.GetObject("changed", TypeIdOf<Orvel::Core::IEventProvider>(), nullptr);
    ASSERT_NE(proxy, nullptr);
    CCountingCommand listener;
    // The listener is connected to the proxy and not to the event, so each count has come through
    // the relay.
    static_cast<Orvel::Core::IEventProvider*>(proxy)->Connect(&listener);
    event->Notify();
    EXPECT_EQ(listener.GetCount(), 1);
    // Destroys the proxy while its listener is still connected and the source event lives on.
    EXPECT_TRUE(factory.ServesInterface(proxy, TypeIdOf<Orvel::Core::IEventProvider>()));
    event->Notify(); // would reach freed memory if the relay were still connected
    EXPECT_EQ(listener.GetCount(), 1);
}

TEST(NamedObjectsMTProxyFactoryTests, DescriptionProxyDropsANotificationTheClientHasReadPast)
{
    // The two loops wait for each other in nested calls, so the body runs under a time limit in
    // case they lock up.
    RunWithTimeout([] {
        Orvel::Tests::SOwnerAndClient threads;
        CObjectInfo source("Old", "about");
        std::unique_ptr<CConstObjectInfoProxy> proxy;
        int changes = 0; // client thread only
        CCountingCommand onChanged([&] { ++changes; });
        RunOn(threads.client, [&] {
            // Built on the client thread, with the client's invoker for notifications and the
            // owner's for access to the source.
            proxy = std::make_unique<CConstObjectInfoProxy>(source, &threads.client, threads.owner);
            proxy->GetChangedEvent().Connect(&onChanged);
        });
        // Change once while the client is busy reading the new name.
        RunOn(threads.client, [&] {
            // The client thread is still inside this function while the owner changes the name, so
            // a notification posted to the client cannot run yet. GetName then reads "New" first,
            // which makes that notification stale.
            RunOn(threads.owner, [&] { source.SetName("New"); });
            EXPECT_STREQ(proxy->GetName(), "New");
        });
        // Lets the client work off its queue before the count is checked; without it a count of 0
        // would prove nothing.
        Flush(threads.client);
        RunOn(threads.client, [&] { EXPECT_EQ(changes, 0); });
        // Unread: the posted notification arrives.
        RunOn(threads.owner, [&] { source.SetDescription("text"); });
        Flush(threads.client);
        RunOn(threads.client, [&] {
            // This change was not read before its notification ran, so it counts. The total is 1
            // and not 2 because the first one was dropped.
            EXPECT_EQ(changes, 1);
            EXPECT_STREQ(proxy->GetDescription(), "text");
            // The proxy is destroyed on the client thread where it was built, while both loops and
            // the source still exist.
            proxy.reset();
        });
    });
}

TEST(NamedObjectsMTProxyFactoryTests, GestureProxyFiresOncePerStateChange)
{
    RunWithTimeout([] {
        Orvel::Tests::SOwnerAndClient threads;
        CCaptureParam source;
        RunOn(threads.client, [&] {
            CCaptureMTProxy proxy(source, &threads.client, threads.owner);
            CCountingCommand captures;
            proxy.GetCaptureEvent().Connect(&captures);
            proxy.Capture();
            // The second call changes no state, so the event must stay silent and the count remain
            // 1.
            proxy.Capture();
            EXPECT_EQ(captures.GetCount(), 1);
            EXPECT_TRUE(proxy.IsCaptured());
            // Read on the owner's thread, which is where the source belongs, to show that the
            // gesture reached it and not just the proxy.
            RunOn(threads.owner, [&] { EXPECT_TRUE(source.IsCaptured()); });
        });
    });
}

class CFakeValueSerializable : public Orvel::Serialization::IValueSerializable
{
public:
    bool Serialize(Orvel::Serialization::IWriteDataHolder&) const override
    {
        // Remembers which thread made the call. The field is mutable because Serialize is const.
        thread = std::this_thread::get_id();
        return true;
    }
    bool DeSerialize(const Orvel::Serialization::IReadDataHolder&) override { return false; }
    mutable std::thread::id thread;
};

TEST(NamedObjectsMTProxyFactoryTests, SerialisationProxyRunsOnTheOwnerThread)
{
    RunWithTimeout([] {
        Orvel::System::CMessageLoopThread owner;
        CFakeValueSerializable serializable;
        Orvel::Runtime::CDynamicObjectsDictionary objects;
        auto* object = new Orvel::Runtime::CDynamicObject();
        // The serializable object is a local variable of this test, so the dynamic object must not
        // delete it.
        object->AddTypedInterface<Orvel::Serialization::IValueSerializable>(&serializable, false);
        objects.AddObject("state", object, 1);
        CNamedObjectsMTProxyFactory factory(objects, owner);

        void* proxy = factory.GetObject("state", TypeIdOf<Orvel::Serialization::IValueSerializable>(), nullptr);
        ASSERT_NE(proxy, nullptr);
        // Nothing was published under this identifier, and the factory does not derive it from
        // IValueSerializable.
        EXPECT_EQ(factory.GetObject("state", TypeIdOf<Orvel::Serialization::IValueSerialize>(), nullptr), nullptr);
        // Refuses every write. The fake never writes, so the true returned below is the fake's own
        // result carried back through the proxy.
        struct CNoWriter : Orvel::Serialization::IWriteDataHolder
        {
            bool WriteObject(const Orvel::Serialization::ISerialize&) override { return false; }
            bool WriteData(const void*, std::size_t) override { return false; }
            bool WriteString(const char*) override { return false; }
            bool WriteDouble(const double&) override { return false; }
            bool WriteFloat(const float&) override { return false; }
            bool WriteInt64(const std::int64_t&) override { return false; }
            bool WriteInt(const int&) override { return false; }
            bool WriteBool(const bool&) override { return false; }
        } writer;
        EXPECT_TRUE(static_cast<Orvel::Serialization::IValueSerializable*>(proxy)->Serialize(writer));
        std::thread::id ownerThread;
        // Asks the owner loop for its thread id by running there, so the comparison does not
        // depend on how the loop is built.
        RunOn(owner, [&] { ownerThread = std::this_thread::get_id(); });
        EXPECT_EQ(serializable.thread, ownerThread);
        EXPECT_TRUE(factory.ServesInterface(proxy, TypeIdOf<Orvel::Serialization::IValueSerializable>()));
    });
}

// Hands a proxy out under the identifier and checks that the pointer really
// is that interface of a proxy, then gives it back.
template <typename Face>
void ExpectProxyFace(const CNamedObjectsMTProxyFactory& factory, const char* name)
{
    // A failed ASSERT leaves just this helper; the calling test goes on with the next interface.
    void* object = factory.GetObject(name, TypeIdOf<Face>(), nullptr);
    ASSERT_NE(object, nullptr) << TypeIdOf<Face>();
    // Valid only if the factory converted the pointer to exactly this interface before returning
    // it as void*. The dynamic_cast and the virtual call below would expose a pointer to another
    // base.
    Face* face = static_cast<Face*>(object);
    EXPECT_NE(dynamic_cast<IProxyValueUpdate*>(face), nullptr) << TypeIdOf<Face>();
    // The text is allocated for the caller, who frees it with delete[].
    delete[] face->GetValueText();
    EXPECT_TRUE(factory.ServesInterface(object, TypeIdOf<Face>()));
}

// Covers the four interfaces of each of the five kinds, plain and proxy, writable and read-only.
// The items are all added as writable, since a read-only one would refuse half of them.
TEST(NamedObjectsMTProxyFactoryTests, EveryCaptureIdentifierYieldsItsFace)
{
    CMTSharedMetadata store;
    store.AddWritableParam("p", CParamInfo(2, 0.0, 1.0, 0.5, "P"));
    store.AddWritableString("s", CStringInfo("S", nullptr, "x"));
    store.AddWritableCurve("c", CCurveInfo("C"));
    store.AddWritableSurface("f", CSurfaceInfo("F"));
    store.AddWritableCustomProperty("x", CCustomPropertyInfo("X"));
    CNamedObjectsMTProxyFactory factory(store.GetItems(), store.GetInvoker());

    ExpectProxyFace<ICaptureParam>(factory, "p");
    ExpectProxyFace<ICaptureParamProxy>(factory, "p");
    ExpectProxyFace<IConstCaptureParam>(factory, "p");
    ExpectProxyFace<IConstCaptureParamProxy>(factory, "p");
    ExpectProxyFace<ICaptureString>(factory, "s");
    ExpectProxyFace<ICaptureStringProxy>(factory, "s");
    ExpectProxyFace<IConstCaptureString>(factory, "s");
    ExpectProxyFace<IConstCaptureStringProxy>(factory, "s");
    ExpectProxyFace<ICaptureCurve>(factory, "c");
    ExpectProxyFace<ICaptureCurveProxy>(factory, "c");
    ExpectProxyFace<IConstCaptureCurve>(factory, "c");
    ExpectProxyFace<IConstCaptureCurveProxy>(factory, "c");
    ExpectProxyFace<ICaptureSurface>(factory, "f");
    ExpectProxyFace<ICaptureSurfaceProxy>(factory, "f");
    ExpectProxyFace<IConstCaptureSurface>(factory, "f");
    ExpectProxyFace<IConstCaptureSurfaceProxy>(factory, "f");
    ExpectProxyFace<ICaptureCustomProperty>(factory, "x");
    ExpectProxyFace<ICaptureCustomPropertyProxy>(factory, "x");
    ExpectProxyFace<IConstCaptureCustomProperty>(factory, "x");
    ExpectProxyFace<IConstCaptureCustomPropertyProxy>(factory, "x");

    // A kind asked under another kind's identifier gives nothing.
    EXPECT_EQ(factory.GetObject("c", TypeIdOf<ICaptureSurface>(), nullptr), nullptr);
    // Refused although a read-only proxy interface is asked for: the item is a custom property and
    // not a parameter.
    EXPECT_EQ(factory.GetObject("x", TypeIdOf<IConstCaptureParamProxy>(), nullptr), nullptr);
}

// Gesture events that remember the thread that connected and disconnected.
class CThreadRecordingEvent : public Orvel::Core::CEventProvider
{
public:
    // Notes the calling thread and then passes the listener on, so the event keeps working as
    // usual.
    void Connect(Orvel::Core::ICommand* listener) override
    {
        connectThread = std::this_thread::get_id();
        CEventProvider::Connect(listener);
    }
    void Disconnect(Orvel::Core::ICommand* listener) override
    {
        disconnectThread = std::this_thread::get_id();
        CEventProvider::Disconnect(listener);
    }
    // Until a call is recorded these hold the default id, which stands for no thread, so a missing
    // connect or disconnect also fails the comparison.
    std::thread::id connectThread;
    std::thread::id disconnectThread;
};

// A gesture source that never changes state; its events exist to record who connects. They are
// mutable because the const getters return them by non-const reference.
class CRecordingGesture : public Orvel::Core::ICapture
{
public:
    Orvel::Core::IEventProvider& GetCaptureEvent() const override { return captureEvent; }
    Orvel::Core::IEventProvider& GetReleaseEvent() const override { return releaseEvent; }
    bool IsCaptured() const override { return false; }
    void Capture() override {}
    void Release() override {}
    mutable CThreadRecordingEvent captureEvent;
    mutable CThreadRecordingEvent releaseEvent;
};

// Attaching to and detaching from the source must happen on the owner's thread, even though the
// client thread creates and releases the proxy.
TEST(NamedObjectsMTProxyFactoryTests, ReleaseDetachesTheProxyOnTheOwnerThread)
{
    RunWithTimeout([] {
        Orvel::Tests::SOwnerAndClient threads;
        CRecordingGesture gesture;
        Orvel::Runtime::CDynamicObjectsDictionary objects;
        auto* object = new Orvel::Runtime::CDynamicObject();
        object->AddTypedInterface<Orvel::Core::ICapture>(&gesture, false);
        objects.AddObject("gesture", object, 1);
        CNamedObjectsMTProxyFactory factory(objects, threads.owner);
        std::thread::id ownerThread;
        RunOn(threads.owner, [&] { ownerThread = std::this_thread::get_id(); });

        RunOn(threads.client, [&] {
            // Called on the client thread with the client's invoker, so the owner's id recorded in
            // the event shows that the connection was carried over.
            void* proxy = factory.GetObject("gesture", TypeIdOf<Orvel::Core::ICapture>(), &threads.client);
            ASSERT_NE(proxy, nullptr);
            EXPECT_EQ(gesture.captureEvent.connectThread, ownerThread);
            EXPECT_TRUE(factory.ServesInterface(proxy, TypeIdOf<Orvel::Core::ICapture>()));
        });
        // Read after the client function has ended: by the time ServesInterface returned, both
        // events had to be disconnected on the owner's thread.
        EXPECT_EQ(gesture.captureEvent.disconnectThread, ownerThread);
        EXPECT_EQ(gesture.releaseEvent.disconnectThread, ownerThread);
    });
}

} // namespace
