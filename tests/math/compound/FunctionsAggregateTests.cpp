// Curves made of a list of curves: the chain of CFunctionsComposition and the
// left folds of TFunctionsOperation, the ownership of their elements, their
// stored form and restoring it.
#include "math/compound/FunctionsOperation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/ObjectsFactory.h"
#include "math/functions/ConstantFunction.h"
#include "math/compound/FunctionsComposition.h"
#include "math/functions/ScalarFunctions.h"
#include "serialization/MemDataObject.h"
#include "serialization/TypeSerializer.h"
#include "serialization/VectorSerializer.h"
#include "serialization/XmlDataObject.h"
#include "tests/math/StoredRecords.h"

namespace
{
namespace FL = Orvel::Math::FunctionsLibrary;
using namespace Orvel::Math;
using Orvel::Tests::CUnknownTypeRecord;
using Orvel::Tests::ReadView;
using Orvel::Runtime::TypeIdOf;
using Orvel::Serialization::CTypeSerializer;
using Orvel::Serialization::CXmlDataObject;
using Orvel::Serialization::IWriteDataStream;

using CSum = TFunctionsOperation<&FL::Sum>;
using CDifference = TFunctionsOperation<&FL::Difference>;
using CProduct = TFunctionsOperation<&FL::Product>;
using CDivision = TFunctionsOperation<&FL::Division>;

// k * x, counting the live objects so that tests see what was deleted.
class CCountedLine final : public virtual IFunction
{
public:
    explicit CCountedLine(double slope) : m_slope(slope) { ++s_live; }
    CCountedLine(const CCountedLine& other) : m_slope(other.m_slope) { ++s_live; }
    ~CCountedLine() override { --s_live; }

    double Evaluate(double x) const override { return m_slope * x; }
    IFunction* Clone() const override { return new CCountedLine(*this); }
    const char* GetTypeId() const override { return "{0F0E0D0C-0000-4000-8000-000000000001}"; }
    bool Serialize(IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return true; }

