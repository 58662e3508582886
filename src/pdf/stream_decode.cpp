// FlateDecode over ISA-L's inflate in steps into a bounded buffer, and the
// PNG row predictors.
#include "pdf/stream_decode.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace tabloom::pdf {

InflateOutcome inflate_bounded(std::span<const std::uint8_t> data, bool zlib, std::size_t limit) {
  InflateOutcome out;
  // ISA-L counts in 32 bits; the limits here stay far below that.
  if (data.size() > std::numeric_limits<std::uint32_t>::max()) return out;
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  state->crc_flag = zlib ? ISAL_ZLIB : ISAL_DEFLATE;
  state->next_in = const_cast<std::uint8_t*>(data.data());
  state->avail_in = static_cast<std::uint32_t>(data.size());
  const std::size_t doubled =
      data.size() > std::numeric_limits<std::size_t>::max() / 2 ? std::numeric_limits<std::size_t>::max()
                                                                 : data.size() * 2;
  std::size_t length = std::min(limit, std::max<std::size_t>(64, doubled));
  std::size_t made = 0;
  // Reserved exactly, so the buffer never holds more than the limit.
  out.output.reserve(length);
  out.output.resize(length);
  while (true) {
    state->next_out = out.output.data() + made;
    state->avail_out = static_cast<std::uint32_t>(length - made);
    const std::uint32_t room = state->avail_out;
    const int rc = isal_inflate(state.get());
    made += room - state->avail_out;
    if (rc < 0) break;
    if (state->block_state == ISAL_BLOCK_FINISH) {
      out.output.resize(made);
      out.status = InflateStatus::Done;
      return out;
    }
    if (state->avail_out == 0) {
      if (length >= limit) {
        out.output.clear();
        out.status = InflateStatus::LimitExceeded;
        return out;
      }
      length = length > limit / 2 ? limit : std::min(limit, length * 2);
      out.output.reserve(length);
      out.output.resize(length);
      continue;
    }
    break;  // input ended before the compressed data did
  }
  out.output.resize(made);
  out.status = InflateStatus::Failed;
  return out;
}

namespace {

// A direct integer parameter of the predictor, or its default.
std::int64_t predictor_param(const PdfDict* parms, std::string_view key, std::int64_t fallback) {
  if (parms == nullptr) return fallback;
  const PdfObject* v = parms->get(key);
  if (v == nullptr) return fallback;
  return v->as_integer().value_or(fallback);
}

std::uint8_t paeth(int left, int up, int upper_left) {
  const int p = left + up - upper_left;
  const int pa = std::abs(p - left);
  const int pb = std::abs(p - up);
  const int pc = std::abs(p - upper_left);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(left);
  if (pb <= pc) return static_cast<std::uint8_t>(up);
  return static_cast<std::uint8_t>(upper_left);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> apply_predictor(std::vector<std::uint8_t> bytes, const PdfDict* parms,
                                                         std::size_t limit) {
  const std::int64_t predictor = predictor_param(parms, "Predictor", 1);
  if (predictor < 10) {
    if (predictor == 1) return bytes;
    return std::nullopt;
  }
  const std::int64_t colors = predictor_param(parms, "Colors", 1);
  const std::int64_t bpc = predictor_param(parms, "BitsPerComponent", 8);
  const std::int64_t columns = predictor_param(parms, "Columns", 1);
  if (colors < 1 || colors > 32) return std::nullopt;
  if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) return std::nullopt;
  if (columns < 1 || columns > 1'048'576) return std::nullopt;
  const std::size_t bpp = static_cast<std::size_t>(std::max<std::int64_t>(1, (colors * bpc + 7) / 8));
  const std::size_t row = static_cast<std::size_t>((colors * bpc * columns + 7) / 8);
  if (row > limit) return std::nullopt;
  if (bytes.size() % (row + 1) != 0) return std::nullopt;
  const std::size_t rows = bytes.size() / (row + 1);
  if (rows != 0 && row > limit / rows) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(row * rows);
  std::vector<std::uint8_t> previous(row, 0);
  std::vector<std::uint8_t> current(row, 0);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* in = bytes.data() + r * (row + 1);
    const std::uint8_t type = in[0];
    if (type > 4) return std::nullopt;
    for (std::size_t i = 0; i < row; ++i) {
      const int left = i >= bpp ? current[i - bpp] : 0;
      const int up = previous[i];
      const int upper_left = i >= bpp ? previous[i - bpp] : 0;
      int add = 0;
      switch (type) {
        case 1:
          add = left;
          break;
        case 2:
          add = up;
          break;
        case 3:
          add = (left + up) / 2;
          break;
        case 4:
          add = paeth(left, up, upper_left);
          break;
        default:
          break;
      }
      current[i] = static_cast<std::uint8_t>(in[1 + i] + add);
    }
    out.insert(out.end(), current.begin(), current.end());
    previous.swap(current);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> decode_stream(const PdfDict& dict, std::span<const std::uint8_t> body,
                                                       ParseBudget& budget) {
  if (budget.exceeded()) return std::nullopt;
  const std::uint64_t left = budget.decoded_bytes() >= ParseBudget::kDecodedBytes
                                 ? 0
                                 : ParseBudget::kDecodedBytes - budget.decoded_bytes();
  const std::size_t limit = static_cast<std::size_t>(std::min(kStreamDecodeLimit, left));
  if (limit == 0) {
    budget.set_exceeded();
    return std::nullopt;
  }
  std::vector<std::string> filters;
  if (const PdfObject* f = dict.get("Filter")) {
    if (const std::string* n = f->as_name()) {
      filters.push_back(*n);
    } else if (const auto* a = f->as_array()) {
      for (const PdfObject& e : *a) {
        const std::string* n = e.as_name();
        if (n == nullptr) return std::nullopt;
        filters.push_back(*n);
      }
    } else {
      return std::nullopt;
    }
  }
  const PdfDict* parms = nullptr;
  if (const PdfObject* p = dict.get("DecodeParms")) {
    if (p->as_dict() != nullptr) {
      parms = p->as_dict();
    } else if (const auto* a = p->as_array(); a != nullptr && !a->empty() && (*a)[0].as_dict() != nullptr) {
      parms = (*a)[0].as_dict();
    }
  }
  std::vector<std::uint8_t> result;
  if (filters.empty()) {
    if (body.size() > limit) {
      budget.set_exceeded();
      return std::nullopt;
    }
    result.assign(body.begin(), body.end());
  } else if (filters.size() == 1 && (filters[0] == "FlateDecode" || filters[0] == "Fl")) {
    InflateOutcome inflated = inflate_bounded(body, true, limit);
    if (inflated.status == InflateStatus::Failed && inflated.output.empty()) {
      inflated = inflate_bounded(body, false, limit);
      if (inflated.status == InflateStatus::Failed) return std::nullopt;
    }
    if (inflated.status == InflateStatus::LimitExceeded) {
      budget.set_exceeded();
      return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> predicted = apply_predictor(std::move(inflated.output), parms, limit);
    if (!predicted) return std::nullopt;
    result = std::move(*predicted);
  } else {
    return std::nullopt;
  }
  if (!budget.charge(0, result.size(), 0, 0)) return std::nullopt;
  return result;
}

}  // namespace tabloom::pdf
