#include "choosers/answered.h"

#include "console/confirm.h"
#include "console/io.h"
#include "console/named_row.h"
#include "console/process_exit.h"
#include "console/prompt.h"
#include "console/select_view.h"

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
    row = console::selectFromList(list);
  }
  if (answers && row >= firstNamed) answers->record(name, list.rows[row].shown);
  return row;
}

bool answeredConfirm(Answers* answers, std::string_view name, const std::string& question) {
  const std::optional<std::string> given = answers ? answers->takeGiven(name) : std::nullopt;
  bool yes = false;
  if (given) {
    yes = *given == kAnswerYes;
  } else {
    if (answers) answers->noteAsked();
    yes = console::askConfirm(question);
  }
  if (answers) answers->recordYesNo(name, yes);
  return yes;
}

std::string answeredText(Answers* answers, std::string_view name, const std::string& label) {
  std::optional<std::string> text = answers ? answers->takeGiven(name) : std::nullopt;
  if (!text) {
    if (answers) answers->noteAsked();
    text = console::promptText(label);
  }
  if (answers) answers->record(name, *text);
  return *text;
}

void answeredConfirmOrBye(Answers* answers, std::string_view name, const std::string& question) {
  if (answeredConfirm(answers, name, question)) return;
  io::out() << "\nBye\n\n";
  exitProcess(0);
}

}  // namespace vorla::choosers
