// Value accessors, the cell-text limit, error values and the Array operations with its text index.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/value.h"

namespace tabloom::core {
namespace value_test {
namespace {

using Positions = std::vector<std::uint32_t>;

// Each row pairs a value with its kind, and every accessor must return something exactly when the
// kind matches. The empty text and the false boolean are in the table because an accessor that
// tested the payload instead of the kind would report them as absent.
TEST(ValueKinds, ConstructorsGiveTheirKindAndOnlyTheirAccessor) {
  struct Case {
    Value v;
    ValueKind kind;
  };
  const Case cases[] = {
      {Value(), ValueKind::Empty},
      {Value::number(2.5), ValueKind::Number},
      {Value::text(""), ValueKind::Text},
      {Value::text_from_string(std::string("owned")), ValueKind::Text},
      {Value::boolean(false), ValueKind::Bool},
      {Value::error(CellError::Spill), ValueKind::Error},
      {Value::from_array(Array::from_value(Value())), ValueKind::Array},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(variant_name(c.kind));
    EXPECT_EQ(c.v.kind(), c.kind);
    EXPECT_EQ(static_cast<int>(c.v.kind()), static_cast<int>(c.kind));
    EXPECT_EQ(c.v.is_empty(), c.kind == ValueKind::Empty);
    EXPECT_EQ(c.v.as_number().has_value(), c.kind == ValueKind::Number);
    EXPECT_EQ(c.v.as_text().has_value(), c.kind == ValueKind::Text);
    EXPECT_EQ(c.v.as_bool().has_value(), c.kind == ValueKind::Bool);
    EXPECT_EQ(c.v.as_error().has_value(), c.kind == ValueKind::Error);
    EXPECT_EQ(c.v.as_array() != nullptr, c.kind == ValueKind::Array);
    EXPECT_EQ(c.v.text_identity() != nullptr, c.kind == ValueKind::Text);
  }
  EXPECT_EQ(Value::number(-2.5).as_number(), -2.5);
  EXPECT_EQ(Value::text_from_string(std::string("owned")).as_text(), "owned");
  EXPECT_EQ(Value::boolean(true).as_bool(), true);
  EXPECT_EQ(Value::error(CellError::Spill).as_error(), CellError::Spill);
  // A number that is not finite becomes #NUM! as soon as the value is built, so NaN does not reach
  // equality tests, where it would differ from itself.
  EXPECT_EQ(Value::number(std::numeric_limits<double>::quiet_NaN()).as_error(), CellError::Num);
  EXPECT_EQ(Value::number(-std::numeric_limits<double>::infinity()).as_error(), CellError::Num);
}

TEST(ValueKinds, TextWithNulAndNonAsciiBytesIsKeptWhole) {
  // The explicit length of 5 counts a, NUL, b and the two bytes of é. Without it the constructor
  // would stop at the NUL and the string would hold just "a".
  const std::string s("a\0b\xC3\xA9", 5);
  EXPECT_EQ(Value::text(s).as_text(), s);
}

// Here n counts units, not bytes, so repeating é 32767 times gives 65534 bytes. Zero repeats give
// an empty string.
std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// The limit is 32767 UTF-16 units, whatever the byte length. An emoji takes two units, so 16384 of
// them make 32768 units and are cut to 16383, which is 32766 units: the one unit left over cannot
// hold half a pair.
TEST(TextLimit, TruncatesAtWholeCharacters) {
  const std::string_view kEmoji = "\U0001F600";  // outside the BMP: 2 units
  struct Case {
    std::string text;
    std::string kept;
  };
  const Case cases[] = {
      {repeat("a", 32767), repeat("a", 32767)},
      {repeat("a", 32768), repeat("a", 32767)},
      {repeat("\u00E9", 32767), repeat("\u00E9", 32767)},   // two bytes, one unit each
      {repeat("\u00E9", 32768), repeat("\u00E9", 32767)},
      {repeat("\u4E2D", 40000), repeat("\u4E2D", 32767)},   // three bytes, one unit each
      {repeat("a", 32766) + std::string(kEmoji), repeat("a", 32766)},  // the pair is never split
      {repeat("a", 32765) + std::string(kEmoji), repeat("a", 32765) + std::string(kEmoji)},
      {repeat(kEmoji, 16384), repeat(kEmoji, 16383)},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(truncate_text_utf16(c.text), c.kept) << c.text.size() << " bytes";
    // The free function and the method on Value must cut at the same place, so both run over the
    // same table.
    EXPECT_EQ(Value::text(c.text).clamp_text_length().as_text(), c.kept) << c.text.size() << " bytes";
  }
}

TEST(TextLimit, ClampKeepsShortTextsAndOtherValuesAsTheyAre) {
  // This text has 65534 bytes but exactly 32767 units. An unchanged identity shows that clamping
  // hands back the same stored text instead of building an equal copy, and that bytes are not what
  // is counted.
  Value at_limit = Value::text(repeat("\u00E9", 32767));
  EXPECT_EQ(at_limit.clamp_text_length().text_identity(), at_limit.text_identity());
  // The last value is an array around a text of 40000 characters. It must come back equal, so
  // clamping does not reach into array elements.
  for (const Value& v : {Value(), Value::number(3), Value::error(CellError::Ref),
                         Value::from_array(Array::from_value(Value::text(repeat("a", 40000))))}) {
    EXPECT_EQ(v.clamp_text_length(), v);
  }
}

TEST(CellErrors, TextsCodesAndOrder) {
  struct Case {
    CellError e;
    const char* text;
    int code;
  };
  // The rows follow the enumerator order, because the loop compares each enumerator with its row
  // index. The codes cannot be computed from that index: they run from 1 to 9 and then jump to 14
  // and 15.
  const Case cases[] = {
      {CellError::Null, "#NULL!", 1},          {CellError::Div0, "#DIV/0!", 2},  {CellError::Value, "#VALUE!", 3},
      {CellError::Ref, "#REF!", 4},            {CellError::Name, "#NAME?", 5},   {CellError::Num, "#NUM!", 6},
      {CellError::NA, "#N/A", 7},              {CellError::GettingData, "#GETTING_DATA", 8},
      {CellError::Spill, "#SPILL!", 9},        {CellError::Calc, "#CALC!", 14},  {CellError::Circ, "#CIRC!", 15},
  };
  // An enumerator added without a row here stops the test, so the table keeps covering the whole
  // enumeration.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kCellErrorCount));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(static_cast<std::size_t>(c.e), i);
    EXPECT_EQ(as_str(c.e), c.text);
    EXPECT_EQ(type_code(c.e), c.code);
    EXPECT_EQ(parse_cell_error(c.text), c.e) << c.text;
  }
}

// Letter case is the one freedom allowed. The whole string must match, so a space at either end,
// an extra "!" or a missing one gives no error value.
TEST(CellErrors, ParseIgnoresAsciiCaseOnly) {
  const std::pair<const char*, std::optional<CellError>> cases[] = {
      {"#n/a", CellError::NA},
      {"#getting_data", CellError::GettingData},
      {"#Div/0!", CellError::Div0},
      {"#nAmE?", CellError::Name},
      {" #N/A", std::nullopt},
      {"#N/A ", std::nullopt},
      {"#N/A!", std::nullopt},
      {"#NULL", std::nullopt},
      {"N/A", std::nullopt},
      {"", std::nullopt},
      {"#\u017Fpill!", std::nullopt},  // long s upper-cases to S only under Unicode rules
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_cell_error(text), expected) << text;
  // The view has six characters, the five of #REF! and a NUL. A comparison that stopped at the NUL
  // would wrongly accept it.
  EXPECT_EQ(parse_cell_error(std::string_view("#REF!\0", 6)), std::nullopt);
}

// Each element equals its own index, so in a row-major array the value expected at a cell is row *
// columns + column.
std::vector<Value> numbers(int n) {
  std::vector<Value> out;
  for (int i = 0; i < n; ++i) out.push_back(Value::number(i));
  return out;
}

// The shape needs at least one row and one column, and exactly rows * columns elements. Zero by
// three with no data is refused although the product matches the element count.
TEST(ArrayShape, CreateChecksTheShape) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  auto ok = Array::create(2, 3, numbers(6));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->rows(), 2u);
  EXPECT_EQ(ok->cols(), 3u);
  EXPECT_EQ(*ok->get(1, 0), Value::number(3));  // row-major
  EXPECT_FALSE(Array::create(0, 3, {}).has_value());
  EXPECT_FALSE(Array::create(3, 0, {}).has_value());
  EXPECT_FALSE(Array::create(0, 0, {}).has_value());
  EXPECT_FALSE(Array::create(2, 3, numbers(5)).has_value());
  EXPECT_FALSE(Array::create(2, 3, numbers(7)).has_value());
  // In both overflow cases the data has as many elements as the wrapped product, 0 here and 1
  // below, so comparing the product with the data size would let them through. The multiplication
  // itself has to be checked.
  EXPECT_FALSE(Array::create(kMax / 2 + 1, 2, {}).has_value());  // product wraps to 0
  EXPECT_FALSE(Array::create(kMax, kMax, numbers(1)).has_value());  // product wraps to 1
}