    static inline int s_live = 0;

private:
    double m_slope;
};

// Fills `aggregate` (owning) with constant curves; NaN stands for an empty element.
template <class Aggregate> void FillConstants(Aggregate& aggregate, const std::vector<double>& values)
{
    aggregate.SetCount(static_cast<int>(values.size()));
    for (int i = 0; i < aggregate.GetCount(); ++i)
        if (!std::isnan(values[i]))
            aggregate.SetFunction(i, new CConstantFunction(values[i]));
}

TEST(FunctionsAggregateTest, OperationsFoldFromTheFirstElement)
{
    const double empty = std::nan("");
    struct SCase
    {
        const char* label;
        std::unique_ptr<TNFunctionsAggregate<IFunction>> operation;
        std::vector<double> values;
        double expected;
    };
    SCase cases[] = {
        {"difference of 10, 3, 2", std::make_unique<CDifference>(0, 1), {10, 3, 2}, 5.0},
        {"difference, element 0 empty", std::make_unique<CDifference>(0, 1), {empty, 3, 2}, -5.0},
        {"difference, middle empty", std::make_unique<CDifference>(0, 1), {10, empty, 2}, 8.0},
        {"sum of nothing", std::make_unique<CSum>(0, 1), {}, 0.0},
        {"sum of empty elements", std::make_unique<CSum>(0, 1), {empty, empty}, 0.0},
        {"product of one", std::make_unique<CProduct>(0, 1), {6}, 6.0},
        {"quotient of 12, 3, 2", std::make_unique<CDivision>(0, 1), {12, 3, 2}, 2.0},
        {"quotient by zero", std::make_unique<CDivision>(0, 1), {1, 0}, INFINITY},
    };
    for (SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        FillConstants(*c.operation, c.values);
        EXPECT_EQ(c.operation->Evaluate(0.25), c.expected);
    }

    // Every element receives the same x.
    CSum sum(2, 0);
    sum.SetFunction(0, GetSinFunction());
    sum.SetFunction(1, GetSquareFunction());
    EXPECT_EQ(sum.Evaluate(0.5), std::sin(0.5) + 0.25);
}

TEST(FunctionsAggregateTest, CompositionAppliesItsElementsInOrder)
{
    // x -> 2x as the sum of Identity twice.
    auto doubling = []
    {
        auto twice = new CSum(2, 0);
        twice->SetFunction(0, GetIdentityFunction());
        twice->SetFunction(1, GetIdentityFunction());
        return twice;
    };
    CFunctionsComposition sinOfDouble(2, 1);
    sinOfDouble.SetFunction(0, doubling());
    sinOfDouble.SetFunction(1, GetSinFunction()->Clone());
    EXPECT_EQ(sinOfDouble.Evaluate(0.3), std::sin(0.6));

    CFunctionsComposition doubleOfSin(2, 1);
    doubleOfSin.SetFunction(0, GetSinFunction()->Clone());
    doubleOfSin.SetFunction(1, doubling());
    EXPECT_EQ(doubleOfSin.Evaluate(0.3), 2.0 * std::sin(0.3));

    EXPECT_EQ(CFunctionsComposition().Evaluate(-1.5), -1.5);
    EXPECT_EQ(CFunctionsComposition(3, 1).Evaluate(-1.5), -1.5);
}

// A composition calls the plain functions behind its library elements
// directly; its value must follow every change of element.
TEST(FunctionsAggregateTest, CompositionFollowsEveryChangeOfALibraryElement)
{
    CFunctionsComposition stored(2, 1);
    stored.SetFunction(0, GetNegateFunction()->Clone());
    stored.SetFunction(1, GetSquareFunction()->Clone());
    CXmlDataObject record("Composition");
    ASSERT_TRUE(stored.Serialize(record));

    CFunctionsComposition composition(2, 1);
    composition.SetFunction(0, GetAbsFunction()->Clone());
    struct SStep
    {
        const char* label;
        void (*change)(CFunctionsComposition&, const CXmlDataObject&);
        double x;
        double value;
    };
    const SStep steps[] = {
        {"sqrt after abs", [](auto& c, auto&) { c.SetFunction(1, GetSquareRootFunction()->Clone()); }, -9, 3},
        {"negate after abs", [](auto& c, auto&) { c.SetFunction(1, GetNegateFunction()->Clone()); }, -9, -9},
        {"no library element", [](auto& c, auto&) { c.SetFunction(1, new CCountedLine(2.0)); }, -9, 18},
        {"empty element", [](auto& c, auto&) { c.SetFunction(1, nullptr); }, -9, 9},
        {"element dropped and added empty",
         [](auto& c, auto&)
         {
             c.SetFunction(1, GetSquareRootFunction()->Clone());
             c.SetCount(1);
             c.SetCount(2);
         },
         -9, 9},
        {"restored", [](auto& c, auto& r) { ASSERT_TRUE(c.DeSerialize(r)); }, 3, 9},
        {"first element no library element", [](auto& c, auto&) { c.SetFunction(0, new CCountedLine(-1.0)); },
         3, 9},
        {"first element empty, second from the library",
         [](auto& c, auto&)
         {
             c.SetFunction(0, nullptr);
             c.SetFunction(1, GetAbsFunction()->Clone());
         },
         -3, 3},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.label);
        step.change(composition, record);
        EXPECT_EQ(composition.Evaluate(step.x), step.value);
        const std::unique_ptr<IFunction> clone(composition.Clone());
        EXPECT_EQ(clone->Evaluate(step.x), step.value);
    }
}

TEST(FunctionsAggregateTest, RegistryMakesEveryClassEmptyAndReferring)
{
    struct SCase
    {
        const char* classId;
        double valueAtTwo;
    };
    const SCase cases[] = {
        {TypeIdOf<CFunctionsComposition>(), 2.0},
        {TypeIdOf<CSum>(), 0.0},
        {TypeIdOf<CDifference>(), 0.0},
        {TypeIdOf<CProduct>(), 0.0},
        {TypeIdOf<CDivision>(), 0.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.classId);
        std::unique_ptr<IFunction> created(
            static_cast<IFunction*>(Orvel::Runtime::CreateRuntimeObject(c.classId, TypeIdOf<IFunction>())));
        ASSERT_NE(created, nullptr);
        EXPECT_STREQ(created->GetTypeId(), c.classId);
        EXPECT_EQ(created->Evaluate(2.0), c.valueAtTwo);
        const auto* aggregate = dynamic_cast<const TNFunctionsAggregate<IFunction>*>(created.get());
        ASSERT_NE(aggregate, nullptr);
        EXPECT_EQ(aggregate->GetCount(), 0);
        EXPECT_FALSE(aggregate->OwnsFunctions());
    }
}

