// Texts written into YAML (the manifest and the kubeconfig) read back as the
// same string: yaml-cpp reads the text, and whatever a YAML 1.1 or 1.2 reader
// would take for another type is written quoted, never plain.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "session/cluster_credentials.h"
#include "util/yaml_scalar.h"
#include "workstation/manifest.h"

namespace vorla {
namespace {

// yaml-cpp tags a plain scalar "?" and a quoted one "!".
bool plain(const YAML::Node& node) { return node.Tag() == "?"; }

TEST(YamlScalar, EveryValueReadsBackAsWrittenInTheManifestAndTheKubeconfig) {
  struct Case {
    std::string value;
    bool staysPlain;
  } cases[] = {
      {"true", false},        {"yes", false},         {"on", false},          {"Off", false},
      {"y", false},           {"8080", false},        {"0755", false},        {"0x1F", false},
      {"0o17", false},        {"0b101", false},       {"-12", false},         {"1_000", false},
      {"1:20", false},        {"30001:20", false},    {"1e3", false},         {"3.14", false},
      {".5", false},          {"-.inf", false},       {".NaN", false},        {"2024-01-02", false},
      {"~", false},           {"null", false},        {"", false},            {"<<", false},
      {"=", false},           {"ab\r", false},        {"\r", false},          {"a\nb", false},
      {"tab\tin", false},     {"x\x1b]0;t\x07", false}, {"del\x7f", false},
      {"nel\xc2\x85x", false},   // U+0085
      {"ls\xe2\x80\xa8x", false},  // U+2028
      {"ps\xe2\x80\xa9x", false},  // U+2029
      {"bom\xef\xbb\xbfx", false},
      {"yka\xef\xbf\xbfk29o", false},  // U+FFFF, which yaml-cpp's writer turns into U+FFFD
      {"nc\xef\xbf\xbe", false},       // U+FFFE
      {"a: b", false},        {"a #b", false},        {"end:", false},        {" lead", false},
      {"trail ", false},      {"-x", false},          {"&anchor", false},     {"*alias", false},
      {"!tag", false},        {"'q", false},          {"\"q", false},         {"% d", false},
      {"@at", false},         {"`bt", false},         {"[a]", false},         {"{a}", false},
      // leading zeros that no octal reading takes: a YAML 1.2 reader still reads an integer
      {"09", false},          {"0964", false},        {"0123456789", false},  {"+019", false},
      {"-08", false},         {"00", false},
      {"back\\slash\"quote", true},
      {"dkapi", true},        {"30001:8080", true},   {"PROFILE=dev", true},  {"a:b", true},
      {"caf\xc3\xa8", true},  {"nullable", true},     {"yesterday", true},    {"12ab", true},
      {"https://127.0.0.1:6443", true}, {"C:/x#y", true},
      {std::string(20000, '7'), false},  // an integer too long to check is quoted all the same
      {"LS0t" + std::string(2008, 'A'), true},  // a certificate authority in base64
  };
  for (const auto& c : cases) {
    const std::string name = testing::PrintToString(c.value);
    const std::string scalar = util::yamlScalar(c.value);
    EXPECT_EQ(util::yamlPlainReadsBack(c.value), c.staysPlain) << name;
    const YAML::Node written = YAML::Load("v: " + scalar + "\n")["v"];
    EXPECT_EQ(written.as<std::string>(), c.value) << name << " written as " << scalar;
    EXPECT_TRUE(c.staysPlain || !plain(written)) << name << " written as " << scalar;

    workstation::ManifestInput manifest{"u", "registry", "project", {}, {{"NAME", c.value}}, false};
    manifest.pod.Docker = "dk";
    manifest.pod.Workdir = c.value;
    const YAML::Node dev = YAML::Load(workstation::renderManifest(manifest))["dev"]["u-dk"];
    EXPECT_EQ(dev["workdir"].as<std::string>(), c.value) << name;
    EXPECT_EQ(plain(dev["workdir"]), c.staysPlain) << name << " the manifest keeps ordinary values plain";
    EXPECT_EQ(dev["environment"][2].as<std::string>(), "NAME=" + c.value) << name;
    EXPECT_TRUE(c.staysPlain || !plain(dev["workdir"])) << name;

    const YAML::Node kubeconfig = YAML::Load(session::kubeconfigText(c.value, c.value, c.value, c.value));
    const YAML::Node token = kubeconfig["users"][0]["user"]["token"];
    EXPECT_EQ(token.as<std::string>(), c.value) << name;
    EXPECT_EQ(kubeconfig["contexts"][0]["context"]["namespace"].as<std::string>(), "dev-" + c.value) << name;
    EXPECT_EQ(kubeconfig["clusters"][0]["cluster"]["server"].as<std::string>(), c.value) << name;
    EXPECT_TRUE(c.staysPlain || !plain(token)) << name;
  }
}

TEST(YamlScalar, OrdinaryKubeconfigValuesStayPlain) {
  const std::string text = session::kubeconfigText("ya29.token-value", "keepup", "https://10.0.0.1", "Q0EtUEVN");
  EXPECT_NE(text.find("    token: ya29.token-value\n"), std::string::npos) << text;
  EXPECT_NE(text.find("namespace: dev-keepup\n"), std::string::npos) << text;
  EXPECT_NE(text.find("server: https://10.0.0.1\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace vorla
