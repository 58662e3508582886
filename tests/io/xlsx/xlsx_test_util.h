// Small packages for the OOXML reader tests, built from (part name, text)
// pairs with the program's own ZIP writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/opc/package.h"

namespace tabloom::io::xlsx::testing {

using PartList = std::vector<std::pair<std::string, std::string>>;

inline std::string make_package(const PartList& parts) {
  package::zip::ZipWriter writer = package::new_zip_writer();
  for (const auto& [name, text] : parts) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    auto written = package::write_zip_entry(writer, name, {data, text.size()});
    if (!written.ok()) return {};
  }
  auto bytes = package::finish_zip_writer(writer);
  if (!bytes.ok()) return {};
  return std::string(bytes->begin(), bytes->end());
}

// Every entry of a ZIP package in entry order with its text; empty when the
// bytes do not open as a package.
inline PartList unzip_package(std::span<const std::uint8_t> bytes) {
  PartList out;
  auto opened = package::open_package(bytes);
  if (!opened.ok()) return out;
  for (const std::string& name : opened->part_names()) {
    auto part = package::read_package_part_default(*opened, name);
    std::string text;
    if (part.ok() && *part) text.assign((*part)->begin(), (*part)->end());
    out.emplace_back(name, std::move(text));
  }
  return out;
}

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A workbook package of worksheets given by name and part text, with
// more elements after the workbook part's sheet list, more parts, and
// their workbook relationships and content types.
struct WorkbookParts {
  std::vector<std::pair<std::string, std::string>> sheets;  // name, worksheet part text
  std::string after_sheets;                                 // e.g. definedNames
  PartList extra_parts;
  std::string relationships;  // Relationship elements of the workbook part, from rId100 on
  std::string content_types;  // Override elements
};

inline std::string workbook_package(const WorkbookParts& book) {
  std::string types =
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)";
  std::string sheets;
  std::string relationships = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  PartList parts;
  for (std::size_t i = 0; i < book.sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    types += R"(<Override PartName="/xl/worksheets/sheet)" + n +
             R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
    sheets += R"(<sheet name=")" + book.sheets[i].first + R"(" sheetId=")" + n + R"(" r:id="rId)" + n + R"("/>)";
    relationships += R"(<Relationship Id="rId)" + n +
                     R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)" +
                     n + R"(.xml"/>)";
    parts.emplace_back("xl/worksheets/sheet" + n + ".xml", book.sheets[i].second);
  }
  parts.emplace_back("[Content_Types].xml", types + book.content_types + "</Types>");
  parts.emplace_back("_rels/.rels",
                     R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                     R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
                     R"(</Relationships>)");
  parts.emplace_back("xl/workbook.xml",
                     R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                     R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)" +
                         sheets + "</sheets>" + book.after_sheets + "</workbook>");
  parts.emplace_back("xl/_rels/workbook.xml.rels", relationships + book.relationships + "</Relationships>");
  parts.insert(parts.end(), book.extra_parts.begin(), book.extra_parts.end());
  return make_package(parts);
}

inline constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace tabloom::io::xlsx::testing
