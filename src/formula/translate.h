// Formula translation between a formula language and the canonical form:
// localized formula text is read into a canonical tree, and a tree is shown
// as text in a formula language, without capturing LET, LAMBDA or workbook
// names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formula/ast.h"
#include "formula/language.h"
#include "formula/lexer.h"

namespace tabloom::formula {

// Answers whether a name is bound in the workbook the formula belongs to (a
// defined name visible from the formula's sheet, or a table). Called on the
// caller's thread during one translation only.
using WorkbookNameTest = FunctionRef<bool(std::string_view)>;

// Reads formula text written in the language (it may begin with "=") into
// the canonical tree: function names and boolean words become canonical,
// except where a LET or LAMBDA name or a workbook name takes them.
ParseResult<Expr> parse_local_formula(std::string_view text, FormulaLanguage lang,
                                      WorkbookNameTest is_workbook_name);
// The same for a formula that meets no workbook names.
ParseResult<Expr> parse_local_formula(std::string_view text, FormulaLanguage lang);

// The text of a tree in the language: local function names, boolean words,
// error literals, separators and decimal mark. The caller's tree is not changed.
ParseResult<std::string> print_local_formula(const Expr& tree, FormulaLanguage lang,
                                             WorkbookNameTest is_workbook_name);
ParseResult<std::string> print_local_formula(const Expr& tree, FormulaLanguage lang);

// The argument position (from 0) at which a bare function name may stand in
// place of a LAMBDA, for a call of `canonical_name` with `arg_count`
// arguments (BYROW(A1:C3,SUM)); empty for other functions or too few arguments.
std::vector<std::size_t> lambda_argument_positions(std::string_view canonical_name, std::size_t arg_count);

}  // namespace tabloom::formula
