#pragma once
// Fitting a text into a rectangle, the same way for every backend: at its size when it
// fits, else smaller, down to a legible minimum. A multi-line text wraps at spaces (and
// inside a word too long for a line); lines that still do not fit at the minimum are cut
// short with "...", so that nothing is drawn beyond the rectangle. Sizes are whole output
// pixels; the backend measures (Painter::textWidth and lineHeight).
#include <functional>
#include <string>
#include <vector>

namespace qf {

struct TextMeasure {
  // How wide one line (no '\n') is at a pixel size.
  std::function<float(const std::string& line, int pixelSize)> width;
  // From one line's top to the next one's: also the height of a single line.
  std::function<float(int pixelSize)> lineHeight;
};

struct TextFit {
  int pixelSize = 0;
  std::vector<std::string> lines;
  float width = 0, height = 0;  // of the block of lines at that size
  bool shortened = false;       // cut short at the minimum size
  // The lines with '\n' between them, as painters take them.
  std::string joined() const;
  // The same into `out`, keeping its storage.
  void joinInto(std::string& out) const;
};

// The largest size from `size` down to `minSize` at which the text fits `boxWidth` x
// `boxHeight`; '\n' in the text always starts a new line. `wrap`: long lines break at
// spaces to fit the width.
TextFit fitText(const std::string& text, float boxWidth, float boxHeight, int size, int minSize,
                bool wrap, const TextMeasure& measure);

// The same into `out`, keeping its storage: a text of one line that fits at one of the
// sizes (a score, a title) is laid out with no allocation once `out` has held one as long.
void fitTextInto(TextFit& out, const std::string& text, float boxWidth, float boxHeight, int size,
                 int minSize, bool wrap, const TextMeasure& measure);

// The text's lines broken to fit `width` at `pixelSize`: at spaces, and inside a word
// only when `breakWords` and the word alone is too wide.
std::vector<std::string> wrapLines(const std::string& text, float width, int pixelSize,
                                   bool breakWords, const TextMeasure& measure);

}  // namespace qf
