#pragma once
// The one table of the commands, read by the help listing, the parser
// set-up and the dispatcher alike.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "choosers/answers.h"
#include "session/client_version.h"
#include "session/login_res.h"

namespace vorla::cli {

// The values of the five persistent options.
struct Options {
  bool Verbose = false;
  bool Canary = false;
  std::string JobID;
  std::string Secret;
  std::string Token;
};

// What a command does before its implementation runs.
enum class Prologue {
  Always,       // headers and footer always
  TokenAware,   // headers and footer only without a token
  Workstation,  // like Always, with the workstation check before the login
  Review,       // the review box, workstation check, login; no footer
  None,         // no login at all (httpd, doctor)
};

struct Invocation {
  LoginRes session;
  Options options;
  std::vector<std::string> args;  // the positional arguments
  // The answers given by name; the questions record theirs here as they are
  // answered, so the implementation may change it.
  mutable choosers::Answers answers;
};

// How an answer is given on the command line.
enum class AnswerKind {
  Value,   // --name VALUE, once
  Values,  // --name VALUE, repeatable
  Yes,     // --name answers yes
  YesNo,   // --name answers yes, --no-name no
};

// An option that answers one of the command's questions.
struct AnswerOption {
  std::string_view name;  // without "--"
  AnswerKind kind;
  std::string_view help;  // says which shown field a value is matched against
};

using Implementation = void (*)(const Invocation&);

struct CommandGroup {
  std::string_view id;
  std::string_view title;
};

struct CommandSpec {
  std::string_view name;
  std::string_view alias;        // empty: none
  std::string_view group;        // empty: listed under the additional commands
  std::string_view shortName;    // shown in yellow in the summary; empty: plain summary
  std::string_view description;  // the summary text after the short name
  std::string_view longText;     // empty: none
  Prologue prologue;
  std::string_view title;        // title of both headers
  std::string_view headerDescr;  // description of both headers
  Implementation run;
  std::optional<int> exitStatus;  // after the implementation returns; none: it ends the process
  // The options that answer its questions, in asking order; the login's
  // tenant comes last with every command that logs in.
  std::vector<AnswerOption> answers;
};

const std::vector<CommandGroup>& commandGroups();
const std::vector<CommandSpec>& commandTable();
const CommandSpec* findCommand(std::string_view nameOrAlias);

// The colours of the summaries: the command layer's, taken at start-up before
// that table is blanked.
struct SummaryColors {
  std::string yellow;
  std::string reset;
};

// The row's summary: yellow + short name + reset + description; a row without
// a short name (httpd) has its plain description.
std::string summaryOf(const CommandSpec& spec, const SummaryColors& colors);

}  // namespace vorla::cli
