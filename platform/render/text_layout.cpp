#include "platform/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace qf {
namespace {

// Measurements are to a fraction of a pixel; this much over still counts as fitting.
constexpr float kSlack = 0.5f;
const std::string kDots = "...";

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '\n')
      out.emplace_back();
    else if (c != '\r')
      out.back() += c;
  }
  return out;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) out.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the character before `end` starts (whole UTF-8 sequences only).
size_t previousBoundary(const std::string& s, size_t end) {
  if (end == 0) return 0;
  size_t i = end - 1;
  while (i > 0 && continuation(s[i])) --i;
  return i;
}

size_t nextBoundary(const std::string& s, size_t at) {
  size_t i = at + 1;
  while (i < s.size() && continuation(s[i])) ++i;
  return i;
}

bool narrowEnough(const std::string& line, float width, int size, const TextMeasure& m) {
  return line.empty() || m.width(line, size) <= width + kSlack;
}

// The longest start of `word` no wider than `width`, at least one character.
size_t fittingPrefix(const std::string& word, float width, int size, const TextMeasure& m) {
  size_t cut = nextBoundary(word, 0);
  while (cut < word.size()) {
    const size_t next = nextBoundary(word, cut);
    if (!narrowEnough(word.substr(0, next), width, size, m)) break;
    cut = next;
  }
  return cut;
}

// The line, or as much of it as fits with "..." after it (`always`: the dots even when
// the whole line fits, for a line after which lines were left out).
std::string cutShort(const std::string& line, float width, int size, const TextMeasure& m,
                     bool always) {
  if (!always && narrowEnough(line, width, size, m)) return line;
  std::string s = line;
  if (always && narrowEnough(s + kDots, width, size, m)) return s + kDots;
  while (!s.empty()) {
    s.erase(previousBoundary(s, s.size()));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (narrowEnough(s + kDots, width, size, m)) return s + kDots;
  }
  return narrowEnough(kDots, width, size, m) ? kDots : "";
}

TextFit measured(std::vector<std::string> lines, int size, const TextMeasure& m) {
  TextFit f;
  f.pixelSize = size;
  f.lines = std::move(lines);
  for (const std::string& line : f.lines)
    if (!line.empty()) f.width = std::max(f.width, m.width(line, size));
  f.height = static_cast<float>(f.lines.size()) * m.lineHeight(size);
  return f;
}

// Wrapped, each paragraph's lines made as even as they can be without needing one more:
// no word is left alone on a last line that a narrower wrap would have filled.
std::vector<std::string> balancedLines(const std::string& text, float width, int size,
                                       const TextMeasure& m) {
  std::vector<std::string> out;
  for (const std::string& paragraph : splitLines(text)) {
    std::vector<std::string> lines = wrapLines(paragraph, width, size, false, m);
    if (lines.size() > 1) {
      float lo = 0, hi = width;
      for (int step = 0; step < 10; ++step) {
        const float mid = (lo + hi) / 2;
        std::vector<std::string> narrower = wrapLines(paragraph, mid, size, false, m);
        if (narrower.size() <= lines.size()) {
          hi = mid;
          lines = std::move(narrower);
        } else {
          lo = mid;
        }
      }
    }
    out.insert(out.end(), lines.begin(), lines.end());
  }
  return out;
}

}  // namespace

std::string TextFit::joined() const {
  std::string out;
  joinInto(out);
  return out;
}

void TextFit::joinInto(std::string& out) const {
  out.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
}

std::vector<std::string> wrapLines(const std::string& text, float width, int size, bool breakWords,
                                   const TextMeasure& m) {
  std::vector<std::string> out;
  for (const std::string& paragraph : splitLines(text)) {
    std::string current;
    bool any = false;
    for (const std::string& word : words(paragraph)) {
      any = true;
      const std::string candidate = current.empty() ? word : current + " " + word;
      if (narrowEnough(candidate, width, size, m)) {
        current = candidate;
        continue;
      }
      if (!current.empty()) out.push_back(current);
      current = word;
      if (!breakWords) continue;
      while (!narrowEnough(current, width, size, m)) {
        const size_t cut = fittingPrefix(current, width, size, m);
        out.push_back(current.substr(0, cut));
        current.erase(0, cut);
      }
    }
    if (any || current.empty()) out.push_back(current);
  }
  return out;
}