TEST(ArrayShape, RowsColumnsAndEmptyLists) {
  Array row = Array::from_row(numbers(4));
  EXPECT_EQ(row.rows(), 1u);
  EXPECT_EQ(row.cols(), 4u);
  Array col = Array::from_column(numbers(4));
  EXPECT_EQ(col.rows(), 4u);
  EXPECT_EQ(col.cols(), 1u);
  EXPECT_EQ(*col.get(3, 0), Value::number(3));
  // An empty list cannot become an array without cells, so both builders return a single cell
  // holding #CALC!.
  for (const Array& empty : {Array::from_row({}), Array::from_column({})}) {
    EXPECT_EQ(empty.rows(), 1u);
    EXPECT_EQ(empty.cols(), 1u);
    EXPECT_EQ(empty.values(), std::vector<Value>{Value::error(CellError::Calc)});
  }
  Array single = Array::from_value(Value::text("x"));
  EXPECT_EQ(single.rows(), 1u);
  EXPECT_EQ(single.values(), std::vector<Value>{Value::text("x")});
}

TEST(ArrayAccess, GetAndBroadcast) {
  Array a23 = *Array::create(2, 3, numbers(6));
  Array row = Array::from_row(numbers(3));
  Array col = Array::from_column(numbers(3));
  Array a22 = *Array::create(2, 2, numbers(4));
  Array one = Array::from_value(Value::text("only"));
  // The unchecked builder takes three elements for four cells. Cell (1, 0) is index 2 and exists;
  // cell (1, 1) is index 3, inside the shape but beyond the data.
  Array malformed = Array::unchecked(2, 2, numbers(3));

  EXPECT_EQ(*a23.get(1, 2), Value::number(5));
  EXPECT_EQ(a23.get(2, 0), nullptr);
  // Index 0 * 3 + 3 lies inside the six elements, so the column has to be checked on its own;
  // otherwise this call would return the first cell of the next row.
  EXPECT_EQ(a23.get(0, 3), nullptr);
  EXPECT_EQ(*malformed.get(1, 0), Value::number(2));
  EXPECT_EQ(malformed.get(1, 1), nullptr);  // past the end of the data

  struct Case {
    const Array* array;
    std::size_t row;
    std::size_t col;
    Value expected;
  };
  // A dimension of length one repeats without end, while a longer one gives #N/A past its last
  // index. A row asked for (5, 1) therefore answers from (0, 1), but (0, 3) is outside its three
  // columns.
  const Case cases[] = {
      {&row, 5, 1, Value::number(1)},
      {&row, 0, 3, Value::error(CellError::NA)},
      {&col, 1, 7, Value::number(1)},
      {&col, 3, 0, Value::error(CellError::NA)},
      {&a22, 2, 0, Value::error(CellError::NA)},
      {&a22, 0, 2, Value::error(CellError::NA)},
      {&a22, 1, 1, Value::number(3)},
      {&one, 100, 100, Value::text("only")},
      {&malformed, 1, 1, Value::error(CellError::NA)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.array->get_broadcast(c.row, c.col), c.expected) << c.row << "," << c.col;
}

TEST(ArrayAccess, Transpose) {
  Array src = *Array::create(2, 3, numbers(6));
  Array t = src.transpose();
  ASSERT_EQ(t.rows(), 3u);
  ASSERT_EQ(t.cols(), 2u);
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 2; ++c) EXPECT_EQ(*t.get(r, c), *src.get(c, r)) << r << "," << c;
  // With concrete numbers, row 2, column 1 of the 3 by 2 result is index 5, and row 1, column 2 of
  // the 2 by 3 source is index 5 too.
  EXPECT_EQ(*t.get(2, 1), *src.get(1, 2));
  EXPECT_EQ(t.transpose(), src);

  Array bad = Array::unchecked(2, 2, numbers(3));
  Array bt = bad.transpose();
  EXPECT_TRUE(bt.is_well_formed());
  // The source reads 0, 1 in its first row and 2, nothing in its second. Transposing fills the
  // absent element with an empty value, so the result has all four cells and is well formed.
  EXPECT_EQ(bt.values(), (std::vector<Value>{Value::number(0), Value::number(2), Value::number(1), Value()}));
}

