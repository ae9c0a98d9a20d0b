// An object that keeps the storage of dropped values (SetKeepStorage) must
// build and read exactly what a new object does: no kept name, value, byte
// array or nested object may show through in a later message.

#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Serialization;
using KeptBytes = std::vector<unsigned char>;

// The result is trimmed to the size WriteFlat reports, so comparisons cover the bytes written and
// not the predicted size.
KeptBytes KeptFlatForm(const CMemDataObject& object)
{
    KeptBytes flat(object.GetFlatSize());
    std::size_t written = 0;
    EXPECT_TRUE(object.WriteFlat(flat.data(), written));
    flat.resize(written);
    return flat;
}

// Writes a fixed list of values into a stream; the results of the writes are recorded.
class CKeptValues : public virtual ISerialize
{
public:
    using Writer = std::function<void(IWriteDataStream&, std::vector<bool>&)>;
    explicit CKeptValues(Writer writer) : m_writer(std::move(writer)) {}
    bool Serialize(IWriteDataStream& out) const override
    {
        // Serialize has nowhere to return the results of single writes, so those made inside a
        // nested object are dropped. A difference there still shows when the flat forms are
        // compared.
        std::vector<bool> ignored;
        m_writer(out, ignored);
        return true;
    }

private:
    Writer m_writer;
};

// Fills a rising line, so a count of 4 and a scale of 0.5 give 0, 0.5, 1 and 1.5. Different scales
// give blocks of the same length different contents, which makes left-over samples visible.
std::vector<float> KeptSamples(int count, float scale)
{
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[static_cast<std::size_t>(i)] = scale * static_cast<float>(i);
    return samples;
}

// A Stream message's shape: an audio record of `channels` channels of `frames`
// samples, MIDI events, and the first Stream's extra values when `first`.
void WriteStreamShape(IWriteDataStream& out, std::vector<bool>& results, int channels, int frames, bool first,
                      float scale)
{
    results.push_back(out.WriteString("msgType", "Stream"));
    if (first)
    {
        results.push_back(out.WriteDouble("dly", 1.25 * scale));
        results.push_back(out.WriteString("client", "sender"));
        results.push_back(out.WriteString("chName1", "Guitar"));
    }
    // The callback runs while WriteObject is serializing the record, and it holds its own copies
    // of the counts and the scale.
    const CKeptValues audio(
        [=](IWriteDataStream& record, std::vector<bool>& inner)
        {
            inner.push_back(record.WriteInt("channelsCount", channels));
            inner.push_back(record.WriteInt64("samplesCount", frames));
            inner.push_back(record.WriteDouble("sampleRate", 48000.0));
            inner.push_back(record.WriteBool("interleaved", false));
            for (int c = 0; c < channels; ++c)
            {
                const std::string prefix = "audioChannel" + std::to_string(c);
                // Channel 2 is silent, and so is channel 5 when there are eight. A silent channel
                // writes no samples entry, so the names present don't simply follow the channel
                // count.
                const bool silent = c % 3 == 2;
                inner.push_back(record.WriteBool((prefix + "Silent").c_str(), silent));
                inner.push_back(record.WriteInt((prefix + "Increment").c_str(), 1));
                if (!silent)
                {
                    // Adding the channel number gives each channel its own slope, so blocks
                    // swapped between channels would not compare equal.
                    const std::vector<float> samples = KeptSamples(frames, scale + c);
                    inner.push_back(
                        record.WriteData((prefix + "Samples").c_str(), samples.data(), samples.size() * 4));
                }
            }
        });
    results.push_back(out.WriteObject("audio", audio));
    // Only even channel counts carry MIDI, so going from four channels to three makes a whole
    // nested object disappear.
    if (channels % 2 == 0)
    {
        const CKeptValues midi(
            [=](IWriteDataStream& record, std::vector<bool>& inner)
            {
                const unsigned char events[24] = {0x90, 60, 100, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                                                  0x80, 60, 0,   0, 8, 7, 6, 5, 4, 3, 2, 1};
                inner.push_back(record.WriteInt("count", 2));
                inner.push_back(record.WriteData("events", events, sizeof events));
            });
        results.push_back(out.WriteObject("midi", midi));
    }
    // This value comes after the nested objects, so the extra fields of a first message appear or
    // vanish at both ends and shift the entries between them.
    if (first)
        results.push_back(out.WriteDouble("cdly", 3.5));
}

// The writer must act the same on each call, since the tests run it on a new object and on a
// reused one and expect equal bytes.
struct SKeptShape
{
    const char* what;
    CKeptValues::Writer write;
};

