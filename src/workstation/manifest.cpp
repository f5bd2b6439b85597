/*
 * Renders the development-container manifest and the editor settings as text, without reading or
 * writing files. renderManifest puts the YAML together line by line in a fixed order and gets the
 * command from commandLine and the ports from forwardLines. Values taken from the input go through
 * yamlScalar, so that their characters cannot change the structure of the document.
 */
#include "workstation/manifest.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "util/strings.h"
#include "util/yaml_scalar.h"
#include "workstation/yaml_text.h"

namespace vorla::workstation {
namespace {

using util::yamlScalar;

// Inside the double quotes of `sh -c "..."` the tool's command splitter gives
// these characters a meaning of their own.
std::string escapedForDoubleQuotes(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '"' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out;
}

// A PHP or GO pod with another Dockerfile, or a pod of another Tipo, falls through to a plain
// bash.
std::string technologyCommand(const Pod& pod) {
  if (pod.Tipo == "TYPESCRIPT")
    return "sh -c \"npm install && npm install @angular/cli@8.3.24 && chmod 777 "
           "node_modules/@angular/cli/bin/ng && sh\"";
  if (pod.Tipo == "PHP" && pod.Dockerfile == "symfony-nginx-php")
    return "bash -c \"chown -R www-data /var/www/html && /etc/init.d/nginx start && "
           "/usr/local/sbin/php-fpm -D && bash\"";
  if (pod.Tipo == "PHP" && pod.Dockerfile == "symfony-apache-php")
    return "bash -c \"mkdir -p /var/www/html/var/cache/DEV && chmod 777 /var/www/html/var -R && "
           "apache2ctl start && bash\"";
  if (pod.Tipo == "GO" && pod.Dockerfile == "go-dev-keepalive") return "bash -c \"PORT=8080 buffalo dev\"";
  if (pod.Tipo == "GO" && pod.Dockerfile == "go-dev") return "bash -c \"buffalo dev\"";
  return "bash";
}

}  // namespace

// A post script replaces the technology's command. Its path is protected three times, from the
// inside out: shellWord for the inner shell, the escapes for the double quotes, and yamlScalar for
// the YAML line. The order must stay, since each step covers the result of the one before.
std::string commandLine(const Pod& pod, bool hasPostScript) {
  if (!hasPostScript) return "    command: " + technologyCommand(pod);
  const std::string script = shellWord(pod.Workdir) + "/post-okteto.sh";
  const std::string inner = "chmod 777 " + script + " && " + script;
  return "    command: " + yamlScalar("sh -c \"" + escapedForDoubleQuotes(inner) + "\"");
}

std::string forwardLines(const Pod& pod) {
  std::vector<std::string> ports;
  for (const auto& s : pod.Services) ports.push_back(s.Port);
  // As text "8080" is greater than "80" and "80" greater than "443", so these three ports give
  // 30001:8080, 30002:80 and 30004:443.
  std::sort(ports.begin(), ports.end(), std::greater<>());
  std::string out;
  for (size_t k = 0; k < ports.size(); ++k)
    out += "    - " + yamlScalar(std::to_string(30001 + k * (k + 1) / 2) + ":" + ports[k]) + "\n";
  return out;
}

std::string renderManifest(const ManifestInput& in) {
  const Pod& pod = in.pod;
  std::string out = "dev:\n";
  out += "  " + yamlScalar(in.userLogin + "-" + pod.Docker) + ":\n";
  out += "    autocreate: true\n";
  out += "    image: " +
         yamlScalar(in.registryHost + "/" + in.registryProject + "/" + pod.Docker + "@" + pod.Build.Sha) + "\n";
  out += "    environment:\n";
  out += "      - PROFILE=dev\n";
  out += "      - APP_ENV=dev\n";
  for (const auto& [name, value] : in.variables) out += "      - " + yamlScalar(name + "=" + value) + "\n";
  out += commandLine(pod, in.hasPostScript) + "\n";
  out += "    workdir: " + yamlScalar(pod.Workdir) + "\n";
  out += "    sync:\n";
  out += "      - " + yamlScalar("./src/:" + pod.Workdir) + "\n";
  out += "    persistentVolume:\n";
  out += "      enabled: false\n";
  out += "    forward:\n";
  out += forwardLines(pod);
  // Port 4200 is the default of Angular's development server and is forwarded besides the listed
  // ports.
  if (pod.Tipo == "TYPESCRIPT") out += "    - 4200:4200\n";
  return out;
}

std::string renderEditorSettings(const std::string& docker) {
  const std::string title =
      util::upperAscii(docker) + "${separator}${dirty}${activeEditorShort}${separator}${rootName}${separator}${appName}";
  // dump adds the quotes and escapes; with replace, invalid UTF-8 in the name becomes a
  // replacement character instead of an exception.
  return "{\"window.title\": " + nlohmann::json(title).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
}

}  // namespace vorla::workstation
