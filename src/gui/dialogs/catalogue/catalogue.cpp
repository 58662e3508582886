// Opening a form dialog from its catalogue row, and the registry rows.
#include "gui/dialogs/catalogue/internal/catalogue.h"

#include <algorithm>
#include <filesystem>

#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "gui/dialogs/form/form.h"
#include "gui/dialogs/picture/internal/state.h"
#include "gui/dialogs/small/internal/state.h"
#include "gui/i18n/translate.h"
#include "gui/internal/open_link.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Joins each table row with the parameter of the same key in the submit command. Where there is no
// command, no key or no such parameter, the field keeps the row's own data and the defaults of
// DialogField.
std::vector<DialogField> fields_of(std::span<const FieldRow> rows, std::string_view submit) {
  const engine::CommandDescriptor* command = submit.empty() ? nullptr : engine::find_command(submit);
  std::vector<DialogField> fields;
  for (const FieldRow& row : rows) {
    DialogField f;
    f.kind = row.kind;
    f.key = std::string(row.key);
    f.label = std::string(row.label);
    // The command's typed parameter gives the choices, the bounds and whether OK needs a value.
    const engine::ParamSpec* spec = command != nullptr && !row.key.empty() ? engine::find_param_spec(*command, row.key)
                                                                            : nullptr;
    // An option missing from the parameter's choices is left out silently. If a command listed
    // just right and down, a row offering right, down, row and column would show two options. A
    // parameter without choices lets them all through.
    for (const OptionRow& o : row.options) {
      // The row labels its command's choices, in the order the form shows them.
      if (spec != nullptr && !spec->choices.empty() &&
          std::find(spec->choices.begin(), spec->choices.end(), o.value) == spec->choices.end())
        continue;
      f.options.push_back({std::string(o.value), std::string(o.label)});
    }
    if (spec != nullptr) {
      f.required = spec->required;
      // Bounds are copied for Number fields alone. A number typed into a Text field gets no range
      // from here, even if the parameter has one.
      if (row.kind == FieldKind::Number) {
        f.min = spec->min;
        f.max = spec->max;
        f.integer = spec->type == engine::ParamType::Integer;
      }
      f.single_cell = spec->type == engine::ParamType::Cell;
    }
    fields.push_back(std::move(f));
  }
  return fields;
}

// Placeholders are filled before value_below is appended, so nothing inside an address can be
// taken for a placeholder.
std::string note_text(const DialogState& dialog, const DialogField& field) {
  const NoteParts parts = note_parts(dialog, field);
  std::string text = i18n::fill_placeholders(parts.text, parts.args);
  if (!parts.value_below.empty()) text += "\n\n" + parts.value_below;
  return text;
}

