// The names a workbook file stores behind a prefix: the newer functions
// behind "_xlfn." (FILTER and SORT behind "_xlfn._xlws."), as the function
// catalog records them, and the two operator functions of the file syntax.
#include <string>
#include <string_view>

#include "core/unicode.h"
#include "functions/catalog.h"
#include "io/xlsx/formula_text.h"

namespace tabloom::io::xlsx {

std::optional<std::string> file_function_name(std::string_view name) {
  std::string upper = core::to_ascii_upper(name);
  // The file form of the implicit-intersection operator and of a data type's
  // field, which are no worksheet functions of the catalog.
  if (upper == "SINGLE" || upper == "FIELDVALUE") return "_xlfn." + upper;
  const functions::CatalogRow* row = functions::find_catalog_row(upper);
  if (row == nullptr || row->facts.file_prefix == functions::FilePrefix::None) return std::nullopt;
  return std::string(functions::file_prefix_text(row->facts.file_prefix)) + upper;
}

}  // namespace tabloom::io::xlsx
