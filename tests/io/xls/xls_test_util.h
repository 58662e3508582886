// Test helpers for the .xls reader: little-endian byte builders, BIFF8
// records, whole workbook streams with their sheet directory, and compound
// files around them.
#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../../package/cfb/cfb_builder.h"
#include "io/xls/records.h"

namespace tabloom::io::xls::testing {

using Bytes = std::vector<std::uint8_t>;

// A little-endian byte writer.
struct B {
  Bytes b;
  B& u8(std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  B& u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
  B& u32(std::uint32_t v) { return u16(v).u16(v >> 16); }
  B& f64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
  }
  B& raw(const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  B& ascii(std::string_view text) {
    for (char c : text) u8(static_cast<unsigned char>(c));
    return *this;
  }
  // count u16, flags 0, 8-bit characters.
  B& ustr(std::string_view text) { return u16(static_cast<std::uint32_t>(text.size())).u8(0).ascii(text); }
  // count u8, flags 0, 8-bit characters.
  B& sstr(std::string_view text) { return u8(static_cast<std::uint32_t>(text.size())).u8(0).ascii(text); }
  operator Bytes() const { return b; }
};

// One physical record.
inline Bytes rec(std::uint16_t type, const Bytes& body) {
  return B().u16(type).u16(static_cast<std::uint32_t>(body.size())).raw(body);
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes bof(std::uint16_t type, std::uint16_t version = 0x0600) {
  return rec(0x0809, B().u16(version).u16(type).u32(0).u32(0).u32(0));
}
inline Bytes eof() { return rec(0x000A, {}); }

// Cell records.
inline Bytes number(std::uint16_t row, std::uint16_t col, double v, std::uint16_t xf = 0) {
  return rec(0x0203, B().u16(row).u16(col).u16(xf).f64(v));
}
inline Bytes label(std::uint16_t row, std::uint16_t col, std::string_view text, std::uint16_t xf = 0) {
  return rec(0x0204, B().u16(row).u16(col).u16(xf).ustr(text));
}
// A FORMULA record with a numeric cached result and the given tokens.
inline Bytes formula(std::uint16_t row, std::uint16_t col, double cached, const Bytes& tokens,
                     const Bytes& extra = {}) {
  return rec(0x0006, B().u16(row)
                         .u16(col)
                         .u16(0)
                         .f64(cached)
                         .u16(0)
                         .u32(0)
                         .u16(static_cast<std::uint32_t>(tokens.size()))
                         .raw(tokens)
                         .raw(extra));
}
inline Bytes formula_result(std::uint16_t row, std::uint16_t col, const Bytes& result8, const Bytes& tokens) {
  return rec(0x0006, B().u16(row)
                         .u16(col)
                         .u16(0)
                         .raw(result8)
                         .u16(0)
                         .u32(0)
                         .u16(static_cast<std::uint32_t>(tokens.size()))
                         .raw(tokens));
}
// PtgExp pointing at an anchor.
inline Bytes ptg_exp(std::uint16_t row, std::uint16_t col) { return B().u8(0x01).u16(row).u16(col); }

// A sheet of a workbook being built: its BOUNDSHEET fields and its records
// between the BOF and the EOF.
struct SheetSpec {
  std::string name;
  Bytes records;
  std::uint8_t sheet_type = 0;
  std::uint8_t visibility = 0;
  std::uint16_t bof_type = 0x0010;
};

// A Workbook stream: globals (BOF, the records given, BOUNDSHEETs, EOF),
// then each sheet substream, with the offsets filled in.
inline Bytes workbook_stream(const Bytes& globals, const std::vector<SheetSpec>& sheets) {
  std::size_t size = bof(5).size() + globals.size() + eof().size();
  for (const SheetSpec& s : sheets) size += 4 + 8 + s.name.size();
  Bytes out = cat({bof(5), globals});
  std::size_t offset = size;
  std::vector<Bytes> bodies;
  for (const SheetSpec& s : sheets) {
    Bytes body = cat({bof(s.bof_type), s.records, eof()});
    out = cat(
        {out,
         rec(0x0085,
             B().u32(static_cast<std::uint32_t>(offset)).u8(s.visibility).u8(s.sheet_type).sstr(s.name))});
    offset += body.size();
    bodies.push_back(std::move(body));
  }
  out = cat({out, eof()});
  for (const Bytes& body : bodies) out = cat({out, body});
  return out;
}

// The stream in a compound file under `stream_name`.
inline Bytes container(const Bytes& stream, const std::string& stream_name = "Workbook") {
  return package::testing::CfbBuilder().stream({stream_name}, stream).build().bytes;
}

}  // namespace tabloom::io::xls::testing
