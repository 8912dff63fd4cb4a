/*
 * Draws each frame of the runtime through SDL's renderer. Render has the scene drawer build the
 * frame's lists, then brings the layer textures and the background texture up to date, copies the
 * background to the window and draws the scene on top. Draw is the shared step that plays a list
 * into whatever render target is set, so whoever changes the target must set it back to the
 * window. Textures are kept between frames, which lets unchanged parts be reused, and a screenshot
 * is read just before presenting.
 */
#include "engine/render/sdl/SdlRenderBackend.h"

#include <SDL_image.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "engine/ui/UiSystem.h"

namespace engine::sdl {

namespace {

// Draw hands the drawer's vertices to SDL by casting the pointer, without a copy. These checks
// stop the build if the size or a field offset ever differs.
static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, position) == offsetof(SDL_Vertex, position));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, uv) == offsetof(SDL_Vertex, tex_coord));

// Clamps to the range 0 to 1 and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
Uint8 Byte(float v) { return static_cast<Uint8>(v <= 0.0f ? 0 : v >= 1.0f ? 255 : v * 255.0f + 0.5f); }

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Software renderers scale with blending and tinting through temporary
// surfaces when asked for linear filtering, at a cost of several
// milliseconds a frame; the atlas keeps copies close to every drawn size, so
// nearest sampling looks as good there.
SDL_ScaleMode ScaleModeFor(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) return SDL_ScaleModeNearest;
  return SDL_ScaleModeLinear;
}

}  // namespace

// The drawer is built on atlas_, so atlas_ must stay declared before drawer_ in the class: members
// are constructed in the order of declaration.
SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, std::filesystem::path fontFile)
    : renderer_(renderer), text_(renderer, std::move(fontFile), ScaleModeFor(renderer)), drawer_(atlas_) {
  // In the window's own pixel order, so software blits need no conversion,
  // and streaming, which software renderers never run-length encode.
  atlasTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, atlas_.Width(), atlas_.Height());
  if (atlasTexture_) {
    std::vector<Uint32> argb(static_cast<size_t>(atlas_.Width()) * atlas_.Height());
    const std::vector<uint8_t>& rgba = atlas_.Pixels();
    for (size_t i = 0; i < argb.size(); ++i) {
      // The atlas holds bytes in the order red, green, blue, alpha, while the texture wants one
      // 32-bit value with alpha on top. The bytes 0x10, 0x20, 0x30, 0xFF become 0xFF102030.
      argb[i] = static_cast<Uint32>(rgba[i * 4 + 3]) << 24 | static_cast<Uint32>(rgba[i * 4]) << 16 |
                static_cast<Uint32>(rgba[i * 4 + 1]) << 8 | rgba[i * 4 + 2];
    }
    SDL_UpdateTexture(atlasTexture_, nullptr, argb.data(), atlas_.Width() * 4);
    SDL_SetTextureBlendMode(atlasTexture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(atlasTexture_, ScaleModeFor(renderer_));
  }
}

// Runs while the renderer still exists, because destroying an SDL renderer also frees its textures
// and these handles would then be stale.
SdlRenderBackend::~SdlRenderBackend() {
  for (const auto& [id, texture] : layerTextures_) SDL_DestroyTexture(texture);
  if (backgroundTexture_) SDL_DestroyTexture(backgroundTexture_);
  if (atlasTexture_) SDL_DestroyTexture(atlasTexture_);
}

namespace {

// Whether the six indices from `at` are one upright quad of one colour as
// the scene drawer writes it: top left, top right, bottom right, bottom
// left, as triangles 0 1 2 and 0 2 3.
bool UprightRect(const SDL_Vertex* v, const int* idx, SDL_FRect* rect) {
  const int b = idx[0];
  // Once this pattern holds, b to b + 3 are all indices of the batch, so the four vertices read
  // below are ones it really uses.
  if (idx[1] != b + 1 || idx[2] != b + 2 || idx[3] != b || idx[4] != b + 2 || idx[5] != b + 3) return false;
  const SDL_Vertex& tl = v[b];
  const SDL_Vertex& tr = v[b + 1];
  const SDL_Vertex& br = v[b + 2];
  const SDL_Vertex& bl = v[b + 3];
  // Exact comparison is enough, since a corner that is off by any amount just sends the shape down
  // the geometry path.
  if (tl.position.y != tr.position.y || tr.position.x != br.position.x || br.position.y != bl.position.y ||
      bl.position.x != tl.position.x) {
    return false;
  }
  const auto same = [](SDL_Color a, SDL_Color c) { return a.r == c.r && a.g == c.g && a.b == c.b && a.a == c.a; };
  if (!same(tl.color, tr.color) || !same(tl.color, br.color) || !same(tl.color, bl.color)) return false;
  *rect = {tl.position.x, tl.position.y, tr.position.x - tl.position.x, bl.position.y - tl.position.y};
  // A rect that is empty or mirrored is refused and drawn as triangles instead.
  return rect->w > 0.0f && rect->h > 0.0f;
}

}  // namespace

