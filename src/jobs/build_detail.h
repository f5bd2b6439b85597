#pragma once
// The containers of a build as the version list's buildDetail member holds
// them (a JSON list of container records, as text).
#include <string>

namespace vorla::jobs {

// Per container a line feed and its Docker, MasterDev and ReleaseNote lines.
// A detail that does not fit sets `problem` to the first thing that did not
// (a text that names the build detail) and keeps the containers that could
// be read.
std::string buildDetailText(const std::string& buildDetailJson, std::string& problem);

}  // namespace vorla::jobs
