// Insert Picture and Import Brush Texture in process against a real engine:
// a file delivered as bytes by a deferred chooser and its size limits, a
// typed or chosen path replacing the bytes, the names taken from the file,
// and the picture placed only on the sheet the dialog opened on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/picture/internal/state.h"
#include "gui/internal/host.h"
#include "gui/print/internal/print_jobs.h"
#include "gui/views/internal/view_registry.h"
#include "image_fixtures.h"
#include "io/base64.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// A PNG of exactly `size` bytes (a private chunk pads it).
std::string png_of_size(std::size_t size) {
  const std::size_t bare = io::testing::make_png(2, 2).size();
  constexpr std::size_t kChunkFrame = 12;  // length, type and CRC
  const std::vector<std::uint8_t> png = io::testing::make_png(2, 2, 0, size - bare - kChunkFrame);
  return std::string(png.begin(), png.end());
}

// The harness with a deferred chooser whose channels the test answers.
struct DeferredChooser {
  Harness h;
  std::shared_ptr<PickedFileChannel> asked;
  DeferredChooser() {
    h.app.host.pick_picture_bytes = [this](std::shared_ptr<PickedFileChannel> c) { asked = std::move(c); };
  }
  // Browse…, the file delivered, then the next frame's poll.
  void deliver(std::string name, std::string bytes) {
    browse_for_picture(h.ctx(), *h.app.dialog);
    ASSERT_TRUE(asked);
    asked->send(PickedFile{std::move(name), std::move(bytes)});
    take_picked_file(h.app.messages, *h.app.dialog);
  }
};

TEST(PictureDialogs, DeliveredFilesAreTakenUpToTheirLimit) {
  struct Case {
    const char* kind;
    std::size_t size;
    const char* refusal;  // "" when taken
  };
  const Case cases[] = {
      {"insertPicture", kPictureFileLimit, ""},
      {"insertPicture", kPictureFileLimit + 1, "Choose a PNG or JPEG no larger than 16 MB."},
      {"drawTextureImport", kTextureFileLimit, ""},
      {"drawTextureImport", kTextureFileLimit + 1, "Choose a PNG or JPEG no larger than 4 MiB."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.size));
    DeferredChooser chooser;
    Harness& h = chooser.h;
    h.app.run_command(c.kind, object_of(R"({"path":"/tmp/typed.png"})"));
    ASSERT_TRUE(h.app.dialog.has_value());
    const std::string bytes = png_of_size(c.size);
    ASSERT_EQ(bytes.size(), c.size);
    chooser.deliver("oak.png", bytes);
    EXPECT_FALSE(h.app.dialog->file_pick);  // the pick has ended either way
    const JsonValue* base64 = h.app.dialog->values.find("base64");
    if (*c.refusal != '\0') {
      ASSERT_TRUE(h.app.messages.message_box.has_value());
      EXPECT_EQ(h.app.messages.message_box->text, c.refusal);
      EXPECT_EQ(base64, nullptr);
      EXPECT_EQ(*h.app.dialog->values.find("path"), JsonValue("/tmp/typed.png"));  // kept as it was
      continue;
    }
    EXPECT_FALSE(h.app.messages.message_box.has_value());
    ASSERT_NE(base64, nullptr);
    EXPECT_EQ(io::decode_base64(base64->as_string()), bytes);
    EXPECT_EQ(h.app.dialog->values.find("path"), nullptr);
    // The command reads the bytes: the picture or the brush is made.
    ASSERT_TRUE(confirm_open_dialog(h.ctx()).ok())
        << (h.app.messages.message_box ? h.app.messages.message_box->text : "");
    EXPECT_FALSE(h.app.dialog.has_value());
    if (std::string_view(c.kind) == "insertPicture") {
      const model::Sheet* sheet = h.app.engine.active_document()->workbook->active();
      ASSERT_EQ(sheet->images.size(), 1u);
      EXPECT_EQ(sheet->images[0].alt, "oak.png");
    } else {
      const core::Result<JsonValue> list = engine::execute(h.app.engine, "draw.textureList", JsonValue::object());
      ASSERT_TRUE(list.ok());
      EXPECT_NE(core::json::to_string(list.value()).find("\"oak\""), std::string::npos)
          << core::json::to_string(list.value());
    }
  }
}

