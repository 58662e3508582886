// A workbook file for the desktop tests to open, written through the
// engine and then changed as another program might have saved it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "package/zip/zip_reader.h"
#include "package/zip/zip_writer.h"
#include "scratch_dir.h"

namespace tabloom::gui::test {

// Rewrites the package at `path` with `result` taken out of its first sheet,
// as a file from a program that saved no result for that formula.
inline void drop_saved_result(const std::string& path, std::string_view result) {
  const std::string bytes = test::read_all(path);
  const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto archive = package::zip::ZipArchive::open(in, 10'000);
  ASSERT_TRUE(archive.ok());
  package::zip::ZipWriter writer;
  bool dropped = false;
  for (std::size_t i = 0; i < archive->size(); ++i) {
    const std::string name = archive->entry(i).name;
    auto read = archive->read(i, 1 << 26, 1 << 16);
    ASSERT_TRUE(read.ok()) << name;
    std::string text(read->bytes.begin(), read->bytes.end());
    if (name == "xl/worksheets/sheet1.xml") {
      const std::size_t at = text.find(result);
      ASSERT_NE(at, std::string::npos);
      text.erase(at, result.size());
      dropped = true;
    }
    ASSERT_TRUE(writer.add(name, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                               text.size()))
                    .ok());
  }
  ASSERT_TRUE(dropped);
  auto done = writer.finish();
  ASSERT_TRUE(done.ok());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(done->data()), static_cast<std::streamsize>(done->size()));
}

// A small workbook for the program to open: texts, numbers and a formula,
// one of whose saved results is missing, so the open notes kept results.
inline std::string write_kept_results_workbook(const test::ScratchDir& dir) {
  engine::install_program_codecs();
  engine::Engine e;
  e.new_workbook();
  const std::string path = dir.str("fruit.xlsx");
  for (const auto& [cell, input] : std::vector<std::pair<std::string, std::string>>{
           {"A1", "Fruit"}, {"B1", "Qty"}, {"A2", "Apples"}, {"B2", "12"}, {"A3", "Pears"}, {"B3", "7"},
           {"A4", "Total"}, {"B4", "=SUM(B2:B3)"}}) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("cell", cell);
    p.set("input", input);
    EXPECT_TRUE(engine::execute(e, "cell.set", std::move(p)).ok()) << cell;
  }
  // A second formula out of view keeps its saved result, while B4's result
  // is taken out of the file below: the open then notes the kept results.
  core::json::JsonValue far = core::json::JsonValue::object();
  far.set("cell", "Z100");
  far.set("input", "=B2*2");
  EXPECT_TRUE(engine::execute(e, "cell.set", std::move(far)).ok());
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set("path", path);
  core::Result<core::json::JsonValue> saved = engine::execute(e, "file.saveAs", std::move(p));
  EXPECT_TRUE(saved.ok()) << saved.error();
  drop_saved_result(path, "<v>19</v>");
  return path;
}

}  // namespace tabloom::gui::test
