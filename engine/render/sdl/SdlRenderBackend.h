#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/Runtime.h"
#include "engine/render/SceneDrawer.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/sdl/SdlText.h"

namespace engine::sdl {

// Draws the runtime's scene with SDL's renderer: the atlas as one texture,
// the level's static sprites and their paint in a background texture that
// is drawn into only when they change, the paint of moving parts in
// textures of their own, then the frame's batches with SDL_RenderGeometry.
class SdlRenderBackend : public RenderBackend {
 public:
  // The renderer must outlive the backend.
  explicit SdlRenderBackend(SDL_Renderer* renderer, std::filesystem::path fontFile = SdlText::DefaultFontFile());
  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  void Render(Runtime& runtime) override;

  // Saves the next frame drawn as a PNG before it is shown.
  void RequestScreenshot(std::filesystem::path file) { screenshot_ = std::move(file); }
  // The last screenshot asked for has been written (or failed, with a line
  // on the log).
  bool ScreenshotPending() const { return screenshot_.has_value(); }
  // Whether the last screenshot was written.
  bool ScreenshotSaved() const { return screenshotSaved_; }

  // Seconds the last frame took to build and draw, and to present (the
  // present includes any wait for the display).
  double LastDrawSeconds() const { return lastDrawSeconds_; }
  double LastPresentSeconds() const { return lastPresentSeconds_; }
  // Of the drawing, the part spent building the frame's triangles.
  double LastBuildSeconds() const { return lastBuildSeconds_; }
  size_t LastBatchCount() const { return lastBatches_; }
  size_t LastTriangleCount() const { return lastTriangles_; }
  // Present after drawing (on by default); off, the caller presents.
  void SetPresent(bool present) { present_ = present; }

 private:
  void Draw(const DrawList& list);
  void DrawLayerPictures();
  void SaveScreenshot(Runtime& runtime);

  SDL_Renderer* renderer_ = nullptr;  // not owned
  ShapeAtlas atlas_;
  SDL_Texture* atlasTexture_ = nullptr;       // owned
  SDL_Texture* backgroundTexture_ = nullptr;  // owned
  int backgroundW_ = 0;
  int backgroundH_ = 0;
  std::unordered_map<int, SDL_Texture*> layerTextures_;  // owned, by the drawer's texture number
  SdlText text_;
  SceneDrawer drawer_;
  SceneDrawer::Frame frame_;
  std::optional<std::filesystem::path> screenshot_;
  bool screenshotSaved_ = false;
  double lastDrawSeconds_ = 0.0;
  double lastPresentSeconds_ = 0.0;
  double lastBuildSeconds_ = 0.0;
  size_t lastBatches_ = 0;
  size_t lastTriangles_ = 0;
  bool present_ = true;
};

}  // namespace engine::sdl
