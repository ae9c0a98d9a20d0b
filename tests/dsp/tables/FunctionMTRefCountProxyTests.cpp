// Functions shared between threads through reference-counted proxies: copies
// share one function, and a new value replaces only the copy that reads it.
#include <gtest/gtest.h>

#include "dsp/tables/FunctionMTRefCountProxy.h"
#include "dsp/tables/LUTFunction.h"
#include "math/functions/ConstantFunction.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/XmlDataObject.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Orvel::Math::CConstantFunction;
using Orvel::Math::CFunctionMTRefCountProxy;
using Orvel::Math::IFunction;
using Orvel::Serialization::CMemDataObject;

// A curve that counts its deletions.
class CCountedLine : public CConstantFunction
{
public:
    // The counter is held by reference, so each test declares it before the proxies that may
    // delete the curve; it has to outlive every one of them.
    CCountedLine(double value, int& deletions) : CConstantFunction(value), m_deletions(deletions) {}
    ~CCountedLine() override { ++m_deletions; }

private:
    int& m_deletions;
};

TEST(FunctionMTRefCountProxyTest, CopiesShareOneFunctionWhichTheLastReleaseDeletes)
{
    // A proxy built without a function evaluates to 0 instead of dereferencing a null pointer.
    EXPECT_EQ(CFunctionMTRefCountProxy().Evaluate(3.0), 0.0);
    int deletions = 0;
    // Created on the heap so that the test can delete the original while its copies are still in
    // use.
    auto* proxy = new CFunctionMTRefCountProxy(new CCountedLine(2.5, deletions));
    std::vector<std::unique_ptr<IFunction>> copies;
    for (int i = 0; i < 8; ++i)
        copies.emplace_back(proxy->Clone());
    EXPECT_EQ(dynamic_cast<CFunctionMTRefCountProxy&>(*copies[3]).GetFunction(), proxy->GetFunction());
    // Eight clones and the original make nine holders of one item. A clone that copied the curve
    // would leave the count at 1.
    EXPECT_EQ(proxy->GetItem()->GetRefCount(), 9);
    // The count drops to 8 here and the curve must survive, because the threads below still expect
    // 2.5 from it.
    delete proxy;
    // Released on many threads at once: exactly one deletion.
    std::vector<std::thread> threads;
    // Each thread evaluates and resets its own element, and the vector is not resized meanwhile,
    // so the shared item and its count are the only things the threads compete for.
    for (auto& copy : copies)
        threads.emplace_back(
            [&copy]
            {
                EXPECT_EQ(copy->Evaluate(0.0), 2.5);
                copy.reset();
            });
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, which order the deleting thread's plain int increment before this
    // comparison.
    EXPECT_EQ(deletions, 1);
}

TEST(FunctionMTRefCountProxyTest, ReadingANewTypeReplacesOnlyThatCopysFunction)
{
    int deletions = 0;
    CFunctionMTRefCountProxy proxy(new CCountedLine(1.0, deletions));
    const std::unique_ptr<IFunction> other(proxy.Clone());
    // A plain pointer without ownership. It stays valid after the read because the other copy
    // still holds the curve, so the new function cannot be given the same address and the
    // inequality below is meaningful.
    const IFunction* held = proxy.GetFunction();

    // A stored constant (another type than the held one) in a new item.
    CMemDataObject store;
    CFunctionMTRefCountProxy stored(new CConstantFunction(4.0));
    ASSERT_TRUE(stored.Serialize(store));
    ASSERT_TRUE(proxy.DeSerialize(store));
    EXPECT_NE(proxy.GetFunction(), held);
    EXPECT_EQ(proxy.Evaluate(0.0), 4.0);
    EXPECT_EQ(other->Evaluate(0.0), 1.0);
    EXPECT_EQ(dynamic_cast<CFunctionMTRefCountProxy&>(*other).GetFunction(), held);
    // The proxy gave up its share of the curve, but the other copy keeps the last one, so nothing
    // has been deleted yet.
    EXPECT_EQ(deletions, 0);

    // Through the registry, the proxy itself round-trips.
    CMemDataObject outer;
    // The type serializer records which class to create along with the proxy's content, and that
    // lets the reader below start from a null pointer.
    ASSERT_TRUE(outer.WriteObject("curve", Orvel::Serialization::CTypeSerializer(&proxy)));
    IFunction* read = nullptr;
    Orvel::Serialization::TRuntimeDeSerializer<IFunction> reader(read);
    ASSERT_TRUE(outer.ReadObject("curve", reader));
    // The reader leaves a newly created object in the raw pointer, and the test takes ownership of
    // it here.
    const std::unique_ptr<IFunction> owned(read);
    // The cast shows that the proxy itself was recreated, not merely the constant inside it.
    ASSERT_NE(dynamic_cast<CFunctionMTRefCountProxy*>(read), nullptr);
    EXPECT_EQ(read->Evaluate(0.0), 4.0);
}

