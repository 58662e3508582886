// The commands that put objects on the active sheet: sparklines, pictures
// (floating or inside a cell), shapes, text boxes and icons, and the text of
// a text box.
#include <string>

#include "core/json.h"
#include "core/unicode.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/file/file_io.h"
#include "engine/format/internal/style_pipeline.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/chart_build.h"
#include "engine/objects/internal/object_edit.h"
#include "engine/objects/internal/object_handlers.h"
#include "io/base64.h"
#include "model/sparkline.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::json::JsonValue;

namespace {

// Builds sparklines, pictures, shapes, text boxes and icons from command parameters and puts them
// on the active sheet. A handler first checks its arguments and reads the document, then makes the
// change inside a run_edit callback, on the sheet that sheet_mut_checked returns. Shapes, icons
// and floating pictures take an id from new_object_id and end in append_object, which also refuses
// a protected sheet. Sparklines and cell pictures belong to a cell instead of having an id, so
// they run their own edit.
CommandResult<const Document*> object_doc(const Engine& engine) { return engine.active_document_or_err(); }

// `at` on the active sheet, else the active cell.
CommandResult<CellRef> object_cell(const Engine& engine, const JsonValue& params) {
  // An `at` that resolves with an error ends the command; only an empty result falls back to the
  // active cell.
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> at,
                           resolve_cell_on_active_sheet(engine, params, "at"));
  if (at) return *at;
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, object_doc(engine));
  return doc->selection.active;
}

CommandResult<std::uint32_t> new_object_id(const Engine& engine) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, object_doc(engine));
  const core::Result<std::uint32_t> id = doc->workbook->next_object_id();
  // When the workbook cannot supply an id, the command fails with the workbook's own error, before
  // any edit has begun.
  if (!id.ok()) return CommandError::failed(id.error());
  return *id;
}

std::uint64_t active_sheet_of_engine(const Engine& engine) {
  const CommandResult<const Document*> doc = engine.active_document_or_err();
  // The 0 stands in when no document is open. append_object passes it to
  // check_objects_unprotected, which asks for the document again and reports the error.
  return doc.ok() ? doc.value()->workbook->active_sheet : 0;
}

JsonValue object_id_result(std::string_view key, std::uint32_t id) {
  JsonValue out = JsonValue::object();
  out.set_ordered(std::string(key), static_cast<std::uint64_t>(id));
  return out;
}

// Appends the object to a list of the active sheet, refusing a protected
// sheet; the result names the new id under `key`.
template <typename T>
CommandResult<JsonValue> append_object(Engine& engine, std::vector<T> model::Sheet::*list, T item,
                                       std::string_view key) {
  // Protection is tested before run_edit, so a refused insert does not start an edit.
  YXO_CMD_TRY(check_objects_unprotected(engine, active_sheet_of_engine(engine)));
  // The id is copied now because the item is moved into the list below and should not be read
  // after that.
  const std::uint32_t id = item.id;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet,
                             sheet_mut_checked(ctx.workbook, ctx.workbook.active_sheet));
    (sheet->*list).push_back(std::move(item));
    return JsonValue();
  }));
  return object_id_result(key, id);
}

CommandResult<JsonValue> add_shape(Engine& engine, model::Shape shape) {
  // Text boxes and icons are shapes too, so their ids also come back under "shape".
  return append_object(engine, &model::Sheet::shapes, std::move(shape), "shape");
}

model::ShapeKind shape_kind_of(std::string_view name) {
  using S = model::ShapeKind;
  if (name == "roundedRectangle") return S::RoundedRectangle;
  if (name == "ellipse" || name == "oval") return S::Ellipse;
  if (name == "triangle") return S::Triangle;
  if (name == "line") return S::Line;
  if (name == "arrow") return S::Arrow;
  if (name == "textBox") return S::TextBox;
  // An unknown name gives a rectangle, not an error. Names are case-sensitive, and "icon" is not
  // among them, so icons come only from insert_icon_command.
  return S::Rectangle;
}

std::optional<model::Color> object_color_arg(const JsonValue& params, std::string_view key) {
  // An absent key and parameters that are not an object both pass a null pointer on. The callers
  // replace an empty result with a default colour of their own.
  return parse_color_arg(params.is_object() ? params.find(key) : nullptr);
}

}  // namespace

