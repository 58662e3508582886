// The workbook: ordered sheets held as shared blocks (copied on first
// write), defined names, styles, theme, settings, document properties,
// protection, custom lists, named cell styles, brush textures, the preserved
// VBA project and the fields the engine sets. Copying a workbook is cheap:
// sheets, the texture list, the VBA bytes and the texts of embedded stores
// are shared, never copied.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/date_system.h"
#include "core/region.h"
#include "core/result.h"
#include "model/calc_settings.h"
#include "model/doc_props.h"
#include "model/external.h"
#include "model/ink.h"
#include "model/names.h"
#include "model/password.h"
#include "model/shared.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/theme.h"

namespace tabloom::core::json {
class Writer;
class Source;
class Sink;
}  // namespace tabloom::core::json

namespace tabloom::formula {
class Expr;
}  // namespace tabloom::formula

namespace tabloom::model {

// A sheet block: shared by every workbook copy that holds it and never
// written while shared. Write through Workbook::sheet_mut.
using SheetBlock = std::shared_ptr<const Sheet>;

inline SheetBlock make_sheet_block(Sheet sheet) { return std::make_shared<const Sheet>(std::move(sheet)); }

// The most sheets a workbook holds; readers refuse a file with more.
inline constexpr std::size_t kMaxSheets = 65'535;

struct SheetNameTable;

// The sheets' names, folded, to their positions: built on the first lookup,
// checked against the sheet found on every use and built again when it no
// longer matches, so the sheet list stays free to change. Copies share it.
class SheetNameCache {
 public:
  SheetNameCache() = default;
  SheetNameCache(const SheetNameCache& other) : table_(other.get()) {}
  SheetNameCache& operator=(const SheetNameCache& other) {
    set(other.get());
    return *this;
  }
  std::shared_ptr<const SheetNameTable> get() const { return table_.load(std::memory_order_acquire); }
  void set(std::shared_ptr<const SheetNameTable> table) const {
    table_.store(std::move(table), std::memory_order_release);
  }

 private:
  mutable std::atomic<std::shared_ptr<const SheetNameTable>> table_;
};

inline constexpr std::size_t kMaxInkTextures = 16;
inline constexpr std::uint64_t kMaxInkTextureBytes = 16777216;

struct Workbook {
  std::vector<SheetBlock> sheets;  // tab order
  std::vector<DefinedName> names;  // every scope, embedded stores included
  StyleTable styles;
  Theme theme = Theme::default_theme();
  core::DateSystem date_system = core::DateSystem::D1900;
  core::Region region = core::Region::EnUS;  // set by the engine; not persisted
  CalcSettings calc;
  // An index into sheets; readers of the active sheet get none when it is
  // out of range.
  std::uint64_t active_sheet = 0;
  bool show_sheet_tabs = true;
  bool show_horizontal_scroll = true;
  bool show_vertical_scroll = true;
  DocProps props;
  bool protected_structure = false;
  std::optional<PasswordHash> structure_password;
  std::vector<std::vector<std::string>> custom_lists;
  std::vector<std::pair<std::string, Style>> cell_styles;
  // At most 16 textures of at most 16 MiB decoded in all when added through
  // add_ink_texture. The list is shared between copies.
  Cow<std::vector<InkTexture>> ink_textures;
  SharedBytes vba_project;  // null: none
  std::optional<std::uint8_t> csv_delimiter;
  OpaqueRef preserved_parts;                           // not persisted
  std::optional<std::filesystem::path> absolute_path;  // not persisted
  std::optional<std::filesystem::path> file_path;      // not persisted
  SheetNameCache sheet_names;                          // not persisted, not compared

  // One sheet named Sheet1 and every other field at its default.
  Workbook();
  // A workbook with no sheets and every other field at its default, for
  // readers that add their own sheets.
  static Workbook without_sheets();
  // A copy sharing every sheet block; each is copied on its first write.
  Workbook duplicate() const { return *this; }

