// Hand-made PDF files for the tests of the PDF reader, the rewrite and the
// print pipeline: objects at known offsets, classic tables, cross-reference
// streams, object streams and deflated bodies. Header-only; links ISA-L
// through the pdf module.
#pragma once

#include <isa-l/igzip_lib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tabloom::testing {

// zlib-wrapped (or raw) deflate data of `data`.
inline std::string deflate_bytes(const std::string& data, bool zlib = true) {
  isal_zstream s{};
  isal_deflate_init(&s);
  // Level 0 needs no level buffer, which ISA-L asks the caller to supply for the higher levels.
  s.level = 0;
  s.gzip_flag = zlib ? IGZIP_ZLIB : IGZIP_DEFLATE;
  // The whole input is handed over at once, so its end is announced before the first call;
  // otherwise the state would never reach ZSTATE_END and the loop would not finish.
  s.end_of_stream = 1;
  s.flush = NO_FLUSH;
  std::string out(data.size() + 1024, '\0');
  s.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<std::uint32_t>(data.size());
  s.next_out = reinterpret_cast<std::uint8_t*>(out.data());
  s.avail_out = static_cast<std::uint32_t>(out.size());
  while (s.internal_state.state != ZSTATE_END) {
    // A failure gives an empty string, which no successful run does, since even empty data
    // deflates to a few bytes.
    if (isal_deflate(&s) != COMP_OK) return {};
    // Resizing may move the buffer, so next_out is set again from the new start plus the bytes
    // already written. A full buffer of 1034 bytes grows to 2068, with 1034 free.
    if (s.avail_out == 0) {
      const std::size_t used = out.size();
      out.resize(out.size() * 2);
      s.next_out = reinterpret_cast<std::uint8_t*>(out.data()) + used;
      s.avail_out = static_cast<std::uint32_t>(out.size() - used);
    }
  }
  out.resize(out.size() - s.avail_out);
  return out;
}

// Collects the file's bytes and notes where each object starts, so that the closing table or
// stream can point there. Objects have to be added before the finish call that is to list them.
class PdfBuilder {
 public:
  PdfBuilder() : out_("%PDF-1.7\n") {}

  std::size_t object(std::uint32_t n, const std::string& body) {
    // Taken before appending, so it is the offset of the object's number, as a cross-reference
    // entry needs. A number written twice leaves both bodies in the file, but the later offset
    // replaces the earlier.
    const std::size_t at = out_.size();
    offsets_[n] = at;
    out_ += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    return at;
  }
  std::size_t stream(std::uint32_t n, const std::string& dict_entries, const std::string& data) {
    // /Length counts the data alone, without the newline before endstream.
    return object(n, "<<" + dict_entries + "/Length " + std::to_string(data.size()) + ">>\nstream\n" + data +
                         "\nendstream");
  }
  // A classic table of every object written, and a trailer with `entries`.
  std::string finish_table(const std::string& entries) {
    const std::size_t at = out_.size();
    // The size is the highest number plus one. Objects 1, 2 and 5 give 6, and the gaps 3 and 4 get
    // free entries.
    std::uint32_t size = offsets_.empty() ? 1 : offsets_.rbegin()->first + 1;
    out_ += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f\r\n";
    for (std::uint32_t n = 1; n < size; ++n) {
      const auto it = offsets_.find(n);
      // An entry must be exactly 20 bytes, line end included, because readers find entry n by
      // multiplying.
      out_ += it == offsets_.end() ? "0000000000 00000 f\r\n" : pad(it->second, 10) + " 00000 n\r\n";
    }
    out_ += "trailer\n<</Size " + std::to_string(size) + entries + ">>\nstartxref\n" + std::to_string(at) +
            "\n%%EOF\n";
    return out_;
  }
  // A cross-reference stream (object `n`, uncompressed, W [1 4 2]) listing the
  // objects written and `in_stream` entries (number → (stream, index)).
  std::string finish_xref_stream(std::uint32_t n, const std::string& entries,
                                 const std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>& in_stream = {},
                                 bool compress = false) {
    const std::size_t at = out_.size();
    // The stream lists itself, so its offset is recorded before the rows are built.
    offsets_[n] = at;
    // An object numbered above n is left out unless in_stream reaches that far, so n should be the
    // highest number written.
    std::uint32_t size = n + 1;
    for (const auto& [k, v] : in_stream) size = std::max(size, k + 1);
    std::string rows;
    for (std::uint32_t k = 0; k < size; ++k) {
      // An in_stream entry wins over a recorded offset for the same number.
      if (const auto s = in_stream.find(k); s != in_stream.end()) {
        rows += row(2, s->second.first, static_cast<std::uint16_t>(s->second.second));
      } else if (const auto o = offsets_.find(k); o != offsets_.end()) {
        rows += row(1, static_cast<std::uint32_t>(o->second), 0);
      } else {
        rows += row(0, 0, 0);
      }
    }
    // /Length below is taken from body, so it gives the compressed size when compress is set.
    const std::string body = compress ? deflate_bytes(rows) : rows;
    out_ += std::to_string(n) + " 0 obj\n<</Type/XRef/Size " + std::to_string(size) + "/W[1 4 2]" +
            (compress ? "/Filter/FlateDecode" : "") + entries + "/Length " + std::to_string(body.size()) +
            ">>\nstream\n" + body + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    return out_;
  }
  // Edits that change the length ahead of an object make its recorded offset wrong.
  std::string& text() { return out_; }
  // Throws std::out_of_range for a number that was never written.
  std::size_t offset(std::uint32_t n) const { return offsets_.at(n); }

  static std::string pad(std::size_t v, std::size_t width) {
    std::string s = std::to_string(v);
    // The test keeps the subtraction from wrapping; a number wider than width is left whole. The
    // first object, right after the 9-byte header, gives 0000000009.
    return std::string(width > s.size() ? width - s.size() : 0, '0') + s;
  }

 private:
  static std::string row(std::uint8_t type, std::uint32_t second, std::uint16_t third) {
    std::string r(1, static_cast<char>(type));
    // Highest byte first, to match W [1 4 2]: row(1, 300, 0) gives the seven bytes 01 00 00 01 2C
    // 00 00.
    for (int b = 3; b >= 0; --b) r.push_back(static_cast<char>((second >> (8 * b)) & 0xFF));
    r.push_back(static_cast<char>(third >> 8));
    r.push_back(static_cast<char>(third & 0xFF));
    return r;
  }
  std::string out_;
  std::map<std::uint32_t, std::size_t> offsets_;
};

// A document of `pages` pages of the given size, each with its own content stream.
inline std::string simple_pdf(int pages, double width = 612, double height = 792, const std::string& page_extra = "") {
  PdfBuilder b;
  b.object(1, "<</Type/Catalog/Pages 2 0 R>>");
  std::string kids;
  // Page i is object 3 + 2i and its content the next number, so two pages take 3 and 5 with
  // contents 4 and 6. The loop below has to use the same formula.
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  b.object(2, "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pages) + ">>");
  for (int i = 0; i < pages; ++i) {
    const auto n = static_cast<std::uint32_t>(3 + 2 * i);
    b.object(n, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + std::to_string(width) + " " + std::to_string(height) +
                    "]/Contents " + std::to_string(n + 1) + " 0 R" + page_extra + ">>");
    b.stream(n + 1, "", "0 0 m 100 100 l S");
  }
  return b.finish_table("/Root 1 0 R");
}

}  // namespace tabloom::testing
