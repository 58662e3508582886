// Shaped cell text's glyph pictures in the toolkit's atlas: rasterised with
// FreeType from the faces the shaping text chose, held per face, glyph and
// em up to a bound on their room, the least recently drawn left out first.
// A whole build gives them one room of the atlas, of a size in steps, and
// shelves them in it in an order of their own (so that the toolkit's own
// glyphs lie where they would with any other pictures of about as much
// room, and sample the texture alike); pictures asked for later go into its
// spare room after them, shelf by shelf, as the frame that asks for them
// draws, and only the texture's rows they change are uploaded.
#include "gui/shell/internal/face_glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "gui/shell/internal/cluster_glyphs.h"
#include "gui/shell/internal/font_texture.h"

namespace tabloom::gui {

namespace {

// The pictures, by face, glyph and em. Faces are the shaping text's, kept
// for the life of the process, so their addresses tell them apart.
using PictureKey = std::tuple<const view::FontFace*, std::uint32_t, int>;  // the em in 1/64 pixel
struct HeldPicture {
  std::shared_ptr<const view::FontFace> face;
  FaceGlyphPicture picture;
  bool placed = false;      // in the atlas as last built, or in its spare room since
  bool rasterised = false;  // `alpha` made
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;
  std::uint64_t used = 0;  // the build when it was last drawn or asked for
  int room_x = -1;         // its place in the room of the atlas being built
  int room_y = -1;
};

// A picture's em a glyph may be drawn from while its own is not held: at
// most this factor larger or smaller, and only while the ems a surface
// draws a face at keep changing (a gesture): within this many seconds of
// the toolkit's clock of the last frame that drew the face there at an em
// it has no picture at. A single change of size asks at once, and so do
// new glyphs at an em already drawn (a scroll), two surfaces drawing the
// same text at their own ems, and faces drawn for the first time.
constexpr float kStandInRatio = 1.4f;
constexpr double kGestureSeconds = 0.25;

// The pictures' room of the atlas as built: its rectangle in the texture,
// and the shelves filled so far (the open shelf's top, height and next
// column); what lies after them is spare.
struct SpareRoom {
  int rect = -1;
  int x = 0, y = 0, width = 0, height = 0;
  int shelf_top = 0, shelf_height = 0, shelf_x = 0;
  bool placed = false;
};

// The room's height goes in steps of this many rows, so that builds whose
// pictures take about as much room give the toolkit's packer the same
// rectangles to pack around.
constexpr int kRoomRowsStep = 256;

// Of a face on a surface (the grid, the formula bar, the interface's
// labels): the toolkit's time of the frame that last drew it there at an
// em new to it, and of the frame before that one that did.
struct SurfaceEms {
  double new_em_frame = -1e9;
  double earlier_new_em_frame = -1e9;
};

struct PictureStore {
  std::map<PictureKey, HeldPicture> held;
  // The faces' ems some picture is held or asked for at.
  std::set<std::pair<const view::FontFace*, int>> ems;
  std::map<std::pair<std::string, const view::FontFace*>, SurfaceEms> surfaces;
  bool asked = false;
  std::uint64_t build = 1;
  FT_Library library = nullptr;
  std::map<const view::FontFace*, FT_Face> faces;
  SpareRoom spare;
  // The ems drawn from a nearby picture, by the frame that last drew them.
  std::map<PictureKey, int> standing_in;
  int stand_in_frame = 0;        // the last frame that drew one
  bool new_stand_in = false;     // one came since the window last looked
  double last_new_stand_in = 0;  // when, by the window's clock
  // The texture's rows pictures were put into during the frame, to upload.
  int dirty_first = 0, dirty_last = 0;
  FaceGlyphAtlasCounts counts;
};
PictureStore& store() {
  static PictureStore s;
  return s;
}

// A screen of East Asian text at several zooms fits in the bound; a long
// scroll through many ideographs lets the ones drawn least recently go.
constexpr std::size_t kMaxPictureTexels = kMaxFaceGlyphTexels;

FT_Face face_of(PictureStore& s, const std::shared_ptr<const view::FontFace>& face) {
  if (auto it = s.faces.find(face.get()); it != s.faces.end()) return it->second;
  FT_Face& slot = s.faces[face.get()];
  if (s.library == nullptr && FT_Init_FreeType(&s.library) != 0) s.library = nullptr;
  if (s.library == nullptr || !face->bytes) return nullptr;
  if (FT_New_Memory_Face(s.library, reinterpret_cast<const FT_Byte*>(face->bytes->data()),
                         static_cast<FT_Long>(face->bytes->size()), static_cast<FT_Long>(face->index),
                         &slot) != 0) {
    slot = nullptr;
  }
  return slot;
}

void rasterise(PictureStore& s, const PictureKey& key, HeldPicture& p) {
  p.rasterised = true;
  p.width = p.height = 0;
  p.alpha.clear();
  const int em64 = std::get<2>(key);
  p.picture = FaceGlyphPicture{};
  p.picture.em = static_cast<float>(em64) / 64.0f;
  FT_Face face = face_of(s, p.face);
  if (face == nullptr || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(em64), 72, 72) != 0) return;
  if (FT_Load_Glyph(face, std::get<1>(key), FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0)
    return;
  const FT_GlyphSlot slot = face->glyph;
  if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  p.width = static_cast<int>(slot->bitmap.width);
  p.height = static_cast<int>(slot->bitmap.rows);
  p.alpha.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int row = 0; row < p.height; ++row) {
    const unsigned char* src = slot->bitmap.buffer + static_cast<std::ptrdiff_t>(row) * slot->bitmap.pitch;
    std::copy(src, src + p.width, p.alpha.begin() + static_cast<std::ptrdiff_t>(row) * p.width);
  }
  p.picture.left = static_cast<float>(slot->bitmap_left);
  p.picture.top = static_cast<float>(-slot->bitmap_top);
  p.picture.width = static_cast<float>(p.width);
  p.picture.height = static_cast<float>(p.height);
}

// A picture's room: itself and its gap right and below, so that a picture
// drawn between pixels or scaled never samples its neighbour (the room
// keeps the gutter left of its first column and above its first shelf).
std::size_t room_of(const HeldPicture& p) {
  return static_cast<std::size_t>(p.width + kPictureGutter) *
         static_cast<std::size_t>(p.height + kPictureGutter);
}

// Copies the picture into the atlas's pixels at (x, y) and notes where it lies.
void put_picture(HeldPicture& p, unsigned char* pixels, int tex_w, int tex_h, int x, int y) {
  for (int row = 0; row < p.height; ++row) {
    std::copy_n(p.alpha.begin() + static_cast<std::ptrdiff_t>(row) * p.width, p.width,
                pixels + static_cast<std::ptrdiff_t>(y + row) * tex_w + x);
  }
  const float u = 1.0f / static_cast<float>(tex_w);
  const float v = 1.0f / static_cast<float>(tex_h);
  p.picture.u0 = static_cast<float>(x) * u;
  p.picture.v0 = static_cast<float>(y) * v;
  p.picture.u1 = static_cast<float>(x + p.width) * u;
  p.picture.v1 = static_cast<float>(y + p.height) * v;
  p.placed = true;
}

// The nearest em of the glyph placed within `kStandInRatio` of `em64`.
HeldPicture* stand_in_for(PictureStore& s, const view::FontFace* face, std::uint32_t glyph, int em64) {
  HeldPicture* best = nullptr;
  float best_ratio = kStandInRatio;
  for (auto it = s.held.lower_bound(PictureKey{face, glyph, 0});
       it != s.held.end() && std::get<0>(it->first) == face && std::get<1>(it->first) == glyph; ++it) {
    if (!it->second.placed) continue;
    const float a = static_cast<float>(std::get<2>(it->first));
    const float b = static_cast<float>(em64);
    const float ratio = std::max(a, b) / std::min(a, b);
    if (ratio < best_ratio) {
      best_ratio = ratio;
      best = &it->second;
    }
  }
  return best;
}

// Where a picture of `w` by `h` texels (with its gap) goes in the spare
// room after `room`'s shelves, which it then takes; none when it does not fit.
std::optional<std::pair<int, int>> shelf_place(SpareRoom& room, int w, int h) {
  if (w > room.width) return std::nullopt;
  SpareRoom after = room;
  // A new shelf when the open one is full across, or too low for the
  // picture and not empty.
  if (after.shelf_x + w > after.width || (h > after.shelf_height && after.shelf_x > 0)) {
    after.shelf_top += after.shelf_height;
    after.shelf_height = 0;
    after.shelf_x = 0;
  }
  after.shelf_height = std::max(after.shelf_height, h);
  if (after.shelf_top + after.shelf_height > after.height) return std::nullopt;
  const std::pair<int, int> at{after.x + after.shelf_x, after.y + after.shelf_top};
  after.shelf_x += w;
  room = after;
  return at;
}

// A picture asked for while the frame draws goes into the spare room at
// once, so the frame that asked draws it (its rows are uploaded before the
// frame is rendered); false when the atlas has no room for it now.
bool place_now(PictureStore& s, const PictureKey& key, HeldPicture& p) {
  if (ImGui::GetCurrentContext() == nullptr) return false;
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (!s.spare.placed || atlas.TexPixelsAlpha8 == nullptr || !atlas.IsBuilt()) return false;
  rasterise(s, key, p);
  if (p.width <= 0 || p.height <= 0) {
    p.placed = true;  // draws nothing
    return true;
  }
  const std::optional<std::pair<int, int>> at =
      shelf_place(s.spare, p.width + kPictureGutter, p.height + kPictureGutter);
  if (!at) return false;
  put_picture(p, atlas.TexPixelsAlpha8, atlas.TexWidth, atlas.TexHeight, at->first, at->second);
  if (s.dirty_first >= s.dirty_last) {
    s.dirty_first = at->second;
    s.dirty_last = at->second + p.height;
  } else {
    s.dirty_first = std::min(s.dirty_first, at->second);
    s.dirty_last = std::max(s.dirty_last, at->second + p.height);
  }
  ++s.counts.added;
  ++s.counts.placed_in_frame;
  return true;
}

}  // namespace

