// JSON form of Cell, SavedFormula, FileFunctionPrefix and CellPicture.
#include <array>

#include "core/json.h"
#include "model/b64.h"
#include "model/cell.h"
#include "model/features.h"
#include "model/record_json.h"

namespace tabloom::model {

using core::json::Peek;
using core::json::Source;
using core::json::Writer;
namespace rj = record_json;

namespace {

constexpr std::array<std::string_view, 2> kPrefixNames = {"Xlfn", "XlfnXlws"};

core::Result<FileFunctionSlots> read_slots(Source& src) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Array) return src.invalid_type("a sequence");
  YXO_TRY(src.begin_array());
  FileFunctionSlots slots;
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    YXO_ASSIGN_OR_RETURN(Peek element, src.peek());
    if (element == Peek::Null) {
      YXO_TRY(src.read_null());
      slots.emplace_back(std::nullopt);
      continue;
    }
    YXO_ASSIGN_OR_RETURN(std::size_t index, rj::read_unit_variant(src, kPrefixNames));
    slots.emplace_back(static_cast<FileFunctionPrefix>(index));
  }
  YXO_TRY(src.end_array());
  return slots;
}

// A repeated name keeps the list given last.
core::Result<FileFunctions> read_file_functions(Source& src) {
  YXO_ASSIGN_OR_RETURN(Peek kind, src.peek());
  if (kind != Peek::Object) return src.invalid_type("a map");
  YXO_TRY(src.begin_object());
  FileFunctions out;
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
    if (!key) break;
    YXO_ASSIGN_OR_RETURN(FileFunctionSlots slots, read_slots(src));
    out.insert_or_assign(std::move(*key), std::move(slots));
  }
  YXO_TRY(src.end_object());
  return out;
}

}  // namespace

void SavedFormula::write_json(Writer& w) const {
  w.begin_object();
  w.key("text");
  w.string(text);
  if (!file_functions.empty()) {
    w.key("file_functions");
    w.begin_object();
    for (const auto& [name, slots] : file_functions) {
      w.key(name);
      w.begin_array();
      for (const auto& slot : slots) {
        if (slot) {
          w.string(variant_name(*slot));
        } else {
          w.null();
        }
      }
      w.end_array();
    }
    w.end_object();
  }
  w.key("array");
  if (array) {
    array->write_json(w);
  } else {
    w.null();
  }
  w.key("legacy_implicit");
  w.boolean(legacy_implicit);
  w.end_object();
}

core::Result<SavedFormula> SavedFormula::read_json(Source& src) {
  static constexpr std::array<rj::Field, 4> kFields = {{{"text", rj::FieldKind::Required},
                                                       {"file_functions", rj::FieldKind::Default},
                                                       {"array", rj::FieldKind::Optional},
                                                       {"legacy_implicit", rj::FieldKind::Default}}};
  SavedFormula f;
  YXO_TRY(rj::read_record(src, "struct SavedFormula", kFields, [&f](std::size_t i, Source& s) -> core::Status {
    switch (i) {
      case 0: {
        YXO_ASSIGN_OR_RETURN(f.text, s.read_string());
        break;
      }
      case 1: {
        YXO_ASSIGN_OR_RETURN(f.file_functions, read_file_functions(s));
        break;
      }
      case 2: {
        YXO_ASSIGN_OR_RETURN(f.array, rj::read_optional<core::RangeRef>(s, core::RangeRef::read_json));
        break;
      }
      default: {
        YXO_ASSIGN_OR_RETURN(f.legacy_implicit, s.read_bool());
        break;
      }
    }
    return core::ok_status();
  }));
  return std::move(f).with_parsed_tree();
}

void write_cell_json(Writer& w, const core::Value& value, const FormulaRef& formula, StyleId style) {
  w.begin_object();
  w.key("value");
  value.write_json(w);
  w.key("formula");
  if (formula) {
    formula->write_json(w);
  } else {
    w.null();
  }
  w.key("style");
  w.number(style);
  w.end_object();
}

void Cell::write_json(Writer& w) const { write_cell_json(w, value, formula, style); }

core::Result<Cell> Cell::read_json(Source& src) {
  static constexpr std::array<rj::Field, 3> kFields = {
      {{"value", rj::FieldKind::Required}, {"formula", rj::FieldKind::Optional}, {"style", rj::FieldKind::Required}}};
  Cell cell;
  YXO_TRY(rj::read_record(src, "struct Cell", kFields, [&cell](std::size_t i, Source& s) -> core::Status {
    switch (i) {
      case 0: {
        YXO_ASSIGN_OR_RETURN(cell.value, core::Value::read_json(s));
        break;
      }
      case 1: {
        YXO_ASSIGN_OR_RETURN(Peek kind, s.peek());
        if (kind == Peek::Null) return s.read_null();
        YXO_ASSIGN_OR_RETURN(SavedFormula f, SavedFormula::read_json(s));
        cell.formula = std::make_shared<const SavedFormula>(std::move(f));
        break;
      }
      default: {
        YXO_ASSIGN_OR_RETURN(cell.style, s.read_u32());
        break;
      }
    }
    return core::ok_status();
  }));
  return cell;
}

void CellPicture::write_json(Writer& w) const {
  w.begin_object();
  w.key("data");
  serialize_base64(bytes(), w);
  w.key("mime");
  w.string(mime);
  w.key("alt");
  w.string(alt);
  w.end_object();
}

core::Result<CellPicture> CellPicture::read_json(Source& src) {
  static constexpr std::array<rj::Field, 3> kFields = {
      {{"data", rj::FieldKind::Required}, {"mime", rj::FieldKind::Required}, {"alt", rj::FieldKind::Required}}};
  CellPicture p;
  YXO_TRY(rj::read_record(src, "struct CellPicture", kFields, [&p](std::size_t i, Source& s) -> core::Status {
    switch (i) {
      case 0: {
        YXO_ASSIGN_OR_RETURN(Bytes bytes, deserialize_base64(s));
        p.data = make_shared_bytes(std::move(bytes));
        break;
      }
      case 1: {
        YXO_ASSIGN_OR_RETURN(p.mime, s.read_string());
        break;
      }
      default: {
        YXO_ASSIGN_OR_RETURN(p.alt, s.read_string());
        break;
      }
    }
    return core::ok_status();
  }));
  return p;
}

}  // namespace tabloom::model
