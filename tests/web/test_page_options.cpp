// The options a page's address may set: each value checked by its option's rule, the
// rest refused one by one, and a crafted value never becomes another option.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "apps/web/page_options.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(PageOptions, TheAddressSetsOnlyThePagesOptionsWithValuesThatFit) {
  host::Options o;
  // The flag carries an empty string as its value, because a pair needs both halves even when the
  // option takes none.
  const auto refused = web::applyPageOptions(
      {{"level", "3"}, {"ads", "nofill"}, {"invulnerable", ""}, {"ad-latency", "2.5"}}, o);
  EXPECT_TRUE(refused.empty());
  EXPECT_EQ(o.level, 3);
  EXPECT_FALSE(o.adsFill);
  EXPECT_TRUE(o.invulnerable);
  EXPECT_DOUBLE_EQ(o.adLatency, 2.5);
}

TEST(PageOptions, WhatDoesNotFitIsRefusedOneMessageEach) {
  struct Case {
    Pairs pairs;
    // Matched as a substring, so a case may give only the telling part of the message.
    std::string message;
  };
  // 2147483648 is one more than a signed 32-bit integer can hold, and 1e9 is refused as a seed
  // although its value is whole. Control characters show up as '?' in the expected text.
  const Case cases[] = {
      {{{"level", "3\n--assets\n/nowhere"}}, "the page's option 'level' needs a level number"},
      {{{"level", "2147483648"}}, "'level' needs a level number"},
      {{{"assets", "/nowhere"}}, "the page takes no option 'assets'"},
      {{{"settings", "/etc/passwd"}}, "the page takes no option 'settings'"},
      {{{"network", "none"}}, "the page takes no option 'network'"},
      {{{"invulnerable", "yes"}}, "'invulnerable' takes no value"},
      {{{"ad-latency", "-1"}}, "'ad-latency' needs seconds"},
      {{{"seed", "1e9"}}, "'seed' needs a whole number"},
      // "?level=1%00": the NUL would end the number early.
      {{{"level", std::string("1\0", 2)}},
       "the page's option 'level' needs a level number, not '1?' (it holds a control character)"},
      {{{"ads", "fill\x01"}},
       "'ads' needs fill or nofill, not 'fill?' (it holds a control character)"},
      {{{"level\x7f", "1"}}, "the page takes no option 'level?'"},
  };
  for (const Case& c : cases) {
    // Fresh options for every case, so a value set by one cannot hide in the next.
    host::Options o;
    const auto refused = web::applyPageOptions(c.pairs, o);
    // Stops the test here if the list is empty, since the lines below read refused[0].
    ASSERT_EQ(refused.size(), 1u) << c.message;
    EXPECT_NE(refused[0].find(c.message), std::string::npos) << refused[0];
    EXPECT_EQ(refused[0].find('\n'), std::string::npos) << "one line: " << refused[0];
    EXPECT_FALSE(o.level.has_value());
    // Would fail on the first case if its value were split at the newlines and its second line
    // read as an option.
    EXPECT_TRUE(o.assetsDir.empty());
  }
}

TEST(PageOptions, ThePairsComeAsAJsonListOrNotAtAll) {
  Pairs pairs;
  EXPECT_TRUE(web::readPagePairs(R"([["level","3"],["invulnerable",""]])", pairs));
  EXPECT_EQ(pairs, (Pairs{{"level", "3"}, {"invulnerable", ""}}));
  // In turn: not JSON, a number where a string belongs, an object instead of a list, and a pair
  // with one element.
  for (const char* bad : {"--level\n3", "[[\"level\",3]]", "{\"level\":\"3\"}", "[[\"a\"]]"}) {
    Pairs none;
    EXPECT_FALSE(web::readPagePairs(bad, none)) << bad;
  }
}

}  // namespace
