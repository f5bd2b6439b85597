/*
 * Compares the client's version with the one in the login record and, when they differ, prints a
 * warning with download instructions and ends the process. The login runs it after a successful
 * reply and before the tenant choice, so a mismatched client is stopped before it is asked for a
 * tenant.
 */
#include "console/colors.h"
#include "console/io.h"
#include "console/process_exit.h"
#include "util/sanitize.h"
#include "platform/executable_path.h"
#include "session/environment.h"
#include "session/login.h"
#include "util/settings.h"

namespace vorla {

void ceckQzToolVersion(const LoginRes& loginRes, const std::string& Token, const std::string& qzToolVers) {
  // The same fallback as in the login request, so the download text names the host the login was
  // made for.
  std::string host = envValue("Host");
  if (host.empty()) host = settings::defaultApiHost();
  const std::string download = host + "/api/v4/vorlasdk/download?file=win";
  // Plain text equality without any ordering: client "1.10" against server "1.9" is stopped just
  // as an older client is.
  if (qzToolVers == loginRes.Version || !Token.empty()) return;

  const console::ColorTable& c = console::commandColors();
  std::ostream& out = io::out();
  out << "\n"
      << " ------------------------------------- \n"
      << "  " << c.Yellow << "* * *       W A R N I N G       * * *" << c.Reset << "\n"
      << "  Your vorlasdk version is out of date\n"
      << "  Client version: " << " " << qzToolVers << "\n"
      << "  Server version: " << " " << util::shownLine(loginRes.Version) << "\n"
      << "  " << c.Yellow << "* * *                           * * *" << c.Reset << "\n"
      << " ------------------------------------- \n"
      << "\n"
      << "  Direct url for production: " << download << "\n"
      << "\n\n"
      << "  Command to manually download vorlasdk :\n"
      << "  curl --location --request POST '" << download << "' -o " << platform::executableDir()
      << "\\vorlasdk-win.zip\n"
      << "\n\n"
      << "  *** *** *** *** *** *** *** *** *** *** *** *** ***\n"
      << "  ***                                             ***\n"
      << "  *** YOU HAVE TO USE THE CORRECT VORLASDK VERSION  ***\n"
      << "  ***                                             ***\n"
      << "  *** *** *** *** *** *** *** *** *** *** *** *** ***\n"
      << "\n\n";
  // Status 0 means a calling script sees success although the command did not run.
  exitProcess(0);
}

}  // namespace vorla
