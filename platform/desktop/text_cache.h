#pragma once
// Label text through SDL_ttf: one font file, opened once per pixel size, and the
// rendered lines kept as textures (white, tinted when drawn) until they go unused.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace qf {

class TextCache {
 public:
  // A TrueType font file.
  TextCache(SDL_Renderer* renderer, std::string fontPath);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // False (said once in the log) when the font cannot be opened; labels then draw nothing.
  bool ready() const { return ready_; }
  const std::string& fontPath() const { return fontPath_; }

  struct Text {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };
  // `text` at `pixelSize` (lines split at '\n', aligned -1 left, 0 centre, 1 right).
  // The texture belongs to the cache and stays valid until the next endFrame().
  Text get(const std::string& text, int pixelSize, int align);
  // How wide a line is at `pixelSize`, and the distance between the lines of a text set
  // with '\n' (also one line's height); negative when the font cannot be opened.
  float width(const std::string& line, int pixelSize);
  float lineSkip(int pixelSize);
  // Drops what has not been used for a while.
  void endFrame();
  // Drops every texture (the renderer lost them).
  void clear();
  size_t cachedCount() const { return textures_.size(); }

 private:
  TTF_Font* font(int pixelSize);

  struct Entry {
    Text text;
    uint64_t lastUsed = 0;
  };
  SDL_Renderer* renderer_;
  std::string fontPath_;
  bool ready_ = false;
  bool ttfStarted_ = false;
  uint64_t frame_ = 0;
  struct Font {
    TTF_Font* font = nullptr;
    uint64_t lastUsed = 0;
  };
  std::map<int, Font> fonts_;  // by pixel size; sizes change while a window is resized
  std::map<std::tuple<std::string, int, int>, Entry> textures_;
};

}  // namespace qf
