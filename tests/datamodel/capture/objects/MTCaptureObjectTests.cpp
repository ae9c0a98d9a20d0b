#include "core/threads/MutexThreadInvoker.h"
#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "math/functions/Function.h"
#include "tests/datamodel/CaptureTestHelpers.h"
#include "tests/datamodel/ThreadTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{

using namespace Orvel::DataModel::Objects;
using Orvel::Tests::CCountingCommand;

TEST(MTCaptureObjectTests, ParameterAlwaysClampsToItsRange)
{
    Orvel::System::CCriticalSection lock;
    CMTCaptureParam param(&lock);
    EXPECT_EQ(param.GetValue(), 0.0);
    param.GetWritableInfo().SetMax(1.0);

    struct Case
    {
        double given;
        double stored;
    };
    const Case cases[] = {{5.0, 1.0}, {-3.0, 0.0}, {0.25, 0.25}, {1.0, 1.0}};
    for (const Case& c : cases)
    {
        param.SetValue(c.given);
        EXPECT_EQ(param.GetValue(), c.stored) << c.given;
    }
}

TEST(MTCaptureObjectTests, ObjectsStartFromTheirDescriptionsWithCopiesOfTheirOwn)
{
    Orvel::System::CCriticalSection lock;
    CMTCaptureString text(&lock);
    ASSERT_NE(text.GetValue(), nullptr);
    EXPECT_STREQ(text.GetValue(), "");
    EXPECT_NE(text.GetValue(), text.GetInfo().GetDefault());

    CMTCaptureCurve first(&lock);
    CMTCaptureCurve second(&lock);
    EXPECT_EQ(first.GetValue().Evaluate(3.5), 3.5);
    EXPECT_NE(&first.GetValue(), &second.GetValue());

    CMTCaptureSurface surface(&lock);
    EXPECT_NE(&surface.GetValue(), &surface.GetInfo().GetDefaultSurface());

    CMTCaptureCustomProperty property(&lock);
    EXPECT_TRUE(property.GetValue().Equals(property.GetInfo().GetDefaultValue()));
    EXPECT_NE(&property.GetValue(), &property.GetInfo().GetDefaultValue());
    Orvel::Tests::CIntPropertyValue seven(7);
    CCountingCommand changed;
    property.GetValueChangedEvent().Connect(&changed);
    property.SetValue(seven);
    property.SetValue(Orvel::Tests::CIntPropertyValue(7));
    EXPECT_EQ(changed.GetCount(), 1);
    property.GetValueChangedEvent().Disconnect(&changed);
}

TEST(MTCaptureObjectTests, StringNotifiesOnlyRealChanges)
{
    Orvel::System::CCriticalSection lock;
    CMTCaptureString text(&lock);
    CCountingCommand changed;
    text.GetValueChangedEvent().Connect(&changed);
    text.SetValue("a");
    text.SetValue("a");
    text.SetValue(nullptr);
    EXPECT_EQ(changed.GetCount(), 2);
    EXPECT_EQ(text.GetValue(), nullptr);
    text.GetValueChangedEvent().Disconnect(&changed);
}

// Each listener counts with a plain int: only the shared lock keeps the two
// writers' notifications apart (a race here is reported by the thread sanitizer).
TEST(MTCaptureObjectTests, WritersOnTwoThreadsAreSerialisedByTheStoreLock)
{
    Orvel::Tests::RunWithTimeout([] {
        Orvel::System::CMutexThreadInvoker store;
        CMTCaptureParam a(&store.GetLock());
        CMTCaptureParam b(&store.GetLock());
        a.GetWritableInfo().SetMax(1000.0);
        b.GetWritableInfo().SetMax(1000.0);
        int notifications = 0;
        CCountingCommand onA([&] { ++notifications; });
        CCountingCommand onB([&] { ++notifications; });
        a.GetValueChangedEvent().Connect(&onA);
        b.GetValueChangedEvent().Connect(&onB);

        constexpr int kWrites = 500;
        auto writer = [](CMTCaptureParam& param) {
            for (int i = 1; i <= kWrites; ++i)
                param.SetValue(i);
        };
        std::thread first(writer, std::ref(a));
        std::thread second(writer, std::ref(b));
        first.join();
        second.join();

        EXPECT_EQ(notifications, 2 * kWrites);
        EXPECT_EQ(a.GetValue(), kWrites);
        a.GetValueChangedEvent().Disconnect(&onA);
        b.GetValueChangedEvent().Disconnect(&onB);
    });
}

// The reader takes no lock, as an audio thread does: every value it sees must
// be one the writer stored, in the order stored (a torn or racy read is
// reported by the thread sanitizer, or shows as a value never written).
TEST(MTCaptureObjectTests, ReaderWithoutTheLockSeesOnlyWrittenValuesInOrder)
{
    Orvel::Tests::RunWithTimeout([] {
        Orvel::System::CMutexThreadInvoker store;
        CMTCaptureParam param(&store.GetLock());
        constexpr int kWrites = 2000;
        param.GetWritableInfo().SetMax(kWrites);
        std::atomic<bool> done{false};

        std::thread writer([&] {
            for (int i = 1; i <= kWrites; ++i)
            {
                param.Capture();
                param.SetValue(i);
                param.Release();
            }
            done = true;
        });
        double last = 0.0;
        while (!done)
        {
            const double value = param.GetValue();
            // The flag flips on the writer's thread; only the sanitizer judges this read.
            static_cast<void>(param.IsCaptured());
            if (value != std::floor(value) || value < last || value > kWrites)
            {
                ADD_FAILURE() << "read " << value << " after " << last;
                break;
            }
            last = value;
        }
        writer.join();

        EXPECT_EQ(param.GetValue(), kWrites);
        EXPECT_FALSE(param.IsCaptured());
    });
}

TEST(MTCaptureObjectTests, ListenerWritingAnotherObjectOfTheSameStoreDoesNotBlock)
{
    Orvel::Tests::RunWithTimeout([] {
        Orvel::System::CMutexThreadInvoker store;
        CMTCaptureParam source(&store.GetLock());
        CMTCaptureParam follower(&store.GetLock());
        source.GetWritableInfo().SetMax(1.0);
        follower.GetWritableInfo().SetMax(1.0);
        CCountingCommand copyToFollower([&] { follower.SetValue(source.GetValue()); });
        source.GetValueChangedEvent().Connect(&copyToFollower);

        std::thread other([&] { source.SetValue(0.75); });
        other.join();
        EXPECT_EQ(follower.GetValue(), 0.75);
        source.GetValueChangedEvent().Disconnect(&copyToFollower);
    });
}

} // namespace
