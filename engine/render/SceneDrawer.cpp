/*
 * Turns the scene's entities into sorted triangle lists, one frame at a time, for a backend to
 * draw. Build walks the entity tree, working out animated transforms, tints and alphas on the way
 * down; moving things go straight into the scene list, while static sprites and paint are only
 * noted. After the walk it decides whether the background is kept, added to or redrawn, and fills
 * the lists to match. The drawing helpers share a current list, item list and open item, which
 * must be set first. Background keys, baked counts and particles carry over between frames.
 */
#include "engine/render/SceneDrawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/Polygon.h"
#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/PaintLayer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/ColorPickerArea.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModuleGrid.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Without a camera the view shows 20 units of height around the origin.
constexpr float kDefaultViewUnits = 20.0f;
// Counts the particles already alive: once a system is full, further ones are dropped, not put off
// until there is room.
constexpr int kMaxParticlesPerSystem = 300;
constexpr float kPressedShrink = 0.94f;
constexpr float kFocusRingPoints = 7.0f;
// A moving layer's picture: room round its marks for more to land without
// a new picture, and the largest side a picture may have.
constexpr float kPaintPadUnits = 0.6f;
// A layer too large for this gets fewer pixels per unit instead of being cut off: 41.2 units
// across leave at most 2048 / 41.2, about 49.7 pixels per unit.
constexpr float kMaxPicturePixels = 2048.0f;
// Turned capsules up to this length are drawn from the atlas's picture.
constexpr float kMaxCapsulePicturePixels = 96.0f;
// Half length over half width. Outside 2 to 4 the one capsule picture would be stretched so far
// that its ends stop looking round.
constexpr float kMinCapsulePictureAspect = 2.0f;
constexpr float kMaxCapsulePictureAspect = 4.0f;
const Color kFocusColor{1.0f, 1.0f, 1.0f, 0.95f};
// A switch that is on: its plate a little lighter, its box filled.
constexpr float kToggleOnBrighten = 0.12f;
const Color kToggleMarkColor{0.86f, 0.89f, 0.96f, 1.0f};
const Color kToggleOnColor{0.40f, 0.93f, 0.55f, 1.0f};
// A colour area: cells of its square (each corner exact, the colour running
// between), the marker's size and its dark edge, in points.
constexpr int kColorSquareCells = 10;
// The ring's diameter, so DrawColorArea halves it to get a radius.
constexpr float kColorMarkerPoints = 38.0f;
constexpr float kColorMarkerEdgePoints = 5.0f;
const Color kColorMarkerEdge{0.04f, 0.04f, 0.07f, 1.0f};

// Clamps first, because brightening or a tint may leave the 0 to 1 range, and then rounds to the
// nearest step: 0.5 gives 127.5 and so 128.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Moves each channel the fraction `f` of its way to white and leaves alpha alone: 0.2 brightened
// by 0.35 is 0.2 + 0.8 * 0.35 = 0.48.
Color Brighter(Color c, float f) { return {c.r + (1.0f - c.r) * f, c.g + (1.0f - c.g) * f, c.b + (1.0f - c.b) * f, c.a}; }

// Mixes the bytes into `h` one after another, so the same values fed in another order give another
// result. It reads raw memory, so two values match only when they are the same bit for bit.
void HashBytes(uint64_t& h, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
}

