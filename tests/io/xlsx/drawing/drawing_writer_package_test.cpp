// A sheet's drawing in a saved package: media, chart, chart style and
// drawing parts numbered across the workbook, their content types and
// relationships, the worksheet's drawing element, object hyperlinks, the
// warnings for what cannot be written, and the package reading back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../xlsx_test_util.h"
#include "drawing_writer_test_util.h"
#include "io/xlsx/drawing/internal/drawing_parts.h"
#include "io/xlsx/workbook_reader.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/workbook.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {
namespace drawing_writer_package_test {
namespace {

using drawing_writer_testing::count_of;
using drawing_writer_testing::parsed;
using package::XmlElement;

// Tests append the last word of a relationship type to this prefix. It is a string_view, so it is
// turned into a std::string before anything is added with +.
constexpr std::string_view kOfficeRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// One saved workbook in three views: the raw package bytes for reading back, the unpacked parts by
// full name, and the writer's warnings. After a failed write only the warnings can be filled.
struct Saved {
  std::vector<std::uint8_t> bytes;
  std::map<std::string, std::string> parts;
  std::vector<std::string> warnings;

  bool has(const std::string& name) const { return parts.count(name) > 0; }
  // Returns a reference, so the fallback is a static empty string that outlives the call. A
  // missing part therefore reads as empty text, and `has` is the way to tell missing from empty.
  const std::string& part(const std::string& name) const {
    static const std::string kMissing;
    const auto it = parts.find(name);
    return it == parts.end() ? kMissing : it->second;
  }
};

// Uses EXPECT and an early return because ASSERT macros work only in functions returning void. The
// error message is evaluated only when the check fails, so `error()` is not touched on a good
// result.
Saved save(const model::Workbook& workbook) {
  Saved out;
  auto bytes = write_xlsx_package(workbook, PackageKind::Xlsx, &out.warnings);
  EXPECT_TRUE(bytes.ok()) << bytes.error().message();
  if (!bytes.ok()) return out;
  out.bytes = *bytes;
  // The texts are moved out of the unpacked list. The packed bytes stay in `out.bytes` because
  // some tests hand them to the reader.
  for (auto& [name, text] : testing::unzip_package(out.bytes)) out.parts[name] = std::move(text);
  return out;
}

// Starts from a workbook without sheets so that a name's position is its sheet index. The name at
// index 0 is saved as sheet1.xml, the one at index 2 as sheet3.xml.
model::Workbook workbook_with(const std::vector<std::string>& names) {
  model::Workbook wb = model::Workbook::without_sheets();
  for (const std::string& name : names)
    wb.sheets.push_back(model::make_sheet_block(model::Sheet::new_named(name)));
  return wb;
}

// The defaulted comparison covers id, type, target and mode together, so an expected list also
// pins which id was given to which target.
struct Rel {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
  bool operator==(const Rel&) const = default;
};

// Lets gtest print readable entries when two relationship lists differ. It sits in the same
// namespace as Rel so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Rel& r) {
  return os << r.id << " " << r.type << " " << r.target << (r.external ? " External" : "");
}

// Keeps document order, so comparing lists checks the order of writing too. A part that does not
// exist gives an empty list and is not parsed.
std::vector<Rel> relationships(const Saved& saved, const std::string& name) {
  std::vector<Rel> out;
  if (!saved.has(name)) return out;
  for (const XmlElement& r : parsed(saved.part(name)).children) {
    out.push_back({std::string(r.attr("Id").value_or("")), std::string(r.attr("Type").value_or("")),
                   std::string(r.attr("Target").value_or("")), r.attr("TargetMode") == "External"});
  }
  return out;
}

// Extension or part name -> content type.
std::map<std::string, std::string> content_types(const Saved& saved) {
  std::map<std::string, std::string> out;
  for (const XmlElement& e : parsed(saved.part("[Content_Types].xml")).children) {
    // Default entries are keyed by bare extension and the others by part name, which starts with a
    // slash. One map can hold both: "png" and "/xl/charts/chart1.xml" cannot collide.
    const auto key = e.name == "Default" ? e.attr("Extension") : e.attr("PartName");
    out[std::string(key.value_or(""))] = std::string(e.attr("ContentType").value_or(""));
  }
  return out;
}

// Gives the picture a size of 40 by 30 and leaves its anchor cell and offsets at their defaults.
// Passing an empty byte list makes a picture with no data, which the warning test relies on.
model::Image picture(std::vector<std::uint8_t> bytes, std::string mime) {
  model::Image image;
  image.data = model::make_shared_bytes(std::move(bytes));
  image.mime = std::move(mime);
  image.anchor.width = 40;
  image.anchor.height = 30;
  return image;
}

model::Chart chart_of(model::ChartKind kind) {
  model::Chart chart;
  chart.kind = kind;
  return chart;
}

// Objects are added as picture, shape, chart, but the drawing lists picture, chart, shape. The
// relationship ids follow the written order, and the shape takes none because it has no link.
TEST(DrawingPackage, APictureAShapeAndAChartAreSavedAndReadBack) {
  model::Workbook wb = workbook_with({"Data"});
  model::Sheet& sheet = *wb.sheet_mut(0);
  // The bytes are stored as they are, whatever they hold.
  const std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0xFF, 0xFE};
  sheet.images.push_back(picture(bytes, "image/png"));
  model::Shape shape;
  shape.text = "Note & <more>";
  shape.anchor.cell = core::CellRef{3, 2};
  shape.anchor.width = 120;
  shape.anchor.height = 40;
  sheet.shapes.push_back(shape);
  sheet.charts.push_back(chart_of(model::ChartKind::ColumnClustered));
  // The comment makes the worksheet carry a legacy drawing as well, which gives the new drawing
  // element a neighbour to be ordered against.
  model::Comment comment;
  comment.text = "a note";
  sheet.comments[core::CellRef{0, 0}] = comment;

