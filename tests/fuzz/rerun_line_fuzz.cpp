// The line that runs a command again, read back by the program's own option
// parser: split into words as a POSIX shell splits it (single quotes, $'...'
// with its escapes, backslashes), every word outside quotes plain, the words
// after "vorlasdk" parsed by the command line, and the answers the command is
// then given are the answers taken, in their order, none more. The command's
// run is replaced by a recorder (runCommand below), so nothing logs in.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "choosers/answers.h"
#include "cli/command_line.h"
#include "cli/implementations.h"
#include "console/process_exit.h"
#include "doctor/doctor.h"

namespace {

struct Given {
  std::string command;
  std::vector<std::string> args;
  std::optional<vorla::choosers::Answers> answers;
};
Given g_given;

}  // namespace

// The command the parser chose, recorded instead of run.
namespace vorla::cli {
void runCommand(const CommandSpec& spec, const Options&, const std::vector<std::string>& args, const CommandEnv&,
                choosers::Answers answers) {
  g_given.command = std::string(spec.name);
  g_given.args = args;
  g_given.answers = std::move(answers);
}
}  // namespace vorla::cli

// The commands themselves are never reached.
namespace vorla {
void ConfigMapRegen(LoginRes, bool, choosers::Answers*) { __builtin_trap(); }
void VirtualServiceRegen(LoginRes, bool, choosers::Answers*) { __builtin_trap(); }
void MetadataRegen(LoginRes, bool, choosers::Answers*) { __builtin_trap(); }
void Developer(LoginRes, std::string, std::vector<std::string>, choosers::Answers*) { __builtin_trap(); }
void Down(LoginRes, std::vector<std::string>) { __builtin_trap(); }
void Up(LoginRes, std::string, std::vector<std::string>) { __builtin_trap(); }
void Doctor(const std::string&, bool) { __builtin_trap(); }
void Envstatus(LoginRes, choosers::Answers*) { __builtin_trap(); }
void Promote(LoginRes, bool, bool, choosers::Answers*) { __builtin_trap(); }
void PromoteApp(LoginRes, bool, bool, choosers::Answers*) { __builtin_trap(); }
void Httpd() { __builtin_trap(); }
void DeploymentLog(LoginRes, choosers::Answers*) { __builtin_trap(); }
void MergeToMaster(LoginRes, choosers::Answers*) { __builtin_trap(); }
void Migrate(LoginRes, bool, bool, choosers::Answers*) { __builtin_trap(); }
void Review(LoginRes, choosers::Answers*) { __builtin_trap(); }
void SprintOps(LoginRes, bool, choosers::Answers*) { __builtin_trap(); }
}  // namespace vorla

namespace {

using vorla::choosers::Answers;
using vorla::cli::AnswerKind;

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The body of $'...' from i (after the opening quote) to its closing quote,
// with bash's escapes; i ends after the closing quote.
std::string ansiC(const std::string& line, size_t& i) {
  std::string out;
  for (;;) {
    if (i >= line.size()) __builtin_trap();  // never closed
    const char c = line[i++];
    if (c == '\'') return out;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= line.size()) __builtin_trap();
    const char e = line[i++];
    switch (e) {
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'e': case 'E': out += '\x1b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      case '\\': case '\'': case '"': case '?': out += e; break;
      case 'x': {
        int value = 0, digits = 0;
        while (digits < 2 && i < line.size() && hexDigit(line[i]) >= 0) value = value * 16 + hexDigit(line[i++]), ++digits;
        if (digits == 0) __builtin_trap();
        out += static_cast<char>(value);
        break;
      }
      case 'u': case 'U': {
        uint32_t value = 0;
        int digits = 0;
        const int most = e == 'u' ? 4 : 8;
        while (digits < most && i < line.size() && hexDigit(line[i]) >= 0) value = value * 16 + hexDigit(line[i++]), ++digits;
        if (digits == 0) __builtin_trap();
        appendUtf8(out, value);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          int value = e - '0', digits = 1;
          while (digits < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') value = value * 8 + (line[i++] - '0'), ++digits;
          out += static_cast<char>(value & 0xFF);
        } else {
          __builtin_trap();  // an escape bash keeps as it stands: never written on purpose
        }
    }
  }
}

// The words of a command line as a POSIX shell reads them; a character the
// shell would act on outside quotes (glob, expansion, redirection) is a fault.
std::vector<std::string> shellWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::string word;
    while (i < line.size() && line[i] != ' ') {
      const char c = line[i];
      if (c == '\'') {
        const size_t close = line.find('\'', i + 1);
        if (close == std::string::npos) __builtin_trap();
        word += line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else if (c == '$' && i + 1 < line.size() && line[i + 1] == '\'') {
        i += 2;
        word += ansiC(line, i);
      } else if (c == '\\') {
        if (i + 1 >= line.size() || line[i + 1] == '\n') __builtin_trap();
        word += line[i + 1];
        i += 2;
      } else if (plain(c)) {
        word += c;
        ++i;
      } else {
        __builtin_trap();
      }
    }
    words.push_back(word);
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const auto& table = vorla::cli::commandTable();
  const auto& spec = table[in.ConsumeIntegralInRange<size_t>(0, table.size() - 1)];
  const bool canary = in.ConsumeBool();
  Answers taken(std::string(spec.name) + (canary ? " --canary" : ""));
  // Each question once, in any order; a repeatable one with one to three values.
  std::vector<const vorla::cli::AnswerOption*> options;
  for (const auto& option : spec.answers)
    if (in.ConsumeBool()) options.push_back(&option);
  for (size_t i = options.size(); i > 1; --i) std::swap(options[i - 1], options[in.ConsumeIntegralInRange<size_t>(0, i - 1)]);
  for (const auto* option : options) {
    const std::string name(option->name);
    // A value holds no NUL: no command line can carry one.
    const auto value = [&] {
      std::string v = in.ConsumeRandomLengthString(48);
      return v.substr(0, v.find('\0'));
    };
    switch (option->kind) {
      case AnswerKind::Value:
        if (name == vorla::choosers::answer::kTenant) taken.recordAtLogin(name, value());
        else taken.record(name, value());
        break;
      case AnswerKind::Values:
        for (int n = in.ConsumeIntegralInRange<int>(1, 3); n > 0; --n) taken.record(name, value());
        break;
      case AnswerKind::Yes: taken.recordYesNo(name, true); break;
      case AnswerKind::YesNo: taken.recordYesNo(name, in.ConsumeBool()); break;
    }
  }

  const std::string line = vorla::choosers::rerunCommandLine(taken);
  std::vector<std::string> words = shellWords(line);
  if (words.empty() || words.front() != "vorlasdk") __builtin_trap();
  words.erase(words.begin());

  g_given = Given{};
  vorla::cli::CommandLine commandLine(vorla::cli::SummaryColors{});
  try {
    commandLine.Execute(words, vorla::cli::CommandEnv{});
  } catch (const vorla::ProcessExit&) {
    __builtin_trap();  // the parser refused the line
  }
  if (!g_given.answers || g_given.command != spec.name || !g_given.args.empty()) __builtin_trap();
  Answers& given = *g_given.answers;
  if (given.command() != taken.command()) __builtin_trap();
  for (const auto* list : {&taken.taken(), &taken.takenAtLogin()})
    for (const auto& answer : *list)
      if (given.takeGiven(answer.name) != answer.value) __builtin_trap();
  for (const auto& option : spec.answers)
    if (given.isGiven(option.name) && !given.everyGivenTaken(option.name)) __builtin_trap();
  return 0;
}
