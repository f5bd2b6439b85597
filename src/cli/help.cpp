/*
 * Composes the help texts as strings and leaves printing to the caller. The root help puts the
 * banner before one section per command group, and the help of a single command shows its text,
 * usage, flags and answer options. Both draw on the command table and share one fixed list of
 * flags, so commands follow the table by themselves while a new persistent option has to be added
 * to that list by hand.
 */
#include "cli/help.h"

#include <algorithm>
#include <sstream>

#include "cli/builtin_commands.h"
#include "util/strings.h"

namespace vorla::cli {
namespace {

// Width of the name cell, its two-space indent included.
constexpr size_t kNameColumn = 23;

const char* const kFlagsListing =
    "  -c, --canary          canary mode on\n"
    "  -h, --help            help for the command\n"
    "  -j, --JobID string    JobID\n"
    "  -s, --secret string   Secret file\n"
    "  -t, --token string    Token\n"
    "  -v, --verbose         verbose output\n";

std::string nameCell(std::string_view name) {
  std::string cell = "  " + std::string(name);
  // The extra one guarantees a space before the summary: a 5-letter name fills 7 characters and is
  // widened to 23, while a 21-letter name fills all 23 and gets 24.
  cell.resize(std::max(cell.size() + 1, kNameColumn), ' ');
  return cell;
}

struct ListingRow {
  std::string name;
  std::string summary;
};

// The commands of one group by name; those without a group (empty id) include
// the parser's own help and completion.
std::vector<ListingRow> commandsOf(std::string_view group, const SummaryColors& colors) {
  std::vector<ListingRow> rows;
  for (const auto& spec : commandTable())
    if (spec.group == group) rows.push_back({std::string(spec.name), summaryOf(spec, colors)});
  // The built-in commands have no row in the table, so they are added here, before the sort, to
  // fall into their alphabetical place.
  if (group.empty())
    for (const auto& builtin : builtinCommands())
      rows.push_back({std::string(builtin.name), std::string(builtin.summary)});
  // Compares in lower case, so that capitals do not sort ahead of all small letters.
  std::sort(rows.begin(), rows.end(),
            [](const ListingRow& a, const ListingRow& b) { return util::lowerAscii(a.name) < util::lowerAscii(b.name); });
  return rows;
}

void listSection(std::ostringstream& out, std::string_view title, std::string_view group,
                 const SummaryColors& colors) {
  out << "\n" << title << "\n";
  for (const auto& row : commandsOf(group, colors)) out << nameCell(row.name) << row.summary << "\n";
}

// "--cluster string", "--container strings", "--yes", "--[no-]publish-design".
std::string answerCell(const AnswerOption& option) {
  const std::string name(option.name);
  switch (option.kind) {
    case AnswerKind::Value: return "--" + name + " string";
    case AnswerKind::Values: return "--" + name + " strings";
    case AnswerKind::Yes: return "--" + name;
    case AnswerKind::YesNo: return "--[no-]" + name;
  }
  // Reached only by a value outside the enumeration; every named kind has returned above.
  return "--" + name;
}

// The options that answer the command's questions; a question without its
// option is asked.
void listAnswers(std::ostringstream& out, const std::vector<AnswerOption>& answers) {
  // A first pass finds the widest cell so that the help texts line up. With "--cluster string"
  // (16) and "--yes" (5), both cells become 19 wide, the three extra characters being the gap.
  size_t width = 0;
  for (const auto& option : answers) width = std::max(width, answerCell(option).size());
  out << "\nAnswers (a question without its option is asked):\n";
  for (const auto& option : answers) {
    std::string cell = answerCell(option);
    cell.resize(width + 3, ' ');
    out << "      " << cell << option.help << "\n";
  }
}

}  // namespace

std::string bannerText() {
  // "vorlasdk" in letters six lines high, centred in the 68 inner columns.
  static const char* const kArt[6] = {
      "##  ##   ####   #####   ##       ####    #####  #####   ##  ##",
      "##  ##  ##  ##  ##  ##  ##      ##  ##  ##      ##  ##  ## ## ",
      "##  ##  ##  ##  ##  ##  ##      ##  ##   ####   ##  ##  ####  ",
      " ####   ##  ##  #####   ##      ######      ##  ##  ##  ####  ",
      " ####   ##  ##  ##  ##  ##      ##  ##      ##  ##  ##  ## ## ",
      "  ##     ####   ##  ##  ######  ##  ##  #####   #####   ##  ##"};
  const std::string border(70, '*');
  const std::string empty = "*" + std::string(68, ' ') + "*\n";
  std::string text = border + "\n" + empty;
  for (const char* line : kArt) {
    // Three spaces and the 62 characters of a letter row make 65; resize fills up to 68, which
    // leaves three on the right as well.
    std::string inner = "   " + std::string(line);
    inner.resize(68, ' ');
    text += "*" + inner + "*\n";
  }
  text += empty;
  // Spaced by hand to the 70 columns of the border, so new wording needs its spaces counted again.
  text += "*      You can easily get all you need to work on a microservice.    *\n";
  text += empty + border + "\n";
  return text;
}

std::string renderRootHelp(const SummaryColors& colors) {
  std::ostringstream out;
  out << bannerText() << "\nUsage:\n  vorlasdk [flags]\n  vorlasdk [command] [flags] [args]\n";
  // A row whose group is neither empty nor one of these ids would show up in no section.
  for (const auto& group : commandGroups()) listSection(out, group.title, group.id, colors);
  listSection(out, "Additional Commands", "", colors);
  out << "\nFlags:\n" << kFlagsListing << "      --version         print the client version\n"
      << "\nUse \"vorlasdk [command] --help\" for more information about a command.\n";
  return out.str();
}

std::string renderCommandHelp(const CommandSpec& spec, const SummaryColors& colors) {
  std::ostringstream out;
  // A long text replaces the summary entirely, it is not added to it.
  out << (spec.longText.empty() ? summaryOf(spec, colors) : std::string(spec.longText)) << "\n\nUsage:\n  vorlasdk "
      << spec.name << " [flags] [args]\n";
  if (!spec.alias.empty() && spec.alias != spec.name)
    out << "\nAliases:\n  " << spec.name << ", " << spec.alias << "\n";
  out << "\nFlags:\n" << kFlagsListing;
  if (!spec.answers.empty()) listAnswers(out, spec.answers);
  return out.str();
}

}  // namespace vorla::cli