// A note of the openLink dialog with an empty label gets the warning and the address, other notes
// their label and arguments unchanged. The address is decoded as UTF-8 one character at a time, so
// the test sees code points and not single bytes.
NoteParts note_parts(const DialogState& dialog, const DialogField& field) {
  if (dialog.kind != "openLink" || !field.label.empty()) return {field.label, field.label_args, {}};
  const JsonValue* url = dialog.values.find("url");
  const std::string address = url != nullptr && url->is_string() ? url->as_string() : std::string();
  std::string shown;
  // Escapes for C0 and C1 controls and the bidirectional marks and
  // overrides, which could make the address read as another one.
  std::size_t i = 0;
  while (i < address.size()) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut short by the end of the text counts as a single byte, which keeps the reads
    // at i + 1 to i + 3 inside the string.
    if (i + len > address.size()) len = 1;
    std::uint32_t cp = c;
    if (len == 2) cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(address[i + 1]) & 0x3Fu);
    if (len == 3)
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(address[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(address[i + 2]) & 0x3Fu);
    if (len == 4)
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(address[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(address[i + 2]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(address[i + 3]) & 0x3Fu);
    const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
    const bool bidi = cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
                      (cp >= 0x2066 && cp <= 0x2069);
    if (control || bidi || (len == 1 && c >= 0x80)) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string digits;
      // Digits are put in from the lowest up, without leading zeros. The test for empty digits
      // lets the value 0 still give one "0".
      for (std::uint32_t v = cp; v != 0 || digits.empty(); v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
      shown += "\\u{" + digits + "}";
    } else {
      shown.append(address, i, len);
    }
    i += len;
  }
  return {"This workbook asks to open the address below. Links can lead to harmful sites or start other "
          "programs: open it only if you trust the workbook.",
          {},
          shown};
}

// Sorts places in the workbook from addresses with a scheme, and leaves the latter to
// link_may_be_opened. A scheme cannot contain an exclamation mark, so one before the first colon
// marks a sheet reference: in "Sheet2!A1:B3" it stands at 6 and the colon at 9. A missing url
// counts as an empty address, which has no colon and returns true.
bool open_link_allowed(const DialogState& dialog) {
  const JsonValue* url = dialog.values.find("url");
  const std::string address = url != nullptr && url->is_string() ? url->as_string() : std::string();
  // A place in this workbook ("Sheet2!A1", "#Name") is no scheme at all.
  const std::size_t colon = address.find(':');
  const std::size_t bang = address.find('!');
  if (!address.empty() && address[0] == '#') return true;
  if (colon == std::string::npos || (bang != std::string::npos && bang < colon)) return true;
  return link_may_be_opened(address);
}

namespace {

// A path the opener gave passes the automation policy's file roots, so an
// agent cannot have the person at the window confirm a file it may not read.
core::Status check_prefilled_paths(const engine::Engine& engine, const DialogState& d) {
  const engine::AutomationPolicy* policy = engine.automation_policy.get();
  if (policy == nullptr) return core::ok_status();
  const JsonValue* path = d.values.find("path");
  if (path == nullptr || !path->is_string() || path->as_string().empty()) return core::ok_status();
  // check_path answers with the reason for a refusal, so a value here means no.
  if (std::optional<std::string> refused = policy->check_path(path->as_string(), engine::AccessMode::Read))
    return core::make_error(*refused);
  return core::ok_status();
}

// The open handler that the catalogue rows share. It finds the form again by the view's id, so
// that id has to equal the row's kind.
core::Status open_catalogue_row(const DialogContext& ctx, const ViewRow& view, const JsonValue& opener) {
  const FormRow* row = find_form_row(view.id);
  if (row == nullptr) return core::make_error(unknown_view_text(view.id));
  return open_form_row(ctx, *row, opener);
}

}  // namespace

// Starting values are laid down in order: the row's params first, then whatever prefill makes of
// the opener and the document. The dialog is built to the side and installed last, so an error
// leaves the one already open in place.
core::Status open_form_row(const DialogContext& ctx, const FormRow& row, const JsonValue& given) {
  // The control channel names the dialog under "name"; that is not a value
  // of the dialog's own "name" field.
  JsonValue opener = given;
  if (opener.is_object()) {
    // For the defineName row, a name of "defineName" is removed while "Rates" stays and can fill
    // the field.
    const JsonValue* name = opener.find("name");
    if (name != nullptr && name->is_string() && name->as_string() == row.kind)
      std::erase_if(opener.members(), [](const JsonValue::Member& m) { return m.first == "name"; });
  }
  // Params that do not parse count as no starting values, and the form opens all the same.
  core::Result<JsonValue> params = core::json::parse(row.params);
  DialogState d = DialogState::form(row.kind, row.title, row.submit, fields_of(row.fields, row.submit),
                                    params.ok() ? params.value() : JsonValue::object());
  const engine::Document* doc = ctx.engine.active_document();
  // The prefill works on d through this object. Without a document the pointer is null and both
  // addresses are empty, which a prefill has to allow for.
  FormOpening o{ctx, doc, opener, d, doc != nullptr ? doc->selection.primary_range().to_a1() : std::string(),
                doc != nullptr ? doc->selection.active.to_a1() : std::string()};
  if (row.prefill != nullptr) row.prefill(o);
  // This has to follow prefill, which can bring the opener's path into the values, and to precede
  // the assignment to ctx.dialog, so that a refused path never shows.
  if (core::Status paths = check_prefilled_paths(ctx.engine, d); !paths.ok()) return paths;
  ctx.dialog = std::move(d);
  return core::ok_status();
}

// The views are derived from the table, so a new form needs a row there and no change here.
std::vector<ViewRow> catalogue_views() {
  std::vector<ViewRow> rows;
  for (const FormRow& row : form_catalogue()) {
    rows.push_back(ViewRow{.id = row.kind,
                           .kind = ViewKind::Dialog,
                           .title = row.title,
                           .submit = row.submit,
                           .open = open_catalogue_row,
                           .form = true});
  }
  return rows;
}

}  // namespace tabloom::gui
