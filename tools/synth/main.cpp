// quillfen_synth IN.json OUT.wav: renders one clip description.
#include <fstream>
#include <iostream>

#include "tools/synth/synth.h"

int main(int argc, char** argv) {
  // Status 2 means wrong usage; 1 means that reading, parsing or writing failed.
  if (argc != 3) {
    std::cerr << "usage: quillfen_synth CLIP.json OUT.wav\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "quillfen_synth: cannot read " << argv[1] << '\n';
    return 1;
  }
  // JSON syntax errors and parseClip's complaints both derive from std::exception, so one handler
  // reports them with the input's name in front.
  try {
    nlohmann::json j;
    in >> j;
    const synth::Clip clip = synth::parseClip(j);
    if (!synth::writeWav(argv[2], synth::render(clip), clip.sampleRate)) {
      std::cerr << "quillfen_synth: cannot write " << argv[2] << '\n';
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "quillfen_synth: " << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
