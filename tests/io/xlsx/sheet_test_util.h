// Reading one worksheet part from a small in-memory package, for the tests of
// the worksheet reader.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/xlsx/read_context.h"
#include "io/xlsx/sheet_reader.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx::testing {

inline constexpr std::string_view kSheetPart = "xl/worksheets/sheet1.xml";

// `<worksheet>` with the main namespace around the given children.
inline std::string worksheet(std::string_view children) {
  return std::string("<worksheet xmlns=\"") + std::string(kMainNs) + "\" xmlns:r=\"" + std::string(kRelNs) + "\">" +
         std::string(children) + "</worksheet>";
}

// `<sheetData>` holding the given rows.
inline std::string sheet_data(std::string_view rows) {
  return worksheet("<sheetData>" + std::string(rows) + "</sheetData>");
}

// A package, its context and the sheet read from kSheetPart.
class SheetFixture {
 public:
  explicit SheetFixture(PartList parts) : bytes_(make_package(parts)) {
    auto opened = package::open_package(as_bytes(bytes_));
    EXPECT_TRUE(opened.ok());
    if (opened.ok()) package_ = std::make_unique<package::Package>(std::move(opened).value());
  }
  // One worksheet part.
  static SheetFixture of(std::string_view sheet_xml) { return SheetFixture({{std::string(kSheetPart), std::string(sheet_xml)}}); }

  WorkbookReadContext& context() {
    if (!context_) context_ = std::make_unique<WorkbookReadContext>(*package_);
    return *context_;
  }
  XlsxResult<model::Sheet> read(std::string_view part = kSheetPart) {
    return read_worksheet_part(context(), part, "Data");
  }
  // The sheet, or an empty one after a failed expectation.
  model::Sheet sheet() {
    auto read_sheet = read();
    EXPECT_TRUE(read_sheet.ok()) << (read_sheet.ok() ? "" : read_sheet.error().message());
    return read_sheet.ok() ? std::move(read_sheet).value() : model::Sheet();
  }
  const std::vector<std::string>& warnings() { return context().warnings.texts(); }

 private:
  std::string bytes_;
  std::unique_ptr<package::Package> package_;
  std::unique_ptr<WorkbookReadContext> context_;
};

inline core::Value value_at(const model::Sheet& sheet, std::string_view a1) {
  const auto at = core::CellRef::parse_a1(a1);
  const auto cell = at ? sheet.cell(*at) : std::nullopt;
  return cell ? cell->value() : core::Value();
}

// The formula text at the cell, or none.
inline std::optional<std::string> formula_at(const model::Sheet& sheet, std::string_view a1) {
  const auto at = core::CellRef::parse_a1(a1);
  const auto cell = at ? sheet.cell(*at) : std::nullopt;
  if (!cell || !cell->has_formula()) return std::nullopt;
  return cell->formula()->text();
}

}  // namespace tabloom::io::xlsx::testing
