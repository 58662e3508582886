// Builders of .xlsb test input: records with their framing, payload fields,
// and whole packages with content types and relationships.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/zip/zip_writer.h"

namespace tabloom::io::xlsb::test_util {

using Bytes = std::vector<std::uint8_t>;

// Builds .xlsb input in layers. The put_ functions append little-endian fields to a buffer, the
// functions returning Bytes join such fields into payloads, put_record adds the id and size, and
// the package functions zip the finished parts together with the XML that links them. Nothing is
// kept between calls. Counts that a caller passes, such as those of sst, are written as given and
// not compared with the content.
inline std::span<const std::uint8_t> view(const Bytes& b) { return {b.data(), b.size()}; }

inline void put_u8(Bytes& b, std::uint8_t v) { b.push_back(v); }
inline void put_u16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The bytes come from shifts, so the order does not depend on the host: 0x01020304 gives 04 03 02
// 01.
inline void put_u32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put_f64(Bytes& b, double v) {
  std::uint64_t bits;
  // Copying the bits avoids reading a double through an integer pointer, which the language does
  // not allow. 1.0 has the bits 0x3FF0000000000000 and so ends in F0 3F after six zero bytes.
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}
// A wide string of ASCII or BMP text given as UTF-16 units.
inline void put_wide(Bytes& b, std::u16string_view units) {
  // The length counts UTF-16 units, not bytes or characters, so a surrogate pair counts as two.
  put_u32(b, static_cast<std::uint32_t>(units.size()));
  for (char16_t u : units) put_u16(b, static_cast<std::uint16_t>(u));
}
inline void put_wide_ascii(Bytes& b, std::string_view text) {
  put_u32(b, static_cast<std::uint32_t>(text.size()));
  // The cast to an unsigned byte keeps a char of 0x80 or more from being sign-extended to 0xFFxx.
  // Each byte becomes one unit; UTF-8 sequences are not decoded, so text outside ASCII belongs in
  // put_wide.
  for (char c : text) put_u16(b, static_cast<std::uint8_t>(c));
}
inline Bytes wide_ascii(std::string_view text) {
  Bytes b;
  put_wide_ascii(b, text);
  return b;
}

// One record: its id and size in the variable-length framing, then the payload.
inline void put_record(Bytes& out, std::uint16_t id, const Bytes& payload = {}) {
  if (id < 0x80) {
    out.push_back(static_cast<std::uint8_t>(id));
  } else {
    // The low seven bits go first with the high bit set to announce a second byte. Id 156 is 0x9C
    // and gives 9C 01. Ids must stay below 0x8000, as the second byte has room for eight more
    // bits.
    out.push_back(static_cast<std::uint8_t>(0x80 | (id & 0x7F)));
    out.push_back(static_cast<std::uint8_t>(id >> 7));
  }
  std::uint32_t size = static_cast<std::uint32_t>(payload.size());
  // The loop tests at its end so that an empty payload still gets its size byte, 00. A size of 300
  // gives AC 02: the low seven bits, 0x2C, with the continuation bit, then 300 >> 7 = 2.
  do {
    std::uint8_t b = size & 0x7F;
    size >>= 7;
    if (size != 0) b |= 0x80;
    out.push_back(b);
  } while (size != 0);
  out.insert(out.end(), payload.begin(), payload.end());
}

// A record before framing. The size is not stored, because put_record takes it from the payload.
struct Rec {
  std::uint16_t id;
  Bytes payload;
};
inline Bytes records(const std::vector<Rec>& recs) {
  Bytes out;
  for (const Rec& r : recs) put_record(out, r.id, r.payload);
  return out;
}

// Payloads of the common records.
inline Bytes bundle_sheet(std::uint32_t state, std::uint32_t id, std::string_view rel, std::string_view name) {
  Bytes b;
  put_u32(b, state);
  put_u32(b, id);
  // A missing relationship id is written as the length 0xFFFFFFFF with no text after it, which
  // differs from a string of length 0.
  if (rel.empty()) put_u32(b, 0xFFFFFFFFu);
  else put_wide_ascii(b, rel);
  put_wide_ascii(b, name);
  return b;
}
inline Bytes row_header(std::uint32_t row, std::uint32_t spans = 0) {
  Bytes b;
  put_u32(b, row);
  // Nine zero bytes stand between the row number and the span count. Each span then takes eight
  // zero bytes, so the payload is 17 bytes with no spans and 33 with two.
  b.insert(b.end(), 9, 0);
  put_u32(b, spans);
  b.insert(b.end(), static_cast<std::size_t>(spans) * 8, 0);
  return b;
}
// The column and style fields of a cell record, then `value`.
inline Bytes cell(std::uint32_t col, const Bytes& value = {}) {
  Bytes b;
  put_u32(b, col);
  // The style field is zero for every cell built here. The value follows with no length of its
  // own, so its form must suit the record id: cell(2, u32_bytes(7)) is twelve bytes, 2, 0 and 7 as
  // 32-bit fields.
  put_u32(b, 0);
  b.insert(b.end(), value.begin(), value.end());
  return b;
}
inline Bytes u32_bytes(std::uint32_t v) {
  Bytes b;
  put_u32(b, v);
  return b;
}
inline Bytes f64_bytes(double v) {
  Bytes b;
  put_f64(b, v);
  return b;
}
// A formula after a cell value: flags, tokens, extra bytes.
inline Bytes formula_tail(std::uint32_t token_len, std::uint32_t extra_len = 0) {
  Bytes b;
  put_u16(b, 0);
  put_u32(b, token_len);
  // The token bytes are one repeated filler value, so only their number is meaningful. Both
  // lengths match the bytes written: formula_tail(3) is 2 + 4 + 3 + 4 = 13 bytes.
  b.insert(b.end(), token_len, 0x1E);
  put_u32(b, extra_len);
  b.insert(b.end(), extra_len, 0);
  return b;
}
// The first buffer is taken by value, so a caller's named buffer stays unchanged and calls can be
// nested to join several pieces.
inline Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A worksheet part with the given records between its sheet-data records.
inline Bytes worksheet(const std::vector<Rec>& data, const std::vector<Rec>& after = {}) {
  // Records 129 and 130 enclose the part, and 145 and 146 enclose the sheet data.
  std::vector<Rec> all{{129, {}}, {145, {}}};
  all.insert(all.end(), data.begin(), data.end());
  all.push_back({146, {}});
  // These records come after the sheet data has closed but before the part ends.
  all.insert(all.end(), after.begin(), after.end());
  all.push_back({130, {}});
  return records(all);
}

inline Bytes sst(std::uint32_t total, std::uint32_t unique, const std::vector<std::string>& texts) {
  std::vector<Rec> recs{{159, cat(u32_bytes(total), u32_bytes(unique))}};
  // The braces make a vector holding one zero byte, the flags before the text. Parentheses would
  // give an empty vector and shift the fields.
  for (const std::string& t : texts) recs.push_back({19, cat(Bytes{0}, wide_ascii(t))});
  recs.push_back({160, {}});
  return records(recs);
}

// One sheet of xlsb_package. The part is stored as it stands, while the name and state go into the
// workbook part.
struct SheetSpec {
  std::string name;
  Bytes part;
  std::uint32_t state = 0;
};

// Ends in a slash, so that a kind such as "worksheet" can be appended directly.
inline constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A whole package: one workbook part listing the sheets, their parts, and
// a shared-string part when `shared` is not empty.
inline std::string xlsb_package(const std::vector<SheetSpec>& sheets, const Bytes& shared = {},
                           std::uint32_t wb_flags = 0) {
  std::string types =
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Override PartName="/xl/workbook.bin" ContentType="application/vnd.ms-excel.sheet.binary.macroEnabled.main"/>)"
      R"(<Override PartName="/xl/sharedStrings.bin" ContentType="application/vnd.ms-excel.sharedStrings"/>)";
  std::string wb_rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  // Records 131 and 132 enclose the workbook, and 143 and 144 enclose the list of sheets.
  std::vector<Rec> book{{131, {}}};
  book.push_back({153, cat(cat(u32_bytes(wb_flags), u32_bytes(0)), wide_ascii(""))});
  book.push_back({143, {}});
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Numbers start at 1: the first sheet has id 1, relationship rId1 and part sheet1.bin. The
    // content type, the relationship, the 156 record and the part name added below must all use
    // the same number.
    const std::string n = std::to_string(i + 1);
    types += R"(<Override PartName="/xl/worksheets/sheet)" + n +
             R"(.bin" ContentType="application/vnd.ms-excel.worksheet"/>)";
    wb_rels += R"(<Relationship Id="rId)" + n + R"(" Type=")" + std::string(kRelNs) +
               R"(worksheet" Target="worksheets/sheet)" + n + R"(.bin"/>)";
    book.push_back({156, bundle_sheet(sheets[i].state, static_cast<std::uint32_t>(i + 1), "rId" + n, sheets[i].name)});
  }
  book.push_back({144, {}});
  book.push_back({132, {}});
  if (!shared.empty()) {
    // The id ends in a letter, so it cannot clash with the numbered ids of the sheets.
    wb_rels += R"(<Relationship Id="rIdS" Type=")" + std::string(kRelNs) +
               R"(sharedStrings" Target="sharedStrings.bin"/>)";
  }
  types += "</Types>";
  wb_rels += "</Relationships>";
  const std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type=")" +
      std::string(kRelNs) + R"(officeDocument" Target="xl/workbook.bin"/></Relationships>)";
  tabloom::package::zip::ZipWriter zip;
  auto add = [&](std::string_view name, std::string_view text) {
    (void)zip.add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  };
  auto add_bytes = [&](std::string_view name, const Bytes& bytes) { (void)zip.add(name, bytes); };
  add("[Content_Types].xml", types);
  add("_rels/.rels", rels);
  add("xl/_rels/workbook.bin.rels", wb_rels);
  add_bytes("xl/workbook.bin", records(book));
  for (std::size_t i = 0; i < sheets.size(); ++i)
    add_bytes("xl/worksheets/sheet" + std::to_string(i + 1) + ".bin", sheets[i].part);
  if (!shared.empty()) add_bytes("xl/sharedStrings.bin", shared);
  auto done = zip.finish();
  // The string serves as a byte container. Building it from iterators keeps zero bytes, which a C
  // string would end at.
  return std::string(done->begin(), done->end());
}