TEST(FunctionsAggregateTest, OwnedElementsAreDeletedWhenDroppedOrReplaced)
{
    CCountedLine::s_live = 0;
    {
        CProduct owning(3, 1);
        for (int i = 0; i < 3; ++i)
            owning.SetFunction(i, new CCountedLine(i + 1.0));
        EXPECT_EQ(CCountedLine::s_live, 3);

        owning.SetCount(1);
        EXPECT_EQ(CCountedLine::s_live, 1);
        owning.SetCount(3);
        EXPECT_EQ(owning.GetFunction(1), nullptr);
        EXPECT_EQ(owning.GetFunction(2), nullptr);

        owning.SetFunction(0, new CCountedLine(5.0));
        EXPECT_EQ(CCountedLine::s_live, 1);
        CCountedLine outside(1.0);
        owning.SetFunction(3, &outside); // past the count: ignored
        EXPECT_EQ(owning.GetCount(), 3);
        EXPECT_EQ(owning.Evaluate(2.0), 10.0);
    }
    EXPECT_EQ(CCountedLine::s_live, 0);
}

TEST(FunctionsAggregateTest, ClonesOwnCopiesOfTheElementsOfAReferringAggregate)
{
    CCountedLine::s_live = 0;
    CCountedLine line(3.0);
    CSum referring(2, 0);
    referring.SetFunction(0, &line);
    {
        const std::unique_ptr<IFunction> clone(referring.Clone());
        EXPECT_EQ(CCountedLine::s_live, 2);
        EXPECT_EQ(clone->Evaluate(2.0), 6.0);
        EXPECT_TRUE(dynamic_cast<const CSum&>(*clone).OwnsFunctions());
    }
    EXPECT_EQ(CCountedLine::s_live, 1);
    referring.SetCount(0); // referred elements are never deleted
    EXPECT_EQ(line.Evaluate(1.0), 3.0);
}

TEST(FunctionsAggregateTest, StoredFormRoundTripsThroughBothStores)
{
    CDifference stored(3, 1);
    stored.SetFunction(0, new CConstantFunction(10.0));
    stored.SetFunction(1, GetSquareFunction()->Clone()); // element 2 stays empty

    Orvel::Serialization::CMemDataObject memory;
    CXmlDataObject xml("Operation");
    for (Orvel::Serialization::IReadWriteDataStream* store :
         std::initializer_list<Orvel::Serialization::IReadWriteDataStream*>{&memory, &xml})
    {
        ASSERT_TRUE(stored.Serialize(*store));
        CDifference restored(1, 1);
        restored.SetFunction(0, new CConstantFunction(1.0));
        ASSERT_TRUE(restored.DeSerialize(*store));
        ASSERT_EQ(restored.GetCount(), 3);
        EXPECT_EQ(restored.GetFunction(2), nullptr);
        EXPECT_EQ(restored.Evaluate(3.0), 1.0);
    }

    // The child "functions" holds "itemCount" and one typed record per element.
    struct SProbe : public Orvel::Serialization::IDeSerialize
    {
        int count = -1;
        bool null2 = false;
        bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override
        {
            struct SIsNull : public Orvel::Serialization::IDeSerialize
            {
                bool value = false;
                bool DeSerialize(const Orvel::Serialization::IReadDataStream& item) override
                {
                    return item.ReadBool("isNull", value);
                }
            } item2;
            const bool read = in.ReadInt("itemCount", count) && in.ReadObject("item2", item2);
            null2 = item2.value;
            return read;
        }
    } probe;
    ASSERT_TRUE(memory.ReadObject("functions", probe));
    EXPECT_EQ(probe.count, 3);
    EXPECT_TRUE(probe.null2);
}

