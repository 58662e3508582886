// read_vba_project and the dir stream parser on hand-built projects, and the
// project of a real macro-enabled workbook.
#include "package/vba/vba_project.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vba_test_support.h"

namespace tabloom::package {
namespace vba_project_test {
namespace {

using testing::TestBytes;
using testing::TestDir;
using testing::TestModule;
using testing::cfb_bytes;

// Leaves type, marks and offset at their defaults: procedural, unmarked, source at offset 0. Name
// and stream are separate so that cases can make only one of them clash.
TestModule module(std::string name, std::string stream) {
  TestModule m;
  m.name = std::move(name);
  m.stream = std::move(stream);
  return m;
}

// The valid baseline that the damage cases start from, so that a failure comes from the one change
// made to it.
TestDir one_module_dir() {
  TestDir dir;
  dir.modules = {module("Module1", "Module1")};
  return dir;
}

// Flattens a parsed directory into one line, or gives the error text. A module with both marks
// reads "Module1/Module1 procedural ro private".
std::string dir_outcome(const TestDir& dir) {
  auto parsed = parse_vba_dir_stream(dir.encode());
  if (!parsed.ok()) return parsed.error();
  std::string out = "cp " + std::to_string(parsed->code_page);
  for (const VbaDirModule& m : parsed->modules) {
    out += "; " + m.name + "/" + m.stream + " " + std::string(vba_module_kind_name(m.kind)) +
           (m.read_only ? " ro" : "") + (m.is_private ? " private" : "");
  }
  return out;
}

// Writes pairs of a code-page name record (0x0016) and its UTF-16 twin (0x003E), with no reference
// body after them. The limit cases accept 1,024 such pairs and refuse 1,025, so names alone count
// towards the limit.
TestBytes reference_names(std::size_t count) {
  TestBytes out;
  for (std::size_t i = 0; i < count; ++i) {
    testing::put_record(out, 0x0016, cfb_bytes("stdole"));
    testing::put_record(out, 0x003E, testing::utf16("stdole"));
  }
  return out;
}

// Every reference form: name, original, registered, project, control.
TestBytes every_reference() {
  TestBytes out = reference_names(1);
  testing::put_record(out, 0x0033, cfb_bytes("orig"));
  testing::put_u16(out, 0x000D);
  testing::put_u32(out, 999);  // not checked
  testing::put_record(out, 0x0000, cfb_bytes("libid"));
  // put_record wrote 11 bytes: 2 of id, 4 of size and the 5 of "libid". Erasing the first two
  // leaves the size and the text. Both offsets depend on the length of "libid" and must change
  // with it.
  out.erase(out.end() - 11, out.end() - 9);  // the u32-sized libid has no id of its own
  out.insert(out.end(), 6, 0);
  testing::put_u16(out, 0x000E);
  // The size is written as 0 although 20 bytes follow: two length-prefixed strings of 3 bytes and
  // 6 zeros. The case parses only if the reader goes by the inner lengths and not by this field.
  testing::put_u32(out, 0);
  testing::put_u32(out, 3);
  for (char c : std::string("abs")) out.push_back(static_cast<std::uint8_t>(c));
  testing::put_u32(out, 3);
  for (char c : std::string("rel")) out.push_back(static_cast<std::uint8_t>(c));
  out.insert(out.end(), 6, 0);
  testing::put_u16(out, 0x002F);
  // The control form has two parts. The first ends after its 6 zeros, a name pair follows, and
  // 0x0030 opens the second part. Both parts carry a size of 0, as above.
  testing::put_u32(out, 0);
  testing::put_u32(out, 2);
  out.push_back('t');
  out.push_back('w');
  out.insert(out.end(), 6, 0);
  const TestBytes name = reference_names(1);
  out.insert(out.end(), name.begin(), name.end());
  testing::put_u16(out, 0x0030);
  testing::put_u32(out, 0);
  testing::put_u32(out, 1);
  out.push_back('x');
  out.insert(out.end(), 26, 0);
  return out;
}

TEST(VbaDirStream, RecordsAndTheirDamage) {
  struct Case {
    const char* label;
    std::function<void(TestDir&)> change;
    std::string expected;
  };
  // Some rows differ only in order or case. The marks must come as 0x0025 then 0x0028; once 0x0028
  // is read, only the closing 0x002B is accepted, hence "expected 0x002b, got 0x0025". Stream
  // names "Module1" and "MODULE1" count as different, while an exact repeat of either a module
  // name or a stream name is refused.
  const Case cases[] = {
      {"plain", [](TestDir&) {}, "cp 1252; Module1/Module1 procedural"},
      {"without compat version", [](TestDir& d) { d.compat_version = false; }, "cp 1252; Module1/Module1 procedural"},
      {"every reference form", [](TestDir& d) { d.references = every_reference(); },
       "cp 1252; Module1/Module1 procedural"},
      {"LCID in place of SYSKIND",
       [](TestDir& d) {
         // Puts a record with id 0x0002 first, where the parser requires 0x0001. The body is still
         // 4 bytes, so only the id can be the cause of the error.
         d.first_id = 0x0002;
         d.compat_version = false;
       },
       "unsupported or damaged VBA record: expected 0x0001, got 0x0002"},
      {"code page of size 4", [](TestDir& d) { d.code_page_size = 4; }, "invalid VBA record size"},
      {"reference id 0x0011", [](TestDir& d) { testing::put_record(d.references, 0x0011, {}); },
       "unsupported VBA reference record 0x0011"},
      {"1,024 references", [](TestDir& d) { d.references = reference_names(1024); },
       "cp 1252; Module1/Module1 procedural"},
      {"1,025 references", [](TestDir& d) { d.references = reference_names(1025); }, "too many VBA references"},
      {"257 modules", [](TestDir& d) { d.module_count = 257; }, "VBA project exceeds the 256-module inspection limit"},
      {"no modules", [](TestDir& d) { d.modules.clear(); }, "cp 1252"},
      {"stream names differing in case",
       [](TestDir& d) { d.modules.push_back(module("Other", "MODULE1")); },
       "cp 1252; Module1/Module1 procedural; Other/MODULE1 procedural"},
      {"same stream name", [](TestDir& d) { d.modules.push_back(module("Other", "Module1")); },
       "duplicate VBA module name"},
      {"same module name", [](TestDir& d) { d.modules.push_back(module("Module1", "Other")); },
       "duplicate VBA module name"},
      {"slash in the stream name", [](TestDir& d) { d.modules[0].stream = "a/b"; }, "invalid VBA module name"},
      {"backslash in the stream name", [](TestDir& d) { d.modules[0].stream = "a\\b"; }, "invalid VBA module name"},
      {"empty name", [](TestDir& d) { d.modules[0].name = ""; }, "invalid VBA module name"},
      {"name of 1,025 bytes", [](TestDir& d) { d.modules[0].name = std::string(1025, 'n'); },
       "invalid VBA module name"},
      {"read-only then private", [](TestDir& d) { d.modules[0].marks = {0x0025, 0x0028}; },
       "cp 1252; Module1/Module1 procedural ro private"},
      {"private then read-only", [](TestDir& d) { d.modules[0].marks = {0x0028, 0x0025}; },
       "unsupported or damaged VBA record: expected 0x002b, got 0x0025"},
      {"class module", [](TestDir& d) { d.modules[0].type_id = 0x0022; }, "cp 1252; Module1/Module1 classOrDocument"},
      {"unknown module type", [](TestDir& d) { d.modules[0].type_id = 0x0023; }, "invalid VBA module type"},
      {"name from the code page", [](TestDir& d) { d.modules[0].unicode_name = false; },
       "cp 1252; Module1/Module1 procedural"},
      {"code-page name in an unsupported code page",
       [](TestDir& d) {
         // Without the 0x0047 record the module name exists only as code-page bytes, so the parser
         // has to decode code page 932 and reports it as unsupported.
         d.code_page = 932;
         d.modules[0].unicode_name = false;
       },
       "VBA source code page 932 is not supported; the original project remains preserved"},
      {"one trailing byte", [](TestDir& d) { d.trailing = {0}; }, "unexpected trailing VBA directory bytes"},
  };
  for (const Case& c : cases) {
    // A fresh directory for each row keeps one change from leaking into the next.
    TestDir dir = one_module_dir();
    c.change(dir);
    EXPECT_EQ(dir_outcome(dir), c.expected) << c.label;
  }
}

TEST(VbaDirStream, EveryShortenedStreamIsRefused) {
  const TestBytes bytes = one_module_dir().encode();
  // Tries each proper prefix, from the empty one to the one that lacks just the last byte. That
  // last byte belongs to the size field of the closing 0x0010 record, so even the longest prefix
  // is incomplete.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(parse_vba_dir_stream(std::span<const std::uint8_t>(bytes).first(cut)).ok()) << cut;
  }
}

TEST(VbaText, CodePages) {
  struct Case {
    TestBytes bytes;
    std::uint16_t code_page;
    std::string expected;
  };
  // Byte 0x80 in code page 1252 is U+20AC, three bytes in UTF-8. Bytes 0x81 and 0x9D have no
  // character there and come out as U+0081 and U+009D. In the 1200 rows, D83D DE00 is a surrogate
  // pair that joins to U+1F600, while D800 followed by "A" has no partner and is refused. The
  // literal is split before "A" because a hex escape would otherwise take the letter as another
  // digit.
  const Case cases[] = {
      {{0x80, 0x41}, 1252, "ok:\xE2\x82\xAC" "A"},
      {{0x81, 0x9D, 0xE9}, 1252, "ok:\xC2\x81\xC2\x9D\xC3\xA9"},
      {{0x41, 0x42}, 20127, "ok:AB"},
      {{0x41, 0x80}, 20127, "VBA source code page 20127 is not supported; the original project remains preserved"},
      {{0x41}, 932, "VBA source code page 932 is not supported; the original project remains preserved"},
      {{0xC3, 0xA9}, 65001, "ok:\xC3\xA9"},
      {{0xC3}, 65001, "invalid UTF-8 VBA source"},
      {{0x41, 0x00, 0x42}, 1200, "odd-sized VBA Unicode string"},
      {{0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}, 1200, "ok:A\xF0\x9F\x98\x80"},
      {{0x00, 0xD8, 0x41, 0x00}, 1200, "invalid VBA Unicode string"},
  };
  for (const Case& c : cases) {
    auto text = decode_vba_text(c.bytes, c.code_page);
    EXPECT_EQ(text.ok() ? "ok:" + *text : text.error(), c.expected) << c.code_page;
  }
}

// Shows the code page and each module's name and source only. Kind, stream and marks are left out,
// so a test that cares about them has to compare whole VbaModule values.
std::string project_outcome(const TestBytes& bin) {
  auto project = read_vba_project(bin);
  if (!project.ok()) return project.error();
  std::string out = "cp " + std::to_string(project->code_page);
  for (const VbaModule& m : project->modules) out += "; " + m.name + "=" + m.source;
  return out;
}

TEST(VbaProject, ReadsModuleSources) {
  TestDir dir = one_module_dir();
  // vba_project_bin puts 7 padding bytes before the compressed source of this module, so reading
  // from the start of the stream would fail.
  dir.modules[0].text_offset = 7;
  dir.modules.push_back(module("Sheet1", "Sheet1"));
  dir.modules.back().type_id = 0x0022;
  dir.modules.back().marks = {0x0028};
  const TestBytes bin = testing::vba_project_bin(
      dir, {{"Module1", cfb_bytes("Sub A()\r\nEnd Sub\r\n")}, {"Sheet1", TestBytes{'c', 'a', 'f', 0xE9}}});
  auto project = read_vba_project(bin);
  ASSERT_TRUE(project.ok()) << project.error();
  EXPECT_EQ(project->code_page, 1252);
  ASSERT_EQ(project->modules.size(), 2u);
  EXPECT_EQ(project->modules[0],
            (VbaModule{"Module1", "Module1", VbaModuleKind::Procedural, "Sub A()\r\nEnd Sub\r\n", false, false}));
  // The source byte 0xE9 becomes C3 A9 in UTF-8, and mark 0x0028 sets the last of the two flags.
  EXPECT_EQ(project->modules[1],
            (VbaModule{"Sheet1", "Sheet1", VbaModuleKind::ClassOrDocument, "caf\xC3\xA9", false, true}));
}

TEST(VbaProject, RefusesDamage) {
  struct Case {
    const char* label;
    TestBytes bin;
    std::string expected;
  };
  TestDir offset_past = one_module_dir();
  offset_past.modules[0].text_offset = 1000;
  TestBytes offset_past_bin = testing::vba_project_bin(one_module_dir(), {{"Module1", cfb_bytes("x")}});
  TestDir unsupported = one_module_dir();
  unsupported.code_page = 932;
  // Has no modules, so there is no text to decode. The expected result is "cp 932" and not an
  // error: the code page matters only once something has to be decoded with it.
  TestDir empty_unsupported;
  empty_unsupported.code_page = 932;
  TestDir odd_utf16 = one_module_dir();
  // Code page 1200 makes the source UTF-16, so the three bytes of "abc" cannot be split into whole
  // code units.
  odd_utf16.code_page = 1200;
  // The uncompressed dir stream gets past the container signature by chance, since its first
  // record id 0x0001 is stored as 01 00. The next two bytes, 00 04, then read as chunk header
  // 0x0400, whose signature bits are 0, and that is the error expected.
  const Case cases[] = {
      {"no VBA storage", testing::CfbBuilder().stream({"PROJECT"}, "x").build().bytes, "VBA/dir stream is missing"},
      {"VBA storage without dir", testing::CfbBuilder().stream({"VBA", "Module1"}, "x").build().bytes,
       "VBA/dir stream is missing"},
      {"not a compound file", cfb_bytes("PK not at all"), "damaged compound file: missing signature"},
      {"dir not compressed",
       testing::CfbBuilder().stream({"VBA", "dir"}, one_module_dir().encode()).build().bytes,
       "invalid VBA chunk signature"},
      {"module stream missing", testing::vba_project_bin(one_module_dir(), {}), "VBA module stream Module1 is missing"},
      {"source offset past the stream",
       testing::vba_project_bin(offset_past, {}), "VBA module stream Module1 is missing"},
      {"unsupported code page with a module", testing::vba_project_bin(unsupported, {{"Module1", cfb_bytes("x")}}),
       "VBA source code page 932 is not supported; the original project remains preserved"},
      {"unsupported code page without modules", testing::vba_project_bin(empty_unsupported, {}), "cp 932"},
      {"odd UTF-16 source", testing::vba_project_bin(odd_utf16, {{"Module1", cfb_bytes("abc")}}),
       "odd-sized VBA Unicode string"},
  };
  for (const Case& c : cases) EXPECT_EQ(project_outcome(c.bin), c.expected) << c.label;
}

TEST(VbaProject, SourceOffsetBounds) {
  // The module stream holds the offset padding and the compressed source.
  TestDir dir = one_module_dir();
  dir.modules[0].text_offset = 4;
  const TestBytes bin = testing::vba_project_bin(dir, {{"Module1", cfb_bytes("x")}});
  EXPECT_EQ(project_outcome(bin), "cp 1252; Module1=x");
  // The compressed "x" takes 5 bytes: signature, two header bytes, flag byte and the literal. With
  // 4 bytes of padding the stream has 9. Offset 9 is still in range but leaves nothing to
  // decompress, which gives the truncation error; offset 10 is out of range.
  const std::size_t stream_size = 4 + testing::compress_vba("x").size();
  for (const auto& [offset, expected] : std::vector<std::pair<std::uint32_t, std::string>>{
           {static_cast<std::uint32_t>(stream_size), "truncated VBA record"},
           {static_cast<std::uint32_t>(stream_size + 1), "VBA source offset is out of range"}}) {
    TestDir moved = dir;
    moved.modules[0].text_offset = offset;
    // The project is built by hand because vba_project_bin would pad the stream up to the moved
    // offset. Here the stream must stay at 9 bytes while only the directory's offset changes.
    testing::CfbBuilder builder;
    builder.stream({"VBA", "dir"}, testing::compress_vba(moved.encode()));
    TestBytes stream(4, 0xAA);
    const TestBytes compressed = testing::compress_vba("x");
    stream.insert(stream.end(), compressed.begin(), compressed.end());
    builder.stream({"VBA", "Module1"}, stream);
    EXPECT_EQ(project_outcome(builder.build().bytes), expected) << offset;
  }
}

TEST(VbaProject, InputSizeLimit) {
  TestBytes big = testing::vba_project_bin(one_module_dir(), {{"Module1", cfb_bytes("x")}});
  // Zeros after the end of the compound file change only its size. One byte over the limit is
  // refused, and exactly the limit still reads the module, so the padding does no harm to parsing.
  big.resize(kVbaProjectLimit + 1, 0);
  EXPECT_EQ(project_outcome(big), "VBA project exceeds the 32 MiB inspection limit");
  big.resize(kVbaProjectLimit);
  EXPECT_EQ(project_outcome(big), "cp 1252; Module1=x");
}

TEST(VbaProject, DecodedSourceBudgets) {
  // Sixteen modules of 1 MiB use the whole budget; a seventeenth cannot be
  // decompressed at all.
  TestDir dir;
  std::vector<std::pair<std::string, TestBytes>> sources;
  // A repeated byte compresses to 6 bytes for each full 3,640-byte slice, so the files stay small
  // and the work budget is not what stops them. "A" decodes to one byte, which keeps 16 modules at
  // exactly 16 MiB.
  const TestBytes mib(1u << 20, 'A');
  for (int i = 0; i < 17; ++i) {
    const std::string name = "M" + std::to_string(i);
    dir.modules.push_back(module(name, name));
    sources.push_back({name, mib});
  }
  EXPECT_EQ(project_outcome(testing::vba_project_bin(dir, sources)), "VBA decompression budget exceeded");
  // The module and its source go together. A module left without its stream would be reported as
  // missing.
  dir.modules.pop_back();
  sources.pop_back();
  auto sixteen = read_vba_project(testing::vba_project_bin(dir, sources));
  ASSERT_TRUE(sixteen.ok()) << sixteen.error();
  EXPECT_EQ(sixteen->modules.size(), 16u);

  // Windows-1252 bytes that grow when decoded outgrow the budget left.
  TestDir two;
  // Two modules decode to 12 MiB and leave 4. The third decompresses to 3 MiB, which fits, but
  // decodes to 6 MiB, so it fails in decoding and not in decompression.
  two.modules = {module("A", "A"), module("B", "B"), module("C", "C")};
  const TestBytes wide(3u << 20, 0xE9);  // 3 MiB that decode to 6 MiB
  EXPECT_EQ(project_outcome(testing::vba_project_bin(two, {{"A", wide}, {"B", wide}, {"C", wide}})),
            "decoded VBA source exceeds the 16 MiB budget");
  two.modules.pop_back();
  const TestBytes wider(5u << 20, 0xE9);  // decodes to 10 MiB, over the per-module 8 MiB
  // With the earlier pop this leaves only module A, the one stream supplied below. Its 5 MiB pass
  // decompression, and the 10 MiB they decode to are still under the 16 MiB total, so only the
  // per-module budget can refuse them.
  two.modules.pop_back();
  EXPECT_EQ(project_outcome(testing::vba_project_bin(two, {{"A", wider}})),
            "decoded VBA module exceeds the 8 MiB budget");
}

TEST(VbaProject, WorkBudgetCountsInputTimesModules) {
  // 256 modules in a file above 1 MiB exceed 268,435,456 before any module stream is read.
  TestDir dir;
  for (int i = 0; i < 256; ++i) {
    const std::string name = "M" + std::to_string(i);
    dir.modules.push_back(module(name, name));
  }
  // No module streams are supplied, so the error shows which check comes first.
  TestBytes bin = testing::vba_project_bin(dir, {});
  // 256 * 1,048,577 = 268,435,712, which is 256 over the budget. At exactly 1 MiB the product
  // equals the budget and is accepted, and the error moves on to the first missing stream, M0.
  bin.resize((1u << 20) + 1, 0);
  EXPECT_EQ(project_outcome(bin), "VBA stream inspection work budget exceeded");
  bin.resize(1u << 20);
  EXPECT_EQ(project_outcome(bin), "VBA module stream M0 is missing");
}

}  // namespace
}  // namespace vba_project_test
}  // namespace tabloom::package
