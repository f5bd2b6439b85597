/*
 * Checks that the ASCII case mappings, for strings and for single characters, change letters only
 * and leave bytes from 80 up alone.
 */
#include <gtest/gtest.h>

#include "util/strings.h"

namespace {
using vorla::util::lowerAscii;
using vorla::util::upperAscii;

TEST(AsciiCase, MapsOnlyTheAsciiLetters) {
  struct Case {
    std::string text, lower, upper;
  };
  // The signs @ [ ` { border the letter ranges, so a bound off by one shows.
  const Case cases[] = {
      {"", "", ""},
      {"Alpha-QA-KeepUp", "alpha-qa-keepup", "ALPHA-QA-KEEPUP"},
      {"az AZ @[`{ 09", "az az @[`{ 09", "AZ AZ @[`{ 09"},
      {"Città\xC3\x80\xFF", "citt\xC3\xA0\xC3\x80\xFF", "CITT\xC3\xA0\xC3\x80\xFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lowerAscii(c.text), c.lower) << c.text;
    EXPECT_EQ(upperAscii(c.text), c.upper) << c.text;
  }
  EXPECT_EQ(lowerAscii('Q'), 'q');
  EXPECT_EQ(upperAscii('q'), 'Q');
}

}  // namespace