  // ---- sheets ----
  std::size_t sheet_count() const { return sheets.size(); }
  const Sheet* sheet(std::uint64_t index) const;
  const Sheet* active() const { return sheet(active_sheet); }
  // Write access, after copying the sheet when another holder shares it.
  Sheet* sheet_mut(std::uint64_t index);
  void push_sheet(Sheet sheet) { sheets.push_back(make_sheet_block(std::move(sheet))); }
  // Compared with names_equal_ignore_case; the first match. Constant time
  // for a name that is found, whatever the number of sheets.
  std::optional<std::size_t> sheet_index_by_name(std::string_view name) const;
  // Success, or the message of the first rule the name breaks. `renaming`
  // is the index of the sheet being renamed, none when one is added.
  core::Status check_sheet_name(std::string_view name, std::optional<std::size_t> renaming) const;
  // "Sheet" and the first number whose name is free.
  std::string unused_sheet_name() const;

  // ---- objects and tables ----
  // One more than the largest id of a chart, image, shape, table or slicer;
  // fails when the largest id is already 4,294,967,295.
  core::Result<std::uint32_t> next_object_id() const;
  // (sheet index, table index) of the first table so named (ASCII case ignored).
  std::optional<std::pair<std::size_t, std::size_t>> table_by_name(std::string_view name) const;

  // ---- brush textures ----
  core::Result<std::string> add_ink_texture(InkTexture texture);
  bool remove_ink_texture(std::string_view id);

  // ---- defined names ----
  // A name local to the sheet first, else a workbook-level one; ASCII case
  // ignored.
  const DefinedName* defined_name(std::string_view name, std::uint64_t sheet_index) const;
  // Names whose formula defines a LAMBDA, in list order, as spelled.
  std::vector<std::string> lambda_names() const;
  // Calls of LAMBDA-defining names spelled as the names are.
  formula::Expr normalize_lambda_calls(formula::Expr tree) const;
  // The same for every stored formula and every defined name; sheets
  // without a changed formula are not written and stay shared.
  void normalize_all_lambda_calls();

  // ---- external formula results ----
  core::Status store_external_result(ExternalFormulaResult result);
  // The result stored for the call at the location, else (for a call without
  // references) the one stored without location.
  std::optional<ExternalFormulaResult> external_result(std::string_view call,
                                                       std::optional<std::string_view> sheet,
                                                       std::optional<std::string_view> cell) const;
  bool remove_external_result(std::string_view call, std::optional<std::string_view> sheet,
                              std::optional<std::string_view> cell);

  // Every persisted and unpersisted field equal by content (the style
  // tables by their styles).
  bool operator==(const Workbook& other) const;

  // ---- JSON form ----
  // The whole file: pretty-printed, two spaces a level.
  std::string to_json_bytes() const;
  // The same bytes handed to `sink` in chunks, never held whole; false when
  // the sink refused a chunk (nothing more was handed to it).
  bool write_json_to(core::json::Sink& sink) const;
  // Reads the file and makes it safe to use: a workbook without sheets is
  // refused, and an active sheet past the last one is reset to the first
  // sheet, with a note in `repairs` when given.
  static core::Result<Workbook> from_json_bytes(std::string_view bytes,
                                                std::vector<std::string>* repairs = nullptr);
  void write_json(core::json::Writer& w) const;
  // The record exactly as read: nothing is checked across fields.
  static core::Result<Workbook> read_json(core::json::Source& src);
};

// The picture reference of an IMAGE formula showing another cell's picture.
struct CellImage {
  core::CellRef source;
  bool fill = false;  // true: fills the cell; false: fitted
  bool operator==(const CellImage&) const = default;
};

// "yxo-cell:" followed by exactly one A1 cell address.
std::optional<core::CellRef> parse_cell_image_source(std::string_view text);
// From the cached tree only: IMAGE("yxo-cell:B2"[, _, 0 or 1]).
std::optional<CellImage> cell_image(const SavedFormula& formula);
std::optional<core::CellRef> cell_image_source(const SavedFormula& formula);

}  // namespace tabloom::model
