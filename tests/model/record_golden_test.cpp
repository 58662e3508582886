// Byte identity of single JSON records: one record of each kind with every
// field set is written (compact and pretty) and compared with the text kept
// in the golden file; then it is altered one key or element at a time and
// read again from text and from an in-memory tree, the reader's message or
// the text written back compared line by line. Set YXO_UPDATE_GOLDEN=1 to
// write the file anew.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "model/autofilter.h"
#include "model/b64.h"
#include "model/cell.h"
#include "model/chart.h"
#include "model/cond_format.h"
#include "model/doc_props.h"
#include "model/external.h"
#include "model/features.h"
#include "model/password.h"
#include "model/store.h"
#include "model/style.h"
#include "model/theme.h"

#include "json_alter_util.h"

namespace tabloom::model {
namespace record_golden_test {
namespace {

using core::RangeRef;
using core::json::JsonValue;
using core::json::Layout;

// Works for any record with a write_json that takes a Writer, so the compact and pretty texts come
// from the same writing code and differ by layout alone.
template <class T>
std::string write(const T& record, Layout layout) {
  core::json::Writer w(layout);
  record.write_json(w);
  return w.take();
}

// A successful read is shown by writing the record again, not by a bare OK. A key that was
// dropped, defaulted or clamped on the way therefore shows up as a difference in the golden line.
template <class T>
std::string outcome(const core::Result<T>& read) {
  if (!read.ok()) return "ERR " + read.error();
  return "OK " + write(*read, Layout::Compact);
}

// Reads `doc` as a T from its compact text and from the tree.
template <class T>
std::string read_both(const JsonValue& doc) {
  // Both results go on one line, text first and tree second, separated by " | ". A case where the
  // two sources disagree, in message or in value, can be seen within that line.
  const std::string text = json_alter::compact(doc);
  std::string line =
      outcome(core::json::read_document(text, [](core::json::Source& s) { return T::read_json(s); }));
  core::json::TreeSource tree(doc);
  return line + " | " + outcome(T::read_json(tree));
}

// Holds records of unrelated types in one list: the texts are already written and the type
// survives only inside the read function.
struct Family {
  std::string name;
  std::string compact;
  std::string pretty;
  std::function<std::string(const JsonValue&)> read;
  // For an enumeration: its variant names, each tried bare, with null, a
  // number, a text and an extra key.
  std::vector<std::string> variants = {};
};

// Writes both layouts at once and binds read_both<T>, so the record may be a temporary and need
// not outlive the call.
template <class T>
Family family(std::string name, const T& record, std::vector<std::string> variants = {}) {
  return {std::move(name), write(record, Layout::Compact), write(record, Layout::Pretty), read_both<T>,
          std::move(variants)};
}

// The texts an enumeration's reader is tried with for the variant `name`.
std::vector<std::string> variant_forms(const std::string& name) {
  // Min, for example, gives "Min", {"Min":null}, {"Min":1}, {"Min":"x"}, {"Min":1,"y":2} and
  // {"Min":[1,2]}. The name is quoted without escaping, so it must hold no quotes or backslashes.
  const std::string key = "\"" + name + "\"";
  return {key, "{" + key + ":null}", "{" + key + ":1}", "{" + key + ":\"x\"}", "{" + key + ":1,\"y\":2}",
          "{" + key + ":[1,2]}"};
}

// Shared by the conditional format rules, the saved style and the style table. Changing one value
// here changes golden lines in all of those families.
Style rich_style() {
  Style s;
  s.font.bold = true;
  s.font.name = "Arial";
  s.font.color = Color::theme(4, -2500);
  s.align.wrap = true;
  s.align.indent = 2;
  s.num_fmt = NumFmt("0.00%");
  s.protection.hidden = true;
  s.protection.locked = false;
  return s;
}

// One rule of each of the 18 kinds. CellIs has to stay first, because families() takes front() as
// the sample for the cf_rule family. Some operands are chosen for their text: the newline in
// EndsWith must be escaped in JSON, and the colour scale covers rgb, theme and automatic colours.
std::vector<CfRule> every_rule() {
  const Style st = rich_style();
  return {
      cf::CellIs{CfOperator::Between, "1", "A1*2", st},
      cf::Expression{"ISODD(ROW())", st},
      cf::ContainsText{"x*y", st},
      cf::NotContainsText{"~?", st},
      cf::BeginsWith{"Ab", st},
      cf::EndsWith{"\n", st},
      cf::Blanks{st},
      cf::NoBlanks{st},
      cf::Errors{st},
      cf::NoErrors{st},
      cf::Duplicate{st},
      cf::Unique{st},
      cf::Top10{true, true, 7, st},
      cf::AboveAverage{true, true, 3, st},
      cf::TimePeriod{"lastWeek", st},
      cf::ColorScale{{{CfValueKind::min(), Color::rgb(1, 2, 3)},
                      {CfValueKind::percentile(50), Color::theme(1, -5)},
                      {CfValueKind::from_formula("$A$1"), Color::automatic()},
                      {CfValueKind::max(), Color::rgb(9, 9, 9)}}},
      cf::DataBar{CfValueKind::num(-2.5), CfValueKind::percent(95), Color::rgb(0x63, 0x8E, 0xC6), true, true},
      cf::IconSet{"5Quarters",
                  {CfValueKind::percent(20), CfValueKind::num(40), CfValueKind::from_formula("B2")},
                  true,
                  true}};
}

// The CONCAT list has an empty entry between two different prefixes, so the position of a gap must
// survive writing and reading. FILTER has the plain one-entry form.
SavedFormula rich_formula() {
  FileFunctions ff;
  ff["CONCAT"] = {FileFunctionPrefix::Xlfn, std::nullopt, FileFunctionPrefix::XlfnXlws};
  ff["FILTER"] = {FileFunctionPrefix::XlfnXlws};
  return SavedFormula("CONCAT(A1,B1)&FILTER(C:C,D:D)", std::move(ff), RangeRef::make(4, 2, 9, 3), true);
}

// The order of the pushes is the order of the lines in the golden file; a new family in the middle
// moves all the lines after it.
std::vector<Family> families() {
  std::vector<Family> out;
  // Each rule is wrapped in a full CondFormat with two ranges, the second a single cell, and the
  // family is named after the rule's own name.
  for (const CfRule& rule : every_rule()) {
    out.push_back(
        family("cond_format." + std::string(rule.name()),
               CondFormat{{RangeRef::make(0, 0, 3, 3), RangeRef::make(9, 9, 9, 9)}, rule, 7, true}));
  }
  Cell cell;
  cell.value = core::Value::number(2.5);
  // The cell holds its formula through a shared pointer to const. The same formula is also pushed
  // as a family of its own, so a difference can be traced to the formula or to the cell around it.
  cell.formula = std::make_shared<const SavedFormula>(rich_formula());
  cell.style = 3;
  out.push_back(family("cell", cell));
  out.push_back(family("saved_formula", rich_formula()));
  CellPicture picture;
  picture.data = make_shared_bytes(Bytes{1, 2, 3, 4});
  picture.mime = "image/png";
  picture.alt = "a \"chart\"";
  out.push_back(family("cell_picture", picture));

  // The cells lie far apart: two in row 0 with a gap between them, and two in adjacent rows from
  // 70000 on, a row number that does not fit in 16 bits. They mix a formula, plain texts and a
  // styled boolean.
  CellStore store;
  store.insert(0, 0, cell);
  Cell text;
  text.value = core::Value::text("x");
  store.insert(0, 5, text);
  store.insert(70000, 2, text);
  Cell styled;
  styled.value = core::Value::boolean(true);
  styled.style = 9;
  store.insert(70001, 16383, styled);
  out.push_back(family("cell_store", store));

  out.push_back(family("style", rich_style()));
  StyleTable table;
  // The id that intern gives back is not needed, since the table is written as a whole.
  table.intern(rich_style());
  out.push_back(family("style_table", table));

  Theme theme = Theme::default_theme();
  // The quotes in the name make the writer escape it.
  theme.name = "Office \"2013\"";
  theme.major_font = "Cambria";
  out.push_back(family("theme", theme));

  DocProps props;
  // field(i) gives access by index, and each field gets its own text, p0, p1 and so on, so two
  // swapped fields would show.
  for (std::size_t i = 0; i < DocProps::kFieldCount; ++i) props.field(i) = "p" + std::to_string(i);
  out.push_back(family("doc_props", props));
  const std::vector<std::string> cf_kinds = {"Min", "Max", "Number", "Percent", "Percentile", "Formula"};
  // The variant names go with the Min sample alone. They test the reader of the enumeration, not
  // the sample, so giving them to all six would repeat the same lines.
  for (const CfValueKind& k : {CfValueKind::min(), CfValueKind::max(), CfValueKind::num(-1.5),
                               CfValueKind::percent(25), CfValueKind::percentile(75), CfValueKind::from_formula("$B$2")})
    out.push_back(family("cf_value_kind", k, k.kind == CfValueKind::Kind::Min ? cf_kinds : std::vector<std::string>{}));
  out.push_back(family("cf_rule", every_rule().front(),
                       {"CellIs", "Expression", "ContainsText", "NotContainsText", "BeginsWith", "EndsWith", "Blanks",
                        "NoBlanks", "Errors", "NoErrors", "Duplicate", "Unique", "Top10", "AboveAverage",
                        "TimePeriod", "ColorScale", "DataBar", "IconSet"}));
  const std::vector<std::string> amounts = {"Fixed", "Percentage", "StdDev", "StdErr", "Custom"};
  // All five amount types are sampled, and Fixed carries the list of names.
  for (const ErrorAmount& a : {ErrorAmount::fixed(1.5), ErrorAmount::percentage(5), ErrorAmount::std_dev(2),
                               ErrorAmount::std_err(), ErrorAmount::custom("A1:A3", "B1:B3")})
    out.push_back(family("error_amount", a, a.type == ErrorAmount::Type::Fixed ? amounts : std::vector<std::string>{}));
  const std::vector<std::string> trends = {"Linear", "Exponential", "Logarithmic", "Polynomial", "Power",
                                           "MovingAverage"};
  // Three samples stand for six types: one without a parameter and the two that carry a number.
  // The names in the list bring the other types to the reader.
  for (const TrendlineKind& k : {TrendlineKind::plain(TrendlineKind::Type::Power), TrendlineKind::polynomial(5),
                                 TrendlineKind::moving_average(9)})
    out.push_back(family("trendline_kind", k, k.type == TrendlineKind::Type::Power ? trends : std::vector<std::string>{}));
  const std::vector<std::string> colors = {"Auto", "Rgb", "Theme"};
  for (const Color& c : {Color::automatic(), Color::rgb(10, 20, 30), Color::theme(7, -1234)})
    out.push_back(family("color", c, c.kind == ColorKind::Auto ? colors : std::vector<std::string>{}));
  const std::vector<std::string> filters = {"Values",    "Custom",    "Top10", "AboveAverage",
                                            "FillColor", "FontColor", "Icon"};
  // Grouped by month, so year and month are set and the finer parts keep their defaults.
  DateGroupItem date;
  date.grouping = DateGrouping::Month;
  date.year = 2024;
  date.month = 3;
  // One criterion of each of the seven kinds. The values filter also carries the date group, and
  // the custom filter has its optional second condition set.
  const std::vector<FilterCriterion> criteria = {
      ValuesFilter{{"a", "b"}, true, {date}},
      CustomFilter{{">", "5"}, FilterCondition{"<", "9"}, true},
      Top10Filter{true, true, 5},
      AboveAverageFilter{false},
      FillColorFilter{Color::rgb(1, 2, 3)},
      FontColorFilter{Color::theme(2, 300)},
      IconFilter{"3Arrows", 2}};
  for (const FilterCriterion& c : criteria)
    out.push_back(family("filter", c, c.kind() == FilterKind::Values ? filters : std::vector<std::string>{}));
  // The legacy sample carries the names of both forms; the iterated one is added without them.
  out.push_back(family("password.legacy", PasswordHash(LegacyPasswordHash{0xCBEB}), {"Legacy", "Iterated"}));
  out.push_back(family("password.iterated", PasswordHash(IteratedPasswordHash{"SHA-512", "aGFzaA==", "c2FsdA==", 100000})));
  return out;
}

TEST(RecordGolden, EveryFieldWrittenAndAlterationsReadAsBefore) {
  std::vector<std::string> lines;
  for (Family& f : families()) {
    lines.push_back(f.name + " compact: " + f.compact);
    // The pretty text is kept only as a hash. A mismatch there tells that the layout changed but
    // not where, while the compact line above shows the content in full.
    lines.push_back(f.name + " pretty: " + json_alter::hex(json_alter::fnv1a(f.pretty)));
    auto parsed = core::json::parse(f.compact);
    // A failed assertion leaves the whole test before the comparison at the end, so the golden
    // file is then neither checked nor rewritten.
    ASSERT_TRUE(parsed.ok()) << f.name << ": " << parsed.error();
    JsonValue root = std::move(parsed).value();
    // The unaltered record comes first, as the line against which the altered ones that follow can
    // be read.
    lines.push_back(f.name + " as is: " + f.read(root));
    json_alter::alter_all(root, f.name, f.read, lines);
    for (const std::string& variant : f.variants) {
      for (const std::string& text : variant_forms(variant)) {
        // These short texts are parsed to a tree first, because f.read takes a tree and makes the
        // compact text from it again.
        auto doc = core::json::parse(text);
        ASSERT_TRUE(doc.ok()) << text;
        lines.push_back(f.name + " " + text + ": " + f.read(*doc));
      }
    }
  }

  // The external result is read from its compact text alone.
  ExternalFormulaResult ext;
  ext.call = "WEBSERVICE(\"https://example.test\")";
  ext.sheet = "Data";
  ext.cell = "B7";
  ext.value = core::Value::text("42");
  ext.provider = "net";
  ext.refreshed_at = "2026-01-02T03:04:05Z";
  const std::string ext_text = ext.to_json_text();
  lines.push_back("external compact: " + ext_text);
  auto parsed = core::json::parse(ext_text);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  JsonValue root = std::move(parsed).value();
  // Uses the same OK and ERR prefixes as outcome(), but gives a single result per line, with no "
  // | " half for a tree.
  const auto read_external = [](const JsonValue& doc) -> std::string {
    auto r = ExternalFormulaResult::from_json_text(json_alter::compact(doc));
    return r.ok() ? "OK " + r->to_json_text() : "ERR " + r.error();
  };
  lines.push_back("external as is: " + read_external(root));
  json_alter::alter_all(root, "external", read_external, lines);

  std::string got;
  // Every line ends with a newline, the last one too, so the expected file must end with one as
  // well.
  for (const std::string& line : lines) got += line + "\n";
  json_alter::expect_golden(got, std::string(YXO_FIXTURES_DIR) + "/model/golden/records.txt");
}

}  // namespace
}  // namespace record_golden_test
}  // namespace tabloom::model
