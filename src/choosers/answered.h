#pragma once
// A question that first looks for its answer among those given by name, and
// is put to the user only when none is given.
#include <cstddef>
#include <string>
#include <string_view>

#include "choosers/answers.h"
#include "console/select_list.h"

namespace vorla::choosers {

// Every question here that is asked and meets the end of the input before an
// answer ends the process with status 1 and a line naming the option that
// answers it ("No cluster was chosen: give --cluster to go on").

// The row whose shown field is exactly the answer given under name; without
// one, the row the user picks. A given answer that matches no row prints
// "No <noun> named '<value>'. Available: <shown names>" and ends the process
// with status 1, and so does one that several rows show. Rows before
// firstNamed (a stop row) are never matched. answers may be null: the list is
// asked. The shown field is recorded; a picked row whose name another row
// shows too makes the run one that cannot be repeated by name.
size_t answeredRow(const console::SelectList& list, Answers* answers, std::string_view name,
                   std::string_view noun, size_t firstNamed = 0);

// A yes/no question answered by the option name ("--no-<name>" answers no
// where it exists); asked without one. True only for "y". unanswered says
// what stops the run when no one can answer ("The environment is locked");
// by default "\"<question>\" has no answer".
bool answeredConfirm(Answers* answers, std::string_view name, const std::string& question,
                     const std::string& unanswered = "");

// A free-text question: the answer given under name as it stands, or the one
// typed at the prompt. The answer is recorded.
std::string answeredText(Answers* answers, std::string_view name, const std::string& label);

// Like answeredConfirm; any answer but yes prints "", "Bye", "" and ends the
// process with status 0.
void answeredConfirmOrBye(Answers* answers, std::string_view name, const std::string& question,
                          const std::string& unanswered = "");

}  // namespace vorla::choosers