  const Saved saved = save(wb);
  EXPECT_TRUE(saved.warnings.empty());
  // The expected string is built from iterators, so the zero byte in the data does not cut it
  // short.
  EXPECT_EQ(saved.part("xl/media/image1.png"), std::string(bytes.begin(), bytes.end()));
  EXPECT_TRUE(saved.has("xl/charts/chart1.xml"));
  EXPECT_FALSE(saved.has("xl/charts/_rels/chart1.xml.rels"));

  // Element and attribute lookups here use local names: "pic" finds xdr:pic. Text comes back
  // unescaped, so the ampersand and angle brackets compare as they were set.
  const XmlElement drawing = parsed(saved.part("xl/drawings/drawing1.xml"));
  ASSERT_EQ(drawing.children.size(), 3u);
  EXPECT_NE(drawing.children[0].child("pic"), nullptr);
  EXPECT_NE(drawing.children[1].child("graphicFrame"), nullptr);
  EXPECT_EQ(drawing.children[2].child_path({"sp", "txBody", "p", "r", "t"})->text, "Note & <more>");
  // Rows in an anchor are zero-based, so CellRef{3, 2} is written as row 3, not 4.
  EXPECT_EQ(drawing.children[2].child_path({"from", "row"})->text, "3");
  EXPECT_EQ(relationships(saved, "xl/drawings/_rels/drawing1.xml.rels"),
            (std::vector<Rel>{{"rId1", std::string(kOfficeRel) + "image", "../media/image1.png", false},
                              {"rId2", std::string(kOfficeRel) + "chart", "../charts/chart1.xml", false}}));

  // Lookups use `at`, which throws when an entry is missing and so fails the test instead of
  // comparing with an empty string.
  const auto types = content_types(saved);
  EXPECT_EQ(types.at("png"), "image/png");
  EXPECT_EQ(types.at("/xl/drawings/drawing1.xml"),
            "application/vnd.openxmlformats-officedocument.drawing+xml");
  EXPECT_EQ(types.at("/xl/charts/chart1.xml"),
            "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");

