// Small packages for the preservation tests: relationship parts and content
// types from short lists, and an opened package with its reading context.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/xlsx/preserve/internal/passthrough.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx::testing {

inline constexpr std::string_view kOfficeRelPrefix =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Rel {
  std::string id;
  std::string kind;  // appended to the officeDocument relationship namespace unless it holds "://"
  std::string target;
  bool external = false;
};

inline std::string rels_xml(const std::vector<Rel>& rels) {
  std::string out =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (const Rel& r : rels) {
    const std::string type =
        r.kind.find("://") == std::string::npos ? std::string(kOfficeRelPrefix) + r.kind : r.kind;
    out += "<Relationship Id=\"" + r.id + "\" Type=\"" + type + "\" Target=\"" + r.target + "\"";
    if (r.external) out += " TargetMode=\"External\"";
    out += "/>";
  }
  return out + "</Relationships>";
}

// Defaults for rels, xml, bin, png and vml; one Override per given pair.
inline std::string content_types_xml(const std::vector<std::pair<std::string, std::string>>& overrides = {}) {
  std::string out =
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"/>)"
      R"(<Default Extension="png" ContentType="image/png"/>)"
      R"(<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>)";
  for (const auto& [name, type] : overrides) {
    out += "<Override PartName=\"" + name + "\" ContentType=\"" + type + "\"/>";
  }
  return out + "</Types>";
}

// The bytes, the package over them and a reading context, kept together.
class OpenedPackage {
 public:
  explicit OpenedPackage(const PartList& parts, const package::PackageLimits& limits = {})
      : OpenedPackage(make_package(parts), limits) {}
  // A package from the bytes of a file.
  static std::unique_ptr<OpenedPackage> from_bytes(std::string bytes) {
    return std::unique_ptr<OpenedPackage>(new OpenedPackage(std::move(bytes), package::PackageLimits{}));
  }
  WorkbookReadContext& context() { return *context_; }
  std::vector<std::string> warnings() const { return context_->warnings.texts(); }

 private:
  OpenedPackage(std::string bytes, const package::PackageLimits& limits)
      : bytes_(std::make_unique<std::string>(std::move(bytes))) {
    auto opened = package::open_package(as_bytes(*bytes_), limits);
    EXPECT_TRUE(opened.ok());
    if (opened.ok()) package_.emplace(std::move(opened).value());
    context_ = std::make_unique<WorkbookReadContext>(*package_);
  }

  std::unique_ptr<std::string> bytes_;
  std::optional<Package> package_;
  std::unique_ptr<WorkbookReadContext> context_;
};

// A relationship as the reader records it, its type in the officeDocument namespace.
inline Relationship make_relationship(std::string id, std::string kind, std::string target,
                                      bool external = false) {
  Relationship r;
  r.id = std::move(id);
  r.type = std::string(kOfficeRelPrefix) + kind;
  r.kind = std::move(kind);
  r.target = target;
  r.raw_target = std::move(target);
  r.external = external;
  return r;
}

inline std::vector<std::string> part_names(const Passthrough& record) {
  std::vector<std::string> names;
  for (const PassthroughPart& part : record.parts) names.push_back(part.name);
  return names;
}

inline std::string part_text(const PassthroughPart& part) {
  return part.data ? std::string(part.data->begin(), part.data->end()) : std::string();
}

}  // namespace tabloom::io::xlsx::testing
