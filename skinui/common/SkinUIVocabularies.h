#pragma once

// The keyword lists of the element attributes: each word with the number or
// flag set that a widget, drawer or parser takes, and the value used when the
// attribute is absent or holds another word. Words are compared exactly, case
// included, unless a list says otherwise.

#include <string>

#include "core/objects/NamedAttributes.h"

namespace Orvel::GUI
{
class IKeyEvent;
}

namespace Orvel::AppEngine
{

// The value texts of a published key code, one per code 0 to 38.
inline constexpr const char* kKeyCodeTexts =
    "character;Enter;Space;Tab;Esc;Shift;Alt;Cmd;Ctrl;ArrowUp;ArrowDown;ArrowLeft;ArrowRight;PgUp;PgDn;"
    "Insert;"
    "Delete;Backspace;F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;F11;F12;F13;F14;F15;F16;F17;F18;F19;F20;unknown";

// The drag operation flags.
inline constexpr int kDragCopy = 1;
inline constexpr int kDragMove = 2;
inline constexpr int kDragLink = 4;

// A cairo compositing operator ("src_over" 2 for any other word, null too).
int GetBlendMode(const char* text);
// "dash" 1, "dot" 2, "dash_dot" 3, "dash_dot_dot" 4; else 0 (solid).
int GetPenStyle(const Core::IConstNamedAttributes& attributes, const char* name);
// "bargraph" 1, "filled" 2; else 0 (line).
int GetGraphStyle(const Core::IConstNamedAttributes& attributes, const char* name);
// "<prefix>draw_style": "points" 0, "wireframe" 1; else 2 (filled).
int GetDrawStyle(const Core::IConstNamedAttributes& attributes, const char* prefix);
// The key's name: its character for a character key, the word of its code
// otherwise, empty for code 38 and above.
std::string GetKeyName(GUI::IKeyEvent& event);
// The parser context flags of a sub-skin: 1, plus 2 for variables, 4 for
// templates and 8 for defines (each on unless "false" or "0").
int GetImportFlags(const Core::IConstNamedAttributes& attributes);
// "drag_operations": the union of "copy" 1, "move" 2 and "link" 4 over the
// ';'-separated items, each lower-cased; 3 when the attribute is absent.
int GetDragOperations(const Core::IConstNamedAttributes& attributes);

} // namespace Orvel::AppEngine
