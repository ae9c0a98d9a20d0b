#include "serialization/ValueSerializeProxy.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/timers/MessageLoop.h"
#include "serialization/DataBuffer.h"

namespace
{

using namespace Orvel::Serialization;

// A model value owned by the loop thread: records where it was called.
class CValue : public virtual IValueSerializable
{
public:
    bool Serialize(IWriteDataHolder& out) const override
    {
        serializeThread = std::this_thread::get_id();
        return out.WriteInt(value);
    }
    bool DeSerialize(const IReadDataHolder& in) override
    {
        deserializeThread = std::this_thread::get_id();
        return in.ReadInt(value);
    }

    int value = 0;
    mutable std::thread::id serializeThread;
    std::thread::id deserializeThread;
};

class ValueSerializeProxies : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loop.Start(-1));
        ASSERT_TRUE(loop.Invoke(&captureLoopThread, false));
    }

    class CCaptureThread : public Orvel::Core::ICommand
    {
    public:
        void Execute() override { id = std::this_thread::get_id(); }
        std::thread::id id;
    };

    Orvel::System::CMessageLoop loop;
    CCaptureThread captureLoopThread;
};

TEST_F(ValueSerializeProxies, RunTheRealSerialiserOnTheOwnerThread)
{
    CValue value;
    value.value = 5;
    CDataBuffer buffer;
    EXPECT_TRUE(CValueSerializeProxy(value, loop).Serialize(buffer));
    EXPECT_TRUE(buffer.EqualsInt(5));
    EXPECT_EQ(value.serializeThread, captureLoopThread.id);
    EXPECT_NE(value.serializeThread, std::this_thread::get_id());

    buffer.WriteInt(8);
    EXPECT_TRUE(CValueDeSerializeProxy(value, loop).DeSerialize(buffer));
    EXPECT_EQ(value.value, 8);
    EXPECT_EQ(value.deserializeThread, captureLoopThread.id);

    CValueSerializableProxy both(value, loop);
    buffer.WriteString("not a number");
    EXPECT_FALSE(both.DeSerialize(buffer)) << "the real serialiser's result comes back";
    EXPECT_TRUE(both.Serialize(buffer));
    EXPECT_TRUE(buffer.EqualsInt(8));
}

TEST_F(ValueSerializeProxies, FailWhenTheOwnerThreadDoesNotRunTheCall)
{
    loop.Stop();
    CValue value;
    CDataBuffer buffer;
    buffer.WriteInt(3);
    EXPECT_FALSE(CValueDeSerializeProxy(value, loop).DeSerialize(buffer));
    EXPECT_EQ(value.value, 0);
    EXPECT_FALSE(CValueSerializeProxy(value, loop).Serialize(buffer));
    EXPECT_TRUE(buffer.EqualsInt(3));
}

} // namespace
