// The Arrange group: bringing an object forward or sending it back within
// its kind's list, aligning and grouping objects, the selection pane and
// showing or hiding objects.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/arrange_handlers.h"
#include "engine/objects/internal/chart_design_handlers.h"
#include "engine/objects/internal/object_edit.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// Runs `f` on the list `kind` selects: "chart", "image", and the shapes for
// any other text or none at all.
template <class F>
void with_object_list(model::Sheet& sheet, const JsonValue& params, F&& f) {
  // A kind missing from `params` reads as empty text and so takes the last branch. `f` must be
  // generic over the list, because each branch passes a vector of a different object type.
  const std::string kind = arg_str(params, "kind").value_or("");
  if (kind == "chart") {
    f(sheet.charts);
  } else if (kind == "image") {
    f(sheet.images);
  } else if (kind == "slicer") {
    f(sheet.slicers);
  } else {
    f(sheet.shapes);
  }
}

// Takes the object out and puts it back one place on, or at an end. The end of the list is the
// front. In A, B, C, moving A forward gives p = 0 and, after the erase, m = 2, so it goes in at 1:
// B, A, C. An id the list lacks changes nothing and raises no error.
template <class T>
void reorder(std::vector<T>& list, std::uint32_t id, bool forward, bool to_extreme) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const T& o) { return o.id == id; });
  if (it == list.end()) return;
  const std::size_t p = static_cast<std::size_t>(it - list.begin());
  // The object is moved out before the erase, which destroys its slot and invalidates `it`; that
  // is why the position was saved as a number first.
  T object = std::move(*it);
  list.erase(it);
  const std::size_t m = list.size();
  std::size_t at = 0;
  if (forward) {
    // `m` is the length without the object, so inserting at `m` appends. The cap matters for the
    // last object: with three in the list, p + 1 is 3 but only 2 is a legal place, which leaves it
    // last.
    at = to_extreme ? m : std::min(p + 1, m);
  } else {
    // The test for p == 0 keeps the unsigned subtraction from wrapping round when the object is
    // already at the back.
    at = (to_extreme || p == 0) ? 0 : p - 1;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(object));
}

// The ids of `ids` that are non-negative integers, each cut to its low 32 bits.
std::vector<std::uint32_t> read_ids(const JsonValue& params) {
  std::vector<std::uint32_t> ids;
  const JsonValue* list = params.is_object() ? params.find("ids") : nullptr;
  // Missing or malformed `ids` count as none, so the caller ends up changing nothing instead of
  // failing.
  if (list == nullptr || !list->is_array()) return ids;
  for (const JsonValue& item : list->items())
    if (item.is_number() && item.as_number().kind == core::json::Number::Kind::U64)
      ids.push_back(static_cast<std::uint32_t>(item.as_number().u));
  return ids;
}

// An object's frame measured from the sheet's origin, so that objects anchored to different cells
// can be compared.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

// Works in two passes: it measures all the listed objects first, then moves them, so the shared
// bounds are not affected by objects already moved. Only one axis changes for a given `align`, and
// sizes are left alone.
template <class T>
void align_list(const model::Sheet& sheet, std::vector<T>& list, const std::vector<std::uint32_t>& ids,
                std::string_view align) {
  // Holds pointers into `list`, which stay valid only because nothing here adds or removes
  // objects.
  std::vector<std::pair<model::Anchor*, Rect>> found;
  for (T& object : list) {
    // The loop goes over objects, not ids, so an id given twice still counts one object and an
    // unknown id is ignored.
    if (std::find(ids.begin(), ids.end(), object.id) == ids.end()) continue;
    model::Anchor& a = object.anchor;
    found.push_back({&a, Rect{sheet.col_offset(a.cell.col) + a.dx, sheet.row_offset(a.cell.row) + a.dy,
                              static_cast<double>(a.width), static_cast<double>(a.height)}});
  }
  // With a single object the bounds are its own frame and there is nothing to line up with. The
  // return also guards the reads of `found[0]` below when no id matched.
  if (found.size() < 2) return;
  double left = found[0].second.x, right = found[0].second.x + found[0].second.width;
  double top = found[0].second.y, bottom = found[0].second.y + found[0].second.height;
  // Grows the bounds until they enclose each frame. No object is then wider or taller than the
  // bounds, so the positions computed below never fall left of `left` or above `top`.
  for (const auto& [anchor, r] : found) {
    left = std::min(left, r.x);
    right = std::max(right, r.x + r.width);
    top = std::min(top, r.y);
    bottom = std::max(bottom, r.y + r.height);
  }
  for (const auto& [anchor, r] : found) {
    double x = r.x, y = r.y;
    if (align == "left") {
      x = left;
    } else if (align == "right") {
      x = right - r.width;
    } else if (align == "center") {
      // Frames at x 10 width 20 and x 50 width 30 have bounds 10 to 80 and centre 45, so they move
      // to x 35 and x 30.
      x = (left + right) / 2 - r.width / 2;
    } else if (align == "top") {
      y = top;
    } else if (align == "bottom") {
      y = bottom - r.height;
    } else {
      // Takes "middle" and also any `align` text that matched none of the names above.
      y = (top + bottom) / 2 - r.height / 2;
    }
    // Turns the sheet position back into an anchor, which is a cell plus an offset inside it. The
    // offsets below must be taken from this same row and column: if the column found for x 150
    // starts at 128, dx becomes 22.
    const std::uint32_t row = sheet.row_at_offset(y);
    const std::uint32_t col = sheet.col_at_offset(x);
    anchor->cell = core::CellRef{row, col};
    anchor->dx = static_cast<float>(x - sheet.col_offset(col));
    anchor->dy = static_cast<float>(y - sheet.row_offset(row));
  }
}

