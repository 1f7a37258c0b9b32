// quillfen_icon: draws the game's icon from its own content, as a PNG.
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/log.h"
#include "tools/icon/icon.h"
#include "tools/icon/png.h"

namespace {

const char* kUsage =
    R"(usage: quillfen_icon [--maskable] [--background SPRITE] --assets DIR SIZE OUT.png

Draws the player's character (the object tagged "Player" in scenes/GamePlay.json) into a
SIZE x SIZE PNG, with the game's own drawing code.
  --maskable           a full-bleed background with the character inside the central
                       circle of 40 % radius (for masks such as a web app's or a launcher's)
  --background SPRITE  the background sprite of a maskable icon (default bg_band1)
  --assets DIR         the game's content folder (assets/ of the checkout)
SIZE is 1 to 4096 pixels.
)";

// Returns the exit code, so callers can report and leave in one statement: 2 for a wrong command
// line, where drawing and writing problems end with 1.
int usageError(const std::string& what) {
  std::cerr << "quillfen_icon: " << what << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  icon::IconOptions options;
  std::string output;
  bool sized = false;
  // Options may stand anywhere among the other arguments; of those, the first is the size and the
  // second the output.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--maskable") {
      options.maskable = true;
    } else if (a == "--background" || a == "--assets") {
      // An empty value is turned down like a missing one; a value starting with '-' is taken as it
      // is.
      if (i + 1 >= argc || !*argv[i + 1]) return usageError(a + " needs a value");
      (a == "--background" ? options.background : options.assets) = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usageError("unknown option '" + a + "'");
    } else if (!sized) {
      char* end = nullptr;
      const long size = std::strtol(a.c_str(), &end, 10);
      // `*end` catches trailing text such as "12px". A number too large for `long` comes back from
      // `strtol` as its largest value, which the upper limit then rejects.
      if (a.empty() || *end || size < 1 || size > 4096)
        return usageError("SIZE must be a whole number of pixels from 1 to 4096, not '" + a + "'");
      options.size = static_cast<int>(size);
      sized = true;
    } else if (output.empty()) {
      output = a;
    } else {
      return usageError("one SIZE and one OUT.png, please");
    }
  }
  // This covers a missing size too, since an output is accepted only after a size.
  if (output.empty()) return usageError("needs SIZE and OUT.png");
  if (options.assets.empty()) return usageError("needs --assets DIR");

  // Content problems come out as the game's log lines would; here they are errors.
  bool contentProblem = false;
  // In place before anything is drawn, so that a problem merely logged while `drawIcon` succeeds
  // still counts.
  qf::setLogSink([&](const std::string& line) {
    std::cerr << "quillfen_icon: " << line << '\n';
    contentProblem = true;
  });
  icon::RasterPainter painter(options.size, options.size);
  std::string error;
  if (!icon::drawIcon(options, painter, error)) {
    std::cerr << "quillfen_icon: " << error << '\n';
    return 1;
  }
  // Stops before `writePng` opens the output, so a file already there keeps its contents.
  if (contentProblem) return 1;
  if (!icon::writePng(output, options.size, options.size, painter.rgba(), error)) {
    std::cerr << "quillfen_icon: " << error << '\n';
    return 1;
  }
  return 0;
}
