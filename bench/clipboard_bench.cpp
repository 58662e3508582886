// Clipboard format benchmarks over 100,000 cells (1,000 rows of 100): the
// plain text written and read, the HTML table read (in the program's own
// form and with office-suite numbers), and the HTML table written at its
// largest size, 10,000 cells.
#include <benchmark/benchmark.h>

#include <string>

#include "core/value.h"
#include "io/html/clipboard_html.h"
#include "io/tsv/clipboard_text.h"
#include "io/html/html_clipboard_table.h"
#include "engine/selection_text.h"
#include "model/sheet.h"
#include "model/workbook.h"

// Private to this file: benchmarks compile together in unity batches.
namespace clipboard_bench {

namespace {

using tabloom::core::RangeRef;
using tabloom::core::Value;
using namespace tabloom::engine;
using namespace tabloom::io;

// The two constants also set the item counts reported below, so changing them keeps the rates
// right for the full-size benchmarks; the 10,000-cell one has its own row count.
constexpr std::uint32_t kRows = 1'000;
constexpr std::uint32_t kCols = 100;

// Numbers with a two-decimal format, texts (some with tabs and line
// breaks), a few bold cells.
tabloom::model::Workbook mixed_workbook(std::uint32_t rows, std::uint32_t cols) {
  tabloom::model::Workbook wb;
  // The styles are copied from style 0 and interned once, before the cells, which then carry just
  // an id.
  tabloom::model::Style money = wb.styles.get(0);
  money.num_fmt = tabloom::model::NumFmt("#,##0.00");
  const tabloom::model::StyleId money_id = wb.styles.intern(money);
  tabloom::model::Style bold = wb.styles.get(0);
  bold.font.bold = true;
  const tabloom::model::StyleId bold_id = wb.styles.intern(bold);
  tabloom::model::Sheet& sheet = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      // The running number of the cell, row by row; the choices of value and style below depend on
      // it alone, so a workbook of the same size always has the same contents.
      const std::uint32_t i = r * cols + c;
      tabloom::model::Cell cell;
      if (i % 3 == 0) {
        cell.value = Value::number(i * 1.25);
        cell.style = money_id;
      } else {
        // The text with a tab, a line break and quotes makes the plain-text writer and reader deal
        // with separators inside a cell. It comes at i = 1 and 101 but not at 51, which divides by
        // 3 and is a number.
        cell.value = Value::text(i % 50 == 1 ? "two\tfields\nand \"lines\"" : "item " + std::to_string(i));
        // Bold falls on 7 and 14 but not on 21, which has the money style.
        cell.style = i % 7 == 0 ? bold_id : 0;
      }
      sheet.set_cell(r, c, cell);
    }
  }
  return wb;
}

const tabloom::model::Workbook& big_workbook() {
  // Built at the first call and then shared by the benchmarks, which only read it. They fetch it
  // before their loops, so building it is not timed.
  static const tabloom::model::Workbook wb = mixed_workbook(kRows, kCols);
  return wb;
}

const std::string& big_text() {
  static const std::string text =
      selection_to_text(big_workbook(), 0, RangeRef::make(0, 0, kRows - 1, kCols - 1)).value();
  return text;
}

// The program's own table form, 100,000 cells, with a two-entry style list.
const std::string& own_html() {
  static const std::string html = [] {
    // Ten copies of the rows of a 10,000-cell table written by the writer.
    const tabloom::model::Workbook wb = mixed_workbook(100, kCols);
    const RangeRef range = RangeRef::make(0, 0, 99, kCols - 1);
    const std::string text = selection_to_text(wb, 0, range).value();
    const std::string table = *clipboard_html_for_copy(wb, 0, range, text);
    // Splits the table at its first row: what comes before, styles included, is kept once. This
    // relies on the writer opening rows with a plain "<tr>"; without one, substr would throw.
    const std::size_t body = table.find("<tr>");
    // Cuts the eight characters of the closing tag from the end, so the table has to end with
    // exactly "</table>".
    const std::string rows = table.substr(body, table.size() - body - std::string("</table>").size());
    std::string out = table.substr(0, body);
    // 100 rows of 100 cells, ten times, make the 100,000 cells that the benchmark reports as its
    // items.
    for (int i = 0; i < 10; ++i) out += rows;
    return out + "</table>";
  }();
  return html;
}

// An office-suite style table with x:num on the numeric cells.
const std::string& office_html() {
  static const std::string html = [] {
    std::string out = "<html><body><table border=0>";
    for (std::uint32_t r = 0; r < kRows; ++r) {
      out += "<tr height=20>";
      for (std::uint32_t c = 0; c < kCols; ++c) {
        const std::uint32_t i = r * kCols + c;
        if (i % 3 == 0) {
          // The attribute and the shown text differ on purpose of telling them apart: cell 3 has
          // x:num 3.750000 and shows 3.
          out += "<td class=xl65 align=right x:num=\"" + std::to_string(i * 1.25) + "\">" +
                 std::to_string(i) + "</td>";
        } else {
          // The entity gives the reader something to decode in each text cell.
          out += "<td class=xl66>item&nbsp;" + std::to_string(i) + "</td>";
        }
      }
      out += "</tr>";
    }
    return out + "</table></body></html>";
  }();
  return html;
}

void BM_WriteClipboardText(benchmark::State& state) {
  const tabloom::model::Workbook& wb = big_workbook();
  const RangeRef range = RangeRef::make(0, 0, kRows - 1, kCols - 1);
  for (auto _ : state) benchmark::DoNotOptimize(selection_to_text(wb, 0, range));
  // The product starts from the 64-bit iteration count, so it doesn't overflow the 32-bit
  // constants.
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_WriteClipboardText)->Unit(benchmark::kMillisecond);

void BM_ParseClipboardText(benchmark::State& state) {
  const std::string& text = big_text();
  for (auto _ : state) benchmark::DoNotOptimize(parse_clipboard_text(text));
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
  // Bytes are reported beside the cells because the input forms differ much in length for the same
  // number of cells.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseClipboardText)->Unit(benchmark::kMillisecond);

void BM_WriteClipboardHtml10k(benchmark::State& state) {
  const tabloom::model::Workbook& wb = big_workbook();
  // The first 100 of the workbook's 1,000 rows, which with 100 columns make 10,000 cells.
  const RangeRef range = RangeRef::make(0, 0, 99, kCols - 1);
  // The plain text is an input of the HTML writer; made once here, it stays out of the measured
  // time.
  const std::string text = selection_to_text(wb, 0, range).value();
  for (auto _ : state) benchmark::DoNotOptimize(clipboard_html_for_copy(wb, 0, range, text));
  state.SetItemsProcessed(state.iterations() * 100 * kCols);
}
BENCHMARK(BM_WriteClipboardHtml10k)->Unit(benchmark::kMillisecond);

void BM_ParseOwnClipboardHtml(benchmark::State& state) {
  // The table is put together at the first call, before the loop, so the time is that of parsing
  // alone.
  const std::string& html = own_html();
  for (auto _ : state) benchmark::DoNotOptimize(parse_clipboard_html(html));
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_ParseOwnClipboardHtml)->Unit(benchmark::kMillisecond);

void BM_ParseOfficeClipboardHtml(benchmark::State& state) {
  // Has the same number of cells as the program's own form, so the two parsing times can be
  // compared cell for cell.
  const std::string& html = office_html();
  for (auto _ : state) benchmark::DoNotOptimize(parse_clipboard_html(html));
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_ParseOfficeClipboardHtml)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace clipboard_bench