TEST(ArrayShape, WellFormedness) {
  EXPECT_TRUE(Array::from_row(numbers(3)).is_well_formed_deep());
  EXPECT_FALSE(Array::unchecked(0, 0, {}).is_well_formed());
  EXPECT_FALSE(Array::unchecked(1, 2, numbers(3)).is_well_formed());
  EXPECT_TRUE(Value::number(1).is_well_formed());

  // A malformed array several levels down, after well-formed siblings.
  Value inner = Value::from_array(Array::unchecked(2, 1, numbers(1)));
  // Each pass puts the previous value second in a new row, after a number, so the malformed array
  // ends up 1000 levels down and is found only by a check that goes on past good siblings.
  Value nested = inner;
  for (int i = 0; i < 1000; ++i) nested = Value::from_array(Array::from_row({Value::number(i), nested}));
  EXPECT_FALSE(nested.is_well_formed());
  // On an array this check looks at its own shape only, while the same call on a value also
  // descends into nested arrays. That is why the two results differ for one object.
  EXPECT_TRUE(nested.as_array()->is_well_formed());

  // The counterpart is just as deep, with an extra small array at each level and nothing
  // malformed, so depth alone must not make the check fail.
  Value fine = Value::number(1);
  for (int i = 0; i < 1000; ++i)
    fine = Value::from_array(Array::from_row({Value::from_array(Array::from_value(Value())), fine}));
  EXPECT_TRUE(fine.is_well_formed());
}

