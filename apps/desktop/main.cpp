#include <cstdio>
#include <fstream>
#include <iostream>

#include "apps/desktop/desktop_game.h"

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  desktop::Options options;
  const std::string bad = desktop::parseOptions(argc, argv, options);
  if (!bad.empty()) {
    std::cerr << "quillfen: " << bad << '\n';
    return 2;
  }
  if (options.help) {
    std::cout << desktop::usage();
    return 0;
  }
  std::vector<sim::ScriptEvent> events;
  if (options.script) {
    std::ifstream file(*options.script);
    if (!file) {
      std::cerr << "quillfen: cannot read the script " << *options.script << '\n';
      return 2;
    }
    std::string error;
    if (!sim::parseScript(file, events, error)) {
      std::cerr << "quillfen: " << *options.script << ": " << error << '\n';
      return 2;
    }
  }

  desktop::DesktopGame game(options, std::move(events));
  std::string error;
  if (!game.open(error)) {
    if (error.rfind("no display", 0) == 0)
      std::cerr << "quillfen: " << error
                << ". Start it from a desktop session, or without one: xvfb-run " << argv[0]
                << '\n';
    else
      std::cerr << "quillfen: " << error << '\n';
    return 1;
  }
  return game.run();
}
