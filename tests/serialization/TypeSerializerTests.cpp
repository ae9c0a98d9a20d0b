#include "serialization/TypeSerializer.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/objects/StaticFactory.h"
#include "core/strings/TextEncoding.h"
#include "serialization/MemDataObject.h"
#include "tests/serialization/PartialStream.h"

namespace SerializationTestShapes
{

using namespace Orvel::Serialization;

class ITestShape : public virtual ITypeSerializable
{
public:
    ~ITestShape() override = default;
};

// A shape with one required number; counts its live instances so that the
// tests see what the reader creates and deletes.
class CTestShapeBase : public virtual ITestShape
{
public:
    CTestShapeBase() { ++liveCount; }
    ~CTestShapeBase() override { --liveCount; }

    bool Serialize(IWriteDataStream& out) const override { return out.WriteDouble("size", size); }
    bool DeSerialize(const IReadDataStream& in) override
    {
        initialisedBeforeRead = initialised;
        return in.ReadDouble("size", size);
    }

    static inline int liveCount = 0;
    double size = 0;
    bool initialised = false;
    bool initialisedBeforeRead = false;
};

class CTestCircle : public CTestShapeBase
{
public:
    const char* GetTypeId() const override;
};

class CTestSquare : public CTestShapeBase
{
public:
    const char* GetTypeId() const override;
};

// Declared but never registered.
class CTestTriangle : public CTestShapeBase
{
public:
    const char* GetTypeId() const override { return "{D2C4E6A8-1B3D-4F5A-8C7E-9A0B1C2D3E4F}"; }
};

// Cannot be re-created: no identifier.
class CTestAnonymous : public CTestShapeBase
{
public:
    const char* GetTypeId() const override { return nullptr; }
};

} // namespace SerializationTestShapes

ORVEL_DECLARE_TYPE_INFO(SerializationTestShapes::ITestShape, "ITestShape", "{0B9E6A41-27C3-4F58-A1D6-93E2C7B85F04}");
ORVEL_DECLARE_TYPE_INFO(SerializationTestShapes::CTestCircle, "CTestCircle", "{6F1D3C52-8E0A-4B7D-9C21-5A4E7B3D2F10}");
ORVEL_DECLARE_TYPE_INFO(SerializationTestShapes::CTestSquare, "CTestSquare", "{A7F3B1E9-5C2D-4E86-B0A4-6D9C8E1F2B37}");
ORVEL_REGISTER_CLASS(SerializationTestShapes::CTestCircle, SerializationTestShapes::ITestShape);
ORVEL_REGISTER_CLASS(SerializationTestShapes::CTestSquare, SerializationTestShapes::ITestShape);

namespace SerializationTestShapes
{

const char* CTestCircle::GetTypeId() const { return Orvel::Runtime::TypeIdOf<CTestCircle>(); }
const char* CTestSquare::GetTypeId() const { return Orvel::Runtime::TypeIdOf<CTestSquare>(); }

namespace
{

const char kCircleId[] = "{6F1D3C52-8E0A-4B7D-9C21-5A4E7B3D2F10}";
// "content" + kCircleId in the name-safe Base64 alphabet.
const char kCircleContentName[] = "Y29udGVudHs2RjFEM0M1Mi04RTBBLTRCN0QtOUMyMS01QTRFN0IzRDJGMTB9";

class CInitialise : public Orvel::Core::TIArgCommand<ITestShape*>
{
public:
    void Execute(ITestShape* shape) override
    {
        ++calls;
        dynamic_cast<CTestShapeBase&>(*shape).initialised = true;
    }
    int calls = 0;
};

class CSizeWriter : public virtual ISerialize
{
public:
    explicit CSizeWriter(double size) : m_size(size) {}
    bool Serialize(IWriteDataStream& out) const override { return out.WriteDouble("size", m_size); }

private:
    double m_size;
};

// A record of a circle of size 3 under the given content name ("isNull" optional).
CMemDataObject CircleRecord(const char* contentName, bool withIsNull = true)
{
    CMemDataObject record;
    if (withIsNull)
        record.WriteBool("isNull", false);
    record.WriteString("type", kCircleId);
    record.WriteObject(contentName, CSizeWriter(3));
    return record;
}

class TypedRecords : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(CTestShapeBase::liveCount, 0) << "every shape is deleted exactly once"; }

    bool Read(const IReadDataStream& in, ITestShape*& target, Orvel::Core::TIArgCommand<ITestShape*>* command = nullptr)
    {
        TRuntimeDeSerializer<ITestShape> reader(target, command);
        return reader.DeSerialize(in);
    }
};

