// The atlas's texture on the renderer: one channel of coverage, uploaded
// as it is rather than widened to four (a 2048 x 4096 atlas is 8 MiB, not
// 32). Included only by the shell's sources.
#pragma once

namespace tabloom::gui {

// The renderer samples the atlas with linear filtering, and the toolkit
// draws a glyph wherever its pen stands, between pixels too: a glyph's quad
// then reads up to one texel beyond its picture's edges. The toolkit packs
// the rectangles the program reserves for its pictures against one another
// and against its own glyphs with no texel between them, so every picture
// the program puts into the atlas keeps this many blank texels on each of
// its sides, which no other picture takes.
inline constexpr int kPictureGutter = 1;

// Makes the renderer's device objects over an empty atlas, so that the
// renderer never widens the toolkit's atlas to four channels, built or
// not. Called once the renderer has started, before the first frame.
void prepare_renderer(bool modern);
// Uploads the atlas as built (building it first if it is not) and hands
// the toolkit the texture; the previous one is deleted.
void upload_font_texture(bool modern);
// Uploads `count` rows of the atlas's pixels from `first` into the texture
// made by the last upload (pictures added into its spare room); nothing
// when there is none.
void upload_font_texture_rows(int first, int count);
// Deletes the texture (before the renderer's context goes); the toolkit's
// texture id becomes none.
void delete_font_texture();

}  // namespace tabloom::gui
