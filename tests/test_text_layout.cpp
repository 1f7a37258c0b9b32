// Fitting text into rectangles (platform/render/text_layout.h), with a font whose every
// character is 0.5 sizes wide and whose lines are 1.25 sizes apart, so the expected sizes
// can be worked out by hand.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/render/text_layout.h"

namespace {

using Lines = std::vector<std::string>;

size_t characters(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

const qf::TextMeasure kFont{
    [](const std::string& line, int size) { return 0.5f * size * characters(line); },
    [](int size) { return 1.25f * size; }};

struct FitCase {
  const char* what;
  std::string text;
  float width, height;
  int size, minSize;
  bool wrap;
  int wantSize;
  Lines wantLines;
  bool wantShortened;
};

class Fitting : public testing::TestWithParam<FitCase> {};

TEST_P(Fitting, GivesTheLargestSizeThatFitsAndTheLinesAtIt) {
  const FitCase& c = GetParam();
  const qf::TextFit f = qf::fitText(c.text, c.width, c.height, c.size, c.minSize, c.wrap, kFont);
  EXPECT_EQ(f.pixelSize, c.wantSize);
  EXPECT_EQ(f.lines, c.wantLines);
  EXPECT_EQ(f.shortened, c.wantShortened);
  // Laid out in the storage of another text's layout (a label's next text), the same.
  qf::TextFit kept = qf::fitText("an earlier text\nof two lines", 40, 40, 10, 4, true, kFont);
  qf::fitTextInto(kept, c.text, c.width, c.height, c.size, c.minSize, c.wrap, kFont);
  EXPECT_EQ(kept.pixelSize, f.pixelSize);
  EXPECT_EQ(kept.lines, f.lines);
  EXPECT_EQ(kept.width, f.width);
  EXPECT_EQ(kept.height, f.height);
  EXPECT_EQ(kept.shortened, f.shortened);
  // Whatever happens, the block is no bigger than the box once the size is legible.
  if (f.pixelSize * 1.25f <= c.height) {
    EXPECT_LE(f.width, c.width + 0.5f);
    EXPECT_LE(f.height, c.height + 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fitting,
    testing::Values(
        FitCase{"fits as it is", "SHARE", 100, 40, 20, 10, false, 20, {"SHARE"}, false},
        // 18 characters at 0.5: 9 * size <= 90 needs size 10.
        FitCase{"shrinks to the width",
                "LEVEL 19 completed",
                90,
                40,
                30,
                8,
                false,
                10,
                {"LEVEL 19 completed"},
                false},
        // Two lines need 2.5 * size <= 30: size 12.
        FitCase{"shrinks to the height", "A\nB", 100, 30, 20, 4, false, 12, {"A", "B"}, false},
        // Two lines of 12 characters at most fit at 16 (96 <= 100, 40 <= 50), where one
        // line of 22 would need size 9.
        FitCase{"wraps rather than shrink much",
                "TRY AGAIN LATER PLEASE",
                100,
                50,
                20,
                8,
                true,
                16,
                {"TRY AGAIN", "LATER PLEASE"},
                false},
        // One line fits at 19 of 20: no wrapping for so little.
        FitCase{"keeps its lines when shrinking costs little",
                "HOLD AND DODGE",
                135,
                60,
                20,
                8,
                true,
                19,
                {"HOLD AND DODGE"},
                false},
        // Even lines: "AAA BBB" / "CCC DDD", not "AAA BBB CCC" / "DDD".
        FitCase{"wraps into even lines",
                "AAA BBB CCC DDD",
                60,
                60,
                10,
                10,
                true,
                10,
                {"AAA BBB", "CCC DDD"},
                false},
        FitCase{"keeps its own line breaks",
                "ONE\nTWO THREE",
                100,
                60,
                10,
                10,
                true,
                10,
                {"ONE", "TWO THREE"},
                false},
        // At the minimum 10, 5 characters a line: the word is broken.
        FitCase{"breaks a word too long for a line",
                "ABCDEFGHIJKL",
                25,
                40,
                10,
                10,
                true,
                10,
                {"ABCDE", "FGHIJ", "KL"},
                true},
        // Room for one line of 6 characters at 10: cut with dots.
        FitCase{"cuts a line short at the minimum",
                "ABCDEFGHIJ",
                30,
                20,
                10,
                10,
                false,
                10,
                {"ABC..."},
                true},
        // Room for two lines: the second says that more was left out.
        FitCase{"leaves out lines below the box",
                "AAAA BBBB CCCC DDDD",
                20,
                25,
                8,
                8,
                true,
                8,
                {"AAAA", "BB..."},
                true},
        FitCase{"nothing to set", "", 100, 40, 20, 10, false, 0, {}, false}),
    [](const testing::TestParamInfo<FitCase>& param) {
      std::string name;
      for (char c : std::string(param.param.what)) name += std::isalnum(c) ? c : '_';
      return name;
    });

TEST(Fitting, CutsBetweenCharactersNeverInsideOne) {
  // "é" is two bytes: a cut lands before or after it, never in the middle.
  const qf::TextFit f = qf::fitText("ééééééé", 15, 12, 10, 10, false, kFont);
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0], "...");
  const qf::TextFit g = qf::fitText("éééééééé", 25, 12, 10, 10, false, kFont);
  EXPECT_EQ(g.lines[0], "éé...");
}

TEST(Fitting, ASmallerMinimumThanTheSizeIsTakenAsTheSize) {
  const qf::TextFit f = qf::fitText("ABCDEFGHIJ", 30, 20, 10, 40, false, kFont);
  EXPECT_EQ(f.pixelSize, 10);
  EXPECT_TRUE(f.shortened);
}

}  // namespace