TEST_F(TypedRecords, TestClassesAreRegistered)
{
    EXPECT_TRUE((Orvel::Runtime::TStaticFactory<CTestCircle, ITestShape>::registered));
    EXPECT_TRUE((Orvel::Runtime::TStaticFactory<CTestSquare, ITestShape>::registered));
}

TEST_F(TypedRecords, WriteIsNullTypeAndTheNameSafeContentKey)
{
    const std::unique_ptr<char[]> encoded(
        Orvel::Core::Base64EncodeNameSafe((std::string("content") + kCircleId).c_str(), 7 + 38));
    ASSERT_STREQ(encoded.get(), kCircleContentName);
    EXPECT_EQ(MakeTypeContentName(kCircleId), kCircleContentName);

    CTestCircle circle;
    circle.size = 2;
    CMemDataObject out;
    ASSERT_TRUE(CTypeSerializer(&circle).Serialize(out));

    bool isNull = true;
    EXPECT_TRUE(out.ReadBool("isNull", isNull));
    EXPECT_FALSE(isNull);
    char* type = nullptr;
    ASSERT_TRUE(out.ReadString("type", type));
    EXPECT_STREQ(type, kCircleId);
    delete[] type;
    CTestCircle content;
    EXPECT_TRUE(out.ReadObject(kCircleContentName, content));
    EXPECT_EQ(content.size, 2);
}

TEST_F(TypedRecords, NullOrAnonymousObjectsWriteOnlyIsNull)
{
    const std::size_t onlyIsNull = 12 + 7 + 1 + 8 + 1;  // header, "isNull\0", bool record
    struct SCase
    {
        const char* label;
        const ITypeSerializable* object;
        bool isNull;
    };
    const CTestAnonymous anonymous;
    const SCase cases[] = {{"null", nullptr, true}, {"no type identifier", &anonymous, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        CMemDataObject out;
        EXPECT_TRUE(CTypeSerializer(c.object).Serialize(out));
        bool isNull = !c.isNull;
        EXPECT_TRUE(out.ReadBool("isNull", isNull));
        EXPECT_EQ(isNull, c.isNull);
        EXPECT_EQ(out.GetFlatSize(), onlyIsNull);
    }
}

TEST_F(TypedRecords, ReadingNullEmptiesTheTargetWithoutDeletingTheOldObject)
{
    CMemDataObject record;
    ASSERT_TRUE(CTypeSerializer(nullptr).Serialize(record));
    auto old = std::make_unique<CTestCircle>();
    ITestShape* target = old.get();
    EXPECT_TRUE(Read(record, target));
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(CTestShapeBase::liveCount, 1) << "the caller still owns the old object";
}

TEST_F(TypedRecords, SameTypeIsReadInPlace)
{
    auto current = std::make_unique<CTestCircle>();
    ITestShape* target = current.get();
    CInitialise initialise;
    EXPECT_TRUE(Read(CircleRecord(kCircleContentName), target, &initialise));
    EXPECT_EQ(target, current.get());
    EXPECT_EQ(current->size, 3);
    EXPECT_EQ(initialise.calls, 0) << "the creation command runs only on new objects";
}

TEST_F(TypedRecords, AnotherTypeIsRecreatedThroughTheRegistry)
{
    // Written from a real circle, inside a parent, as a model object would be stored.
    CTestCircle written;
    written.size = 4;
    CMemDataObject parent;
    ASSERT_TRUE(parent.WriteObject("shape", CTypeSerializer(&written)));

    auto old = std::make_unique<CTestSquare>();
    ITestShape* target = old.get();
    CInitialise initialise;
    TRuntimeDeSerializer<ITestShape> reader(target, &initialise);
    ASSERT_TRUE(parent.ReadObject("shape", reader));
    const std::unique_ptr<ITestShape> created(target);
    ASSERT_NE(target, old.get());
    auto* circle = dynamic_cast<CTestCircle*>(target);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->size, 4);
    EXPECT_EQ(initialise.calls, 1);
    EXPECT_TRUE(circle->initialisedBeforeRead) << "the creation command runs before the content is read";
}

