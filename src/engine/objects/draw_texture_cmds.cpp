// The brush texture commands: import a PNG or JPEG picture into the active
// workbook as a texture, list the textures, select one for the brush, and
// remove one with every reference to it.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/file/file_io.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/draw_handlers.h"
#include "engine/objects/internal/ink_brush.h"
#include "engine/objects/internal/object_edit.h"
#include "io/base64.h"
#include "io/image/image_header.h"
#include "model/ink.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// The base64 length of 4 MiB: 4,194,304 bytes make 1,398,102 groups of three, the last one padded,
// and each group takes four characters, which gives 5,592,408.
constexpr std::size_t kMaxTextureBase64 = 5'592'408;
constexpr std::string_view kTextureMissing = "texture id is not available in the active workbook";

// The pointer leads into the workbook's own list, so use it before any edit that adds or removes
// textures. Null means the id is unknown.
const model::InkTexture* texture_in(const model::Workbook& wb, std::string_view id) {
  for (const model::InkTexture& t : *wb.ink_textures)
    if (t.id == id) return &t;
  return nullptr;
}

// Hands the brush texture limits and messages to the shared picture check. The result is the MIME
// type that the import stores and reports. Several messages spell out limits, so they must change
// along with the model constants above them.
CommandResult<std::string> validate_texture_image(std::string_view bytes,
                                                  std::optional<std::string_view> mime) {
  static constexpr PictureRules kTexture{
      .command = "draw.textureImport",
      .max_bytes = model::kMaxTextureBytes,
      .max_side = model::kMaxTextureSide,
      .max_pixels = model::kMaxTexturePixels,
      .decode_bytes = model::kMaxInkTextureBytes,
      .empty_too_large = true,
      .too_large = "image data must be non-empty and at most 4 MiB",
      .unrecognised = "choose a valid PNG or JPEG brush texture",
      .unsupported = "brush textures support PNG and JPEG only",
      .mime_mismatch = "declared MIME type does not match the image bytes",
      .too_many_pixels = "textures are limited to 4096 pixels per side and 4 million pixels",
      .undecodable = "image cannot decode within the 16 MiB limit"};
  return check_picture_bytes(bytes, kTexture, mime);
}

}  // namespace

CommandResult<JsonValue> draw_texture_import_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "draw.textureImport";
  const std::optional<std::string> base64 = arg_str(params, "base64");
  const std::optional<std::string> path = arg_str(params, "path");
  // With no source given, the host is asked to open a file dialog and the command ends with null.
  // No workbook is needed to get this far.
  if (!base64 && !path) {
    engine.push_host_request(HostRequest::open_dialog("drawTextureImport", JsonValue::object()));
    return JsonValue();
  }
  std::string bytes;
  if (base64) {
    // Tested on the encoded text, so an oversized input is refused before any memory is spent on
    // decoding it. When both sources are given, base64 supplies the bytes and the path is not
    // read.
    if (base64->size() > kMaxTextureBase64)
      return CommandError::invalid_params(kId, "encoded image exceeds the 4 MiB brush texture limit");
    std::optional<std::string> decoded = io::decode_base64(*base64);
    if (!decoded) return CommandError::invalid_params(kId, "invalid base64 image data");
    bytes = std::move(*decoded);
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(bytes, read_regular_file(*path, model::kMaxTextureBytes));
  }
  const std::optional<std::string> declared = arg_str(params, "mime");
  YXO_CMD_ASSIGN_OR_RETURN(
      const std::string mime,
      validate_texture_image(bytes, declared ? std::optional<std::string_view>(*declared) : std::nullopt));
  std::string name = arg_str(params, "name").value_or("");
  // Only an absent name gets a default: the file name without its extension, so
  // "brushes/chalk.png" gives "chalk", or a fixed text when there is no path. A name given as
  // empty is passed on as it is.
  if (!arg_str(params, "name")) name = path ? std::filesystem::path(*path).stem().string() : "Brush texture";
  // Dereferenced without a test, which relies on validate_texture_image having accepted these same
  // bytes; keep this after that call.
  const io::HeaderImageSize size = *io::image_size_from_header(bytes);
  core::Result<model::InkTexture> texture = model::InkTexture::create(
      name, mime, size.width, size.height, model::Bytes(bytes.begin(), bytes.end()));
  if (!texture.ok()) return CommandError::invalid_params(kId, texture.error());
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // Copied out now because the edit below moves the texture away, while the id is still needed for
  // the brush and the result.
  const std::string id = texture->id;
  const bool deduplicated = texture_in(*doc->workbook, id) != nullptr;
  // When the workbook already holds this id, no edit is run and the workbook stays unchanged; the
  // existing texture is simply selected.
  if (!deduplicated) {
    YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
      const core::Result<std::string> added = ctx.workbook.add_ink_texture(std::move(texture).value());
      if (!added.ok()) return CommandError::invalid_params(kId, added.error());
      return JsonValue();
    }));
  }
  // Reached only when the texture is in the workbook, whether just added or already there, so a
  // failed edit leaves the brush on its former texture.
  engine.brush_texture = id;
  // A scale that is NaN, infinite, zero or negative is put back to 1; a usable one is kept across
  // imports.
  if (!(std::isfinite(engine.texture_scale) && engine.texture_scale > 0.0f)) engine.texture_scale = 1.0f;
  JsonValue out = JsonValue::object();
  out.set("id", id);
  out.set("mime", mime);
  out.set("width", static_cast<std::uint64_t>(size.width));
  out.set("height", static_cast<std::uint64_t>(size.height));
  out.set("selected", JsonValue(true));
  out.set("deduplicated", JsonValue(deduplicated));
  out.order_keys_deep();
  return out;
}

