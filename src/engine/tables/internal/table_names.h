// Table names: the rule a table name follows, the first free default name,
// and a table renamed inside formulas (structured references always; bare
// names unless a defined name or a LET or LAMBDA local of that name hides
// the table).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formula/ast.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// At most 255 characters; a letter, "_" or "\" first; then letters, digits,
// "_" and "."; never an A1 cell address.
bool is_valid_table_name(std::string_view name);
// "Table1", "Table2"...: the first that no table bears (ASCII case ignored).
std::string unused_table_name(const model::Workbook& workbook);

// The tree with table `old_name` renamed; none when nothing changed.
// `old_shadowed`: a defined name of the old name is visible, so bare names
// stay. `structured_only`: bare names are never renamed.
std::optional<formula::Expr> rename_table_in_tree(const formula::Expr& tree, std::string_view old_name,
                                                  std::string_view new_name, bool old_shadowed,
                                                  bool structured_only = false);
// The same on a formula text (a leading "=" allowed); the printed text
// without "=", or none when it does not parse or nothing changed.
std::optional<std::string> rename_table_in_formula(std::string_view text, std::string_view old_name,
                                                   std::string_view new_name, bool old_shadowed);

}  // namespace tabloom::engine