TEST_F(TypedRecords, RoundTripThroughAnXmlDocumentAsText)
{
    // The content key holds the braces and dashes of the class identifier
    // only in its encoded form, so the document stays well-formed once saved.
    CTestCircle written;
    written.size = 6;
    CXmlDataObject document("Model");
    ASSERT_TRUE(document.WriteObject("shape", CTypeSerializer(&written)));
    ASSERT_TRUE(document.WriteObject("empty", CTypeSerializer(nullptr)));
    char* text = nullptr;
    ASSERT_TRUE(document.SaveToText(text));
    const std::unique_ptr<char[]> saved(text);

    CXmlDataObject loaded("Model");
    ASSERT_TRUE(loaded.LoadFromText(saved.get())) << saved.get();
    ITestShape* target = nullptr;
    TRuntimeDeSerializer<ITestShape> reader(target);
    ASSERT_TRUE(loaded.ReadObject("shape", reader)) << saved.get();
    const std::unique_ptr<ITestShape> created(target);
    auto* circle = dynamic_cast<CTestCircle*>(target);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->size, 6);

    // The null record holds nothing but "isNull".
    CTestSquare square;
    ITestShape* emptied = &square;
    TRuntimeDeSerializer<ITestShape> nullReader(emptied);
    EXPECT_TRUE(loaded.ReadObject("empty", nullReader));
    EXPECT_EQ(emptied, nullptr);
    const std::string all(saved.get());
    const std::size_t empty = all.find("<empty");
    ASSERT_NE(empty, std::string::npos);
    const std::string nullRecord = all.substr(empty, all.find('>', empty) - empty);
    EXPECT_NE(nullRecord.find("isNull"), std::string::npos) << nullRecord;
    EXPECT_EQ(nullRecord.find("type"), std::string::npos) << nullRecord;
}

TEST_F(TypedRecords, LegacyPlainContentNameStillReads)
{
    ITestShape* target = nullptr;
    EXPECT_TRUE(Read(CircleRecord("content"), target));
    const std::unique_ptr<ITestShape> created(target);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(dynamic_cast<CTestCircle&>(*target).size, 3);
}

TEST_F(TypedRecords, FailuresLeaveTheTargetNull)
{
    CMemDataObject unknownType;
    unknownType.WriteBool("isNull", false);
    unknownType.WriteString("type", "{D2C4E6A8-1B3D-4F5A-8C7E-9A0B1C2D3E4F}");
    unknownType.WriteObject("content", CSizeWriter(1));

    CMemDataObject unreadableContent;
    unreadableContent.WriteBool("isNull", false);
    unreadableContent.WriteString("type", kCircleId);
    unreadableContent.WriteObject(kCircleContentName, CMemDataObject());

    struct SCase
    {
        const char* label;
        const CMemDataObject* record;
    };
    const SCase cases[] = {{"class not registered", &unknownType}, {"content does not read", &unreadableContent}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto old = std::make_unique<CTestSquare>();
        ITestShape* target = old.get();
        EXPECT_FALSE(Read(*c.record, target));
        EXPECT_EQ(target, nullptr);
        EXPECT_EQ(CTestShapeBase::liveCount, 1) << "a new object that fails to read is deleted";
    }
}

TEST_F(TypedRecords, CompleteStreamsNeedIsNull)
{
    auto current = std::make_unique<CTestCircle>();
    ITestShape* target = current.get();
    EXPECT_FALSE(Read(CircleRecord(kCircleContentName, false), target));
    EXPECT_EQ(target, current.get());
    EXPECT_EQ(current->size, 0);
}

TEST_F(TypedRecords, PartialStreamsWithoutTypeUpdateTheCurrentObject)
{
    CMemDataObject changes;
    changes.WriteObject(kCircleContentName, CSizeWriter(5));

    auto current = std::make_unique<CTestCircle>();
    ITestShape* target = current.get();
    EXPECT_TRUE(Read(Testing::CPartialReadStream(changes), target));
    EXPECT_EQ(target, current.get());
    EXPECT_EQ(current->size, 5);

    ITestShape* none = nullptr;
    EXPECT_FALSE(Read(Testing::CPartialReadStream(changes), none));
    EXPECT_FALSE(Read(changes, target)) << "a complete stream needs isNull";
}

TEST_F(TypedRecords, TesterProbesOnlyPartialStreams)
{
    const CMemDataObject full = CircleRecord(kCircleContentName);
    CMemDataObject typeOnly;
    typeOnly.WriteString("type", kCircleId);

    struct SCase
    {
        const char* label;
        bool partial;
        const CMemDataObject* record;
        bool hasIsNull;
        bool hasType;
    };
    const SCase cases[] = {
        {"complete", false, &full, false, false},
        {"partial, full record", true, &full, true, true},
        {"partial, type only", true, &typeOnly, false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        CTypeDeSerializerTester tester;
        EXPECT_FALSE(tester.IsProbed());
        const Testing::CPartialReadStream partial(*c.record);
        EXPECT_TRUE(c.partial ? tester.DeSerialize(partial) : tester.DeSerialize(*c.record));
        EXPECT_TRUE(tester.IsProbed());
        EXPECT_EQ(tester.IsPartial(), c.partial);
        EXPECT_EQ(tester.HasIsNull(), c.hasIsNull);
        EXPECT_EQ(tester.HasType(), c.hasType);
    }
}

} // namespace
} // namespace SerializationTestShapes
