/*
 * Checks the encoder and decoder against fixed pairs, then the exact error text for malformed
 * input, then a line break at the end.
 */
#include <gtest/gtest.h>

#include "util/base64.h"

namespace {
using vorla::util::base64Decode;
using vorla::util::base64Encode;

struct Case {
  std::string plain;
  std::string encoded;
};

TEST(Base64, EncodesAndDecodesWithPadding) {
  // Plain lengths 0 to 4 meet each padding form: two signs, one and none. The last pair has bytes
  // above 0x7f and yields the digit /.
  const Case cases[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
                        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"mario.rossi@vorla", "bWFyaW8ucm9zc2lAdm9ybGE="},
                        {"\xff\xfe?>", "//4/Pg=="}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64Encode(c.plain), c.encoded);
    EXPECT_EQ(base64Decode(c.encoded), c.plain);
  }
}

TEST(Base64, RejectsWhatIsNotBase64AndNamesTheByte) {
  // A stray byte is named by its index, 4 for the exclamation mark. The incomplete group Zm9 is
  // reported at its start, 0, and data after padding at the first padding sign, 2.
  const std::pair<std::string, std::string> bad[] = {
      {"Zm9v!", "illegal base64 data at input byte 4"},
      {"Zm9", "illegal base64 data at input byte 0"},
      {"Z=9v", "illegal base64 data at input byte 1"},
      {"Zm=v", "illegal base64 data at input byte 2"},
      {"Zg==Zm9v", "illegal base64 data at input byte 2"},
      {"-_8=", "illegal base64 data at input byte 0"}};  // URL alphabet is not standard
  for (const auto& [text, message] : bad) {
    std::string error;
    EXPECT_FALSE(base64Decode(text, &error)) << text;
    EXPECT_EQ(error, message) << text;
  }
}

TEST(Base64, ToleratesATrailingLineBreak) {
  EXPECT_EQ(base64Decode("Zm9v\n"), "foo");
  EXPECT_EQ(base64Decode("Zm9v\r\n"), "foo");
}

}  // namespace
