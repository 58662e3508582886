// Workbook operations: construction, copy-on-write sheet access, sheet-name
// rules, object ids, table lookup, brush textures and the recognition of
// IMAGE formulas that show another cell's picture.
#include "model/workbook.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <unordered_map>

#include "core/unicode.h"
#include "formula/ast.h"
#include "formula/language.h"
#include "model/chart.h"
#include "model/drawing.h"
#include "model/table.h"

namespace tabloom::model {

namespace {

constexpr std::size_t kMaxSheetNameChars = 31;
constexpr std::string_view kForbiddenSheetNameChars = ":\\/?*[]";

// Covers the C0 controls, DEL and the C1 block 0x80 to 0x9F.
bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

// A new workbook starts with one sheet, so code that fills in its own sheets begins from
// without_sheets, which clears this one again.
Workbook::Workbook() { sheets.push_back(make_sheet_block(Sheet::new_named("Sheet1"))); }

Workbook Workbook::without_sheets() {
  Workbook wb;
  wb.sheets.clear();
  return wb;
}

const Sheet* Workbook::sheet(std::uint64_t index) const {
  return index < sheets.size() ? sheets[static_cast<std::size_t>(index)].get() : nullptr;
}

// Gives write access to one sheet without changing it for others who share its block. When the
// block has other holders, it is copied first and they keep the old one. A pointer got earlier
// from sheet() may therefore still show the old block after this call. Null when the index is past
// the end.
Sheet* Workbook::sheet_mut(std::uint64_t index) {
  if (index >= sheets.size()) return nullptr;
  SheetBlock& block = sheets[static_cast<std::size_t>(index)];
  if (block.use_count() > 1) {
    block = make_sheet_block(*block);
  } else {
    // Orders the reads of holders that have just let go before our writes.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  // The block was created non-const by make_sheet_block and this workbook is
  // now its only holder, so writing through it is sound.
  return const_cast<Sheet*>(block.get());
}

// A snapshot of the sheet names for quick lookup. Nothing updates it when sheets change: it is
// shared as const, checked on each use by table_answer and replaced as a whole.
struct SheetNameTable {
  std::size_t sheet_count = 0;
  // Folded name to the first position holding it.
  std::unordered_map<std::string, std::size_t> positions;
};

namespace {

std::shared_ptr<const SheetNameTable> build_sheet_name_table(const std::vector<SheetBlock>& sheets) {
  auto table = std::make_shared<SheetNameTable>();
  table->sheet_count = sheets.size();
  table->positions.reserve(sheets.size());
  // try_emplace keeps the entry already there, so if two names fold to the same key the earlier
  // sheet wins.
  for (std::size_t i = 0; i < sheets.size(); ++i)
    table->positions.try_emplace(formula::name_key(sheets[i]->name), i);
  return table;
}

// The table's answer when it still holds for the sheets: the position of a
// name it has, if the sheet there still has a matching name (a copy of a
// block on write keeps its name), or that it has no such name; nothing said
// (none) when the table is out of date.
std::optional<std::optional<std::size_t>> table_answer(const SheetNameTable& table,
                                                       const std::vector<SheetBlock>& sheets,
                                                       std::string_view name) {
  if (table.sheet_count != sheets.size()) return std::nullopt;
  const auto it = table.positions.find(formula::name_key(name));
  // The outer optional is filled and the inner one empty: the table does answer, and the answer is
  // no. A plain nullopt here would read as "out of date" and cause a rebuild at every miss.
  if (it == table.positions.end()) return std::optional<std::size_t>();
  const std::size_t index = it->second;
  if (!formula::names_equal_ignore_case(sheets[index]->name, name)) return std::nullopt;
  return std::optional<std::size_t>(index);
}

}  // namespace

// Tries the stored table first and builds a new one when it is missing or out of date. Say the
// second sheet is renamed in place from "Sheet2" to "Data". A search for "Data" is not in the
// table, so the loop finds it at 1 and rebuilds. A search for "Sheet2" leads to position 1, where
// the name no longer matches, so the table is rebuilt and then answers no.
std::optional<std::size_t> Workbook::sheet_index_by_name(std::string_view name) const {
  std::shared_ptr<const SheetNameTable> table = sheet_names.get();
  if (table) {
    if (const auto answer = table_answer(*table, sheets, name)) {
      if (*answer) return *answer;
      // A sheet renamed in place since the table was built is only found by
      // looking at every name.
      for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (formula::names_equal_ignore_case(sheets[i]->name, name)) {
          // Storing a fresh table lets the next search for this name succeed without the loop.
          sheet_names.set(build_sheet_name_table(sheets));
          return i;
        }
      }
      return std::nullopt;
    }
  }
  table = build_sheet_name_table(sheets);
  sheet_names.set(table);
  // The table was just built from these same sheets, so the outer optional is filled, as long as
  // name_key and names_equal_ignore_case agree on which names are the same.
  return *table_answer(*table, sheets, name);
}

// Reports the first broken rule in a fixed order, whatever else is wrong with the name. The
// argument renaming is the position of the sheet being renamed, or none for a new sheet.
core::Status Workbook::check_sheet_name(std::string_view name, std::optional<std::size_t> renaming) const {
  if (name.empty()) return core::make_error("A sheet name can't be blank.");
  std::size_t chars = 0;
  bool forbidden = false;
  bool control = false;
  // Counts decoded characters, not bytes, so 31 letters of two bytes each still fit. decode_utf8
  // advances pos; the loop header only counts.
  for (std::size_t pos = 0; pos < name.size(); ++chars) {
    char32_t cp = core::decode_utf8(name, pos);
    if (cp < 0x80 && kForbiddenSheetNameChars.find(static_cast<char>(cp)) != std::string_view::npos)
      forbidden = true;
    if (is_control(cp)) control = true;
  }
  if (chars > kMaxSheetNameChars) return core::make_error("A sheet name can't be longer than 31 characters.");
  if (forbidden)
    return core::make_error("A sheet name can't contain any of these characters: : \\ / ? * [ ]");
  // Control characters cannot be saved in a workbook file's XML.
  if (control) return core::make_error("A sheet name can't contain control characters.");
  // The bytes can be compared directly, since in UTF-8 an ASCII byte is never part of a longer
  // character. front() and back() need the empty name to have been turned away above.
  if (name.front() == '\'' || name.back() == '\'')
    return core::make_error("A sheet name can't begin or end with an apostrophe.");
  if (formula::names_equal_ignore_case(name, "History"))
    return core::make_error("\"History\" is a reserved name.");
  // A sheet may keep its own name or change only its case: renaming sheet 2 from "data" to "Data"
  // finds position 2, which equals renaming. With renaming empty, any sheet found is a clash.
  if (auto found = sheet_index_by_name(name); found && found != renaming)
    return core::make_error("That name is already taken. Try a different one.");
  return core::ok_status();
}

// Takes the lowest free number, so "Sheet1" and "Sheet3" give "Sheet2". The test ignores case, so
// "sheet1" also takes up number 1.
std::string Workbook::unused_sheet_name() const {
  // At most sheets.size() names are taken, so a free number is found within
  // sheets.size() + 1 tries.
  for (std::uint64_t n = 1;; ++n) {
    std::string candidate = "Sheet" + std::to_string(n);
    if (!sheet_index_by_name(candidate)) return candidate;
  }
}

// Charts, images, shapes, tables and slicers share one run of ids across all sheets. The result is
// one above the largest, so gaps are not filled: 1 and 5 give 6, and a workbook with no objects
// gives 1.
core::Result<std::uint32_t> Workbook::next_object_id() const {
  std::uint32_t largest = 0;
  auto take = [&](const auto& list) {
    for (const auto& object : list) largest = std::max(largest, object.id);
  };
  for (const SheetBlock& s : sheets) {
    take(s->charts);
    take(s->images);
    take(s->shapes);
    take(s->tables);
    take(s->slicers);
  }
  // Adding one to the largest 32-bit value would wrap round to 0, so this is an error.
  if (largest == std::numeric_limits<std::uint32_t>::max())
    return core::make_error("the workbook has no free object id left");
  return largest + 1;
}

// Returns the position of the sheet and then that of the table within it. Both go stale once
// sheets or tables are added, removed or moved.
std::optional<std::pair<std::size_t, std::size_t>> Workbook::table_by_name(std::string_view name) const {
  for (std::size_t si = 0; si < sheets.size(); ++si) {
    const std::vector<Table>& tables = sheets[si]->tables;
    for (std::size_t ti = 0; ti < tables.size(); ++ti)
      if (core::equals_ascii_ci(tables[ti].name, name)) return std::pair{si, ti};
  }
  return std::nullopt;
}

core::Result<std::string> Workbook::add_ink_texture(InkTexture texture) {
  if (auto problem = check_texture_signature(texture)) return core::make_error(*problem);
  const std::vector<InkTexture>& stored = ink_textures.get();
  // An id already stored counts as success and the new texture is dropped. This comes before the
  // limits, so adding a known texture again works even in a full workbook.
  for (const InkTexture& t : stored)
    if (t.id == texture.id) return t.id;
  if (stored.size() > kMaxInkTextures - 1)
    return core::make_error("workbook already has the maximum of 16 brush textures");
  std::uint64_t total = texture.decoded_size();
  for (const InkTexture& t : stored) {
    std::uint64_t size = t.decoded_size();
    // The sum stops at the largest 64-bit value instead of wrapping, since a wrapped total could
    // be small enough to pass the limit below. A total exactly at the limit is accepted.
    total = total > std::numeric_limits<std::uint64_t>::max() - size
                ? std::numeric_limits<std::uint64_t>::max()
                : total + size;
  }
  if (total > kMaxInkTextureBytes)
    return core::make_error("workbook brush textures exceed the 16 MiB decoded-data limit");
  // The id is copied before the texture is moved from, because it is still needed for the return.
  std::string id = texture.id;
  ink_textures.mut().push_back(std::move(texture));
  return id;
}

bool Workbook::remove_ink_texture(std::string_view id) {
  const std::vector<InkTexture>& stored = ink_textures.get();
  // Looks through get() first, so that mut() is called only when there is something to erase.
  if (std::none_of(stored.begin(), stored.end(), [&](const InkTexture& t) { return t.id == id; }))
    return false;
  std::erase_if(ink_textures.mut(), [&](const InkTexture& t) { return t.id == id; });
  return true;
}

// Sheets are compared by block pointer first, so sheets still shared between two copies of a
// workbook cost no deep comparison. The stored sheet_names table is left out, as it only speeds up
// lookups and may differ between equal workbooks.
bool Workbook::operator==(const Workbook& o) const {
  if (sheets.size() != o.sheets.size()) return false;
  for (std::size_t i = 0; i < sheets.size(); ++i)
    if (sheets[i] != o.sheets[i] && !(*sheets[i] == *o.sheets[i])) return false;
  return names == o.names && styles.styles() == o.styles.styles() && theme == o.theme &&
         date_system == o.date_system && region == o.region && calc == o.calc &&
         active_sheet == o.active_sheet && show_sheet_tabs == o.show_sheet_tabs &&
         show_horizontal_scroll == o.show_horizontal_scroll &&
         show_vertical_scroll == o.show_vertical_scroll && props == o.props &&
         protected_structure == o.protected_structure && structure_password == o.structure_password &&
         custom_lists == o.custom_lists && cell_styles == o.cell_styles && ink_textures == o.ink_textures &&
         same_bytes(vba_project, o.vba_project) && csv_delimiter == o.csv_delimiter &&
         same_opaque(preserved_parts, o.preserved_parts) && absolute_path == o.absolute_path &&
         file_path == o.file_path;
}

// "yxo-cell:B3" gives the cell B3. The prefix must match exactly, case included, and what follows
// it is left to parse_a1.
std::optional<core::CellRef> parse_cell_image_source(std::string_view text) {
  constexpr std::string_view kPrefix = "yxo-cell:";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  return core::CellRef::parse_a1(text.substr(kPrefix.size()));
}

// Works on the parsed formula without calculating it, so the source must be a literal text; a
// reference or an expression there gives none. IMAGE("yxo-cell:B3", "", 1) gives B3 with fill set.
// The second argument and those after the third are not looked at.
std::optional<CellImage> cell_image(const SavedFormula& formula) {
  const ExprRef& tree = formula.cached_expr();
  if (!tree) return std::nullopt;
  const auto* call = tree->get_if<formula::FunctionNode>();
  if (call == nullptr || !core::equals_ascii_ci(call->name, "IMAGE") || call->args.empty())
    return std::nullopt;
  const auto* source_text = call->args[0].get_if<formula::TextNode>();
  if (source_text == nullptr) return std::nullopt;
  std::optional<core::CellRef> source = parse_cell_image_source(source_text->view());
  if (!source) return std::nullopt;
  CellImage image{*source, false};
  // A sizing left out or left blank means the same as 0: the picture does not fill.
  if (call->args.size() < 3 || call->args[2].is(formula::Expr::Kind::Missing)) return image;
  const auto* sizing = call->args[2].get_if<formula::NumberNode>();
  if (sizing == nullptr) return std::nullopt;
  if (sizing->value == 0.0) return image;
  if (sizing->value == 1.0) {
    image.fill = true;
    return image;
  }
  // Other sizing numbers, such as 2, are not taken as a cell picture at all, rather than being
  // treated as 0.
  return std::nullopt;
}

std::optional<core::CellRef> cell_image_source(const SavedFormula& formula) {
  auto image = cell_image(formula);
  if (!image) return std::nullopt;
  return image->source;
}

}  // namespace tabloom::model
