/*
 * Checks the streams that store serialized values in an AngelScript dictionary and read them back,
 * using a real script engine. Entries arrive in two ways, through the write stream or from a
 * script run by RunScript(), and the read stream has to cope with both, converting between types
 * where it can. Bytes are kept as Base64 text in a string entry, so reading them can fail on the
 * text itself. A read that fails leaves the caller's variables as they were.
 */
#include <gtest/gtest.h>

#include "plugin/values/ASDictionaryDataStream.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scriptstdstring.h>

#include <cstring>
#include <functional>
#include <string>

using namespace Orvel;
using AngelScript::asIScriptEngine;
using AngelScript::CScriptDictionary;
using AngelScriptEngine::CASDictionaryReadDataStream;
using AngelScriptEngine::CASDictionaryWriteDataStream;

namespace
{

// A real script engine with the string, array and dictionary add-ons, and a
// dictionary that a script function may fill.
class ScriptDictionaryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_engine = AngelScript::asCreateScriptEngine(ANGELSCRIPT_VERSION);
        ASSERT_NE(m_engine, nullptr);
        AngelScript::RegisterStdString(m_engine);
        AngelScript::RegisterScriptArray(m_engine, true);
        // The dictionary add-on declares a method that returns array<string>, so the string and
        // array types have to be registered before it.
        AngelScript::RegisterScriptDictionary(m_engine);
        m_dictionary = CScriptDictionary::Create(m_engine);
    }
    void TearDown() override
    {
        // The dictionary belongs to the engine's type system and is released first. Both null
        // checks matter because googletest calls TearDown() even when an ASSERT ended SetUp()
        // early.
        if (m_dictionary != nullptr)
            m_dictionary->Release();
        if (m_engine != nullptr)
            m_engine->ShutDownAndRelease();
    }

    // Compiles `source` and runs its "void fill(dictionary@ d)" on the dictionary.
    void RunScript(const char* source)
    {
        // asGM_ALWAYS_CREATE replaces an existing module of that name, so a second call does not
        // add to an earlier script.
        AngelScript::asIScriptModule* module = m_engine->GetModule("test", AngelScript::asGM_ALWAYS_CREATE);
        ASSERT_GE(module->AddScriptSection("test", source), 0);
        ASSERT_GE(module->Build(), 0);
        AngelScript::asIScriptFunction* fill = module->GetFunctionByDecl("void fill(dictionary@ d)");
        ASSERT_NE(fill, nullptr);
        AngelScript::asIScriptContext* context = m_engine->CreateContext();
        context->Prepare(fill);
        context->SetArgObject(0, m_dictionary);
        EXPECT_EQ(context->Execute(), AngelScript::asEXECUTION_FINISHED);
        context->Release();
    }

    asIScriptEngine* m_engine = nullptr;
    CScriptDictionary* m_dictionary = nullptr;
};

// A serializable object whose two directions are lambdas. Both do nothing and succeed by default,
// so a test sets only the direction it uses.
class CFunctionObject : public Serialization::ISerializable
{
public:
    std::function<bool(Serialization::IWriteDataStream&)> write = [](auto&) { return true; };
    std::function<bool(const Serialization::IReadDataStream&)> read = [](auto&) { return true; };
    bool Serialize(Serialization::IWriteDataStream& out) const override { return write(out); }
    bool DeSerialize(const Serialization::IReadDataStream& in) override { return read(in); }
};

