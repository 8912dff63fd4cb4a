/*
 * Turns strings into SDL textures and hands them out by number. Get builds a key from text, size
 * and rim and looks in cache_; on a miss it renders through a font from Font, uploads the pixels
 * and records the texture in both cache_ and byId_. TextureOf then maps the number back to the
 * texture for drawing. The frame counter moved by EndFrame stamps each use and decides what is
 * dropped, so it must be called every frame.
 */
#include "engine/render/sdl/SdlText.h"

#include <algorithm>
#include <cstdio>

namespace engine::sdl {

namespace {

// Strings unused this many frames are let go (about 4 s at 60 frames a second).
constexpr uint64_t kKeepFrames = 240;
constexpr int kMaxPixelSize = 1024;

}  // namespace

std::filesystem::path SdlText::DefaultFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

SdlText::SdlText(SDL_Renderer* renderer, std::filesystem::path fontFile, SDL_ScaleMode scaleMode)
    : renderer_(renderer), scaleMode_(scaleMode), fontFile_(std::move(fontFile)) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    std::fprintf(stderr, "error: text cannot be drawn: %s\n", TTF_GetError());
    return;
  }
  // Opening the font once here finds a bad file early; the probe stays in fonts_ as the rimless
  // 16-pixel font, so the destructor closes it with the rest.
  TTF_Font* probe = TTF_OpenFont(fontFile_.c_str(), 16);
  if (!probe) {
    std::fprintf(stderr, "error: the font %s cannot be read (%s); install fonts-dejavu-core\n", fontFile_.c_str(), TTF_GetError());
    return;
  }
  fonts_[{16, 0}] = probe;
  fontLoaded_ = true;
}

SdlText::~SdlText() {
  // byId_ holds the same pointers as cache_, so textures are destroyed through cache_ alone.
  for (auto& [key, entry] : cache_) SDL_DestroyTexture(entry.texture);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* SdlText::Font(int pixelSize, int outlinePixels) {
  const std::pair<int, int> key{pixelSize, outlinePixels};
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(fontFile_.c_str(), pixelSize);
  if (!font) return nullptr;
  if (outlinePixels > 0) TTF_SetFontOutline(font, outlinePixels);
  fonts_[key] = font;
  return font;
}

SdlText::Texture SdlText::Get(const std::string& text, int pixelSize, int outlinePixels) {
  if (!fontLoaded_ || text.empty()) return {};
  pixelSize = std::clamp(pixelSize, 4, kMaxPixelSize);
  // The rim is limited by the already clamped size: a request for size 2 with rim 5 becomes size 4
  // with rim 1.
  outlinePixels = std::clamp(outlinePixels, 0, pixelSize / 3);
  std::string key = text;
  // The separator keeps digits at the end of the text apart from the size: "Lap 3" at size 32 with
  // rim 2 ends in 3, the separator, then 32/2.
  key += '\x1f';
  key += std::to_string(pixelSize);
  key += '/';
  key += std::to_string(outlinePixels);
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second.lastUsedFrame = frame_;
    return {it->second.id, it->second.width, it->second.height};
  }
  TTF_Font* font = Font(pixelSize);
  if (!font) return {};
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* fill = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  if (!fill) return {};
  SDL_Surface* result = fill;
  if (outlinePixels > 0) {
    // The rim: the same string drawn fatter in black, the letters on top.
    const SDL_Color black{0, 0, 0, 255};
    TTF_Font* rimFont = Font(pixelSize, outlinePixels);
    // If the rim cannot be made, the plain white letters are used and cached under the same key.
    SDL_Surface* rim = rimFont ? TTF_RenderUTF8_Blended(rimFont, text.c_str(), black) : nullptr;
    if (rim) {
      SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
      // The outline widens the rim picture on each side, so the letters move in by its width to
      // sit centred.
      SDL_Rect at{outlinePixels, outlinePixels, fill->w, fill->h};
      SDL_BlitSurface(fill, nullptr, rim, &at);
      SDL_FreeSurface(fill);
      result = rim;
    }
  }
  // A streaming texture in the window's pixel order: software renderers
  // run-length encode static ones, which makes every tinted draw of them
  // slow.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(result, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(result);
  if (!argb) return {};
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
  Entry entry{nextId_++, texture, argb->w, argb->h, frame_};
  if (texture) SDL_UpdateTexture(texture, nullptr, argb->pixels, argb->pitch);
  SDL_FreeSurface(argb);
  if (!texture) return {};
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, scaleMode_);
  byId_[entry.id] = texture;
  cache_[key] = entry;
  return {entry.id, entry.width, entry.height};
}

SDL_Texture* SdlText::TextureOf(int id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

void SdlText::EndFrame() {
  ++frame_;
  // The sweep runs every 60th frame, so a string goes 241 to 300 frames after its last use: one
  // last used at frame 10 survives the sweep at 240 and goes at 300.
  if (frame_ % 60 != 0) return;
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (frame_ - it->second.lastUsedFrame > kKeepFrames) {
      // Both maps drop the entry together, so TextureOf answers nullptr for the old id; a later
      // Get renders again under a new id.
      byId_.erase(it->second.id);
      SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::sdl
