/*
 * Checks that cleanLogin strips each '@' and '.' and accepts empty text.
 */
#include <gtest/gtest.h>

#include "session/login_res.h"

TEST(CleanLogin, RemovesEveryAtAndFullStop) {
  EXPECT_EQ(vorla::cleanLogin("mario.rossi@vorla"), "mariorossivorla");
  EXPECT_EQ(vorla::cleanLogin("a.b.c@d.e"), "abcde");
  EXPECT_EQ(vorla::cleanLogin(""), "");
}