// Shapes in an order where each one follows a different one: fields come and
// go, names change kind and length, an Object becomes a plain value and back.
std::vector<SKeptShape> KeptShapes()
{
    std::vector<SKeptShape> shapes;
    shapes.push_back({"first Stream, 4 channels",
                      [](IWriteDataStream& out, std::vector<bool>& r) { WriteStreamShape(out, r, 4, 128, true, 0.5f); }});
    shapes.push_back({"later Stream, 4 channels",
                      [](IWriteDataStream& out, std::vector<bool>& r) { WriteStreamShape(out, r, 4, 128, false, 0.25f); }});
    shapes.push_back({"fewer channels, shorter blocks",
                      [](IWriteDataStream& out, std::vector<bool>& r) { WriteStreamShape(out, r, 3, 32, false, 2.0f); }});
    shapes.push_back({"more channels, longer blocks",
                      [](IWriteDataStream& out, std::vector<bool>& r) { WriteStreamShape(out, r, 8, 512, true, 1.0f); }});
    // The names of the Stream shapes return with other types: "audio" and "midi" were objects and
    // are now integers. "msgType" becomes six raw bytes without the terminator that its string
    // form has.
    shapes.push_back({"same names, other kinds",
                      [](IWriteDataStream& out, std::vector<bool>& r)
                      {
                          r.push_back(out.WriteData("msgType", "Stream", 6));
                          r.push_back(out.WriteString("dly", "late"));
                          r.push_back(out.WriteInt("audio", 7));
                          r.push_back(out.WriteInt64("midi", -1));
                          r.push_back(out.WriteFloat("cdly", 0.5f));
                      }});
    // No result is spelled out for the repeated names, the null data with a size of 4 or the empty
    // name. The new object sets the standard, and the reused one has to accept and refuse the same
    // writes.
    shapes.push_back({"names written twice, failed and empty writes",
                      [](IWriteDataStream& out, std::vector<bool>& r)
                      {
                          r.push_back(out.WriteString("msgType", "Connect"));
                          r.push_back(out.WriteInt("v", 3));
                          r.push_back(out.WriteString("client", nullptr));
                          r.push_back(out.WriteString("msgType", "Flush"));
                          r.push_back(out.WriteData("v", nullptr, 4));
                          r.push_back(out.WriteBool("", true));
                          r.push_back(out.WriteData("empty", nullptr, 0));
                      }});
    shapes.push_back({"an object in an object",
                      [](IWriteDataStream& out, std::vector<bool>& r)
                      {
                          const CKeptValues inner([](IWriteDataStream& o, std::vector<bool>& ir)
                                                  { ir.push_back(o.WriteInt("deep", 9)); });
                          // The inner writer is captured by reference. That holds because the
                          // outer one is used only within this call, while both are alive.
                          const CKeptValues outer(
                              [&inner](IWriteDataStream& o, std::vector<bool>& ir)
                              {
                                  ir.push_back(o.WriteObject("audioChannel0Samples", inner));
                                  ir.push_back(o.WriteBool("channelsCount", true));
                              });
                          r.push_back(out.WriteObject("audio", outer));
                          // The same nested object is written under a second name, one that held
                          // text or raw bytes in other shapes, so kept storage has to change from
                          // a plain value to an object.
                          r.push_back(out.WriteObject("msgType", outer));
                      }});
    // With no writes at all, anything still present in the flat form must come from an earlier
    // message.
    shapes.push_back({"nothing", [](IWriteDataStream&, std::vector<bool>&) {}});
    // Names, types and sizes equal those of the very first shape and only the scale differs. Stale
    // samples would fit perfectly here and show only by their values.
    shapes.push_back({"first Stream again, other samples",
                      [](IWriteDataStream& out, std::vector<bool>& r) { WriteStreamShape(out, r, 4, 128, true, 3.0f); }});
    return shapes;
}

TEST(MemDataObjectKeptStorage, ReusedBuilderWritesWhatANewObjectWrites)
{
    // Declared outside the loops so that it carries its storage through all nine shapes and both
    // rounds, while the object it is compared with is new each time.
    CMemDataObject kept;
    kept.SetKeepStorage(true);
    // Twice through the table, so that every shape also meets the storage the
    // whole table left.
    for (int round = 0; round < 2; ++round)
        for (const SKeptShape& shape : KeptShapes())
        {
            SCOPED_TRACE(std::string(shape.what) + ", round " + std::to_string(round));
            CMemDataObject fresh;
            std::vector<bool> freshResults;
            shape.write(fresh, freshResults);
            // Writing adds to what an object already holds, so the builder needs this call between
            // messages. The parser test below has none because ReadFlat clears the object itself.
            kept.Clear();
            std::vector<bool> keptResults;
            shape.write(kept, keptResults);
            // Comparing the results as well catches a write that reports something different but
            // happens to leave the same bytes.
            EXPECT_EQ(keptResults, freshResults);
            EXPECT_EQ(KeptFlatForm(kept), KeptFlatForm(fresh));
        }
}

