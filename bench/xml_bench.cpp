// Benchmarks of the XML layer on a generated worksheet part of about 30 MB:
// tokenizing alone, and building the tree with every row streamed away.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "package/xml/element.h"
#include "package/xml/reader.h"
#include "package/xml/text.h"

// Private to this file: benchmarks compile together in unity batches.
namespace xml_bench {

namespace {

using namespace tabloom::package;

// A worksheet part as spreadsheet programs write it: rows of numeric,
// shared-string, inline-string and formula cells, ten columns a row.
const std::string& sheet_part() {
  static const std::string text = [] {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1:J100000\"/><sheetData>";
    for (std::uint32_t row = 0; s.size() < 30'000'000; ++row) {
      s += "<row r=\"";
      push_decimal_u64(s, row + 1);
      s += "\" spans=\"1:10\">";
      for (std::uint32_t col = 0; col < 10; ++col) {
        s += "<c r=\"";
        push_cell_ref_a1(s, row, col);
        switch (col % 5) {
          case 0:
          case 1:
            s += "\" s=\"3\"><v>";
            format_xml_number_into(s, real(rng));
            s += "</v></c>";
            break;
          case 2:
            s += "\" t=\"s\"><v>";
            push_decimal_u64(s, row % 977);
            s += "</v></c>";
            break;
          case 3:
            s += "\" t=\"inlineStr\"><is><t>item &amp; caf\xC3\xA9 ";
            push_decimal_u64(s, row);
            s += "</t></is></c>";
            break;
          default:
            s += "\"><f>SUM(A";
            push_decimal_u64(s, row + 1);
            s += ":B";
            push_decimal_u64(s, row + 1);
            s += ")&lt;10</f><v>1</v></c>";
        }
      }
      s += "</row>";
    }
    s += "</sheetData></worksheet>";
    return s;
  }();
  return text;
}

void BM_XmlTokenize(benchmark::State& state) {
  const std::string& part = sheet_part();
  for (auto _ : state) {
    XmlReader reader(part);
    std::size_t events = 0;
    while (reader.next() && reader.kind() != XmlEventKind::End) ++events;
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * part.size()));
}
BENCHMARK(BM_XmlTokenize)->Unit(benchmark::kMillisecond);

void BM_XmlTreeStreamingRows(benchmark::State& state) {
  const std::string& part = sheet_part();
  for (auto _ : state) {
    std::size_t cells = 0;
    auto root = XmlElement::parse_with_limits(part, {"row"}, [&](XmlElement row) -> XlsxResult<void> {
      cells += row.children.size();
      return {};
    });
    benchmark::DoNotOptimize(root.ok());
    benchmark::DoNotOptimize(cells);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * part.size()));
}
BENCHMARK(BM_XmlTreeStreamingRows)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace xml_bench
