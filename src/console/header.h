#pragma once
// The header box. The render function builds the text from the library's
// colour table as it is; Header blanks that table first, then prints. The
// session footer under it is the command layer's (cli/footer.h).
#include <string>

namespace vorla::console {

std::string renderHeader(const std::string& nome, const std::string& descr,
                         const std::string& qzToolVers);

void Header(const std::string& nome, const std::string& descr, const std::string& qzToolVers);

}  // namespace vorla::console