// Depth first: a child is compared by name before its own children are searched, and the first
// match wins when names repeat. A dead child is skipped together with everything below it. The
// root itself is not considered.
Entity* FindDescendant(Entity& root, const std::string& name) {
  for (Entity* child : root.transform().Children()) {
    if (!child->IsAlive()) continue;
    if (child->name == name) return child;
    if (Entity* found = FindDescendant(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

// What one particle system needs from frame to frame. The component holds only settings and the
// playing flag; the particles themselves live here, so the game never sees them.
struct SceneDrawer::Particles {
  struct One {
    // In world units: from the world's origin, or from the emitter when the system uses local
    // space.
    Vec2 position;
    Vec2 velocity;
    float ageSeconds = 0.0f;
    float lifeSeconds = 1.0f;
    float sizeUnits = 0.1f;
  };
  Ref<ParticleSystem> system;
  std::vector<One> live;
  // The fraction of a particle still owed by the stream, kept so that low rates work at high frame
  // rates.
  float emitCarry = 0.0f;
  // The playing flag as the last frame saw it; the step from false to true sets off the burst.
  bool wasPlaying = false;
  float playedSeconds = 0.0f;
  // Cleared at the start of Build and set when the system is drawn; a system left unset is
  // forgotten at the end of the walk.
  bool seen = false;
};

SceneDrawer::SceneDrawer(const ShapeAtlas& atlas) : atlas_(atlas) {}
// Defined here, where Particles is a complete type, because destroying the map's owning pointers
// needs its full definition.
SceneDrawer::~SceneDrawer() = default;

size_t SceneDrawer::MovingPaintLayerCount() const {
  size_t n = 0;
  for (const auto& [key, p] : paint_) n += p.moving ? 1 : 0;
  return n;
}

size_t SceneDrawer::LiveParticleCount() const {
  size_t n = 0;
  for (const auto& [key, p] : particles_) n += p->live.size();
  return n;
}

// Atlas pixels to texture coordinates: in an atlas 512 wide, x = 128 becomes 0.25.
Vec2 SceneDrawer::AtlasUv(float x, float y) const {
  return {x / static_cast<float>(atlas_.Width()), y / static_cast<float>(atlas_.Height())};
}

// The order of the steps matters. The walk must finish before the background is judged, since only
// then are all static sprites and paint layers known; paint is sorted out before the background's
// update is settled, since it can force a redraw; the scene is sorted last, after moving paint has
// added its quads. The runtime and text pointers stored here serve the helpers during this call.
void SceneDrawer::Build(Runtime& runtime, const ScreenView& screen, TextSource& text, Frame& frame) {
  runtime_ = &runtime;
  text_ = &text;
  screen_ = screen;
  dtSeconds_ = runtime.time().DeltaTime();

  Camera* camera = runtime.FindFirst<Camera>();
  frame.clearColor = camera ? camera->backgroundColor : Color{0.05f, 0.05f, 0.08f, 1.0f};
  // The view without any shake. Background sprites are placed with it, so a shaking camera does
  // not change their keys and the background picture can be kept.
  still_ = camera ? WorldView(*camera, screen)
                  : WorldView(screen.HeightPixels() / kDefaultViewUnits, {0.0f, 0.0f},
                              {screen.WidthPixels() / 2, screen.HeightPixels() / 2});
  const float ppu = still_.PixelsPerUnit();
  const Vec2 origin = still_.ToPixels({0.0f, 0.0f});
  // World y runs up and pixels run down, hence the negative scale. With 50 pixels per unit and the
  // origin at (400, 300), the point (1, 2) lands on (450, 200).
  stillToPixels_ = {ppu, 0.0f, 0.0f, -ppu, origin};
  Vec2 shakePixels;
  // The camera's entity may move (a shake behaviour on it): the world moves
  // the other way on the screen.
  if (camera) {
    const Vec2 at = camera->entity().transform().Position().xy();
    // A camera 0.1 units to the right at 50 pixels per unit moves the world 5 pixels to the left;
    // a camera that rises moves it down the screen, which is towards larger y.
    shakePixels += Vec2{-at.x * ppu, at.y * ppu};
  }
  toPixels_ = stillToPixels_;
  toPixels_.t += shakePixels;
  view_ = WorldView(ppu, {0.0f, 0.0f}, origin + shakePixels);
  frame.world = still_;
  // The background is drawn unshaken, so the backend needs this offset to keep it in line with the
  // moving sprites, which already have the shake in their positions.
  frame.backgroundOffsetPixels = shakePixels;

  offsets_.clear();
  frameBackgroundKeys_.clear();
  frameBackgroundOrders_.clear();
  frameBackgroundEntities_.clear();
  frameStatics_.clear();
  framePaint_.clear();
  frame.layerPictures.clear();
  frame.releasedLayerTextures.clear();
  frame.scene.Clear();
  sceneList_ = &frame.scene;
  sceneItems_.clear();
  backgroundItems_.clear();
  seq_ = 0;
  for (auto& [key, p] : particles_) p->seen = false;

  for (const auto& e : runtime.Entities()) {
    // VisitEntity goes down to the children itself, so starting from one of them as well would
    // draw it twice and without its parent's transform.
    if (e->transform().Parent()) continue;
    VisitEntity(*e, Visit{});
  }
  // A system that was not reached this frame, because it or an entity above it is switched off,
  // loses its particles here. When it comes back it starts from nothing, and its burst fires again
  // if it is playing.
  std::erase_if(particles_, [](const auto& kv) { return !kv.second->seen || !kv.second->system; });

  // The background layer: kept while the static sprites and the view stay
  // as they were; added to when sprites only came in between the old ones
  // and none of them lies under an old one (paint stains); drawn anew
  // otherwise.
  const bool sameView = ppu == backgroundPixelsPerUnit_ && origin == backgroundOrigin_;
  std::vector<size_t> fresh;  // sprites to draw into the layer, by index
  // Tested before the keys: the pixel transform is part of each key, so a resized window changes
  // them all, and every static sprite would otherwise be taken for one that moved.
  if (!sameView) {
    frame.backgroundUpdate = BackgroundUpdate::Rebuild;
  } else if (frameBackgroundKeys_ == backgroundKeys_) {
    frame.backgroundUpdate = BackgroundUpdate::Keep;
  } else {
    // Walks both key lists in order and looks for the old list inside the new one. Old A B against
    // new A X B matches both and leaves X as fresh; old A B against new A stops at one match,
    // which means a sprite went away and the layer has to be drawn anew.
    size_t matched = 0;
    int oldTop = std::numeric_limits<int>::min();
    for (int order : backgroundOrders_) oldTop = std::max(oldTop, order);
    bool above = true;
    for (size_t k = 0; k < frameBackgroundKeys_.size(); ++k) {
      if (matched < backgroundKeys_.size() && frameBackgroundKeys_[k] == backgroundKeys_[matched]) {
        ++matched;
      } else {
        fresh.push_back(k);
        // New triangles are drawn on top of the finished picture, so a fresh sprite must not
        // belong under an old one. With old orders 0 and 5, a new sprite of order 5 may be added,
        // but one of order 4 forces a redraw.
        above = above && frameBackgroundOrders_[k] >= oldTop;
      }
    }
    if (matched == backgroundKeys_.size() && above) {
      frame.backgroundUpdate = BackgroundUpdate::Append;
    } else {
      frame.backgroundUpdate = BackgroundUpdate::Rebuild;
      // A sprite said to be static that changed after all (a part of the
      // arena that turns) is drawn with the moving ones from now on, so the
      // background is not redrawn every frame.
      std::unordered_map<const Entity*, uint64_t> before;
      for (size_t i = 0; i < backgroundEntities_.size(); ++i) {
        // Sprites whose entity has died since the last frame are left out; they cannot be told
        // apart as moving or still.
        if (const Entity* e = backgroundEntities_[i].get()) before[e] = backgroundKeys_[i];
      }
      for (size_t i = 0; i < frameBackgroundEntities_.size(); ++i) {
        Entity* e = frameBackgroundEntities_[i].get();
        auto it = e ? before.find(e) : before.end();
        // The entity is only remembered here: this frame still draws it into the background. Next
        // frame its key drops out of the list, which costs one more redraw, and after that the
        // background can rest.
        if (it != before.end() && it->second != frameBackgroundKeys_[i] && !IsMovingStatic(e)) movingStatics_.emplace_back(e);
      }
    }
  }
  // Must come after the loop above, because SortOutPaint asks which static entities have been
  // found moving. It returns true when paint already in the background has to leave it, and only a
  // full redraw can take it out.
  if (SortOutPaint(frame)) frame.backgroundUpdate = BackgroundUpdate::Rebuild;
  bool paintToAdd = false;
  bool paintBaked = false;
  for (const SeenPaint& seen : framePaint_) {
    const Paint& p = paint_[seen.layer];
    if (p.moving) continue;
    paintToAdd = paintToAdd || seen.layer->Count() > p.baked;
    paintBaked = paintBaked || p.baked > 0;
  }
  // Paint lies over every static sprite: a sprite added over paint already
  // drawn would cover it, so the layer is drawn anew then.
  if (frame.backgroundUpdate == BackgroundUpdate::Append && paintBaked) frame.backgroundUpdate = BackgroundUpdate::Rebuild;
  // No sprite changed, so `fresh` is empty and the addition consists of the new marks alone.
  if (frame.backgroundUpdate == BackgroundUpdate::Keep && paintToAdd) frame.backgroundUpdate = BackgroundUpdate::Append;
  // A redraw needs every static sprite, not just the new ones collected above.
  if (frame.backgroundUpdate == BackgroundUpdate::Rebuild) {
    fresh.clear();
    for (size_t k = 0; k < frameBackgroundKeys_.size(); ++k) fresh.push_back(k);
  }
  // These three lists share one index and are replaced together; the next frame compares itself
  // with them.
  backgroundKeys_ = frameBackgroundKeys_;
  backgroundOrders_ = frameBackgroundOrders_;
  backgroundEntities_ = frameBackgroundEntities_;
  std::erase_if(movingStatics_, [](const Ref<Entity>& e) { return !e; });
  backgroundPixelsPerUnit_ = ppu;
  backgroundOrigin_ = origin;
  frame.background.Clear();
  backgroundItems_.clear();
  if (frame.backgroundUpdate != BackgroundUpdate::Keep) {
    list_ = &frame.background;
    items_ = &backgroundItems_;
    // The noted sprites point at components of this frame's scene, so they are turned into
    // triangles now and not kept for a later frame.
    for (size_t k : fresh) EmitSprite(frameStatics_[k]);
    BakeStaticPaint(frame.backgroundUpdate == BackgroundUpdate::Rebuild, frame);
    Sort(frame.background, backgroundItems_);
  }
  DrawMovingPaint(frame);
  Sort(frame.scene, sceneItems_);
}

// Brings the records of the paint layers up to date and decides which of them move. A layer starts
// out as part of the background and, once found moving, stays a moving one for good. The result
// says whether paint that is already in the background has to be removed from it.
bool SceneDrawer::SortOutPaint(Frame& frame) {
  std::erase_if(paint_, [&frame](const auto& kv) {
    // The layer's component is gone. A picture made for it is handed to the backend for release; 0
    // means that it never had one.
    if (kv.second.layer) return false;
    if (kv.second.texture != 0) frame.releasedLayerTextures.push_back(kv.second.texture);
    return true;
  });
  bool leftBackground = false;
  for (const SeenPaint& seen : framePaint_) {
    Paint& p = paint_[seen.layer];
    if (!p.layer) p.layer = seen.layer;
    const auto& w = seen.world;
    const auto& l = p.lastWorld;
    // A layer met for the first time has no earlier transform to compare with and does not count
    // as moved. The exact comparison works because an entity at rest gives the same numbers from
    // the same input every frame.
    const bool moved = p.seen && (w.a != l.a || w.b != l.b || w.c != l.c || w.d != l.d || w.t != l.t);
    // A part with a sprite that moves, or found moving itself: its paint
    // moves with it.
    bool spriteMoves = IsMovingStatic(seen.entity);
    for (const auto& c : seen.entity->Components()) {
      const auto* sprite = dynamic_cast<const SpriteRenderer*>(c.get());
      spriteMoves = spriteMoves || (sprite && sprite->IsEnabled() && !sprite->isStatic);
    }
    if (!p.moving && (moved || spriteMoves)) {
      p.moving = true;
      leftBackground = leftBackground || p.baked > 0;
      // The marks so far went into the background, so the layer's own picture has to start again
      // from the first one.
      p.baked = 0;
    }
    p.seen = true;
    p.lastWorld = w;
  }
  return leftBackground;
}

// Draws the marks that the background does not have yet, or all of them after a redraw. The counts
// are put back for every still layer, also for one that is not visible this frame, so that its
// paint returns in full when it shows again.
void SceneDrawer::BakeStaticPaint(bool everything, Frame& /*frame*/) {
  if (everything) {
    for (auto& [key, p] : paint_) {
      if (!p.moving) p.baked = 0;
    }
  }
  for (const SeenPaint& seen : framePaint_) {
    Paint& p = paint_[seen.layer];
    if (p.moving) continue;
    // Over every static sprite (item layer 1), in the marks' own order.
    MarksInto(*seen.layer, p.baked, stillToPixels_ * seen.world, 1);
    p.baked = seen.layer->Count();
  }
}

// Gives each moving layer a picture, bakes new marks into it and puts one quad into the scene. A
// frame in which nothing new landed costs just the quad, however many marks the layer holds.
void SceneDrawer::DrawMovingPaint(Frame& frame) {
  const float viewPpu = view_.PixelsPerUnit();
  for (const SeenPaint& seen : framePaint_) {
    Paint& p = paint_[seen.layer];
    const PaintLayer& layer = *seen.layer;
    if (!p.moving || layer.Count() == 0) continue;
    const Vec2 lo = layer.BoundsMin();
    const Vec2 hi = layer.BoundsMax();
    // New marks may land in the spare room round the old ones; one that reaches beyond the
    // picture's box makes a new picture necessary, baked from all the marks.
    const bool fits = p.texture != 0 && lo.x >= p.boundsMin.x && lo.y >= p.boundsMin.y && hi.x <= p.boundsMax.x && hi.y <= p.boundsMax.y;
    std::vector<Item> pictureItems;
    if (!fits || p.viewPixelsPerUnit != viewPpu) {
      // A new picture, at the resolution the layer has on the screen now
      // (its entity's scale may change later: the picture is then scaled).
      const Affine& w = seen.world;
      // The square root of the area scale: a part scaled by 2 and 2 gives 2, and a turn or a
      // mirroring does not change it.
      const float scale = std::sqrt(std::fabs(w.a * w.d - w.b * w.c));
      float ppu = std::max(viewPpu * scale, 1.0f);
      const Vec2 size = hi - lo + Vec2{2.0f * kPaintPadUnits, 2.0f * kPaintPadUnits};
      // The cap is applied before the size in pixels is worked out, so the longer side ends at the
      // limit and the other keeps its proportion.
      ppu = std::min(ppu, kMaxPicturePixels / std::max(size.x, size.y));
      // Taken once per layer and kept when the picture is made anew. The numbers count down
      // through the negatives, so 0 is free to mean that there is no picture yet.
      if (p.texture == 0) p.texture = nextLayerTexture_--;
      p.widthPixels = std::max(1, static_cast<int>(std::ceil(size.x * ppu)));
      p.heightPixels = std::max(1, static_cast<int>(std::ceil(size.y * ppu)));
      p.pixelsPerUnit = ppu;
      p.viewPixelsPerUnit = viewPpu;
      p.boundsMin = lo - Vec2{kPaintPadUnits, kPaintPadUnits};
      // Worked out from the pixel size after rounding up, not from the marks, so that the box and
      // the picture keep exactly `ppu` pixels per unit and the paint is not stretched.
      p.boundsMax = p.boundsMin + Vec2{static_cast<float>(p.widthPixels), static_cast<float>(p.heightPixels)} / ppu;
      p.baked = 0;
      frame.layerPictures.push_back({p.texture, p.widthPixels, p.heightPixels, true, {}});
    } else if (layer.Count() > p.baked) {
      // The picture stays as it is and only receives the marks that came since; the false tells it
      // apart from a new one.
      frame.layerPictures.push_back({p.texture, p.widthPixels, p.heightPixels, false, {}});
    }
    if (layer.Count() > p.baked) {
      // The entry added just above. A new picture has its count back at 0 and the layer has marks,
      // so whenever this branch is reached there is such an entry.
      LayerPicture& picture = frame.layerPictures.back();
      list_ = &picture.list;
      items_ = &pictureItems;
      const float ppu = p.pixelsPerUnit;
      // Maps the box's top left corner to pixel (0, 0) with y turned over. With a left edge at -1
      // and 50 pixels per unit the shift in x is 50.
      MarksInto(layer, p.baked, Affine{ppu, 0.0f, 0.0f, -ppu, {-p.boundsMin.x * ppu, p.boundsMax.y * ppu}}, 0);
      Sort(picture.list, pictureItems);
      p.baked = layer.Count();
    }
    // The picture goes where the layer's entity is, turned and scaled with it.
    list_ = sceneList_;
    items_ = &sceneItems_;
    const Affine px = toPixels_ * seen.world;
    const Vec2 corners[4] = {px.Apply(p.boundsMin), px.Apply({p.boundsMax.x, p.boundsMin.y}), px.Apply(p.boundsMax),
                             px.Apply({p.boundsMin.x, p.boundsMax.y})};
    // Added after the whole walk, so the stable sort puts the picture over world items of the same
    // order.
    BeginItem(0, layer.sortingOrder, p.texture);
    QuadUv(corners, {0.0f, 0.0f}, {1.0f, 1.0f}, Color::White());
    EndItem();
  }
}

// Each mark is an item of its own with its own order, so marks from several layers mix correctly
// in the background. `from` is the number already baked, which works because marks are only ever
// added at the end.
void SceneDrawer::MarksInto(const PaintLayer& layer, size_t from, const Affine& toPixels, int itemLayer) {
  const std::span<const PaintMark> marks = layer.Marks();
  for (size_t i = from; i < marks.size(); ++i) {
    BeginItem(itemLayer, marks[i].order, kNoTexture);
    PolygonInto(marks[i].outline, toPixels, 0.0f, marks[i].color);
    EndItem();
  }
}

// Puts the items into drawing order and rewrites the index array to match; the vertices stay where
// they are. The sort is stable, so items equal in layer and order keep the order in which they
// were added, and the pieces of a shape split by texture rely on that.
void SceneDrawer::Sort(DrawList& list, std::vector<Item>& items) {
  std::stable_sort(items.begin(), items.end(), [](const Item& x, const Item& y) {
    if (x.layer != y.layer) return x.layer < y.layer;
    return x.order < y.order;
  });
  std::vector<int> sorted;
  sorted.reserve(list.indices.size());
  list.batches.clear();
  for (const Item& item : items) {
    if (item.indexCount == 0) continue;
    // Neighbours with the same texture share a draw call. Items with textures 0, 0, -1, 0 become
    // three batches, because the last one may not be moved across the one before it.
    if (list.batches.empty() || list.batches.back().texture != item.texture) {
      list.batches.push_back({item.texture, static_cast<int>(sorted.size()), 0});
    }
    sorted.insert(sorted.end(), list.indices.begin() + item.firstIndex, list.indices.begin() + item.firstIndex + item.indexCount);
    list.batches.back().indexCount += item.indexCount;
  }
  list.indices.swap(sorted);
}

// Adds up the offsets of every enabled animator on this entity. A track names the entity itself,
// when its target is empty, or one below it, and parents are visited before children, so an offset
// is complete before its target reads it. A name that is not found is skipped.
void SceneDrawer::EvaluateTracks(Entity& e) {
  for (const auto& c : e.Components()) {
    auto* animator = dynamic_cast<Animator*>(c.get());
    if (!animator || !animator->IsAlive() || !animator->IsEnabled()) continue;
    const AnimatorState* state = animator->CurrentStateData();
    if (!state || state->tracks.empty()) continue;
    const float t = animator->TrackTimeSeconds();
    for (const AnimationTrack& track : state->tracks) {
      Entity* target = track.target.empty() ? &e : FindDescendant(e, track.target);
      if (target) offsets_[target].Apply(track, t);
    }
  }
}

// Draws an entity and then its children. An inactive or dead entity ends the walk for everything
// below it.
void SceneDrawer::VisitEntity(Entity& e, const Visit& parent) {
  if (!e.IsAlive() || !e.ActiveSelf()) return;
  EvaluateTracks(e);
  VisualOffset off;
  if (auto it = offsets_.find(&e); it != offsets_.end()) off = it->second;
  const Transform& tr = e.transform();
  // The offsets are added to copies of the transform's values, so an animation changes what is
  // drawn and never the entity's own transform.
  const Vec2 pos = tr.localPosition.xy() + off.move;
  const float rad = (tr.localRotationDegrees + off.rotationDegrees) * kDegToRad;
  const Vec2 scale{tr.localScale.x * off.scale.x, tr.localScale.y * off.scale.y};
  const float cs = std::cos(rad);
  const float sn = std::sin(rad);
  Visit v;
  // The first two numbers are where the entity's x axis points, the next two its y axis, both
  // turned and scaled; the parent's transform is applied on the outside.
  v.world = parent.world * Affine{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, pos};
  v.screenMove = parent.screenMove + off.move;
  v.alpha = parent.alpha * off.alpha;
  v.tint = Mul(parent.tint, off.tint);
  // Unlike move, alpha and tint, the animated scale and frame here are the entity's own and are
  // not handed down. Children still grow in the world through the transform, but a child's text or
  // image does not take the scale from here.
  v.scale = off.scale;
  v.frame = off.frame;

  for (const auto& c : e.Components()) {
    Component* comp = c.get();
    if (!comp->IsAlive() || !comp->IsEnabled()) continue;
    switch (KindOf(*comp)) {
      case Drawn::Nothing: break;
      case Drawn::Sprite: DrawSprite(*static_cast<SpriteRenderer*>(comp), v, e); break;
      case Drawn::Particles: DrawParticles(*static_cast<ParticleSystem*>(comp), v); break;
      case Drawn::Text: {
        auto* t = static_cast<TextLabel*>(comp);
        if (t->screenSpace) {
          DrawScreenText(*t, v);
        } else {
          DrawWorldText(*t, v);
        }
        break;
      }
      case Drawn::Image: DrawImage(*static_cast<Image*>(comp), v); break;
      case Drawn::Grid: DrawModuleGrid(*static_cast<ModuleGrid*>(comp), v); break;
      // Only noted, because whether the layer moves is found out after the walk.
      case Drawn::Paint: framePaint_.push_back({static_cast<PaintLayer*>(comp), &e, v.world}); break;
    }
  }
  for (Entity* child : tr.Children()) VisitEntity(*child, v);
}

// The casts run once for each concrete component type, and the answer is kept. VisitEntity relies
// on it for its unchecked casts, so a kind must match the class it stands for. Subclasses of the
// drawn classes are found as well.
SceneDrawer::Drawn SceneDrawer::KindOf(const Component& c) {
  const std::type_index type(typeid(c));
  if (auto it = kinds_.find(type); it != kinds_.end()) return it->second;
  Drawn kind = Drawn::Nothing;
  if (dynamic_cast<const SpriteRenderer*>(&c)) {
    kind = Drawn::Sprite;
  } else if (dynamic_cast<const ParticleSystem*>(&c)) {
    kind = Drawn::Particles;
  } else if (dynamic_cast<const TextLabel*>(&c)) {
    kind = Drawn::Text;
  } else if (dynamic_cast<const Image*>(&c)) {
    kind = Drawn::Image;
  } else if (dynamic_cast<const ModuleGrid*>(&c)) {
    kind = Drawn::Grid;
  } else if (dynamic_cast<const PaintLayer*>(&c)) {
    kind = Drawn::Paint;
  }
  kinds_.emplace(type, kind);
  return kind;
}

// Opens an item at the current end of the index array. `list_` and `items_` must point at the
// target already. There is only one open item, so one cannot be opened inside another.
void SceneDrawer::BeginItem(int layer, int order, int texture) {
  current_ = Item{layer, order, seq_++, texture, static_cast<int>(list_->indices.size()), 0};
}

void SceneDrawer::EndItem() {
  current_.indexCount = static_cast<int>(list_->indices.size()) - current_.firstIndex;
  // An item without triangles is dropped, so callers may open and close one without knowing
  // whether anything will be drawn.
  if (current_.indexCount > 0) items_->push_back(current_);
}

// An item has one texture. If it already has triangles, it is closed and a new one opened with the
// same layer and order, to be drawn right after it; an item that is still empty just changes its
// texture.
void SceneDrawer::UseTexture(int texture) {
  if (current_.texture == texture) return;
  if (static_cast<int>(list_->indices.size()) > current_.firstIndex) {
    const int layer = current_.layer;
    const int order = current_.order;
    EndItem();
    BeginItem(layer, order, texture);
  } else {
    current_.texture = texture;
  }
}

// Restores the earlier texture afterwards, so a caller drawing from the atlas can go on doing so.
// That leaves at most an empty item, which the next solid quad takes over, and Sort joins the
// neighbours into one batch.
void SceneDrawer::SolidQuad(const Vec2 corners[4], Color color) {
  const int texture = current_.texture;
  UseTexture(kNoTexture);
  QuadUv(corners, {0.0f, 0.0f}, {0.0f, 0.0f}, color);
  UseTexture(texture);
}

// Each corner has its own colour and the renderer blends between them across two triangles. That
// is not exact for every mix of four colours, so callers cut large areas into cells.
void SceneDrawer::ShadedQuad(const Vec2 corners[4], const Color colors[4]) {
  const int texture = current_.texture;
  UseTexture(kNoTexture);
  const int base = static_cast<int>(list_->vertices.size());
  for (int i = 0; i < 4; ++i) {
    const Color& c = colors[i];
    list_->vertices.push_back({corners[i], Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a), {0.0f, 0.0f}});
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  for (int i : idx) list_->indices.push_back(base + i);
  UseTexture(texture);
}

void SceneDrawer::QuadUv(const Vec2 corners[4], Vec2 uv0, Vec2 uv1, Color color) {
  const int base = static_cast<int>(list_->vertices.size());
  const uint8_t r = Channel(color.r), g = Channel(color.g), b = Channel(color.b), a = Channel(color.a);
  // Corners run bottom left, bottom right, top right, top left in the
  // shape's own axes; uv0 is the picture's top left, uv1 its bottom right.
  const Vec2 uvs[4] = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
  // An upright quad goes out as top left, top right, bottom right, bottom
  // left on the screen: software renderers draw a quad in that order as one
  // copy of a rect, several times faster than two triangles.
  int first = 3;
  // The default of corner 3 and backwards gives 3, 2, 1, 0, which is top left, top right, bottom
  // right, bottom left in the shape's axes. Turned quads keep it.
  int step = -1;
  const bool upright = corners[0].y == corners[1].y && corners[1].x == corners[2].x && corners[2].y == corners[3].y &&
                       corners[3].x == corners[0].x;
  if (upright) {
    first = 0;
    for (int i = 1; i < 4; ++i) {
      // Looks for the corner that is top left on the screen, which is another one when the shape
      // is mirrored. Mirrored left to right it is corner 2, the step becomes 1, and the order is
      // 2, 3, 0, 1. The texture coordinates go along with their corners.
      if (corners[i].x <= corners[first].x && corners[i].y <= corners[first].y) first = i;
    }
    // Clockwise on the screen (y down): the next corner is to the right.
    step = corners[(first + 1) % 4].x > corners[first].x ? 1 : -1;
  }
  for (int k = 0; k < 4; ++k) {
    // The remainder of a negative number is negative here, so 4 is added before the second one: -1
    // becomes 3.
    const int i = ((first + step * k) % 4 + 4) % 4;
    list_->vertices.push_back({corners[i], r, g, b, a, uvs[i]});
  }
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  for (int i : idx) list_->indices.push_back(base + i);
}

void SceneDrawer::Quad(const Vec2 corners[4], const AtlasRegion& region, Color color) {
  // Compared by address: the atlas's white region stands for a plain fill and is drawn without a
  // texture. Callers must pass the reference that the atlas returns, not a copy.
  if (&region == &atlas_.White()) {
    SolidQuad(corners, color);
    return;
  }
  UseTexture(kAtlasTexture);
  QuadUv(corners, AtlasUv(static_cast<float>(region.x), static_cast<float>(region.y)),
         AtlasUv(static_cast<float>(region.x + region.w), static_cast<float>(region.y + region.h)), color);
}

// Draws a box with rounded corners: four quarters of the disc picture at the corners and straight
// pieces between them. `half` and `corner` are in the units of the transform, and `half` must not
// be negative, since the clamp needs a valid range.
void SceneDrawer::NineSlice(const Affine& unsnapped, Vec2 half, float corner, Color color) {
  corner = std::clamp(corner, 0.0f, std::min(half.x, half.y));
  const float pixelScale = std::sqrt(std::fabs(unsnapped.a * unsnapped.d - unsnapped.b * unsnapped.c));
  // An upright box (the overlay's plates) stands on whole pixels: its
  // straight edges are then sharp as they are, and only its corners need
  // the disc's soft edge.
  Affine toPixels = unsnapped;
  const bool upright = unsnapped.b == 0.0f && unsnapped.c == 0.0f && pixelScale > 0.0f;
  if (upright) {
    const Vec2 lo = unsnapped.Apply({-half.x, -half.y});
    const Vec2 hi = unsnapped.Apply({half.x, half.y});
    // Edges at 10.3 and 20.6 go to 10 and 21, so the centre becomes 15.5 and the half width 5.5
    // pixels, turned back into the shape's units below. The smaller and larger values are sorted
    // out first, because the y axis may be flipped.
    const Vec2 a{std::round(std::min(lo.x, hi.x)), std::round(std::min(lo.y, hi.y))};
    const Vec2 b{std::round(std::max(lo.x, hi.x)), std::round(std::max(lo.y, hi.y))};
    toPixels.t = (a + b) * 0.5f;
    half = {(b.x - a.x) / 2 / std::fabs(unsnapped.a), (b.y - a.y) / 2 / std::fabs(unsnapped.d)};
    // Rounding may have made the box narrower than its corners need.
    corner = std::min(corner, std::min(half.x, half.y));
  }
  // Rounding of less than half a pixel cannot be seen, so one plain quad does. This also keeps a
  // corner of 0 away from the division by `corner` further down.
  if (corner * pixelScale < 0.5f) {
    const Vec2 corners[4] = {toPixels.Apply({-half.x, -half.y}), toPixels.Apply({half.x, -half.y}),
                             toPixels.Apply({half.x, half.y}), toPixels.Apply({-half.x, half.y})};
    Quad(corners, atlas_.White(), color);
    return;
  }
  const AtlasRegion& disc = atlas_.Pick(ShapeAtlas::kDisc, 2.0f * corner * pixelScale);
  // Cuts the box into three columns and three rows. The texture columns below reach the disc's
  // middle at the inner cuts, and the pieces between them stretch that middle line, which is solid
  // up to the soft rim.
  const float xs[4] = {-half.x, -half.x + corner, half.x - corner, half.x};
  const float ys[4] = {-half.y, -half.y + corner, half.y - corner, half.y};
  const float mu = static_cast<float>(disc.x) + static_cast<float>(disc.w) / 2;
  const float mv = static_cast<float>(disc.y) + static_cast<float>(disc.h) / 2;
  const float us[4] = {static_cast<float>(disc.x), mu, mu, static_cast<float>(disc.x + disc.w)};
  // Texture rows run top down, the shape's y up.
  const float vs[4] = {static_cast<float>(disc.y + disc.h), mv, mv, static_cast<float>(disc.y)};
  auto corners = [&](float x0, float x1, float y0, float y1, Vec2* c) {
    c[0] = toPixels.Apply({x0, y0});
    c[1] = toPixels.Apply({x1, y0});
    c[2] = toPixels.Apply({x1, y1});
    c[3] = toPixels.Apply({x0, y1});
  };
  // A cell of the box with texture coordinates u at x0 and x1, v at y0 and y1.
  auto textured = [&](float x0, float x1, float y0, float y1, float u0, float u1, float v0, float v1) {
    // Cells without width or height are skipped; a box whose corners meet has no middle piece.
    if (x1 <= x0 || y1 <= y0) return;
    Vec2 c[4];
    corners(x0, x1, y0, y1, c);
    UseTexture(kAtlasTexture);
    QuadUv(c, AtlasUv(u0, v1), AtlasUv(u1, v0), color);
  };
  auto solid = [&](float x0, float x1, float y0, float y1) {
    if (x1 <= x0 || y1 <= y0) return;
    Vec2 c[4];
    corners(x0, x1, y0, y1, c);
    SolidQuad(c, color);
  };
  // Only the corners and a band of two pixels along the edges need the
  // disc's soft edge; the rest of the box is one solid colour.
  const float band = upright ? 0.0f : std::min(corner, 2.0f / pixelScale);
  const float f = band / corner;
  for (int k = 0; k < 4; ++k) {
    // Bit 0 of `k` picks the left or right column and bit 1 the bottom or top row; index 2 is the
    // start of the last cell.
    const int i = (k & 1) ? 2 : 0;
    const int j = (k & 2) ? 2 : 0;
    textured(xs[i], xs[i + 1], ys[j], ys[j + 1], us[i], us[i + 1], vs[j], vs[j + 1]);
  }
  if (upright) {
    // The cross between the corners, in three solid pieces.
    solid(xs[1], xs[2], ys[0], ys[3]);
    solid(xs[0], xs[1], ys[1], ys[2]);
    solid(xs[2], xs[3], ys[1], ys[2]);
    UseTexture(kAtlasTexture);
    return;
  }
  // Bottom and top: the soft band at the outer edge, solid inside.
  textured(xs[1], xs[2], ys[0], ys[0] + band, mu, mu, vs[0], vs[0] + (vs[1] - vs[0]) * f);
  textured(xs[1], xs[2], ys[3] - band, ys[3], mu, mu, vs[3] + (vs[2] - vs[3]) * f, vs[3]);
  textured(xs[0], xs[0] + band, ys[1], ys[2], us[0], us[0] + (us[1] - us[0]) * f, mv, mv);
  textured(xs[3] - band, xs[3], ys[1], ys[2], us[3] + (us[2] - us[3]) * f, us[3], mv, mv);
  solid(xs[1], xs[2], ys[0] + band, ys[3] - band);
  solid(xs[0] + band, xs[1], ys[1], ys[2]);
  solid(xs[2], xs[3] - band, ys[1], ys[2]);
  // Leaves the atlas as the current texture, which code drawing further pictures into the same
  // item depends on.
  UseTexture(kAtlasTexture);
}

// Draws a rim of `width` outside the box. All sizes are pixels, since the disc is picked without
// looking at the transform's scale, and the atlas must be the current texture. The corner pieces
// are filled quarter discs that reach into the box, so DrawImage draws its fill afterwards, over
// them.
void SceneDrawer::NineSliceBorder(const Affine& px, Vec2 half, float corner, float width, Color color) {
  corner = std::clamp(corner, 0.0f, std::min(half.x, half.y));
  const Vec2 o{half.x + width, half.y + width};
  // The outer curve has the same centre as the inner one, so the rim is equally wide round the
  // corner.
  const float r = corner + width;
  const AtlasRegion& disc = atlas_.Pick(ShapeAtlas::kDisc, 2.0f * r);
  const float x0 = static_cast<float>(disc.x), x1 = static_cast<float>(disc.x + disc.w);
  const float y0 = static_cast<float>(disc.y), y1 = static_cast<float>(disc.y + disc.h);
  const float mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  // Corners: quarter discs of the outer radius, each from its own quarter
  // of the disc (texture rows run down, the box's y up).
  struct CornerQuad {
    Vec2 lo, hi;
    Vec2 uvLo, uvHi;  // texture top left and bottom right, in pixels
  };
  const CornerQuad corners[4] = {
      {{-o.x, -o.y}, {-o.x + r, -o.y + r}, {x0, my}, {mx, y1}},
      {{o.x - r, -o.y}, {o.x, -o.y + r}, {mx, my}, {x1, y1}},
      {{o.x - r, o.y - r}, {o.x, o.y}, {mx, y0}, {x1, my}},
      {{-o.x, o.y - r}, {-o.x + r, o.y}, {x0, y0}, {mx, my}},
  };
  for (const CornerQuad& q : corners) {
    const Vec2 c[4] = {px.Apply({q.lo.x, q.lo.y}), px.Apply({q.hi.x, q.lo.y}), px.Apply({q.hi.x, q.hi.y}), px.Apply({q.lo.x, q.hi.y})};
    QuadUv(c, AtlasUv(q.uvLo.x, q.uvLo.y), AtlasUv(q.uvHi.x, q.uvHi.y), color);
  }
  const Vec2 strips[4][2] = {
      {{-o.x + r, -o.y}, {o.x - r, -half.y}},
      {{-o.x + r, half.y}, {o.x - r, o.y}},
      {{-o.x, -o.y + r}, {-half.x, o.y - r}},
      {{half.x, -o.y + r}, {o.x, o.y - r}},
  };
  for (const auto& st : strips) {
    // When the corners take up a whole side, no strip is left between them.
    if (st[1].x <= st[0].x || st[1].y <= st[0].y) continue;
    const Vec2 c[4] = {px.Apply({st[0].x, st[0].y}), px.Apply({st[1].x, st[0].y}), px.Apply({st[1].x, st[1].y}), px.Apply({st[0].x, st[1].y})};
    Quad(c, atlas_.White(), color);
  }
}

// Draws the sprite's shape made larger by `grow` on every side, which gives both the fill (0) and
// the outline. A picture in the atlas goes before the shape; the shape is used when the name is
// empty or unknown to the atlas. A frame out of range falls back on the sprite's own image.
void SceneDrawer::ShapeInto(const SpriteRenderer& s, const Affine& px, Vec2 half, float grow, Color color, int frame) {
  const Vec2 h{half.x + grow, half.y + grow};
  const float pixelScale = std::sqrt(std::fabs(px.a * px.d - px.b * px.c));
  const std::string* name = &s.image;
  if (frame >= 0 && frame < static_cast<int>(s.frames.size())) name = &s.frames[static_cast<size_t>(frame)];
  Vec2 corners[4] = {px.Apply({-h.x, -h.y}), px.Apply({h.x, -h.y}), px.Apply({h.x, h.y}), px.Apply({-h.x, h.y})};
  // A round picture looks the same turned: drawn upright, a software
  // renderer copies it as a rect instead of filling two turned triangles.
  // Only while the turn keeps it round (no squash across the turn).
  const bool round = h.x == h.y && (s.shape == SpriteShape::Circle || *name == ShapeAtlas::kDisc ||
                                    *name == ShapeAtlas::kGlow || *name == ShapeAtlas::kRing);
  if (round) {
    const float lx = std::sqrt(px.a * px.a + px.b * px.b);
    const float ly = std::sqrt(px.c * px.c + px.d * px.d);
    // The two axes must be equally long and at right angles, each to within one percent; otherwise
    // the circle is really an ellipse and keeps its turned corners.
    if (std::fabs(lx - ly) <= 0.01f * lx && std::fabs(px.a * px.c + px.b * px.d) <= 0.01f * lx * ly) {
      const Vec2 c = px.t;
      const float r = h.x * lx;
      // Bottom left first, as elsewhere; in pixels the bottom is the larger y.
      corners[0] = {c.x - r, c.y + r};
      corners[1] = {c.x + r, c.y + r};
      corners[2] = {c.x + r, c.y - r};
      corners[3] = {c.x - r, c.y - r};
    }
  }
  if (!name->empty() && atlas_.Has(*name)) {
    Quad(corners, atlas_.Pick(*name, 2.0f * std::max(h.x, h.y) * pixelScale), color);
    return;
  }
  switch (s.shape) {
    case SpriteShape::Rectangle: Quad(corners, atlas_.White(), color); break;
    case SpriteShape::Circle: Quad(corners, atlas_.Pick(ShapeAtlas::kDisc, 2.0f * std::max(h.x, h.y) * pixelScale), color); break;
    case SpriteShape::Triangle: Quad(corners, atlas_.Pick(ShapeAtlas::kTriangle, 2.0f * std::max(h.x, h.y) * pixelScale), color); break;
    // The rounding grows with the outline, so the two curves share their centres.
    case SpriteShape::RoundedBox: NineSlice(px, h, s.cornerUnits + grow, color); break;
    case SpriteShape::Capsule: {
      // Turned and small (the character's bat): one quad of the capsule
      // picture, where a nine-slice would be a dozen turned pieces, each of
      // them slow for a software renderer. Only near the picture's own
      // shape (its outline included), so the round ends stay round.
      const bool turned = px.b != 0.0f || px.c != 0.0f;
      const float lengthPixels = 2.0f * h.x * pixelScale;
      // Half lengths of 1.0 and 0.3 give 3.3, which is within the range for the picture. A flat
      // shape gets 0 and falls through to the nine-slice.
      const float aspect = h.y > 0.0f ? h.x / h.y : 0.0f;
      if (turned && aspect >= kMinCapsulePictureAspect && aspect <= kMaxCapsulePictureAspect &&
          lengthPixels <= kMaxCapsulePicturePixels) {
        Quad(corners, atlas_.Pick(ShapeAtlas::kCapsule, lengthPixels), color);
      } else {
        // With the rounding as large as the shorter half side, the ends become half circles.
        NineSlice(px, h, std::min(h.x, h.y), color);
      }
      break;
    }
    case SpriteShape::Polygon:
      PolygonInto(s.points, px, grow, color);
      break;
  }
}

// Fills a simple polygon and puts a fading edge round it. Fewer than three points draw nothing.
// With `grow` each corner moves away from the average of the corners, so the outline's width is
// measured along that line and not at right angles to the edges.
void SceneDrawer::PolygonInto(std::span<const Vec2> points, const Affine& px, float grow, Color color) {
  if (points.size() < 3) return;
  Vec2 centre;
  for (Vec2 p : points) centre += p;
  centre = centre / static_cast<float>(points.size());
  const Vec2 uv;
  UseTexture(kNoTexture);
  const int base = static_cast<int>(list_->vertices.size());
  const uint8_t r = Channel(color.r), g = Channel(color.g), b_ = Channel(color.b), a_ = Channel(color.a);
  for (Vec2 p : points) {
    const Vec2 d = p - centre;
    const float len = d.Length();
    // A corner that lies on the centre has no direction to move in and stays, which also avoids a
    // division by zero.
    const Vec2 grown = len > 1e-6f ? p + d * (grow / len) : p;
    list_->vertices.push_back({px.Apply(grown), r, g, b_, a_, uv});
  }
  // A convex shape is a fan; any other simple one (a room of an arena,
  // a paint splat) is cut into triangles.
  const int n = static_cast<int>(points.size());
  const std::vector<std::array<int, 3>> triangles =
      IsConvex(points) ? std::vector<std::array<int, 3>>{} : TriangulatePolygon(points);
  // An empty list means a convex shape, or one for which no triangles were found; both are drawn
  // as a fan from the first corner. A square gives 0 1 2 and 0 2 3.
  if (triangles.empty()) {
    for (int i = 1; i + 1 < n; ++i) {
      list_->indices.push_back(base);
      list_->indices.push_back(base + i);
      list_->indices.push_back(base + i + 1);
    }
  } else {
    for (const auto& t : triangles) {
      for (int k : t) list_->indices.push_back(base + k);
    }
  }
  // Renderers do not smooth the edges of triangles: a strip one pixel
  // wide along each edge fades from the shape's colour to nothing.
  float area = 0.0f;
  // Twice the signed area; only its sign is used, positive for counter-clockwise points.
  for (int i = 0; i < n; ++i) area += Cross(points[static_cast<size_t>(i)], points[static_cast<size_t>((i + 1) % n)]);
  // The winding on the screen: the shape's, turned over by the view's
  // y flip and any mirroring of the entity.
  const float det = px.a * px.d - px.b * px.c;
  const bool counterClockwiseOnScreen = (area >= 0.0f) == (det >= 0.0f);
  for (int i = 0; i < n; ++i) {
    const Vec2 a = list_->vertices[static_cast<size_t>(base + i)].position;
    const Vec2 b = list_->vertices[static_cast<size_t>(base + (i + 1) % n)].position;
    const Vec2 d = (b - a).Normalized();
    // Points outwards, for either winding. On the wrong side the fading strip would lie inside the
    // shape and its edge would stay jagged.
    const Vec2 normal = counterClockwiseOnScreen ? Vec2{d.y, -d.x} : Vec2{-d.y, d.x};
    const int e = static_cast<int>(list_->vertices.size());
    // The strip has corners of its own, because the outer pair shares the colour but has alpha 0;
    // the renderer makes the fade between them.
    list_->vertices.push_back({a, r, g, b_, a_, uv});
    list_->vertices.push_back({b, r, g, b_, a_, uv});
    list_->vertices.push_back({b + normal, r, g, b_, 0, uv});
    list_->vertices.push_back({a + normal, r, g, b_, 0, uv});
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (int k : idx) list_->indices.push_back(e + k);
  }
  UseTexture(kAtlasTexture);
}

// Works out the sprite's final look, then draws it at once if it moves or notes it for the
// background if it is static.
void SceneDrawer::DrawSprite(const SpriteRenderer& s, const Visit& v, Entity& e) {
  Color color = Mul(s.color, v.tint);
  color.a *= v.alpha;
  Color outline = s.outlineColor;
  outline.a *= v.alpha;
  const bool isStatic = s.isStatic && !IsMovingStatic(&e);
  // Static sprites leave out the shake, since the whole background is shifted instead; moving ones
  // have it in their own transform.
  const Affine px = (isStatic ? stillToPixels_ : toPixels_) * v.world;
  // A frame chosen by an animation goes before the sprite's own; below 0 means that the animation
  // chose none.
  const int frame = v.frame >= 0 ? v.frame : s.frame;
  const PendingSprite sprite{&s, px, color, outline, frame};
  if (!isStatic) {
    list_ = sceneList_;
    items_ = &sceneItems_;
    EmitSprite(sprite);
    return;
  }
  // Static sprites only say what they look like here; the few that the
  // background layer needs are drawn once the frame knows which.
  uint64_t key = 1469598103934665603ull;
  const Entity* id = &e;
  HashBytes(key, &id, sizeof id);
  HashBytes(key, &px, sizeof px);
  HashBytes(key, &color, sizeof color);
  HashBytes(key, &outline, sizeof outline);
  HashBytes(key, &frame, sizeof frame);
  HashBytes(key, &s.shape, sizeof s.shape);
  HashBytes(key, &s.size, sizeof s.size);
  HashBytes(key, &s.sortingOrder, sizeof s.sortingOrder);
  // The four lists are filled together, so that one index means the same sprite in all of them.
  frameBackgroundKeys_.push_back(key);
  frameBackgroundOrders_.push_back(s.sortingOrder);
  frameBackgroundEntities_.emplace_back(&e);
  frameStatics_.push_back(sprite);
}

void SceneDrawer::EmitSprite(const PendingSprite& p) {
  const SpriteRenderer& s = *p.sprite;
  BeginItem(0, s.sortingOrder, kAtlasTexture);
  if (p.color.a > 0.0f) {
    // The outline is the whole shape drawn larger and then covered by the fill, so it must come
    // first. It takes the sprite's base image, not the animated frame.
    if (s.outline && s.outlineUnits > 0.0f) ShapeInto(s, p.px, s.size * 0.5f, s.outlineUnits, p.outline, -1);
    ShapeInto(s, p.px, s.size * 0.5f, 0.0f, p.color, p.frame);
  }
  EndItem();
}

bool SceneDrawer::IsMovingStatic(const Entity* e) const {
  for (const Ref<Entity>& moved : movingStatics_) {
    if (moved.get() == e) return true;
  }
  return false;
}

// Moves one system on by a frame and draws it. The order is burst, stream, movement, removal,
// drawing, so particles born now already move in this frame.
void SceneDrawer::DrawParticles(ParticleSystem& p, const Visit& v) {
  auto& slot = particles_[&p];
  if (!slot) {
    slot = std::make_unique<Particles>();
    slot->system = &p;
  }
  Particles& state = *slot;
  state.seen = true;
  // Only the emitter's position is used; its rotation and scale do not change the particles.
  const Vec2 emitter = v.world.t;
  auto random01 = [this] {
    // An xorshift generator of the drawer's own. Its state must not be 0, as it would then stay 0.
    // The top 24 bits fit a float exactly and give values from 0 up to but not including 1.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return static_cast<float>(rng_ >> 40) / static_cast<float>(1ull << 24);
  };
  auto emit = [&](int count) {
    for (int i = 0; i < count && static_cast<int>(state.live.size()) < kMaxParticlesPerSystem; ++i) {
      Particles::One one;
      const float angle = random01() * 6.2831853f;
      const Vec2 dir{std::cos(angle), std::sin(angle)};
      // The square root spreads the starting points evenly over the disc; without it they would
      // crowd at the centre.
      const float at = std::sqrt(random01()) * p.emitRadiusUnits;
      one.position = (p.localSpace ? Vec2{} : emitter) + dir * at;
      // Speeds vary from 45 to 100 percent of the setting, lives from 70 to 100 and sizes from 70
      // to 130, so that a burst does not look like a single ring.
      one.velocity = dir * (p.speedUnitsPerSecond * (0.45f + 0.55f * random01()));
      one.lifeSeconds = p.lifetimeSeconds * (0.7f + 0.3f * random01());
      one.sizeUnits = p.sizeUnits * (0.7f + 0.6f * random01());
      state.live.push_back(one);
    }
  };
  const float dt = dtSeconds_;
  // Only the change between two frames counts: a system stopped and started again before the next
  // Build does not burst a second time.
  if (p.playing && !state.wasPlaying) {
    emit(p.burstCount);
    state.playedSeconds = 0.0f;
  }
  state.wasPlaying = p.playing;
  if (p.playing) {
    state.playedSeconds += dt;
    // A system that does not loop streams for one lifetime, then stops.
    const bool streaming = p.loop || state.playedSeconds <= p.lifetimeSeconds;
    if (streaming && p.ratePerSecond > 0.0f) {
      // At 20 a second and 60 frames a second each frame adds a third, so one particle comes out
      // about every third frame and the rest is carried on.
      state.emitCarry += p.ratePerSecond * dt;
      const int n = static_cast<int>(state.emitCarry);
      state.emitCarry -= static_cast<float>(n);
      emit(n);
    }
  }
  for (Particles::One& one : state.live) {
    one.ageSeconds += dt;
    one.velocity.y -= p.gravityUnitsPerSecondSquared * dt;
    one.position += one.velocity * dt;
  }
  // Must come before the drawing below, which divides by the life: a particle whose life is 0 is
  // taken out here first.
  std::erase_if(state.live, [](const Particles::One& one) { return one.ageSeconds >= one.lifeSeconds; });
  if (state.live.empty()) return;

  list_ = sceneList_;
  items_ = &sceneItems_;
  BeginItem(0, p.sortingOrder, kAtlasTexture);
  for (const Particles::One& one : state.live) {
    const float f = one.ageSeconds / one.lifeSeconds;
    // With an end fraction of 0.3, a particle halfway through its life has 1 - 0.7 * 0.5 = 0.65 of
    // its size.
    const float size = one.sizeUnits * (1.0f + (p.endSizeFraction - 1.0f) * f);
    Color c = Mul(p.startColor, v.tint);
    c.a *= v.alpha * (1.0f - f);
    const Vec2 at = p.localSpace ? emitter + one.position : one.position;
    const float half = size / 2;
    const Vec2 corners[4] = {toPixels_.Apply({at.x - half, at.y - half}), toPixels_.Apply({at.x + half, at.y - half}),
                             toPixels_.Apply({at.x + half, at.y + half}), toPixels_.Apply({at.x - half, at.y + half})};
    Quad(corners, atlas_.Pick(p.sprite, size * view_.PixelsPerUnit()), c);
  }
  EndItem();
}

namespace {

// The pixel-space frame of a box: its centre, y up, so the shape helpers
// that think in the shape's own axes draw it upright.
struct PixelBox {
  Vec2 centre;
  Vec2 half;
};

}  // namespace

void SceneDrawer::DrawWorldText(const TextLabel& t, const Visit& v) {
  if (t.text.empty()) return;
  // Only the position comes from the world transform, so the letters stay upright when the entity
  // turns.
  DrawText(t, v, view_.PixelsPerUnit(), toPixels_.Apply(v.world.t), 0);
}

void SceneDrawer::DrawScreenText(const TextLabel& t, const Visit& v) {
  if (t.text.empty()) return;
  // Layer 1 puts the overlay over everything in the world, whatever the sorting orders say.
  DrawText(t, v, screen_.Scale(), screen_.ToPixels(t.entity().transform().Position().xy() + v.screenMove, t.anchor), 1);
}

// A label's letters at `at` (pixels), `pixelsPerPoint` to the font size and
// never below the label's floor of the screen height, on the given layer.
void SceneDrawer::DrawText(const TextLabel& t, const Visit& v, float pixelsPerPoint, Vec2 at, int layer) {
  const float floorPixels = t.minHeightFraction * screen_.HeightPixels();
  // With a floor of 0.03 on a screen 1000 pixels high, no label is asked for below 30 pixels.
  const float size = std::max(t.fontSize * pixelsPerPoint, floorPixels);
  const int pixels = std::max(1, static_cast<int>(std::lround(size)));
  const TextSource::Texture tex = text_->Get(t.text, pixels, static_cast<int>(std::lround(pixels * t.outlineFraction)));
  if (tex.id < 0) return;
  Color color = Mul(t.color, v.tint);
  color.a *= v.alpha;
  if (color.a <= 0.0f) return;
  // The animated scale stretches the finished texture and is not part of the requested size, so a
  // pulsing label does not need a new texture for every step.
  const float w = static_cast<float>(tex.width) * std::fabs(v.scale.x);
  const float h = static_cast<float>(tex.height) * std::fabs(v.scale.y);
  float left = at.x - w / 2;
  if (t.align == TextAlign::Left) left = at.x;
  if (t.align == TextAlign::Right) left = at.x - w;
  const Vec2 corners[4] = {{left, at.y + h / 2}, {left + w, at.y + h / 2}, {left + w, at.y - h / 2}, {left, at.y - h / 2}};
  list_ = sceneList_;
  items_ = &sceneItems_;
  BeginItem(layer, t.sortingOrder, tex.id);
  QuadUv(corners, {0.0f, 0.0f}, {1.0f, 1.0f}, color);
  EndItem();
}

// Draws an overlay image and, when its entity carries a control, that control's state. Everything
// goes into one item back to front: focus ring, outline, fill, then the control's own marks.
void SceneDrawer::DrawImage(const Image& image, const Visit& v) {
  ScreenRect rect = image.rect;
  rect.position += v.screenMove;
  rect.size = {rect.size.x * std::fabs(v.scale.x), rect.size.y * std::fabs(v.scale.y)};
  const PixelRect r = screen_.ToPixels(rect);
  Color color = Mul(image.color, v.tint);
  color.a *= v.alpha;
  if (color.a <= 0.0f) return;

  const Entity& e = image.entity();
  // The first control found decides, in this order; an entity with a button and a toggle is drawn
  // as a button.
  const Component* control = e.GetComponent<Button>();
  if (!control) control = e.GetComponent<Toggle>();
  if (!control) control = e.GetComponent<Slider>();
  if (!control) control = e.GetComponent<ColorPickerArea>();
  const UiSystem& ui = runtime_->ui();
  const bool focused = control && ui.IsFocused(*control);
  const bool pressed = control && ui.IsPressed(*control);

  const float s = screen_.Scale();
  PixelBox box{r.Center(), {r.w / 2, r.h / 2}};
  if (pressed) {
    box.half = box.half * kPressedShrink;
    color = Brighter(color, 0.35f);
  }
  // One unit is one pixel, with y turned over so that the shape helpers can work with y up.
  const Affine frame{1.0f, 0.0f, 0.0f, -1.0f, box.centre};
  const float corner = image.cornerPoints * s;
  list_ = sceneList_;
  items_ = &sceneItems_;
  BeginItem(1, image.sortingOrder, kAtlasTexture);
  auto shape = [&](Vec2 half, float grow, Color c) {
    const Vec2 h{half.x + grow, half.y + grow};
    if (!image.image.empty()) {
      const Vec2 corners[4] = {frame.Apply({-h.x, -h.y}), frame.Apply({h.x, -h.y}), frame.Apply({h.x, h.y}), frame.Apply({-h.x, h.y})};
      Quad(corners, atlas_.Pick(image.image, 2.0f * std::max(h.x, h.y)), c);
    } else {
      NineSlice(frame, h, corner + grow, c);
    }
  };
  if (focused) {
    Color ring = kFocusColor;
    ring.a *= v.alpha;
    shape(box.half, kFocusRingPoints * s, ring);
  }
  if (image.outlinePoints > 0.0f) {
    Color outline = image.outlineColor;
    outline.a *= v.alpha;
    if (image.image.empty()) {
      // Only the rim: the rounded corners and four thin strips, not a whole
      // box under the fill (software renderers pay for every pixel).
      NineSliceBorder(frame, box.half, corner, image.outlinePoints * s, outline);
    } else {
      shape(box.half, image.outlinePoints * s, outline);
    }
  }
  // The cast gives null when there is no control, so plain images pass through here as well.
  const auto* toggle = dynamic_cast<const Toggle*>(control);
  if (toggle && toggle->IsOn()) color = Brighter(color, kToggleOnBrighten);
  if (const auto* area = e.GetComponent<ColorPickerArea>()) {
    DrawColorArea(*area, box.centre, box.half, v.alpha);
  } else {
    shape(box.half, 0.0f, color);
  }
  if (toggle) {
    DrawToggleMark(*toggle, box.centre, box.half, v.alpha);
  } else if (const auto* slider = dynamic_cast<const Slider*>(control)) {
    const float f = slider->NormalizedValue();
    // Runs from the left edge at 0 to the right edge at 1. With a half width of 100 and a value of
    // 0.75 it is 50, and the fill below has its centre at -25 and half width 75, so it covers -100
    // to 50.
    const float x = -box.half.x + 2.0f * box.half.x * f;
    const Affine fill{1.0f, 0.0f, 0.0f, -1.0f, {box.centre.x + (x - box.half.x) / 2 + 0.0f, box.centre.y}};
    const Vec2 fillHalf{(x + box.half.x) / 2, box.half.y * 0.6f};
    // At the very start of the range the fill would be under a pixel wide and is left out.
    if (fillHalf.x > 0.5f) NineSlice(fill, fillHalf, std::min(fillHalf.x, fillHalf.y), Brighter(color, 0.5f));
    const float knob = box.half.y * 1.3f;
    const Vec2 c{box.centre.x + x, box.centre.y};
    const Vec2 corners[4] = {{c.x - knob, c.y + knob}, {c.x + knob, c.y + knob}, {c.x + knob, c.y - knob}, {c.x - knob, c.y - knob}};
    Quad(corners, atlas_.Pick(ShapeAtlas::kDisc, 2.0f * knob), Color{1.0f, 1.0f, 1.0f, v.alpha});
  }
  EndItem();
}

void SceneDrawer::DrawModuleGrid(const ModuleGrid& grid, const Visit& v) {
  const int n = grid.modulesPerSide;
  // The module list must be exactly a full square; anything else draws nothing instead of reading
  // past its end.
  if (n <= 0 || grid.modules.size() != static_cast<size_t>(n) * static_cast<size_t>(n)) return;
  ScreenRect rect = grid.rect;
  rect.position += v.screenMove;
  const PixelRect r = screen_.ToPixels(rect);
  const int side = n + 2 * std::max(0, grid.quietModules);
  // A whole number of pixels per module keeps all modules equally large and their edges sharp.
  // With 29 modules and 4 quiet ones on each side, 200 pixels give floor(200 / 37) = 5 and a
  // square of 185. Never below 1, even if the square then outgrows its box.
  const float module = std::max(1.0f, std::floor(std::min(r.w, r.h) / static_cast<float>(side)));
  const float total = module * static_cast<float>(side);
  const Vec2 origin{std::round(r.Center().x - total / 2), std::round(r.Center().y - total / 2)};
  Color light = grid.lightColor;
  Color dark = grid.darkColor;
  light.a *= v.alpha;
  dark.a *= v.alpha;
  list_ = sceneList_;
  items_ = &sceneItems_;
  BeginItem(1, grid.sortingOrder, kNoTexture);
  auto box = [&](float x0, float y0, float x1, float y1, Color c) {
    const Vec2 corners[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    SolidQuad(corners, c);
  };
  // The light square goes first and fills the quiet border too; the dark modules are drawn over
  // it.
  box(origin.x, origin.y, origin.x + total, origin.y + total, light);
  const float inset = module * static_cast<float>(std::max(0, grid.quietModules));
  // One quad per run of dark modules in a row.
  for (int row = 0; row < n; ++row) {
    const float y0 = origin.y + inset + module * static_cast<float>(row);
    int col = 0;
    while (col < n) {
      if (!grid.modules[static_cast<size_t>(row * n + col)]) {
        ++col;
        continue;
      }
      const int start = col;
      while (col < n && grid.modules[static_cast<size_t>(row * n + col)]) ++col;
      box(origin.x + inset + module * static_cast<float>(start), y0, origin.x + inset + module * static_cast<float>(col), y0 + module, dark);
    }
  }
  EndItem();
}

// Draws the box of a switch, with a smaller filled one inside while it is on. The plate is already
// drawn, so this has to come after it in the same item.
void SceneDrawer::DrawToggleMark(const Toggle& toggle, Vec2 centre, Vec2 half, float alpha) {
  const float side = std::min(half.x, half.y);
  const bool wide = half.x > half.y * 1.5f;
  // On a wide plate the mark sits in a square at the left end, leaving the rest for a caption:
  // half sizes of 100 and 20 put it 80 left of the centre.
  const Vec2 at = wide ? Vec2{centre.x - half.x + half.y, centre.y} : centre;
  const float s = screen_.Scale();
  const float markHalf = side * 0.42f;
  const Affine frame{1.0f, 0.0f, 0.0f, -1.0f, at};
  Color rim = kToggleMarkColor;
  rim.a *= alpha;
  NineSliceBorder(frame, {markHalf, markHalf}, markHalf * 0.35f, std::max(1.0f, 4.0f * s), rim);
  if (!toggle.IsOn()) return;
  Color fill = kToggleOnColor;
  fill.a *= alpha;
  const float inner = markHalf * 0.62f;
  NineSlice(frame, {inner, inner}, inner * 0.35f, fill);
}

// Draws the picker's square or hue strip in place of the image's fill, then the marker at the
// current colour.
void SceneDrawer::DrawColorArea(const ColorPickerArea& area, Vec2 centre, Vec2 half, float alpha) {
  const ColorPicker* picker = area.picker.get();
  // An area without a picker shows hue 0, with no saturation and full value.
  const Hsv hsv = picker ? picker->GetHsv() : Hsv{0.0f, 0.0f, 1.0f};
  const float left = centre.x - half.x;
  const float bottom = centre.y + half.y;  // pixels run down
  const float w = 2.0f * half.x;
  const float h = 2.0f * half.y;
  auto at = [&](float fx, float fy) { return Vec2{left + fx * w, bottom - fy * h}; };
  auto faded = [&](Color c) { return c.WithAlpha(c.a * alpha); };
  if (area.kind == ColorPickerArea::Kind::SaturationValue) {
    const float n = static_cast<float>(kColorSquareCells);
    for (int i = 0; i < kColorSquareCells; ++i) {
      for (int j = 0; j < kColorSquareCells; ++j) {
        // Saturation grows to the right and value upwards.
        const float s0 = static_cast<float>(i) / n, s1 = static_cast<float>(i + 1) / n;
        const float v0 = static_cast<float>(j) / n, v1 = static_cast<float>(j + 1) / n;
        const Vec2 corners[4] = {at(s0, v0), at(s1, v0), at(s1, v1), at(s0, v1)};
        const Color colors[4] = {faded(HsvToRgb({hsv.h, s0, v0})), faded(HsvToRgb({hsv.h, s1, v0})),
                                 faded(HsvToRgb({hsv.h, s1, v1})), faded(HsvToRgb({hsv.h, s0, v1}))};
        ShadedQuad(corners, colors);
      }
    }
  } else {
    // The hue runs straight between the six pure colours, so six strips are exact.
    for (int k = 0; k < 6; ++k) {
      const float h0 = static_cast<float>(k) / 6.0f, h1 = static_cast<float>(k + 1) / 6.0f;
      const Vec2 corners[4] = {at(h0, 0.0f), at(h1, 0.0f), at(h1, 1.0f), at(h0, 1.0f)};
      const Color c0 = faded(HsvToRgb({h0, 1.0f, 1.0f}));
      // The strip ends on the hue it began with: for the last piece 1 is replaced by 0, the same
      // colour.
      const Color c1 = faded(HsvToRgb({h1 >= 1.0f ? 0.0f : h1, 1.0f, 1.0f}));
      const Color colors[4] = {c0, c1, c1, c0};
      ShadedQuad(corners, colors);
    }
  }
  // The marker: a light ring with a dark edge on the square; an upright bar
  // across the hue strip.
  const float s = screen_.Scale();
  const Vec2 mark = area.Marker();
  const Vec2 p = area.kind == ColorPickerArea::Kind::Hue ? at(mark.x, 0.5f) : at(mark.x, mark.y);
  if (area.kind == ColorPickerArea::Kind::Hue) {
    const Affine frame{1.0f, 0.0f, 0.0f, -1.0f, p};
    const Vec2 barHalf{7.0f * s, half.y + 8.0f * s};
    // The dark bar is larger by the edge on every side and is drawn first, so that only its rim
    // shows round the white one.
    NineSlice(frame, barHalf + Vec2{kColorMarkerEdgePoints * s, kColorMarkerEdgePoints * s}, 10.0f * s, faded(kColorMarkerEdge));
    NineSlice(frame, barHalf, 7.0f * s, faded(Color::White()));
    return;
  }
  auto ring = [&](float radius, Color c) {
    const Vec2 corners[4] = {{p.x - radius, p.y + radius}, {p.x + radius, p.y + radius}, {p.x + radius, p.y - radius},
                             {p.x - radius, p.y - radius}};
    Quad(corners, atlas_.Pick(ShapeAtlas::kRing, 2.0f * radius), faded(c));
  };
  const float r = kColorMarkerPoints * s / 2.0f;
  // At scale 1 the light ring has a radius of 19 and the dark one behind it 22, so the marker can
  // be seen on light and dark colours alike.
  ring(r + kColorMarkerEdgePoints * s * 0.6f, kColorMarkerEdge);
  ring(r, Color::White());
}

}  // namespace engine