  // The worksheet refers to the drawing in its place: after the page
  // margins, before the comments' legacy drawing.
  std::string drawing_id;
  // The drawing's id is looked up by type, since the comment gives this sheet relationships of its
  // own. The test thus does not depend on which one is numbered first.
  for (const Rel& r : relationships(saved, "xl/worksheets/_rels/sheet1.xml.rels")) {
    if (r.type == std::string(kOfficeRel) + "drawing") {
      EXPECT_EQ(r.target, "../drawings/drawing1.xml");
      drawing_id = r.id;
    }
  }
  ASSERT_FALSE(drawing_id.empty());
  const std::string& worksheet = saved.part("xl/worksheets/sheet1.xml");
  const auto element = worksheet.find("<drawing r:id=\"" + drawing_id + "\"/>");
  ASSERT_NE(element, std::string::npos) << worksheet;
  EXPECT_LT(worksheet.find("<pageMargins"), element);
  EXPECT_GT(worksheet.find("<legacyDrawing"), element);

  auto read = read_xlsx_package(saved.bytes, nullptr);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(read->workbook.sheet(0)->name, "Data");
}

// Sheet One takes image1, chart1 and drawing1; sheet Two goes on with image2, chartEx2 and
// drawing2; sheet Three has no objects and takes no number. Identical image bytes still give two
// media parts.
TEST(DrawingPackage, PartsAreNumberedAcrossTheWorkbook) {
  model::Workbook wb = workbook_with({"One", "Two", "Three"});
  const std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0};
  // The two spellings of the JPEG type must end in one extension and one Default entry, because a
  // package may not declare the same extension twice.
  wb.sheet_mut(0)->images.push_back(picture(jpeg, "image/jpg"));
  model::Chart line = chart_of(model::ChartKind::Line);
  // The style text is carried through as it stands, so a bare element is enough and the saved part
  // must equal it exactly.
  line.style_part = "<cs:chartStyle/>";
  wb.sheet_mut(0)->charts.push_back(line);
  wb.sheet_mut(1)->images.push_back(picture(jpeg, "image/jpeg"));
  wb.sheet_mut(1)->charts.push_back(chart_of(model::ChartKind::Waterfall));

  const Saved saved = save(wb);
  EXPECT_TRUE(saved.has("xl/media/image1.jpeg"));
  EXPECT_TRUE(saved.has("xl/media/image2.jpeg"));
  EXPECT_EQ(count_of(saved.part("[Content_Types].xml"), "Extension=\"jpeg\""), 1u);
  EXPECT_EQ(content_types(saved).at("jpeg"), "image/jpeg");
  EXPECT_TRUE(saved.has("xl/drawings/drawing2.xml"));
  EXPECT_FALSE(saved.has("xl/drawings/drawing3.xml"));
  // The opening bracket in the search keeps a legacyDrawing element from matching.
  EXPECT_EQ(saved.part("xl/worksheets/sheet3.xml").find("<drawing"), std::string::npos);

  // A classic chart gets only the style part it kept.
  const std::string style_rel = "http://schemas.microsoft.com/office/2011/relationships/chartStyle";
  const std::string colors_rel = "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle";
  EXPECT_EQ(saved.part("xl/charts/style1.xml"), "<cs:chartStyle/>");
  EXPECT_FALSE(saved.has("xl/charts/colors1.xml"));
  EXPECT_EQ(relationships(saved, "xl/charts/_rels/chart1.xml.rels"),
            (std::vector<Rel>{{"rId1", style_rel, "style1.xml", false}}));

  // An extended chart always gets both, and the chartEx relationship.
  const auto types = content_types(saved);
  // Classic and extended charts share one count, so the first extended chart is number 2. Its
  // style and colour parts take the chart's number: colors2.xml exists although there is no
  // colors1.xml.
  EXPECT_EQ(types.at("/xl/charts/chartEx2.xml"), "application/vnd.ms-office.chartex+xml");
  EXPECT_EQ(types.at("/xl/charts/style2.xml"), "application/vnd.ms-office.chartstyle+xml");
  EXPECT_EQ(types.at("/xl/charts/colors2.xml"), "application/vnd.ms-office.chartcolorstyle+xml");
  EXPECT_EQ(relationships(saved, "xl/charts/_rels/chartEx2.xml.rels"),
            (std::vector<Rel>{{"rId1", style_rel, "style2.xml", false},
                              {"rId2", colors_rel, "colors2.xml", false}}));
  EXPECT_EQ(relationships(saved, "xl/drawings/_rels/drawing2.xml.rels"),
            (std::vector<Rel>{{"rId1", std::string(kOfficeRel) + "image", "../media/image2.jpeg", false},
                              {"rId2", "http://schemas.microsoft.com/office/2014/relationships/chartEx",
                               "../charts/chartEx2.xml", false}}));
  const XmlElement second = parsed(saved.part("xl/drawings/drawing2.xml"));
  ASSERT_EQ(second.children.size(), 2u);
  EXPECT_NE(second.children[1].child("AlternateContent"), nullptr);
}

