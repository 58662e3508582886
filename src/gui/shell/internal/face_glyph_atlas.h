// The room of shaped cell text's glyph pictures in the toolkit's atlas
// between whole builds: each build leaves spare room after the pictures it
// shelves, and pictures the frames ask for afterwards go into it, uploaded as
// a part of the texture, until it is full (then the atlas is built whole
// again, which packs the pictures afresh and drops the least recently
// drawn). While a zoom gesture changes the em frame by frame, a glyph is
// drawn from the picture of the nearest em held, and the gesture's own em
// is rasterised once it has stayed the same for a moment. Included only by
// the shell's sources; the pictures themselves are in cluster_glyphs.h.
#pragma once

#include <cstddef>
#include <optional>

struct ImFontAtlas;

namespace tabloom::gui {

// The pictures' room a build makes, in texels: at least this much, or
// enough for its pictures and twice as much spare, within the bound.
inline constexpr int kFaceGlyphSpareWidth = 1000;
inline constexpr int kFaceGlyphSpareMinRows = 512;

// Puts the pictures frames asked for since the last build into the spare
// room, rasterising them, and uploads the rows of the texture they changed.
// False when some do not fit: then the atlas is to be built whole again
// (`face_glyphs_asked` stays true).
bool add_asked_face_glyphs(ImFontAtlas& atlas);

// A picture asked for while a frame draws goes into the spare room at once
// when it fits there (`face_glyph_picture` then gives it), so the frame
// that asked draws it and is not drawn again: before the frame is rendered
// the texture's rows they changed are uploaded.
void upload_placed_face_glyphs();

// How long a zoom's em must stay the same before its pictures are made.
inline constexpr double kFaceGlyphSettleMs = 150.0;
// At the start of a frame: when the ems drawn from nearby pictures have
// stayed the same for `kFaceGlyphSettleMs`, the pictures of the ems the last
// frame drew that way are asked for, and true is returned (the frame is to
// be drawn). `now_ms` is any steady clock in milliseconds.
bool ask_settled_face_glyphs(double now_ms);
// After a frame: the milliseconds until the ems drawn from nearby pictures
// settle, none when no glyph was drawn that way.
std::optional<double> face_glyphs_settle_in(double now_ms);

// What the atlas did with the pictures: whole builds that packed them,
// pictures added into the spare room (in the frame that asked for them, or
// between frames) and uploads of a part of the texture,
// and glyphs drawn from a picture of a nearby em; and the room in texels
// the pictures held take (each with its gap) and the spare room the last
// build's room has left (both together within `kMaxFaceGlyphTexels`).
struct FaceGlyphAtlasCounts {
  std::size_t builds = 0;
  std::size_t added = 0;
  std::size_t uploads = 0;
  std::size_t stand_ins = 0;
  std::size_t placed_in_frame = 0;  // of `added`: by the frame that asked
  std::size_t held_texels = 0;
  std::size_t spare_texels = 0;
};
FaceGlyphAtlasCounts face_glyph_atlas_counts();

}  // namespace tabloom::gui
