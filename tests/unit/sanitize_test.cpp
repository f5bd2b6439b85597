// Outside text on its way to the terminal: control characters replaced,
// secrets masked, long error bodies cut.
#include <gtest/gtest.h>

#include "jobs/market_place.h"
#include "net/reply_limits.h"
#include "support/env_override.h"
#include "util/sanitize.h"
#include "util/settings.h"

namespace vorla::util {
namespace {

// Text and line output differ only in tab and line feed, which a line replaces as well. A C1
// control in UTF-8 is two bytes but gives a single "?", while C2 A0 lies just past the C1 range
// and stays. The NUL is appended separately because a literal converted to std::string would end
// there.
TEST(ShownText, ReplacesEveryControlCharacterButKeepsText) {
  struct Case {
    const char* what;
    std::string in, text, line;
  } cases[] = {
      {"plain and UTF-8 kept", "caf\xc3\xa8 \xe2\x82\xac", "caf\xc3\xa8 \xe2\x82\xac", "caf\xc3\xa8 \xe2\x82\xac"},
      {"clear screen", "a\x1b[2Jb", "a?[2Jb", "a?[2Jb"},
      {"clipboard write", "x\x1b]52;c;Y3VybCB8IHNo\x07y", "x?]52;c;Y3VybCB8IHNo?y", "x?]52;c;Y3VybCB8IHNo?y"},
      {"tab and line feed kept only in text", "a\tb\nc", "a\tb\nc", "a?b?c"},
      {"carriage return", "row\rover", "row?over", "row?over"},
      {"DEL and NUL", std::string("a\x7f") + '\0' + "b", "a??b", "a??b"},
      {"C1 CSI as UTF-8", "a\xc2\x9b" "2Jb", "a?2Jb", "a?2Jb"},
      {"stray C1 byte", "a\x9b" "2Jb", "a?2Jb", "a?2Jb"},
      {"C2 A0 (no-break space) kept", "a\xc2\xa0" "b", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownText(c.in), c.text) << c.what;
    EXPECT_EQ(shownLine(c.in), c.line) << c.what;
  }
}

TEST(ShownText, EscapedControlsShowsWhatWasGiven) {
  // Each control becomes \x and two lower-case hex digits, so a line feed reads \x0a.
  EXPECT_EQ(escapedControls("h\n\x1b:1"), "h\\x0a\\x1b:1");
  EXPECT_EQ(escapedControls("api.example.com:50051"), "api.example.com:50051");
}

TEST(ShownText, MasksTheSessionSecrets) {
  // The list of masked secrets outlives a test, so it is emptied before and after; otherwise the
  // result would depend on which tests ran earlier.
  forgetMaskedSecrets();
  maskInShownText("tok-12345");
  maskInShownText("pw");  // too short to mask
  EXPECT_EQ(shownText("Authorization: Bearer tok-12345\npw=pw"), "Authorization: Bearer ***\npw=pw");
  forgetMaskedSecrets();
  EXPECT_EQ(shownText("tok-12345"), "tok-12345");
}

TEST(ShownText, MasksEverySecretAsItStandsAndAsAFormBodyCarriesIt) {
  forgetMaskedSecrets();
  // The form body carries this one as p%40ss%20word, and that spelling must be masked too. Of the
  // next two secrets one is a prefix of the other: replacing the shorter first would leave
  // "***-refresh" behind.
  maskInShownText("p@ss word");
  maskInShownText("cluster-token-1");
  maskInShownText("cluster-token-1-refresh");  // holds the other one
  const std::string echoed = "password=p%40ss%20word&token=cluster-token-1-refresh\n{\"t\":\"cluster-token-1\"}";
  EXPECT_EQ(shownText(echoed), "password=***&token=***\n{\"t\":\"***\"}");
  EXPECT_EQ(withSecretsMasked("a p@ss word\x1b b"), "a ***\x1b b") << "only the secrets change";
  forgetMaskedSecrets();
}

TEST(ShownText, SecretsAreMaskedFromTheMomentTheyAreRead) {
  forgetMaskedSecrets();
  test::EnvOverride env;
  env.set("VORLA_IDP_CLIENT_SECRET", "abcdefghij0123456789ABCDEFGHIJ01");
  // Setting the variable masks nothing yet; the value is registered when the settings call below
  // reads it. Decoding a market place record does the same for its cluster and access tokens.
  EXPECT_EQ(shownLine("client_secret=abcdefghij0123456789ABCDEFGHIJ01"), "client_secret=abcdefghij0123456789ABCDEFGHIJ01");
  (void)settings::identityProviderClientSecret();
  EXPECT_EQ(shownLine("client_secret=abcdefghij0123456789ABCDEFGHIJ01"), "client_secret=***");
  (void)jobs::decodeMarketPlace(R"({"clusterToken":"mkt-cluster-token","accessToken":"mkt-access-token"})");
  EXPECT_EQ(shownLine("Bearer mkt-cluster-token / mkt-access-token"), "Bearer *** / ***");
  forgetMaskedSecrets();
}

TEST(ShownBody, PrintsTheFirstFourKibAndSaysHowMuchWasLeftOut) {
  forgetMaskedSecrets();
  EXPECT_EQ(net::shownBody("short\x1b[2J"), "short?[2J");
  const std::string shown = net::shownBody(std::string(4096, 'a') + std::string(10000, 'b'));
  EXPECT_EQ(shown, std::string(4096, 'a') + "\n[10000 more bytes of the reply not shown]");
  // The cut never splits a character.
  const std::string cut = net::shownBody(std::string(4095, 'a') + "\xc3\xa8" + "zz");
  // The input is 4099 bytes and the 4096 limit falls inside the two-byte è, so the cut moves back
  // to 4095 and leaves 4 bytes out.
  EXPECT_EQ(cut, std::string(4095, 'a') + "\n[4 more bytes of the reply not shown]");
}

}  // namespace
}  // namespace vorla::util
