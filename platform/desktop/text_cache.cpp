/*
 * Renders label text to textures and keeps them, with the fonts, while they are in use. get()
 * looks up a texture by text, size and alignment and renders it on a miss through font(), which
 * opens the font file once per size. Each use stamps the entry with frame_, and endFrame()
 * advances that counter and drops entries left unused too long. Nothing is rendered or measured
 * unless the constructor could open the font.
 */
#include "platform/desktop/text_cache.h"

#include <algorithm>

#include "platform/diagnostics.h"

namespace qf {
namespace {
// An entry last used in frame 10 goes when frame_ reaches 131, as 131 - 10 is the first difference
// above 120.
constexpr uint64_t kKeepFrames = 120;
}

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      warn(std::string("text: SDL_ttf did not start (") + TTF_GetError() +
           "); labels are not drawn");
      return;
    }
    ttfStarted_ = true;
  }
  // A trial opening that only proves the file usable; the real sizes are opened later by font().
  if (TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), 28)) {
    TTF_CloseFont(f);
    ready_ = true;
  } else {
    warn("text: cannot open the font " + fontPath_ + " (" + TTF_GetError() +
         "); labels are not drawn");
  }
}

// Textures belong to the renderer, so the cache must be destroyed before it. Fonts have to be
// closed before TTF_Quit().
TextCache::~TextCache() {
  for (auto& [key, e] : textures_) SDL_DestroyTexture(e.text.texture);
  for (auto& [size, f] : fonts_)
    if (f.font) TTF_CloseFont(f.font);
  if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize) {
  Font& f = fonts_[pixelSize];
  // A failed opening leaves null in the map, so the next call for this size tries again.
  if (!f.font) {
    f.font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
    if (f.font) TTF_SetFontHinting(f.font, TTF_HINTING_LIGHT);
  }
  f.lastUsed = frame_;
  return f.font;
}

TextCache::Text TextCache::get(const std::string& text, int pixelSize, int align) {
  if (!ready_ || text.empty() || pixelSize < 1) return {};
  // Capped before the key is built, so sizes 600 and 700 share one texture of size 512.
  pixelSize = std::min(pixelSize, 512);
  const auto key = std::make_tuple(text, pixelSize, align);
  auto it = textures_.find(key);
  if (it != textures_.end()) {
    it->second.lastUsed = frame_;
    return it->second.text;
  }
  Entry e;
  e.lastUsed = frame_;
  if (TTF_Font* f = font(pixelSize)) {
    // Alignment is a state of the font, which texts of the same size share, so it is set before
    // each rendering.
    TTF_SetFontWrappedAlign(f, align < 0   ? TTF_WRAPPED_ALIGN_LEFT
                               : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                           : TTF_WRAPPED_ALIGN_CENTER);
    const SDL_Color white{255, 255, 255, 255};
    // A wrap width of 0 breaks lines only at '\n'.
    SDL_Surface* s = text.find('\n') == std::string::npos
                         ? TTF_RenderUTF8_Blended(f, text.c_str(), white)
                         : TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
    if (s) {
      e.text.texture = SDL_CreateTextureFromSurface(renderer_, s);
      e.text.width = s->w;
      e.text.height = s->h;
      SDL_FreeSurface(s);
      if (e.text.texture) SDL_SetTextureBlendMode(e.text.texture, SDL_BLENDMODE_BLEND);
    }
  }
  // A failed rendering is stored too, as an empty Text, so it is not repeated each frame while the
  // label is shown.
  textures_[key] = e;
  return e.text;
}

float TextCache::width(const std::string& line, int pixelSize) {
  if (!ready_ || pixelSize < 1) return -1;
  TTF_Font* f = font(std::min(pixelSize, 512));
  int w = 0, h = 0;
  if (!f || TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return -1;
  return static_cast<float>(w);
}

float TextCache::lineSkip(int pixelSize) {
  if (!ready_ || pixelSize < 1) return -1;
  TTF_Font* f = font(std::min(pixelSize, 512));
  return f ? static_cast<float>(TTF_FontLineSkip(f)) : -1;
}

// Fonts stay open, since they do not depend on the renderer; the next get() renders again.
void TextCache::clear() {
  for (auto& [key, e] : textures_) SDL_DestroyTexture(e.text.texture);
  textures_.clear();
}

void TextCache::endFrame() {
  ++frame_;
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      if (it->second.font) TTF_CloseFont(it->second.font);
      it = fonts_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      SDL_DestroyTexture(it->second.text.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qf
