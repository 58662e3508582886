// The round trip of `check`: the recalculated workbook written as an OOXML
// package in memory, the package itself inspected, relationship kinds that
// the source used and the written package lost, and the package read back
// as an open shows it and compared with the workbook given.
#include <filesystem>
#include <set>

#include "calc/state.h"
#include "check.h"
#include "check_package.h"
#include "cli_text.h"
#include "engine/file/file_format.h"
#include "engine/file/file_open.h"

namespace tabloom::cli {

namespace {

// The in-memory name of the written package: the source's own kind of
// package when it is one of the OOXML workbook kinds, so that a
// macro-enabled workbook keeps its macro content type and VBA project.
std::string round_trip_name(std::string_view source_path) {
  const std::string ext = ascii_lowered(std::filesystem::path(source_path).extension().string());
  if (ext == ".xlsm" || ext == ".xltx" || ext == ".xltm") return "roundtrip" + ext;
  return "roundtrip.xlsx";
}

}  // namespace

bool round_trip_clean(const RoundTripResult& result) {
  if (result.error) return false;
  return std::all_of(result.sections.begin(), result.sections.end(),
                     [](const FindingSection& s) { return s.diffs() == 0; });
}

RoundTripResult run_round_trip(const model::Workbook& workbook, std::string_view source_bytes,
                               std::string_view source_path, const CheckOptions& options) {
  RoundTripResult result;
  const std::string name = round_trip_name(source_path);
  engine::CommandResult<std::string> written = engine::save_format_for_path(workbook, name);
  if (!written.ok()) {
    result.error = "write failed: " + written.error().text();
    return result;
  }
  const std::string& bytes = written.value();

  FindingSection package_section("package", options.max_report);
  auto structure = check_package(bytes);
  if (!structure.ok()) {
    package_section.push(structure.error());
  } else {
    for (std::string& finding : *structure) package_section.push(std::move(finding));
  }
  auto source_inventory = relationship_inventory(source_bytes);
  auto written_inventory = source_inventory.ok()
                               ? relationship_inventory(bytes)
                               : core::Result<RelationshipInventory>(RelationshipInventory{});
  if (source_inventory.ok() && written_inventory.ok()) {
    for (const auto& entry : *source_inventory) {
      // How values and formula results are stored is the writer's choice:
      // a dropped calculation chain or a package without shared strings
      // loses nothing that the comparison of values would not see.
      if (entry.first == "calcchain" || entry.first == "sharedstrings") continue;
      if (written_inventory->count(entry.first)) continue;
      package_section.push_with([&] { return "lost relationship " + entry.second; });
    }
  }
  const std::set<std::string> written_styles = custom_table_style_names(bytes);
  for (const std::string& style : custom_table_style_names(source_bytes)) {
    if (!written_styles.count(style)) package_section.push_with([&] { return "lost custom table style " + style; });
  }

  engine::CommandResult<engine::OpenedWorkbook> read_back =
      engine::open_workbook_bytes(name, bytes, std::nullopt, false);
  if (!read_back.ok()) {
    result.sections.push_back(std::move(package_section));
    result.error = "reading the written file failed: " + read_back.error().text();
    return result;
  }
  // Compared as an open shows it: results the file leaves to the reader
  // (formulas without a cached value, legacy array formulas) computed.
  model::Workbook shown = std::move(read_back.value().workbook);
  calc::CalcState open_state;
  open_state.recalc_on_open(shown);
  result.sections = compare_workbooks(workbook, shown, options.max_report);
  for (FindingSection& section : result.sections)
    if (section.name() == "pivots") find_redrawn_pivots(workbook, options.tolerance, section);
  result.sections.push_back(std::move(package_section));
  return result;
}

}  // namespace tabloom::cli
