// Test helpers of the codec golden tests: every one-place alteration of a
// JSON document (a key dropped or given a value of another kind, keys
// reversed, an unknown key added, an object given as the array of its
// values, an array shortened or lengthened) with the outcome of reading it,
// and the line-by-line comparison with a checked-in golden file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace tabloom::model::json_alter {

using core::json::JsonValue;

inline JsonValue wrong_kind(const JsonValue& v) {
  if (v.is_string()) return JsonValue(true);
  if (v.is_array() || v.is_object()) return JsonValue(std::int64_t{-7});
  return JsonValue("x");
}

// Every alteration of one object or array of `root`, with the outcome
// `read(root)` gives for it, one per line.
inline void alter_all(JsonValue& root, const std::string& name,
                      const std::function<std::string(const JsonValue&)>& read,
                      std::vector<std::string>& lines) {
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
        lines.push_back(at + " drop: " + read(root));
        members.insert(members.begin() + static_cast<std::ptrdiff_t>(i), {at.substr(path.size() + 1), kept});
        members[i].second = wrong_kind(kept);
        lines.push_back(at + " kind: " + read(root));
        members[i].second = std::move(kept);
      }
      JsonValue saved = *node;
      std::reverse(members.begin(), members.end());
      lines.push_back(path + " reversed: " + read(root));
      *node = saved;
      node->members().insert(node->members().begin(), {"zz_unknown", JsonValue::array()});
      node->members().front().second.push_back(JsonValue::object());
      lines.push_back(path + " unknown: " + read(root));
      *node = saved;
      JsonValue as_array = JsonValue::array();
      for (const auto& m : saved.members()) as_array.push_back(m.second);
      *node = std::move(as_array);
      lines.push_back(path + " array: " + read(root));
      *node = std::move(saved);
      for (auto& m : node->members())
        if (m.second.is_object() || m.second.is_array()) stack.emplace_back(&m.second, path + "." + m.first);
    } else if (node->is_array() && !node->items().empty()) {
      JsonValue saved = *node;
      node->items().pop_back();
      lines.push_back(path + " shorter: " + read(root));
      *node = saved;
      node->items().push_back(saved.items().back());
      lines.push_back(path + " longer: " + read(root));
      *node = std::move(saved);
      auto& items = node->items();
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].is_object() || items[i].is_array())
          stack.emplace_back(&items[i], path + "[" + std::to_string(i) + "]");
    }
  }
}

inline std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

inline std::string hex(std::uint64_t v) {
  std::ostringstream ss;
  ss << std::hex << v;
  return ss.str();
}

inline std::string compact(const JsonValue& v) {
  core::json::Writer w(core::json::Layout::Compact);
  w.value(v);
  return w.take();
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// `got` must match the golden file line for line; with YXO_UPDATE_GOLDEN=1
// the file is written anew instead.
inline void expect_golden(const std::string& got, const std::string& golden_path) {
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

}  // namespace tabloom::model::json_alter
