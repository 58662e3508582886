// Sparklines, pictures, shapes, icons, text boxes and the object placement
// commands through the dispatcher, with their limits, refusals, undo steps
// and anchors that follow moved rows and columns. A picture without data
// asking the host is in picture.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "engine/document.h"
#include "io/base64.h"
#include "model/drawing.h"
#include "model/sparkline.h"
#include "picture_bytes.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

using test_util::at;

using picture_bytes::png_header_of;
using picture_bytes::png_of;

// Runs the insert, shape and object commands on a workbook and checks the reply text, the objects
// then held by the sheet, and often the undo depth. Objects live in separate lists on the sheet,
// one for shapes, one for images and so on, and commands find them by id, with or without a kind.
// Many tests write ids out as numbers, so they rely on the order in which the objects were
// inserted. A command may change the lists, so results are read again through sheet() after it.
class ObjectCommands : public test_util::CommandTest {
 protected:
  // The extra text is pasted in as raw JSON after the base64 member, so it must start with a
  // comma. Without a placement in it the picture floats; with "cell" it is stored in a cell and
  // meets stricter checks.
  std::string picture(const std::string& bytes, const std::string& extra = "") {
    return run("insert.picture", R"({"base64": ")" + io::encode_base64(bytes) + "\"" + extra + "}");
  }
};

TEST_F(ObjectCommands, SparklineReplacesTheOneInItsCell) {
  EXPECT_EQ(run("insert.sparkline", R"({"location": "N2"})"), "error: invalid parameters for `insert.sparkline`: missing `range`");
  // A range that is not text gets the same message as one left out.
  EXPECT_EQ(run("insert.sparkline", R"({"range": 5, "location": "N2"})"),
            "error: invalid parameters for `insert.sparkline`: missing `range`");
  EXPECT_EQ(run("insert.sparkline", R"({"range": "B2:M2"})"),
            "error: invalid parameters for `insert.sparkline`: missing `location`");
  EXPECT_EQ(run("insert.sparkline", R"({"range": "B2:M2", "location": "N2"})"), "null");
  // The source is kept as the text given, here a name and not a cell range. The type spelled
  // winloss is stored as a line.
  run("insert.sparkline", R"({"range": "total", "location": "N3", "type": "winloss"})");
  run("insert.sparkline", R"({"range": "B2:M2", "location": "N2", "type": "column", "markers": true})");
  // Three inserts leave two sparklines, because the third takes the place of the first in N2. It
  // stands at the end of the list, which leaves the one in N3 at the front.
  ASSERT_EQ(sheet().sparklines.size(), 2u);
  const model::Sparkline& last = sheet().sparklines.back();
  EXPECT_EQ(last.cell, at("N2"));
  EXPECT_EQ(last.kind, model::SparklineKind::Column);
  EXPECT_TRUE(last.markers);
  EXPECT_EQ(last.color, model::Color::theme(4, 0));
  EXPECT_EQ(sheet().sparklines.front().source, "total");
  EXPECT_EQ(sheet().sparklines.front().kind, model::SparklineKind::Line);
  // Sparklines move with their cells.
  run("home.insertRows", R"({"rows": "1"})");
  EXPECT_EQ(sheet().sparklines.back().cell, at("N3"));
}