bool face_is_bold(const std::shared_ptr<const view::FontFace>& face) {
  if (!face) return false;
  const FT_Face opened = face_of(store(), face);
  return opened != nullptr && (opened->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

const FaceGlyphPicture* face_glyph_picture(const std::shared_ptr<const view::FontFace>& face,
                                           std::uint32_t glyph, float em, std::string_view surface) {
  if (!face) return nullptr;
  PictureStore& s = store();
  const int em64 = static_cast<int>(std::lround(em * 64.0f));
  const PictureKey key{face.get(), glyph, em64};
  if (auto it = s.held.find(key); it != s.held.end()) {
    it->second.used = s.build;
    return it->second.placed ? &it->second.picture : nullptr;
  }
  // An em no picture of the face is made at yet while the surface's ems
  // keep changing (a zoom under way): a nearby one stands in until the em
  // has stayed for a moment.
  const bool toolkit = ImGui::GetCurrentContext() != nullptr;
  HeldPicture* near = nullptr;
  if (!s.ems.contains({face.get(), em64})) {
    auto clock = s.surfaces.try_emplace({std::string(surface), face.get()}).first;
    const double time = toolkit ? ImGui::GetTime() : 0.0;
    if (time != clock->second.new_em_frame) {
      clock->second.earlier_new_em_frame = clock->second.new_em_frame;
      clock->second.new_em_frame = time;
    }
    const bool gesture = time - clock->second.earlier_new_em_frame <= kGestureSeconds;
    near = gesture ? stand_in_for(s, face.get(), glyph, em64) : nullptr;
  }
  if (near != nullptr) {
    near->used = s.build;
    const int frame = toolkit ? ImGui::GetFrameCount() : 0;
    if (frame > s.stand_in_frame) {
      // Only the last frame's ems are asked for once they settle.
      std::erase_if(s.standing_in, [&](const auto& entry) { return entry.second < s.stand_in_frame; });
      s.stand_in_frame = frame;
    }
    auto [at, added] = s.standing_in.try_emplace(key, frame);
    at->second = frame;
    s.new_stand_in = s.new_stand_in || added;
    ++s.counts.stand_ins;
    return &near->picture;
  }
  HeldPicture& p = s.held[key];
  s.ems.emplace(face.get(), em64);
  p.used = s.build;
  p.face = face;
  if (!s.asked && place_now(s, key, p)) return &p.picture;
  s.asked = true;
  return nullptr;
}

void upload_placed_face_glyphs() {
  PictureStore& s = store();
  if (s.dirty_first >= s.dirty_last) return;
  upload_font_texture_rows(s.dirty_first, s.dirty_last - s.dirty_first);
  s.dirty_first = s.dirty_last = 0;
  ++s.counts.uploads;
}

bool face_glyphs_asked() { return store().asked; }

bool ask_settled_face_glyphs(double now_ms) {
  PictureStore& s = store();
  if (s.standing_in.empty() || s.new_stand_in || now_ms - s.last_new_stand_in < kFaceGlyphSettleMs) return false;
  int last = 0;
  for (const auto& [key, frame] : s.standing_in) last = std::max(last, frame);
  for (const auto& [key, frame] : s.standing_in) {
    if (frame != last || s.held.contains(key)) continue;
    // The face, from a picture of it the glyph stood in with.
    std::shared_ptr<const view::FontFace> face;
    for (auto it = s.held.lower_bound(PictureKey{std::get<0>(key), 0, 0});
         it != s.held.end() && std::get<0>(it->first) == std::get<0>(key) && !face; ++it) {
      face = it->second.face;
    }
    if (!face) continue;
    HeldPicture& p = s.held[key];
    s.ems.emplace(std::get<0>(key), std::get<2>(key));
    p.used = s.build;
    p.face = std::move(face);
    s.asked = true;
  }
  s.standing_in.clear();
  return true;
}

std::optional<double> face_glyphs_settle_in(double now_ms) {
  PictureStore& s = store();
  if (s.standing_in.empty()) return std::nullopt;
  if (s.new_stand_in) {
    s.new_stand_in = false;
    s.last_new_stand_in = now_ms;
  }
  return std::max(kFaceGlyphSettleMs - (now_ms - s.last_new_stand_in), 0.0);
}

void reserve_face_glyphs(ImFontAtlas& atlas) {
  PictureStore& s = store();
  // The most recently drawn first, within the bound.
  std::vector<std::pair<std::uint64_t, PictureKey>> order;
  order.reserve(s.held.size());
  for (const auto& [key, p] : s.held) order.emplace_back(p.used, key);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // What the frames since the last build drew is always kept (a frame that
  // lost its own pictures would ask for them again forever); what earlier
  // frames drew, while they take at most half the bound, so that the other
  // half is left spare for the pictures asked for next.
  std::size_t texels = 0;
  std::size_t kept = 0;
  for (const auto& [used, key] : order) {
    HeldPicture& p = s.held.at(key);
    if (!p.rasterised) rasterise(s, key, p);
    const std::size_t room = room_of(p);
    if (used < s.build && texels + room > kMaxPictureTexels / 2) break;
    texels += room;
    ++kept;
  }
  for (std::size_t i = kept; i < order.size(); ++i) s.held.erase(order[i].second);
  s.ems.clear();
  for (const auto& [key, p] : s.held) s.ems.emplace(std::get<0>(key), std::get<2>(key));
  // The held pictures on the room's shelves, the tallest first and those
  // as tall by their face's file, glyph and em: not by the order frames
  // asked for them in, nor by where their faces lie in memory.
  std::vector<std::pair<const PictureKey*, HeldPicture*>> shelved;
  shelved.reserve(s.held.size());
  for (auto& [key, p] : s.held) {
    p.placed = false;
    p.room_x = p.room_y = -1;
    if (p.width > 0 && p.height > 0) shelved.emplace_back(&key, &p);
  }
  std::sort(shelved.begin(), shelved.end(), [](const auto& a, const auto& b) {
    if (a.second->height != b.second->height) return a.second->height > b.second->height;
    const view::FontFace& fa = *a.second->face;
    const view::FontFace& fb = *b.second->face;
    return std::tie(fa.path, fa.index, std::get<1>(*a.first), std::get<2>(*a.first)) <
           std::tie(fb.path, fb.index, std::get<1>(*b.first), std::get<2>(*b.first));
  });
  SpareRoom room;
  room.width = kFaceGlyphSpareWidth;
  room.height = std::numeric_limits<int>::max() / 2;
  for (auto& [key, p] : shelved) {
    if (const std::optional<std::pair<int, int>> at =
            shelf_place(room, p->width + kPictureGutter, p->height + kPictureGutter)) {
      p->room_x = at->first;
      p->room_y = at->second;
    }
  }
  // After them, spare room for the pictures later frames ask for: twice as
  // much as the held ones take (a zoom's next ems), the whole room at
  // least a strip, within the bound, and up to the next step of rows.
  // Until a text needs pictures at all (Latin text never does) there is no
  // room, and the atlas holds the interface's fonts alone.
  s.spare = SpareRoom{};
  const std::size_t width = kFaceGlyphSpareWidth;
  const std::size_t held_rows = static_cast<std::size_t>(room.shelf_top + room.shelf_height);
  const std::size_t bound_rows = std::max(kMaxPictureTexels / width, held_rows);
  const std::size_t wanted = std::max<std::size_t>(held_rows + 2 * texels / width, kFaceGlyphSpareMinRows);
  const std::size_t step = kRoomRowsStep;
  const std::size_t rows = std::min((wanted + step - 1) / step * step, bound_rows);
  if (!s.held.empty() && rows > 0) {
    // With a gutter left and above, where the toolkit may pack another
    // picture against the room.
    room.rect = atlas.AddCustomRectRegular(kFaceGlyphSpareWidth + kPictureGutter,
                                           static_cast<int>(rows) + kPictureGutter);
    room.height = static_cast<int>(rows);
    s.spare = room;
  }
  s.asked = false;
  s.standing_in.clear();
  ++s.build;
  ++s.counts.builds;
}

void place_face_glyphs(ImFontAtlas& atlas) {
  PictureStore& s = store();
  s.dirty_first = s.dirty_last = 0;  // the whole texture goes up
  unsigned char* pixels = nullptr;
  int tex_w = 0, tex_h = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &tex_w, &tex_h);
  const ImFontAtlasCustomRect* r = s.spare.rect >= 0 ? atlas.GetCustomRectByIndex(s.spare.rect) : nullptr;
  s.spare.placed = pixels != nullptr && r != nullptr && r->IsPacked();
  if (s.spare.placed) {
    s.spare.x = r->X + kPictureGutter;
    s.spare.y = r->Y + kPictureGutter;
  }
  for (auto& [key, p] : s.held) {
    if (p.width <= 0 || p.height <= 0) {
      p.placed = true;  // draws nothing
      continue;
    }
    if (!s.spare.placed || p.room_x < 0) continue;
    put_picture(p, pixels, tex_w, tex_h, s.spare.x + p.room_x, s.spare.y + p.room_y);
  }
}

bool add_asked_face_glyphs(ImFontAtlas& atlas) {
  PictureStore& s = store();
  if (!s.asked) return true;
  SpareRoom& room = s.spare;
  unsigned char* pixels = atlas.TexPixelsAlpha8;
  const int tex_w = atlas.TexWidth;
  const int tex_h = atlas.TexHeight;
  if (!room.placed || pixels == nullptr || !atlas.IsBuilt()) return false;
  std::vector<std::pair<PictureKey, HeldPicture*>> asked;
  for (auto& [key, p] : s.held) {
    if (!p.placed) asked.emplace_back(key, &p);
  }
  // Tallest first, so the shelves waste little.
  for (auto& [key, p] : asked) {
    if (!p->rasterised) rasterise(s, key, *p);
  }
  std::stable_sort(asked.begin(), asked.end(),
                   [](const auto& a, const auto& b) { return a.second->height > b.second->height; });
  // Where each goes, before anything is written: all of them fit or none is placed.
  SpareRoom after = room;
  std::vector<std::pair<int, int>> places;
  for (const auto& [key, p] : asked) {
    if (p->width <= 0 || p->height <= 0) {
      places.emplace_back(-1, -1);
      continue;
    }
    const std::optional<std::pair<int, int>> at =
        shelf_place(after, p->width + kPictureGutter, p->height + kPictureGutter);
    if (!at) return false;
    places.push_back(*at);
  }
  int first_row = tex_h;
  int last_row = 0;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    HeldPicture& p = *asked[i].second;
    const auto [x, y] = places[i];
    if (x < 0) {
      p.placed = true;  // draws nothing
      continue;
    }
    put_picture(p, pixels, tex_w, tex_h, x, y);
    first_row = std::min(first_row, y);
    last_row = std::max(last_row, y + p.height);
    ++s.counts.added;
  }
  room = after;
  s.asked = false;
  if (s.dirty_first < s.dirty_last) {
    first_row = std::min(first_row, s.dirty_first);
    last_row = std::max(last_row, s.dirty_last);
    s.dirty_first = s.dirty_last = 0;
  }
  if (first_row < last_row) {
    upload_font_texture_rows(first_row, last_row - first_row);
    ++s.counts.uploads;
  }
  return true;
}

void forget_face_glyphs() {
  PictureStore& s = store();
  for (auto& [key, p] : s.held) {
    p.placed = false;
    p.room_x = p.room_y = -1;
  }
  s.spare = SpareRoom{};
  s.standing_in.clear();
  if (!s.held.empty()) s.asked = true;
}

std::size_t face_glyphs_held() {
  std::size_t n = 0;
  for (const auto& [key, p] : store().held) n += p.placed ? 1 : 0;
  return n;
}

FaceGlyphAtlasCounts face_glyph_atlas_counts() {
  const PictureStore& s = store();
  FaceGlyphAtlasCounts out = s.counts;
  for (const auto& [key, p] : s.held) out.held_texels += p.placed && p.width > 0 ? room_of(p) : 0;
  // The room less its shelves filled so far.
  const auto w = static_cast<std::size_t>(s.spare.width);
  out.spare_texels = w * static_cast<std::size_t>(s.spare.height) -
                     (w * static_cast<std::size_t>(s.spare.shelf_top) +
                      static_cast<std::size_t>(s.spare.shelf_x) * static_cast<std::size_t>(s.spare.shelf_height));
  return out;
}

}  // namespace tabloom::gui
