/*
 * Checks the YAML development manifest built from a pod, its registry data and its variables,
 * together with the command line, port forwards, editor settings and shell quoting that go with
 * it. Some tests compare the exact text, so spacing and order count. Others load the text with
 * yaml-cpp and compare the values read back, which shows that the quoting changes the spelling and
 * not the meaning. Most inputs come from one helper that fills a pod with fixed values.
 */
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "util/yaml_scalar.h"
#include "workstation/manifest.h"
#include "workstation/yaml_text.h"

namespace vorla::workstation {
namespace {

using util::yamlScalar;

// The fixed Docker name, workdir and digest reappear in the expected texts, so changing them here
// breaks those. Each port becomes its own service, in the order given.
Pod podOf(std::string tipo, std::string dockerfile, std::vector<std::string> ports = {}) {
  Pod pod;
  pod.Docker = "dksettingsapi";
  pod.Tipo = std::move(tipo);
  pod.Dockerfile = std::move(dockerfile);
  pod.Workdir = "/app";
  pod.Build.Sha = "sha256:abc";
  for (auto& p : ports) pod.Services.push_back({"http", p, {}});
  return pod;
}

TEST(Manifest, WholeFileForAComponentWithServicesAndVariables) {
  // The ports are forwarded from the highest down, and the local number grows by one more each
  // time: 30001, 30002, 30004. The variables come out sorted by name after the two fixed ones, so
  // DB_HOST precedes LOG_LEVEL. The last member asks for the post script command.
  ManifestInput in{"mariorossivorlatest", "eu.gcr.io", "core-proj", podOf("JAVA", "spring", {"80", "8080", "9000"}),
                   {{"LOG_LEVEL", "debug"}, {"DB_HOST", "db"}}, false};
  EXPECT_EQ(renderManifest(in),
            "dev:\n"
            "  mariorossivorlatest-dksettingsapi:\n"
            "    autocreate: true\n"
            "    image: eu.gcr.io/core-proj/dksettingsapi@sha256:abc\n"
            "    environment:\n"
            "      - PROFILE=dev\n"
            "      - APP_ENV=dev\n"
            "      - DB_HOST=db\n"
            "      - LOG_LEVEL=debug\n"
            "    command: bash\n"
            "    workdir: /app\n"
            "    sync:\n"
            "      - ./src/:/app\n"
            "    persistentVolume:\n"
            "      enabled: false\n"
            "    forward:\n"
            "    - 30001:9000\n"
            "    - 30002:8080\n"
            "    - 30004:80\n");
}

TEST(Manifest, CommandLinePerTechnologyAndRecipe) {
  struct Case {
    std::string tipo, dockerfile, line;
  } cases[] = {
      {"TYPESCRIPT", "any",
       "    command: sh -c \"npm install && npm install @angular/cli@8.3.24 && chmod 777 "
       "node_modules/@angular/cli/bin/ng && sh\""},
      {"PHP", "symfony-nginx-php",
       "    command: bash -c \"chown -R www-data /var/www/html && /etc/init.d/nginx start && "
       "/usr/local/sbin/php-fpm -D && bash\""},
      {"PHP", "symfony-apache-php",
       "    command: bash -c \"mkdir -p /var/www/html/var/cache/DEV && chmod 777 /var/www/html/var -R && "
       "apache2ctl start && bash\""},
      {"PHP", "laravel", "    command: bash"},
      {"GO", "go-dev-keepalive", "    command: bash -c \"PORT=8080 buffalo dev\""},
      {"GO", "go-dev", "    command: bash -c \"buffalo dev\""},
      {"GO", "other", "    command: bash"},
      {"go", "go-dev", "    command: bash"},
  };
  // Technology and recipe are matched exactly: lower-case "go" and the unlisted recipe "other"
  // both fall back to plain bash. TYPESCRIPT gets its command even with the recipe "any".
  for (const auto& c : cases) EXPECT_EQ(commandLine(podOf(c.tipo, c.dockerfile), false), c.line) << c.tipo;
}

TEST(Manifest, PostScriptWinsOverTechnologyAndQuotesAnOddWorkdir) {
  EXPECT_EQ(commandLine(podOf("TYPESCRIPT", ""), true),
            "    command: sh -c \"chmod 777 /app/post-okteto.sh && /app/post-okteto.sh\"");
  Pod odd = podOf("GO", "go-dev");
  odd.Workdir = "/my app;rm -rf ~";
  // Only the directory is put in single quotes. The shell joins it with the unquoted
  // /post-okteto.sh into one word, so the space and the semicolon do not split the command.
  EXPECT_EQ(commandLine(odd, true),
            "    command: sh -c \"chmod 777 '/my app;rm -rf ~'/post-okteto.sh && '/my app;rm -rf ~'/post-okteto.sh\"");
}

TEST(Manifest, ForwardLinesAndTypescriptExtra) {
  EXPECT_EQ(forwardLines(podOf("JAVA", "", {})), "");
  // A port below 60 would make a base-60 number of the line for a YAML 1.1 reader: it is quoted.
  EXPECT_EQ(forwardLines(podOf("JAVA", "", {"443", "8080", "9000", "1", "2"})),
            "    - 30001:9000\n    - 30002:8080\n    - 30004:443\n    - \"30007:2\"\n    - \"30011:1\"\n");
  // With no services of its own, a TYPESCRIPT pod still gets a forward section, holding just port
  // 4200.
  ManifestInput ts{"u", "h", "p", podOf("TYPESCRIPT", "", {}), {}, false};
  const std::string text = renderManifest(ts);
  EXPECT_NE(text.find("    forward:\n    - 4200:4200\n"), std::string::npos);
  // The extra line is 16 characters long with its line end, so this also shows that nothing
  // follows it.
  EXPECT_EQ(text.substr(text.size() - 16), "    - 4200:4200\n");
}

TEST(Manifest, NoIntegrationVariablesGivesOnlyTheTwoProfiles) {
  ManifestInput in{"u", "h", "p", podOf("JAVA", ""), {}, false};
  // The command line directly after APP_ENV proves that no empty list entry is left between them.
  EXPECT_NE(renderManifest(in).find("      - APP_ENV=dev\n    command: bash\n"), std::string::npos);
}

TEST(Manifest, VariablesThatWouldBreakYamlReadBackAsTheSameValues) {
  const std::map<std::string, std::string> variables{
      {"PLAIN", "value-1"},      {"JSON_NUM", "42"},           {"MULTI", "line1\nline2"},
      {"COLON", "a: b"},          {"HASH", "x #not a comment"}, {"QUOTE", "\"quoted\""},
      {"BACKSLASH", "c:\\dir\\"}, {"TRAIL", "ends: "},          {"CTRL", std::string("a\x01z")},
      {"-DASH", "lead"}};
  ManifestInput in{"u", "h", "p", podOf("JAVA", "", {"80"}), variables, false};
  const std::string text = renderManifest(in);
  // Harmless values must stay unquoted in the text; the loop further down could not tell, since it
  // sees parsed values.
  EXPECT_NE(text.find("      - PLAIN=value-1\n"), std::string::npos);
  EXPECT_NE(text.find("      - JSON_NUM=42\n"), std::string::npos);
  const YAML::Node doc = YAML::Load(text);
  const YAML::Node env = doc["dev"]["u-dksettingsapi"]["environment"];
  ASSERT_TRUE(env.IsSequence());
  std::map<std::string, std::string> back;
  for (const auto& item : env) {
    const std::string s = item.as<std::string>();
    // Splits at the first equals sign, so one inside a value would stay in the value.
    back[s.substr(0, s.find('='))] = s.substr(s.find('=') + 1);
  }
  for (const auto& [name, value] : variables) EXPECT_EQ(back[name], value) << name;
  // Read as text, because the entry must survive as 30001:80 and not turn into a number.
  EXPECT_EQ(doc["dev"]["u-dksettingsapi"]["forward"][0].as<std::string>(), "30001:80");
}

TEST(Manifest, OddWorkdirStillParsesAsTheSamePath) {
  Pod pod = podOf("JAVA", "");
  // In an unquoted YAML scalar, a colon with a space starts a mapping and a space with # starts a
  // comment. The path has both.
  pod.Workdir = "/srv/a: b #c";
  const YAML::Node dev = YAML::Load(renderManifest({"u", "h", "p", pod, {}, true}))["dev"]["u-dksettingsapi"];
  EXPECT_EQ(dev["workdir"].as<std::string>(), pod.Workdir);
  EXPECT_EQ(dev["sync"][0].as<std::string>(), "./src/:" + pod.Workdir);
  // Two layers of quoting meet here: after YAML takes its own away, the shell's single quotes
  // around the directory must still be there.
  EXPECT_EQ(dev["command"].as<std::string>(),
            "sh -c \"chmod 777 '/srv/a: b #c'/post-okteto.sh && '/srv/a: b #c'/post-okteto.sh\"");
}

TEST(Manifest, ScalarsThatYamlReadsAsNullAreQuoted) {
  // YAML reads these five spellings as null when they stand unquoted. Each goes through yamlScalar
  // alone and then through a whole manifest as the workdir.
  for (const std::string text : {"~", "null", "Null", "NULL", ""}) {
    EXPECT_EQ(YAML::Load("v: " + yamlScalar(text))["v"].as<std::string>(), text) << text;
    Pod pod = podOf("JAVA", "");
    pod.Workdir = text;
    EXPECT_EQ(YAML::Load(renderManifest({"u", "h", "p", pod, {}, false}))["dev"]["u-dksettingsapi"]["workdir"]
                  .as<std::string>(),
              text);
  }
  // Only the whole word counts, so a longer word that starts with null needs no quotes.
  EXPECT_EQ(yamlScalar("nullable"), "nullable");
}

TEST(Manifest, EditorSettingsLine) {
  // The title is upper-cased and its quote escaped for JSON, while the ${...} placeholders are
  // left for the editor to fill in.
  EXPECT_EQ(renderEditorSettings("dkSettings\"Api"),
            "{\"window.title\": \"DKSETTINGS\\\"API${separator}${dirty}${activeEditorShort}${separator}"
            "${rootName}${separator}${appName}\"}");
}

TEST(Manifest, ShellWordQuotesAllButPlainPaths) {
  EXPECT_EQ(shellWord("/usr/src/app-1.2_x"), "/usr/src/app-1.2_x");
  // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
  // added and the quoting opened again.
  EXPECT_EQ(shellWord("/it's"), "'/it'\\''s'");
  // An empty word needs quotes, or the shell would drop the argument.
  EXPECT_EQ(shellWord(""), "''");
}

}  // namespace
}  // namespace vorla::workstation
