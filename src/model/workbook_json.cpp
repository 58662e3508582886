// JSON form of the workbook: the 18 keys in field order, the whole-file
// reader and writer, and the checks that make a file safe to open.
#include <array>
#include <string>

#include "core/json.h"
#include "model/b64.h"
#include "model/record_codec.h"
#include "model/workbook.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
using record_codec::FieldKind;

constexpr std::array<std::string_view, 2> kDateSystemNames = {"D1900", "D1904"};

namespace rc = record_codec;

// The sheets, each added through the workbook's own block store.
struct Sheets {
  static Status read(Source& s, Workbook& wb) {
    YXO_TRY(s.begin_array());
    for (;;) {
      YXO_ASSIGN_OR_RETURN(bool more, s.next_element());
      if (!more) break;
      if (wb.sheets.size() >= kMaxSheets) {
        return s.error("more than " + std::to_string(kMaxSheets) + " sheets; at most that many can be opened");
      }
      YXO_ASSIGN_OR_RETURN(Sheet sheet, Sheet::read_json(s));
      wb.push_sheet(std::move(sheet));
    }
    return s.end_array();
  }
  static void write(Writer& w, const Workbook& wb) {
    w.begin_array();
    for (const SheetBlock& sheet : wb.sheets) sheet->write_json(w);
    w.end_array();
  }
};

// Brush textures, shared between copies of the workbook.
struct InkTextures {
  static Status read(Source& s, Cow<std::vector<InkTexture>>& v) {
    std::vector<InkTexture> textures;
    YXO_TRY(rc::List<rc::Json>::read(s, textures));
    v = Cow<std::vector<InkTexture>>(std::move(textures));
    return core::ok_status();
  }
  static void write(Writer& w, const Cow<std::vector<InkTexture>>& v) { rc::List<rc::Json>::write(w, v.get()); }
};

// The VBA project's bytes in base64, null when there is none.
struct VbaProject {
  static Status read(Source& s, SharedBytes& v) {
    YXO_ASSIGN_OR_RETURN(std::optional<Bytes> bytes, deserialize_base64_opt(s));
    v = bytes ? make_shared_bytes(std::move(*bytes)) : nullptr;
    return core::ok_status();
  }
  static void write(Writer& w, const SharedBytes& v) {
    if (v) {
      serialize_base64(*v, w);
    } else {
      w.null();
    }
  }
};

using W = Workbook;
using rc::D;
constexpr auto kWorkbookSchema = rc::schema<W>(
    "struct Workbook", rc::entry<W, Sheets>("sheets"), rc::field<&W::names, rc::List<rc::Json>>("names"),
    rc::field<&W::styles, rc::Json>("styles"), rc::field<&W::theme, rc::Json>("theme"),
    rc::field<&W::date_system, rc::Enum<kDateSystemNames, true>>("date_system"),
    rc::field<&W::calc, rc::Json>("calc"), rc::field<&W::active_sheet, rc::Usize>("active_sheet"),
    rc::field<&W::show_sheet_tabs, rc::Bool>("show_sheet_tabs", D),
    rc::field<&W::show_horizontal_scroll, rc::Bool>("show_horizontal_scroll", D),
    rc::field<&W::show_vertical_scroll, rc::Bool>("show_vertical_scroll", D),
    rc::field<&W::props, rc::Json>("props"),
    rc::field<&W::protected_structure, rc::Bool>("protected_structure"),
    rc::field<&W::structure_password, rc::Opt<rc::Json>, rc::IfAbsent>("structure_password", D),
    rc::field<&W::custom_lists, rc::List<rc::List<rc::Str>>>("custom_lists"),
    rc::field<&W::cell_styles, rc::List<rc::Array2<rc::Str, rc::Json>>>("cell_styles"),
    rc::field<&W::ink_textures, InkTextures>("ink_textures", D),
    rc::field<&W::vba_project, VbaProject>("vba_project", D),
    rc::field<&W::csv_delimiter, rc::Opt<rc::U8>, rc::IfAbsent>("csv_delimiter", D));

}  // namespace

void Workbook::write_json(Writer& w) const { kWorkbookSchema.write(w, *this); }

Result<Workbook> Workbook::read_json(Source& src) {
  Workbook wb = Workbook::without_sheets();
  YXO_TRY(kWorkbookSchema.read(src, wb));
  return wb;
}

std::string Workbook::to_json_bytes() const {
  Writer w(core::json::Layout::Pretty, 2);
  write_json(w);
  return w.take();
}

bool Workbook::write_json_to(core::json::Sink& sink) const {
  Writer w(sink, core::json::Layout::Pretty, 2);
  write_json(w);
  return w.finish();
}

Result<Workbook> Workbook::from_json_bytes(std::string_view bytes, std::vector<std::string>* repairs) {
  YXO_ASSIGN_OR_RETURN(Workbook wb,
                       core::json::read_document(bytes, [](Source& src) { return read_json(src); }));
  // Every part of the program shows and edits some sheet: a file without one
  // cannot be opened, and an active sheet past the end would leave nothing shown.
  if (wb.sheets.empty()) return core::make_error("the workbook has no sheets");
  if (wb.active_sheet >= wb.sheets.size()) {
    if (repairs != nullptr)
      repairs->push_back("active sheet " + std::to_string(wb.active_sheet) +
                         " does not exist; the first sheet is shown");
    wb.active_sheet = 0;
  }
  return wb;
}

}  // namespace tabloom::model
