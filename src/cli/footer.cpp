/*
 * Renders the session footer as three lines of text and prints it. Server values are first reduced
 * to one clean line, then wrapped in colour codes, and the padding is computed from the bare value
 * so that the codes do not shift the columns.
 */
#include "cli/footer.h"

#include "console/box.h"
#include "console/colors.h"
#include "console/io.h"
#include "util/sanitize.h"

namespace vorla::cli {
namespace {

// Signed on purpose: for a value of 50 bytes, 45 - len gives -5 instead of wrapping round to a
// huge unsigned number.
long len(const std::string& s) { return static_cast<long>(s.size()); }

}  // namespace

std::string footerModeWord(const FlagMap* fflag) {
  // A missing entry counts as canary, so both conditions are needed.
  const std::optional<bool> canary = canaryEntry(fflag);
  return (canary && !*canary) ? "Prod" : "Canary";
}

std::string renderFooter(const LoginRes& loginres, const FlagMap* fflag) {
  using console::pad;
  using util::shownLine;
  const console::ColorTable& c = console::libraryColors();
  const std::string mode = footerModeWord(fflag);
  // Every field comes from the server: shown on one line, without control characters.
  const std::string ms = shownLine(loginres.CurrentSprintBranchMs.CurrentBranch);
  const std::string mono = shownLine(loginres.CurrentSprintBranchMono.CurrentBranch);
  const std::string nome = shownLine(loginres.Nome), version = shownLine(loginres.Version);
  const std::string profile = shownLine(loginres.Profile), environment = shownLine(loginres.Environment);
  // The paddings follow from the labels: "* User " has 7 characters, "* Sprint " 9 and "* Sprint
  // Mono " 14, and with 45, 43 and 38 each sum is 52, where the second asterisk stands. Changing a
  // label means changing its padding.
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

void Footer(const LoginRes& loginres, const FlagMap* fflag) {
  // renderFooter reads this same table, so blanking it afterwards would be too late for the text
  // printed here.
  console::libraryColors().blank();
  io::out() << renderFooter(loginres, fflag);
}

}  // namespace vorla::cli
