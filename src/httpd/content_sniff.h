#pragma once
// The MIME type of a resource whose type is unknown, from its first bytes
// (the WHATWG rules, scriptable types included). The download hands it the
// 512-byte header buffer, zero-padded past the end of a short file.
#include <string>
#include <string_view>

namespace vorla::httpd {

std::string sniffContentType(std::string_view header);

}  // namespace vorla::httpd
