/*
 * Takes an answer from those given by name while one is left, and from the console otherwise. Both
 * ways then meet at one point that records the answer, so the line that repeats the run can carry
 * it either way. A question is noted as asked before its prompt, and the end of the input is
 * checked before anything is recorded.
 */
#include "choosers/answered.h"

#include "console/confirm.h"
#include "console/io.h"
#include "console/named_row.h"
#include "console/process_exit.h"
#include "console/prompt.h"
#include "console/select_view.h"
#include "console/unanswered.h"

namespace vorla::choosers {

size_t answeredRow(const console::SelectList& list, Answers* answers, std::string_view name,
                   std::string_view noun, size_t firstNamed) {
  const std::optional<std::string> given = answers ? answers->takeGiven(name) : std::nullopt;
  size_t row = 0;
  if (given) {
    row = console::namedRowOrEnd(list, noun, *given, firstNamed);
    io::out() << console::chosenLine(list, row);
  } else {
    if (answers) answers->noteAsked();
    const std::optional<size_t> chosen = console::selectUnlessEnded(list);
    // This call must not return, since the next line reads chosen.
    if (!chosen) console::endUnanswered("No " + std::string(noun) + " was chosen", name);
    row = *chosen;
    // Rows before firstNamed are neither checked for a shared name nor recorded: with firstNamed
    // 1, picking row 0 adds nothing to the answers taken, while row 2 adds its shown text.
    if (answers && row >= firstNamed) {
      const std::string shared = console::sharedNameText(list, noun, list.rows[row].shown, firstNamed);
      if (!shared.empty()) answers->noteUnrepeatable(shared);
    }
  }
  if (answers && row >= firstNamed) answers->record(name, list.rows[row].shown);
  return row;
}

bool answeredConfirm(Answers* answers, std::string_view name, const std::string& question,
                     const std::string& unanswered) {
  const std::optional<std::string> given = answers ? answers->takeGiven(name) : std::nullopt;
  bool yes = false;
  if (given) {
    // The comparison is exact, so "Y" or "yes" given by name counts as no.
    yes = *given == kAnswerYes;
  } else {
    if (answers) answers->noteAsked();
    yes = console::askConfirm(question);
    // A bare bool cannot tell a no from the end of the input, so this check must follow the prompt
    // directly.
    console::endIfUnanswered(unanswered.empty() ? "\"" + question + "\" has no answer" : unanswered, name);
  }
  if (answers) answers->recordYesNo(name, yes);
  return yes;
}

std::string answeredText(Answers* answers, std::string_view name, const std::string& label) {
  std::optional<std::string> text = answers ? answers->takeGiven(name) : std::nullopt;
  // An empty string given by name is still an answer; only an absent one leads to the prompt.
  if (!text) {
    if (answers) answers->noteAsked();
    text = console::promptText(label);
    console::endIfUnanswered("\"" + label + "\" has no answer", name);
  }
  if (answers) answers->record(name, *text);
  return *text;
}

void answeredConfirmOrBye(Answers* answers, std::string_view name, const std::string& question,
                          const std::string& unanswered) {
  if (answeredConfirm(answers, name, question, unanswered)) return;
  io::out() << "\nBye\n\n";
  exitProcess(0);
}

}  // namespace vorla::choosers
