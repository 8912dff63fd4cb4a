#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/render/DrawList.h"

namespace engine::sdl {

// Text drawn with SDL_ttf in DejaVu Sans Bold: each string at each pixel
// size (and rim) is rendered once into a texture, white letters on a black
// rim, and kept while it is used; a string unused for a few seconds of
// frames is let go, so a changing label (a clock, the frame-time counter)
// does not pile up textures.
class SdlText : public TextSource {
 public:
  // The renderer must outlive this cache. An unreadable font file leaves
  // every string empty (an error line says so once).
  SdlText(SDL_Renderer* renderer, std::filesystem::path fontFile, SDL_ScaleMode scaleMode = SDL_ScaleModeLinear);
  ~SdlText() override;
  SdlText(const SdlText&) = delete;
  SdlText& operator=(const SdlText&) = delete;

  Texture Get(const std::string& text, int pixelSize, int outlinePixels) override;
  // The texture of an id handed out by Get, or nullptr.
  SDL_Texture* TextureOf(int id) const;
  // Once a frame: lets go of strings unused for a while.
  void EndFrame();
  bool FontLoaded() const { return fontLoaded_; }
  size_t CachedCount() const { return cache_.size(); }
  // The default font of the game, from the system's font folder.
  static std::filesystem::path DefaultFontFile();

 private:
  // A font of that size drawn with that rim (0: none). Each rim has a font
  // of its own: changing a font's rim throws away its cache of letters.
  TTF_Font* Font(int pixelSize, int outlinePixels = 0);
  struct Entry {
    int id = -1;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    uint64_t lastUsedFrame = 0;
  };

  SDL_Renderer* renderer_ = nullptr;  // not owned
  SDL_ScaleMode scaleMode_ = SDL_ScaleModeLinear;
  std::filesystem::path fontFile_;
  bool fontLoaded_ = false;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;  // by pixel size and rim; owned
  std::unordered_map<std::string, Entry> cache_;
  std::unordered_map<int, SDL_Texture*> byId_;
  int nextId_ = 1;
  uint64_t frame_ = 0;
};

}  // namespace engine::sdl
