/*
 * Checks the host's own VST 3 helpers directly, with no module loaded: identifiers, the memory
 * stream, the event list, the parameter queues and the host application. Each test builds its own
 * objects, so nothing is shared and order is free. The stream and the lists are reference counted
 * and therefore made with new and adopted, while the host application lives on the stack. Refused
 * calls are tested as closely as accepted ones, including what they leave behind in positions,
 * output pointers and contents.
 */
#include "platform/vst3/VST3ClassID.h"
#include "platform/vst3/VST3EventList.h"
#include "platform/vst3/VST3HostApplication.h"
#include "platform/vst3/VST3MemoryStream.h"
#include "platform/vst3/VST3ParameterChanges.h"
#include "platform/vst3/VST3Processing.h"

#include <gtest/gtest.h>

#include <string>

using namespace Orvel::Platform::VST3;

TEST(VST3ClassID, TextFormIsTheFourWordsInOrder)
{
    // The words contain zero bytes and high bytes, so dropped leading zeros or sign extension
    // would show in the text.
    const CVST3ClassID id = CVST3ClassID::FromWords(0x01234567, 0x89ABCDEF, 0x00FF10A0, 0xDEADBEEF);
    char text[33];
    id.ToString(text);
    EXPECT_STREQ(text, "0123456789ABCDEF00FF10A0DEADBEEF");
    // Non-COM byte order: the first word's most significant byte comes first.
    EXPECT_EQ(static_cast<unsigned char>(id.Bytes()[0]), 0x01);
    // 0x01234567 is stored as 01 23 45 67, so index 3 holds 0x67. Index 15 is the last byte of the
    // fourth word.
    EXPECT_EQ(static_cast<unsigned char>(id.Bytes()[3]), 0x67);
    // Cast to unsigned char because plain char may be signed, and 0xEF would then compare as a
    // negative number.
    EXPECT_EQ(static_cast<unsigned char>(id.Bytes()[15]), 0xEF);

    CVST3ClassID back;
    // Lower-case digits are accepted, though ToString writes upper case.
    ASSERT_TRUE(CVST3ClassID::FromString("0123456789abcdef00ff10a0deadbeef", back));
    EXPECT_EQ(back, id);
}

TEST(VST3ClassID, MalformedTextIsRefusedAndLeavesTheIdentifier)
{
    // In turn: empty, far too short, 31 digits, 33 digits, a non-hexadecimal last character,
    // braces around a good identifier, and null.
    const char* bad[] = {"", "0123", "0123456789ABCDEF00FF10A0DEADBEE", "0123456789ABCDEF00FF10A0DEADBEEF0",
                         "0123456789ABCDEF00FF10A0DEADBEEG", "{0123456789ABCDEF00FF10A0DEADBEEF}", nullptr};
    const CVST3ClassID kept = CVST3ClassID::FromWords(1, 2, 3, 4);
    for (const char* text : bad)
    {
        // A fresh copy each time, so one entry that changed it can't hide behind the next.
        CVST3ClassID id = kept;
        // Null is swapped for a word because streaming a null character pointer is not allowed.
        EXPECT_FALSE(CVST3ClassID::FromString(text, id)) << (text != nullptr ? text : "null");
        EXPECT_EQ(id, kept);
    }
    EXPECT_FALSE(CVST3ClassID().IsValid());
    EXPECT_TRUE(kept.IsValid());
}

