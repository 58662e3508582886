// The round trip of `check` in memory: a preserved workbook is clean, the
// relationship kinds a source package used and the written one lost are
// found (the calculation chain and empty parts aside), a source that is no
// package still gets its round trip, and a macro-enabled workbook keeps its
// VBA project.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "check.h"
#include "check_test_util.h"
#include "engine/file/file_format.h"
#include "engine/file/file_open.h"
#include "model/cond_format.h"
#include "model/workbook.h"

namespace tabloom::cli {
namespace check_round_trip_test {
namespace {

using core::Value;

model::Workbook small_workbook() {
  model::Workbook wb;
  wb.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(4)));
  wb.sheet_mut(0)->set_cell(
      0, 1,
      model::Cell{Value::number(8),
                  std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("A1*2")), 0});
  return wb;
}

std::string saved(const model::Workbook& wb, std::string_view name) {
  auto bytes = engine::save_format_for_path(wb, name);
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? bytes.value() : std::string();
}

// The package with the given parts added or replaced.
std::string with_parts(const std::string& bytes, const test::Parts& added) {
  test::Parts parts;
  for (auto& part : test::package_parts(bytes)) {
    bool replaced = false;
    for (const auto& entry : added) replaced = replaced || entry.first == part.first;
    if (!replaced) parts.push_back(std::move(part));
  }
  parts.insert(parts.end(), added.begin(), added.end());
  return test::zip_of(parts);
}

const FindingSection* section(const RoundTripResult& r, std::string_view name) {
  for (const FindingSection& s : r.sections) {
    if (s.name() == name) return &s;
  }
  return nullptr;
}

TEST(CheckRoundTrip, APreservedWorkbookIsClean) {
  const model::Workbook wb = small_workbook();
  const RoundTripResult r = run_round_trip(wb, saved(wb, "a.xlsx"), "a.xlsx", {});
  EXPECT_FALSE(r.error.has_value());
  ASSERT_EQ(r.sections.size(), 14u);
  EXPECT_EQ(r.sections.back().name(), "package");
  for (const FindingSection& s : r.sections)
    EXPECT_EQ(s.diffs(), 0u) << s.name() << ": " << s.examples().front();
  EXPECT_TRUE(round_trip_clean(r));
}

TEST(CheckRoundTrip, LostRelationshipKindsAreFound) {
  const model::Workbook wb = small_workbook();
  const std::string rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="../comments1.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://x/customThing" Target="../thing.xml"/>)"
      R"(<Relationship Id="rId3" Type="http://x/calcChain" Target="../calcChain.xml"/>)"
      R"(<Relationship Id="rId5" Type="http://x/sharedStrings" Target="../sst.xml"/>)"
      R"(<Relationship Id="rId4" Type="http://x/Another" Target="http://example.com/" TargetMode="External"/>)"
      "</Relationships>";
  const std::string source =
      with_parts(saved(wb, "a.xlsx"), {{"xl/worksheets/_rels/sheet1.xml.rels", rels},
                                       {"xl/comments1.xml", "<comments><commentList/></comments>"},
                                       {"xl/thing.xml", "<thing><item/></thing>"},
                                       {"xl/calcChain.xml", "<calcChain><c r=\"B1\"/></calcChain>"},
                                       {"xl/sst.xml", "<sst><si><t>x</t></si></sst>"}});
  const RoundTripResult r = run_round_trip(wb, source, "a.xlsx", {});
  const FindingSection* package = section(r, "package");
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(package->examples(),
            (std::vector<std::string>{"lost relationship Another", "lost relationship customThing"}));

  const RoundTripResult not_a_package = run_round_trip(wb, "plain bytes", "a.xlsx", {});
  EXPECT_TRUE(round_trip_clean(not_a_package));
  EXPECT_EQ(not_a_package.sections.size(), 14u);
}