CommandResult<JsonValue> insert_sparkline_command(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> range = arg_str(params, "range");
  if (!range) return CommandError::invalid_params("insert.sparkline", "missing `range`");
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> location,
                           resolve_cell_on_active_sheet(engine, params, "location"));
  if (!location) return CommandError::invalid_params("insert.sparkline", "missing `location`");
  const std::string type = arg_str(params, "type").value_or("");
  model::Sparkline line;
  line.cell = *location;
  line.source = *range;
  // A missing or unknown type gives a line sparkline.
  line.kind = type == "column"    ? model::SparklineKind::Column
              : type == "winLoss" ? model::SparklineKind::WinLoss
                                  : model::SparklineKind::Line;
  line.color = model::Color::theme(4, 0);
  line.markers = arg_bool(params, "markers").value_or(false);
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, object_doc(engine));
  YXO_CMD_TRY(check_objects_unprotected(engine, doc->workbook->active_sheet));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet,
                             sheet_mut_checked(ctx.workbook, ctx.workbook.active_sheet));
    // A cell holds one sparkline, so the old one is removed first. Erasing after the push would
    // remove the new one as well, since it has the same cell.
    std::erase_if(sheet->sparklines, [&](const model::Sparkline& s) { return s.cell == line.cell; });
    sheet->sparklines.push_back(line);
    return JsonValue();
  });
}

namespace {

CommandResult<JsonValue> insert_cell_picture(Engine& engine, const JsonValue& params,
                                             const std::string& bytes) {
  // The bytes are judged before the document or the cell is looked at. The stored type is the
  // detected one; a `mime` parameter plays no part for cell pictures.
  YXO_CMD_ASSIGN_OR_RETURN(const std::string mime, validate_cell_picture(bytes));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, object_doc(engine));
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.active();
  if (sheet == nullptr) return CommandError::no_workbook();
  CellRef cell = doc->selection.active;
  if (const std::optional<std::string> at = arg_str(params, "at")) {
    const std::optional<CellRef> parsed = CellRef::parse_a1(*at);
    if (!parsed) return CommandError::invalid_params("insert.picture", "invalid cell address");
    cell = *parsed;
  }
  // A cell inside a merged range is replaced by the range's first cell: with B2:D4 merged, C3
  // becomes B2. This has to come before the protection test and the edit, which must both look at
  // the cell that receives the picture.
  if (const std::optional<core::RangeRef> merge = sheet->merge_at(cell.row, cell.col)) cell = merge->start;
  // All three conditions must hold for a refusal, so an unlocked cell on a protected sheet still
  // accepts a picture. Floating objects are stricter: there, sheet protection alone refuses.
  if (sheet->is_protected() && wb.styles.get(sheet->style_at(cell.row, cell.col)).protection.locked &&
      protected_cell_message(*sheet, cell.row, cell.col, doc->unlocked_edit_ranges)) {
    return CommandError::failed("The cell you're trying to change is on a protected sheet.");
  }
  model::CellPicture picture;
  picture.data = model::make_shared_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  picture.mime = mime;
  picture.alt = arg_str(params, "alt").value_or("");
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * out, sheet_mut_checked(ctx.workbook, ctx.workbook.active_sheet));
    out->set_cell_picture(cell.row, cell.col, std::move(picture));
    // The picture is part of the cell, so the cell is reported as changed; append_object has no
    // such step for floating objects.
    ctx.note_changed_cell(ctx.workbook.active_sheet, cell.row, cell.col);
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  // This is the cell actually used, which differs from `at` when a merged range moved it.
  out.set_ordered("cell", cell.to_a1());
  out.set_ordered("placement", "cell");
  return out;
}

