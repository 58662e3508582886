// Shared pieces of the sheet-feature reader tests: XML snippets parsed into
// element trees, a read context over an empty package, and the real
// workbooks of the shared fixtures folder opened for one part.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/xlsx/read_context.h"
#include "package/opc/xml_part.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx::testing {

inline package::XmlElement xml(std::string_view text) {
  auto parsed = package::XmlElement::parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(parsed).value() : package::XmlElement{};
}

// A package and the read context over it; the bytes outlive the package.
class PackageContext {
 public:
  explicit PackageContext(std::string bytes) : bytes_(std::move(bytes)) {
    auto opened = package::open_package(as_bytes(bytes_));
    EXPECT_TRUE(opened.ok());
    if (!opened.ok()) opened = package::open_package(as_bytes(empty_package()));
    package_ = std::make_unique<package::Package>(std::move(opened).value());
    context_ = std::make_unique<WorkbookReadContext>(*package_);
  }
  PackageContext() : PackageContext(empty_package()) {}

  WorkbookReadContext& context() { return *context_; }
  const std::vector<std::string>& warnings() const { return context_->warnings.texts(); }
  package::Package& package() { return *package_; }

  // The element tree of a part; an empty element (after a test failure) when absent.
  package::XmlElement part(std::string_view name) {
    auto read = package::read_xml_package_part(*package_, name);
    EXPECT_TRUE(read.ok() && read->has_value()) << name;
    if (!read.ok() || !read->has_value()) return package::XmlElement{};
    return std::move(**read);
  }

 private:
  static std::string empty_package() { return make_package({{"empty.xml", "<a/>"}}); }

  std::string bytes_;
  std::unique_ptr<package::Package> package_;
  std::unique_ptr<WorkbookReadContext> context_;
};

// The bytes of a workbook of the shared fixtures; empty when unreadable.
inline std::string shared_fixture(std::string_view file) {
  std::ifstream in(std::string(YXO_SHARED_FIXTURES_DIR) + "/" + std::string(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tabloom::io::xlsx::testing
