// Byte identity of the JSON record codecs: every fixture workbook is altered
// one key or element at a time (dropped, given a value of another kind,
// keys reversed, an unknown key added, the object given as an array of its
// values) and read again from text and from an in-memory tree; the reader's
// message, or a digest of the bytes written back, must match the checked-in
// expectations line for line. Set YXO_UPDATE_GOLDEN=1 to write them anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "model/workbook.h"

namespace tabloom::model {
namespace codec_golden_test {
namespace {

using core::json::JsonValue;

constexpr const char* kFixtures[] = {"workbook_roundtrip", "features_drawings", "features_tables",
                                     "features_pivots_cf"};

std::string fixture_dir() { return std::string(YXO_FIXTURES_DIR) + "/model/"; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string hex(std::uint64_t v) {
  std::ostringstream ss;
  ss << std::hex << v;
  return ss.str();
}

std::string compact(const JsonValue& v) {
  core::json::Writer w(core::json::Layout::Compact);
  w.value(v);
  return w.take();
}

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

JsonValue wrong_kind(const JsonValue& v) {
  if (v.is_string()) return JsonValue(true);
  if (v.is_array() || v.is_object()) return JsonValue(std::int64_t{-7});
  return JsonValue("x");
}

// Every alteration of one object or array of `root`, with its result, one per line.
void alter_all(JsonValue& root, const std::string& name, std::vector<std::string>& lines) {
  // Paths to every container, walked with an explicit stack.
  std::vector<std::pair<JsonValue*, std::string>> stack{{&root, name}};
  while (!stack.empty()) {
    auto [node, path] = stack.back();
    stack.pop_back();
    if (node->is_object()) {
      auto& members = node->members();
      for (std::size_t i = 0; i < members.size(); ++i) {
        const std::string at = path + "." + members[i].first;
        JsonValue kept = members[i].second;
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
        lines.push_back(at + " drop: " + read_both(root));
        members.insert(members.begin() + static_cast<std::ptrdiff_t>(i), {at.substr(path.size() + 1), kept});
        members[i].second = wrong_kind(kept);
        lines.push_back(at + " kind: " + read_both(root));
        members[i].second = std::move(kept);
      }
      JsonValue saved = *node;
      std::reverse(members.begin(), members.end());
      lines.push_back(path + " reversed: " + read_both(root));
      *node = saved;
      node->members().insert(node->members().begin(), {"zz_unknown", JsonValue::array()});
      node->members().front().second.push_back(JsonValue::object());
      lines.push_back(path + " unknown: " + read_both(root));
      *node = saved;
      JsonValue as_array = JsonValue::array();
      for (const auto& m : saved.members()) as_array.push_back(m.second);
      *node = std::move(as_array);
      lines.push_back(path + " array: " + read_both(root));
      *node = std::move(saved);
      for (auto& m : node->members())
        if (m.second.is_object() || m.second.is_array()) stack.emplace_back(&m.second, path + "." + m.first);
    } else if (node->is_array() && !node->items().empty()) {
      JsonValue saved = *node;
      node->items().pop_back();
      lines.push_back(path + " shorter: " + read_both(root));
      *node = saved;
      node->items().push_back(saved.items().back());
      lines.push_back(path + " longer: " + read_both(root));
      *node = std::move(saved);
      auto& items = node->items();
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].is_object() || items[i].is_array())
          stack.emplace_back(&items[i], path + "[" + std::to_string(i) + "]");
    }
  }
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
  alter_all(root, name, lines);
  std::string got;
  for (const std::string& line : lines) got += line + "\n";

  const std::string golden_path = fixture_dir() + "golden/" + name + ".txt";
  if (const char* update = std::getenv("YXO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(golden_path, std::ios::binary) << got;
    GTEST_SKIP() << "wrote " << golden_path;
  }
  const std::string want = read_file(golden_path);
  ASSERT_FALSE(want.empty()) << golden_path;
  // Line by line, so that a failure names the alteration.
  std::istringstream got_lines(got), want_lines(want);
  std::string g, w;
  std::size_t n = 0;
  while (std::getline(want_lines, w)) {
    ++n;
    ASSERT_TRUE(std::getline(got_lines, g)) << "missing line " << n << ": " << w;
    ASSERT_EQ(g, w) << "line " << n;
  }
  EXPECT_FALSE(std::getline(got_lines, g)) << "extra line: " << g;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CodecGolden, ::testing::ValuesIn(kFixtures));

}  // namespace
}  // namespace codec_golden_test
}  // namespace tabloom::model
