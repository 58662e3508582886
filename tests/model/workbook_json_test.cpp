// JSON form of the workbook and the worksheet: key order and omissions,
// defaults of missing keys, the array forms, the reading errors, the checks
// of the file-open path, and a byte-for-byte round trip of a fixture.
#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <sstream>

#include "core/json.h"
#include "model/workbook.h"

namespace tabloom::model {
namespace workbook_json_test {
namespace {

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;

// ---- helpers ----

JsonValue parse(std::string_view text) {
  // A failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
  // value. The test then goes on with a null JsonValue.
  auto v = core::json::parse(text);
  EXPECT_TRUE(v.ok()) << v.error();
  return v.ok() ? std::move(v).value() : JsonValue();
}

std::string compact(const JsonValue& v) { return core::json::to_string(v); }

// Goes through the text and back, so the result shows what write_json really wrote, with the
// members in written order. It fits records that have a write_json taking a Writer.
template <class T>
JsonValue json_of(const T& record) {
  core::json::Writer w;
  record.write_json(w);
  return parse(w.str());
}

// Changes the object in place; a key that is not there leaves it as it is.
void remove_key(JsonValue& obj, std::string_view key) {
  std::erase_if(obj.members(), [&](const JsonValue::Member& m) { return m.first == key; });
}

std::vector<std::string> keys_of(const JsonValue& obj) {
  std::vector<std::string> out;
  for (const auto& m : obj.members()) out.push_back(m.first);
  return out;
}

// The members of an object as an array of their values, cut to `count`.
JsonValue as_array(const JsonValue& obj, std::size_t count) {
  // Stops at the shorter of `count` and the number of members. The positions are right for the
  // array form because the members keep the order in which they were written.
  JsonValue arr = JsonValue::array();
  for (std::size_t i = 0; i < count && i < obj.members().size(); ++i) arr.push_back(obj.members()[i].second);
  return arr;
}

// Reads the bare record, without the checks and repairs that Workbook::from_json_bytes adds. Tests
// that need a workbook with no sheets or with an active sheet past the end depend on this
// difference.
core::Result<Workbook> read_workbook(std::string_view text) {
  return core::json::read_document(text, [](core::json::Source& s) { return Workbook::read_json(s); });
}

core::Result<Sheet> read_sheet(std::string_view text) {
  return core::json::read_document(text, [](core::json::Source& s) { return Sheet::read_json(s); });
}

template <class T>
std::string error_of(const core::Result<T>& r) {
  // A successful read gives a text that matches none of the expected messages, so a case that
  // should have failed stands out.
  return r.ok() ? std::string("no error") : r.error();
}

// The message without its " at line L column C" suffix.
template <class T>
std::string message_of(const core::Result<T>& r) {
  std::string e = error_of(r);
  // Searches from the end, so the cut falls at the position suffix even if the same words occur
  // earlier in the message.
  auto at = e.rfind(" at line ");
  return at == std::string::npos ? e : e.substr(0, at);
}

JsonValue default_workbook_json() { return parse(Workbook().to_json_bytes()); }
JsonValue default_sheet_json() { return json_of(Sheet::new_named("S")); }

// A workbook with several sheets, formulas, names, row and column records,
// settings and every optional workbook key.
Workbook build_sample() {
  // The fixture test compares this workbook with the stored file byte for byte, so a change to a
  // value here needs the same change in the fixture. Starting without sheets makes Data sheet 0,
  // Calc sheet 1 and Hidden sheet 2.
  Workbook wb = Workbook::without_sheets();

  Sheet data = Sheet::new_named("Data");
  data.set_cell(0, 0, Cell::from_value(Value::text("Item")));
  data.set_cell(0, 1, Cell::from_value(Value::text("Amount")));
  for (std::uint32_t r = 1; r <= 4; ++r) {
    data.set_cell(r, 0, Cell::from_value(Value::text("Item " + std::to_string(r))));
    Cell amount = Cell::from_value(Value::number(r * 12.5));
    amount.style = 1;
    data.set_cell(r, 1, amount);
  }
  Cell total = Cell::with_formula(SavedFormula::from_text("=SUM(B2:B5)*Rate"));
  // The saved result is a field of its own beside the formula, and is set by hand here.
  total.value = Value::number(12.5);
  data.set_cell(5, 1, total);
  // Rows 70 and 130 lie far below the block of data, so the sheet is written with wide gaps
  // between its cells.
  data.set_cell(70, 3, Cell::from_value(Value::boolean(true)));
  data.set_cell(130, 2, Cell::from_value(Value::error(core::CellError::Div0)));
  data.cols[0].size = 120.5f;
  data.cols[0].custom = true;
  data.cols[3].hidden = true;
  data.rows[0].style = 1;
  data.rows[2].outline = 1;
  data.rows[2].collapsed = true;
  data.rows[7].size = 33.25f;
  data.merges = {RangeRef::make(8, 0, 9, 1)};
  data.freeze = std::pair<std::uint32_t, std::uint32_t>{1, 0};
  data.tab_color = Color::rgb(0x12, 0x34, 0x56);
  data.zoom = 85;
  // A default sheet leaves out zoom_normal, code_name, view_ranges, view_top_left_frozen and
  // cell_pictures. This sheet fills them, which the count of 41 keys in DefaultSheetHas36Keys
  // relies on.
  data.zoom_normal = 85;
  data.code_name = "DataSheet";
  data.view_active = CellRef{5, 1};
  data.view_ranges = {RangeRef::make(5, 1, 5, 1), RangeRef::make(1, 0, 4, 0)};
  data.view_top_left_frozen = CellRef{1, 0};
  CellPicture pic;
  pic.data = make_shared_bytes({0x89, 0x50, 0x4E, 0x47});
  pic.mime = "image/png";
  pic.alt = "logo";
  data.set_cell_picture(10, 0, pic);
  // `data` is moved from here, so further changes to the first sheet belong above this line.
  wb.push_sheet(std::move(data));

  // The name has letters outside ASCII, so the comparison of bytes covers their encoding too.
  Sheet calc = Sheet::new_named("Calc \u00e9t\u00e9");
  // The formula calls Double, a name that is added to the workbook further down as a LAMBDA.
  Cell array = Cell::with_formula(SavedFormula::from_text("=Double(Data!B2)"));
  calc.set_cell(0, 0, array);
  SavedFormula legacy = SavedFormula::from_text("={1,2}*2");
  // with_array returns the changed formula, so the result has to be assigned. The range is A2:B2,
  // two cells for the two values of {1,2}*2, while the formula itself is put in the first cell.
  legacy = legacy.with_array(RangeRef::make(1, 0, 1, 1));
  calc.set_cell(1, 0, Cell::with_formula(legacy));
  // The formula text is cut off after the bracket. It has to come through writing and reading like
  // a complete one.
  calc.set_cell(2, 0, Cell::with_formula(SavedFormula::from_text("=SUM(")));
  calc.default_col_width = 70.0f;
  calc.default_row_height = 18.75f;
  calc.show_gridlines = false;
  calc.right_to_left = true;
  calc.view = SheetViewMode::PageBreakPreview;
  wb.push_sheet(std::move(calc));

  Sheet hidden = Sheet::new_named("Hidden");
  hidden.visibility = Visibility::VeryHidden;
  hidden.summary_below = false;
  wb.push_sheet(std::move(hidden));

  DefinedName rate;
  rate.name = "Rate";
  rate.formula = "=0.075";
  rate.comment = "tax rate";
  wb.names.push_back(rate);
  // A second name with the same text as the first, told apart by its scope alone; a reader that
  // lost the scope would give two equal names.
  DefinedName local;
  local.name = "Rate";
  local.scope = 1;
  local.formula = "=Data!$B$2";
  wb.names.push_back(local);
  DefinedName dbl;
  dbl.name = "Double";
  dbl.formula = "=LAMBDA(x,x*2)";
  wb.names.push_back(dbl);
  ExternalFormulaResult ext;
  ext.call = "WEBDATA(\"q\")";
  ext.value = Value::text("cached");
  ext.provider = "web";
  // Storing can fail, and the check here keeps a failure from surfacing later as a puzzling
  // difference from the fixture.
  EXPECT_TRUE(wb.store_external_result(ext).ok());

  Style bold_money;
  bold_money.font.bold = true;
  bold_money.num_fmt = NumFmt("#,##0.00");
  wb.styles.intern(bold_money);
  wb.date_system = core::DateSystem::D1904;
  // These settings differ from the defaults, which are Automatic, false, 100 and 0.001, so a
  // setting that is not written or not read shows up as a difference.
  wb.calc.mode = CalcMode::AutomaticExceptTables;
  wb.calc.iterative = true;
  wb.calc.max_iterations = 250;
  wb.calc.max_change = 1e-7;
  wb.active_sheet = 1;
  wb.show_horizontal_scroll = false;
  wb.props.title = "Quarterly \"report\"";
  wb.props.author = "A. Writer";
  wb.props.created = "2024-03-01T10:00:00Z";
  wb.protected_structure = true;
  // structure_password and csv_delimiter are the two keys that a default workbook leaves out.
  // Setting both here brings the written keys from 16 to 18.
  wb.structure_password = PasswordHash(LegacyPasswordHash{0xCE4B});
  // The second list is empty and has to come back as an empty list, not disappear.
  wb.custom_lists = {{"North", "South", "East", "West"}, {}};
  wb.cell_styles.emplace_back("Money", bold_money);
  wb.vba_project = make_shared_bytes({0xD0, 0xCF, 0x11, 0xE0});
  wb.csv_delimiter = ';';
  return wb;
}

std::string fixture_path() { return std::string(YXO_FIXTURES_DIR) + "/model/workbook_roundtrip.json"; }

// Binary mode keeps line ends as they are in the file, which a comparison of bytes needs. A file
// that cannot be opened gives an empty string, so callers check for that first.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ---- round trip ----

TEST(WorkbookJsonTest, FixtureRoundTripsByteForByte) {
  const std::string fixture = read_file(fixture_path());
  ASSERT_FALSE(fixture.empty()) << fixture_path();
  // The writer is compared with the fixture before anything is read. A failure here points to the
  // writer or the sample, and one further down to the reader.
  EXPECT_EQ(build_sample().to_json_bytes(), fixture);

  auto read = Workbook::from_json_bytes(fixture);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->to_json_bytes(), fixture);
  EXPECT_TRUE(*read == build_sample());
  EXPECT_EQ(read->sheet_count(), 3u);
  // The sample was built from a text with a leading equals sign; text() gives the formula without
  // it.
  EXPECT_EQ(read->sheet(0)->cell(5, 1)->formula()->text(), "SUM(B2:B5)*Rate");
  // After opening, the formula already has its parsed expression, not just its text.
  EXPECT_NE(read->sheet(0)->cell(5, 1)->formula()->cached_expr(), nullptr);
  EXPECT_TRUE(read->styles.index_empty());  // rebuilt by the file-open path
  // The result was stored with a call, a value and a provider but no sheet or cell, and a lookup
  // from Data!A1 finds it by the call.
  EXPECT_TRUE(read->external_result("WEBDATA(\"q\")", "Data", "A1").has_value());
}

TEST(WorkbookJsonTest, PrettyLayout) {
  std::string text = Workbook().to_json_bytes();
  // The first 16 characters cover the opening brace, the indent of two spaces and the start of the
  // sheet list. Empty lists and objects stay on one line, and the text ends at the brace without a
  // line break.
  EXPECT_EQ(text.substr(0, 16), "{\n  \"sheets\": [\n");
  EXPECT_NE(text.find("\"names\": [],\n"), std::string::npos);
  EXPECT_NE(text.find("\"comments\": {},\n"), std::string::npos);
  EXPECT_EQ(text.back(), '}');
}

// ---- workbook keys ----

TEST(WorkbookJsonTest, KeysWrittenAndLeftOut) {
  JsonValue plain = default_workbook_json();
  EXPECT_EQ(keys_of(plain),
            (std::vector<std::string>{"sheets", "names", "styles", "theme", "date_system", "calc",
                                      "active_sheet", "show_sheet_tabs", "show_horizontal_scroll",
                                      "show_vertical_scroll", "props", "protected_structure", "custom_lists",
                                      "cell_styles", "ink_textures", "vba_project"}));
  // An absent VBA project is still written, as null, unlike the structure password and the CSV
  // delimiter, whose keys are left out.
  EXPECT_TRUE(plain.find("vba_project")->is_null());
  EXPECT_EQ(keys_of(json_of(build_sample())).size(), 18u);
  EXPECT_EQ(compact(*plain.find("calc")),
            "{\"mode\":\"Automatic\",\"iterative\":false,\"max_iterations\":100,\"max_change\":0.001,"
            "\"precision_as_displayed\":false}");
  EXPECT_EQ(keys_of(*plain.find("props")).size(), 16u);
}

TEST(WorkbookJsonTest, MissingKeysTakeDefaults) {
  Workbook source = build_sample();
  // The flags are turned off first, so finding them on after the keys are removed proves that the
  // default was used and not a value that was read.
  source.show_sheet_tabs = source.show_horizontal_scroll = source.show_vertical_scroll = false;
  JsonValue doc = json_of(source);
  for (const char* key : {"show_sheet_tabs", "show_horizontal_scroll", "show_vertical_scroll", "ink_textures",
                          "vba_project", "structure_password", "csv_delimiter"})
    remove_key(doc, key);
  auto wb = read_workbook(compact(doc));
  ASSERT_TRUE(wb.ok()) << wb.error();
  EXPECT_TRUE(wb->show_sheet_tabs && wb->show_horizontal_scroll && wb->show_vertical_scroll);
  EXPECT_TRUE(wb->ink_textures->empty());
  EXPECT_EQ(wb->vba_project, nullptr);
  EXPECT_FALSE(wb->structure_password.has_value());
  EXPECT_FALSE(wb->csv_delimiter.has_value());
  // Not persisted: back at their defaults.
  EXPECT_EQ(wb->region, core::Region::EnUS);
  EXPECT_FALSE(wb->file_path.has_value());
}

TEST(WorkbookJsonTest, UnknownKeysAreSkippedInEveryRecord) {
  JsonValue doc = default_workbook_json();
  JsonValue extra = parse("{\"deep\":[[[{\"x\":null}]]],\"n\":1}");
  // Placed in front of the first known key, so the reader has to step over the nested value before
  // it has read anything. In the other records the key is added to members already there.
  doc.members().insert(doc.members().begin(), {"note", extra});
  doc.find("calc")->set("note", extra);
  doc.find("props")->set("note", extra);
  JsonValue name = json_of(DefinedName{"N", std::nullopt, "1", {}, false});
  name.set("note", extra);
  doc.find("names")->push_back(name);
  auto wb = read_workbook(compact(doc));
  ASSERT_TRUE(wb.ok()) << wb.error();
  // The name with the extra key is still read as one complete record.
  EXPECT_EQ(wb->names.size(), 1u);
}

// `expected` has no position suffix, since the texts are compared through message_of.
struct ErrorCase {
  std::string text;
  std::string expected;
};

TEST(WorkbookJsonTest, ReadingErrors) {
  // Checked with its position: column 2 is the closing brace, where it becomes certain that the
  // field will not come.
  EXPECT_EQ(error_of(read_workbook("{}")), "missing field `sheets` at line 1 column 2");

  const JsonValue base = default_workbook_json();
  // Starts from a fresh copy of `base` for each call, so the cases do not influence one another.
  auto with = [&](const char* key, const char* value_text) {
    JsonValue doc = base;
    doc.set(key, parse(value_text));
    return compact(doc);
  };
  // find gives a pointer into `doc`, so setting a key through it changes the nested object of that
  // copy.
  auto with_calc = [&](const char* key, const char* value_text) {
    JsonValue doc = base;
    doc.find("calc")->set(key, parse(value_text));
    return compact(doc);
  };
  std::string twice = compact(base);
  twice.insert(1, "\"names\":[],");
  std::string null_then_delimiter = compact(base);
  // A default workbook writes no csv_delimiter, so both occurrences come from this insert. The
  // null has to count as seen; a reader that took it for a missing key would accept the 5 that
  // follows.
  null_then_delimiter.insert(1, "\"csv_delimiter\":null,\"csv_delimiter\":5,");

  // Whole numbers outside the range of the field are an invalid value: -1 for an unsigned field,
  // or 256 where 255 is the largest. A fraction is an invalid type instead. A names entry in array
  // form needs its five elements, and a byte order mark in front of the text is not skipped.
  const ErrorCase cases[] = {
      {twice, "duplicate field `names`"},
      {null_then_delimiter, "duplicate field `csv_delimiter`"},
      {with_calc("mode", "\"manual\""),
       "unknown variant `manual`, expected one of `Automatic`, `AutomaticExceptTables`, `Manual`"},
      {with("date_system", "\"d1904\""), "unknown variant `d1904`, expected `D1900` or `D1904`"},
      {with_calc("max_iterations", "-1"), "invalid value: integer `-1`, expected u32"},
      {with_calc("max_iterations", "1.5"), "invalid type: floating point `1.5`, expected u32"},
      {with("csv_delimiter", "256"), "invalid value: integer `256`, expected u8"},
      {with("active_sheet", "-1"), "invalid value: integer `-1`, expected usize"},
      {with("props", "{\"title\":null}"), "invalid type: null, expected a string"},
      {with("vba_project", "\"!!\""), "invalid base64"},
      {with("names", "[[\"N\",null,\"1\",\"\"]]"),
       "invalid length 4, expected struct DefinedName with 5 elements"},
      {with("cell_styles", "[[\"x\"]]"), "invalid length 1, expected an array of length 2"},
      {compact(base) + " x", "trailing characters"},
      {"\xEF\xBB\xBF" + compact(base), "expected value"},
  };
  for (const ErrorCase& c : cases)
    EXPECT_EQ(message_of(read_workbook(c.text)), c.expected) << c.text.substr(0, 60);
}

TEST(WorkbookJsonTest, ValuesAreTakenAsRead) {
  JsonValue doc = default_workbook_json();
  doc.find("calc")->set("mode", parse("{\"Manual\":null}"));
  // Reading limits neither number: 100000 iterations and a negative max_change stay as they are.
  // The cap is applied by iteration_limit(), which gives 32767 here.
  doc.find("calc")->set("max_iterations", parse("100000"));
  doc.find("calc")->set("max_change", parse("-0.5"));
  doc.set("csv_delimiter", parse("59"));
  // Props in array form may stop early, and the properties after the title take their defaults. A
  // defined name in array form may not.
  doc.set("props", parse("[\"Only a title\"]"));
  // An object may leave scope out, which reads as a name without a scope.
  doc.set("names", parse("[{\"name\":\"N\",\"formula\":\"1\",\"comment\":\"\",\"hidden\":true}]"));
  auto wb = read_workbook(compact(doc));
  ASSERT_TRUE(wb.ok()) << wb.error();
  EXPECT_EQ(wb->calc.mode, CalcMode::Manual);
  EXPECT_EQ(wb->calc.max_iterations, 100000u);
  EXPECT_EQ(wb->calc.max_change, -0.5);
  EXPECT_EQ(wb->calc.iteration_limit(), 32767u);
  EXPECT_EQ(wb->csv_delimiter, std::uint8_t{59});
  EXPECT_EQ(wb->props.title, "Only a title");
  EXPECT_EQ(wb->props.author, "");
  ASSERT_EQ(wb->names.size(), 1u);
  EXPECT_FALSE(wb->names[0].scope.has_value());
}

TEST(WorkbookJsonTest, ArrayForm) {
  // The 16 members of a default workbook, with null for the structure
  // password that it leaves out and 9 for the CSV delimiter: 18 elements.
  JsonValue full = as_array(default_workbook_json(), 16);
  // The structure password belongs at index 12, right after protected_structure. Without the null
  // in its place, the values behind it would be read as the wrong fields.
  full.items().insert(full.items().begin() + 12, JsonValue());
  full.push_back(parse("9"));
  auto all = read_workbook(compact(full));
  ASSERT_TRUE(all.ok()) << all.error();
  EXPECT_EQ(all->csv_delimiter, std::uint8_t{9});

  // The last two elements, vba_project and csv_delimiter, may be absent even in the array form.
  JsonValue sixteen = full;  // up to ink_textures
  sixteen.items().resize(16);
  auto s16 = read_workbook(compact(sixteen));
  ASSERT_TRUE(s16.ok()) << s16.error();
  EXPECT_EQ(s16->vba_project, nullptr);
  EXPECT_FALSE(s16->csv_delimiter.has_value());

  JsonValue nineteen = full;
  nineteen.push_back(JsonValue());
  EXPECT_EQ(message_of(read_workbook(compact(nineteen))), "trailing characters");

  // The message says 10 although eight elements are given. The two scroll bar flags at index 8 and
  // 9 have defaults, so the first element really missed is props at index 10.
  JsonValue eight = full;  // up to show_sheet_tabs
  eight.items().resize(8);
  EXPECT_EQ(message_of(read_workbook(compact(eight))),
            "invalid length 10, expected struct Workbook with 18 elements");
}

TEST(WorkbookJsonTest, FileOpenRefusesNoSheetsAndRepairsActiveSheet) {
  JsonValue doc = default_workbook_json();
  doc.set("sheets", JsonValue::array());
  std::string empty = compact(doc);
  EXPECT_TRUE(read_workbook(empty).ok());  // the record itself is read as it stands
  EXPECT_EQ(error_of(Workbook::from_json_bytes(empty)), "the workbook has no sheets");

  // A new workbook already has one sheet, so this makes two, with 0 and 1 as the valid indexes.
  // The bare record keeps the 7, while the file-open path resets it to 0 and reports the repair.
  Workbook two;
  two.push_sheet(Sheet::new_named("Sheet2"));
  JsonValue past = json_of(two);
  past.set("active_sheet", parse("7"));
  EXPECT_EQ(read_workbook(compact(past))->active_sheet, 7u);
  std::vector<std::string> repairs;
  auto opened = Workbook::from_json_bytes(compact(past), &repairs);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened->active_sheet, 0u);
  EXPECT_EQ(repairs, (std::vector<std::string>{"active sheet 7 does not exist; the first sheet is shown"}));
  // The list of repairs is optional; without it the file still opens.
  EXPECT_TRUE(Workbook::from_json_bytes(compact(past)).ok());
}

// The sheet list holds at most kMaxSheets sheets: the last one that fits is
// read, the one past it refused with its reason, not a workbook cut short.
TEST(WorkbookJsonTest, SheetsBeyondTheLimitAreRefused) {
  JsonValue doc = default_workbook_json();
  doc.set("sheets", JsonValue::array());
  // The sheet list is emptied first, so its place can be found as "[]" and filled in the text
  // itself, without building a JsonValue for tens of thousands of sheets.
  const std::string base = compact(doc);
  const std::size_t sheets_at = base.find("\"sheets\":[]");
  ASSERT_NE(sheets_at, std::string::npos);
  const std::size_t list_start = sheets_at + std::string_view("\"sheets\":[").size();
  // The list is empty, so its closing bracket stands right where the content begins and both
  // positions are the same.
  const std::size_t list_end = list_start;
  const std::string one = compact(default_sheet_json());
  auto with_sheets = [&](std::size_t count) {
    std::string list;
    // One more character per sheet leaves room for the commas.
    list.reserve(count * (one.size() + 1));
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) list += ',';
      list += one;
    }
    return base.substr(0, list_start) + list + base.substr(list_end);
  };
  // The sheets all have the same name, which reading the record does not refuse, so the count is
  // the one thing under test.
  const auto at_limit = read_workbook(with_sheets(kMaxSheets));
  ASSERT_TRUE(at_limit.ok()) << at_limit.error();
  EXPECT_EQ(at_limit->sheet_count(), kMaxSheets);
  EXPECT_EQ(message_of(read_workbook(with_sheets(kMaxSheets + 1))),
            "more than 65535 sheets; at most that many can be opened");
}

