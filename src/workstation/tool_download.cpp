/*
 * Finds the development-container tool on this machine and fetches it when it is missing.
 * ensureOkteto ties the parts together: toolPath gives the destination, the build's architecture
 * and the system name choose the address, and downloadFile fetches and checks the file. Progress
 * goes to the console, and the caller receives either the path or an error text.
 */
#include "workstation/tool_download.h"

#include <filesystem>

#include "console/io.h"
#include "util/sanitize.h"
#include "console/progress_line.h"
#include "console/spinner.h"
#include "platform/system_name.h"
#include "session/environment.h"
#include "util/settings.h"
#include "workstation/verified_file.h"

namespace vorla::workstation {
namespace fs = std::filesystem;

std::string toolPath() {
  const std::string name = platform::systemName() == "windows" ? "okteto.exe" : "okteto";
  return (fs::path(programHomeDir()) / "bin" / name).string();
}

// For "linux" and "amd64" the name ends in "okteto-Linux-x86_64". Windows has a single file name
// without architecture, yet an unknown architecture is still refused there, because the check
// comes first.
util::Result<std::string> getDownloadURL(const std::string& os, const std::string& arch, const std::string&) {
  using R = util::Result<std::string>;
  std::string system, architecture;
  if (os == "darwin") system = "Darwin";
  else if (os == "linux") system = "Linux";
  else if (os == "windows") system = "Windows";
  if (arch == "x86_64" || arch == "amd64") architecture = "x86_64";
  else if (arch == "arm64" || arch == "armv8" || arch == "aarch64") architecture = "arm64";
  if (system.empty() || architecture.empty()) return R::failure("unsupported OS or architecture");
  const std::string base = settings::toolDownloadUrl() + "/cli/stable/" + kToolVersion;
  if (os == "windows") return R::success(base + "/okteto.exe");
  return R::success(base + "/okteto-" + system + "-" + architecture);
}

// Decided when the program is compiled, so it describes the build and not necessarily the
// processor it runs on.
std::string ownArchitecture() {
#if defined(__x86_64__) || defined(_M_X64)
  return "amd64";
#elif defined(__i386__) || defined(_M_IX86)
  return "386";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "arm64";
#else
  return "unknown";
#endif
}

std::string requestedArchitecture(const std::string& own) {
  if (own == "386" || own == "amd64") return "x86_64";
  if (own == "arm64") return "arm64";
  io::out() << "Not supported architecture: " << own << "\n";
  // The empty text is not an error by itself; getDownloadURL turns it into "unsupported OS or
  // architecture".
  return "";
}

util::Result<std::string> ensureOkteto() {
  using R = util::Result<std::string>;
  const std::string path = toolPath();
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  // A file already at the path is returned at once, so the download and its checksum run only when
  // none is there. A directory of that name does not count as the tool.
  if (fs::exists(path, ec) && !fs::is_directory(path, ec)) return R::success(path);

  const std::string os = platform::systemName();
  const std::string arch = requestedArchitecture(ownArchitecture());
  io::out() << "\nKubeSync missing, downloading...\nOS: " << os << "\nArchitecture: " << arch << "\n";
  const auto url = getDownloadURL(os, arch, "stable");
  if (!url.ok()) {
    io::out() << "Errore: " << util::shownText(url.error()) << "\n";
    return R::failure(url.error());
  }
  // The spinner waits for the first byte; from then on the line of bytes, rate
  // and time left takes its place (both only on a terminal).
  console::Spinner spinner;
  console::ProgressLine progress;
  spinner.start();
  // 60 is the stall limit in seconds. The callback stops the spinner on each report, before the
  // progress line is drawn over it.
  const std::string error = downloadFile(url.value(), path, 60, [&](std::uint64_t done, auto total) {
    spinner.stop();
    progress.bytes(done, total);
  });
  // Needed again for a download that fails before its first byte, when the callback has never run.
  // Both displays are gone before the result is printed.
  spinner.stop();
  progress.erase();
  if (!error.empty()) return R::failure("error in downloading KubeSync: " + error);
  io::out() << "KubeSync downloaded successfully: " << path << "\n";
  return R::success(path);
}

}  // namespace vorla::workstation