// Builds the part of a selection pane entry that is the same for the different object types. The
// caller supplies the name, since each kind makes its own.
template <class Object>
JsonValue object_entry(std::string_view kind, const Object& object, std::string name) {
  const model::Anchor& anchor = object.anchor;
  const std::uint32_t id = object.id;
  JsonValue entry = JsonValue::object();
  entry.set("anchorMode", anchor_mode_name(anchor.mode));
  entry.set("at", anchor.cell.to_a1());
  entry.set("hidden", object.hidden);
  entry.set("id", static_cast<std::uint64_t>(id));
  entry.set("kind", kind);
  entry.set("name", std::move(name));
  return entry;
}

// Refuses a protected sheet, then runs `step` on the active sheet in one edit.
template <class F>
CommandResult<JsonValue> edit_active_sheet(Engine& engine, F&& step) {
  // The sheet is kept as an index, and the protection check runs before the edit starts, so a
  // refusal leaves the workbook as it was. The writable sheet is looked up again inside the edit,
  // from the edit's own context.
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::uint64_t sheet_index = doc->workbook->active_sheet;
  YXO_CMD_TRY(check_objects_unprotected(engine, sheet_index));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    step(*sheet);
    // `step` has no way to report a failure here; a step that must refuse belongs in
    // `edit_named_sheet`, which passes on the step's result.
    return JsonValue();
  });
}

// Calls `f` on each object of the sheet, of every kind.
template <class F>
void for_each_object(model::Sheet& sheet, F&& f) {
  // The order matches `list_sheet_objects`. `f` is called with four different types, so it must be
  // generic, and it cannot stop the walk early.
  for (model::Shape& o : sheet.shapes) f(o);
  for (model::Image& o : sheet.images) f(o);
  for (model::Chart& o : sheet.charts) f(o);
  for (model::Slicer& o : sheet.slicers) f(o);
}

// The `hidden` flag asked for: required and true or false.
CommandResult<bool> hidden_param(const JsonValue& params, std::string_view command) {
  const std::optional<bool> hidden = arg_bool(params, "hidden");
  if (!hidden) return CommandError::invalid_params(command, "`hidden` must be true or false");
  return *hidden;
}

// Refuses a protected sheet, then runs `step` on the sheet `sheet` names
// (the active one without it) in one edit.
template <class F>
CommandResult<JsonValue> edit_named_sheet(Engine& engine, const JsonValue& params, F&& step) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet_index, resolve_sheet(engine, params));
  YXO_CMD_TRY(check_objects_unprotected(engine, sheet_index));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    return step(*sheet);
  });
}

}  // namespace

// Arguments are checked before the edit begins, but whether the id exists is known only inside it,
// so that error comes from the step.
CommandResult<JsonValue> set_object_hidden(Engine& engine, const JsonValue& params) {
  constexpr std::string_view kId = "arrange.setHidden";
  const std::optional<std::uint32_t> id = arg_u32(params, "id");
  if (!id) return CommandError::invalid_params(kId, "missing `id`");
  YXO_CMD_ASSIGN_OR_RETURN(const bool hidden, hidden_param(params, kId));
  return edit_named_sheet(engine, params, [&](model::Sheet& sheet) -> EditResult {
    bool found = false;
    // Ids are unique across kinds: the id alone names the object.
    for_each_object(sheet, [&](auto& object) {
      // The walk cannot be cut short, so `found` makes the calls after the first match do nothing.
      if (object.id != *id || found) return;
      object.hidden = hidden;
      found = true;
    });
    if (!found) return CommandError::invalid_params(kId, "no object with id " + std::to_string(*id) + " on the sheet");
    JsonValue out = JsonValue::object();
    out.set("hidden", hidden);
    out.set("id", static_cast<std::uint64_t>(*id));
    return out;
  });
}