TEST(WorkbookJsonTest, HugeIterationCountStaysUsable) {
  JsonValue doc = default_workbook_json();
  // This is the largest value the 32-bit field can hold.
  doc.find("calc")->set("max_iterations", parse("4294967295"));
  auto wb = Workbook::from_json_bytes(compact(doc));
  ASSERT_TRUE(wb.ok());
  EXPECT_EQ(wb->calc.max_iterations, 4294967295u);  // kept for the round trip
  EXPECT_EQ(wb->calc.iteration_limit(), 32767u);    // what calculation uses
}

TEST(WorkbookJsonTest, DocPropsJsonValue) {
  DocProps p;
  p.keywords = "k";
  JsonValue v = p.to_json_value();
  ASSERT_EQ(v.members().size(), 16u);
  // keywords is the fifth property in written order. The comparison at the end ties the value
  // built in memory to the text form, including the order of the members.
  EXPECT_EQ(v.members()[4].first, "keywords");
  EXPECT_EQ(v.members()[4].second.as_string(), "k");
  EXPECT_EQ(v, json_of(p));
}

// ---- sheet keys ----

TEST(SheetJsonTest, DefaultSheetHas36Keys) {
  JsonValue s = default_sheet_json();
  EXPECT_EQ(keys_of(s).size(), 36u);
  // These four keys are written as null when unset, whereas optional keys such as code_name are
  // left out.
  for (const char* key : {"freeze", "tab_color", "autofilter", "protection"})
    EXPECT_TRUE(s.find(key)->is_null()) << key;
  for (const char* key : {"cols", "rows", "comments", "hyperlinks"})
    EXPECT_TRUE(s.find(key)->is_object() && s.find(key)->members().empty()) << key;
  EXPECT_EQ(s.find("view")->as_string(), "normal");
  // A whole number in a floating-point field keeps its ".0".
  EXPECT_EQ(compact(*s.find("default_col_width")), "64.0");
  EXPECT_EQ(
      compact(*s.find("print")),
      "{\"orientation\":\"Portrait\",\"paper\":\"Letter\",\"margins\":[0.7,0.7,0.75,0.75,0.3,0.3],"
      "\"print_area\":null,\"title_rows\":null,\"title_cols\":null,\"scale\":100,\"fit_to\":null,"
      "\"first_page_number\":null,\"use_first_page_number\":false,\"gridlines\":false,\"headings\":false,"
      "\"center_h\":false,\"center_v\":false,\"header\":\"\",\"footer\":\"\",\"row_breaks\":[],"
      "\"col_breaks\":[],\"different_first\":false,\"different_odd_even\":false,\"first_header\":\"\","
      "\"first_footer\":\"\",\"even_header\":\"\",\"even_footer\":\"\",\"hf_scale_with_doc\":true,"
      "\"hf_align_with_margins\":true,\"page_order\":\"downThenOver\"}");
  EXPECT_EQ(keys_of(json_of(*build_sample().sheet(0))).size(), 41u);  // all but edit_ranges
}

