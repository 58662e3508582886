// The workbook's JSON form streamed into a sink: byte for byte the text of
// the in-memory writer on every checked-in fixture and on a large generated
// workbook, at chunk sizes down to one byte; a sink that refuses midway
// makes the write fail.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/json.h"
#include "json_alter_util.h"
#include "model/workbook.h"

namespace tabloom::model {
namespace workbook_json_stream_test {
namespace {

using core::Value;

class CollectingSink final : public core::json::Sink {
 public:
  explicit CollectingSink(std::size_t refuse_after = SIZE_MAX) : refuse_after_(refuse_after) {}
  bool write(std::string_view bytes) override {
    if (calls_++ == refuse_after_) return false;
    text.append(bytes);
    return true;
  }
  std::string text;

 private:
  std::size_t calls_ = 0;
  std::size_t refuse_after_;
};

std::string streamed(const Workbook& wb, std::size_t chunk) {
  CollectingSink sink;
  core::json::Writer w(sink, core::json::Layout::Pretty, 2, chunk);
  wb.write_json(w);
  EXPECT_TRUE(w.finish());
  return sink.text;
}

// Three sheets of every kind of cell: texts with escapes and non-ASCII
// letters, fractions, huge and tiny numbers, whole numbers, booleans,
// errors, shared and own formulas, arrays.
Workbook generated_workbook() {
  Workbook wb = Workbook::without_sheets();
  const FormulaRef shared = std::make_shared<const SavedFormula>(SavedFormula::from_text("=SUM(A1:C1)*2"));
  for (int s = 0; s < 3; ++s) {
    Sheet sheet = Sheet::new_named("Sheet \"" + std::to_string(s) + "\" \xC3\xA9");
    for (std::uint32_t r = 0; r < 700; ++r) {
      for (std::uint32_t c = 0; c < 12; ++c) {
        Cell cell;
        switch ((r * 7 + c) % 9) {
          case 0:
            cell.value = Value::text("item \"" + std::to_string(r) + "\"\n\t\\ \xE2\x82\xAC");
            break;
          case 1:
            cell.value = Value::boolean(r % 2 == 0);
            break;
          case 2:
            cell.formula = shared;
            cell.value = Value::number(r * 0.5);
            break;
          case 3:
            cell.formula = std::make_shared<const SavedFormula>(
                SavedFormula::from_text("=A" + std::to_string(r + 1) + "&\"x\""));
            cell.value = Value::text("x");
            break;
          case 4:
            cell.value = Value::number(std::ldexp(1.0 + r, static_cast<int>(c * 9) - 60));
            break;
          case 5:
            cell.value = Value::number(-static_cast<double>(r) * 1e13 - c);
            break;
          case 6:
            cell.value = Value::error(r % 2 ? core::CellError::Div0 : core::CellError::NA);
            break;
          case 7: {
            cell.value = Value::from_array(core::Array::unchecked(
                2, 2, {Value::number(r), Value(), Value::boolean(true), Value::text("in array")}));
            break;
          }
          default:
            cell.value = Value::number(r / 3.0 + c);
        }
        cell.style = c % 3;
        sheet.set_cell(r, c, std::move(cell));
      }
    }
    wb.push_sheet(std::move(sheet));
  }
  return wb;
}

TEST(WorkbookJsonStream, FixturesStreamToTheirOwnBytes) {
  for (const char* name :
       {"workbook_roundtrip", "features_drawings", "features_tables", "features_pivots_cf"}) {
    const std::string fixture =
        json_alter::read_file(std::string(YXO_FIXTURES_DIR) + "/model/" + name + ".json");
    ASSERT_FALSE(fixture.empty()) << name;
    core::Result<Workbook> wb = Workbook::from_json_bytes(fixture);
    ASSERT_TRUE(wb.ok()) << name << ": " << wb.error();
    const std::string expected = wb->to_json_bytes();
    for (std::size_t chunk : {std::size_t{1}, std::size_t{13}, core::json::Writer::kDefaultChunk})
      EXPECT_EQ(streamed(*wb, chunk), expected) << name << " chunk " << chunk;
    CollectingSink sink;
    ASSERT_TRUE(wb->write_json_to(sink));
    EXPECT_EQ(sink.text, expected) << name;
  }
  // The round-trip fixture is the writer's own output: the stream gives it back exactly.
  const std::string fixture =
      json_alter::read_file(std::string(YXO_FIXTURES_DIR) + "/model/workbook_roundtrip.json");
  core::Result<Workbook> wb = Workbook::from_json_bytes(fixture);
  ASSERT_TRUE(wb.ok());
  EXPECT_EQ(streamed(*wb, 1), fixture);
}

TEST(WorkbookJsonStream, ALargeWorkbookStreamsToTheInMemoryBytesAndReadsBack) {
  const Workbook wb = generated_workbook();
  const std::string expected = wb.to_json_bytes();
  ASSERT_GT(expected.size(), 2 * core::json::Writer::kDefaultChunk);  // several default chunks
  for (std::size_t chunk : {std::size_t{1}, std::size_t{4093}, core::json::Writer::kDefaultChunk})
    EXPECT_EQ(streamed(wb, chunk), expected) << "chunk " << chunk;
  core::Result<Workbook> back = Workbook::from_json_bytes(expected);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_TRUE(*back == wb);
}

TEST(WorkbookJsonStream, ASinkRefusingMidwayFailsTheWrite) {
  const Workbook wb = generated_workbook();
  const std::string expected = wb.to_json_bytes();
  CollectingSink sink(/*refuse_after=*/1);
  EXPECT_FALSE(wb.write_json_to(sink));
  // Only the first chunk arrived, and it is the start of the text.
  EXPECT_GE(sink.text.size(), core::json::Writer::kDefaultChunk);
  ASSERT_LT(sink.text.size(), expected.size());
  EXPECT_EQ(expected.compare(0, sink.text.size(), sink.text), 0);
}

}  // namespace
}  // namespace workbook_json_stream_test
}  // namespace tabloom::model