CommandResult<JsonValue> draw_texture_list_command(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  // Listing can change the engine: a brush texture that the active workbook lacks is dropped
  // first, so the brush does not keep an id that is absent from the list.
  if (engine.brush_texture && texture_in(wb, *engine.brush_texture) == nullptr) engine.brush_texture.reset();
  JsonValue list = JsonValue::array();
  for (const model::InkTexture& t : *wb.ink_textures) {
    JsonValue item = JsonValue::object();
    item.set("id", t.id);
    item.set("name", t.name);
    item.set("mime", t.mime);
    item.set("width", static_cast<std::uint64_t>(t.width));
    item.set("height", static_cast<std::uint64_t>(t.height));
    item.set("selected", JsonValue(engine.brush_texture == t.id));
    item.order_keys_deep();
    list.items().push_back(std::move(item));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("textures", std::move(list));
  return out;
}

CommandResult<JsonValue> draw_texture_select_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "draw.textureSelect";
  YXO_CMD_ASSIGN_OR_RETURN(const float scale, texture_scale_arg(engine, params, "scale", kId));
  std::optional<std::string> id = arg_str(params, "id");
  // An empty id means the same as none: the brush texture is cleared, while the scale is still
  // set.
  if (id && id->empty()) id.reset();
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  if (id && texture_in(*doc->workbook, *id) == nullptr)
    return CommandError::invalid_params(kId, std::string(kTextureMissing));
  // The state changes start here, after the scale, the workbook and the id have all been checked.
  engine.brush_texture = id;
  engine.texture_scale = scale;
  // The selected pen is updated along with the brush; otherwise selecting it again would load its
  // old texture and scale back. Other pens are left alone.
  if (engine.selected_custom_pen) {
    for (CustomInkPen& pen : engine.prefs.custom_ink_pens) {
      if (pen.id != *engine.selected_custom_pen) continue;
      pen.texture = id;
      pen.texture_scale = scale;
    }
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("id", id ? JsonValue(*id) : JsonValue());
  out.set_ordered("scale", static_cast<double>(scale));
  return out;
}

CommandResult<JsonValue> draw_texture_remove_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "draw.textureRemove";
  const std::optional<std::string> id = arg_str(params, "id");
  if (!id) return CommandError::invalid_params(kId, "texture id is required");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  if (texture_in(*doc->workbook, *id) == nullptr)
    return CommandError::invalid_params(kId, std::string(kTextureMissing));
  // The texture and the references to it in the sheets' shapes go in a single run_edit call, so
  // the workbook change is one edit.
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    if (!ctx.workbook.remove_ink_texture(*id))
      return CommandError::invalid_params(kId, "texture was removed before the command completed");
    for (std::size_t s = 0; s < ctx.workbook.sheet_count(); ++s) {
      const model::Sheet* read = ctx.workbook.sheet(s);
      // Looks through the read-only sheet first, so sheet_mut is called only for sheets that have
      // a shape using this texture.
      const bool uses = std::any_of(read->shapes.begin(), read->shapes.end(), [&](const model::Shape& shape) {
        return shape.ink && shape.ink->texture == *id;
      });
      if (!uses) continue;
      for (model::Shape& shape : ctx.workbook.sheet_mut(s)->shapes) {
        if (!shape.ink || shape.ink->texture != *id) continue;
        shape.ink->texture.reset();
        // The scale goes back to 1 together with the texture it applied to.
        shape.ink->scale = 1.0f;
      }
    }
    return JsonValue();
  }));
  // The brush and the saved pens lie outside the workbook edit, so they are cleaned up separately,
  // and only once the edit has succeeded.
  if (engine.brush_texture == *id) engine.brush_texture.reset();
  // All saved pens are searched, not just the selected one. Their texture scale is kept.
  for (CustomInkPen& pen : engine.prefs.custom_ink_pens)
    if (pen.texture == *id) pen.texture.reset();
  JsonValue out = JsonValue::object();
  out.set_ordered("removed", *id);
  // The brush may still hold a different texture, which is reported here; null means it has none.
  out.set_ordered("selected", engine.brush_texture ? JsonValue(*engine.brush_texture) : JsonValue());
  return out;
}

}  // namespace tabloom::engine