// An array of `n` texts "t0", "t1", ... with every third one upper-cased.
Array text_array(std::size_t n) {
  std::vector<Value> data;
  // There are only ten different texts apart from case, since the digit repeats every ten
  // elements. Index 3 gives "T3" and index 13 gives "t3".
  for (std::size_t i = 0; i < n; ++i) data.push_back(Value::text((i % 3 == 0 ? "T" : "t") + std::to_string(i % 10)));
  return *Array::create(1, n, std::move(data));
}

// Positions come in ascending order: for 100 elements and digit 3 they are 3, 13, 23 and so on up
// to 93.
Positions expected_positions(std::size_t n, std::size_t digit) {
  Positions out;
  for (std::size_t i = digit; i < n; i += 10) out.push_back(static_cast<std::uint32_t>(i));
  return out;
}

// A null result means that no index is available, not that the text is absent. With 63 elements it
// stays null however often the array is asked, whereas the arrays of 64 used further down do get
// an index.
TEST(TextIndex, SmallArraysAreNeverIndexed) {
  Array a = text_array(63);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.text_positions("t1"), nullptr);
}

TEST(TextIndex, FirstLookupScansThenPositionsCaseInsensitive) {
  Array a = text_array(100);
  EXPECT_EQ(a.text_positions("t3"), nullptr);
  const Positions* p = a.text_positions("t3");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, expected_positions(100, 3));  // "T3" and "t3" share one key
  ASSERT_NE(a.text_positions("T7"), nullptr);
  EXPECT_EQ(*a.text_positions("T7"), expected_positions(100, 7));
  // Once the index exists, a text that does not occur gives an empty list, which a caller can tell
  // apart from the null of an array without an index.
  ASSERT_NE(a.text_positions("absent"), nullptr);
  EXPECT_TRUE(a.text_positions("absent")->empty());
  EXPECT_TRUE(a.text_positions("t")->empty());  // whole texts only
}

TEST(TextIndex, NonAsciiKeysAndNonTextElements) {
  std::vector<Value> data;
  for (int i = 0; i < 70; ++i) data.push_back(Value::number(i));
  data[5] = Value::text("ÉCLAIR");
  data[9] = Value::text("éclair");
  data[12] = Value::text("Éclair");
  data[20] = Value::text("STRASSE");
  data[21] = Value::text("\u0130stanbul");  // lowers to i + combining dot
  data[30] = Value::text("5");
  // Seventy elements are enough for an index. The positions are flat row-major indices, so 12
  // stands for row 1, column 2 of this 7 by 10 array.
  Array a = *Array::create(7, 10, std::move(data));
  EXPECT_EQ(a.text_positions("x"), nullptr);
  ASSERT_NE(a.text_positions("éClAiR"), nullptr);
  EXPECT_EQ(*a.text_positions("éClAiR"), (Positions{5, 9, 12}));
  EXPECT_EQ(*a.text_positions("strasse"), Positions{20});
  EXPECT_TRUE(a.text_positions("straße")->empty());  // lower-casing, not case folding
  EXPECT_EQ(*a.text_positions("i\u0307STANBUL"), Positions{21});
  EXPECT_TRUE(a.text_positions("istanbul")->empty());
  EXPECT_EQ(*a.text_positions("5"), Positions{30});  // the number 5 is not indexed
}