TEST(CheckRoundTrip, AMacroEnabledWorkbookKeepsItsProject) {
  model::Workbook wb = small_workbook();
  wb.vba_project = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3, 4});
  const std::string source = saved(wb, "m.xlsm");
  ASSERT_NE(source.find("vbaProject.bin"), std::string::npos);

  const RoundTripResult kept = run_round_trip(wb, source, "dir/M.XLSM", {});
  ASSERT_NE(section(kept, "package"), nullptr);
  EXPECT_TRUE(section(kept, "package")->examples().empty()) << section(kept, "package")->examples().front();

  // Written as a plain workbook, the project would be gone.
  const RoundTripResult plain = run_round_trip(wb, source, "m.xlsx", {});
  ASSERT_NE(section(plain, "package"), nullptr);
  EXPECT_EQ(section(plain, "package")->examples(), std::vector<std::string>{"lost relationship vbaProject"});
}

// A file of the outside collection, opened as the program opens it, with
// its bytes; none when the collection is not there.
struct OpenedSource {
  std::string bytes;
  model::Workbook workbook;
};
std::optional<OpenedSource> open_outside(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(YXO_SHARED_FIXTURES_DIR).parent_path() / "outside" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  OpenedSource out;
  out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto opened = engine::open_workbook_bytes(name, out.bytes, std::nullopt, false);
  EXPECT_TRUE(opened.ok()) << name;
  if (!opened.ok()) return std::nullopt;
  out.workbook = std::move(opened.value().workbook);
  return out;
}

// What a save keeps of a file beside the model (custom table styles, a
// macro sheet) comes back in the written package, and the round trip tells
// it lost when the workbook no longer holds it.
TEST(CheckRoundTrip, KeptContentASaveDropsIsFound) {
  struct Case {
    std::string file;
    std::string finding;
  };
  const Case cases[] = {
      {"tableStyle.xlsx", "lost custom table style TestTableStyle"},
      {"xlmmacro.xlsm", "lost relationship xlMacrosheet"},
  };
  for (const Case& c : cases) {
    std::optional<OpenedSource> source = open_outside(c.file);
    if (!source) GTEST_SKIP() << c.file << " is not in the outside collection";
    const RoundTripResult kept = run_round_trip(source->workbook, source->bytes, c.file, {});
    EXPECT_TRUE(round_trip_clean(kept)) << c.file;
    source->workbook.preserved_parts = {};
    const RoundTripResult dropped = run_round_trip(source->workbook, source->bytes, c.file, {});
    ASSERT_NE(section(dropped, "package"), nullptr);
    const std::vector<std::string>& found = section(dropped, "package")->examples();
    EXPECT_NE(std::find(found.begin(), found.end(), c.finding), found.end()) << c.file;
  }
}

// A conditional format's font that turns bold off says so in the written
// file; a format that no longer states it is a difference.
TEST(CheckRoundTrip, AConditionalFormatsStatedFontFieldsAreCompared) {
  std::optional<OpenedSource> source = open_outside("WithConditionalFormatting.xlsx");
  if (!source) GTEST_SKIP() << "WithConditionalFormatting.xlsx is not in the outside collection";
  EXPECT_TRUE(round_trip_clean(run_round_trip(source->workbook, source->bytes, "c.xlsx", {})));
  const model::Workbook& read = source->workbook;
  model::Workbook unstated = read.duplicate();
  bool changed = false;
  for (std::size_t s = 0; s < unstated.sheet_count(); ++s) {
    for (model::CondFormat& format : unstated.sheet_mut(s)->cond_formats) {
      std::visit(
          [&](auto& rule) {
            if constexpr (requires { rule.style; }) {
              if (rule.style.font.stated != 0) {
                rule.style.font.stated = 0;
                changed = true;
              }
            }
          },
          format.rule.v);
    }
  }
  ASSERT_TRUE(changed);
  // The workbook given states the fields, the copy written from one that
  // does not is read back without them.
  const std::string written = saved(unstated, "c.xlsx");
  auto back = engine::open_workbook_bytes("c.xlsx", written, std::nullopt, false);
  ASSERT_TRUE(back.ok());
  const std::vector<FindingSection> sections = compare_workbooks(read, back.value().workbook, 10);
  const auto cond = std::find_if(sections.begin(), sections.end(),
                                 [](const FindingSection& f) { return f.name() == "condFormats"; });
  ASSERT_NE(cond, sections.end());
  EXPECT_NE(cond->diffs(), 0u);
}

}  // namespace
}  // namespace check_round_trip_test
}  // namespace tabloom::cli
