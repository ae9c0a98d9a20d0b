#include "datamodel/description/StringTokenizer.h"

namespace Orvel::DataModel
{

void StringTokenizerInit(StringTokenizer& tokenizer, const Core::TDynamicVector<char>* source, char separator)
{
    static const Core::TDynamicVector<char> kEmpty;
    Core::StringTokenizerInit(tokenizer, source != nullptr ? *source : kEmpty, separator);
}

void StringTokenizerStart(StringTokenizer& tokenizer)
{
    Core::StringTokenizerStart(tokenizer);
}

void StringTokenizerNext(StringTokenizer& tokenizer)
{
    // Core's walk steps over the current field when it turns round; taking the
    // turn here first makes its step land on the current field again.
    if (tokenizer.direction == -1)
        tokenizer.direction = 1;
    Core::StringTokenizerNext(tokenizer);
}

void StringTokenizerStartBackward(StringTokenizer& tokenizer)
{
    Core::StringTokenizerLast(tokenizer);
}

void StringTokenizerPrevious(StringTokenizer& tokenizer)
{
    if (tokenizer.direction == 1)
        tokenizer.direction = -1;
    Core::StringTokenizerPrev(tokenizer);
}

void StringTokenizerFinish(StringTokenizer& tokenizer)
{
    Core::StringTokenizerFinish(tokenizer);
}

bool StringTokenizerIsDone(const StringTokenizer& tokenizer)
{
    return Core::StringTokenizerIsDone(tokenizer);
}

} // namespace Orvel::DataModel
