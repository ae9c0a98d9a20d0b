#pragma once

// Serialisation into and out of a script `dictionary` (the AngelScript
// dictionary add-on): any serialisable object can save its named values into a
// dictionary that a script owns and read them back from it.
//
// Storage by kind: objects as nested dictionaries ("dictionary@"), byte blocks
// as strings in standard Base64, texts as strings, doubles and floats as
// doubles, int64 and int as 64-bit integers, bools as bools. Reads of numbers
// and bools also accept a string entry holding the number ("42"; "4x" reads 4;
// a bool as 0 or 1), parsed in the "C" locale.
//
// Context: a "[@METADATA]" entry holding a dictionary carries the serialisation
// context, one attribute per string entry. The outermost stream (the root)
// builds it on first request; nested read streams share the root's, so
// objects read inside other objects see the outermost dictionary's context.
// Nested write streams are roots of their own over new dictionaries.
//
// The engine and the dictionaries are not owned. A stream runs on the thread
// of the script context that uses it and takes no lock. Reads never create
// entries; an absent or unconvertible entry gives false and leaves the output
// untouched.

#include "core/objects/NamedAttributes.h"
#include "serialization/DataStream.h"

#include <memory>

namespace AngelScript
{
class asIScriptEngine;
class CScriptDictionary;
} // namespace AngelScript

namespace Orvel::AngelScriptEngine
{

// Name of the entry that carries the context.
inline constexpr char kDictionaryMetadataKey[] = "[@METADATA]";

class CASDictionaryDataStreamBase
{
public:
    CASDictionaryDataStreamBase(const CASDictionaryDataStreamBase&) = delete;
    CASDictionaryDataStreamBase& operator=(const CASDictionaryDataStreamBase&) = delete;

protected:
    // With no root, the stream is its own root.
    CASDictionaryDataStreamBase(AngelScript::asIScriptEngine& engine,
                                AngelScript::CScriptDictionary& dictionary,
                                const CASDictionaryDataStreamBase* root);
    ~CASDictionaryDataStreamBase();

    // The root's context, built from its dictionary's "[@METADATA]" on first
    // request; null without that entry.
    const Core::IConstNamedAttributes* GetRootContext() const;

    AngelScript::asIScriptEngine& m_engine;
    AngelScript::CScriptDictionary& m_dictionary;
    const int m_stringType;
    const int m_dictionaryType;
    const CASDictionaryDataStreamBase* const m_root;

private:
    mutable std::unique_ptr<Core::CNamedAttributes> m_context;
    mutable bool m_contextBuilt = false;
};

class CASDictionaryWriteDataStream : public CASDictionaryDataStreamBase,
                                     public virtual Serialization::IWriteDataStream
{
public:
    CASDictionaryWriteDataStream(AngelScript::asIScriptEngine& engine,
                                 AngelScript::CScriptDictionary& dictionary,
                                 const CASDictionaryDataStreamBase* root = nullptr);

    // A new dictionary filled by the object; stored only when its Serialize
    // succeeds (a failed write leaves no entry). The Serialize result.
    bool WriteObject(const char* name, const Serialization::ISerialize& object) override;
    bool WriteData(const char* name, const void* data, std::size_t size) override;
    // A null text is stored as an empty string.
    bool WriteString(const char* name, const char* text) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteInt64(const char* name, const std::int64_t& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteBool(const char* name, const bool& value) override;
    const Core::IConstNamedAttributes* GetContext() const override { return GetRootContext(); }
};

class CASDictionaryReadDataStream : public CASDictionaryDataStreamBase,
                                    public virtual Serialization::IReadDataStream
{
public:
    CASDictionaryReadDataStream(AngelScript::asIScriptEngine& engine,
                                AngelScript::CScriptDictionary& dictionary,
                                const CASDictionaryDataStreamBase* root = nullptr);

    // Never partial.
    bool IsPartial() const override { return false; }
    bool ReadObject(const char* name, Serialization::IDeSerialize& object) const override;
    // A Base64 string decoded into a new array; text that is not Base64 gives false.
    bool ReadData(const char* name, void*& data, std::size_t& size) const override;
    bool ReadData32(const char* name, void*& data, int& size) const override;
    bool ReadString(const char* name, char*& text) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadInt64(const char* name, std::int64_t& value) const override;
    // ReadInt64 truncated to 32 bits.
    bool ReadInt(const char* name, int& value) const override;
    bool ReadBool(const char* name, bool& value) const override;
    bool ReadStringToBuffer(const char* name, void* buffer, std::size_t& size) const override;
    const Core::IConstNamedAttributes* GetContext() const override { return GetRootContext(); }

private:
    // The string entry of that name, when there is one.
    bool GetString(const char* name, std::string& text) const;
    // The same, refusing a string with a zero inside.
    bool GetBase64Text(const char* name, std::string& text) const;
};

} // namespace Orvel::AngelScriptEngine
