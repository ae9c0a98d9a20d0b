/*
 * Computes paths as plain text. NormalizedText splits a path into components and rebuilds it, and
 * the functions that normalise, join, strip or climb start from its result. The helpers pass
 * string views into the caller's text, so a view stays valid until that path is changed. The
 * GetPath functions answer fresh arrays made by NewString.
 */
#include "core/files/Paths.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Orvel::Core
{

namespace
{

constexpr char kSeparator = '/';
constexpr const char* kSeparators = "/\\";

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string_view TextOf(const TDynamicVector<char>& path)
{
    return {path.GetString(), static_cast<size_t>(path.GetLength())};
}

// Turns a null path into an empty view, which is why the callers below need no null checks of
// their own.
std::string_view TextOf(const char* path)
{
    return path != nullptr ? std::string_view(path) : std::string_view();
}

// A view need not end at a zero byte, so the text is copied by length and terminated here.
// Allocated with new[] to match the caller's delete[].
char* NewString(std::string_view text)
{
    char* result = new char[text.size() + 1];
    text.copy(result, text.size());
    result[text.size()] = '\0';
    return result;
}

std::string NormalizedText(std::string_view text)
{
    const bool absolute = !text.empty() && IsSeparator(text.front());
    std::vector<std::string_view> kept;
    // The bound includes text.size(), so a text ending in a separator yields one last empty
    // component, which is skipped. After the last component start becomes size + 1 and the loop
    // ends.
    for (size_t start = 0; start <= text.size();)
    {
        size_t end = text.find_first_of(kSeparators, start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view component = text.substr(start, end - start);
        start = end + 1;

        if (component.empty() || component == ".")
            continue;
        if (component == "..")
        {
            // A kept ".." must not be popped, or "../.." would cancel itself out and give ""
            // instead of staying "../..".
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(component); // a relative path may climb; the root has no parent
            continue;
        }
        kept.push_back(component);
    }

    std::string result = absolute ? std::string(1, kSeparator) : std::string();
    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (i > 0)
            result += kSeparator;
        result += kept[i];
    }
    return result;
}

// Index just past the last separator, or 0 without one: "/a/b" gives 3. For a text ending in a
// separator it equals the text's size, so the component after it is empty.
size_t LastComponentStart(std::string_view text)
{
    const size_t last = text.find_last_of(kSeparators);
    return last == std::string_view::npos ? 0 : last + 1;
}

// The last non-empty component, trailing separators skipped.
std::string_view FileNameOf(std::string_view text)
{
    const size_t end = text.find_last_not_of(kSeparators);
    // For "/a/b//" the last other character is at 3, the text is cut to "/a/b" and the answer is
    // "b".
    if (end == std::string_view::npos)
        return {};
    text = text.substr(0, end + 1);
    return text.substr(LastComponentStart(text));
}

} // namespace

void NormalizePath(TDynamicVector<char>& path)
{
    path.SetString(NormalizedText(TextOf(path)).c_str());
}

bool IsAbsolutePath(const TDynamicVector<char>& path)
{
    return path.GetLength() > 0 && IsSeparator(path.GetString()[0]);
}

bool MakePathAbsolute(TDynamicVector<char>& path, const char* base)
{
    NormalizePath(path);
    if (IsAbsolutePath(path))
        return false;
    std::string joined = NormalizedText(TextOf(base));
    if (!joined.empty() && joined.back() != kSeparator)
        joined += kSeparator;
    // The path may still begin with "..": base "/a" and path "../b" give "/a/../b". A caller that
    // needs the short form normalises again.
    joined += TextOf(path);
    path.SetString(joined.c_str());
    return true;
}

bool MakePathRelative(TDynamicVector<char>& path, const char* base)
{
    NormalizePath(path);
    if (base == nullptr || *base == '\0')
        return false;
    const std::string folder = NormalizedText(base);
    if (folder.empty())
        return false; // a base such as "." names no folder to strip
    const std::string_view text = TextOf(path);
    if (text == folder)
    {
        path.SetString("");
        return false;
    }
    // The separator is part of the prefix so that "/ab/c" is not taken to lie below "/a". The root
    // already ends with one, and adding a second would match nothing.
    const std::string prefix = folder.back() == kSeparator ? folder : folder + kSeparator;
    if (!text.starts_with(prefix))
        return false;
    // The view points into the path's own buffer, so the rest is copied before SetString replaces
    // that content.
    const std::string rest(text.substr(prefix.size()));
    path.SetString(rest.c_str());
    return true;
}

void MakeParentPath(TDynamicVector<char>& path)
{
    std::string text = NormalizedText(TextOf(path));
    // After normalisation a separator is the last character only in the root, so the text after
    // the last one is a real component or "..".
    const size_t last = text.rfind(kSeparator);
    if (text.size() == 1 && last == 0)
    {
        // The root has no parent.
    }
    else if (last == std::string::npos || std::string_view(text).substr(last + 1) == "..")
    {
        text += text.empty() ? ".." : "/..";
    }
    else
    {
        // Cutting at index 0 would turn "/a" into an empty, relative path, so the leading
        // separator is kept.
        text.resize(last == 0 ? 1 : last);
    }
    path.SetString(text.c_str());
}

void AppendPathSeparator(TDynamicVector<char>& path)
{
    const std::string_view text = TextOf(path);
    if (!text.empty() && !IsSeparator(text.back()))
        path.AppendString("/");
}

void AppendPathComponent(TDynamicVector<char>& path, const char* name)
{
    AppendPathSeparator(path);
    path.AppendString(name);
}

void TrimTrailingSeparators(TDynamicVector<char>& path)
{
    const std::string_view text = TextOf(path);
    const size_t end = text.find_last_not_of(kSeparators);
    // The index is of the last character to keep, hence the + 1: "a//" has it at 0 and is cut to
    // length 1.
    if (end != std::string_view::npos)
        path.Truncate(static_cast<int>(end + 1));
    else if (!text.empty())
        path.Truncate(1);
}

void ToForwardSlashes(TDynamicVector<char>& path)
{
    char* chars = path.GetArray();
    for (int i = 0; i < path.GetLength(); ++i)
    {
        if (chars[i] == '\\')
            chars[i] = '/';
    }
}

void InsertBeforeExtension(TDynamicVector<char>& path, const char* text)
{
    const std::string_view whole = TextOf(path);
    const size_t dot = whole.rfind('.');
    // In "/a.b/c" the last dot is at 2 but the last component starts at 5, so the dot belongs to a
    // folder and nothing is inserted.
    if (dot == std::string_view::npos || dot < LastComponentStart(whole))
        return;
    path.InsertString(text, static_cast<int>(dot));
}

char* GetPathExtension(const char* path)
{
    const std::string_view text = TextOf(path);
    // Trailing separators are not skipped here, unlike in GetPathFileName: "a.b/" has the
    // extension "" but the file name "a.b".
    const std::string_view name = text.substr(LastComponentStart(text));
    const size_t dot = name.rfind('.');
    return NewString(dot == std::string_view::npos ? std::string_view() : name.substr(dot));
}

char* GetPathFileName(const char* path)
{
    return NewString(FileNameOf(TextOf(path)));
}

char* GetPathFileTitle(const char* path)
{
    const std::string_view name = FileNameOf(TextOf(path));
    // Without a dot rfind gives npos, and substr then takes the whole name. A name whose only dot
    // comes first, such as ".profile", gives "".
    return NewString(name.substr(0, name.rfind('.')));
}

char* GetPathDirectory(const char* path)
{
    const std::string_view text = TextOf(path);
    return NewString(text.substr(0, LastComponentStart(text)));
}

bool SanitizeFileName(char* name, char replacement)
{
    if (name == nullptr || *name == '\0')
        return false;
    static constexpr const char* kForbidden = "\\/\"*?<>:|";
    for (char* p = name; *p != '\0'; ++p)
    {
        if (std::strchr(kForbidden, *p) == nullptr)
            continue;
        *p = replacement;
        // The name now ends at this character; going on would step over the new terminator into
        // text that is no longer part of it.
        if (replacement == '\0')
            break;
    }
    for (const char* p = name; *p != '\0'; ++p)
    {
        if (*p != replacement)
            return true;
    }
    return false;
}

} // namespace Orvel::Core
