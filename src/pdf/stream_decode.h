// Decoding of the streams the PDF reader needs (cross-reference and object
// streams): no filter, or one FlateDecode with the PNG predictors. Every
// stream is inflated into a buffer that never grows past the limit left in
// the document's budget, so a deflate bomb stops at the limit.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pdf/object.h"

namespace tabloom::pdf {

inline constexpr std::uint64_t kStreamDecodeLimit = 16'777'216;

enum class InflateStatus : std::uint8_t { Done, LimitExceeded, Failed };

struct InflateOutcome {
  InflateStatus status = InflateStatus::Failed;
  std::vector<std::uint8_t> output;  // also what was made before a failure
};

// Inflates zlib-wrapped (`zlib` true) or raw deflate data into at most `limit` bytes.
InflateOutcome inflate_bounded(std::span<const std::uint8_t> data, bool zlib, std::size_t limit);

// Undoes the PNG predictors that `parms` names (none or Predictor 1: unchanged).
std::optional<std::vector<std::uint8_t>> apply_predictor(std::vector<std::uint8_t> bytes, const PdfDict* parms,
                                                         std::size_t limit);

// The decoded body of a stream, charged to the budget; none on failure (the
// budget's exceeded flag says whether a limit was the reason).
std::optional<std::vector<std::uint8_t>> decode_stream(const PdfDict& dict, std::span<const std::uint8_t> body,
                                                       ParseBudget& budget);

}  // namespace tabloom::pdf
