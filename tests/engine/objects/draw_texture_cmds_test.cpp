// Brush textures: importing PNG or JPEG pictures into the workbook with
// their limits, listing, selecting for the brush, and removal clearing
// strokes, pens and the brush.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "engine/document.h"
#include "engine/prefs.h"
#include "io/base64.h"
#include "model/drawing.h"
#include "picture_bytes.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

using picture_bytes::png_header_of;

// Takes brush textures through import, selection and removal, and checks after each step what the
// workbook, the brush and the saved pens hold. Imported pictures go into the workbook's texture
// list and take part in undo, while strokes, the brush and the pens refer to them by id. Refusals
// are tried first, and the list must still be empty before the first good import. Pictures of the
// same size and shade have the same bytes, which the duplicate check relies on.
std::string texture_png(std::uint32_t w, std::uint32_t h, std::uint8_t shade) {
  return picture_bytes::png_of(w, h, shade);
}

class TextureCommands : public test_util::CommandTest {
 protected:
  // The extra text is pasted in as raw JSON after the base64 member, so it must start with a
  // comma.
  std::string import(const std::string& bytes, const std::string& extra = "") {
    return run("draw.textureImport", R"({"base64": ")" + io::encode_base64(bytes) + "\"" + extra + "}");
  }
  // Gives the id of the last texture in the list, so one must have been imported before.
  std::string texture_id() { return doc().workbook->ink_textures->back().id; }
};

TEST_F(TextureCommands, ImportChecksAndDeduplicates) {
  EXPECT_EQ(run("draw.textureImport", "{}"), "null");
  EXPECT_EQ(engine.take_host_requests().at(0).name, "drawTextureImport");
  const std::string prefix = "error: invalid parameters for `draw.textureImport`: ";
  EXPECT_EQ(import("GIF89a\x01\0\x01\0"), prefix + "brush textures support PNG and JPEG only");
  EXPECT_EQ(import("plain"), prefix + "choose a valid PNG or JPEG brush texture");
  EXPECT_EQ(import(""), prefix + "image data must be non-empty and at most 4 MiB");
  EXPECT_EQ(import(texture_png(2, 2, 9), R"(, "mime": "image/jpeg")"),
            prefix + "declared MIME type does not match the image bytes");
  // 4096 x 977 is 4,001,792 pixels, over the limit although both sides are allowed. 4000 x 1000 is
  // exactly 4,000,000, so it passes that check and fails at decoding, having only a header.
  EXPECT_EQ(import(png_header_of(4096, 977)), prefix + "textures are limited to 4096 pixels per side and 4 million pixels");
  EXPECT_EQ(import(png_header_of(4000, 1000)), prefix + "image cannot decode within the 16 MiB limit");
  // 4 MiB is 4,194,304 bytes, which base64 writes as 5,592,408 characters; this text is one
  // longer.
  EXPECT_EQ(run("draw.textureImport", "{\"base64\": \"" + std::string(5'592'409, 'A') + "\"}"),
            prefix + "encoded image exceeds the 4 MiB brush texture limit");
  EXPECT_EQ(import(texture_png(2, 2, 9), ", \"name\": \"" + std::string(129, 'n') + "\""),
            prefix + "texture name must be 1\u2013128 bytes without control characters");
  EXPECT_TRUE(doc().workbook->ink_textures->empty());

  // The MIME type matches without regard to case, and with no name given the path supplies it:
  // grain.png becomes grain.
  const std::string first = import(texture_png(3, 2, 9), R"(, "mime": "IMAGE/PNG", "path": "/nowhere/grain.png")");
  EXPECT_NE(first.find(R"("deduplicated":false)"), std::string::npos) << first;
  EXPECT_EQ(doc().workbook->ink_textures->size(), 1u);
  EXPECT_EQ(doc().workbook->ink_textures->back().name, "grain");
  EXPECT_EQ(engine.brush_texture, texture_id());
  EXPECT_EQ(engine.texture_scale, 1.0f);
  const std::size_t undo_before = doc().undo.size();
  EXPECT_NE(import(texture_png(3, 2, 9)).find(R"("deduplicated":true)"), std::string::npos);
  EXPECT_EQ(doc().undo.size(), undo_before);
  EXPECT_EQ(doc().workbook->ink_textures->size(), 1u);
}

TEST_F(TextureCommands, SelectListAndRemove) {
  import(texture_png(2, 2, 1));
  const std::string id = texture_id();
  EXPECT_EQ(run("draw.textureSelect", R"({"id": "nope"})"),
            "error: invalid parameters for `draw.textureSelect`: texture id is not available in the active workbook");
  EXPECT_EQ(run("draw.textureSelect", R"({"scale": 11})"),
            "error: invalid parameters for `draw.textureSelect`: scale must be a finite number from 0.1 to 10");
  // The pen is put in and selected by hand, so that textureSelect has a selected pen to write the
  // new texture through to.
  CustomInkPen pen;
  pen.id = 1;
  engine.prefs.custom_ink_pens.push_back(pen);
  engine.selected_custom_pen = 1;
  EXPECT_EQ(run("draw.textureSelect", R"({"id": ")" + id + R"(", "scale": 2.5})"),
            R"({"id":")" + id + R"(","scale":2.5})");
  EXPECT_EQ(engine.prefs.custom_ink_pens[0].texture, id);
  const std::string list = run("draw.textureList", "{}");
  EXPECT_NE(list.find(R"("selected":true)"), std::string::npos) << list;
  EXPECT_EQ(list.find("data"), std::string::npos);

  run("draw.stroke", R"({"points": [[0,0],[4,4]], "width": 5})");
  ASSERT_EQ(sheet().shapes.back().ink->texture, id);
  EXPECT_EQ(sheet().shapes.back().ink->scale, 2.5f);
  EXPECT_EQ(run("draw.textureRemove", "{}"), "error: invalid parameters for `draw.textureRemove`: texture id is required");
  EXPECT_EQ(run("draw.textureRemove", R"({"id": ")" + id + "\"}"), R"({"removed":")" + id + R"(","selected":null})");
  EXPECT_TRUE(doc().workbook->ink_textures->empty());
  EXPECT_FALSE(sheet().shapes.back().ink->texture.has_value());
  EXPECT_EQ(sheet().shapes.back().ink->scale, 1.0f);
  EXPECT_EQ(sheet().shapes.back().fill, model::Color::rgb(5, 0, 0));
  EXPECT_FALSE(engine.prefs.custom_ink_pens[0].texture.has_value());
  // Removal is one undo step that brings texture and stroke back.
  run("edit.undo", "{}");
  EXPECT_EQ(doc().workbook->ink_textures->size(), 1u);
  EXPECT_EQ(sheet().shapes.back().ink->texture, id);
  // The scale of 2.5 outlives removal and undo in the brush, though removal had put the stroke's
  // own scale back to 1.
  EXPECT_EQ(run("draw.textureSelect", "{}"), R"({"id":null,"scale":2.5})");
}

}  // namespace
}  // namespace tabloom::engine
