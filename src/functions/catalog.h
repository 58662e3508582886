// The function catalog: one row of data per worksheet function the program
// knows (its family, category, argument counts and kinds, volatility, who
// computes it, and the help texts). The registry, recalculation, the
// evaluator's own name lists and the function listings all read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace tabloom::functions {

// How a parameter takes an array: Array passes it whole; Scalar makes the
// call element-wise over it.
enum class ArgKind : std::uint8_t { Array = 0, Scalar = 1 };

// How a formula computed with implicit intersection (one written before
// formulas could spill) reads a parameter. Single: one value, a range there
// is cut to the cell in line with the formula. Reference: a reference passes
// whole, any other expression there is one value (its ranges cut). Array:
// the whole argument is an array, nothing inside it is cut.
enum class LegacyArgument : std::uint8_t { Single = 0, Reference, Array };

enum class FunctionCategory : std::uint8_t {
  Financial = 0,
  Logical,
  Text,
  DateTime,
  Lookup,
  MathTrig,
  Statistical,
  Engineering,
  Information,
  Database,
  Compatibility,
  Web,
  Cube,
  AddIn,
  Special,  // a name whose result comes from an external provider
};

// "Financial", "Logical", ... "AddIn", "Special": the text of the listing.
std::string_view category_text(FunctionCategory category);

// The registry families (each implemented by its own group of files), then
// the functions only the evaluator computes and the external-provider names
// no family implements.
enum class FunctionFamily : std::uint8_t {
  Math = 0,
  Statistical,
  Ets,
  Text,
  Date,
  Lookup,
  Dynamic,
  Financial,
  Information,
  Engineering,
  Database,
  WebStyle,
  Evaluator,
  External,
};

// True for the twelve families whose rows the function registry computes.
constexpr bool is_registry_family(FunctionFamily family) { return family < FunctionFamily::Evaluator; }

// Who takes a call first: the registry's implementation, the evaluator's own
// handler (from the unevaluated arguments), or the evaluator's handler of an
// external-provider name (recognised in any letter case).
enum class CallRoute : std::uint8_t { Registry = 0, Evaluator, External };

// The prefix a workbook file stores before a function's name: none, "_xlfn."
// for the functions newer than the file format's first edition, or
// "_xlfn._xlws." for the two worksheet functions stored so (FILTER, SORT).
enum class FilePrefix : std::uint8_t { None = 0, Future, FutureWorksheet };

// "", "_xlfn." or "_xlfn._xlws.".
std::string_view file_prefix_text(FilePrefix prefix);

// What the formula readers and writers, the lifting of arguments and the
// cell input need to know of a function beyond its signature.
struct CatalogFacts {
  // The implementation takes lazy arrays as they are (it counts, matches or
  // skips the implicit cells all at once), so whole-column ranges stay lazy.
  bool lazy_arrays = false;
  // It walks sparse arrays too (their entries and fill, see core::Array);
  // a function that takes lazy arrays but not these is handed them whole.
  bool sparse_arrays = false;
  // One of the lookups, whose element-by-element calls are each a search:
  // their lifting is bounded by the work of all the searches together.
  bool lookup_family = false;
  FilePrefix file_prefix = FilePrefix::None;
  // The number format a cell without one takes when its formula is a call
  // of this function ("m/d/yyyy" for DATE); empty for none.
  std::string_view implied_format;
};

inline constexpr std::uint64_t kUnboundedArgs = std::numeric_limits<std::uint64_t>::max();

// One function. Texts are static, program-lifetime strings.
struct CatalogRow {
  std::string_view name;  // upper case, as a formula's syntax tree stores it
  FunctionFamily family;
  FunctionCategory category;
  std::uint64_t min_args;
  std::uint64_t max_args;
  // The argument kinds, one letter each ('A' Array, 'S' Scalar, 'R' an
  // Array that a legacy formula takes as a Reference), the last repeating; a
  // trailing group in parentheses repeats up to 256 kinds ("R(RS)": a range,
  // then range and criterion pairs). Empty lifts nothing.
  std::string_view arg_kinds;
  bool is_volatile;  // evaluated in every recalculation
  CallRoute route;
  std::string_view signature;
  std::string_view description;
  CatalogFacts facts{};

  bool evaluator_handled() const { return route != CallRoute::Registry; }
};

// Every row: the registry families' rows in registry order, then the
// evaluator's and the external-provider rows (function_catalog_data.cpp).
std::span<const CatalogRow> function_catalog();

// The row of an upper-case name, compared byte for byte; null when none.
const CatalogRow* find_catalog_row(std::string_view name);

// The kinds a row's pattern stands for (see CatalogRow::arg_kinds).
std::vector<ArgKind> expand_arg_kinds(std::string_view pattern);

// Whether a row takes its argument at `position` (from 0) whole, as an array
// or range, rather than calling itself once per element of an array given
// there. A row without argument kinds (one the evaluator computes from its
// unevaluated arguments) takes every argument whole.
bool takes_argument_whole(const CatalogRow& row, std::size_t position);

// How a legacy formula reads the row's argument at `position` (from 0): 'S'
// Single, 'R' Reference, 'A' Array. A row without argument kinds takes every
// argument as a Reference.
LegacyArgument legacy_argument(const CatalogRow& row, std::size_t position);

}  // namespace tabloom::functions