TEST(SheetJsonTest, MissingKeys) {
  Sheet source = Sheet::new_named("S");
  // Set to the opposite of the defaults, so that values found at their defaults afterwards cannot
  // have come from the text.
  source.show_outline_symbols = source.summary_below = source.summary_right = false;
  source.view = SheetViewMode::PageLayout;
  source.freeze = std::pair<std::uint32_t, std::uint32_t>{2, 3};
  JsonValue doc = json_of(source);
  for (const char* key : {"show_outline_symbols", "summary_below", "summary_right", "view", "freeze",
                          "tab_color", "autofilter", "protection"})
    remove_key(doc, key);
  auto s = read_sheet(compact(doc));
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_TRUE(s->show_outline_symbols && s->summary_below && s->summary_right);
  EXPECT_EQ(s->view, SheetViewMode::Normal);
  EXPECT_FALSE(s->freeze || s->tab_color || s->autofilter || s->protection);

  // These keys have no default: removing one makes the whole sheet unreadable, with the key named
  // in the message.
  for (const char* key : {"show_gridlines", "comments", "print", "cells"}) {
    JsonValue d = default_sheet_json();
    remove_key(d, key);
    EXPECT_EQ(message_of(read_sheet(compact(d))), std::string("missing field `") + key + "`");
  }
}