// Plays the batches in order, since later ones cover earlier ones. Indices count from the start of
// the list's whole vertex array, so every call passes all the vertices and only the index range
// changes.
void SdlRenderBackend::Draw(const DrawList& list) {
  const auto* vertices = reinterpret_cast<const SDL_Vertex*>(list.vertices.data());
  const int count = static_cast<int>(list.vertices.size());
  for (const DrawBatch& batch : list.batches) {
    const int* indices = list.indices.data() + batch.firstIndex;
    if (batch.texture == kNoTexture) {
      // Solid fills: upright rects go to the renderer's rect fill (a
      // software renderer fills whole rows, without blending when opaque);
      // the other triangles go as geometry, in order.
      int pending = 0;  // triangles waiting since the last rect
      // Draws the triangles held back so far, which end just before upTo. The counter is in
      // indices, three to a triangle: with one triangle at 0 to 2 and a rect at 3, flush(3) draws
      // three indices from 0.
      auto flush = [&](int upTo) {
        if (pending > 0) SDL_RenderGeometry(renderer_, nullptr, vertices, count, indices + upTo - pending, pending);
        pending = 0;
      };
      for (int i = 0; i + 2 < batch.indexCount;) {
        SDL_FRect rect;
        // A rect needs six indices, so the length is checked before UprightRect reads them. When
        // the test fails only one triangle is passed over, and the next try starts three indices
        // on.
        if (i + 5 < batch.indexCount && UprightRect(vertices, indices + i, &rect)) {
          // What was waiting comes earlier in the list, so it has to be drawn before this rect
          // covers it.
          flush(i);
          const SDL_Color c = vertices[indices[i]].color;
          SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
          SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
          SDL_RenderFillRectF(renderer_, &rect);
          i += 6;
        } else {
          pending += 3;
          i += 3;
        }
      }
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      flush(batch.indexCount);
      continue;
    }
    SDL_Texture* texture = nullptr;
    if (batch.texture == kAtlasTexture) {
      texture = atlasTexture_;
    } else if (IsLayerTexture(batch.texture)) {
      auto it = layerTextures_.find(batch.texture);
      texture = it == layerTextures_.end() ? nullptr : it->second;
    } else {
      texture = text_.TextureOf(batch.texture);
    }
    // A texture that could not be made or found costs only its own batch; the rest of the list is
    // still drawn.
    if (!texture) continue;
    SDL_RenderGeometry(renderer_, texture, vertices, count, indices, batch.indexCount);
  }
}

