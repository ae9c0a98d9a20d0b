#include "datamodel/description/StringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Orvel::DataModel;
using Orvel::Core::TDynamicVector;

namespace
{

std::vector<std::string> Forwards(const TDynamicVector<char>& source)
{
    StringTokenizer tokenizer;
    StringTokenizerInit(tokenizer, &source, ';');
    std::vector<std::string> fields;
    for (StringTokenizerStart(tokenizer); !StringTokenizerIsDone(tokenizer); StringTokenizerNext(tokenizer))
        fields.emplace_back(tokenizer.current.GetString());
    return fields;
}

std::vector<std::string> Backwards(const TDynamicVector<char>& source)
{
    StringTokenizer tokenizer;
    StringTokenizerInit(tokenizer, &source, ';');
    std::vector<std::string> fields;
    for (StringTokenizerStartBackward(tokenizer); !StringTokenizerIsDone(tokenizer);
         StringTokenizerPrevious(tokenizer))
        fields.emplace_back(tokenizer.current.GetString());
    return fields;
}

} // namespace

TEST(DataModelStringTokenizer, FieldsForwardsAndBackwardsWithEmptyFields)
{
    struct Case
    {
        const char* source;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {";a", {"", "a"}},
        {"a;", {"a", ""}},
        {"a;;b", {"a", "", "b"}},
        {";", {"", ""}},
        {"abc", {"abc"}},
        {"", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases)
    {
        const TDynamicVector<char> source(c.source);
        const char* name = c.source != nullptr ? c.source : "(null)";
        EXPECT_EQ(Forwards(source), c.fields) << name;
        EXPECT_EQ(Backwards(source), std::vector<std::string>(c.fields.rbegin(), c.fields.rend())) << name;
    }
}

TEST(DataModelStringTokenizer, TurningRoundRepeatsTheCurrentField)
{
    const TDynamicVector<char> source("a;b");
    StringTokenizer tokenizer;
    StringTokenizerInit(tokenizer, &source, ';');
    StringTokenizerStart(tokenizer);
    StringTokenizerNext(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "b");
    StringTokenizerPrevious(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "b");
    StringTokenizerPrevious(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "a");
    StringTokenizerNext(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "a");
    StringTokenizerNext(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "b");
    StringTokenizerNext(tokenizer);
    EXPECT_TRUE(StringTokenizerIsDone(tokenizer));
    EXPECT_STREQ(tokenizer.current.GetString(), "");
    EXPECT_EQ(tokenizer.position, source.GetLength() + 1);
}

TEST(DataModelStringTokenizer, NullAndEmptySourcesAreDoneAtOnce)
{
    const TDynamicVector<char> empty("");
    for (const TDynamicVector<char>* source : {&empty, static_cast<const TDynamicVector<char>*>(nullptr)})
    {
        StringTokenizer tokenizer;
        StringTokenizerInit(tokenizer, source, ';');
        StringTokenizerStart(tokenizer);
        EXPECT_TRUE(StringTokenizerIsDone(tokenizer));
        StringTokenizerStartBackward(tokenizer);
        EXPECT_TRUE(StringTokenizerIsDone(tokenizer));
    }
}