// A stored aggregate whose "functions" child is written by hand.
class CItemsRecord : public Orvel::Serialization::ISerialize
{
public:
    CItemsRecord(int count, std::vector<const Orvel::Serialization::ISerialize*> items)
        : m_count(count), m_items(std::move(items))
    {
    }
    bool Serialize(IWriteDataStream& out) const override
    {
        struct SChild : public Orvel::Serialization::ISerialize
        {
            const CItemsRecord& record;
            explicit SChild(const CItemsRecord& r) : record(r) {}
            bool Serialize(IWriteDataStream& child) const override
            {
                child.WriteInt("itemCount", record.m_count);
                for (std::size_t i = 0; i < record.m_items.size(); ++i)
                    if (record.m_items[i] != nullptr)
                        child.WriteObject(("item" + std::to_string(i)).c_str(), *record.m_items[i]);
                return true;
            }
        };
        return out.WriteObject("functions", SChild(*this));
    }

private:
    int m_count;
    std::vector<const Orvel::Serialization::ISerialize*> m_items;
};

TEST(FunctionsAggregateTest, RestoringAReferringAggregateNeverTakesSharedInstances)
{
    const CTypeSerializer sin(GetSinFunction());
    const CTypeSerializer null(nullptr);
    for (const bool partial : {false, true})
    {
        SCOPED_TRACE(partial);
        CSum referring(2, 0);
        referring.SetFunction(0, GetSinFunction());
        referring.SetFunction(1, GetCosFunction());
        CXmlDataObject record("Record");
        CItemsRecord(2, {&sin, &null}).Serialize(record);
        ASSERT_TRUE(referring.DeSerialize(ReadView(record, partial)));
        EXPECT_TRUE(referring.OwnsFunctions());
        ASSERT_NE(referring.GetFunction(0), nullptr);
        EXPECT_NE(referring.GetFunction(0), GetSinFunction());
        // A stored null empties the element on a complete stream; a partial one keeps a clone of Cos.
        if (partial)
        {
            ASSERT_NE(referring.GetFunction(1), nullptr);
            EXPECT_NE(referring.GetFunction(1), GetCosFunction());
        }
        else
            EXPECT_EQ(referring.GetFunction(1), nullptr);
        EXPECT_EQ(referring.Evaluate(0.5), std::sin(0.5) + (partial ? std::cos(0.5) : 0.0));
    }
    EXPECT_EQ(GetSinFunction()->Evaluate(0.0), 0.0);
    EXPECT_EQ(GetCosFunction()->Evaluate(0.0), 1.0);
}

TEST(FunctionsAggregateTest, MalformedRecordsEmptyTheAggregateOnlyOnACompleteStream)
{
    const CConstantFunction two(2.0);
    const CTypeSerializer twoRecord(&two);
    const CUnknownTypeRecord unknown;
    struct SCase
    {
        const char* label;
        int count;
        std::vector<const Orvel::Serialization::ISerialize*> items;
    };
    const SCase cases[] = {
        {"item of an unknown class", 2, {&twoRecord, &unknown}},
        {"item missing", 2, {&twoRecord}},
        {"negative count", -1, {&twoRecord}},
        {"count beyond the cap", Orvel::Serialization::kMaxVectorCount + 1, {&twoRecord}},
    };
    for (const SCase& c : cases)
    {
        for (const bool partial : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.label << (partial ? ", partial" : ", complete"));
            CSum target(2, 1);
            target.SetFunction(0, new CConstantFunction(5.0));
            target.SetFunction(1, new CConstantFunction(7.0));
            CXmlDataObject record("Record");
            CItemsRecord(c.count, c.items).Serialize(record);
            EXPECT_EQ(target.DeSerialize(ReadView(record, partial)), partial);
            if (partial)
                EXPECT_EQ(target.GetCount(), 2);
            else
                EXPECT_EQ(target.GetCount(), 0);
        }
    }
}

} // namespace
