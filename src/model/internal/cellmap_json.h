// Internal JSON helpers of the cell store and the row and column maps:
// object keys that hold a 0-based index as decimal text. Included only by
// .cpp files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace tabloom::model::cellmap {

// Writes the index as an object key ("0", "16383").
void write_index_key(core::json::Writer& w, std::uint32_t index);

// Reads an object key that must be the decimal text of an integer from 0 to
// 4294967295, without sign or leading zeros. Other texts fail with
// "invalid value: expected key to be a number in quotes"; a number too large
// with "invalid value: integer `N`, expected u32".
core::Result<std::uint32_t> parse_index_key(const core::json::Source& src, std::string_view key);

// How a store read from indented text shares out its bands: up to `parts`
// runs of them read at once, over about `bytes` of text at a time. One part
// reads them one by one.
struct BandReading {
  std::size_t parts = 1;
  std::size_t bytes = 0;
};
// The split in use: by default a part per processor the thread may use, up
// to six, over 4 MiB.
BandReading band_reading();
// Replaces the split (tests use small ones); set it while no store is read.
void set_band_reading(BandReading reading);
// How many runs of bands were read so far, over every store and thread.
std::size_t band_runs_read();

}  // namespace tabloom::model::cellmap
