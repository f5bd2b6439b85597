#pragma once
// The integration environment's variables as the devops server writes them:
// a JSON object whose text values are kept as they are and whose other values
// as their JSON text.
#include <map>
#include <string>

namespace vorla::workstation {

// The variables of the object; none, with `problem` set to a text that names
// the variables, when the text is no JSON object.
std::map<std::string, std::string> variablesFromJson(const std::string& text, std::string& problem);

}  // namespace vorla::workstation