// The 42 values of a default sheet, in field order, as the array form.
JsonValue full_sheet_array() {
  Sheet s = Sheet::new_named("S");
  // With these four fields set, the 36 keys of a default sheet become 40; the two inserts below
  // bring them to 42.
  s.code_name = "C";
  s.zoom_normal = 100;
  s.view_ranges = {RangeRef::make(0, 0, 0, 0)};
  s.view_top_left_frozen = CellRef{0, 0};
  JsonValue obj = json_of(s);
  // Insert the two keys a default sheet leaves out, at their places.
  obj.members().insert(obj.members().begin() + 3, {"cell_pictures", JsonValue::array()});
  // Index 35 already counts cell_pictures, inserted before it. In the opposite order edit_ranges
  // would be pushed one place too far.
  obj.members().insert(obj.members().begin() + 35, {"edit_ranges", JsonValue::array()});
  EXPECT_EQ(obj.members().size(), 42u);
  // Guards the positions: if a field were added or moved, this fails here and not in the array
  // tests with a misleading message.
  EXPECT_EQ(obj.members()[41].first, "view");
  return as_array(obj, 42);
}

TEST(SheetJsonTest, ArrayForm) {
  JsonValue full = full_sheet_array();
  auto all = read_sheet(compact(full));
  ASSERT_TRUE(all.ok()) << all.error();
  EXPECT_EQ(all->code_name, "C");

  // Leaves out the last two values, view_top_left_frozen and view, which both have a default.
  JsonValue forty = full;
  forty.items().resize(40);
  auto s40 = read_sheet(compact(forty));
  ASSERT_TRUE(s40.ok()) << s40.error();
  EXPECT_FALSE(s40->view_top_left_frozen.has_value());
  EXPECT_EQ(s40->view, SheetViewMode::Normal);

  // Index 38 may be missing but index 39 may not, so the message says 39 although 38 elements are
  // given.
  JsonValue thirty_eight = full;
  thirty_eight.items().resize(38);
  EXPECT_EQ(message_of(read_sheet(compact(thirty_eight))),
            "invalid length 39, expected struct Sheet with 42 elements");

  JsonValue nine = full;  // stops before freeze, which this form requires
  nine.items().resize(9);
  EXPECT_EQ(message_of(read_sheet(compact(nine))),
            "invalid length 9, expected struct Sheet with 42 elements");

  JsonValue extra = full;
  extra.push_back(JsonValue());
  EXPECT_EQ(message_of(read_sheet(compact(extra))), "trailing characters");
}

