// The JSON inside devops replies: the QA tag's containers, a build's detail
// and the integration environment's variables. Never a throw; a refused text
// always says why; a variable that is no text is written as JSON that reads
// back; a build detail shows its containers or says why it shows none.
#include <cstdint>
#include <string>

#include "jobs/build_detail.h"
#include "jobs/qa_build.h"
#include "util/json_reader.h"
#include "workstation/variables_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const auto containers = vorla::jobs::parseDeployDetails(text, problem);
  if (!containers && problem.empty()) __builtin_trap();
  if (containers) (void)vorla::jobs::buildDetailsTable(*containers);

  std::string detailProblem;
  const std::string detail = vorla::jobs::buildDetailText(text, detailProblem);
  if (!detail.empty() && detail.rfind("\nDocker: ", 0) != 0) __builtin_trap();
  if (!text.empty() && detail.empty() && detailProblem.empty()) {
    // Nothing shown and nothing wrong: an empty list of containers.
    std::string ignored;
    const auto doc = vorla::util::parseJson(text, ignored);
    if (!doc || !doc->is_array() || !doc->empty()) __builtin_trap();
  }

  std::string why;
  const auto variables = vorla::workstation::variablesFromJson(text, why);
  std::string error;
  const auto doc = vorla::util::parseJson(text, error);
  if (!doc || !doc->is_object()) {
    if (why.empty() || !variables.empty()) __builtin_trap();
    return 0;
  }
  for (const auto& [name, value] : variables) {
    const auto& original = (*doc)[name];
    if (original.is_string()) {
      if (value != original.get<std::string>()) __builtin_trap();
    } else if (!vorla::util::parseJson(value, error)) {
      __builtin_trap();
    }
  }
  return 0;
}
