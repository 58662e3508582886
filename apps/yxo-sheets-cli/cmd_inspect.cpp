// The read-only subcommands on one input file: info (a workbook summary),
// convert (the workbook in another format) and cat (a range as a table or
// CSV).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli.h"
#include "cli_args.h"
#include "cli_engine.h"
#include "cli_output.h"
#include "engine/document.h"
#include "engine/file/file_format.h"
#include "engine/file/file_io.h"
#include "engine/file/file_open.h"
#include "io/codecs.h"
#include "io/format.h"

namespace tabloom::cli {

using core::json::JsonValue;

namespace {

// A value that is not an object gives null just like a failed lookup, so the readers below can
// probe any part of the inspection report without first checking its shape.
const JsonValue* member(const JsonValue& object, std::string_view key) {
  return object.is_object() ? object.find(key) : nullptr;
}

// The member's text, or `fallback` when it is absent or not a text.
std::string text_or(const JsonValue& object, std::string_view key, std::string_view fallback) {
  // The type is tested before as_string, so a number or null under `key` also gives `fallback`.
  const JsonValue* v = member(object, key);
  return v != nullptr && v->is_string() ? v->as_string() : std::string(fallback);
}

// The member's elements; none when it is absent or not an array.
std::span<const JsonValue> elements(const JsonValue& object, std::string_view key) {
  // The span points into `object` and copies nothing, so `object` must outlive every loop over the
  // result.
  const JsonValue* v = member(object, key);
  if (v == nullptr || !v->is_array()) return {};
  return v->items();
}

// Only a number stored as U64 counts. One held in another kind gives 0, as does a null pointer, so
// a sheet line shows 0 cells instead of failing.
std::uint64_t unsigned_or_zero(const JsonValue* v) {
  if (v == nullptr || !v->is_number()) return 0;
  const core::json::Number& n = v->as_number();
  return n.kind == core::json::Number::Kind::U64 ? n.u : 0;
}

// A missing index stays apart from index 0, because 0 is the first sheet: with a plain 0 as the
// default, a report without a usable activeSheet would mark that sheet as active.
std::optional<std::uint64_t> active_sheet_of(const JsonValue& doc) {
  const JsonValue* v = member(doc, "activeSheet");
  if (v == nullptr || !v->is_number() || v->as_number().kind != core::json::Number::Kind::U64) return std::nullopt;
  return v->as_number().u;
}

// Prints one heading line, then indented lines for tables, charts and the filter. An active sheet
// Data with the used range A1:C10 and 30 cells gives "* Data: used A1:C10, 30 cells"; an inactive
// one starts with a space, which keeps the names aligned.
void print_sheet_lines(const JsonValue& sheet, bool active) {
  std::string line = active ? "*" : " ";
  line += " " + text_or(sheet, "name", "?");
  const JsonValue* visibility = member(sheet, "visibility");
  // A sheet without a visibility text is treated like a visible one; any text but "Visible" is
  // shown in parentheses after the name.
  if (visibility != nullptr && visibility->is_string() && visibility->as_string() != "Visible") {
    line += " (" + visibility->as_string() + ")";
  }
  line += ": used " + text_or(sheet, "usedRange", "(empty)") + ", " +
          std::to_string(unsigned_or_zero(member(sheet, "cells"))) + " cells";
  print_out(line);
  for (const JsonValue& table : elements(sheet, "tables")) {
    print_out("    table " + text_or(table, "name", "?") + " " + text_or(table, "range", "?") + " (" +
              text_or(table, "style", "") + ")");
  }
  for (const JsonValue& chart : elements(sheet, "charts")) {
    std::string chart_line = "    chart " + text_or(chart, "kind", "?");
    const JsonValue* title = member(chart, "title");
    if (title != nullptr && title->is_string()) chart_line += " \"" + title->as_string() + "\"";
    const JsonValue* series = member(chart, "series");
    // The series member goes out as compact JSON whatever its type, so a number 2 reads "2
    // series". A default JsonValue takes its place when the member is absent.
    chart_line += " at " + text_or(chart, "at", "?") + ", " + cli_compact_json(series ? *series : JsonValue()) +
                  " series";
    print_out(chart_line);
  }
  const JsonValue* filter = member(sheet, "autofilter");
  if (filter != nullptr && filter->is_string()) print_out("    filter " + filter->as_string());
}

// What the file holds, from its bytes (the extension tells the text forms apart).
std::string format_description(std::string_view file, std::string_view bytes) {
  // The extension is looked up first but decides only when the bytes name no binary format: a
  // zipped workbook renamed to .csv is still described by its content.
  const std::optional<io::FileFormat> ext = io::file_format_for_extension(file);
  switch (io::detect_workbook_format(bytes)) {
    case io::WorkbookFormat::Xlsx:
      return "OOXML workbook";
    case io::WorkbookFormat::Xlsb:
      return "XLSB workbook";
    case io::WorkbookFormat::Ods:
      return "OpenDocument spreadsheet";
    case io::WorkbookFormat::EncryptedOoxml:
      return "password-protected OOXML workbook";
    case io::WorkbookFormat::Xls:
      return "97-2003 (.xls) workbook";
    case io::WorkbookFormat::OtherCompoundFile:
      return "compound file without a workbook";
    case io::WorkbookFormat::Text:
    case io::WorkbookFormat::Unknown:
      break;
  }
  if (ext == io::FileFormat::Json) return "JSON workbook";
  if (ext == io::FileFormat::Tsv) return "tab-separated text";
  // An empty `ext` is unequal to both formats tested above, so a file whose extension is not
  // recognized ends here too.
  return "delimited text";
}

}  // namespace

// Opens the workbook, inspects it and reads its raw bytes, and prints the summary only after all
// three have worked, so a failure leaves no partial summary. The password-file option and the text
// flag are not read here; they go to open_cli_input within `parsed`.
core::Status cmd_info(std::span<const std::string> args) {
  static constexpr std::array<std::string_view, 1> kOptions = {"password-file"};
  static constexpr std::array<std::string_view, 2> kFlags = {"json", "text"};
  YXO_ASSIGN_OR_RETURN(const ParsedArgs parsed, parse_cli_args(args, kOptions, kFlags));
  YXO_ASSIGN_OR_RETURN(const std::string file, parsed.positional(0, "<file>"));
  YXO_TRY(parsed.no_extra_positionals(1));
  YXO_ASSIGN_OR_RETURN(auto engine, open_cli_input(file, parsed));
  YXO_ASSIGN_OR_RETURN(JsonValue doc, print_cli_warnings(*engine, "document.inspect", JsonValue::object()));
  engine::CommandResult<std::string> bytes = engine::read_workbook_file(file);
  if (!bytes.ok()) return core::make_error(bytes.error().text());
  const std::string format = format_description(file, bytes.value());
  if (parsed.has_flag("json")) {
    if (doc.is_object()) doc.set_ordered("format", format);
    print_out(cli_pretty_json(doc), true);
    return core::ok_status();
  }
  // A report without a title text is headed by the file argument as it was typed.
  print_out(text_or(doc, "title", file));
  print_out("format: " + format);
  const std::optional<std::uint64_t> active = active_sheet_of(doc);
  std::uint64_t index = 0;
  for (const JsonValue& sheet : elements(doc, "sheets")) {
    // `active` is tested before it is read, so without an index no sheet gets the star. `index`
    // counts from zero in report order: an activeSheet of 1 marks the second sheet.
    print_sheet_lines(sheet, active && *active == index);
    ++index;
  }
  const std::span<const JsonValue> names = elements(doc, "names");
  if (!names.empty()) {
    print_out("names:");
    for (const JsonValue& name : names) {
      print_out("  " + text_or(name, "name", "?") + " " + text_or(name, "refersTo", ""));
    }
  }
  return core::ok_status();
}

// The codec row of the output path picks one of three routes: pages for a paged format, a streamed
// save, or bytes built in memory and then written.
core::Status cmd_convert(std::span<const std::string> args) {
  static constexpr std::array<std::string_view, 2> kOptions = {"sheet", "password-file"};
  static constexpr std::array<std::string_view, 2> kFlags = {"text", "force"};
  YXO_ASSIGN_OR_RETURN(const ParsedArgs parsed, parse_cli_args(args, kOptions, kFlags));
  YXO_ASSIGN_OR_RETURN(const std::string in, parsed.positional(0, "<in>"));
  YXO_ASSIGN_OR_RETURN(const std::string out, parsed.positional(1, "<out>"));
  YXO_TRY(parsed.no_extra_positionals(2));
  // This comes before the input is opened, so an output path without a usable format fails without
  // loading the workbook.
  YXO_ASSIGN_OR_RETURN(const io::CodecRow* row, output_format_row(out));
  if (row->paged) {
    // A paged document (PDF) of the chosen sheet, written as an export.
    YXO_ASSIGN_OR_RETURN(auto engine, open_cli_input(in, parsed));
    // write_cli_pages is given no sheet, so the choice has to be made in the engine beforehand.
    YXO_TRY(select_cli_sheet(*engine, parsed.option("sheet")));
    return write_cli_pages(*engine, out, *row);
  }
  YXO_ASSIGN_OR_RETURN(auto engine, open_cli_input(in, parsed));
  YXO_TRY(select_cli_sheet(*engine, parsed.option("sheet")));
  // `doc` is a plain pointer obtained from the engine, so the engine must stay in place until the
  // last use of `doc`; both routes below hand it over only at their end.
  engine::CommandResult<const engine::Document*> doc = engine->active_document_or_err();
  if (!doc.ok()) return core::make_error(doc.error().text());
  // Either refusal ends the command before anything is written, and --force skips both checks.
  // Paged output has already returned above and does not pass through them.
  if (!parsed.has_flag("force")) {
    const engine::CommandStatus source = engine::check_not_salvage_source(*doc.value(), out);
    if (!source.ok()) return core::make_error(source.error().text() + " (--force replaces it)");
    const engine::CommandStatus over = engine::check_save_over_source(*doc.value(), out);
    if (!over.ok()) return core::make_error(over.error().text() + " (--force replaces it)");
  }
  // This does not stop the conversion, and --force does not silence it. It comes before the write,
  // so it is seen even when the write then fails.
  if (const std::optional<std::string> macros = engine::dropped_macros_warning(*doc.value(), out))
    print_err("Warning: " + out + ": " + *macros);
  // The JSON form and packages go into the file as they are made, never held whole.
  std::vector<std::string> warnings;
  if (engine::streams_save(*row)) {
    // Only success or failure matters here: save_streamed takes `out` itself, and a path that
    // cannot be resolved is reported with its name before saving starts.
    const core::Result<std::filesystem::path> dest = engine::resolve_destination_path(out);
    if (!dest.ok()) return core::make_error(out + ": " + dest.error());
    engine::CommandResult<engine::StreamedSave> saved =
        engine::save_streamed(*doc.value()->workbook, out, *row, std::nullopt, &warnings);
    if (!saved.ok()) return core::make_error(saved.error().text());
    for (const std::string& warning : warnings) print_err("Warning: " + out + ": " + warning);
    for (const std::string& note : saved.value().notes) print_err("Warning: " + note);
    if (const std::optional<std::string> left_out = one_sheet_warning(*doc.value()->workbook, out, *row))
      print_err("Warning: " + *left_out);
    print_err("wrote " + out + " (" + std::to_string(saved.value().bytes) + " bytes)");
    // Must stay last, since `engine` is moved from and `doc` came from it.
    keep_until_exit(std::move(engine));
    return core::ok_status();
  }
  // The whole output is built before the file is touched, so a workbook that cannot be encoded in
  // this format leaves an existing destination as it was.
  engine::CommandResult<std::string> bytes = engine::workbook_bytes_for_path(*doc.value()->workbook, out, &warnings);
  if (!bytes.ok()) return core::make_error(bytes.error().text());
  std::vector<std::string> notes;
  engine::CommandStatus written = engine::write_export_file(out, bytes.value(), &notes);
  if (!written.ok()) return core::make_error(written.error().text());
  // Warnings gathered while the bytes were made wait until the write has succeeded; after a failed
  // write only the error is returned.
  for (const std::string& warning : warnings) print_err("Warning: " + out + ": " + warning);
  for (const std::string& note : notes) print_err("Warning: " + note);
  if (const std::optional<std::string> left_out = one_sheet_warning(*doc.value()->workbook, out, *row))
    print_err("Warning: " + *left_out);
  print_err("wrote " + out + " (" + std::to_string(bytes.value().size()) + " bytes)");
  keep_until_exit(std::move(engine));
  return core::ok_status();
}

core::Status cmd_cat(std::span<const std::string> args) {
  static constexpr std::array<std::string_view, 3> kOptions = {"range", "sheet", "password-file"};
  static constexpr std::array<std::string_view, 3> kFlags = {"formulas", "csv", "text"};
  YXO_ASSIGN_OR_RETURN(const ParsedArgs parsed, parse_cli_args(args, kOptions, kFlags));
  YXO_ASSIGN_OR_RETURN(const std::string file, parsed.positional(0, "<file>"));
  YXO_TRY(parsed.no_extra_positionals(1));
  YXO_ASSIGN_OR_RETURN(auto engine, open_cli_input(file, parsed));
  // The sheet is passed on as a name, where cmd_convert selects it in the engine. The status of
  // read_cli_range becomes the result of the command.
  YXO_ASSIGN_OR_RETURN(const std::optional<std::string> sheet, cli_sheet_name(*engine, parsed.option("sheet")));
  return read_cli_range(*engine, parsed.option("range"), sheet, parsed.has_flag("formulas"), parsed.has_flag("csv"));
}

}  // namespace tabloom::cli
