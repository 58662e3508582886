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

inline constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace tabloom::io::xlsx::testing