TEST_F(ScriptDictionaryTest, ValuesRoundTripWithWidenedNumbersAndNestedObjects)
{
    const unsigned char bytes[] = {0, 1, 2, 250, 255};
    CFunctionObject inner;
    inner.write = [](Serialization::IWriteDataStream& out) { return out.WriteString("name", "inner"); };
    CFunctionObject outer;
    outer.write = [&](Serialization::IWriteDataStream& out)
    {
        out.WriteInt("int", -7);
        out.WriteFloat("float", 0.1f);
        out.WriteInt64("int64", 1LL << 40);
        out.WriteBool("bool", true);
        out.WriteDouble("double", 2.5);
        out.WriteData("bytes", bytes, sizeof bytes);
        out.WriteData("empty", nullptr, 0);
        out.WriteString("null", nullptr);
        return out.WriteObject("child", inner);
    };
    CASDictionaryWriteDataStream writer(*m_engine, *m_dictionary);
    ASSERT_TRUE(outer.Serialize(writer));
    // The bytes are stored as a script string, which is what lets scripts hold and pass them on.
    EXPECT_EQ(m_dictionary->GetTypeId("bytes"), m_engine->GetTypeIdByDecl("string"));

    CASDictionaryReadDataStream reader(*m_engine, *m_dictionary);
    std::int64_t asInt64 = 0;
    EXPECT_TRUE(reader.ReadInt64("int", asInt64));
    EXPECT_EQ(asInt64, -7);
    double asDouble = 0.0;
    EXPECT_TRUE(reader.ReadDouble("float", asDouble));
    // The float was stored as 0.1f, whose nearest value differs from the double 0.1, so the
    // expected value is widened from the float too.
    EXPECT_EQ(asDouble, static_cast<double>(0.1f));
    int asInt = 0;
    EXPECT_TRUE(reader.ReadInt("int64", asInt));
    // 2^40 is 256 * 2^32, so nothing is left in the low half. The read still succeeds: narrowing
    // cuts the value and is not reported.
    EXPECT_EQ(asInt, 0); // the low 32 bits of 2^40
    bool flag = false;
    EXPECT_TRUE(reader.ReadBool("bool", flag));
    EXPECT_TRUE(flag);
    float asFloat = 0.0f;
    EXPECT_TRUE(reader.ReadFloat("double", asFloat));
    EXPECT_EQ(asFloat, 2.5f);

    void* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(reader.ReadData("bytes", data, size));
    ASSERT_EQ(size, sizeof bytes);
    EXPECT_EQ(std::memcmp(data, bytes, size), 0);
    // ReadData() allocates the buffer and leaves it to the caller, to be freed with delete[] as
    // char.
    delete[] static_cast<char*>(data);
    int size32 = -1;
    // `data` still holds the freed address here, so the null afterwards shows that an empty entry
    // sets the pointer and does not merely skip it.
    EXPECT_TRUE(reader.ReadData32("empty", data, size32));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size32, 0);
    std::size_t needed = 0;
    // A null buffer asks only for the size, which is that of the decoded bytes (5) and not of the
    // stored text.
    EXPECT_TRUE(reader.ReadStringToBuffer("bytes", nullptr, needed));
    EXPECT_EQ(needed, sizeof bytes);
    unsigned char small[2];
    needed = sizeof small;
    // Two bytes cannot hold five: the call fails but still reports the needed size, so the caller
    // can allocate and try again.
    EXPECT_FALSE(reader.ReadStringToBuffer("bytes", small, needed));
    EXPECT_EQ(needed, sizeof bytes);

    char* text = nullptr;
    // A null string does not come back as null: it is read as an empty string, which has to be
    // freed like others.
    ASSERT_TRUE(reader.ReadString("null", text));
    EXPECT_STREQ(text, "");
    delete[] text;

    std::string innerName;
    CFunctionObject innerReader;
    innerReader.read = [&](const Serialization::IReadDataStream& in)
    {
        char* name = nullptr;
        const bool ok = in.ReadString("name", name);
        innerName = name != nullptr ? name : "";
        delete[] name;
        return ok;
    };
    EXPECT_TRUE(reader.ReadObject("child", innerReader));
    EXPECT_EQ(innerName, "inner");
    // The entry exists but is a number, so it cannot be opened as a nested object.
    EXPECT_FALSE(reader.ReadObject("int", innerReader));
    EXPECT_FALSE(reader.IsPartial());
}

TEST_F(ScriptDictionaryTest, StringsStoredByAScriptAreReadAsNumbers)
{
    RunScript(R"(
        void fill(dictionary@ d)
        {
            d["n"] = "42";
            d["m"] = "4x";
            d["padded"] = "  -3.5";
            d["word"] = "x4";
            d["one"] = "1";
            d["two"] = "2";
        })");
    CASDictionaryReadDataStream reader(*m_engine, *m_dictionary);
    struct Case
    {
        const char* name;
        bool readsInt;
        int intValue;
    };
    // An integer is read from the start of the text up to the first character that does not fit:
    // "4x" gives 4 and "  -3.5" gives -3. "word" has no digits at its start and "missing" has no
    // entry, so both fail and keep the 77 set beforehand.
    const Case cases[] = {
        {"n", true, 42}, {"m", true, 4}, {"padded", true, -3}, {"word", false, 77}, {"missing", false, 77}};
    for (const Case& c : cases)
    {
        int value = 77;
        EXPECT_EQ(reader.ReadInt(c.name, value), c.readsInt) << c.name;
        EXPECT_EQ(value, c.intValue) << c.name;
    }
    double real = 0.0;
    EXPECT_TRUE(reader.ReadDouble("padded", real));
    EXPECT_EQ(real, -3.5);
    bool flag = false;
    EXPECT_TRUE(reader.ReadBool("one", flag));
    EXPECT_TRUE(flag);
    flag = true;
    // Text counts as a bool for "1" but not for "2", which is refused instead of being taken as
    // true for not being zero.
    EXPECT_FALSE(reader.ReadBool("two", flag));
    EXPECT_TRUE(flag);
}