CommandResult<JsonValue> insert_floating_picture(Engine& engine, const JsonValue& params,
                                                 const std::string& bytes) {
  if (bytes.size() > kMaxFloatingPictureBytes)
    return CommandError::invalid_params("insert.picture", "image larger than 64 MB");
  model::Image image;
  if (const std::optional<std::string> mime = arg_str(params, "mime")) {
    image.mime = *mime;
  } else {
    // The hex escape ends before the P, which is not a hex digit, so the literal is one byte
    // followed by "PNG". Data without that start is labelled as JPEG.
    image.mime = bytes.starts_with("\x89PNG") ? "image/png" : "image/jpeg";
  }
  const auto [width, height] = default_picture_size(bytes);
  YXO_CMD_ASSIGN_OR_RETURN(image.id, new_object_id(engine));
  YXO_CMD_ASSIGN_OR_RETURN(image.anchor.cell, object_cell(engine, params));
  // Width and height are overridden separately. For a 1280 by 960 picture the defaults are 640 and
  // 480, so giving only a width of 320 yields 320 by 480 and changes the proportions.
  image.anchor.width = static_cast<float>(arg_f64(params, "width").value_or(width));
  image.anchor.height = static_cast<float>(arg_f64(params, "height").value_or(height));
  // Pictures move with their cells by default but keep their size, whereas shapes and icons
  // default to MoveAndSize.
  image.anchor.mode = arg_anchor_mode(params).value_or(model::AnchorMode::MoveOnly);
  image.alt = arg_str(params, "alt").value_or("");
  image.data = model::make_shared_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  return append_object(engine, &model::Sheet::images, std::move(image), "image");
}

}  // namespace

CommandResult<JsonValue> insert_picture_command(Engine& engine, const JsonValue& params) {
  const std::string placement = arg_str(params, "placement").value_or("overCells");
  if (placement != "cell" && placement != "overCells")
    return CommandError::invalid_params("insert.picture", "placement must be cell or overCells");
  std::string bytes;
  // When both are given, `base64` wins and `path` is not read. Invalid base64 is an error and does
  // not fall through to the path.
  if (const std::optional<std::string> b64 = arg_str(params, "base64")) {
    std::optional<std::string> decoded = io::decode_base64(*b64);
    if (!decoded) return CommandError::invalid_params("insert.picture", "invalid base64");
    bytes = std::move(*decoded);
  } else if (const std::optional<std::string> path = arg_str(params, "path")) {
    YXO_CMD_ASSIGN_OR_RETURN(bytes, read_file_for_open(*path));
  } else {
    // With no source given, the host is asked to open a dialog. The document is checked first so
    // that no dialog is requested when there is nothing to insert into.
    YXO_CMD_TRY(object_doc(engine));
    JsonValue request = JsonValue::object();
    // This call ends without inserting anything, so the chosen placement travels with the request.
    request.set_ordered("placement", placement);
    engine.push_host_request(HostRequest::open_dialog("insertPicture", std::move(request)));
    return JsonValue();
  }
  if (placement == "cell") return insert_cell_picture(engine, params, bytes);
  return insert_floating_picture(engine, params, bytes);
}

CommandResult<JsonValue> insert_shape_command(Engine& engine, const JsonValue& params) {
  model::Shape shape;
  shape.kind = shape_kind_of(arg_str(params, "kind").value_or("rectangle"));
  YXO_CMD_ASSIGN_OR_RETURN(shape.id, new_object_id(engine));
  YXO_CMD_ASSIGN_OR_RETURN(shape.anchor.cell, object_cell(engine, params));
  const bool text_box = shape.kind == model::ShapeKind::TextBox;
  // Defaults depend on the kind: a text box is white with a grey outline, while other shapes take
  // theme colours.
  shape.fill = object_color_arg(params, "fill")
                   .value_or(text_box ? model::Color::rgb(0xFF, 0xFF, 0xFF) : model::Color::theme(4, 0));
  shape.line = object_color_arg(params, "line")
                   .value_or(text_box ? model::Color::rgb(0x80, 0x80, 0x80) : model::Color::theme(4, -250));
  shape.anchor.width = static_cast<float>(arg_f64(params, "width").value_or(144.0));
  // A line gets a default height of 0, so its box is flat, 144 wide; other kinds get 96.
  shape.anchor.height = static_cast<float>(
      arg_f64(params, "height").value_or(shape.kind == model::ShapeKind::Line ? 0.0 : 96.0));
  shape.anchor.mode = arg_anchor_mode(params).value_or(model::AnchorMode::MoveAndSize);
  // Overlong text is shortened here, whereas shape_set_text_command refuses it.
  shape.text = std::string(core::truncate_text_utf16(arg_str(params, "text").value_or("")));
  return add_shape(engine, std::move(shape));
}