TEST(TextIndex, CopiesStartWithoutAnIndex) {
  Array a = text_array(100);
  // The result is dropped on purpose: the call only uses up the first lookup, so that the next one
  // gets the index.
  a.text_positions("t1");
  ASSERT_NE(a.text_positions("t1"), nullptr);
  Array copy = a;
  // A copy takes over neither the index nor the count of earlier lookups. Its first call returns
  // null again and its second one builds an index of its own.
  EXPECT_EQ(copy.text_positions("t1"), nullptr);
  EXPECT_NE(copy.text_positions("t1"), nullptr);
}

// The three arrays have equal elements but differ in their lookup state: one has its index, one
// was never asked and one was asked once. Equality must see the elements alone.
TEST(TextIndex, EqualityIgnoresIndexState) {
  Array indexed = text_array(100);
  indexed.text_positions("t1");
  indexed.text_positions("t1");
  Array fresh = text_array(100);
  Array counted = text_array(100);
  counted.text_positions("t2");
  EXPECT_EQ(indexed, fresh);
  EXPECT_EQ(counted, indexed);
  EXPECT_EQ(Value::from_array(indexed), Value::from_array(fresh));
}

TEST(TextIndex, TooManyElementsGetNoIndex) {
  std::vector<Value> data(1048577);
  data[0] = Value::text("a");
  Array a = *Array::create(1, 1048577, std::move(data));
  // Several calls are needed, as the first one returns null for any size. The largest size that
  // gets an index is 1048576 elements, tested below with one text among empty values.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.text_positions("a"), nullptr);

  std::vector<Value> at_limit(1048576);
  at_limit[7] = Value::text("A");
  Array b = *Array::create(1, 1048576, std::move(at_limit));
  b.text_positions("a");
  ASSERT_NE(b.text_positions("a"), nullptr);
  EXPECT_EQ(*b.text_positions("a"), Positions{7});
}

// 64 distinct keys of `key_size` bytes each, none a letter-case variant of another.
Array distinct_long_texts(std::size_t key_size) {
  std::vector<Value> data;
  for (int i = 0; i < 64; ++i) {
    // The suffixes run from 10 to 73, always two digits, so each key has exactly key_size bytes
    // and a different ending. A key_size below 2 would make the subtraction wrap.
    std::string suffix = std::to_string(10 + i);
    data.push_back(Value::text(std::string(key_size - suffix.size(), 'k') + suffix));
  }
  return *Array::create(8, 8, std::move(data));
}

TEST(TextIndex, TooManyKeyBytesGetNoIndex) {
  // 64 keys of 262,144 bytes make exactly 16 MiB: still indexed.
  Array at_limit = distinct_long_texts(262144);
  at_limit.text_positions("x");
  EXPECT_NE(at_limit.text_positions("x"), nullptr);
  // One byte more per key passes the budget.
  Array over = distinct_long_texts(262145);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(over.text_positions("x"), nullptr);
  // Repeated keys count once.
  std::vector<Value> repeated(64, Value::text(std::string(1 << 20, 'k')));
  // The 64 texts add up to 64 MiB, four times the budget, but they share one key of 1 MiB.
  Array same = *Array::create(8, 8, std::move(repeated));
  same.text_positions("x");
  EXPECT_NE(same.text_positions("x"), nullptr);
}

TEST(TextIndex, ConcurrentLookupsAgree) {
  // The array is const and shared by all threads, so a lookup changes internal state behind a
  // const call and must synchronise that itself.
  const Array a = text_array(5000);
  constexpr int kThreads = 8;
  constexpr int kLookups = 200;
  std::atomic<int> nothing{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop goes on changing t while earlier
    // threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLookups; ++i) {
        // Threads ask for different digits at the same moment. With t = 3 and i = 9 the digit is
        // 2, and the odd i makes the key "T2".
        std::size_t digit = static_cast<std::size_t>(t + i) % 10;
        std::string key = (i % 2 ? "T" : "t") + std::to_string(digit);
        const Positions* p = a.text_positions(key);
        if (!p) {
          ++nothing;
        } else if (*p != expected_positions(5000, digit)) {
          ++wrong;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  // Of the 1600 lookups exactly one may return null. A thread that arrives while the index is
  // still being built must get a complete list as well, not null.
  EXPECT_EQ(nothing.load(), 1);  // only the very first lookup scans
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace value_test
}  // namespace tabloom::core
