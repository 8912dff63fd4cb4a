#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/animation/AnimationTrack.h"
#include "engine/render/DrawList.h"
#include "engine/render/ShapeAtlas.h"
#include "engine/render/View.h"

namespace engine {

class Entity;
class ColorPickerArea;
class Component;
class Image;
class ModuleGrid;
class PaintLayer;
class ParticleSystem;
class Runtime;
class SpriteRenderer;
class TextLabel;
class Toggle;

// Turns the running scene into triangles, the same for every backend: the
// static sprites of the level into a background layer (drawn once), with
// the paint of the parts that stay put over them (each mark added once, as
// it lands), then the world (sprites, particles, world text, the pictures
// of the paint on moving parts) and the overlay (images, screen text, the
// look of pressed and focused controls), each sorted by drawing order. It
// also plays what only the picture needs: the animators' tracks, the
// particles and the camera's shake.
class SceneDrawer {
 public:
  explicit SceneDrawer(const ShapeAtlas& atlas);
  ~SceneDrawer();

  enum class BackgroundUpdate { Keep, Append, Rebuild };
  // The picture of a paint layer that moves: a texture of its own, drawn
  // into before the frame and shown in the scene as one quad.
  struct LayerPicture {
    int texture = kFirstLayerTexture;
    int widthPixels = 0;
    int heightPixels = 0;
    bool clear = false;  // a new picture (or a new size): start from nothing
    DrawList list;       // what to draw into it, in its own pixels
  };
  struct Frame {
    Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    // What to do to the background layer before it is copied to the window,
    // and the static triangles to draw into it (all of them on Rebuild, the
    // new ones on Append).
    BackgroundUpdate backgroundUpdate = BackgroundUpdate::Keep;
    DrawList background;
    Vec2 backgroundOffsetPixels;  // the shake
    // Paint pictures to draw into before the scene, and the textures of
    // layers that are gone.
    std::vector<LayerPicture> layerPictures;
    std::vector<int> releasedLayerTextures;
    DrawList scene;
    WorldView world;
  };

  // Builds the frame for a window of the screen's size. Advances particles
  // and the shake by the frame's scaled time.
  void Build(Runtime& runtime, const ScreenView& screen, TextSource& text, Frame& frame);
  // Forget the background, so the next frame rebuilds it (a new texture).
  void InvalidateBackground() { backgroundKeys_.clear(); }

  size_t LiveParticleCount() const;
  // Paint layers the drawer keeps pictures of; those that move have their own.
  size_t PaintLayerCount() const { return paint_.size(); }
  size_t MovingPaintLayerCount() const;

