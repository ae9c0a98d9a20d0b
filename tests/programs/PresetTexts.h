#pragma once

// A program's preset file as other writers leave it: without the program's mark (the
// programs before the mark), with the mark moved to the end of the root element (an
// editor or a tool that orders attributes its own way), or with the mark changed.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Orvel::Tests
{

inline std::string ReadPresetText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text's ` program="..."`, or an empty string when it has none.
inline std::string PresetMarkOf(const std::string& text)
{
    const std::size_t at = text.find(" program=\"");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('"', at + 10) + 1 - at);
}

inline std::string UnmarkedPresetText(std::string text)
{
    const std::string mark = PresetMarkOf(text);
    if (!mark.empty())
        text.erase(text.find(mark), mark.size());
    return text;
}

// The mark as the root element's last attribute.
inline std::string ReorderedPresetText(const std::string& text)
{
    const std::string mark = PresetMarkOf(text);
    std::string moved = UnmarkedPresetText(text);
    const std::size_t end = moved.find('>', moved.find("<Preset"));
    if (!mark.empty() && end != std::string::npos)
        moved.insert(end - (moved[end - 1] == '/' ? 1 : 0), mark);
    return moved;
}

// The mark naming `program`.
inline std::string RemarkedPresetText(std::string text, const std::string& program)
{
    const std::string mark = PresetMarkOf(text);
    if (!mark.empty())
        text.replace(text.find(mark), mark.size(), " program=\"" + program + "\"");
    return text;
}

inline void WritePresetText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file) << text;
}

} // namespace Orvel::Tests
