// Tables: data, header and filter ranges, column lookup, SUBTOTAL codes and
// totals formulas, and the JSON form of Table, TableColumn and XmlColumnPr
// with the reader's defaults and errors; and the round trip of a workbook
// rich in tables, filters, page setup, protection, cells and lines.
#include "model/table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/json.h"
#include "model/workbook.h"
#include "style_test_util.h"

namespace tabloom::model {
namespace table_test {
namespace {

using core::RangeRef;
using style_testing::read_ok;
using style_testing::text_error;
using style_testing::to_json;

// Leaves formula, unique_name and xml at their defaults, so the result can be compared with a
// column read from JSON that omits those keys.
TableColumn column(std::string name, TotalsFn totals = TotalsFn::None,
                   std::optional<std::string> label = std::nullopt) {
  TableColumn c;
  c.name = std::move(name);
  c.totals = totals;
  c.totals_label = std::move(label);
  return c;
}

// Stores the range exactly as given, without ordering its corners. RangesOfCornersStoredOutOfOrder
// depends on that.
Table table_over(RangeRef range, bool header, bool totals) {
  Table t;
  t.range = range;
  t.header_row = header;
  t.totals_row = totals;
  return t;
}

TEST(TableTest, Ranges) {
  using R = std::optional<RangeRef>;
  struct Case {
    RangeRef range;
    bool header;
    bool totals;
    R data;
    R header_range;
    R filter;
  };
  const RangeRef a1c3 = RangeRef::make(0, 0, 2, 2);
  // The header takes the first row and the totals row the last. Rows 10 to 20 with both give data
  // 11 to 19, header 10 and filter 10 to 19. Rows 0 to 1 with both leave no data and no filter,
  // while a table of a single header row still has a filter over that row. Without a header there
  // is no filter range at all.
  const Case cases[] = {
      {a1c3, true, true, RangeRef::make(1, 0, 1, 2), RangeRef::make(0, 0, 0, 2), RangeRef::make(0, 0, 1, 2)},
      {RangeRef::make(0, 0, 1, 2), true, true, std::nullopt, RangeRef::make(0, 0, 0, 2), std::nullopt},
      {RangeRef::make(0, 0, 0, 2), true, false, std::nullopt, RangeRef::make(0, 0, 0, 2),
       RangeRef::make(0, 0, 0, 2)},
      {a1c3, false, false, a1c3, std::nullopt, std::nullopt},
      {a1c3, false, true, RangeRef::make(0, 0, 1, 2), std::nullopt, std::nullopt},
      {RangeRef::make(0, 0, 0, 2), false, true, std::nullopt, std::nullopt, std::nullopt},
      {RangeRef::make(0, 0, 0, 0), true, true, std::nullopt, RangeRef::make(0, 0, 0, 0), std::nullopt},
      // On the sheet's last row.
      {RangeRef::make(1048575, 3, 1048575, 4), true, false, std::nullopt,
       RangeRef::make(1048575, 3, 1048575, 4), RangeRef::make(1048575, 3, 1048575, 4)},
      {RangeRef::make(10, 1, 20, 1), true, true, RangeRef::make(11, 1, 19, 1), RangeRef::make(10, 1, 10, 1),
       RangeRef::make(10, 1, 19, 1)},
  };
  for (const Case& c : cases) {
    const Table t = table_over(c.range, c.header, c.totals);
    SCOPED_TRACE(to_json(c.range) + (c.header ? " header" : "") + (c.totals ? " totals" : ""));
    EXPECT_EQ(t.data_range(), c.data);
    EXPECT_EQ(t.header_range(), c.header_range);
    EXPECT_EQ(t.filter_range(), c.filter);
  }
}

TEST(TableTest, RangesOfCornersStoredOutOfOrder) {
  // Brace initialisation keeps the corners as written, from row 5, column 4 back to row 1, column
  // 0. The methods must order them first: rows 1 to 5 and columns 0 to 4, with header 1, data 2 to
  // 4 and filter 1 to 4.
  Table t = table_over(RangeRef{core::CellRef{5, 4}, core::CellRef{1, 0}}, true, true);
  EXPECT_EQ(t.data_range(), RangeRef::make(2, 0, 4, 4));
  EXPECT_EQ(t.header_range(), RangeRef::make(1, 0, 1, 4));
  EXPECT_EQ(t.filter_range(), RangeRef::make(1, 0, 4, 4));
  // A header row at the very last row index cannot wrap around.
  Table edge = table_over(RangeRef{core::CellRef{UINT32_MAX, 0}, core::CellRef{UINT32_MAX, 0}}, true, false);
  // Adding one to UINT32_MAX in 32 bits gives 0, which would pass a "start <= end" check and turn
  // into a data range from row 0 down.
  EXPECT_EQ(edge.data_range(), std::nullopt);
}

TEST(TableTest, ColumnIndexIgnoresAsciiCaseOnly) {
  Table t;
  // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
  // and the "e" would become part of it.
  for (const char* name : {"Sales", "sales",
                           "Stra\xC3\x9F"
                           "e",
                           "\xC3\x84pfel", " Pad"})
    t.columns.push_back(column(name));
  EXPECT_EQ(t.column_index("SALES"), 0u);  // the first of two equal names
  EXPECT_EQ(t.column_index("sales"), 0u);
  // The two bytes of the non-ASCII letter must match as they are, while the ASCII letters around
  // them are folded.
  EXPECT_EQ(t.column_index("STRA\xC3\x9F"
                           "E"),
            2u);
  EXPECT_EQ(t.column_index("\xC3\xA4pfel"), std::nullopt);  // non-ASCII letters keep their case
  EXPECT_EQ(t.column_index("Pad"), std::nullopt);           // nothing is trimmed
  EXPECT_EQ(t.column_index(""), std::nullopt);
}

TEST(TableTest, SubtotalCodes) {
  // SUBTOTAL codes above 100 also leave out rows hidden by hand. None and Custom have no code, so
  // totals_formula gives nothing for them either.
  const std::pair<TotalsFn, std::optional<std::uint32_t>> cases[] = {
      {TotalsFn::None, std::nullopt}, {TotalsFn::Average, 101},
      {TotalsFn::Count, 103},         {TotalsFn::CountNums, 102},
      {TotalsFn::Max, 104},           {TotalsFn::Min, 105},
      {TotalsFn::Sum, 109},           {TotalsFn::StdDev, 107},
      {TotalsFn::Var, 110},           {TotalsFn::Custom, std::nullopt}};
  for (const auto& [fn, code] : cases) EXPECT_EQ(subtotal_code(fn), code) << variant_name(fn);
}

TEST(TableTest, TotalsFormulaEscapesColumnNames) {
  Table t;
  t.name = "Sales";
  // Inside a column reference, an apostrophe goes before each [, ], # and apostrophe of the name,
  // so Q[1] becomes Q'[1']. A leading space calls for a second pair of brackets, but a space in
  // the middle does not.
  const std::pair<const char*, const char*> names[] = {
      {"Amount", "=SUBTOTAL(109,Sales[Amount])"},  {"Q[1]", "=SUBTOTAL(109,Sales[Q'[1']])"},
      {"#Items", "=SUBTOTAL(109,Sales['#Items])"}, {"it's", "=SUBTOTAL(109,Sales[it''s])"},
      {" Net", "=SUBTOTAL(109,Sales[[ Net]])"},    {"Gross Total", "=SUBTOTAL(109,Sales[Gross Total])"},
  };
  for (const auto& [name, _] : names) t.columns.push_back(column(name, TotalsFn::Sum));
  // The six names are the first columns added, so the index into names is also the column index.
  // The columns added below take 6, 7 and 8.
  for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(t.totals_formula(i), names[i].second);
  t.columns.push_back(column("Count", TotalsFn::Count));
  t.columns.push_back(column("Label", TotalsFn::None, "Total"));
  t.columns.push_back(column("Own", TotalsFn::Custom, "SUM(Sales[Amount])/2"));
  EXPECT_EQ(t.totals_formula(6), "=SUBTOTAL(103,Sales[Count])");
  // A label alone makes no formula. The Custom column gives none either, although its totals_label
  // holds formula text.
  EXPECT_EQ(t.totals_formula(7), std::nullopt);
  EXPECT_EQ(t.totals_formula(8), std::nullopt);
  EXPECT_EQ(t.totals_formula(99), std::nullopt);  // past the columns
}

// Shared by the JSON test, which spells out its text in full, and by build_features_workbook,
// which changes the range and filter and adds a column. A change here alters both the expected
// text and the fixture.
Table full_table() {
  Table t;
  t.id = 7;
  t.name = "Sales";
  t.range = RangeRef::make(1, 1, 5, 3);
  t.totals_row = true;
  // These lists follow the member order of TableColumn: name, totals, totals_label, formula,
  // unique_name, xml and one more member left empty. The three columns match the width of the
  // range, columns 1 to 3.
  t.columns = {{"Region", TotalsFn::None, "Total", std::nullopt, std::nullopt, std::nullopt, {}},
               {"Amount", TotalsFn::Sum, std::nullopt, "[@Price]*2", "amount_u",
                XmlColumnPr{3, "/root/row/@amount", "double", true}, {}},
               {"Note", TotalsFn::Custom, "COUNTA(Sales[Note])", std::nullopt, std::nullopt, std::nullopt, {}}};
  t.style = "TableStyleLight9";
  t.banded_rows = true;
  t.last_col = true;
  t.filter = {{1, Top10Filter{false, true, 10}}};
  t.table_type = "xml";
  t.connection_id = 4;
  return t;
}

TEST(TableJsonTest, WritesEveryKeyAndReadsBack) {
  Table t = full_table();
  const std::string text = to_json(t);
  // Keys are expected in this exact order, with unset optional values written as null. The Note
  // line uses the delimiter j because its text contains a parenthesis followed by a quote, which
  // would end a plain raw string.
  EXPECT_EQ(
      text,
      R"({"id":7,"name":"Sales","range":{"start":{"row":1,"col":1},"end":{"row":5,"col":3}},)"
      R"("header_row":true,"totals_row":true,"columns":[)"
      R"({"name":"Region","totals":"None","totals_label":"Total","formula":null,"unique_name":null,"xml":null},)"
      R"({"name":"Amount","totals":"Sum","totals_label":null,"formula":"[@Price]*2","unique_name":"amount_u",)"
      R"("xml":{"map_id":3,"xpath":"/root/row/@amount","data_type":"double","denormalized":true}},)"
      R"j({"name":"Note","totals":"Custom","totals_label":"COUNTA(Sales[Note])","formula":null,)j"
      R"("unique_name":null,"xml":null}],"style":"TableStyleLight9","banded_rows":true,"banded_cols":false,)"
      R"("first_col":false,"last_col":true,"filter_button":true,)"
      R"("filter":[[1,{"Top10":{"bottom":false,"percent":true,"count":10}}]],"table_type":"xml",)"
      R"("connection_id":4})");
  EXPECT_EQ(read_ok<Table>(text, Table::read_json), t);

  Table plain = table_over(RangeRef::make(0, 0, 3, 0), true, false);
  plain.columns = {column("A")};
  const std::string plain_text = to_json(plain);
  // An empty filter is written as [] and not as null, since the reader refuses null for that key.
  EXPECT_NE(plain_text.find(R"("filter":[],"table_type":null,"connection_id":null})"), std::string::npos);
  EXPECT_EQ(read_ok<Table>(plain_text, Table::read_json), plain);

  const core::json::JsonValue v = t.to_json_value();
  ASSERT_TRUE(v.is_object());
  std::vector<std::string> keys;
  for (const auto& m : v.members()) keys.push_back(m.first);
  // The members of the tree value come sorted by key, unlike the written text, which starts with
  // id and name. The 15 keys are the twelve required ones plus filter, table_type and
  // connection_id.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.size(), 15u);
}

// The twelve required keys of a table over A1:B3 with one column.
const char* kRequired =
    R"("id": 1, "name": "T", "range": {"start": {"row": 0, "col": 0}, "end": {"row": 2, "col": 1}},)"
    R"( "header_row": true, "totals_row": false, "columns": [{"name": "A", "totals": "None"}],)"
    R"( "style": "", "banded_rows": false, "banded_cols": false, "first_col": false, "last_col": false,)"
    R"( "filter_button": true)";
// The same values in positional form, where the range and the column are arrays too. Like
// kRequired it has no outer brackets, so that a test can append further elements before closing
// it.
const char* kRequiredArray =
    R"(1, "T", [[0, 0], [2, 1]], true, false, [["A", "None", null, null]], "", false, false, false, false, true)";

TEST(TableJsonTest, MissingKeysTakeDefaults) {
  Table t = read_ok<Table>(std::string("{") + kRequired + "}", Table::read_json);
  EXPECT_TRUE(t.filter.empty());
  EXPECT_EQ(t.table_type, std::nullopt);
  EXPECT_EQ(t.connection_id, std::nullopt);
  ASSERT_EQ(t.columns.size(), 1u);
  EXPECT_EQ(t.columns[0], column("A"));
  // The array may stop after its twelfth element, and the last three then take the same defaults
  // as missing keys.
  EXPECT_EQ(read_ok<Table>(std::string("[") + kRequiredArray + "]", Table::read_json), t);
  // For these two keys null means the same as leaving them out, and the unknown key "x" is skipped
  // with its nested value.
  Table nulls = read_ok<Table>(
      std::string("{") + kRequired + R"(, "table_type": null, "connection_id": null, "x": {"y": [[]]}})",
      Table::read_json);
  EXPECT_EQ(nulls, t);
}

TEST(TableJsonTest, ReaderErrors) {
  const std::string req = kRequired;
  // Appends to the required keys, so a case fails because of its own addition and not because of
  // something missing.
  auto obj = [&](const std::string& extra) { return "{" + req + extra + "}"; };
  // The filter key may be left out but not set to null. Of the two long arrays, the one with 16
  // elements has one too many and ends in "trailing characters", while the one with 11 falls short
  // of the twelve required and reports its length.
  const std::pair<std::string, const char*> cases[] = {
      {R"({"id": 1})", "missing field `name`"},
      {obj(R"(, "id": 2)"), "duplicate field `id`"},
      {obj(R"(, "filter": null)"), "invalid type: null, expected a sequence"},
      {obj(R"(, "filter": [{"0": {"AboveAverage": true}}])"),
       "invalid type: map, expected a tuple of size 2"},
      {obj(R"(, "filter": [[0, {"AboveAverage": true}, 3]])"), "trailing characters"},
      {obj(R"(, "filter": [[0, "AboveAverage"]])"), "invalid type: unit variant, expected newtype variant"},
      {obj(R"(, "connection_id": -1)"), "invalid value: integer `-1`, expected u32"},
      {obj(R"(, "connection_id": 4294967296)"), "invalid value: integer `4294967296`, expected u32"},
      {obj(R"(, "connection_id": 2.0)"), "invalid type: floating point `2.0`, expected u32"},
      {obj(R"(, "table_type": 1)"), "invalid type: integer `1`, expected a string"},
      {std::string("[") + kRequiredArray + ", [], null, null, 0]", "trailing characters"},
      {R"([1, "T", [[0, 0], [2, 1]], true, false, [], "", false, false, false, false])",
       "invalid length 11, expected struct Table with 15 elements"},
      {R"([])", "invalid length 0, expected struct Table with 15 elements"},
      {R"("Sales")", "invalid type: string \"Sales\", expected struct Table"},
  };
  for (const auto& [text, message] : cases) {
    // text_error reads through the text source alone and cuts off the position, so the messages
    // here carry no line number.
    EXPECT_EQ(text_error<Table>(text, Table::read_json), message) << text;
  }
  // With both "name" and "style" removed the first in field order is named.
  std::string no_name_style = "{" + req + "}";
  // Each fragment includes its own comma, so the text stays valid JSON after the removal and the
  // missing field is the only error.
  for (const char* key : {R"("name": "T", )", R"( "style": "",)"}) {
    no_name_style.erase(no_name_style.find(key), std::string(key).size());
  }
  EXPECT_EQ(text_error<Table>(no_name_style, Table::read_json), "missing field `name`");
  std::string no_style = "{" + req + "}";
  no_style.erase(no_style.find(R"( "style": "",)"), std::string(R"( "style": "",)").size());
  EXPECT_EQ(text_error<Table>(no_style, Table::read_json), "missing field `style`");
  // Every required key is refused as null.
  for (const char* key : {R"("id": 1)", R"("name": "T")", R"("header_row": true)", R"("style": "")",
                          R"("filter_button": true)"}) {
    std::string text = "{" + req + "}";
    const std::string k(key);
    // Keeps the key and swaps its value: "id": 1 is cut at the colon and becomes "id": null.
    text.replace(text.find(k), k.size(), k.substr(0, k.find(':')) + ": null");
    // The first 19 characters are "invalid type: null,"; the rest names the expected type, which
    // differs from key to key.
    EXPECT_EQ(text_error<Table>(text, Table::read_json).substr(0, 19), "invalid type: null,") << key;
  }
}

TEST(TableColumnJsonTest, ReadsAndRefuses) {
  using C = TableColumn;
  EXPECT_EQ(read_ok<C>(R"({"name": "A", "totals": "Sum"})", C::read_json), column("A", TotalsFn::Sum));
  // A variant without data may also be written as an object with a null value, and must read the
  // same as the plain string.
  EXPECT_EQ(read_ok<C>(R"({"name": "A", "totals": {"Sum": null}})", C::read_json),
            column("A", TotalsFn::Sum));
  // In array form the first four elements are required, even though the label and formula may be
  // left out as keys. Only unique_name and xml may be missing at the end; three elements are
  // refused below.
  EXPECT_EQ(read_ok<C>(R"(["A", "None", null, null])", C::read_json), column("A"));
  EXPECT_EQ(read_ok<C>(R"(["A", "Custom", "1+1", "B*2", "u"])", C::read_json),
            (C{"A", TotalsFn::Custom, "1+1", "B*2", "u", std::nullopt, {}}));
  EXPECT_EQ(read_ok<C>(R"({"name": "A", "totals": "None", "xml": [1, "/a", "string", false]})", C::read_json),
            (C{"A", TotalsFn::None, std::nullopt, std::nullopt, std::nullopt,
               XmlColumnPr{1, "/a", "string", false}, {}}));
  // Keys and variant names are case-sensitive: "Name" counts as an unknown key, so name is
  // reported missing, and "sum" is not a variant. The first case supplies the optional keys as
  // well, to show that none of them makes up for totals.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"name": "A", "totals_label": "x", "formula": null, "unique_name": null, "xml": null})",
       "missing field `totals`"},
      {R"({"Name": "A", "totals": "None"})", "missing field `name`"},
      {R"(["A", "None", null])", "invalid length 3, expected struct TableColumn with 6 elements"},
      {R"({"name": "A", "totals": "sum"})",
       "unknown variant `sum`, expected one of `None`, `Average`, `Count`, `CountNums`, `Max`, `Min`, `Sum`, "
       "`StdDev`, `Var`, `Custom`"},
      {R"({"name": "A", "totals": {"Sum": 1}})", "invalid type: integer `1`, expected unit"},
      {R"({"name": "A", "totals": "None", "xml": {"map_id": 1, "xpath": "/a", "data_type": "string"}})",
       "missing field `denormalized`"},
      {R"({"name": "A", "totals": "None", "xml": [1, "/a", "string"]})",
       "invalid length 3, expected struct XmlColumnPr with 4 elements"},
      {R"({"name": "A", "totals": "None", "xml": "x"})",
       "invalid type: string \"x\", expected struct XmlColumnPr"},
      {R"({"name": null, "totals": "None"})", "invalid type: null, expected a string"},
      {R"(true)", "invalid type: boolean `true`, expected struct TableColumn"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(text_error<C>(text, C::read_json), message) << text;
  }
}

CellPicture picture_for_fixture() {
  CellPicture pic;
  pic.data = make_shared_bytes({0x89, 0x50, 0x4E, 0x47, 0x0D});
  pic.mime = "image/png";
  pic.alt = "logo";
  return pic;
}

// ---- a workbook rich in this family's records, against its fixture ----

Workbook build_features_workbook() {
  // The fixture test builds this workbook twice and compares the results, so everything here must
  // be fixed: no clock, no random values, no dependence on the environment.
  Workbook wb = Workbook::without_sheets();
  Sheet s = Sheet::new_named("Sales");
  const char* headers[] = {"Region", "Amount", "Q[1]", "When"};
  for (std::uint32_t c = 0; c < 4; ++c) s.set_cell(0, c, Cell::from_value(core::Value::text(headers[c])));
  // Data rows 1 to 4 alternate East and West, and the amounts are 1.25, 2.5, 3.75 and 5.
  for (std::uint32_t r = 1; r <= 4; ++r) {
    s.set_cell(r, 0, Cell::from_value(core::Value::text(r % 2 ? "East" : "West")));
    Cell amount = Cell::from_value(core::Value::number(r * 1.25));
    // Refers to the money style interned at the end of this function: the first new style gets id
    // 1 in a table that holds just the default.
    amount.style = 1;
    s.set_cell(r, 1, amount);
    s.set_cell(r, 2, Cell::with_formula(SavedFormula::from_text("=[@Amount]*2")));
    s.set_cell(r, 3, Cell::from_value(core::Value::number(45366.75 + r)));
  }
  Cell total = Cell::with_formula(SavedFormula::from_text("=SUBTOTAL(109,Sales[Amount])"));
  // The result is stored by hand beside the formula and is the true sum of the amounts: 1.25 + 2.5
  // + 3.75 + 5 = 12.5. Keep it in step with the loop above.
  total.value = core::Value::number(12.5);
  s.set_cell(5, 1, total);
  // The range starts at the cell that holds the formula, row 7, column 0, and spans four rows, as
  // many as the source A2:A5.
  SavedFormula sorted("SORT(A2:A5)", {}, core::RangeRef::make(7, 0, 10, 0), true);
  sorted = sorted.with_file_functions(FileFunctions{{"SORT", {FileFunctionPrefix::Xlfn}}});
  s.set_cell(7, 0, Cell::with_formula(std::move(sorted).with_parsed_tree()));
  s.set_cell_picture(12, 0, picture_for_fixture());
  s.cols[0].size = 96.5f;
  s.cols[0].custom = true;
  s.cols[2].style = 1;
  s.rows[3].hidden = true;
  s.rows[3].outline = 1;
  s.rows[3].outline_hidden = true;
  s.rows[4].collapsed = true;

  Table sales = full_table();
  // Row 0 holds the headers and row 5 the total set above. The range is four columns wide, so a
  // fourth column joins the three from full_table.
  sales.range = core::RangeRef::make(0, 0, 5, 3);
  sales.columns.push_back(column("When"));
  sales.filter = {
      {0, ValuesFilter{{"East"}, true, {DateGroupItem{DateGrouping::Month, 2024, 3, 0, 0, 0, 0}}}},
      {1, CustomFilter{{">=", "2"}, FilterCondition{"<", "5"}, true}}};
  s.tables.push_back(sales);
  // No header and no totals row, the opposite of the first table. Its id does not follow on from
  // 7, so ids cannot be mistaken for positions in the list.
  Table plain = table_over(core::RangeRef::make(20, 5, 30, 6), false, false);
  plain.id = 9;
  plain.name = "Plain";
  plain.columns = {column("Column1"), column("Column2")};
  plain.style = "TableStyleMedium2";
  s.tables.push_back(plain);

  // One entry for each filter kind used in these tests, including an icon filter without an icon
  // number and a values filter with nothing in it. The quote inside a"b checks that strings are
  // escaped.
  s.autofilter = AutoFilter{core::RangeRef::make(40, 0, 60, 8),
                            {{0, Top10Filter{true, true, 25}},
                             {1, AboveAverageFilter{false}},
                             {2, FillColorFilter{Color::theme(5, 400)}},
                             {3, FontColorFilter{Color::from_rgb_value(0x00FF00)}},
                             {4, IconFilter{"3Arrows", 1}},
                             {5, IconFilter{"5Quarters", std::nullopt}},
                             {6, CustomFilter{{"contains", "a\"b"}, std::nullopt, false}},
                             {7, ValuesFilter{}}}};
  SheetProtection protection;
  protection.password = PasswordHash(IteratedPasswordHash{"SHA-512", "aGFzaA==", "c2FsdA==", 100000});
  // This number is above 2^53, so it would lose digits if it passed through a double on the way
  // out or in.
  protection.password_hash = 1234567890123456789ull;
  protection.format_cells = true;
  protection.autofilter = true;
  s.protection = protection;
  EditRange inputs;
  inputs.title = "Inputs";
  inputs.ranges = {core::RangeRef::make(1, 1, 4, 1), core::RangeRef::make(70, 0, 70, 3)};
  inputs.password = PasswordHash(LegacyPasswordHash{0xCE4B});
  inputs.security_descriptor = "O:WDG:WDD:(A;;CC;;;WD)";
  // Has only a title, so the fixture also records what an edit range looks like when its other
  // members keep their defaults.
  EditRange open;
  open.title = "Open";
  s.edit_ranges = {inputs, open};
  PrintSettings& p = s.print;
  p.orientation = Orientation::Landscape;
  p.paper = "A4";
  // 0.2f has no exact binary form, so the written decimal must read back to the very same float
  // for the comparison to hold.
  p.margins = {0.25f, 0.25f, 0.5f, 0.5f, 0.2f, 0.2f};
  p.print_area = core::RangeRef::make(0, 0, 60, 8);
  p.title_rows = std::pair<std::uint32_t, std::uint32_t>{0, 0};
  p.fit_to = std::pair<std::uint16_t, std::uint16_t>{1, 0};
  p.scale = 90;
  p.header = "&CSales &D";
  p.footer = "&RPage &P";
  p.row_breaks = {30};
  p.different_first = true;
  p.first_header = "&LFirst";
  p.page_order = PageOrder::OverThenDown;
  // p refers to the print settings inside s, so all changes through it must come before this move.
  wb.push_sheet(std::move(s));

  Sheet second = Sheet::new_named("Notes");
  second.set_cell(0, 0, Cell::from_value(core::Value::boolean(true)));
  // A protection record left at its defaults, next to the filled-in one on the first sheet.
  second.protection = SheetProtection{};
  wb.push_sheet(std::move(second));

  Style money;
  money.num_fmt = NumFmt("#,##0.00");
  wb.styles.intern(money);
  return wb;
}

std::string fixture_path() { return std::string(YXO_FIXTURES_DIR) + "/model/features_tables.json"; }

// Binary mode keeps line ends as they are, which the byte comparison needs. A file that cannot be
// opened gives an empty string, and the caller's check for an empty fixture catches that.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(FeaturesTablesFixtureTest, RoundTripsByteForByteInBothLayouts) {
  const std::string built = build_features_workbook().to_json_bytes();
  // With the variable set, the fixture is rewritten before it is read, so the comparison with the
  // built text then passes by construction. The temporary stream is closed at the end of the
  // statement, so the file is complete when read_file opens it.
  if (std::getenv("YXO_UPDATE_FIXTURES") != nullptr) std::ofstream(fixture_path(), std::ios::binary) << built;
  const std::string fixture = read_file(fixture_path());
  ASSERT_FALSE(fixture.empty()) << fixture_path();
  EXPECT_EQ(built, fixture);

  auto read = Workbook::from_json_bytes(fixture);
  ASSERT_TRUE(read.ok()) << read.error();
  // Equal bytes alone would not reveal a member that the writer leaves out; comparing the read
  // workbook with a newly built one does.
  EXPECT_TRUE(*read == build_features_workbook());
  EXPECT_EQ(read->to_json_bytes(), fixture);

  core::json::Writer compact(core::json::Layout::Compact);
  read->write_json(compact);
  // The compact text must carry the same data as the fixture: reading it and writing it again
  // gives the same compact text, and to_json_bytes gives the fixture's bytes once more.
  auto again = Workbook::from_json_bytes(compact.str());
  ASSERT_TRUE(again.ok()) << again.error();
  core::json::Writer compact_again(core::json::Layout::Compact);
  again->write_json(compact_again);
  EXPECT_EQ(compact_again.str(), compact.str());
  EXPECT_EQ(again->to_json_bytes(), fixture);
}

}  // namespace
}  // namespace table_test
}  // namespace tabloom::model
