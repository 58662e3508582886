// The text family's rows in the registry: argument kinds and counts and the
// shared implementations.
#include <set>

#include "text_test_util.h"

namespace tabloom::functions {
namespace text_table_test {
namespace {

using namespace text_testing;

// Looks up registry rows by name and checks their metadata: which rows share an implementation,
// which argument positions are lifted and which argument counts are accepted. The tests reach
// single rows through row(), which records a failure for an unknown name and returns an empty
// static row, so later checks still have a valid reference.
const FunctionSpec& row(std::string_view name) {
  const FunctionSpec* spec = lookup_function(name);
  EXPECT_NE(spec, nullptr) << name;
  static const FunctionSpec kNone;
  return spec == nullptr ? kNone : *spec;
}

TEST(TextTableTest, SharedImplementations) {
  const std::pair<const char*, const char*> twins[] = {
      {"LEFTB", "LEFT"},     {"RIGHTB", "RIGHT"},     {"MIDB", "MID"},   {"LENB", "LEN"},
      {"REPLACEB", "REPLACE"}, {"FINDB", "FIND"},     {"SEARCHB", "SEARCH"}, {"JIS", "DBCS"},
      {"USDOLLAR", "DOLLAR"},
  };
  std::set<FunctionImpl> originals;
  for (const auto& [twin, original] : twins) {
    EXPECT_EQ(row(twin).implementation, row(original).implementation) << twin;
    originals.insert(row(original).implementation);
  }
  // Pairwise equality would also hold if all these rows ran one function; nine distinct originals
  // rule that out.
  EXPECT_EQ(originals.size(), std::size(twins));
  // Everything else runs its own implementation.
  std::set<FunctionImpl> all;
  for (const FunctionSpec& spec : family_functions(FunctionFamily::Text)) all.insert(spec.implementation);
  // The set holds each implementation once, so nine shared pairs among 48 rows leave 39. A new
  // text row changes the 48.
  EXPECT_EQ(all.size(), 48u - std::size(twins));
}

TEST(TextTableTest, KindsAndCounts) {
  struct KindCase {
    const char* name;
    std::vector<bool> lifted;  // positions 0.. (the last repeats)
  };
  const KindCase kinds[] = {
      {"CONCATENATE", {true, true, true}},
      {"CONCAT", {false, false}},
      {"TEXTJOIN", {false, true, false, false, false}},
      {"TEXTBEFORE", {true, false, true, true, true, false, false}},
      {"TEXTSPLIT", {true, false, false, true, true, false}},
      {"ARRAYTOTEXT", {false, true}},
      {"VALUETOTEXT", {true, true}},
      {"REGEXREPLACE", {true, true, true, true, true}},
  };
  for (const KindCase& c : kinds) {
    for (std::size_t i = 0; i < c.lifted.size(); ++i) {
      EXPECT_EQ(row(c.name).lifts_argument(i), c.lifted[i]) << c.name << " position " << i;
    }
  }
  struct CountCase {
    const char* name;
    std::uint64_t count;
    bool accepted;
  };
  // Neighbouring counts pin a limit from both sides: CONCATENATE takes 255 but not 256, TEXTJOIN
  // takes 3 but not 2.
  const CountCase counts[] = {
      {"CONCATENATE", 0, false}, {"CONCATENATE", 255, true}, {"CONCATENATE", 256, false},
      {"TEXTJOIN", 2, false},    {"TEXTJOIN", 3, true},      {"MID", 2, false},
      {"MID", 3, true},          {"LEFT", 3, false},         {"TEXTSPLIT", 6, true},
      {"TEXTSPLIT", 7, false},   {"REGEXREPLACE", 2, false}, {"REGEXREPLACE", 5, true},
      {"NUMBERVALUE", 4, false}, {"T", 0, false},
  };
  for (const CountCase& c : counts) {
    EXPECT_EQ(row(c.name).accepts_arg_count(c.count), c.accepted) << c.name << " with " << c.count;
  }
  // A refused count reaches the caller as an error value: LEFT with three arguments gives #VALUE!.
  EXPECT_EQ(call("LEFT", {txt("a"), num(1), num(1)}), err(CellError::Value));
}

}  // namespace
}  // namespace text_table_test
}  // namespace tabloom::functions
