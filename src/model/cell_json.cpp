// JSON form of Cell, SavedFormula, FileFunctionPrefix and CellPicture.
#include <array>
#include <optional>
#include <utility>

#include "core/json.h"
#include "model/b64.h"
#include "model/cell.h"
#include "model/features.h"
#include "model/record_codec.h"

namespace tabloom::model {

using core::json::Peek;
using core::json::Source;
using core::json::Writer;
namespace rc = record_codec;

namespace {

constexpr std::array<std::string_view, 2> kPrefixNames = {"Xlfn", "XlfnXlws"};

// Each function name with the prefix of each of its places in the text
// (null where it has none).
using FileFunctionsCodec = rc::Map<rc::List<rc::Opt<rc::Enum<kPrefixNames>>>>;

// The persisted fields of a SavedFormula, as its JSON record lays them out.
struct FormulaFields {
  std::string text;
  FileFunctions file_functions;
  std::optional<core::RangeRef> array;
  bool legacy_implicit = false;
};

constexpr auto kFormulaSchema = rc::schema<FormulaFields>(
    "struct SavedFormula", rc::field<&FormulaFields::text, rc::Str>("text"),
    rc::field<&FormulaFields::file_functions, FileFunctionsCodec, rc::IfEmpty>("file_functions",
                                                                               rc::FieldKind::Default),
    rc::field<&FormulaFields::array, rc::Opt<rc::Json>>("array", rc::FieldKind::Optional),
    rc::field<&FormulaFields::legacy_implicit, rc::Bool>("legacy_implicit", rc::FieldKind::Default));

// The formula block, shared between the cells that hold it; null for none.
struct SharedFormula {
  static core::Status read(Source& s, FormulaRef& v) {
    std::optional<SavedFormula> f;
    YXO_TRY(rc::Opt<rc::Json>::read(s, f));
    if (f) v = make_formula_ref(std::move(*f));
    return core::ok_status();
  }
  static void write(Writer& w, const FormulaRef& v) {
    if (v) {
      v->write_json(w);
    } else {
      w.null();
    }
  }
};

// A cell as read for a FormulaSharer: its formula's persisted fields
// (null for none), which the sharer gives a tree.
struct SharedCellFields {
  core::Value value;
  std::optional<SavedFormula> formula;
  StyleId style = 0;
};

struct FormulaFieldsOrNull {
  static core::Status read(Source& s, std::optional<SavedFormula>& v) {
    YXO_ASSIGN_OR_RETURN(Peek kind, s.peek());
    if (kind == Peek::Null) return s.read_null();
    YXO_ASSIGN_OR_RETURN(SavedFormula f, SavedFormula::read_json_fields(s));
    v = std::move(f);
    return core::ok_status();
  }
  static void write(Writer& w, const std::optional<SavedFormula>& v) {
    if (v) {
      v->write_json(w);
    } else {
      w.null();
    }
  }
};

constexpr auto kCellSchema =
    rc::schema<Cell>("struct Cell", rc::field<&Cell::value, rc::Json>("value"),
                     rc::field<&Cell::formula, SharedFormula>("formula", rc::FieldKind::Optional),
                     rc::field<&Cell::style, rc::U32>("style"));

constexpr auto kSharedCellSchema = rc::schema<SharedCellFields>(
    "struct Cell", rc::field<&SharedCellFields::value, rc::Json>("value"),
    rc::field<&SharedCellFields::formula, FormulaFieldsOrNull>("formula", rc::FieldKind::Optional),
    rc::field<&SharedCellFields::style, rc::U32>("style"));

constexpr auto kPictureSchema = rc::schema<CellPicture>(
    "struct CellPicture", rc::field<&CellPicture::data, rc::SharedBase64>("data"),
    rc::field<&CellPicture::mime, rc::Str>("mime"), rc::field<&CellPicture::alt, rc::Str>("alt"));

}  // namespace

void SavedFormula::write_json(Writer& w) const {
  kFormulaSchema.write(w, FormulaFields{text(), file_functions(), array(), legacy_implicit()});
}

core::Result<SavedFormula> SavedFormula::read_json_fields(Source& src) {
  YXO_ASSIGN_OR_RETURN(FormulaFields f, kFormulaSchema.read(src));
  return SavedFormula(std::move(f.text), std::move(f.file_functions), f.array, f.legacy_implicit);
}

core::Result<SavedFormula> SavedFormula::read_json(Source& src) {
  YXO_ASSIGN_OR_RETURN(SavedFormula f, read_json_fields(src));
  return std::move(f).with_parsed_tree();
}

// The store keeps a cell's parts in separate arrays: they are written as the
// cell they make (sharing the value and formula blocks, not copying them).
void write_cell_json(Writer& w, const core::Value& value, const FormulaRef& formula, StyleId style) {
  kCellSchema.write(w, Cell{value, formula, style});
}

void Cell::write_json(Writer& w) const { kCellSchema.write(w, *this); }

core::Result<Cell> Cell::read_json(Source& src) { return kCellSchema.read(src); }

core::Result<Cell> Cell::read_json(Source& src, core::CellRef at, FormulaSharer& sharer) {
  YXO_ASSIGN_OR_RETURN(SharedCellFields read, kSharedCellSchema.read(src));
  Cell cell{std::move(read.value), nullptr, read.style};
  if (read.formula) cell.formula = make_formula_ref(sharer.share(std::move(*read.formula), at));
  return cell;
}

void CellPicture::write_json(Writer& w) const { kPictureSchema.write(w, *this); }

core::Result<CellPicture> CellPicture::read_json(Source& src) { return kPictureSchema.read(src); }

}  // namespace tabloom::model