TEST(SheetJsonTest, Enumerations) {
  auto with = [](const char* key, const char* value) {
    JsonValue d = default_sheet_json();
    d.set(key, parse(value));
    return read_sheet(compact(d));
  };
  // The two enumerations are spelled differently in the text: visibility with a capital first
  // letter, view with a small one. The wrong form is refused for both.
  EXPECT_EQ(message_of(with("visibility", "\"hidden\"")),
            "unknown variant `hidden`, expected one of `Visible`, `Hidden`, `VeryHidden`");
  EXPECT_EQ(with("visibility", "{\"Hidden\":null}")->visibility, Visibility::Hidden);
  EXPECT_EQ(message_of(with("view", "\"PageLayout\"")),
            "unknown variant `PageLayout`, expected one of `normal`, `pageLayout`, `pageBreakPreview`");
  EXPECT_EQ(with("view", "\"pageLayout\"")->view, SheetViewMode::PageLayout);
  // 70000 is above 65535, the largest value of the 16-bit field.
  EXPECT_EQ(message_of(with("zoom", "70000")), "invalid value: integer `70000`, expected u16");
}

TEST(SheetJsonTest, CellKeyedMaps) {
  // Comments keyed by the given A1 texts, each an empty comment.
  auto with_comments = [](std::initializer_list<const char*> keys) {
    std::string map = "{";
    for (const char* key : keys) {
      // A size above 1 means that something follows the opening brace, so the comma goes between
      // entries and not before the first.
      if (map.size() > 1) map += ",";
      map += std::string("\"") + key +
             "\":{\"author\":\"\",\"text\":\"\",\"replies\":[],\"threaded\":false,"
             "\"resolved\":false,\"visible\":false}";
    }
    map += "}";
    JsonValue d = default_sheet_json();
    d.set("comments", parse(map));
    return read_sheet(compact(d));
  };
  auto one = with_comments({"B2"});
  ASSERT_TRUE(one.ok()) << one.error();
  // B2 is row 1, column 1, since the stored indexes start at 0. Rows in the text start at 1, so B0
  // names no cell.
  EXPECT_TRUE(one->comments.contains(CellRef{1, 1}));
  EXPECT_EQ(message_of(with_comments({"B0"})), "invalid cell reference `B0`");
  // A range is not a cell, and one bad key fails the sheet even after a good one.
  EXPECT_EQ(message_of(with_comments({"A1", "B2:C3"})), "invalid cell reference `B2:C3`");
  // Two spellings of the same cell end up as one entry, without the error that a repeated field
  // name gives.
  auto same_cell = with_comments({"B2", "$B$2"});
  ASSERT_TRUE(same_cell.ok());
  EXPECT_EQ(same_cell->comments.size(), 1u);
}