// Covers the ways a link can end: an external relationship, a relationship to a worksheet part, an
// action alone, a location attribute, or a warning. A link that cannot be saved leaves its shape
// in place.
TEST(DrawingPackage, ObjectHyperlinksGetTheirRelationships) {
  model::Workbook wb = workbook_with({"One", "Two", "Data"});
  model::Sheet& sheet = *wb.sheet_mut(0);
  model::Image image = picture({0x89, 'P', 'N', 'G'}, "image/png");
  image.hyperlink =
      model::DrawingHyperlink{"https://example.com/a?b=1&c", true, std::nullopt, "Web", std::nullopt};
  sheet.images.push_back(image);
  // The third value decides how an internal target is written. Given "data", it finds sheet Data
  // regardless of case and yields sheet3.xml#B3; "Gone" matches no sheet. Without it, "#'Two'!C4"
  // becomes a location and needs no relationship.
  const model::DrawingHyperlink links[] = {
      {"#Data!B3", false, "data", std::nullopt, std::nullopt},
      {"#Gone!A1", false, "Gone", std::nullopt, std::nullopt},
      {std::nullopt, false, std::nullopt, std::nullopt, "ppaction://macro?name=Go"},
      {"C:/docs/book.xlsx", false, std::nullopt, std::nullopt, std::nullopt},
      {"#'Two'!C4", false, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const model::DrawingHyperlink& link : links) {
    model::Shape shape;
    shape.hyperlink = link;
    sheet.shapes.push_back(shape);
  }

  const Saved saved = save(wb);
  EXPECT_EQ(relationships(saved, "xl/drawings/_rels/drawing1.xml.rels"),
            (std::vector<Rel>{
                {"rId1", std::string(kOfficeRel) + "image", "../media/image1.png", false},
                {"rId2", std::string(kOfficeRel) + "hyperlink", "https://example.com/a?b=1&c", true},
                {"rId3", std::string(kOfficeRel) + "hyperlink", "../worksheets/sheet3.xml#B3", false}}));
  const XmlElement drawing = parsed(saved.part("xl/drawings/drawing1.xml"));
  // One picture and five shapes: both shapes whose links were left out are still written.
  ASSERT_EQ(drawing.children.size(), 6u);
  const XmlElement* web = drawing.children[0].child_path({"pic", "nvPicPr", "cNvPr", "hlinkClick"});
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->attr("id"), "rId2");
  EXPECT_EQ(web->attr("tooltip"), "Web");
  // The picture is child 0, so shape number i, counted from one as in the warnings, is child i.
  const auto shape_link = [&](std::size_t i) {
    return drawing.children[i].child_path({"sp", "nvSpPr", "cNvPr", "hlinkClick"});
  };
  ASSERT_NE(shape_link(1), nullptr);
  EXPECT_EQ(shape_link(1)->attr("id"), "rId3");
  EXPECT_EQ(shape_link(2), nullptr);
  ASSERT_NE(shape_link(3), nullptr);
  // A link with only an action has nothing to point at, so it gets no relationship id.
  EXPECT_EQ(shape_link(3)->attr("id"), std::nullopt);
  EXPECT_EQ(shape_link(3)->attr("action"), "ppaction://macro?name=Go");
  EXPECT_EQ(shape_link(4), nullptr);
  ASSERT_NE(shape_link(5), nullptr);
  EXPECT_EQ(shape_link(5)->attr("location"), "'Two'!C4");
  EXPECT_EQ(
      saved.warnings,
      (std::vector<std::string>{
          "sheet \"One\": the hyperlink of shape 2 to sheet \"Gone\" could not be saved and was left out",
          "sheet \"One\": the hyperlink of shape 4 to C:/docs/book.xlsx could not be saved and was left "
          "out"}));
}

