// Builders of OpenDocument test packages: the media type, an optional
// manifest and the content part around the given tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/zip/zip_writer.h"

namespace tabloom::io::ods::test_util {

inline constexpr std::string_view kMime = "application/vnd.oasis.opendocument.spreadsheet";

// A content part whose spreadsheet body holds `body`.
inline std::string content_doc(std::string_view body) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>)"
         R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
         R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
         R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
         R"(xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0">)"
         R"(<office:body><office:spreadsheet>)" +
         std::string(body) + "</office:spreadsheet></office:body></office:document-content>";
}

// One table of the given rows.
inline std::string table(std::string_view name, std::string_view rows) {
  return R"(<table:table table:name=")" + std::string(name) + R"(">)" + std::string(rows) + "</table:table>";
}

inline std::string zip_entries(const std::vector<std::pair<std::string, std::string>>& entries) {
  tabloom::package::zip::ZipWriter zip;
  for (const auto& [name, text] : entries)
    (void)zip.add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  auto done = zip.finish();
  return std::string(done->begin(), done->end());
}

// A package with the media type, the manifest when given, and the content part when given.
inline std::string ods_package(std::optional<std::string> content, std::optional<std::string> manifest = std::nullopt,
                               std::string_view mime = kMime) {
  std::vector<std::pair<std::string, std::string>> entries{{"mimetype", std::string(mime)}};
  if (manifest) entries.emplace_back("META-INF/manifest.xml", *manifest);
  if (content) entries.emplace_back("content.xml", *content);
  return zip_entries(entries);
}

}  // namespace tabloom::io::ods::test_util
