#include "choosers/answers.h"

#include "console/io.h"
#include "util/sanitize.h"

namespace vorla::choosers {

void Answers::give(std::string_view name, std::string value) {
  given_[std::string(name)].push_back(std::move(value));
}

bool Answers::isGiven(std::string_view name) const { return given_.find(name) != given_.end(); }

std::optional<std::string> Answers::takeGiven(std::string_view name) {
  const auto it = given_.find(name);
  if (it == given_.end()) return std::nullopt;
  size_t& used = used_[std::string(name)];
  if (used >= it->second.size()) return std::nullopt;
  return it->second[used++];
}

bool Answers::everyGivenTaken(std::string_view name) const {
  const auto it = given_.find(name);
  if (it == given_.end()) return false;
  const auto used = used_.find(name);
  return used != used_.end() && used->second >= it->second.size();
}

void Answers::record(std::string_view name, std::string value) {
  taken_.push_back({std::string(name), std::move(value), false});
}

void Answers::recordYesNo(std::string_view name, bool yes) {
  taken_.push_back({std::string(name), std::string(yes ? kAnswerYes : kAnswerNo), true});
}

void Answers::recordAtLogin(std::string_view name, std::string value) {
  takenAtLogin_.push_back({std::string(name), std::move(value), false});
}

std::string rerunCommandLine(const Answers& answers, CommandShell shell) {
  std::string line = "vorlasdk " + answers.command();
  for (const auto* taken : {&answers.taken(), &answers.takenAtLogin()}) {
    for (const auto& answer : *taken) {
      if (!answer.yesNo) line += " --" + answer.name + " " + commandWord(answer.value, shell);
      else if (answer.value == kAnswerYes) line += " --" + answer.name;
      else line += " --no-" + answer.name;
    }
  }
  return line;
}

namespace {

// Whether a value of the line is, or holds, a secret this process holds.
bool carriesSecret(const Answers& answers) {
  const auto holds = [](const std::string& text) { return util::withSecretsMasked(text) != text; };
  if (holds(answers.command())) return true;
  for (const auto* taken : {&answers.taken(), &answers.takenAtLogin()})
    for (const auto& answer : *taken)
      if (holds(answer.value)) return true;
  return false;
}

}  // namespace

void printRerunLine(const Answers* answers) {
  if (!answers || !answers->askedSomething() || !io::outputIsTerminal()) return;
  if (!answers->unrepeatable().empty()) {
    io::out() << "This run cannot be repeated by name: " << util::shownLine(answers->unrepeatable()) << "\n"
              << std::flush;
    return;
  }
  // Masking a secret would print a line that runs something else.
  const std::string line = rerunCommandLine(*answers);
  // The words are quoted so that no control character is left raw in them:
  // a line the terminal would not show as it stands is not printed either.
  if (carriesSecret(*answers) || util::shownLine(line) != line) return;
  io::out() << "Run it again without questions: " << line << "\n" << std::flush;
}

}  // namespace vorla::choosers
