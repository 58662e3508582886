// JSON form of the workbook: the 18 keys in field order, the whole-file
// reader and writer, and the checks that make a file safe to open.
#include <array>
#include <string>

#include "core/json.h"
#include "model/b64.h"
#include "model/record_json.h"
#include "model/workbook.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
using record_json::FieldKind;

constexpr std::array<std::string_view, 2> kDateSystemNames = {"D1900", "D1904"};

enum WorkbookField : std::size_t {
  kSheets,
  kNames,
  kStyles,
  kTheme,
  kDateSystem,
  kCalc,
  kActiveSheet,
  kShowSheetTabs,
  kShowHorizontalScroll,
  kShowVerticalScroll,
  kProps,
  kProtectedStructure,
  kStructurePassword,
  kCustomLists,
  kCellStyles,
  kInkTextures,
  kVbaProject,
  kCsvDelimiter,
  kWorkbookFieldCount
};

constexpr std::array<record_json::Field, kWorkbookFieldCount> kFields = {{
    {"sheets", FieldKind::Required},
    {"names", FieldKind::Required},
    {"styles", FieldKind::Required},
    {"theme", FieldKind::Required},
    {"date_system", FieldKind::Required},
    {"calc", FieldKind::Required},
    {"active_sheet", FieldKind::Required},
    {"show_sheet_tabs", FieldKind::Default},
    {"show_horizontal_scroll", FieldKind::Default},
    {"show_vertical_scroll", FieldKind::Default},
    {"props", FieldKind::Required},
    {"protected_structure", FieldKind::Required},
    {"structure_password", FieldKind::Default},
    {"custom_lists", FieldKind::Required},
    {"cell_styles", FieldKind::Required},
    {"ink_textures", FieldKind::Default},
    {"vba_project", FieldKind::Default},
    {"csv_delimiter", FieldKind::Default},
}};

// A JSON array read element by element.
template <class ReadElement>
Status read_list(Source& src, ReadElement&& read_element) {
  YXO_TRY(src.begin_array());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    YXO_TRY(read_element(src));
  }
  return src.end_array();
}

Status read_workbook_field(Workbook& wb, std::size_t index, Source& in) {
  switch (static_cast<WorkbookField>(index)) {
    case kSheets:
      return read_list(in, [&](Source& s) -> Status {
        YXO_ASSIGN_OR_RETURN(Sheet sheet, Sheet::read_json(s));
        wb.push_sheet(std::move(sheet));
        return core::ok_status();
      });
    case kNames:
      return read_list(in, [&](Source& s) -> Status {
        YXO_ASSIGN_OR_RETURN(DefinedName dn, DefinedName::read_json(s));
        wb.names.push_back(std::move(dn));
        return core::ok_status();
      });
    case kStyles: {
      YXO_ASSIGN_OR_RETURN(wb.styles, StyleTable::read_json(in));
      break;
    }
    case kTheme: {
      YXO_ASSIGN_OR_RETURN(wb.theme, Theme::read_json(in));
      break;
    }
    case kDateSystem: {
      YXO_ASSIGN_OR_RETURN(std::size_t v, record_json::read_unit_variant(in, kDateSystemNames));
      wb.date_system = static_cast<core::DateSystem>(v);
      break;
    }
    case kCalc: {
      YXO_ASSIGN_OR_RETURN(wb.calc, CalcSettings::read_json(in));
      break;
    }
    case kActiveSheet: {
      YXO_ASSIGN_OR_RETURN(wb.active_sheet, in.read_u64("usize"));
      break;
    }
    case kShowSheetTabs: {
      YXO_ASSIGN_OR_RETURN(wb.show_sheet_tabs, in.read_bool());
      break;
    }
    case kShowHorizontalScroll: {
      YXO_ASSIGN_OR_RETURN(wb.show_horizontal_scroll, in.read_bool());
      break;
    }
    case kShowVerticalScroll: {
      YXO_ASSIGN_OR_RETURN(wb.show_vertical_scroll, in.read_bool());
      break;
    }
    case kProps: {
      YXO_ASSIGN_OR_RETURN(wb.props, DocProps::read_json(in));
      break;
    }
    case kProtectedStructure: {
      YXO_ASSIGN_OR_RETURN(wb.protected_structure, in.read_bool());
      break;
    }
    case kStructurePassword: {
      YXO_ASSIGN_OR_RETURN(wb.structure_password, record_json::read_optional<PasswordHash>(in, [](Source& s) {
                             return PasswordHash::read_json(s);
                           }));
      break;
    }
    case kCustomLists:
      return read_list(in, [&](Source& s) -> Status {
        std::vector<std::string> list;
        YXO_TRY(read_list(s, [&](Source& e) -> Status {
          YXO_ASSIGN_OR_RETURN(std::string entry, e.read_string());
          list.push_back(std::move(entry));
          return core::ok_status();
        }));
        wb.custom_lists.push_back(std::move(list));
        return core::ok_status();
      });
    case kCellStyles:
      return read_list(in, [&](Source& s) -> Status {
        std::string name;
        Style style;
        YXO_TRY(record_json::read_fixed_array(s, 2, [&](std::size_t i, Source& e) -> Status {
          if (i == 0) {
            YXO_ASSIGN_OR_RETURN(name, e.read_string());
          } else {
            YXO_ASSIGN_OR_RETURN(style, Style::read_json(e));
          }
          return core::ok_status();
        }));
        wb.cell_styles.emplace_back(std::move(name), std::move(style));
        return core::ok_status();
      });
    case kInkTextures: {
      std::vector<InkTexture> textures;
      YXO_TRY(read_list(in, [&](Source& s) -> Status {
        YXO_ASSIGN_OR_RETURN(InkTexture t, InkTexture::read_json(s));
        textures.push_back(std::move(t));
        return core::ok_status();
      }));
      wb.ink_textures = Cow<std::vector<InkTexture>>(std::move(textures));
      break;
    }
    case kVbaProject: {
      YXO_ASSIGN_OR_RETURN(std::optional<Bytes> bytes, deserialize_base64_opt(in));
      wb.vba_project = bytes ? make_shared_bytes(std::move(*bytes)) : nullptr;
      break;
    }
    case kCsvDelimiter: {
      YXO_ASSIGN_OR_RETURN(wb.csv_delimiter, record_json::read_optional<std::uint8_t>(
                                                 in, [](Source& s) { return record_json::read_u8(s); }));
      break;
    }
    case kWorkbookFieldCount:
      break;
  }
  return core::ok_status();
}

}  // namespace

