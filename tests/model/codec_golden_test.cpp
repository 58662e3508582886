// Byte identity of the JSON record codecs: every fixture workbook is altered
// one key or element at a time (dropped, given a value of another kind,
// keys reversed, an unknown key added, the object given as an array of its
// values) and read again from text and from an in-memory tree; the reader's
// message, or a digest of the bytes written back, must match the checked-in
// expectations line for line. Set YXO_UPDATE_GOLDEN=1 to write them anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "model/workbook.h"

#include "json_alter_util.h"

namespace tabloom::model {
namespace codec_golden_test {
namespace {

using core::json::JsonValue;
using json_alter::alter_all;
using json_alter::compact;
using json_alter::fnv1a;
using json_alter::hex;
using json_alter::read_file;

constexpr const char* kFixtures[] = {"workbook_roundtrip", "features_drawings", "features_tables",
                                     "features_pivots_cf"};

std::string fixture_dir() { return std::string(YXO_FIXTURES_DIR) + "/model/"; }

std::string outcome(const core::Result<Workbook>& read) {
  if (!read.ok()) return "ERR " + read.error();
  core::json::Writer w(core::json::Layout::Compact);
  read->write_json(w);
  return "OK " + hex(fnv1a(read->to_json_bytes())) + " " + hex(fnv1a(w.str()));
}

// The result of reading `doc` as a workbook, from its compact text and from the tree.
std::string read_both(const JsonValue& doc) {
  const std::string text = compact(doc);
  std::string line = outcome(Workbook::from_json_bytes(text));
  core::json::TreeSource tree(doc);
  line += " | ";
  line += outcome(Workbook::read_json(tree));
  return line;
}

class CodecGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(CodecGolden, AlteredFixturesReadAndWriteAsBefore) {
  const std::string name = GetParam();
  const std::string fixture = read_file(fixture_dir() + name + ".json");
  ASSERT_FALSE(fixture.empty()) << name;
  auto parsed = core::json::parse(fixture);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  JsonValue root = std::move(parsed).value();

  std::vector<std::string> lines;
  lines.push_back(name + " as is: " + read_both(root));
  alter_all(root, name, read_both, lines);
  std::string got;
  for (const std::string& line : lines) got += line + "\n";

  json_alter::expect_golden(got, fixture_dir() + "golden/" + name + ".txt");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CodecGolden, ::testing::ValuesIn(kFixtures));

}  // namespace
}  // namespace codec_golden_test
}  // namespace tabloom::model