TEST(MemDataObjectKeptStorage, ReusedParserReadsWhatANewObjectReads)
{
    CMemDataObject kept;
    kept.SetKeepStorage(true);
    for (int round = 0; round < 2; ++round)
        for (const SKeptShape& shape : KeptShapes())
        {
            SCOPED_TRACE(std::string(shape.what) + ", round " + std::to_string(round));
            CMemDataObject source;
            std::vector<bool> results;
            shape.write(source, results);
            const KeptBytes flat = KeptFlatForm(source);
            // ReadFlat overwrites this variable with the number of bytes consumed, so it is a copy
            // that can be checked against the real size afterwards.
            std::size_t size = flat.size();
            ASSERT_TRUE(kept.ReadFlat(flat.data(), size));
            EXPECT_EQ(size, flat.size());
            EXPECT_EQ(KeptFlatForm(kept), flat);
        }
}

// A cut input fails (or ends on an entry) alike, and leaves the same entries,
// whatever the kept parser read before.
TEST(MemDataObjectKeptStorage, ReusedParserMeetsCutInputsLikeANewObject)
{
    CMemDataObject first;
    std::vector<bool> results;
    WriteStreamShape(first, results, 4, 16, true, 1.0f);
    const KeptBytes full = KeptFlatForm(first);
    CMemDataObject other;
    WriteStreamShape(other, results, 3, 8, false, 2.0f);
    const KeptBytes otherFlat = KeptFlatForm(other);

    CMemDataObject kept;
    kept.SetKeepStorage(true);
    // The range includes both ends: cut 0 is an empty input and the last cut is the complete
    // message, which must still be read in full.
    for (std::size_t cut = 0; cut <= full.size(); ++cut)
    {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // Even cuts follow the full message and odd ones the smaller message, so the kept storage
        // changes from one cut to the next. Reading a complete message first also makes sure that
        // there is old content which could show through.
        const KeptBytes& before = cut % 2 == 0 ? full : otherFlat;
        std::size_t size = before.size();
        ASSERT_TRUE(kept.ReadFlat(before.data(), size));

        // A block of exactly the cut size lets a memory checker see a read past the end, which a
        // pointer into the full message would hide.
        const std::unique_ptr<unsigned char[]> input(new unsigned char[cut > 0 ? cut : 1]);
        if (cut > 0)
            std::memcpy(input.get(), full.data(), cut);
        CMemDataObject fresh;
        std::size_t freshSize = cut;
        const bool freshRead = fresh.ReadFlat(input.get(), freshSize);
        std::size_t keptSize = cut;
        EXPECT_EQ(kept.ReadFlat(input.get(), keptSize), freshRead);
        EXPECT_EQ(keptSize, freshSize);
        // The entries are compared after a failed read too, because those before the fault stay in
        // the object and must be the same in both.
        EXPECT_EQ(KeptFlatForm(kept), KeptFlatForm(fresh));
    }
}

// Values read into a kept object and then written over, removed and written
// again read back as those of a new object.
TEST(MemDataObjectKeptStorage, RemoveAndRewriteLeaveNoOldValue)
{
    CMemDataObject fresh;
    CMemDataObject kept;
    kept.SetKeepStorage(true);
    // Both objects go through the same steps, so the new one supplies the expected bytes.
    for (CMemDataObject* object : {&fresh, &kept})
    {
        std::vector<bool> results;
        WriteStreamShape(*object, results, 4, 16, true, 1.0f);
        object->Remove("audio");
        // Removing the double before writing text under the same name takes a different path from
        // "client" and "midi", which are written straight over their old values.
        object->Remove("dly");
        object->WriteString("dly", "text now");
        object->WriteInt("client", 5);
        // The new object has one entry where the old one had "count" and "events"; neither of
        // these may remain beside "only".
        const CKeptValues small([](IWriteDataStream& o, std::vector<bool>&) { o.WriteInt("only", 1); });
        object->WriteObject("midi", small);
    }
    EXPECT_EQ(KeptFlatForm(kept), KeptFlatForm(fresh));
    // Equal bytes alone would not show a removal that failed in both objects, so this is checked
    // directly.
    EXPECT_FALSE(kept.Contains("audio"));
    // Turned off, the object frees what it kept and goes on as before.
    kept.SetKeepStorage(false);
    kept.Clear();
    fresh.Clear();
    std::vector<bool> results;
    // Two channels give a message with MIDI and no silent channel, which takes the object through
    // plain and nested writes after its kept storage was released.
    WriteStreamShape(kept, results, 2, 8, false, 1.0f);
    WriteStreamShape(fresh, results, 2, 8, false, 1.0f);
    EXPECT_EQ(KeptFlatForm(kept), KeptFlatForm(fresh));
}

} // namespace