TEST(SheetJsonTest, CellPicturesRoundTripAndLaterPairWins) {
  Sheet s = Sheet::new_named("S");
  CellPicture a;
  a.data = make_shared_bytes({1, 2, 3});
  a.mime = "image/png";
  s.set_cell_picture(2, 1, a);
  JsonValue doc = json_of(s);
  // The list holds pairs of a cell and its picture. The bytes 1, 2 and 3 are written as base64
  // text.
  EXPECT_EQ(compact(*doc.find("cell_pictures")),
            "[[{\"row\":2,\"col\":1},{\"data\":\"AQID\",\"mime\":\"image/png\",\"alt\":\"\"}]]");
  auto back = read_sheet(compact(doc));
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(*back == s);

  // Both pairs name the cell at row 2, column 1, the first in array form and the second in object
  // form. The second replaces the first, so the type "b" remains.
  doc.set("cell_pictures", parse("[[[2,1],[\"QQ==\",\"a\",\"\"]],[{\"row\":2,\"col\":1},{\"data\":\"Qg==\","
                                 "\"mime\":\"b\",\"alt\":\"\"}]]"));
  auto later = read_sheet(compact(doc));
  ASSERT_TRUE(later.ok()) << later.error();
  ASSERT_EQ(later->cell_pictures.size(), 1u);
  EXPECT_EQ(later->cell_pictures.begin()->second.mime, "b");

  doc.set("cell_pictures", parse("[[{\"row\":2,\"col\":1}]]"));
  EXPECT_EQ(message_of(read_sheet(compact(doc))), "invalid length 1, expected an array of length 2");
}

