// DrawingML snippets for the drawing reader tests: the drawing root, cell
// anchors, pictures and shapes, and a drawing part read from a small package.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../preserve_test_util.h"
#include "io/xlsx/drawing/internal/drawing_reader.h"
#include "model/sheet.h"
#include "package/opc/relationships.h"

namespace tabloom::io::xlsx::testing {

inline constexpr std::string_view kDrawingPart = "xl/drawings/drawing1.xml";
inline constexpr std::string_view kDrawingRels = "xl/drawings/_rels/drawing1.xml.rels";

// `<xdr:wsDr>` with the usual prefixes around the given children.
inline std::string ws_dr(std::string_view children) {
  return std::string(
             R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
             R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
             R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
             R"(xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" )"
             R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)") +
         std::string(children) + "</xdr:wsDr>";
}

inline std::string marker(std::string_view tag, long col, long row, long col_off = 0, long row_off = 0) {
  const std::string t(tag);
  return "<xdr:" + t + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" +
         std::to_string(col_off) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
         std::to_string(row_off) + "</xdr:rowOff></xdr:" + t + ">";
}

// A twoCellAnchor from B2 to D5 around the objects.
inline std::string anchored(std::string_view objects) {
  return "<xdr:twoCellAnchor>" + marker("from", 1, 1) + marker("to", 3, 4) + std::string(objects) +
         "<xdr:clientData/></xdr:twoCellAnchor>";
}

// A picture whose blip embeds `embed` (none without one); `c_nv_pr_inner`
// goes inside cNvPr (a hlinkClick).
inline std::string picture(std::string_view embed, std::string_view descr = "",
                           std::string_view c_nv_pr_inner = "") {
  std::string out = R"(<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="Picture 1")";
  if (!descr.empty()) out += " descr=\"" + std::string(descr) + "\"";
  out += ">" + std::string(c_nv_pr_inner) + "</xdr:cNvPr><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip";
  if (!embed.empty()) out += " r:embed=\"" + std::string(embed) + "\"";
  return out + R"(/></xdr:blipFill><xdr:spPr><a:prstGeom prst="rect"/></xdr:spPr></xdr:pic>)";
}

// A rectangle shape named `name` with `c_nv_pr_inner` inside its cNvPr.
inline std::string rect_shape(std::string_view name, std::string_view c_nv_pr_inner = "") {
  return R"(<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="3" name=")" + std::string(name) + R"(">)" +
         std::string(c_nv_pr_inner) +
         R"(</xdr:cNvPr><xdr:cNvSpPr/></xdr:nvSpPr>)"
         R"(<xdr:spPr><a:prstGeom prst="rect"/></xdr:spPr></xdr:sp>)";
}

// The part, its relationships part when there are any, and more parts.
inline PartList part_with_rels(std::string_view name, std::string_view xml, const std::vector<Rel>& rels,
                               PartList more) {
  PartList out = {{std::string(name), std::string(xml)}};
  if (!rels.empty()) out.emplace_back(package::relationships_part_name(name), rels_xml(rels));
  for (auto& part : more) out.push_back(std::move(part));
  return out;
}

// A package and a reader that adds objects to one sheet.
class SheetObjectsFixture {
 public:
  using Reader = std::function<XlsxResult<void>(WorkbookReadContext&, model::Sheet&)>;

  SheetObjectsFixture(const PartList& parts, Reader reader, const package::PackageLimits& limits = {})
      : opened_(parts, limits), reader_(std::move(reader)) {}

  XlsxResult<void> read() { return reader_(opened_.context(), sheet_); }
  // Reads and expects success.
  const model::Sheet& sheet() {
    auto done = read();
    EXPECT_TRUE(done.ok()) << (done.ok() ? "" : done.error().message());
    return sheet_;
  }
  WorkbookReadContext& context() { return opened_.context(); }
  std::vector<std::string> warnings() const { return opened_.warnings(); }

 private:
  OpenedPackage opened_;
  Reader reader_;
  model::Sheet sheet_ = model::Sheet::new_named("Data");
};

// A sheet read from one drawing part with its relationships and other parts.
class DrawingFixture : public SheetObjectsFixture {
 public:
  DrawingFixture(std::string_view drawing_xml, const std::vector<Rel>& rels, PartList more = {},
                 const package::PackageLimits& limits = {})
      : SheetObjectsFixture(
            part_with_rels(kDrawingPart, drawing_xml, rels, std::move(more)),
            [](WorkbookReadContext& context, model::Sheet& sheet) {
              return read_drawing_part(context, kDrawingPart, sheet);
            },
            limits) {}
};

}  // namespace tabloom::io::xlsx::testing