 private:
  struct Affine {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    Vec2 t;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + t.x, b * p.x + d * p.y + t.y}; }
    Affine operator*(const Affine& o) const {
      return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, Apply(o.t)};
    }
  };
  struct Item {
    int layer = 0;  // 0 world, 1 overlay
    int order = 0;
    int seq = 0;
    int texture = kAtlasTexture;
    int firstIndex = 0;
    int indexCount = 0;
  };
  struct Visit {
    Affine world;        // entity to world units, with the tracks' offsets
    Vec2 screenMove;     // overlay: the tracks' moves of the entity and its parents, points
    float alpha = 1.0f;
    Color tint = Color::White();
    Vec2 scale{1.0f, 1.0f};  // the tracks' own scale of this entity
    int frame = -1;
  };
  struct Particles;
  // What the drawer knows of a paint layer.
  struct Paint {
    Ref<PaintLayer> layer;
    bool seen = false;
    Affine lastWorld;    // its entity to world units, when last seen
    bool moving = false;  // once seen moving, it has a picture of its own for good
    size_t baked = 0;    // marks already in the picture that shows them
    // A moving layer's picture.
    int texture = 0;     // 0 until it has one
    Vec2 boundsMin;      // the part of the layer's space it covers, units
    Vec2 boundsMax;
    float pixelsPerUnit = 0.0f;
    float viewPixelsPerUnit = 0.0f;  // the view it was made for
    int widthPixels = 0;
    int heightPixels = 0;
  };
  struct SeenPaint {
    PaintLayer* layer = nullptr;  // valid during Build
    const Entity* entity = nullptr;
    Affine world;
  };
  // What each static sprite of the frame looks like, drawn only when the
  // background layer needs it.
  struct PendingSprite {
    const SpriteRenderer* sprite = nullptr;  // valid during Build
    Affine px;
    Color color;
    Color outline;
    int frame = -1;
  };

  void VisitEntity(Entity& e, const Visit& parent);
  void EvaluateTracks(Entity& e);
  void DrawSprite(const SpriteRenderer& s, const Visit& v, Entity& e);
  // Decides which paint layers move; true when marks baked into the
  // background belong to a layer found moving, so the layer must be drawn
  // anew without them.
  bool SortOutPaint(Frame& frame);
  void BakeStaticPaint(bool everything, Frame& frame);
  void DrawMovingPaint(Frame& frame);
  void MarksInto(const PaintLayer& layer, size_t from, const Affine& toPixels, int itemLayer);
  bool IsMovingStatic(const Entity* e) const;
  void EmitSprite(const PendingSprite& sprite);
  void DrawParticles(ParticleSystem& p, const Visit& v);
  void DrawWorldText(const TextLabel& t, const Visit& v);
  void DrawScreenText(const TextLabel& t, const Visit& v);
  void DrawText(const TextLabel& t, const Visit& v, float pixelsPerPoint, Vec2 at, int layer);
  void DrawImage(const Image& image, const Visit& v);
  void DrawModuleGrid(const ModuleGrid& grid, const Visit& v);
  // A colour picker's square or hue bar filling the box (pixels), with the
  // marker at the picker's colour.
  void DrawColorArea(const ColorPickerArea& area, Vec2 centre, Vec2 half, float alpha);
  // The mark of a switch: a box at its left end (the whole of a square
  // toggle), filled while it is on.
  void DrawToggleMark(const Toggle& toggle, Vec2 centre, Vec2 half, float alpha);

  // Geometry, into the list being written.
  void BeginItem(int layer, int order, int texture);
  void EndItem();
  void Quad(const Vec2 corners[4], const AtlasRegion& region, Color color);
  // A filled quad of one colour, without a texture.
  void SolidQuad(const Vec2 corners[4], Color color);
  // A filled quad whose colour runs between its corners' (bottom left,
  // bottom right, top right, top left), without a texture.
  void ShadedQuad(const Vec2 corners[4], const Color colors[4]);
  // Continues the item being written with another texture, splitting it
  // where the texture changes.
  void UseTexture(int texture);
  void QuadUv(const Vec2 corners[4], Vec2 uv0, Vec2 uv1, Color color);
  void NineSlice(const Affine& toPixels, Vec2 halfSize, float corner, Color color);
  // The rim of `width` round a rounded box of half size `halfSize`.
  void NineSliceBorder(const Affine& toPixels, Vec2 halfSize, float corner, float width, Color color);
  void ShapeInto(const SpriteRenderer& s, const Affine& toPixels, Vec2 halfSize, float grow, Color color, int frame);
  // A filled outline with edges that fade out over a pixel; any simple
  // polygon, either winding.
  void PolygonInto(std::span<const Vec2> points, const Affine& toPixels, float grow, Color color);
  void Sort(DrawList& list, std::vector<Item>& items);
  Vec2 AtlasUv(float x, float y) const;

  const ShapeAtlas& atlas_;  // outlives the drawer
  Runtime* runtime_ = nullptr;
  TextSource* text_ = nullptr;
  ScreenView screen_;
  WorldView view_;       // the world with the shake
  WorldView still_;      // the world without it: the background layer
  Affine toPixels_;
  Affine stillToPixels_;
  DrawList* list_ = nullptr;       // the list being written
  DrawList* sceneList_ = nullptr;  // the frame's scene list, during Build
  std::vector<Item>* items_ = nullptr;
  std::vector<Item> sceneItems_;
  std::vector<Item> backgroundItems_;
  Item current_;
  int seq_ = 0;
  bool drawingBackground_ = false;
  std::vector<uint64_t> backgroundKeys_;
  std::vector<uint64_t> frameBackgroundKeys_;
  std::vector<int> backgroundOrders_;                 // drawing order, by background sprite
  std::vector<int> frameBackgroundOrders_;
  std::vector<Ref<Entity>> backgroundEntities_;       // by background sprite, as keyed
  std::vector<Ref<Entity>> frameBackgroundEntities_;
  std::vector<PendingSprite> frameStatics_;  // by background sprite
  std::vector<Ref<Entity>> movingStatics_;            // static sprites seen to change
  float backgroundPixelsPerUnit_ = 0.0f;
  Vec2 backgroundOrigin_;
  std::unordered_map<const PaintLayer*, Paint> paint_;
  std::vector<SeenPaint> framePaint_;
  int nextLayerTexture_ = kFirstLayerTexture;
  std::unordered_map<const Entity*, VisualOffset> offsets_;
  // What each class of component is to the drawing, found out once per class:
  // thousands of components are looked at every frame.
  enum class Drawn : uint8_t { Nothing, Sprite, Particles, Text, Image, Grid, Paint };
  Drawn KindOf(const Component& c);
  std::unordered_map<std::type_index, Drawn> kinds_;
  std::unordered_map<const ParticleSystem*, std::unique_ptr<Particles>> particles_;
  float dtSeconds_ = 0.0f;
  uint64_t rng_ = 0x2545F4914F6CDD1Dull;  // the picture's own; never the game's
};

}  // namespace engine