TEST(FunctionMTRefCountProxyTest, ReadingATableOnOneThreadLeavesTheCopyEvaluatedOnAnotherAlone)
{
    int deletions = 0;
    CFunctionMTRefCountProxy proxy(new CCountedLine(1.0, deletions));
    const std::unique_ptr<IFunction> other(proxy.Clone());
    // A stored lookup table, as the spectrum curves are published.
    Orvel::Math::CDoubleSplineLUTFunction table;
    // The count is set first so that the eight points exist before SetValue fills them.
    table.GetTable().SetCount(8);
    table.GetTable().SetMin(0.0);
    table.GetTable().SetMax(1.0);
    // With equal points the result is 4 for any interpolation, even at 0.5, which falls at
    // position 3.5 between two points.
    for (int i = 0; i < 8; ++i)
        table.GetTable().SetValue(i, 4.0);
    CMemDataObject store;
    // The temporary proxy takes over the cloned table and is gone after this statement; the store
    // keeps only the record.
    ASSERT_TRUE(CFunctionMTRefCountProxy(table.Clone()).Serialize(store));

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader(
        [&]
        {
            while (!done.load())
                wrong += other->Evaluate(0.5) == 1.0 ? 0 : 1;
        });
    // The first pass replaces the shared curve by a table, and the later ones read into a proxy
    // that already holds a table. The repetition gives the reader thread many chances to overlap
    // with a replacement.
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(proxy.DeSerialize(store));
        EXPECT_NEAR(proxy.Evaluate(0.5), 4.0, 1e-12);
    }
    // Has to come before the join, since the reader loops until it sees this flag.
    done = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_NE(dynamic_cast<const Orvel::Math::CDoubleSplineLUTFunction*>(proxy.GetFunction()), nullptr);
    // The first read moved the proxy to an item of its own, leaving the other copy as the single
    // holder of the old one.
    EXPECT_EQ(dynamic_cast<CFunctionMTRefCountProxy&>(*other).GetItem()->GetRefCount(), 1);
    EXPECT_EQ(deletions, 0);
}

TEST(FunctionMTRefCountProxyTest, PartialRecordsUpdateACopyAndFailedReadsFollowTheStreamKind)
{
    CFunctionMTRefCountProxy proxy(new CConstantFunction(1.0));
    const std::unique_ptr<IFunction> other(proxy.Clone());

    using Orvel::Serialization::CXmlBaseDataObject;
    using Orvel::Serialization::CXmlDataObject;
    // A partial "value" without type changes a copy of the held function.
    CXmlDataObject change("Root");
    CMemDataObject content;
    // The nested record built here is "value" / "content" / "value" = 9.0, with no type written at
    // any level, so the reader has to apply it to the kind of function already held.
    content.WriteDouble("value", 9.0);
    CMemDataObject inner;
    inner.WriteObject("content", Orvel::Serialization::CMemDataObjectWriter(content));
    ASSERT_TRUE(change.WriteObject("value", Orvel::Serialization::CMemDataObjectWriter(inner)));
    // The final true marks the stream as partial; the same element read as a complete stream would
    // follow other rules, as the checks below show.
    ASSERT_TRUE(
        proxy.DeSerialize(CXmlBaseDataObject(change.GetElement(), change.GetLayout(), nullptr, true)));
    EXPECT_EQ(proxy.Evaluate(0.0), 9.0);
    // Both proxies shared one constant before the read, so a change made in place would show up
    // here as 9.
    EXPECT_EQ(other->Evaluate(0.0), 1.0);

    // Nothing to read: a partial stream keeps the function, a complete one empties the proxy.
    CXmlDataObject nothing("Root");
    EXPECT_TRUE(
        proxy.DeSerialize(CXmlBaseDataObject(nothing.GetElement(), nothing.GetLayout(), nullptr, true)));
    EXPECT_EQ(proxy.Evaluate(0.0), 9.0);
    // The document is now read directly, as a complete stream: the missing record is a failure,
    // and the previous function is dropped rather than kept.
    EXPECT_FALSE(proxy.DeSerialize(nothing));
    EXPECT_EQ(proxy.GetFunction(), nullptr);
    EXPECT_EQ(other->Evaluate(0.0), 1.0);

    // A stored null empties the proxy; an empty proxy writes the null record.
    CMemDataObject null;
    ASSERT_TRUE(CFunctionMTRefCountProxy().Serialize(null));
    CFunctionMTRefCountProxy again(new CConstantFunction(2.0));
    // Reading a stored null succeeds, unlike the missing record above, although both leave the
    // proxy empty.
    EXPECT_TRUE(again.DeSerialize(null));
    EXPECT_EQ(again.GetFunction(), nullptr);
}

} // namespace
