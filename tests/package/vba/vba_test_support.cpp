// The test-only VBA project writers.
#include "vba_test_support.h"

#include <algorithm>
#include <bit>

namespace tabloom::package::testing {

void put_u16(TestBytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(TestBytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The size field is the true body length, so a record with a size that does not match has to be
// put together from put_u16 and put_u32.
void put_record(TestBytes& out, std::uint16_t id, const TestBytes& body) {
  put_u16(out, id);
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

TestBytes utf16(const std::string& ascii) {
  TestBytes out;
  // The cast to an unsigned byte comes first so that a negative char is not sign-extended into the
  // high byte. Each char becomes one code unit, which is right for ASCII only.
  for (char c : ascii) put_u16(out, static_cast<std::uint8_t>(c));
  return out;
}

TestBytes compress_vba(const TestBytes& data) {
  // All-literal data adds a flag byte for every 8 bytes: 3,640 + 455 = 4,095, giving a size field
  // of 4,094. One byte more would need 4,096, which no longer fits the 12 bits.
  constexpr std::size_t kSlice = 3640;
  TestBytes out = {0x01};
  for (std::size_t start = 0; start < data.size(); start += kSlice) {
    const std::size_t end = std::min(data.size(), start + kSlice);
    TestBytes chunk;
    std::size_t p = start;
    while (p < end) {
      // Remembers an index, since the pushes below may reallocate the chunk. The flag byte is
      // filled in as tokens are chosen.
      const std::size_t flag_at = chunk.size();
      chunk.push_back(0);
      for (int bit = 0; bit < 8 && p < end; ++bit) {
        // Bytes already produced in this chunk. It is 0 at the start of a slice, so the first byte
        // is a literal and no copy reaches into the previous chunk.
        const std::size_t difference = p - start;
        std::size_t run = 0;
        if (difference > 0) {
          while (p + run < end && data[p + run] == data[p - 1]) ++run;
        }
        if (run >= 3) {
          // The split between offset and length bits moves with the position. At difference 16
          // there are 4 offset bits; at 17 there are 5, leaving 11 for the length and a maximum of
          // 2,050.
          const unsigned bits = std::max(4u, static_cast<unsigned>(std::bit_width(difference - 1)));
          const std::size_t max_length = (std::size_t{1} << (16 - bits)) + 2;
          const std::size_t length = std::min(run, max_length);
          chunk[flag_at] = static_cast<std::uint8_t>(chunk[flag_at] | (1u << bit));
          put_u16(chunk, static_cast<std::uint16_t>(length - 3));  // offset 1
          p += length;
        } else {
          chunk.push_back(data[p++]);
        }
      }
    }
    put_u16(out, static_cast<std::uint16_t>(0xB000 | (chunk.size() + 2 - 3)));
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

TestBytes compress_vba(const std::string& text) { return compress_vba(cfb_bytes(text)); }

TestBytes TestDir::encode() const {
  TestBytes out;
  auto fixed = [&](std::uint16_t id, std::uint32_t size) { put_record(out, id, TestBytes(size, 0)); };
  fixed(first_id, 4);
  if (compat_version) fixed(0x004A, 4);
  fixed(0x0002, 4);
  fixed(0x0014, 4);
  TestBytes page;
  put_u16(page, code_page);
  // A code_page_size of 4 pads the body with zeros and so also changes the record's size field.
  page.resize(code_page_size, 0);
  put_record(out, 0x0003, page);
  put_record(out, 0x0004, cfb_bytes("VBAProject"));
  put_record(out, 0x0005, {});
  put_record(out, 0x0040, {});
  put_record(out, 0x0006, {});
  put_record(out, 0x003D, {});
  fixed(0x0007, 4);
  fixed(0x0008, 4);
  // Written by hand because this record does not fit put_record: the four bytes in the size
  // position are 0, yet six more follow.
  put_u16(out, 0x0009);
  out.insert(out.end(), 10, 0);
  out.insert(out.end(), references.begin(), references.end());
  TestBytes count;
  // An explicit count may disagree with the modules written below, which is how a limit is tested
  // without writing that many.
  put_u16(count, module_count.value_or(static_cast<std::uint16_t>(modules.size())));
  put_record(out, 0x000F, count);
  fixed(0x0013, 2);
  for (const TestModule& m : modules) {
    put_record(out, 0x0019, cfb_bytes(m.name));
    if (m.unicode_name) put_record(out, 0x0047, utf16(m.name));
    put_record(out, 0x001A, cfb_bytes(m.stream));
    put_record(out, 0x0032, utf16(m.stream));
    put_record(out, 0x001C, {});
    put_record(out, 0x0048, {});
    TestBytes offset;
    put_u32(offset, m.text_offset);
    put_record(out, 0x0031, offset);
    fixed(0x001E, 4);
    fixed(0x002C, 2);
    fixed(m.type_id, 0);
    // Marks keep the order given, so a test can write them in an order the parser refuses.
    for (std::uint16_t mark : m.marks) fixed(mark, 0);
    fixed(0x002B, 0);
  }
  fixed(0x0010, 0);
  out.insert(out.end(), trailing.begin(), trailing.end());
  return out;
}

TestBytes vba_project_bin(const TestDir& dir, const std::vector<std::pair<std::string, TestBytes>>& sources) {
  CfbBuilder builder;
  builder.stream({"VBA", "dir"}, compress_vba(dir.encode()));
  for (const auto& [stream, source] : sources) {
    // The padding comes from the module with the same stream name; a source that matches none
    // starts at 0. A module without a source gets no stream, which tests use for missing streams.
    std::uint32_t offset = 0;
    for (const TestModule& m : dir.modules) {
      if (m.stream == stream) offset = m.text_offset;
    }
    TestBytes data(offset, 0xAA);
    const TestBytes compressed = compress_vba(source);
    data.insert(data.end(), compressed.begin(), compressed.end());
    builder.stream({"VBA", stream}, std::move(data));
  }
  return builder.build().bytes;
}

TestBytes one_module_project(const std::string& name, const std::string& source) {
  TestDir dir;
  TestModule module;
  module.name = name;
  module.stream = name;
  dir.modules = {module};
  return vba_project_bin(dir, {{name, cfb_bytes(source)}});
}

}  // namespace tabloom::package::testing