TEST_F(ScriptDictionaryTest, TheMetadataContextReachesNestedReads)
{
    RunScript(R"(
        void fill(dictionary@ d)
        {
            dictionary meta;
            meta["ApplicativeContext"] = "Preset";
            meta["ignored"] = 3;
            d["[@METADATA]"] = meta;
            dictionary child;
            child["value"] = 5;
            d["child"] = child;
        })");
    CASDictionaryReadDataStream reader(*m_engine, *m_dictionary);
    ASSERT_NE(reader.GetContext(), nullptr);
    EXPECT_STREQ(reader.GetContext()->GetValue("ApplicativeContext"), "Preset");
    // Only the string entry of the metadata shows up as an attribute; the number 3 is passed over
    // and reads like a name that is not there.
    EXPECT_EQ(reader.GetContext()->GetValue("ignored"), nullptr);

    std::string nestedContext;
    int nestedValue = 0;
    CFunctionObject child;
    child.read = [&](const Serialization::IReadDataStream& in)
    {
        // The child dictionary has no metadata entry of its own, so a context found here was
        // handed down by the outer reader.
        const Core::IConstNamedAttributes* context = in.GetContext();
        nestedContext = context != nullptr ? context->GetValue("ApplicativeContext") : "<none>";
        return in.ReadInt("value", nestedValue);
    };
    EXPECT_TRUE(reader.ReadObject("child", child));
    EXPECT_EQ(nestedContext, "Preset");
    EXPECT_EQ(nestedValue, 5);

    CScriptDictionary* plain = CScriptDictionary::Create(m_engine);
    // No metadata entry means no context at all, so callers must check for null before they ask
    // for a value.
    EXPECT_EQ(CASDictionaryReadDataStream(*m_engine, *plain).GetContext(), nullptr);
    plain->Release();
}

TEST_F(ScriptDictionaryTest, AFailedNestedWriteLeavesNoEntry)
{
    CFunctionObject failing;
    failing.write = [](Serialization::IWriteDataStream& out)
    {
        // Writes one entry before failing, so there is something to discard. The size of 0 checked
        // below rules out both a half-filled "broken" and a stray "partial" in the outer
        // dictionary.
        out.WriteInt("partial", 1);
        return false;
    };
    CASDictionaryWriteDataStream writer(*m_engine, *m_dictionary);
    EXPECT_FALSE(writer.WriteObject("broken", failing));
    EXPECT_FALSE(m_dictionary->Exists("broken"));
    EXPECT_EQ(m_dictionary->GetSize(), 0u);
}

TEST_F(ScriptDictionaryTest, TextThatIsNotBase64IsNotReadAsBytes)
{
    // "!" is not in the Base64 alphabet, and a group of four may end in two padding signs at most,
    // not three.
    RunScript(R"(
        void fill(dictionary@ d)
        {
            d["bad"] = "TW!u";
            d["padding"] = "T===";
        })");
    // The explicit length of 8 keeps the zero and what follows it; without it the string would end
    // at the zero. Decoding must go by the stored length for the same reason.
    std::string zeroInside("TWFu\0AAA", 8); // "TWFu" alone would decode
    m_dictionary->Set("zero", &zeroInside, m_engine->GetTypeIdByDecl("string"));
    CASDictionaryReadDataStream reader(*m_engine, *m_dictionary);
    for (const char* name : {"bad", "padding", "zero"})
    {
        // A marker that is compared but never dereferenced: it shows that a failed read does not
        // touch the pointer, just as 99 does for the sizes.
        void* data = reinterpret_cast<void*>(1);
        std::size_t size = 99;
        EXPECT_FALSE(reader.ReadData(name, data, size)) << name;
        EXPECT_EQ(data, reinterpret_cast<void*>(1));
        EXPECT_EQ(size, 99u);
        int size32 = 99;
        EXPECT_FALSE(reader.ReadData32(name, data, size32)) << name;
        EXPECT_EQ(size32, 99);
        std::size_t needed = 99;
        // Even the mere question for the size fails, since text that cannot be decoded has no
        // decoded size.
        EXPECT_FALSE(reader.ReadStringToBuffer(name, nullptr, needed)) << name;
        EXPECT_EQ(needed, 99u);
    }
}

} // namespace