TEST(SheetJsonTest, SavedSelectionIsCapped) {
  Sheet s = Sheet::new_named("S");
  // The 1030 ranges have the rows 0 to 1029, so the row tells which of them were written.
  for (std::uint32_t i = 0; i < 1030; ++i) s.view_ranges.push_back(RangeRef::make(i, 0, i, 0));
  JsonValue doc = json_of(s);
  const auto& written = doc.find("view_ranges")->items();
  ASSERT_EQ(written.size(), 1024u);
  // The first 1023 ranges keep their places, and the last slot goes to the final range, row 1029.
  // Rows 1023 to 1028 are dropped.
  EXPECT_EQ(compact(written[1022]), compact(json_of(RangeRef::make(1022, 0, 1022, 0))));
  EXPECT_EQ(compact(written[1023]), compact(json_of(RangeRef::make(1029, 0, 1029, 0))));

  // Reading keeps the first 1,024 and reads over the rest, whatever they are;
  // corners are clamped and ordered.
  JsonValue ranges = JsonValue::array();
  // The corners are mixed: row 5000000 is limited to the last row and column 99999 to the last
  // column, then the smaller row 1 and column 3 become the start.
  ranges.push_back(parse("{\"start\":{\"row\":5000000,\"col\":3},\"end\":{\"row\":1,\"col\":99999}}"));
  for (int i = 1; i < 1024; ++i) ranges.push_back(json_of(RangeRef::make(0, 0, 0, 0)));
  // Element 1025 is not a range at all. Had the reader tried to read it as one, the sheet would
  // fail.
  ranges.push_back(parse("\"not a range\""));
  doc.set("view_ranges", ranges);
  auto back = read_sheet(compact(doc));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->view_ranges.size(), 1024u);
  EXPECT_EQ(back->view_ranges[0], RangeRef::make(1, 3, core::kLastRow, core::kLastCol));
}

TEST(SheetJsonTest, SizesBeyondFloatRangeStayReadable) {
  JsonValue doc = default_sheet_json();
  doc.set("default_col_width", parse("1e300"));
  auto s = read_sheet(compact(doc));
  ASSERT_TRUE(s.ok());
  // The value is limited to the largest float. An infinity has no number form in JSON, so the
  // sheet, once saved, could not be read back; the last check covers that second trip.
  EXPECT_EQ(s->default_col_width, FLT_MAX);
  EXPECT_TRUE(read_sheet(compact(json_of(*s))).ok());
}

TEST(SheetJsonTest, ViewCellsKeptAsRead) {
  JsonValue doc = default_sheet_json();
  // Unlike the selected ranges, the active cell is not limited to the size of a sheet, so code
  // that uses it cannot count on a cell that exists.
  doc.set("view_active", parse("[4294967295, 20000]"));
  auto s = read_sheet(compact(doc));
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_EQ(s->view_active, (CellRef{4294967295u, 20000}));
}

}  // namespace
}  // namespace workbook_json_test
}  // namespace tabloom::model
