#pragma once

// Walks the fields of a text split by one separator character, forwards or
// backwards; used to cut ';'-separated item lists and similar texts. A text
// with k separators has k + 1 fields (adjacent separators and separators at
// either end give empty fields); an empty text has no field.
//
// Unlike the walk of core/strings/FieldTokenizer.h, turning round repeats the current
// field: after Start on "a;b" and Next (at "b"), Previous gives "b" again and
// a second Previous gives "a". Usage:
//
//     StringTokenizerInit(t, &source, ';');
//     for (StringTokenizerStart(t); !StringTokenizerIsDone(t); StringTokenizerNext(t))
//         use(t.current);

#include "core/strings/FieldTokenizer.h"

namespace Orvel::DataModel
{

// The record of core's walk (current, source, separator, position, direction,
// done) with the turning rule above. The source is not owned and must outlive
// the walk unchanged.
struct StringTokenizer : Core::CStringTokenizer
{
};

// Binds the tokenizer to `source` (null walks like an empty text): current
// empty, position 0, not started.
void StringTokenizerInit(StringTokenizer& tokenizer, const Core::TDynamicVector<char>* source, char separator);
// Makes the first field current; finishes at once on an empty source.
void StringTokenizerStart(StringTokenizer& tokenizer);
// Moves to the next field, or finishes after the last one. After a backward
// step it first turns round and gives the current field again.
void StringTokenizerNext(StringTokenizer& tokenizer);
// Makes the last field current; finishes at once on an empty source.
void StringTokenizerStartBackward(StringTokenizer& tokenizer);
// Moves to the previous field, or finishes before the first one. After a
// forward step it first turns round and gives the current field again.
void StringTokenizerPrevious(StringTokenizer& tokenizer);
// Ends the walk: current empty, done. Next and Previous keep a finished walk
// finished; Start or StartBackward begin a new one.
void StringTokenizerFinish(StringTokenizer& tokenizer);
bool StringTokenizerIsDone(const StringTokenizer& tokenizer);

} // namespace Orvel::DataModel