TEST(PictureDialogs, ATypedOrChosenPathReplacesDeliveredBytes) {
  DeferredChooser chooser;
  Harness& h = chooser.h;
  h.app.run_command("insertPicture", JsonValue::object());
  chooser.deliver("first.png", png_of_size(200));
  ASSERT_NE(h.app.dialog->values.find("base64"), nullptr);
  type_picture_path(*h.app.dialog, "/tmp/typed.png");
  EXPECT_EQ(h.app.dialog->values.find("base64"), nullptr);
  EXPECT_EQ(*h.app.dialog->values.find("path"), JsonValue("/tmp/typed.png"));
  EXPECT_EQ(*h.app.dialog->values.find("alt"), JsonValue("first.png"));
  // Each file chosen names the picture after itself, in place of the name
  // an earlier file gave.
  chooser.deliver("second.png", png_of_size(200));
  EXPECT_EQ(*h.app.dialog->values.find("alt"), JsonValue("second.png"));
  apply_picked_path(*h.app.dialog, "/home/u/chosen.png");
  EXPECT_EQ(h.app.dialog->values.find("base64"), nullptr);
  EXPECT_EQ(*h.app.dialog->values.find("path"), JsonValue("/home/u/chosen.png"));
  EXPECT_EQ(*h.app.dialog->values.find("alt"), JsonValue("chosen.png"));
  // A description the user typed stays when another file is chosen.
  h.app.dialog->values.set("alt", "Company logo");
  chooser.deliver("third.png", png_of_size(200));
  EXPECT_EQ(*h.app.dialog->values.find("alt"), JsonValue("Company logo"));
  apply_picked_path(*h.app.dialog, "/home/u/chosen.png");
  EXPECT_EQ(*h.app.dialog->values.find("alt"), JsonValue("Company logo"));
  // A chooser closed without a file ends the pick and changes nothing.
  browse_for_picture(h.ctx(), *h.app.dialog);
  chooser.asked->close();
  take_picked_file(h.app.messages, *h.app.dialog);
  EXPECT_FALSE(h.app.dialog->file_pick);
  EXPECT_EQ(*h.app.dialog->values.find("path"), JsonValue("/home/u/chosen.png"));
}

TEST(PictureDialogs, ABrushIsNamedAfterItsFile) {
  EXPECT_EQ(brush_name_of("oak.png"), "oak");
  EXPECT_EQ(brush_name_of("oak"), "oak");
  EXPECT_EQ(brush_name_of(""), "Brush");
  EXPECT_EQ(brush_name_of("\xFF\xFE.png"), "Brush");
  Harness h;
  h.app.host.pick_picture_file = [] { return std::optional<std::string>("/home/u/pictures/pine.jpg"); };
  h.app.run_command("drawTextureImport", JsonValue::object());
  ASSERT_TRUE(picture_chooser_available(h.app.host));
  browse_for_picture(h.ctx(), *h.app.dialog);
  EXPECT_EQ(*h.app.dialog->values.find("name"), JsonValue("pine"));
  EXPECT_EQ(*h.app.dialog->values.find("path"), JsonValue("/home/u/pictures/pine.jpg"));
  // A name the user typed stays when another file is chosen.
  h.app.dialog->values.set("name", "Grain");
  apply_picked_path(*h.app.dialog, "/tmp/oak.png");
  EXPECT_EQ(*h.app.dialog->values.find("name"), JsonValue("Grain"));
  // Without a chooser of either form there is no Browse….
  Harness bare;
  EXPECT_FALSE(picture_chooser_available(bare.app.host));
}

TEST(PictureDialogs, APictureGoesOnlyOnTheSheetItsDialogOpenedOn) {
  DeferredChooser chooser;
  Harness& h = chooser.h;
  ASSERT_TRUE(engine::execute(h.app.engine, "home.insertSheet", JsonValue::object()).ok());
  ASSERT_TRUE(engine::execute(h.app.engine, "sheet.activate", object_of(R"({"sheet":0})")).ok());
  h.app.run_command("insertPicture", JsonValue::object());
  chooser.deliver("oak.png", png_of_size(300));
  ASSERT_TRUE(engine::execute(h.app.engine, "sheet.activate", object_of(R"({"sheet":1})")).ok());
  EXPECT_FALSE(confirm_open_dialog(h.ctx()).ok());
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->text,
            "Return to the original worksheet to insert this picture, or cancel and choose another cell.");
  ASSERT_TRUE(h.app.dialog.has_value());
  const model::Workbook& book = *h.app.engine.active_document()->workbook;
  EXPECT_TRUE(book.sheet(0)->images.empty());
  EXPECT_TRUE(book.sheet(1)->images.empty());
  // Back on its sheet, OK places it there.
  h.app.messages.message_box.reset();
  ASSERT_TRUE(engine::execute(h.app.engine, "sheet.activate", object_of(R"({"sheet":0})")).ok());
  EXPECT_TRUE(confirm_open_dialog(h.ctx()).ok());
  EXPECT_EQ(h.app.engine.active_document()->workbook->sheet(0)->images.size(), 1u);
}

}  // namespace
}  // namespace tabloom::gui