CommandResult<JsonValue> insert_text_box_command(Engine& engine, const JsonValue& params) {
  // args_with overwrites any `kind` the caller sent, so this command always makes a text box, with
  // the defaults and checks of insert_shape_command.
  return insert_shape_command(engine, args_with(params, "kind", JsonValue("textBox")));
}

CommandResult<JsonValue> insert_icon_command(Engine& engine, const JsonValue& params) {
  model::Shape shape;
  shape.kind = model::ShapeKind::Icon;
  // An icon keeps its name in the text field, where other shapes hold their wording.
  shape.text = arg_str(params, "name").value_or("check");
  // One size serves both sides, so the icon's box is square. It is clamped instead of refused: 5
  // becomes 8 and 5000 becomes 1000.
  const float size = static_cast<float>(std::clamp(arg_f64(params, "size").value_or(48.0), 8.0, 1'000.0));
  YXO_CMD_ASSIGN_OR_RETURN(shape.id, new_object_id(engine));
  YXO_CMD_ASSIGN_OR_RETURN(shape.anchor.cell, object_cell(engine, params));
  shape.fill = object_color_arg(params, "color").value_or(model::Color::theme(1, 0));
  shape.line = model::Color::automatic();
  shape.anchor.dx = 4.0f;
  shape.anchor.dy = 4.0f;
  shape.anchor.width = size;
  shape.anchor.height = size;
  shape.anchor.mode = arg_anchor_mode(params).value_or(model::AnchorMode::MoveAndSize);
  return add_shape(engine, std::move(shape));
}

CommandResult<JsonValue> shape_set_text_command(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "shape.setText";
  const JsonValue* id_value = params.is_object() ? params.find("id") : nullptr;
  const std::optional<std::uint32_t> id = arg_u32(params, "id");
  // The pointer is tested before it is used. Comparing the raw number as well refuses
  // 4,294,967,296, one past the largest 32-bit id, whatever arg_u32 makes of it.
  if (id_value == nullptr || !id || id_value->as_number().u > UINT32_MAX)
    return CommandError::invalid_params(kId, "`id` must be a text box id");
  const std::optional<std::string> text = arg_str(params, "text");
  if (!text) return CommandError::invalid_params(kId, "`text` must be a string");
  // Length is counted in UTF-16 code units, not bytes or characters. A character outside the basic
  // plane counts as two, so 16,384 of them make 32,768 and are refused.
  if (core::utf16_length(*text) > 32'767)
    return CommandError::invalid_params(kId, "`text` is longer than 32,767 UTF-16 code units");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, object_doc(engine));
  const model::Sheet* sheet = doc->workbook->active();
  const model::Shape* found = nullptr;
  if (sheet != nullptr) {
    for (const model::Shape& s : sheet->shapes)
      if (s.id == *id && found == nullptr) found = &s;
  }
  if (found == nullptr) return CommandError::invalid_params(kId, "no such text box");
  if (found->kind != model::ShapeKind::TextBox)
    return CommandError::invalid_params(kId, "the shape is not a text box");
  // A shape was found, so the sheet cannot be null here. Because protection is tested after the
  // lookup, a wrong id is reported as such even on a protected sheet.
  if (sheet->is_protected()) return CommandError::failed(kObjectProtected);
  // Unchanged text returns without an edit, but only if there is no link: a linked box showing the
  // same text still needs the edit that drops its link.
  if (found->text == *text && !found->text_link) return JsonValue();
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * out, sheet_mut_checked(ctx.workbook, ctx.workbook.active_sheet));
    // The shape is looked up again by id because `found` points to a const shape and the change
    // must go through the sheet this edit hands out.
    for (model::Shape& s : out->shapes) {
      if (s.id != *id) continue;
      s.text = *text;
      // The new text replaces whatever the link supplied, so text and link are changed together in
      // one edit.
      s.text_link.reset();
      return JsonValue();
    }
    return CommandError::invalid_params(kId, "no such text box");
  });
}

}  // namespace tabloom::engine
