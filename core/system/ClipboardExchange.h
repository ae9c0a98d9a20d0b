#pragma once

// Texts and file lists on a clipboard: the two predefined formats that the
// framework exchanges with other programs, under the names that the system
// clipboard maps to the platform's numbered formats.
//
// Text travels as zero-terminated UTF-16LE. A file list travels as a DROPFILES
// block: a 20-byte header (list offset, drop point x and y, non-client flag,
// wide flag; each a 32-bit little-endian field) followed by zero-terminated
// paths and one more zero ending the list; the paths are UTF-16LE when the wide
// flag is set, 8-bit characters otherwise.
//
// Blocks come from other programs and are not trusted: every read stays inside
// the block's size, a path or text without its zero ends at the block's end,
// and a block too small for its header or whose list offset is outside it
// reads as no data.
//
// Strings handed out are UTF-8 in new arrays that the caller frees with delete[].

#include <string>
#include <vector>

namespace Orvel::System
{

class IClipboard;

// "Orvel::Win32::CF_HDROP" and "Orvel::Win32::CF_UNICODETEXT".
const char* GetFileDropDataType();
const char* GetUnicodeTextDataType();

bool HasFileDrop(IClipboard& clipboard);
bool HasUnicodeText(IClipboard& clipboard);

// The first path of the clipboard's file list; false (path untouched) when it
// holds no list, an unreadable one or an empty one.
bool GetDroppedFile(IClipboard& clipboard, char*& path);
// The clipboard's text. `text` is set to null first; true with null for data
// of size 0; false when there is no text or it is not valid UTF-16.
bool GetUnicodeText(IClipboard& clipboard, char*& text);

// Adds a one-file list (the other formats stay). False for a null or empty
// path, one that is not valid UTF-8, or when the clipboard refuses it.
bool SetFileDrop(IClipboard& clipboard, const char* path);
// Adds the text with its terminator. False for a null text, one that is not
// valid UTF-8, or when the clipboard refuses it.
bool SetUnicodeText(IClipboard& clipboard, const char* text);

// The size of the DROPFILES header, and so the offset of the list in blocks
// written here.
inline constexpr int kFileDropHeaderSize = 20;

// A wide DROPFILES block listing the UTF-8 paths; empty when the list is empty
// or a path is empty or not valid UTF-8.
std::vector<unsigned char> BuildFileDropBlock(const std::vector<std::string>& paths);
// The paths of a DROPFILES block of `size` bytes, in UTF-8 (8-bit paths copied
// unchanged), at most `maxPaths` of them. False, with `paths` emptied, when the
// block is null, under 20 bytes, has its list offset inside the header or at or
// past its end, or holds a wide path that is not valid UTF-16.
bool ReadFileDropBlock(const void* block, int size, std::vector<std::string>& paths, int maxPaths = -1);

// The zero-terminated UTF-16LE form of UTF-8 text; empty when the text is not
// valid UTF-8.
std::vector<unsigned char> BuildUnicodeTextBlock(const char* text);
// The UTF-8 form of UTF-16LE text of `size` bytes, up to its first zero or the
// block's end (an odd last byte is left out); false when it is not valid UTF-16.
bool ReadUnicodeTextBlock(const void* block, int size, std::string& text);

} // namespace Orvel::System