// Must run after Build has filled the frame and before the scene is drawn, whose batches may use
// these textures. Releases come first, so a number that is released and drawn again in the same
// frame starts with a new texture.
void SdlRenderBackend::DrawLayerPictures() {
  for (int id : frame_.releasedLayerTextures) {
    if (auto it = layerTextures_.find(id); it != layerTextures_.end()) {
      SDL_DestroyTexture(it->second);
      layerTextures_.erase(it);
    }
  }
  for (const SceneDrawer::LayerPicture& picture : frame_.layerPictures) {
    // A reference into the map: a number not seen before gets a null entry, and assigning below
    // stores the new texture there. After the erase on failure it must not be used again.
    SDL_Texture*& texture = layerTextures_[picture.texture];
    int w = 0, h = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    const bool remake = !texture || w != picture.widthPixels || h != picture.heightPixels;
    if (remake) {
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, picture.widthPixels, picture.heightPixels);
      if (!texture) {
        layerTextures_.erase(picture.texture);
        continue;
      }
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    SDL_SetRenderTarget(renderer_, texture);
    // A new target texture has undefined content, so it is cleared to full transparency even when
    // the picture does not ask for it. Otherwise the list is drawn over what the texture already
    // holds.
    if (remake || picture.clear) {
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
      SDL_RenderClear(renderer_);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    Draw(picture.list);
    SDL_SetRenderTarget(renderer_, nullptr);
  }
}

void SdlRenderBackend::Render(Runtime& runtime) {
  const auto start = std::chrono::steady_clock::now();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const ScreenView screen(static_cast<float>(w), static_cast<float>(h));
  // The UI gets the same view that the drawer uses below, so both place things by this frame's
  // window size.
  runtime.ui().SetScreen(screen);

  // A new window size needs a background texture of that size.
  if (!backgroundTexture_ || backgroundW_ != w || backgroundH_ != h) {
    if (backgroundTexture_) SDL_DestroyTexture(backgroundTexture_);
    // In the window's own pixel format: the copy to the window each frame
    // is then a plain copy of memory, not a conversion of every pixel.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    // Without a window, or when its format is not four bytes per pixel, ARGB8888 stays.
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
      const Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
      if (windowFormat != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(windowFormat) == 4) format = windowFormat;
    }
    backgroundTexture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    // Not every renderer can draw into a texture of the window's format, so a common one is tried
    // next. If that fails too the pointer stays null, which makes the next frame try again and
    // sends this one down the direct path below.
    if (!backgroundTexture_) backgroundTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    // Copied as it is: an opaque layer needs no blending, which on a
    // software renderer would cost as much as the rest of the frame.
    if (backgroundTexture_) SDL_SetTextureBlendMode(backgroundTexture_, SDL_BLENDMODE_NONE);
    backgroundW_ = w;
    backgroundH_ = h;
    // The new texture holds no picture yet, so the drawer has to be told before Build decides what
    // to do with the background.
    drawer_.InvalidateBackground();
  }
  drawer_.Build(runtime, screen, text_, frame_);
  lastBuildSeconds_ = Seconds(start, std::chrono::steady_clock::now());
  DrawLayerPictures();
  const Color c = frame_.clearColor;
  if (backgroundTexture_) {
    if (frame_.backgroundUpdate != SceneDrawer::BackgroundUpdate::Keep) {
      SDL_SetRenderTarget(renderer_, backgroundTexture_);
      // Only a rebuild wipes the texture. Other updates draw on top of what is there, which is how
      // added paint stays cheap.
      if (frame_.backgroundUpdate == SceneDrawer::BackgroundUpdate::Rebuild) {
        SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), 255);
        SDL_RenderClear(renderer_);
      }
      Draw(frame_.background);
      SDL_SetRenderTarget(renderer_, nullptr);
    }
    const Vec2 offset = frame_.backgroundOffsetPixels;
    // A shifted copy leaves a strip of the window uncovered, which would show old pixels. With an
    // offset of (12, 0) the 12 columns on the left get the clear colour first.
    if (offset.x != 0.0f || offset.y != 0.0f) {
      SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), 255);
      SDL_RenderClear(renderer_);
    }
    const SDL_Rect to{static_cast<int>(offset.x), static_cast<int>(offset.y), w, h};
    SDL_RenderCopy(renderer_, backgroundTexture_, nullptr, &to);
  } else {
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), 255);
    SDL_RenderClear(renderer_);
    Draw(frame_.background);
  }
  Draw(frame_.scene);
  lastBatches_ = frame_.scene.batches.size();
  lastTriangles_ = frame_.scene.TriangleCount();
  // Has to come before presenting, because SDL does not keep the back buffer's content valid
  // afterwards. The time it takes counts as drawing time.
  if (screenshot_) SaveScreenshot(runtime);
  const auto drawn = std::chrono::steady_clock::now();
  if (present_) SDL_RenderPresent(renderer_);
  text_.EndFrame();
  const auto presented = std::chrono::steady_clock::now();
  lastDrawSeconds_ = Seconds(start, drawn);
  lastPresentSeconds_ = Seconds(drawn, presented);
}

void SdlRenderBackend::SaveScreenshot(Runtime& runtime) {
  const std::filesystem::path file = *screenshot_;
  // The request is dropped before anything can fail, so a failed screenshot is logged once and not
  // tried again on each frame.
  screenshot_.reset();
  screenshotSaved_ = false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // On a little-endian machine this format lies in memory as red, green, blue, alpha. The same
  // format is passed to the read below, so the pixels fit the surface's rows.
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!shot) {
    runtime.log().Error(std::string("screenshot failed: ") + SDL_GetError());
    return;
  }
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, shot->pixels, shot->pitch) != 0 ||
      IMG_SavePNG(shot, file.c_str()) != 0) {
    runtime.log().Error("screenshot " + file.string() + " failed: " + SDL_GetError());
  } else {
    runtime.log().Info("screenshot saved to " + file.string());
    screenshotSaved_ = true;
  }
  SDL_FreeSurface(shot);
}

}  // namespace engine::sdl
