// The JSON workbook form as an entry of the codec table: reading with the
// repairs an open needs, and writing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "io/codecs.h"
#include "model/workbook.h"

namespace tabloom::io {

// Parse, rebuild the style index, repair damaged arrays (their warnings),
// and a new default workbook when there is no sheet; an active sheet past
// the last one becomes the first. The error reads "not a YXO Sheets JSON
// workbook: {the reader's error}".
core::Result<ImportedWorkbook> read_json_workbook(std::string_view bytes);
// The same over text streamed from `text`, without the repair that needs the
// whole text: a text holding a malformed array value fails here, and the
// caller reads it whole through read_json_workbook.
core::Result<ImportedWorkbook> read_json_workbook_streamed(core::json::ChunkReader& text);
// The workbook's JSON text; never fails.
core::Result<std::string> write_json_workbook(const model::Workbook& workbook);
// The same text handed to the sink chunk by chunk; fails only when the sink
// refuses a chunk.
core::Status write_json_workbook_to(const model::Workbook& workbook, core::json::Sink& sink);

// Empties every cell whose value is a malformed array (at any depth); one
// warning naming the count and the first cell, or none.
std::vector<std::string> repair_damaged_arrays(model::Workbook& workbook);

}  // namespace tabloom::io
