/*
 * Builds the text of file error messages, turning the path into its absolute form first.
 */
#include "core/files/FileMessages.h"

#include <filesystem>
#include <system_error>

namespace Orvel::Core
{

std::string FullPathForMessage(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    // When the current folder cannot be determined the path is shown as given. Normalising works
    // on the text alone, so "/a/../b" becomes "/b" without touching the disk.
    return error ? path : full.lexically_normal().string();
}

std::string FileMessage(const std::string& failed, const std::string& path, const std::string& happened,
                        const std::string& now)
{
    std::string text = "Could not " + failed + " \"" + FullPathForMessage(path) + "\"";
    if (!happened.empty())
        text += ": " + happened;
    text += ".";
    if (!now.empty())
        text += " " + now + ".";
    return text;
}

} // namespace Orvel::Core