// A package with the given workbook records, workbook relationships (the
// Relationship elements; none: no relationships part) and further parts;
// every .bin part has the worksheet content type except the workbook.
inline std::string custom_package(const std::vector<Rec>& book, std::optional<std::string> wb_rels,
                                  const std::vector<std::pair<std::string, Bytes>>& parts,
                                  std::string_view package_rels = "") {
  const std::string types =
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="bin" ContentType="application/vnd.ms-excel.worksheet"/>)"
      R"(<Override PartName="/xl/workbook.bin" ContentType="application/vnd.ms-excel.main"/></Types>)";
  const std::string rels_head = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  // A non-empty package_rels replaces the default link to the workbook. It holds only Relationship
  // elements, since the enclosing element is added below.
  const std::string main = package_rels.empty()
                               ? R"(<Relationship Id="rId1" Type=")" + std::string(kRelNs) +
                                     R"(officeDocument" Target="xl/workbook.bin"/>)"
                               : std::string(package_rels);
  tabloom::package::zip::ZipWriter zip;
  auto add = [&](std::string_view name, std::string_view text) {
    (void)zip.add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  };
  add("[Content_Types].xml", types);
  add("_rels/.rels", rels_head + main + "</Relationships>");
  // An absent value leaves the part out, whereas a present but empty one writes a Relationships
  // element without children.
  if (wb_rels) add("xl/_rels/workbook.bin.rels", rels_head + *wb_rels + "</Relationships>");
  (void)zip.add("xl/workbook.bin", records(book));
  // Names are full package paths such as xl/worksheets/sheet1.bin; no folder is added.
  for (const auto& [name, bytes] : parts) (void)zip.add(name, bytes);
  auto done = zip.finish();
  return std::string(done->begin(), done->end());
}

// Makes one element for the wb_rels or package_rels of custom_package. The arguments are inserted
// without escaping, so they must already be valid inside an XML attribute.
inline std::string rel(std::string_view id, std::string_view kind, std::string_view target) {
  return R"(<Relationship Id=")" + std::string(id) + R"(" Type=")" + std::string(kRelNs) + std::string(kind) +
         R"(" Target=")" + std::string(target) + R"("/>)";
}

}  // namespace tabloom::io::xlsb::test_util
