// Placeholders for the PivotTable parts while they are being written.
#include "io/xlsx/write/pivot_parts.h"

namespace tabloom::io::xlsx {

void write_pivot_parts(PivotPartsState&, const model::Workbook&, std::size_t, PackageWriter&, Relationships&) {}
std::vector<std::string> pivot_number_format_codes(const PivotPartsState&, const model::Workbook&) { return {}; }
void write_pending_pivot_tables(PivotPartsState&, const model::Workbook&, PackageWriter&,
                                const std::function<std::optional<std::uint32_t>(std::string_view)>&) {}

}  // namespace tabloom::io::xlsx
