// Script dictionaries come from scripts that skins carry: every entry that a
// script stores as a string may be read back as any kind (numbers parsed from
// text, byte blocks decoded from Base64). Reading must never crash, read out of
// bounds or create entries, whatever the strings hold.
//
// Input: lines "key=value". A line starting with '@' goes into the
// "[@METADATA]" dictionary, one starting with '>' into the nested dictionary
// "child"; every value is stored as a string.
#include "plugin/values/ASDictionaryDataStream.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scriptstdstring.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using Orvel::AngelScriptEngine::CASDictionaryReadDataStream;

AngelScript::asIScriptEngine& Engine()
{
    static AngelScript::asIScriptEngine* engine = []
    {
        AngelScript::asIScriptEngine* created = AngelScript::asCreateScriptEngine(ANGELSCRIPT_VERSION);
        AngelScript::RegisterStdString(created);
        AngelScript::RegisterScriptArray(created, true);
        AngelScript::RegisterScriptDictionary(created);
        return created;
    }();
    return *engine;
}

// Reads every key in every kind, and nested objects the same way.
class CReadEverything : public Orvel::Serialization::IDeSerialize
{
public:
    explicit CReadEverything(const std::vector<std::string>& keys, int depth) : m_keys(keys), m_depth(depth)
    {
    }

    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override
    {
        if (const Orvel::Core::IConstNamedAttributes* context = in.GetContext())
            context->GetValue("ApplicativeContext");
        for (const std::string& key : m_keys)
        {
            const char* name = key.c_str();
            double d = 0.0;
            float f = 0.0f;
            std::int64_t l = 0;
            int i = 0;
            bool b = false;
            in.ReadDouble(name, d);
            in.ReadFloat(name, f);
            in.ReadInt64(name, l);
            in.ReadInt(name, i);
            in.ReadBool(name, b);
            char* text = nullptr;
            if (in.ReadString(name, text))
                delete[] text;
            void* data = nullptr;
            std::size_t size = 0;
            if (in.ReadData(name, data, size))
            {
                std::size_t needed = 0;
                if (!in.ReadStringToBuffer(name, nullptr, needed) || needed != size)
                    std::abort();
                std::vector<unsigned char> buffer(needed);
                std::size_t filled = buffer.size();
                if (!in.ReadStringToBuffer(name, buffer.data(), filled) || filled != size)
                    std::abort();
                delete[] static_cast<char*>(data);
            }
            if (m_depth < 2)
            {
                CReadEverything nested(m_keys, m_depth + 1);
                in.ReadObject(name, nested);
            }
        }
        return true;
    }

private:
    const std::vector<std::string>& m_keys;
    int m_depth;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AngelScript::asIScriptEngine& engine = Engine();
    const int stringType = engine.GetTypeIdByDecl("string");
    const int dictionaryType = engine.GetTypeIdByDecl("dictionary@");
    AngelScript::CScriptDictionary* root = AngelScript::CScriptDictionary::Create(&engine);
    AngelScript::CScriptDictionary* metadata = AngelScript::CScriptDictionary::Create(&engine);
    AngelScript::CScriptDictionary* child = AngelScript::CScriptDictionary::Create(&engine);

    std::vector<std::string> keys = {"child", "[@METADATA]"};
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size())
    {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(start, end - start);
        start = end + 1;
        AngelScript::CScriptDictionary* target = root;
        if (!line.empty() && (line[0] == '@' || line[0] == '>'))
        {
            target = line[0] == '@' ? metadata : child;
            line.erase(0, 1);
        }
        const std::size_t equals = line.find('=');
        std::string key = line.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        target->Set(key, &value, stringType);
        keys.push_back(key);
    }
    // Lines may repeat a key: each is read once, which is all a repeat could show.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    root->Set("[@METADATA]", &metadata, dictionaryType);
    root->Set("child", &child, dictionaryType);

    const AngelScript::asUINT entries = root->GetSize();
    {
        CASDictionaryReadDataStream stream(engine, *root);
        CReadEverything reader(keys, 0);
        reader.DeSerialize(stream);
    }
    if (root->GetSize() != entries)
        std::abort(); // reads never create entries

    child->Release();
    metadata->Release();
    root->Release();
    return 0;
}