TEST(VST3MemoryStream, ReadsWritesAndSeeksLikeAFile)
{
    auto stream = TVST3Ptr<CVST3MemoryStream>::Adopt(new CVST3MemoryStream);
    char text[] = "abcdef";
    int32 done = -1;
    // Six bytes, leaving out the string's terminator.
    ASSERT_EQ(stream->write(text, 6, &done), kResultOk);
    EXPECT_EQ(done, 6);
    int64 at = -1;
    // Seeking past the end and writing leaves a zero-filled gap.
    ASSERT_EQ(stream->seek(2, IBStream::kIBSeekEnd, &at), kResultOk);
    // Size 6 plus 2. The seek alone moves the position; the write that follows fills bytes 6 and 7
    // with zeros and puts 'a' at 8, for a size of 9.
    EXPECT_EQ(at, 8);
    ASSERT_EQ(stream->write(text, 1, &done), kResultOk);
    ASSERT_EQ(stream->GetSize(), 9u);
    EXPECT_EQ(stream->GetData()[6], 0);
    EXPECT_EQ(stream->GetData()[8], 'a');

    ASSERT_EQ(stream->seek(4, IBStream::kIBSeekSet, nullptr), kResultOk);
    char back[16] = {};
    // From position 4 there are five bytes left: 'e', 'f', two zeros and 'a'. A short read still
    // succeeds, so callers must look at done.
    ASSERT_EQ(stream->read(back, 16, &done), kResultOk);
    EXPECT_EQ(done, 5); // only what is there
    EXPECT_EQ(back[0], 'e');
    // At the end a read also succeeds, with 0 bytes done.
    ASSERT_EQ(stream->read(back, 4, &done), kResultOk);
    EXPECT_EQ(done, 0);

    // Three refusals: a negative target, an unknown seek mode and a negative size. The tell below
    // proves that none of them moved the position from 9.
    EXPECT_EQ(stream->seek(-1, IBStream::kIBSeekSet, &at), kInvalidArgument);
    EXPECT_EQ(stream->seek(0, 7, &at), kInvalidArgument);
    EXPECT_EQ(stream->read(back, -1, &done), kInvalidArgument);
    ASSERT_EQ(stream->tell(&at), kResultOk);
    EXPECT_EQ(at, 9);

    // The stream answers its own faces only.
    void* face = nullptr;
    EXPECT_EQ(stream->queryInterface(IBStream::iid.bytes, &face), kResultOk);
    // The query added a second reference, so giving it back leaves the one the smart pointer
    // holds.
    EXPECT_EQ(stream->release(), 1u);
    // face still holds the stream's address from the first query; a refused query has to clear it.
    EXPECT_EQ(stream->queryInterface(IEventList::iid.bytes, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
}

TEST(VST3EventList, HoldsItsCapacityAndRefusesMore)
{
    auto list = TVST3Ptr<CVST3EventList>::Adopt(new CVST3EventList);
    EXPECT_EQ(list->GetCapacity(), 4096);
    Event e{};
    for (int i = 0; i < 4096; ++i)
    {
        // Each event carries its own index, so the one read back at 4095 can be recognised.
        e.sampleOffset = i;
        ASSERT_EQ(list->addEvent(e), kResultOk);
    }
    // A full list answers kResultFalse and keeps its count; it neither grows nor overwrites.
    EXPECT_EQ(list->addEvent(e), kResultFalse);
    EXPECT_EQ(list->getEventCount(), 4096);
    Event back{};
    ASSERT_EQ(list->getEvent(4095, back), kResultOk);
    EXPECT_EQ(back.sampleOffset, 4095);
    EXPECT_EQ(list->getEvent(4096, back), kInvalidArgument);
    EXPECT_EQ(list->getEvent(-1, back), kInvalidArgument);
    list->Clear();
    EXPECT_EQ(list->getEventCount(), 0);
    // After Clear the capacity is available again.
    EXPECT_EQ(list->addEvent(e), kResultOk);
}

TEST(VST3ParameterChanges, QueuesPerParameterKeepPointsInOrder)
{
    // Room for two parameters with three points each.
    auto changes = TVST3Ptr<CVST3ParameterChanges>::Adopt(new CVST3ParameterChanges(2, 3));
    int32 index = -1;
    IParamValueQueue* gain = changes->addParameterData(7, index);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(changes->addParameterData(7, index), gain); // the same parameter, the same queue
    ASSERT_NE(changes->addParameterData(9, index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(changes->addParameterData(11, index), nullptr); // every queue taken

    // Points go in offset order; the same offset replaces; a full queue refuses.
    struct
    {
        int32 offset;
        double value;
        tresult result;
        // Where the point landed; the -1 of the refused step is never compared.
        int32 index;
    } const steps[] = {{100, 0.5, kResultOk, 0}, {20, 0.1, kResultOk, 0}, {100, 0.7, kResultOk, 1},
                       {50, 0.3, kResultOk, 1},  {60, 0.9, kResultFalse, -1}};
    // The queue goes 100, then 20 100, then 100 again with 0.7 replacing 0.5 at index 1, then 20
    // 50 100. The point at 60 is a fourth and is refused.
    for (const auto& step : steps)
    {
        int32 at = -1;
        EXPECT_EQ(gain->addPoint(step.offset, step.value, at), step.result) << step.offset;
        if (step.result == kResultOk)
        {
            EXPECT_EQ(at, step.index) << step.offset;
        }
    }
    const int32 offsets[] = {20, 50, 100};
    const double values[] = {0.1, 0.3, 0.7};
    ASSERT_EQ(gain->getPointCount(), 3);
    for (int32 i = 0; i < 3; ++i)
    {
        int32 offset = -1;
        double value = -1;
        ASSERT_EQ(gain->getPoint(i, offset, value), kResultOk);
        EXPECT_EQ(offset, offsets[i]);
        EXPECT_DOUBLE_EQ(value, values[i]);
    }

    changes->Clear();
    EXPECT_EQ(changes->getParameterCount(), 0);
    // A cleared queue can no longer be reached by index.
    EXPECT_EQ(changes->getParameterData(0), nullptr);
    // Parameter 11 was refused while both queues were taken; now it gets one, without the points
    // of an earlier user.
    IParamValueQueue* again = changes->addParameterData(11, index);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getParameterId(), 11u);
    EXPECT_EQ(again->getPointCount(), 0);
}

TEST(VST3HostApplication, MakesMessagesWithAttributeLists)
{
    CVST3BasicHostApplication host;
    String128 name = {};
    ASSERT_EQ(host.getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"Orvel VST3 Host");

    TUID messageId;
    // The same sixteen bytes serve as class and interface identifier when the host is asked for an
    // object.
    std::memcpy(messageId, IMessage::iid.bytes, 16);
    void* made = nullptr;
    ASSERT_EQ(host.createInstance(messageId, messageId, &made), kResultOk);
    auto message = TVST3Ptr<IMessage>::Adopt(static_cast<IMessage*>(made));
    EXPECT_EQ(message->getMessageID(), nullptr);
    message->setMessageID("Hello");
    EXPECT_STREQ(message->getMessageID(), "Hello");

    // Borrowed from the message and not released here, so it is used only while message lives.
    IAttributeList* list = message->getAttributes();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->setInt("n", -5), kResultOk);
    ASSERT_EQ(list->setFloat("x", 0.25), kResultOk);
    ASSERT_EQ(list->setString("s", u"Grüße"), kResultOk);
    const unsigned char blob[] = {1, 2, 3};
    ASSERT_EQ(list->setBinary("b", blob, 3), kResultOk);

    int64 n = 0;
    double x = 0;
    EXPECT_EQ(list->getInt("n", n), kResultOk);
    EXPECT_EQ(n, -5);
    EXPECT_EQ(list->getFloat("x", x), kResultOk);
    EXPECT_EQ(x, 0.25);
    // Values keep their kind: a float asked for as an integer is refused, not converted.
    EXPECT_EQ(list->getInt("x", n), kResultFalse); // another kind
    EXPECT_EQ(list->getInt("missing", n), kResultFalse);
    TChar text[4] = {};
    // The size is in bytes: four 16-bit units make 8, enough for three characters and the
    // terminator.
    ASSERT_EQ(list->getString("s", text, sizeof(text)), kResultOk);
    EXPECT_EQ(std::u16string(text), u"Grü"); // cut to the buffer, terminated
    const void* data = nullptr;
    uint32 size = 0;
    // Hands out a pointer to the bytes instead of filling a caller's buffer; the test doesn't free
    // it.
    ASSERT_EQ(list->getBinary("b", data, size), kResultOk);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(static_cast<const unsigned char*>(data)[2], 3);

    TUID listId;
    std::memcpy(listId, IAttributeList::iid.bytes, 16);
    ASSERT_EQ(host.createInstance(listId, listId, &made), kResultOk);
    // The new object comes with one reference, given back at once.
    static_cast<IAttributeList*>(made)->release();
    TUID other;
    std::memcpy(other, IBStream::iid.bytes, 16);
    EXPECT_EQ(host.createInstance(other, other, &made), kResultFalse);
    // made still held the released list's address, so the refused creation must have cleared it.
    EXPECT_EQ(made, nullptr);

    // The interface support object is a face of the application.
    auto support = TVST3Ptr<IPlugInterfaceSupport>::Adopt(QueryVST3Interface<IPlugInterfaceSupport>(&host));
    ASSERT_TRUE(support);
    EXPECT_EQ(support->isPlugInterfaceSupported(IComponent::iid.bytes), kResultTrue);
    EXPECT_EQ(support->isPlugInterfaceSupported(IBStream::iid.bytes), kResultFalse);
    // The set can grow at run time, and the support pointer obtained earlier sees the addition
    // because it is a face of this same host.
    host.GetInterfaceSupport().AddSupported(IBStream::iid);
    EXPECT_EQ(support->isPlugInterfaceSupported(IBStream::iid.bytes), kResultTrue);
}