TextFit fitText(const std::string& text, float boxWidth, float boxHeight, int size, int minSize,
                bool wrap, const TextMeasure& m) {
  if (text.empty() || size < 1) return {};
  minSize = std::clamp(minSize, 1, size);
  auto fits = [&](const TextFit& f) {
    return f.width <= boxWidth + kSlack && f.height <= boxHeight + kSlack;
  };
  // The largest size from `size` down to `minSize` at which the text, set by `lay`, fits
  // (a smaller size never needs more room); none: size 0.
  auto largest = [&](auto lay) {
    TextFit whole = measured(lay(size), size, m);
    if (fits(whole)) return whole;
    int lo = minSize, hi = size - 1;
    TextFit found;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      TextFit f = measured(lay(mid), mid, m);
      if (fits(f)) {
        found = std::move(f);
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return found;
  };
  TextFit plain = largest([&](int) { return splitLines(text); });
  if (wrap && plain.pixelSize < size) {
    // Wrapped only when that keeps the text clearly bigger than its own lines would be.
    TextFit wrapped = largest([&](int s) { return balancedLines(text, boxWidth, s, m); });
    if (wrapped.pixelSize > 0 &&
        (plain.pixelSize == 0 ||
         static_cast<float>(plain.pixelSize) < 0.85f * static_cast<float>(wrapped.pixelSize)))
      return wrapped;
  }
  if (plain.pixelSize > 0) return plain;

  // Not even at the minimum: words broken, lines cut short, lines below the box left out.
  std::vector<std::string> lines =
      wrap ? wrapLines(text, boxWidth, minSize, true, m) : splitLines(text);
  const float lineHeight = std::max(m.lineHeight(minSize), 1.0f);
  const size_t room = std::max<size_t>(1, static_cast<size_t>((boxHeight + kSlack) / lineHeight));
  const bool dropped = lines.size() > room;
  if (dropped) lines.resize(room);
  for (size_t i = 0; i < lines.size(); ++i)
    lines[i] = cutShort(lines[i], boxWidth, minSize, m, dropped && i + 1 == lines.size());
  TextFit f = measured(std::move(lines), minSize, m);
  f.shortened = true;
  return f;
}

void fitTextInto(TextFit& out, const std::string& text, float boxWidth, float boxHeight, int size,
                 int minSize, bool wrap, const TextMeasure& m) {
  if (!text.empty() && size >= 1 && text.find_first_of("\n\r") == std::string::npos) {
    // What fitText finds for its plain lines, here one line: the largest size from `size`
    // down that fits, by the same measures, with no list of lines made on the way.
    const int smallest = std::clamp(minSize, 1, size);
    float width = 0, height = 0;
    auto fitsAt = [&](int s) {
      width = std::max(0.0f, m.width(text, s));
      height = m.lineHeight(s);
      return width <= boxWidth + kSlack && height <= boxHeight + kSlack;
    };
    int found = 0;
    float foundWidth = 0, foundHeight = 0;
    if (fitsAt(size)) {
      found = size;
      foundWidth = width;
      foundHeight = height;
    } else {
      int lo = smallest, hi = size - 1;
      while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (fitsAt(mid)) {
          found = mid;
          foundWidth = width;
          foundHeight = height;
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
    }
    // A wrap is tried only below the full size; nothing that fits is cut short.
    if (found > 0 && (!wrap || found == size)) {
      out.pixelSize = found;
      out.lines.resize(1);
      out.lines[0].assign(text);
      out.width = foundWidth;
      out.height = foundHeight;
      out.shortened = false;
      return;
    }
  }
  out = fitText(text, boxWidth, boxHeight, size, minSize, wrap, m);
}

}  // namespace qf
