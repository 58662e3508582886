// Shared pieces of the ink tests: InkML documents assembled from their
// parts, a package holding one ink part, and a drawing's content part read
// through the InkML reader.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../feature_test_util.h"
#include "io/xlsx/ink/internal/inkml.h"

namespace tabloom::io::xlsx::testing {

// Written without a leading slash, the form used for the part's key in the package and for
// relationship targets. The content types name the same part with a leading slash, as a separate
// literal in read_ink_document, so the two must be changed together.
inline constexpr std::string_view kInkPart = "xl/customXml/ink1.xml";
// Compared as text against the key that is read, so its lower case matters.
inline constexpr std::string_view kInkGuid = "{0b8d1c52-3f4e-4a9b-8c7d-6e5f4a3b2c1d}";

// A contentPart element of a drawing; `extra` goes inside it.
inline std::string content_part_xml(std::string_view relationship_id, std::string_view extra) {
  // The prefixes xdr14 and a are bound here because the fragment from creation_id_xml uses them
  // without declaring them. Both arguments are pasted in unescaped.
  return std::string(
             "<xdr:contentPart "
             "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
             "xmlns:xdr14=\"http://schemas.microsoft.com/office/excel/2010/spreadsheetDrawing\" "
             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"") +
         std::string(relationship_id) + "\">" + std::string(extra) + "</xdr:contentPart>";
}

// Not well-formed on its own: it has to go inside content_part_xml, which binds its outer
// prefixes.
inline std::string creation_id_xml(std::string_view id) {
  return "<xdr14:nvContentPartPr><xdr14:cNvPr id=\"2\" name=\"Ink 2\"><a:extLst>"
         "<a:ext uri=\"{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}\">"
         "<a16:creationId xmlns:a16=\"http://schemas.microsoft.com/office/drawing/2014/main\" id=\"" +
         std::string(id) + "\"/></a:ext></a:extLst></xdr14:cNvPr></xdr14:nvContentPartPr>";
}

// An InkML document built from its variable pieces.
struct InkmlDoc {
  // Tests append a third channel to this string, and the trace then needs a third value in each
  // point.
  std::string channels = R"(<channel name="X" type="integer"/><channel name="Y" type="integer"/>)";
  // At 1000 units per cm, a trace value of 1000 is 1 cm, or about 37.8 px.
  std::string channel_properties =
      R"(<channelProperties><channelProperty channel="X" name="resolution" value="1000"/>)"
      R"(<channelProperty channel="Y" name="resolution" value="1000"/></channelProperties>)";
  // With no tip, tool or effect this reads as the default pen. The first of a repeated property
  // counts, so appending another width changes nothing.
  std::string brush = R"(<brushProperty name="width" value="0.05" units="cm"/>)"
                      R"(<brushProperty name="height" value="0.05" units="cm"/>)"
                      R"(<brushProperty name="color" value="#1F5FC9"/>)";
  // Two points, since the reader refuses a trace with one.
  std::string trace = "!0 !0,!1000 !0";
  // These must match the ids ctx and brush that text() writes.
  std::string trace_refs = R"(contextRef="#ctx" brushRef="#brush")";

  std::string text() const {
    // Some tests edit the result by position: the root name takes characters 1 to 3 and the
    // closing tag the last 6. A prefix on the root, or text after it, would break them.
    return R"(<ink xmlns="http://www.w3.org/2003/InkML"><definitions><context xml:id="ctx"><inkSource xml:id="src">)"
           "<traceFormat>" +
           channels + "</traceFormat>" + channel_properties +
           R"(</inkSource></context><brush xml:id="brush">)" + brush + "</brush></definitions><trace " +
           trace_refs + ">" + trace + "</trace></ink>";
  }
};

// The Default entry makes each .xml part plain application/xml, so the ink part is recognised by
// its Override alone.
inline std::string content_types_xml(std::string_view part_name, std::string_view content_type) {
  return "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"" +
         std::string(part_name) + "\" ContentType=\"" + std::string(content_type) + "\"/></Types>";
}

inline package::Relationship ink_relationship(std::string id = "rId1", std::string kind = "customXml",
                                              std::string target = std::string(kInkPart),
                                              bool external = false) {
  package::Relationship r;
  r.id = std::move(id);
  // Has to run before kind is moved from on the next line, or the type would lose its last
  // segment.
  r.type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + kind;
  r.kind = std::move(kind);
  r.target = target;
  r.raw_target = target;
  r.external = external;
  return r;
}

// Gives equal values on each call, so a test can compare a shape's anchor with a second call.
inline model::Anchor ink_anchor() {
  model::Anchor a;
  a.cell = core::CellRef{2, 1};
  a.dx = 4.0f;
  a.dy = 6.0f;
  a.width = 120.0f;
  a.height = 80.0f;
  return a;
}

// The shape read from a package of the given parts, with the content part
// and the drawing relationships given.
inline std::optional<model::Shape> read_ink_from(const PartList& parts, std::string_view content_part,
                                                 const std::vector<package::Relationship>& relationships) {
  PackageContext package(make_package(parts));
  // Empty when the content types are missing or malformed. It is passed on as it is, so those
  // cases also test how the reader handles it.
  const std::optional<InkPartNames> names = read_inkml_part_names(package.package());
  const package::XmlElement element = xml(content_part);
  return read_inkml(package.context(), relationships, element, names, ink_anchor());
}

// The shape of one InkML document declared and related in the usual way.
inline std::optional<model::Shape> read_ink_document(std::string_view inkml,
                                                     std::string_view extra = creation_id_xml(kInkGuid)) {
  // The default creation id fixes the shape's key, so whole styles can be compared. With an empty
  // `extra` the reader makes up a new key on each call.
  const PartList parts = {
      {"[Content_Types].xml", content_types_xml("/xl/customXml/ink1.xml", kInkmlContentType)},
      {std::string(kInkPart), std::string(inkml)}};
  return read_ink_from(parts, content_part_xml("rId1", extra), {ink_relationship()});
}

}  // namespace tabloom::io::xlsx::testing
