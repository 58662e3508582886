// The state behind the result types: copies, moves and assignments between a
// value and an error keep the content and every object constructed once and
// destroyed once; reading the state not held throws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.h"
#include "core/value_or_error.h"

namespace tabloom::core {
namespace value_or_error_test {
namespace {

// Counts the objects alive and the copies made.
struct Tracked {
  // The counters are shared by all objects of the type, so the fixture resets them before each
  // test.
  static inline int alive = 0;
  static inline int copies = 0;
  std::string text;

  explicit Tracked(std::string t) : text(std::move(t)) { ++alive; }
  Tracked(const Tracked& other) : text(other.text) {
    ++alive;
    ++copies;
  }
  // noexcept matters here: a growing vector moves its elements only if their move cannot throw,
  // and otherwise copies them when it can.
  Tracked(Tracked&& other) noexcept : text(std::move(other.text)) { ++alive; }
  // Assignment leaves alive untouched because no object begins or ends. Only a copy raises copies;
  // a move does not.
  Tracked& operator=(const Tracked& other) {
    text = other.text;
    ++copies;
    return *this;
  }
  Tracked& operator=(Tracked&& other) noexcept {
    text = std::move(other.text);
    return *this;
  }
  ~Tracked() { --alive; }
};

using State = ValueOrError<Tracked, std::string>;

// Index 0 is the value and index 1 the error. The content is built in place and returned without a
// copy or move, so the helper does not disturb the counters.
State make(bool ok, const std::string& text) {
  if (ok) return State(std::in_place_index<0>, text);
  return State(std::in_place_index<1>, text);
}

std::string content(const State& s) { return s.has_value() ? s.value().text : s.error(); }

class ValueOrErrorTest : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::alive = Tracked::copies = 0; }
  // This runs after the test body's locals are gone, so every construction must have been matched
  // by one destruction. A leak leaves the count above zero, a double destruction below it.
  void TearDown() override { EXPECT_EQ(Tracked::alive, 0) << "a value was leaked or destroyed twice"; }
};

TEST_F(ValueOrErrorTest, CopiesAndMovesKeepTheStateAndContent) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "value" : "error");
    // The original is const, so it can only be copied from and still holds its text for the
    // comparison below.
    const State original = make(ok, "a text long enough to live on the heap");
    State copy(original);
    EXPECT_EQ(copy.has_value(), ok);
    EXPECT_EQ(content(copy), content(original));
    State moved(std::move(copy));
    EXPECT_EQ(moved.has_value(), ok);
    EXPECT_EQ(content(moved), "a text long enough to live on the heap");
  }
}

TEST_F(ValueOrErrorTest, AssignmentsBetweenAndWithinTheStates) {
  struct Case {
    bool from_ok;
    bool to_ok;
  };
  // When both sides hold the same state the content can be assigned. When they differ, the old
  // content has to be destroyed and the other type constructed in its place.
  const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const Case& c : cases) {
    for (bool by_move : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "from " << c.from_ok << " to " << c.to_ok << " move " << by_move);
      State target = make(c.to_ok, "the old content, long enough for the heap");
      State source = make(c.from_ok, "the new content, long enough for the heap");
      if (by_move) {
        target = std::move(source);
      } else {
        target = source;
        EXPECT_EQ(content(source), "the new content, long enough for the heap");
      }
      EXPECT_EQ(target.has_value(), c.from_ok);
      // If the source held a value, two Tracked objects are now alive, one on each side. If it
      // held an error there are none, since a value previously in the target must have been
      // destroyed.
      EXPECT_EQ(content(target), "the new content, long enough for the heap");
      // The source keeps its state after a move, holding a moved-from value.
      EXPECT_EQ(Tracked::alive, c.from_ok ? 2 : 0);
    }
  }
}

TEST_F(ValueOrErrorTest, SelfAssignmentKeepsTheContent) {
  for (bool ok : {true, false}) {
    State s = make(ok, "kept");
    // The alias makes both sides the same object. An assignment that destroyed the target's
    // content first would lose the source as well.
    State& same = s;
    s = same;
    EXPECT_EQ(content(s), "kept");
    s = std::move(same);
    // After the self-move only the state is checked: a standard string moved onto itself is valid,
    // but its content is unspecified.
    EXPECT_EQ(s.has_value(), ok);
  }
}

TEST_F(ValueOrErrorTest, ReadingTheStateNotHeldThrows) {
  State value = make(true, "v");
  State error = make(false, "e");
  EXPECT_THROW((void)error.value(), std::bad_variant_access);
  // std::move is only a cast that selects the rvalue form of the accessor. That form has to check
  // the state too.
  EXPECT_THROW((void)std::move(error).value(), std::bad_variant_access);
  EXPECT_THROW((void)value.error(), std::bad_variant_access);
  EXPECT_THROW((void)std::move(value).error(), std::bad_variant_access);
}

TEST_F(ValueOrErrorTest, AGrowingVectorMovesResultsInsteadOfCopyingThem) {
  std::vector<Result<Tracked>> results;
  // No capacity is reserved, so the vector reallocates several times on the way to 100 elements. A
  // single copy during any of these moves would make the count below nonzero.
  for (int i = 0; i < 100; ++i) results.push_back(Result<Tracked>(Tracked("result " + std::to_string(i))));
  EXPECT_EQ(Tracked::copies, 0);
  EXPECT_EQ(results[57].value().text, "result 57");
}

TEST(ValueOrErrorTraits, CopyableAndMovableAsTheTypesHeld) {
  using Owned = Result<std::unique_ptr<int>>;
  // A unique_ptr cannot be copied, so the result must not claim to be copyable. Were the trait
  // wrongly true, generic code would choose copying and then fail to compile.
  static_assert(!std::is_copy_constructible_v<Owned> && !std::is_copy_assignable_v<Owned>);
  static_assert(std::is_nothrow_move_constructible_v<Owned> && std::is_nothrow_move_assignable_v<Owned>);
  static_assert(std::is_copy_constructible_v<Result<std::string>>);
  static_assert(std::is_nothrow_move_constructible_v<Result<std::string>>);
  Owned owned(std::make_unique<int>(7));
  // Moving hands over ownership of the integer. The result that receives it reports a value and
  // points to 7.
  Owned moved(std::move(owned));
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(*moved.value(), 7);
}

}  // namespace
}  // namespace value_or_error_test
}  // namespace tabloom::core