void Workbook::write_json(Writer& w) const {
  w.begin_object();
  w.key("sheets");
  w.begin_array();
  for (const SheetBlock& s : sheets) s->write_json(w);
  w.end_array();
  w.key("names");
  w.begin_array();
  for (const DefinedName& dn : names) dn.write_json(w);
  w.end_array();
  w.key("styles");
  styles.write_json(w);
  w.key("theme");
  theme.write_json(w);
  w.key("date_system");
  w.string(kDateSystemNames[date_system == core::DateSystem::D1904 ? 1 : 0]);
  w.key("calc");
  calc.write_json(w);
  w.key("active_sheet");
  w.number(active_sheet);
  w.key("show_sheet_tabs");
  w.boolean(show_sheet_tabs);
  w.key("show_horizontal_scroll");
  w.boolean(show_horizontal_scroll);
  w.key("show_vertical_scroll");
  w.boolean(show_vertical_scroll);
  w.key("props");
  props.write_json(w);
  w.key("protected_structure");
  w.boolean(protected_structure);
  if (structure_password) {
    w.key("structure_password");
    structure_password->write_json(w);
  }
  w.key("custom_lists");
  w.begin_array();
  for (const auto& list : custom_lists) {
    w.begin_array();
    for (const std::string& entry : list) w.string(entry);
    w.end_array();
  }
  w.end_array();
  w.key("cell_styles");
  w.begin_array();
  for (const auto& [name, style] : cell_styles) {
    w.begin_array();
    w.string(name);
    style.write_json(w);
    w.end_array();
  }
  w.end_array();
  w.key("ink_textures");
  w.begin_array();
  for (const InkTexture& t : ink_textures.get()) t.write_json(w);
  w.end_array();
  w.key("vba_project");
  if (vba_project) {
    serialize_base64(*vba_project, w);
  } else {
    w.null();
  }
  if (csv_delimiter) {
    w.key("csv_delimiter");
    w.number(std::uint32_t{*csv_delimiter});
  }
  w.end_object();
}

Result<Workbook> Workbook::read_json(Source& src) {
  Workbook wb = Workbook::without_sheets();
  YXO_TRY(record_json::read_record(src, "struct Workbook", kFields, [&](std::size_t index, Source& in) {
    return read_workbook_field(wb, index, in);
  }));
  return wb;
}

std::string Workbook::to_json_bytes() const {
  Writer w(core::json::Layout::Pretty, 2);
  write_json(w);
  return w.take();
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
