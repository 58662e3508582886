// Reading cell pictures from the rich-value parts of a workbook package:
// value metadata -> future metadata -> rich value -> local-image structure
// -> rich-value relationship -> image part. Lenient: what cannot be read
// leaves cells with their scalar fallbacks and adds a warning.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/features.h"
#include "package/opc/package.h"
#include "package/opc/relationships.h"
#include "package/xml/element.h"

namespace tabloom::package {

using SharedCellPicture = std::shared_ptr<const model::CellPicture>;

// Receives each warning text; the caller's import warnings keep one copy of each.
using WarningSink = std::function<void(std::string_view)>;

// One entry per `bk` record of `valueMetadata`: the cell whose `vm` is N
// takes entry N-1. Errors: a TooLarge rich-data part or record count, or a
// damaged relationships part; everything else is a warning.
XlsxResult<std::vector<SharedCellPicture>> read_rich_data_parts(Package& package,
                                                                const std::vector<Relationship>& workbook_rels,
                                                                const WarningSink& warn);

// The picture for a cell's `vm` attribute, or null.
SharedCellPicture cell_picture_for_vm(const std::vector<SharedCellPicture>& pictures, std::uint32_t vm);

// "+12", " 7 " -> the number; anything else none.
std::optional<std::uint64_t> parse_unsigned_text(std::string_view text);

}  // namespace tabloom::package
