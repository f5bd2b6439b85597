/*
 * Tells whether a directory has the layout the commands need, returning the text of the first rule
 * it breaks. The version without arguments fetches the current and the home directory, turns a
 * failure of either into such a text, and passes both to the version with explicit paths. That one
 * checks the names first and looks at the disk only once they fit.
 */
#include "workstation/working_dir.h"

#include <filesystem>
#include <vector>

#include "platform/home_dir.h"

namespace vorla::workstation {
namespace fs = std::filesystem;
namespace {

// The path made lexically clean, without a trailing separator.
std::string cleaned(const std::string& path) {
  // Normalising works on the text alone and follows no links; the size test below keeps the root
  // path from becoming empty.
  std::string text = fs::path(path).lexically_normal().string();
  while (text.size() > 1 && text.back() == fs::path::preferred_separator) text.pop_back();
  return text;
}

}  // namespace

std::string checkWorkingDir(const std::string& current, const std::string& home) {
  const std::string prefix = (fs::path(home) / "vorlasdk").string();
  const std::string dir = cleaned(current);
  const std::string cleanPrefix = cleaned(prefix);
  if (dir.rfind(cleanPrefix, 0) != 0) return "Directory does not start with " + prefix;
  std::string rest = dir.substr(cleanPrefix.size());
  if (!rest.empty() && rest.front() == fs::path::preferred_separator) rest.erase(0, 1);
  std::vector<std::string> parts;
  size_t start = 0;
  // With home /home/u, /home/u/vorlasdk/msa/dkb leaves msa/dkb, split into msa and dkb. An empty
  // rest gives one empty part and fails the count.
  for (size_t at; (at = rest.find(fs::path::preferred_separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(rest.substr(start, at - start));
  parts.push_back(rest.substr(start));
  if (parts.size() != 2) return "The path must be: " + home + "/vorlasdk/ms{microserviceName}/dk{dockerName}";
  if (parts[0].rfind("ms", 0) != 0) return "The microservice directory must start with 'ms'";
  if (parts[1].rfind("dk", 0) != 0) return "The container directory must start with 'dk'";
  std::error_code ec;
  const fs::path manifest = fs::path(dir) / "okteto.yml";
  // The error_code overloads do not throw: a manifest that cannot be examined is reported as
  // missing.
  if (!fs::exists(manifest, ec) || fs::is_directory(manifest, ec)) return "The okteto.yml file is missing";
  if (!fs::is_directory(fs::path(dir) / "src", ec)) return "The src directory is missing";
  return "";
}

std::string checkValidWorkingDir() {
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  if (ec) return "Error retrieving the current directory: " + ec.message();
  const platform::SystemHome home = platform::systemHomeDir();
  if (!home.error.empty()) return "Error retrieving the HOME directory: " + home.error;
  return checkWorkingDir(current.string(), home.path);
}

}  // namespace vorla::workstation