// Counts only the objects whose flag really changes: hiding three objects of which one is already
// hidden reports `changed` 2. Finding nothing to change is still a success, with 0.
CommandResult<JsonValue> set_all_objects_hidden(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const bool hidden, hidden_param(params, "arrange.setAllHidden"));
  return edit_named_sheet(engine, params, [&](model::Sheet& sheet) -> EditResult {
    std::uint64_t changed = 0;
    for_each_object(sheet, [&](auto& object) {
      if (object.hidden == hidden) return;
      object.hidden = hidden;
      ++changed;
    });
    JsonValue out = JsonValue::object();
    out.set("changed", changed);
    out.set("hidden", hidden);
    return out;
  });
}

// Shared by both ordering commands, which differ only in `forward`. The id is looked for only in
// the list that `kind` selects.
CommandResult<JsonValue> order_object(Engine& engine, const JsonValue& params, bool forward) {
  const std::optional<std::uint32_t> id = arg_u32(params, "id");
  if (!id) return CommandError::invalid_params("arrange", "missing `id`");
  // Either key asks for the far end; which end is the command's choice.
  std::optional<bool> to_extreme = arg_bool(params, "toFront");
  // `toBack` is read only when `toFront` gave no value, so an explicit `toFront` of false wins
  // over `toBack`.
  if (!to_extreme) to_extreme = arg_bool(params, "toBack");
  return edit_active_sheet(engine, [&](model::Sheet& sheet) {
    with_object_list(sheet, params,
                     [&](auto& list) { reorder(list, *id, forward, to_extreme.value_or(false)); });
  });
}

CommandResult<JsonValue> bring_forward_command(Engine& engine, const JsonValue& params) {
  return order_object(engine, params, true);
}

CommandResult<JsonValue> send_backward_command(Engine& engine, const JsonValue& params) {
  return order_object(engine, params, false);
}

// The ids are matched within one kind's list, so objects of different kinds cannot be aligned with
// each other in one call.
CommandResult<JsonValue> align_objects(Engine& engine, const JsonValue& params) {
  const std::vector<std::uint32_t> ids = read_ids(params);
  const std::string align = arg_str(params, "align").value_or("left");
  return edit_active_sheet(engine, [&](model::Sheet& sheet) {
    with_object_list(sheet, params, [&](auto& list) { align_list(sheet, list, ids, align); });
  });
}

// Passes the same ids on with a left alignment; the sheet changes only in the objects' anchors.
CommandResult<JsonValue> group_objects_command(Engine& engine, const JsonValue& params) {
  return align_objects(engine, args_with(params, "align", JsonValue("left")));
}

// Reads without opening an edit. Entries come kind by kind, each in its list's order, which is the
// order `reorder` changes. Hidden objects are listed too, so that they can be shown again.
CommandResult<JsonValue> list_sheet_objects(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  if (sheet == nullptr) return CommandError::failed("no workbook open");
  JsonValue out = JsonValue::array();
  for (const model::Shape& s : sheet->shapes)
    out.push_back(object_entry("shape", s, std::string(model::variant_name(s.kind)) + " " + std::to_string(s.id)));
  for (const model::Image& i : sheet->images) out.push_back(object_entry("image", i, "Picture " + std::to_string(i.id)));
  for (const model::Chart& c : sheet->charts) {
    JsonValue entry = object_entry("chart", c, "Chart " + std::to_string(c.id));
    // A chart without a title gets a null, so the key is present in every chart's entry.
    entry.set("title", c.title ? JsonValue(*c.title) : JsonValue());
    out.push_back(std::move(entry));
  }
  for (const model::Slicer& s : sheet->slicers)
    out.push_back(object_entry("slicer", s, s.caption.empty() ? "Slicer " + std::to_string(s.id) : s.caption));
  return out;
}

// Acts on the shape `id` names, or on the last shape in the list without one. Applying it twice
// restores the original size.
CommandResult<JsonValue> arrange_rotate(Engine& engine, const JsonValue& params) {
  // A quarter turn: the frame's width and height change places, the anchor cell stays.
  return edit_shape_by_id(engine, params, [](model::Shape& shape) { std::swap(shape.anchor.width, shape.anchor.height); });
}

}  // namespace tabloom::engine
