// Placeholder for the preservation of unmodelled content: keeps nothing.
#include "io/xlsx/preserve.h"

namespace tabloom::io::xlsx {

// Ignores its arguments and hands back a default budget and empty references, so unmodelled
// content is dropped without an error or a warning. It defines the same functions as the full
// implementation, so only one of the two can be linked into a program.
PassthroughBudget read_passthrough_budget(WorkbookReadContext&) { return {}; }

XlsxResult<model::OpaqueRef> preserve_sheet_unmodelled_parts(PassthroughBudget&, WorkbookReadContext&,
                                                             std::string_view, std::string_view,
                                                             const model::Sheet&) {
  return model::OpaqueRef{};
}

XlsxResult<model::OpaqueRef> preserve_unmodelled_parts(PassthroughBudget&, WorkbookReadContext&, std::string_view,
                                                       const XmlElement&,
                                                       const std::vector<std::optional<std::size_t>>&) {
  return model::OpaqueRef{};
}

}  // namespace tabloom::io::xlsx
