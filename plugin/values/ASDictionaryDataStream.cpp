#include "plugin/values/ASDictionaryDataStream.h"

#include "core/strings/Base64Decode.h"
#include "core/strings/TextEncoding.h"

#include <angelscript.h>
#include <angelscript/scriptdictionary.h>

#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

namespace Orvel::AngelScriptEngine
{

using AngelScript::asIScriptEngine;
using AngelScript::CScriptDictionary;

namespace
{

// Leading white space skipped, text after the number ignored; the "C" locale.
template <typename T>
bool ParseNumber(const std::string& text, T& value)
{
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T parsed{};
    stream >> parsed;
    if (stream.fail() || stream.bad())
        return false;
    value = parsed;
    return true;
}

// Stream results are char arrays (see the data stream's ownership rule).
char* ToCharArray(const unsigned char* bytes, std::size_t size)
{
    if (size == 0)
        return nullptr;
    char* copy = new char[size];
    std::memcpy(copy, bytes, size);
    return copy;
}

// Holds the reference that a dictionary's typed get adds to a handle.
struct CDictionaryHandle
{
    ~CDictionaryHandle()
    {
        if (dictionary != nullptr)
            dictionary->Release();
    }
    CScriptDictionary* dictionary = nullptr;
};

} // namespace

// Base ------------------------------------------------------------------------------

CASDictionaryDataStreamBase::CASDictionaryDataStreamBase(asIScriptEngine& engine,
                                                         CScriptDictionary& dictionary,
                                                         const CASDictionaryDataStreamBase* root)
    : m_engine(engine), m_dictionary(dictionary), m_stringType(engine.GetTypeIdByDecl("string")),
      m_dictionaryType(engine.GetTypeIdByDecl("dictionary@")), m_root(root != nullptr ? root : this)
{
}

CASDictionaryDataStreamBase::~CASDictionaryDataStreamBase() = default;

const Core::IConstNamedAttributes* CASDictionaryDataStreamBase::GetRootContext() const
{
    if (m_root != this)
        return m_root->GetRootContext();
    if (!m_contextBuilt)
    {
        m_contextBuilt = true;
        CDictionaryHandle metadata;
        if (m_dictionary.Get(kDictionaryMetadataKey, &metadata.dictionary, m_dictionaryType) &&
            metadata.dictionary != nullptr)
        {
            m_context = std::make_unique<Core::CNamedAttributes>();
            for (auto it = metadata.dictionary->begin(); it != metadata.dictionary->end(); ++it)
            {
                if (it.GetTypeId() == m_stringType)
                    m_context->SetValue(it.GetKey().c_str(),
                                        static_cast<const std::string*>(it.GetAddressOfValue())->c_str());
            }
        }
    }
    return m_context.get();
}

// Write stream ------------------------------------------------------------------------

CASDictionaryWriteDataStream::CASDictionaryWriteDataStream(asIScriptEngine& engine,
                                                           CScriptDictionary& dictionary,
                                                           const CASDictionaryDataStreamBase* root)
    : CASDictionaryDataStreamBase(engine, dictionary, root)
{
}

bool CASDictionaryWriteDataStream::WriteObject(const char* name, const Serialization::ISerialize& object)
{
    if (name == nullptr)
        return false;
    CScriptDictionary* nested = CScriptDictionary::Create(&m_engine);
    if (nested == nullptr)
        return false;
    bool result = false;
    {
        CASDictionaryWriteDataStream stream(m_engine, *nested);
        result = object.Serialize(stream);
    }
    if (result)
        m_dictionary.Set(name, &nested, m_dictionaryType); // takes a reference of its own
    nested->Release();
    return result;
}

bool CASDictionaryWriteDataStream::WriteData(const char* name, const void* data, std::size_t size)
{
    if (name == nullptr)
        return false;
    char* encoded =
        Core::Base64EncodeStandard(static_cast<const unsigned char*>(data), data != nullptr ? size : 0);
    std::string text = encoded != nullptr ? encoded : "";
    delete[] encoded;
    m_dictionary.Set(name, &text, m_stringType);
    return true;
}

bool CASDictionaryWriteDataStream::WriteString(const char* name, const char* text)
{
    if (name == nullptr)
        return false;
    std::string value = text != nullptr ? text : "";
    m_dictionary.Set(name, &value, m_stringType);
    return true;
}

bool CASDictionaryWriteDataStream::WriteDouble(const char* name, const double& value)
{
    if (name == nullptr)
        return false;
    m_dictionary.Set(name, value);
    return true;
}

bool CASDictionaryWriteDataStream::WriteFloat(const char* name, const float& value)
{
    return WriteDouble(name, static_cast<double>(value));
}

bool CASDictionaryWriteDataStream::WriteInt64(const char* name, const std::int64_t& value)
{
    if (name == nullptr)
        return false;
    m_dictionary.Set(name, static_cast<AngelScript::asINT64>(value));
    return true;
}

bool CASDictionaryWriteDataStream::WriteInt(const char* name, const int& value)
{
    return WriteInt64(name, static_cast<std::int64_t>(value));
}

bool CASDictionaryWriteDataStream::WriteBool(const char* name, const bool& value)
{
    if (name == nullptr)
        return false;
    bool stored = value;
    m_dictionary.Set(name, &stored, AngelScript::asTYPEID_BOOL);
    return true;
}

// Read stream -------------------------------------------------------------------------

CASDictionaryReadDataStream::CASDictionaryReadDataStream(asIScriptEngine& engine,
                                                         CScriptDictionary& dictionary,
                                                         const CASDictionaryDataStreamBase* root)
    : CASDictionaryDataStreamBase(engine, dictionary, root)
{
}

bool CASDictionaryReadDataStream::GetString(const char* name, std::string& text) const
{
    return name != nullptr && m_dictionary.Exists(name) && m_dictionary.Get(name, &text, m_stringType);
}

bool CASDictionaryReadDataStream::GetBase64Text(const char* name, std::string& text) const
{
    // A zero inside the string would end the text early for the decoder: such
    // a string is no Base64 text at all.
    return GetString(name, text) && text.find('\0') == std::string::npos;
}

bool CASDictionaryReadDataStream::ReadObject(const char* name, Serialization::IDeSerialize& object) const
{
    if (name == nullptr)
        return false;
    CDictionaryHandle nested;
    if (!m_dictionary.Get(name, &nested.dictionary, m_dictionaryType) || nested.dictionary == nullptr)
        return false;
    CASDictionaryReadDataStream stream(m_engine, *nested.dictionary, m_root);
    return object.DeSerialize(stream);
}

bool CASDictionaryReadDataStream::ReadData(const char* name, void*& data, std::size_t& size) const
{
    std::string text;
    if (!GetBase64Text(name, text))
        return false;
    std::size_t decodedSize = 0;
    const std::unique_ptr<unsigned char[]> decoded(Core::Base64DecodeAlloc(text.c_str(), decodedSize));
    if (!decoded)
        return false; // not Base64: the outputs stay as they were
    data = ToCharArray(decoded.get(), decodedSize);
    size = decodedSize;
    return true;
}

bool CASDictionaryReadDataStream::ReadData32(const char* name, void*& data, int& size) const
{
    std::string text;
    if (!GetBase64Text(name, text))
        return false;
    int decodedSize = 0;
    const std::unique_ptr<unsigned char[]> decoded(Core::Base64DecodeToSize(text.c_str(), decodedSize));
    if (!decoded)
        return false;
    data = ToCharArray(decoded.get(), static_cast<std::size_t>(decodedSize));
    size = decodedSize;
    return true;
}

bool CASDictionaryReadDataStream::ReadString(const char* name, char*& text) const
{
    std::string value;
    if (!GetString(name, value))
        return false;
    text = new char[value.size() + 1];
    std::memcpy(text, value.c_str(), value.size() + 1);
    return true;
}

bool CASDictionaryReadDataStream::ReadDouble(const char* name, double& value) const
{
    if (name == nullptr || !m_dictionary.Exists(name))
        return false;
    double stored = 0.0;
    const int type = m_dictionary.GetTypeId(name);
    if (type != m_stringType && m_dictionary.Get(name, stored))
    {
        value = stored;
        return true;
    }
    std::string text;
    return GetString(name, text) && ParseNumber(text, value);
}

bool CASDictionaryReadDataStream::ReadFloat(const char* name, float& value) const
{
    double wide = 0.0;
    if (ReadDouble(name, wide))
    {
        value = static_cast<float>(wide);
        return true;
    }
    std::string text;
    return GetString(name, text) && ParseNumber(text, value);
}

bool CASDictionaryReadDataStream::ReadInt64(const char* name, std::int64_t& value) const
{
    if (name == nullptr || !m_dictionary.Exists(name))
        return false;
    AngelScript::asINT64 stored = 0;
    const int type = m_dictionary.GetTypeId(name);
    if (type != m_stringType && m_dictionary.Get(name, stored))
    {
        value = stored;
        return true;
    }
    std::string text;
    std::int64_t parsed = 0;
    if (!GetString(name, text) || !ParseNumber(text, parsed))
        return false;
    value = parsed;
    return true;
}

bool CASDictionaryReadDataStream::ReadInt(const char* name, int& value) const
{
    std::int64_t wide = 0;
    if (ReadInt64(name, wide))
    {
        value = static_cast<int>(wide); // keeps the low 32 bits
        return true;
    }
    std::string text;
    return GetString(name, text) && ParseNumber(text, value);
}

bool CASDictionaryReadDataStream::ReadBool(const char* name, bool& value) const
{
    if (name == nullptr || !m_dictionary.Exists(name))
        return false;
    bool stored = false;
    if (m_dictionary.GetTypeId(name) == AngelScript::asTYPEID_BOOL &&
        m_dictionary.Get(name, &stored, AngelScript::asTYPEID_BOOL))
    {
        value = stored;
        return true;
    }
    std::string text;
    return GetString(name, text) && ParseNumber(text, value);
}

bool CASDictionaryReadDataStream::ReadStringToBuffer(const char* name, void* buffer, std::size_t& size) const
{
    std::string text;
    if (!GetBase64Text(name, text))
        return false;
    const std::size_t decodedSize = Core::Base64DecodedSize(text.c_str(), text.size());
    if (decodedSize == 0 && !text.empty())
        return false; // not Base64
    if (buffer == nullptr || size < decodedSize)
    {
        size = decodedSize;
        return buffer == nullptr;
    }
    size = decodedSize > 0 ? Core::Base64DecodeInto(static_cast<unsigned char*>(buffer), text.c_str()) : 0;
    return true;
}

} // namespace Orvel::AngelScriptEngine
