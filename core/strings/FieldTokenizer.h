#pragma once

#include "core/strings/CharString.h"

// Walks a text split by one separator character (';' in value lists, '*' in
// name patterns) field by field, forwards or backwards, without copying it.
// A text with k separators has k + 1 fields; adjacent separators and separators
// at either end give empty fields; an empty text has no field at all.
namespace Orvel::Core
{

struct CStringTokenizer
{
    TDynamicVector<char> current;                  // the field reached last
    const TDynamicVector<char>* source = nullptr;  // not owned; must outlive the walk and stay unchanged
    char separator = ';';
    int position = 0;  // separator that ends (forwards) or begins (backwards) the current field;
                       // -1 before the first field, length + 1 once finished
    int direction = 0; // 1 forwards, -1 backwards, 0 not started or finished
    bool done = false;
};

// Binds the tokenizer to a source; call StringTokenizerStart or
// StringTokenizerLast before reading fields.
void StringTokenizerInit(CStringTokenizer& tokenizer, const TDynamicVector<char>& source, char separator);
void StringTokenizerInit(CStringTokenizer& tokenizer, const TDynamicVector<char>&& source, char separator) = delete;

// Moves to the first field (finishes at once on an empty source).
void StringTokenizerStart(CStringTokenizer& tokenizer);

// Moves to the next field, or finishes after the last one. Called while
// walking backwards, it first turns round, so the field after the current one
// is reached (a;b;c: Last, Prev gives b, Next gives c).
void StringTokenizerNext(CStringTokenizer& tokenizer);

// Moves to the last field (finishes at once on an empty source).
void StringTokenizerLast(CStringTokenizer& tokenizer);

// Moves to the previous field, or finishes before the first one; turns round
// like StringTokenizerNext when called while walking forwards.
void StringTokenizerPrev(CStringTokenizer& tokenizer);

// Ends the walk: current becomes empty and StringTokenizerIsDone true. Next and
// Prev leave a finished tokenizer finished; Start or Last begin a new walk.
void StringTokenizerFinish(CStringTokenizer& tokenizer);

bool StringTokenizerIsDone(const CStringTokenizer& tokenizer);

// Renames a name that matched fromPattern into the matching name of toPattern:
// the literals of toPattern are copied and each of its separators is replaced by
// the text that the corresponding separator of fromPattern matched in name
// ("in.left.gain", "in.*.gain", "out.*.level" gives "out.left.level").
// An empty fromPattern gives toPattern without its separators; a trailing
// separator captures the rest of the name. Of two adjacent separators in
// fromPattern the first captures nothing (one character when oneCharForEmpty is
// set) and the second the text up to the next literal. The result is replaced.
// The name is expected to match fromPattern (see StringMatchesPattern); null
// texts count as "".
void MapWildcardName(TDynamicVector<char>& result, const char* name, const char* fromPattern,
                     const char* toPattern, char separator, bool oneCharForEmpty);

} // namespace Orvel::Core