TEST_F(ObjectCommands, FloatingPictureSizes) {
  struct Case {
    std::string bytes;
    std::string extra;
    float width, height;
    const char* mime;
  };
  // Wide pictures shrink to a width of 640 with their proportions kept: 1280 x 720 halves to 640 x
  // 360, and 2000 x 1000 times 0.32 is 640 x 320. Smaller ones keep their size. Bytes with no
  // readable size get 320 x 240 and the JPEG type, unless the call gives its own values.
  const Case cases[] = {
      {png_header_of(1280, 720), "", 640, 360, "image/png"},
      {png_header_of(2000, 1000), "", 640, 320, "image/png"},
      {png_header_of(100, 50), "", 100, 50, "image/png"},
      {"not a picture", "", 320, 240, "image/jpeg"},
      {"not a picture", R"(, "mime": "image/gif", "width": 7, "height": 9)", 7, 9, "image/gif"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Ids start at 1 and rise with each insert. A bare PNG header is accepted here, so a floating
    // picture is not refused for a body that cannot be decoded.
    EXPECT_EQ(picture(cases[i].bytes, cases[i].extra), R"({"image":)" + std::to_string(i + 1) + "}");
    const model::Image& image = sheet().images.back();
    EXPECT_EQ(image.anchor.width, cases[i].width) << i;
    EXPECT_EQ(image.anchor.height, cases[i].height) << i;
    EXPECT_EQ(image.mime, cases[i].mime) << i;
    EXPECT_EQ(image.anchor.mode, model::AnchorMode::MoveOnly);
  }
  // 64 MiB is 67,108,864 bytes, so this is one byte over. It is also over the 16 MiB limit for
  // cell pictures, and with that placement the smaller limit is the one reported.
  const std::string huge(67'108'865, '\0');
  EXPECT_EQ(picture(huge), "error: invalid parameters for `insert.picture`: image larger than 64 MB");
  EXPECT_EQ(picture(huge, R"(, "placement": "cell")"),
            "error: invalid parameters for `insert.picture`: cell pictures must be at most 16 MiB");
}

TEST_F(ObjectCommands, CellPictureChecks) {
  const std::string prefix = "error: invalid parameters for `insert.picture`: ";
  const std::string cell = R"(, "placement": "cell")";
  const std::string pixels = "cell pictures are limited to 8192 pixels per side and 16 million pixels";
  // 8193 is one past the side limit; 5000 x 4000 is 20,000,000 pixels and 4000 x 4001 is
  // 16,004,000, both over with allowed sides. A width of zero gets the same message. The later
  // 4000 x 4000 is exactly 16,000,000, so it passes here and fails only at decoding.
  EXPECT_EQ(picture(png_header_of(8193, 10), cell), prefix + pixels);
  EXPECT_EQ(picture(png_header_of(5000, 4000), cell), prefix + pixels);
  EXPECT_EQ(picture(png_header_of(4000, 4001), cell), prefix + pixels);
  EXPECT_EQ(picture(png_header_of(0, 10), cell), prefix + pixels);
  EXPECT_EQ(picture("GIF89a\x01\0\x01\0", cell), prefix + "cell pictures support PNG and JPEG");
  EXPECT_EQ(picture("hello", cell), prefix + "choose a valid PNG or JPEG picture");
  // The explicit length keeps the two zero bytes after the eight-byte signature. This is known as
  // a PNG but ends before its size, which is reported apart from a size out of range.
  EXPECT_EQ(picture(std::string("\x89PNG\r\n\x1a\n\0\0", 10), cell), prefix + "invalid image dimensions");
  // A header within the limits over a body that does not decode.
  EXPECT_EQ(picture(png_header_of(4000, 4000), cell), prefix + "picture cannot be decoded within the 64 MiB limit");
  // The picture itself decodes, so the address is the only thing left to refuse.
  EXPECT_EQ(picture(png_of(2, 2), R"(, "placement": "cell", "at": "Sheet2!B2")"), prefix + "invalid cell address");
  EXPECT_TRUE(sheet().cell_pictures.empty());
}

TEST_F(ObjectCommands, CellPictureLandsOnTheMergeCorner) {
  // The merge has to exist before the insert: C3 lies inside B2:D4, so the picture is stored under
  // the corner B2, and the reply names B2, not the address asked for.
  run("home.mergeCells", R"({"range": "B2:D4"})");
  EXPECT_EQ(picture(png_of(3, 2), R"(, "placement": "cell", "at": "C3", "alt": "logo")"),
            R"({"cell":"B2","placement":"cell"})");
  const auto found = sheet().cell_pictures.find(at("B2"));
  ASSERT_TRUE(found != sheet().cell_pictures.end());
  const model::CellPicture* stored = &found->second;
  EXPECT_EQ(stored->mime, "image/png");
  EXPECT_EQ(stored->alt, "logo");
  // Row and column count from zero, so cell(1, 1) is B2. Beside the stored picture, the cell
  // itself holds an error value.
  EXPECT_TRUE(sheet().cell(1, 1)->value().is_error());
}

TEST_F(ObjectCommands, CellPictureOnProtectedSheet) {
  run("review.protectSheet", "{}");
  // Protection is reported in two wordings: a picture in a cell counts as a change to that cell, a
  // floating one as a change to an object.
  EXPECT_EQ(picture(png_of(2, 2), R"(, "placement": "cell", "at": "A1")"),
            "error: The cell you're trying to change is on a protected sheet.");
  EXPECT_EQ(picture(png_of(2, 2)), "error: The cell or chart you're trying to change is on a protected sheet.");
}

TEST_F(ObjectCommands, ShapesTextBoxesAndIcons) {
  struct Case {
    const char* params;
    model::ShapeKind kind;
    float height;
  };
  // The default height is 96, but 0 for a line, while a given height is used as it is. Oval is
  // another word for the ellipse, and no kind at all means a rectangle.
  const Case cases[] = {
      {R"({"kind": "oval"})", model::ShapeKind::Ellipse, 96},
      {R"({})", model::ShapeKind::Rectangle, 96},
      {R"({"kind": "line"})", model::ShapeKind::Line, 0},
      {R"({"kind": "arrow", "height": 3})", model::ShapeKind::Arrow, 3},
  };
  for (const Case& c : cases) {
    run("insert.shape", c.params);
    EXPECT_EQ(sheet().shapes.back().kind, c.kind) << c.params;
    EXPECT_EQ(sheet().shapes.back().anchor.height, c.height) << c.params;
    EXPECT_EQ(sheet().shapes.back().anchor.width, 144.0f);
    EXPECT_EQ(sheet().shapes.back().fill, model::Color::theme(4, 0));
    EXPECT_EQ(sheet().shapes.back().line, model::Color::theme(4, -250));
  }
  // A kind the program cannot draw is refused, naming the kinds, rather than
  // drawn as a rectangle; the comparison is exact.
  const std::size_t shapes = sheet().shapes.size();
  for (const char* kind : {"hexagon", "Rectangle", "Ellipse"}) {
    EXPECT_EQ(run("insert.shape", std::string(R"({"kind": ")") + kind + "\"}"),
              "error: invalid parameters for `insert.shape`: `kind` must be one of rectangle, roundedRectangle, ellipse, oval, triangle, "
              "line, arrow, textBox")
        << kind;
  }
  EXPECT_EQ(sheet().shapes.size(), shapes);
  // The four shapes above took ids 1 to 4 and the refused kinds took none, so this one is 5. The
  // command decides the kind: the arrow asked for still becomes a text box.
  EXPECT_EQ(run("insert.textBox", R"({"kind": "arrow", "at": "C3"})"), R"({"shape":5})");
  // The reference is used only until the next insert, which can move the shapes in memory.
  const model::Shape& box = sheet().shapes.back();
  EXPECT_EQ(box.kind, model::ShapeKind::TextBox);
  EXPECT_EQ(box.fill, model::Color::rgb(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(box.line, model::Color::rgb(0x80, 0x80, 0x80));
  EXPECT_EQ(box.anchor.cell, at("C3"));
  // Icon sizes are held to a range: 2 rises to 8, and 5000 below falls to 1000. Without a name the
  // icon is "check".
  run("insert.icons", R"({"size": 2})");
  EXPECT_EQ(sheet().shapes.back().anchor.width, 8.0f);
  EXPECT_EQ(sheet().shapes.back().text, "check");
  EXPECT_EQ(sheet().shapes.back().anchor.dx, 4.0f);
  // The icon name is stored as the shape's text without being matched against known names.
  run("insert.icons", R"({"size": 5000, "name": "anything", "color": "#FF0000"})");
  EXPECT_EQ(sheet().shapes.back().anchor.height, 1000.0f);
  EXPECT_EQ(sheet().shapes.back().text, "anything");
  EXPECT_EQ(sheet().shapes.back().fill, model::Color::rgb(0xFF, 0, 0));
  EXPECT_EQ(run("insert.shape", R"({"at": "Nope!A1"})").rfind("error: ", 0), 0u);
}

TEST_F(ObjectCommands, TextLimitsAndSetText) {
  // Inserting and editing treat the same long text differently: the insert cuts 40,000 characters
  // to 32,767, while shape.setText refuses them and leaves the box as it was.
  const std::string long_text(40'000, 'x');
  run("insert.shape", R"({"kind": "textBox", "text": ")" + long_text + "\"}");
  EXPECT_EQ(sheet().shapes.back().text.size(), 32'767u);
  const std::string box_id = std::to_string(sheet().shapes.back().id);
  const std::string prefix = "error: invalid parameters for `shape.setText`: ";
  EXPECT_EQ(run("shape.setText", R"({"id": )" + box_id + R"(, "text": ")" + long_text + "\"}"),
            prefix + "`text` is longer than 32,767 UTF-16 code units");
  // 16,384 characters outside the basic plane: 32,768 UTF-16 units.
  std::string astral;
  // Each character takes four bytes in UTF-8 and two UTF-16 units, so a count of characters,
  // 16,384, would wrongly pass. The 32,768 units are one over the limit.
  for (int i = 0; i < 16'384; ++i) astral += "\xF0\x9F\x98\x80";
  EXPECT_EQ(run("shape.setText", R"({"id": )" + box_id + R"(, "text": ")" + astral + "\"}"),
            prefix + "`text` is longer than 32,767 UTF-16 code units");
  // A negative number, a text and a number too large for a 32-bit id fail on their form. The id 99
  // is well formed and fails only in the lookup.
  EXPECT_EQ(run("shape.setText", R"({"id": -1, "text": "a"})"), prefix + "`id` must be a text box id");
  EXPECT_EQ(run("shape.setText", R"({"id": "7", "text": "a"})"), prefix + "`id` must be a text box id");
  EXPECT_EQ(run("shape.setText", R"({"id": 5000000000, "text": "a"})"), prefix + "`id` must be a text box id");
  EXPECT_EQ(run("shape.setText", R"({"id": 99, "text": "a"})"), prefix + "no such text box");
  run("insert.shape", "{}");
  // Id 2 is the plain rectangle just inserted; it exists, so the refusal is about its kind.
  EXPECT_EQ(run("shape.setText", R"({"id": 2, "text": "a"})"), prefix + "the shape is not a text box");
  EXPECT_EQ(run("shape.setText", R"({"id": 1, "text": "hello"})"), "null");
  EXPECT_EQ(sheet().shapes[0].text, "hello");
  // Setting the text a box already has succeeds but adds no undo step, so an undo does not land on
  // a step that changes nothing.
  const std::size_t undo_before = doc().undo.size();
  EXPECT_EQ(run("shape.setText", R"({"id": 1, "text": "hello"})"), "null");
  EXPECT_EQ(doc().undo.size(), undo_before);
  run("review.protectSheet", "{}");
  // The new text differs from "hello", so this is a real change and has to meet the protection
  // check.
  EXPECT_EQ(run("shape.setText", R"({"id": 1, "text": "x"})"),
            "error: The cell or chart you're trying to change is on a protected sheet.");
}

TEST_F(ObjectCommands, MoveClampsAndFindsByKind) {
  run("insert.shape", R"({"at": "B2"})");
  const std::string prefix = "error: invalid parameters for `object.move`: ";
  EXPECT_EQ(run("object.move", R"({"kind": "shape"})"), prefix + "missing `id`");
  // The kind is compared with its case, so "Shape" finds nothing even though id 1 exists.
  EXPECT_EQ(run("object.move", R"({"kind": "Shape", "id": 1})"), prefix + "no such object");
  EXPECT_EQ(run("object.move", R"({"kind": "shape", "id": 1, "dx": 5})"), "null");
  // Only dx was given, so cell and size must be unchanged. The later checks go through sheet()
  // again, because the next move can replace what this reference points to.
  const model::Anchor& a = sheet().shapes[0].anchor;
  EXPECT_EQ(a.dx, 5.0f);
  EXPECT_EQ(a.cell, at("B2"));
  EXPECT_EQ(a.width, 144.0f);
  // The width has a minimum of 1 while the height may be 0, as a flat line needs. The offset is
  // not held at zero: -25 is kept.
  run("object.move", R"({"kind": "shape", "id": 1, "width": 0, "height": 0, "dy": -25, "at": "D4"})");
  EXPECT_EQ(sheet().shapes[0].anchor.width, 1.0f);
  EXPECT_EQ(sheet().shapes[0].anchor.height, 0.0f);
  EXPECT_EQ(sheet().shapes[0].anchor.dy, -25.0f);
  EXPECT_EQ(sheet().shapes[0].anchor.cell, at("D4"));
  run("object.move", R"({"kind": "shape", "id": 1, "width": 50000})");
  EXPECT_EQ(sheet().shapes[0].anchor.width, 10000.0f);
  run("home.insertSheet", "{}");
  EXPECT_EQ(run("object.move", R"({"kind": "shape", "id": 1, "at": "Sheet1!A1"})").rfind("error: ", 0), 0u);
}

TEST_F(ObjectCommands, AnchorModeAndDelete) {
  picture(png_header_of(10, 10));
  const std::string prefix = "error: invalid parameters for `object.setAnchorMode`: ";
  // The mode may be given in the words a user reads as well as by its short name; the reply
  // carries the short name, so "one cell" comes back as moveOnly.
  EXPECT_EQ(run("object.setAnchorMode", R"({"kind": "image", "id": 1, "mode": "Don't move or size with cells"})"),
            R"({"mode":"absolute"})");
  EXPECT_EQ(sheet().images[0].anchor.mode, model::AnchorMode::Absolute);
  EXPECT_EQ(run("object.setAnchorMode", R"({"kind": "image", "id": 1, "mode": "one cell"})"), R"({"mode":"moveOnly"})");
  EXPECT_EQ(run("object.setAnchorMode", R"({"kind": "image", "id": 1, "mode": "free"})"),
            prefix + "mode must be moveAndSize, moveOnly or absolute");
  EXPECT_EQ(run("object.setAnchorMode", R"({"kind": "slicer", "id": 1, "mode": "absolute"})"),
            prefix + "kind must be chart, image or shape");
  EXPECT_EQ(run("object.setAnchorMode", R"({"kind": "image", "id": 9, "mode": "absolute"})"), prefix + "no such object");
  // The image has id 1 and this box gets 2, since images and shapes share one run of ids.
  run("insert.textBox", "{}");
  // No chart has id 2, so nothing is deleted, yet the reply is null and not an error. The shape
  // with that id stays because the kind does not fit.
  EXPECT_EQ(run("object.delete", R"({"kind": "chart", "id": 2})"), "null");
  EXPECT_EQ(sheet().shapes.size(), 1u);
  EXPECT_EQ(run("object.delete", R"({"kind": "textBox", "id": 2})"), "null");
  EXPECT_TRUE(sheet().shapes.empty());
  // Ids are reused once the largest is gone.
  run("insert.shape", "{}");
  // The image with id 1 is the largest left on the sheet, so the new shape gets 2 again.
  EXPECT_EQ(sheet().shapes.back().id, 2u);
  EXPECT_EQ(run("object.delete", R"({"kind": "image"})"), "error: invalid parameters for `object.delete`: missing `id`");
  run("object.delete", R"({"kind": "image", "id": 1})");
  EXPECT_TRUE(sheet().images.empty());
  run("edit.undo", "{}");
  EXPECT_EQ(sheet().images.size(), 1u);
}

TEST_F(ObjectCommands, SheetBackgroundRunsThePictureCommandOnce) {
  // The background command inserts its image through the picture command. The journal must grow by
  // one entry under the outer name; a second entry for the inner command would insert the image
  // twice on a replay.
  const std::size_t journal_before = engine.journal.size();
  EXPECT_EQ(run("pageLayout.background", R"({"base64": ")" + io::encode_base64(png_header_of(10, 20)) + "\"}"),
            R"({"image":1})");
  ASSERT_EQ(sheet().images.size(), 1u);
  EXPECT_EQ(sheet().images[0].anchor.cell, at("A1"));
  EXPECT_EQ(sheet().images[0].anchor.height, 20.0f);
  EXPECT_EQ(engine.journal.size(), journal_before + 1);
  EXPECT_EQ(engine.journal.back().id, "pageLayout.background");
}

TEST_F(ObjectCommands, SlicersMoveAndDeleteButKeepTheirMode) {
  // The slicer is put in by hand: the workbook is duplicated, the copy changed, and a new
  // reference to it set in the document.
  model::Workbook wb = doc().workbook->duplicate();
  model::Slicer slicer;
  slicer.id = 9;
  wb.sheet_mut(0)->slicers.push_back(slicer);
  doc().workbook = make_workbook_ref(std::move(wb));
  EXPECT_EQ(run("object.move", R"({"kind": "slicer", "id": 9, "dx": 10})"), "null");
  EXPECT_EQ(sheet().slicers[0].anchor.dx, 10.0f);
  EXPECT_EQ(run("object.setAnchorMode", R"({"kind": "slicer", "id": 9, "mode": "absolute"})"),
            "error: invalid parameters for `object.setAnchorMode`: kind must be chart, image or shape");
  EXPECT_EQ(run("object.delete", R"({"kind": "slicer", "id": 9})"), "null");
  EXPECT_TRUE(sheet().slicers.empty());
}

TEST_F(ObjectCommands, ObjectMoveTakesAListOfMovesAsOneUndoStep) {
  run("insert.shape", R"({"at": "B2"})");
  picture(png_header_of(10, 10), R"(, "at": "E1")");
  // The ids are copied out as plain numbers, so they stay usable while the commands below change
  // the lists.
  const std::uint32_t shape = sheet().shapes[0].id, image = sheet().images[0].id;
  const std::size_t undo_before = doc().undo.size();
  EXPECT_EQ(run("object.move", R"({"moves": [{"kind": "shape", "id": )" + std::to_string(shape) +
                                   R"(, "at": "C5", "dx": 4, "dy": 2}, {"kind": "image", "id": )" +
                                   std::to_string(image) + R"(, "at": "F3", "dx": 1.5}]})"),
            "null");
  EXPECT_EQ(sheet().shapes[0].anchor.cell, at("C5"));
  EXPECT_EQ(sheet().shapes[0].anchor.dx, 4.0f);
  EXPECT_EQ(sheet().shapes[0].anchor.dy, 2.0f);
  EXPECT_EQ(sheet().images[0].anchor.cell, at("F3"));
  EXPECT_EQ(sheet().images[0].anchor.dx, 1.5f);
  EXPECT_EQ(doc().undo.size(), undo_before + 1);
  run("edit.undo", "{}");
  EXPECT_EQ(sheet().shapes[0].anchor.cell, at("B2"));
  EXPECT_EQ(sheet().images[0].anchor.cell, at("E1"));
  // One object that is not there refuses the whole move: nothing moves.
  const std::string prefix = "error: invalid parameters for `object.move`: ";
  // The first move is valid by itself and comes before the bad one, so B2 afterwards shows that no
  // part of the list was applied.
  EXPECT_EQ(run("object.move", R"({"moves": [{"kind": "shape", "id": )" + std::to_string(shape) +
                                   R"(, "at": "H8"}, {"kind": "chart", "id": 999, "at": "A1"}]})"),
            prefix + "no such object");
  EXPECT_EQ(sheet().shapes[0].anchor.cell, at("B2"));
  // An empty list, a value that is no list and an entry that is no object are each refused. The
  // check covers only the start of the message, not its reason.
  for (const char* bad : {R"({"moves": []})", R"({"moves": "C5"})", R"({"moves": [3]})"}) {
    EXPECT_EQ(run("object.move", bad).rfind(prefix + "", 0), 0u) << bad;
  }
  // Without a list the command falls back to the form for one object, which needs both a kind and
  // an id.
  EXPECT_EQ(run("object.move", R"({"id": 1})"), prefix + "missing `kind`");
}

TEST_F(ObjectCommands, AListOfMovesCarriesSizesHeldToTheirRangeInOneStep) {
  run("insert.shape", R"({"at": "B2", "width": 100, "height": 50})");
  run("insert.shape", R"({"at": "E2", "width": 40, "height": 40})");
  const std::string a = std::to_string(sheet().shapes[0].id), b = std::to_string(sheet().shapes[1].id);
  const std::size_t undo_before = doc().undo.size();
  EXPECT_EQ(run("object.move", R"({"moves": [{"kind": "shape", "id": )" + a +
                                   R"(, "width": 150, "height": 75}, {"kind": "shape", "id": )" + b +
                                   R"(, "at": "F3", "width": 0.2, "height": 20000}]})"),
            "null");
  EXPECT_EQ(sheet().shapes[0].anchor.width, 150.0f);
  EXPECT_EQ(sheet().shapes[0].anchor.height, 75.0f);
  EXPECT_EQ(sheet().shapes[0].anchor.cell, at("B2"));  // no place given: it stays
  EXPECT_EQ(sheet().shapes[1].anchor.cell, at("F3"));
  EXPECT_EQ(sheet().shapes[1].anchor.width, 1.0f);       // held to 1..10,000
  EXPECT_EQ(sheet().shapes[1].anchor.height, 10000.0f);  // and 0..10,000
  EXPECT_EQ(doc().undo.size(), undo_before + 1);
  // One undo has to restore both shapes, as the two resizes were a single step.
  run("edit.undo", "{}");
  EXPECT_EQ(sheet().shapes[0].anchor.width, 100.0f);
  EXPECT_EQ(sheet().shapes[1].anchor.width, 40.0f);
}

TEST_F(ObjectCommands, ObjectDeleteTakesAListOfIdsAsOneUndoStep) {
  run("insert.shape", R"({"at": "A1"})");
  run("insert.textBox", R"({"at": "C1"})");
  picture(png_header_of(10, 10), R"(, "at": "E1")");
  run("insert.shape", R"({"at": "G1"})");
  // The text box is kept among the shapes, which makes three of them beside one image.
  ASSERT_EQ(sheet().shapes.size(), 3u);
  ASSERT_EQ(sheet().images.size(), 1u);
  // Ids are read before the delete, because positions in the lists shift once objects are gone.
  const std::uint32_t first = sheet().shapes[0].id, box = sheet().shapes[1].id, image = sheet().images[0].id;
  const std::uint32_t last = sheet().shapes[2].id;
  const std::size_t undo_before = doc().undo.size();
  // Kinds are found by id; an id no object has is passed over.
  EXPECT_EQ(run("object.delete", R"({"ids": [)" + std::to_string(first) + "," + std::to_string(image) + ",4000," +
                                     std::to_string(box) + "]}"),
            "null");
  ASSERT_EQ(sheet().shapes.size(), 1u);
  EXPECT_EQ(sheet().shapes[0].id, last);
  EXPECT_TRUE(sheet().images.empty());
  EXPECT_EQ(doc().undo.size(), undo_before + 1);
  run("edit.undo", "{}");
  EXPECT_EQ(sheet().shapes.size(), 3u);
  EXPECT_EQ(sheet().images.size(), 1u);
  // With a kind, only that kind's objects go.
  EXPECT_EQ(run("object.delete", R"({"kind": "image", "ids": [)" + std::to_string(first) + "," + std::to_string(image) + "]}"),
            "null");
  EXPECT_EQ(sheet().shapes.size(), 3u);
  EXPECT_TRUE(sheet().images.empty());
  const std::string prefix = "error: invalid parameters for `object.delete`: ";
  // One bad entry refuses the whole list: in [1, -2] the 1 is the first shape's id, yet all three
  // shapes are still there at the end.
  for (const char* bad : {R"({"ids": []})", R"({"ids": "1,2"})", R"({"ids": [1, -2]})", R"({"ids": [1.5]})"}) {
    EXPECT_EQ(run("object.delete", bad).rfind(prefix + "`ids` must", 0), 0u) << bad;
  }
  EXPECT_EQ(run("object.delete", "{}"), prefix + "missing `id`");
  EXPECT_EQ(sheet().shapes.size(), 3u);
}

// Two rows go in above row 2, so C5 becomes C7 and D6 becomes D8. Deleting column A then moves
// both one column left, to B7 and C8.
TEST_F(ObjectCommands, ObjectsFollowRowsAndColumns) {
  run("insert.shape", R"({"at": "C5"})");
  picture(png_header_of(10, 10), R"(, "at": "D6")");
  run("home.insertRows", R"({"rows": "2:3"})");
  run("home.deleteColumns", R"({"cols": "A"})");
  EXPECT_EQ(sheet().shapes[0].anchor.cell, at("B7"));
  EXPECT_EQ(sheet().images[0].anchor.cell, at("C8"));
}

}  // namespace
}  // namespace tabloom::engine
