// The pieces the sheet-feature writers are built from: filter operators,
// validation formulas, conditional-format rules and thresholds, comment
// thread identifiers and the comment parts' texts, and the naming of tables
// and their columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/addr.h"
#include "io/xlsx/package_writer.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/validation.h"

namespace tabloom::io::xlsx {

// ---- AutoFilter ----

// ` operator="..."` for "<", "<=", "<>", ">=", ">" (white space trimmed);
// empty for anything else, which the file reads as equality.
std::string filter_operator_attribute(std::string_view op);

// ---- data validations ----

std::string write_data_validation(const model::Validation& validation);
// A quoted item list unchanged; otherwise without one leading "=" and in
// stored formula form; text-escaped either way.
std::string validation_formula_text(std::string_view text);

// ---- conditional formats ----

std::string_view cf_operator_name(model::CfOperator op);
// The text as a formula string literal: quotes doubled, between quotes.
std::string quote_formula_text(std::string_view text);
// `<formula>` with the text in stored form, text-escaped.
std::string cf_formula_element(std::string_view formula);
// One `cfRule` with a differential format; `extra_attributes` begins with a
// space (or is empty), `formulas` is the element content.
std::string write_cf_rule(std::string_view type, const model::Style& style, std::uint32_t priority,
                          bool stop_if_true, std::string_view extra_attributes, std::string_view formulas,
                          PackageWriter& package);
std::string write_cfvo(const model::CfValueKind& value);
std::string write_x14_cfvo(const model::CfValueKind& value);
// The extension's threshold elements of a colour scale, data bar or icon
// set as the writer makes them from the rule (an icon set's n stored ones).
std::string x14_thresholds(const model::CfRule& rule);
// "{00000000-0000-0000-0000-" + the priority in twelve digits + "}".
std::string x14_rule_id(std::uint32_t priority);
// The rule-level `extLst` naming the rule's entry in the worksheet extension.
std::string x14_rule_id_ext(std::uint32_t priority);
// The top-left cell of the first range, "A1" without a range: the cell
// the generated formulas test.
std::string cf_anchor_cell(const model::CondFormat& format);
// What a rule with a differential format is written from: its type, its
// own attributes (each beginning with a space) and its formulas as the
// program writes them, generated ones included.
struct CfStyledParts {
  std::string_view type;
  const model::Style* style = nullptr;
  std::string attributes;
  std::vector<std::string> formulas;
};
// None for colour scales, data bars and icon sets.
std::optional<CfStyledParts> cf_styled_parts(const model::CondFormat& format, const std::string& anchor);
// The written priority of each format, by list index: the 1-based position
// in a stable sort by stored priority (formats without ranges included).
std::vector<std::uint32_t> cf_written_priorities(const std::vector<model::CondFormat>& formats);
// The `cfRule` element of one format under its written priority.
std::string write_conditional_formats(const model::CondFormat& format, std::uint32_t priority,
                                      PackageWriter& package);

// ---- comments ----

// Cell -> the identifiers of its thread (the comment, then one per reply),
// for the threaded comments of a sheet.
using CommentThreadIds = model::CellMap<std::vector<std::string>>;

// The next identifier of a sheet's threads; increments `counter` first.
std::string comment_thread_id(std::size_t sheet_index, std::uint64_t& counter);
CommentThreadIds assign_comment_thread_ids(const model::Sheet& sheet, std::size_t sheet_index);
// "{00000000-0000-4000-8002-" + the index in twelve hexadecimal digits + "}".
std::string person_id(std::size_t index);
bool is_iso_datetime(std::string_view text);

std::string write_comments_part(const model::Sheet& sheet, const CommentThreadIds& threads);
// Adds unseen authors to `persons`.
std::string write_threaded_comments_part(const model::Sheet& sheet, const CommentThreadIds& threads,
                                         std::vector<std::string>& persons);
// The note shapes of the sheet; shape ids run on from `first_block` * 1024 + 1
// and the drawing claims every block of 1,024 ids they reach.
std::string write_vml_drawing(const model::Sheet& sheet, std::uint32_t first_block);
// The number of 1,024-id blocks the notes of a sheet with `count` comments take.
std::uint32_t vml_blocks_for(std::size_t count);
// The first id block of a sheet's note shapes: 1 plus the blocks the sheets
// before it with comments take, so no two drawings of a save share ids.
std::uint32_t vml_first_block(const model::Workbook& workbook, std::size_t sheet_index);

// ---- tables ----

// Whether the table goes into the file (a one-row table with a totals row does not).
bool table_is_written(const model::Table& table);
// The model name repaired into a valid table name ("Table" + id when it
// cannot be), unique among `used` (ASCII lower case), to which it is added.
std::string unique_table_name(std::string_view name, std::unordered_set<std::string>& used, std::uint32_t id);
// One name per column of the table's range, unique ignoring case.
std::vector<std::string> unique_column_names(const model::Table& table);
// The text of one table part; `table.filter` is the criteria list written.
std::string write_table_part(const model::Table& table, const std::vector<std::string>& column_names,
                             std::string_view name, std::uint32_t id, PackageWriter& package);

}  // namespace tabloom::io::xlsx
