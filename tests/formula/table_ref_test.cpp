// The table reference reader: bracketed, this-row and plain forms, items,
// escapes and its messages.
#include "formula/internal/table_ref.h"

#include <gtest/gtest.h>

#include <string>

namespace tabloom::formula {
namespace table_ref_test {
namespace {

// Flattens a result into one line so that a table of strings can check it: the table, a colon, the
// items, then the columns in angle brackets. [#Headers],[Price]:[Tax] becomes Table1: #Headers
// <Price> <Tax>. The brackets make blanks in a column name visible.
std::string read(std::string_view table, std::string_view text) {
  auto r = parse_structured_ref(table, text);
  if (!r) return "error: " + r.error();
  std::string out = r->table + ":";
  for (auto item : r->items) out += " " + std::string(structured_item_text(item));
  // An absent column and an empty one differ. Empty text leaves first_column unset and gives
  // Table1:, while [] sets it to an empty name and gives Table1: <>.
  if (r->first_column) out += " <" + *r->first_column + ">";
  if (r->last_column) out += " <" + *r->last_column + ">";
  return out;
}

struct Case {
  const char* table;
  const char* text;
  const char* result;
};

// Items ignore case and outer blanks, but column names keep their blanks. #This  Row with two
// inner blanks is no item and falls back to a column name.
TEST(FormulaTableRef, Forms) {
  const Case cases[] = {
      {"Table1", "Price", "Table1: <Price>"},
      {"Table1", "[#Headers],[Price]:[Tax]", "Table1: #Headers <Price> <Tax>"},
      {"Table1", "[#Headers],[Price],[Tax]", "Table1: #Headers <Price> <Tax>"},
      {"Table1", "[#This Row],Price", "Table1: #This Row <Price>"},
      {"", "@Price", ": #This Row <Price>"},
      {"", "@[Unit Price]", ": #This Row <Unit Price>"},
      {"", "@", ": #This Row"},
      {"Table1", "#TOTALS", "Table1: #Totals"},
      {"Table1", " #totals ", "Table1: #Totals"},
      {"Table1", "#This  Row", "Table1: <#This  Row>"},
      {"Table1", "[#All],[#Totals]", "Table1: #All #Totals"},
      {"Table1", "[#Data],[#Data]", "Table1: #Data #Data"},
      {"Table1", " Price ", "Table1: < Price >"},
      {"Table1", "", "Table1:"},
      {"Table1", "Col'[1']", "Table1: <Col[1]>"},
      {"Table1", "[a'#b],[c''d]", "Table1: <a#b> <c'd>"},
      {"Table1", "[]", "Table1: <>"},
      {"Table1", "'@x", "Table1: <@x>"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.table, c.text), c.result) << c.text;
}

// The messages quote the text from where reading stopped, so [#Data],Price reports the comma as
// well. A bare column after an item is refused here, though the same form after #This Row is
// accepted in Forms.
TEST(FormulaTableRef, Failures) {
  const Case cases[] = {
      {"Table1", "[#Data],Price", "error: unexpected `,Price` in structured reference"},
      {"Table1", "[#This Row]Price", "error: unexpected `Price` in structured reference"},
      {"Table1", "[A],[B],[C]", "error: a structured reference names at most two columns"},
      {"Table1", "[A]x[B]", "error: unexpected `x` in structured reference"},
      {"Table1", "[Price", "error: unclosed `[` in structured reference"},
      {"Table1", "Col[1]", "error: unexpected `Col[1]` in structured reference"},
      {"Table1", "[A]]", "error: unexpected `]` in structured reference"},
      {"Table1", "[#This Row],Pr#ice", "error: unexpected `,Pr#ice` in structured reference"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.table, c.text), c.result) << c.text;
}

TEST(FormulaTableRef, Helpers) {
  EXPECT_EQ(structured_item_from_text("  #this row "), StructuredItem::ThisRow);
  EXPECT_EQ(structured_item_from_text("#Everything"), std::nullopt);
  // A quote keeps the character after it: the first pair yields one quote, the next quote yields
  // b, and the last quote has nothing after it and is dropped.
  EXPECT_EQ(unescape_column_name("a'''b'"), "a'b");
  EXPECT_TRUE(is_structured_special(U'#'));
  EXPECT_FALSE(is_structured_special(U'@'));
  auto column = read_column_name("x'[y");
  ASSERT_TRUE(column.ok());
  EXPECT_EQ(*column, "x[y");
}

}  // namespace
}  // namespace table_ref_test
}  // namespace tabloom::formula
