#pragma once

// Splits an HTTP(S) URL into the parts that the URL load needs. The grammar
// is that of the pattern
//   (?:(https?):)?(?://(?:\[([\d:]+)\]|([^:/?#]+))(?::(\d+))?)?([^?#]*)(\?[^#]*)?(?:#.*)?
// matched against the whole text, written out by hand: the same groups in a
// single forward pass, without the per-character recursion of a regex engine
// (a long URL cannot exhaust the stack).

#include <string>
#include <string_view>

namespace Orvel::AppEngine
{

struct SUrlParts
{
    std::string scheme;       // "http" or "https"; empty when the text has none
    std::string bracketHost;  // the address between "[" and "]", without them
    std::string host;         // a host name or address outside brackets
    std::string port;         // digits only
    std::string path;
    std::string query;        // with its "?"
};

// False when the text does not match (a line break after the "#"); `parts`
// is then unspecified.
bool SplitUrl(std::string_view url, SUrlParts& parts);

// What the client needs: "scheme://host[:port]" ("http" when no scheme, a
// bracketed address kept in brackets) and the path ("/" when empty) with the
// query; the fragment is dropped. False when SplitUrl fails.
bool SplitRequestUrl(std::string_view url, std::string& schemeHostPort, std::string& pathWithQuery);

} // namespace Orvel::AppEngine