// Pins the order of warnings, by sheet and then pictures before shapes, and that ordinals in them
// start at one within their sheet.
TEST(DrawingPackage, WhatCannotBeWrittenIsToldNotDropped) {
  model::Workbook wb = workbook_with({"Ink", "Empty"});
  model::Sheet& sheet = *wb.sheet_mut(0);
  sheet.images.push_back(picture({}, "image/png"));
  model::Shape stroke;
  stroke.kind = model::ShapeKind::Ink;
  stroke.text = "no points here";
  stroke.line = model::Color::rgb(0, 0, 255);
  sheet.shapes.push_back(stroke);
  // A default shape can be written, so drawing1 ends with exactly one child beside the two
  // left-out objects.
  sheet.shapes.emplace_back();
  wb.sheet_mut(1)->images.push_back(picture({}, "image/png"));

  const Saved saved = save(wb);
  EXPECT_EQ(saved.warnings,
            (std::vector<std::string>{
                "sheet \"Ink\": picture 1 has no image data and was left out",
                "sheet \"Ink\": shape 1 (an ink stroke) could not be written and was left out",
                "sheet \"Empty\": picture 1 has no image data and was left out"}));
  EXPECT_EQ(parsed(saved.part("xl/drawings/drawing1.xml")).children.size(), 1u);
  // A sheet whose only picture has no data keeps an empty drawing.
  EXPECT_EQ(parsed(saved.part("xl/drawings/drawing2.xml")).children.size(), 0u);
  // With no picture data there is nothing to relate to, and an empty relationships part is not
  // written.
  EXPECT_FALSE(saved.has("xl/drawings/_rels/drawing2.xml.rels"));
  EXPECT_NE(saved.part("xl/worksheets/sheet2.xml").find("<drawing r:id="), std::string::npos);
  for (const auto& [name, text] : saved.parts) EXPECT_FALSE(name.starts_with("xl/media/")) << name;
  auto read = read_xlsx_package(saved.bytes, nullptr);
  ASSERT_TRUE(read.ok()) << read.error().message();
}

// Calls the part writer directly to see that it leaves no trace. Index 5 lies past the only sheet
// and gives the same empty result as a sheet without objects. The drawing counter must stay at
// zero, or the next sheet's drawing would skip a number.
TEST(DrawingPackage, ASheetWithoutObjectsHasNoDrawing) {
  model::Workbook wb = workbook_with({"Plain"});
  PackageWriter package;
  Relationships sheet_relationships;
  EXPECT_EQ(write_drawing_parts(wb, 0, package, sheet_relationships), std::nullopt);
  EXPECT_EQ(write_drawing_parts(wb, 5, package, sheet_relationships), std::nullopt);
  EXPECT_TRUE(package.parts().empty());
  EXPECT_TRUE(sheet_relationships.empty());
  EXPECT_EQ(package.counters.drawings, 0u);
}

}  // namespace
}  // namespace drawing_writer_package_test
}  // namespace tabloom::io::xlsx
