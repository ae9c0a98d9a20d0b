#include "core/strings/FieldTokenizer.h"

#include "core/strings/StringFunctions.h"

#include <string_view>

namespace Orvel::Core
{

namespace
{

std::string_view SourceText(const CStringTokenizer& tokenizer)
{
    if (tokenizer.source == nullptr)
        return {};
    return {tokenizer.source->GetString(), static_cast<size_t>(tokenizer.source->GetLength())};
}

// Makes current the characters first..last of the source, both inclusive
// (empty when last < first).
void SetCurrentField(CStringTokenizer& tokenizer, int first, int last)
{
    tokenizer.current.Clear(false);
    if (last >= first)
        tokenizer.current.AppendBytes(SourceText(tokenizer).data() + first, last - first + 1, false);
}

} // namespace

void StringTokenizerInit(CStringTokenizer& tokenizer, const TDynamicVector<char>& source, char separator)
{
    tokenizer.current.Clear(false);
    tokenizer.source = &source;
    tokenizer.separator = separator;
    tokenizer.position = 0;
    tokenizer.direction = 0;
    tokenizer.done = false;
}

void StringTokenizerStart(CStringTokenizer& tokenizer)
{
    const std::string_view text = SourceText(tokenizer);
    if (text.empty())
    {
        StringTokenizerFinish(tokenizer);
        return;
    }
    tokenizer.direction = 1;
    tokenizer.done = false;
    tokenizer.current.Clear(false);
    if (text.front() == tokenizer.separator)
    {
        // The separator at 0 ends the first field, which is empty.
        tokenizer.position = 0;
        return;
    }
    tokenizer.position = -1;
    StringTokenizerNext(tokenizer);
}

void StringTokenizerNext(CStringTokenizer& tokenizer)
{
    if (tokenizer.done)
        return;
    if (tokenizer.direction == -1)
    {
        // Turning round: the first step lands on the current field again.
        tokenizer.direction = 1;
        StringTokenizerNext(tokenizer);
    }
    const std::string_view text = SourceText(tokenizer);
    const int length = static_cast<int>(text.size());
    const int previous = tokenizer.position;
    if (previous >= length)
    {
        StringTokenizerFinish(tokenizer);
        return;
    }
    const size_t next = text.find(tokenizer.separator, static_cast<size_t>(previous + 1));
    tokenizer.position = next == std::string_view::npos ? length : static_cast<int>(next);
    SetCurrentField(tokenizer, previous + 1, tokenizer.position - 1);
}

void StringTokenizerLast(CStringTokenizer& tokenizer)
{
    const std::string_view text = SourceText(tokenizer);
    if (text.empty())
    {
        StringTokenizerFinish(tokenizer);
        return;
    }
    tokenizer.direction = -1;
    tokenizer.position = static_cast<int>(text.size());
    tokenizer.done = false;
    tokenizer.current.Clear(false);
    StringTokenizerPrev(tokenizer);
}

void StringTokenizerPrev(CStringTokenizer& tokenizer)
{
    if (tokenizer.done)
        return;
    if (tokenizer.direction == 1)
    {
        tokenizer.direction = -1;
        StringTokenizerPrev(tokenizer);
    }
    const std::string_view text = SourceText(tokenizer);
    const int following = tokenizer.position;
    if (following < 0)
    {
        StringTokenizerFinish(tokenizer);
        return;
    }
    if (following == 0)
    {
        tokenizer.position = -1;
    }
    else
    {
        const size_t before = text.rfind(tokenizer.separator, static_cast<size_t>(following - 1));
        tokenizer.position = before == std::string_view::npos ? -1 : static_cast<int>(before);
    }
    SetCurrentField(tokenizer, tokenizer.position + 1, following - 1);
}

void StringTokenizerFinish(CStringTokenizer& tokenizer)
{
    tokenizer.direction = 0;
    tokenizer.current.Clear(false);
    tokenizer.done = true;
    tokenizer.position = static_cast<int>(SourceText(tokenizer).size()) + 1;
}

bool StringTokenizerIsDone(const CStringTokenizer& tokenizer)
{
    return tokenizer.done;
}

namespace
{

void AppendRemainingFields(TDynamicVector<char>& result, CStringTokenizer& tokenizer)
{
    for (; !StringTokenizerIsDone(tokenizer); StringTokenizerNext(tokenizer))
        result.AppendString(tokenizer.current.GetString(), false);
}

int FieldLength(const CStringTokenizer& tokenizer)
{
    return tokenizer.current.GetLength();
}

} // namespace

void MapWildcardName(TDynamicVector<char>& result, const char* name, const char* fromPattern,
                     const char* toPattern, char separator, bool oneCharForEmpty)
{
    const std::string_view nameText = name != nullptr ? name : "";
    const int nameLength = static_cast<int>(nameText.size());
    const TDynamicVector<char> fromText(fromPattern != nullptr ? fromPattern : "");
    const TDynamicVector<char> toText(toPattern != nullptr ? toPattern : "");

    CStringTokenizer from;
    CStringTokenizer to;
    StringTokenizerInit(from, fromText, separator);
    StringTokenizerInit(to, toText, separator);
    StringTokenizerStart(from);
    StringTokenizerStart(to);
    result.SetString("", false);

    if (StringTokenizerIsDone(from))
    {
        AppendRemainingFields(result, to);
        return;
    }

    // p: where the text captured by the next separator begins in the name.
    int p = StringFind(nameText.data(), from.current.GetString(), 0) + FieldLength(from);
    StringTokenizerNext(from);

    for (;; StringTokenizerNext(to))
    {
        if (StringTokenizerIsDone(from))
        {
            AppendRemainingFields(result, to);
            return;
        }
        if (StringTokenizerIsDone(to))
            return;
        result.AppendString(to.current.GetString(), false);

        int end;
        if (FieldLength(from) > 0)
        {
            end = StringFind(nameText.data(), from.current.GetString(), p < 1 ? 0 : p);
        }
        else if (oneCharForEmpty)
        {
            end = p + 1;
        }
        else
        {
            StringTokenizerNext(from);
            if (!StringTokenizerIsDone(from))
                continue;
            end = nameLength;
        }
        // The end is clamped so that a capture never reads past the name.
        if (end > nameLength)
            end = nameLength;
        if (p >= 0 && end >= p)
            result.AppendBytes(nameText.data() + p, end - p, false);
        p = end + FieldLength(from);
        StringTokenizerNext(from);
    }
}

} // namespace Orvel::Core
