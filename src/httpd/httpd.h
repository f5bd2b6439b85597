#pragma once
// The httpd command: the download server, run until it cannot accept.

namespace vorla {

void Httpd();

}  // namespace vorla
