#include "console/header.h"

#include "console/box.h"
#include "console/colors.h"
#include "console/io.h"
#include "util/sanitize.h"

namespace vorla::console {

using util::shownLine;
namespace {

long len(const std::string& s) { return static_cast<long>(s.size()); }

}  // namespace

std::string renderHeader(const std::string& nome, const std::string& descr,
                         const std::string& qzToolVers) {
  const ColorTable& c = libraryColors();
  // The title pads to column 79 and closes in column 80; the padding counts
  // only the visible characters.
  const std::string titleText = "*" + pad(19) + "vorlasdk" + " > " + qzToolVers + " - " + nome;
  std::string title = "*" + pad(19) + c.Yellow + "vorlasdk" + c.Reset + " > " + qzToolVers +
                      " - " + c.Blue + nome + c.Reset + pad(79 - len(titleText)) + "*\n";
  std::string description =
      "*" + pad(19) + c.White + descr + c.Reset + pad(59 - len(descr)) + "*\n";
  return renderGraphixTop() + renderGraphixEmptyLine() + title + renderGraphixEmptyLine() +
         description + renderGraphixEmptyLine() + renderGraphixBottom();
}

std::string footerModeWord(const FlagMap* fflag) {
  if (fflag) {
    auto it = fflag->find("Canary");
    if (it != fflag->end()) {
      const bool* value = std::get_if<bool>(&it->second);
      if (value && !*value) return "Prod";
    }
  }
  return "Canary";
}

std::string renderFooter(const LoginRes& loginres, const FlagMap* fflag) {
  const ColorTable& c = libraryColors();
  const std::string mode = footerModeWord(fflag);
  // Every field comes from the server: shown on one line, without control characters.
  const std::string ms = shownLine(loginres.CurrentSprintBranchMs.CurrentBranch);
  const std::string mono = shownLine(loginres.CurrentSprintBranchMono.CurrentBranch);
  const std::string nome = shownLine(loginres.Nome), version = shownLine(loginres.Version);
  const std::string profile = shownLine(loginres.Profile), environment = shownLine(loginres.Environment);
  std::string line1 = "* User " + c.Yellow + nome + c.Reset + pad(45 - len(nome)) +
                      "* Version " + c.Yellow + version + "/" + mode + c.Reset +
                      pad(8 - len(mode)) + "*\n";
  std::string line2 = "* Sprint " + c.Yellow + ms + c.Reset + pad(43 - len(ms)) + "* Cluster " +
                      c.Yellow + profile + c.Reset + pad(14) + "*\n";
  // The third line has no closing asterisk: WriteFinalLine follows it.
  std::string line3 = "* Sprint Mono " + c.Yellow + mono + c.Reset + pad(38 - len(mono)) +
                      "* Environment " + c.Yellow + environment + c.Reset +
                      pad(38 - len(environment)) + "\n";
  return line1 + line2 + line3;
}

void Header(const std::string& nome, const std::string& descr, const std::string& qzToolVers) {
  libraryColors().blank();
  io::out() << renderHeader(nome, descr, qzToolVers);
}

void Footer(const LoginRes& loginres, const FlagMap* fflag) {
  libraryColors().blank();
  io::out() << renderFooter(loginres, fflag);
}

}  // namespace vorla::console
