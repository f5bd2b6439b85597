#pragma once
// The request target seen by the router: the percent-decoded path with "."
// and ".." segments resolved, and the query's "file" value.
#include <optional>
#include <string>
#include <string_view>

namespace vorla::httpd {

// The decoded, normalised path ("/a/./b/../c" is "/a/c"; ".." never climbs
// above "/"); nullopt when the percent-encoding is malformed.
std::optional<std::string> normalisedPath(std::string_view target);

// Whether the normalised path is the download route or lies below it. The
// route without its final slash is served too: the version check prints it.
bool isDownloadRoute(std::string_view path);

// The first value of a query parameter, percent- and "+"-decoded; empty when
// absent. Pairs whose encoding is malformed are skipped.
std::string firstQueryValue(std::string_view target, std::string_view name);

}  // namespace vorla::httpd
