#pragma once
// Where the programs find the game's content, relative to the running program, so an
// installed tree works wherever it is moved:
//
//   installed:   <prefix>/bin/quillfen    content in <prefix>/share/quillfen/
//                                          (scenes, levels, art, audio/*.wav, fonts/),
//                                          icons in <prefix>/share/icons/hicolor/
//   build tree:  <build>/quillfen         content in <build>/assets (a link to the
//                                          checkout's assets/) and <build>/audio,
//                                          icons in <build>/icons/hicolor/
//
// Nothing here knows an absolute path of the machine that built the game.
#include <string>

namespace host {

// The folder that holds the running program; empty when the system cannot tell.
std::string programFolder();

// What a program in `programFolder` finds. Each lookup takes the first that exists.
struct ContentPaths {
  // scenes, levels and art: the installed content, else the build tree's. When neither
  // is there, the installed place, so the error names where the content should be.
  std::string assets;
  // rendered clips: QUILLFEN_AUDIO_DIR, else the installed ones, else the build tree's.
  std::string audio;
  // the labels' font: QUILLFEN_FONT, else one installed with the game; empty means the
  // system's font.
  std::string font;
  // the window's icon, drawn at build time: the installed one, else the build tree's.
  std::string windowIcon;
};
ContentPaths findContent(const std::string& programFolder);

// The same for the running program.
std::string assetsDir();
std::string audioDir();
std::string fontFile();
std::string windowIconFile();

}  // namespace host
