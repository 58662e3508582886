// The print module's commands: PDF export, printing (the PDF the desktop
// program hands to its print worker) and the print preview's page list.
// None of them changes the workbook.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/print/internal/print_handlers.h"
#include "engine/engine.h"
#include "engine/extra/internal/service_checks.h"
#include "engine/file/file_io.h"
#include "engine/internal/args.h"
#include "engine/print/export.h"
#include "engine/print/preview_list.h"
#include "io/base64.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

using core::json::JsonValue;

// Carries the export, print and preview commands from their JSON parameters to a JSON answer. All
// three read the request with the same parser and work on the engine's active document. Export and
// print then share one render step and one result step, differing only in whether a page range is
// honoured and whether base64 accompanies a written file; preview stops at the page list and
// renders no PDF. Errors travel back as command results, so a failed step ends the command before
// later ones run.
JsonValue warnings_json(std::vector<std::string> warnings) {
  JsonValue out = JsonValue::array();
  for (std::string& w : warnings) out.push_back(JsonValue(std::move(w)));
  return out;
}

print::PrintDocumentInfo document_info(const Document& doc) {
  return print::PrintDocumentInfo{doc.display_name(), doc.path.value_or("")};
}

// One end of a page range: absent (or null), else a page number from 1.
CommandResult<std::optional<std::uint32_t>> page_bound(const JsonValue& params, std::string_view key, std::string_view id) {
  // The member is looked up first so that an absent or null bound means no limit, while one that
  // is present but does not read as a page number is an error.
  const JsonValue* member = param_member(params, key);
  if (member == nullptr || member->is_null()) return std::optional<std::uint32_t>();
  const std::optional<std::uint32_t> page = arg_u32(params, key);
  if (!page || *page == 0) return CommandError::invalid_params(id, backticked(key) + " must be a page number from 1");
  return page;
}

// The pages `fromPage` and `toPage` pick, 1-based and inclusive, of the
// `total` the request lays out: either alone runs from the first page or to
// the last; a range past the last page ends there; none picks every page.
CommandResult<std::optional<print::LineSpan>> page_range(const JsonValue& params, std::size_t total, std::string_view id) {
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<std::uint32_t> from, page_bound(params, "fromPage", id));
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<std::uint32_t> to, page_bound(params, "toPage", id));
  // Without bounds the job stays unrestricted even when the layout has no pages; the check against
  // the total applies only once a bound is given.
  if (!from && !to) return std::optional<print::LineSpan>();
  const std::uint32_t first = from.value_or(1);
  if (to && *to < first) {
    return CommandError::invalid_params(id, "`fromPage` " + std::to_string(first) + " is after `toPage` " +
                                                std::to_string(*to));
  }
  if (first > total) {
    return CommandError::invalid_params(id, "there are only " + std::to_string(total) + " pages");
  }
  // With 5 pages, 3 to 9 gives 3 to 5, and so does 3 with no end. The checks above ensure that the
  // last page is not before the first.
  const auto last = static_cast<std::uint32_t>(std::min<std::size_t>(to.value_or(static_cast<std::uint32_t>(total)), total));
  return std::optional<print::LineSpan>(print::LineSpan{first, last});
}

// Parameters are parsed before the document is looked up, so a bad request is reported even when
// no document is active. Unless `takes_pages` is set, `fromPage` and `toPage` are not read and the
// whole request is exported.
CommandResult<print::RenderedPdf> render_print_job(Engine& engine, const JsonValue& params, std::string_view id,
                                                   bool takes_pages = false) {
  YXO_CMD_ASSIGN_OR_RETURN(print::PrintRequest request, parse_print_request(params, id));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  if (!takes_pages) return print::export_pdf(*doc->workbook, request, document_info(*doc));
  // The page range can only be checked against a known count, so the layout is built here; the
  // same layouts are then rendered, so the numbers picked refer to the pages drawn.
  const std::vector<print::SheetPages> layouts = print::build_print_pages(*doc->workbook, request);
  std::size_t total = 0;
  for (const print::SheetPages& layout : layouts) total += layout.pages.size();
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<print::LineSpan> pages, page_range(params, total, id));
  return print::render_pdf_document(*doc->workbook, layouts, document_info(*doc), pages);
}

// Writes the PDF through the checked writer when a non-empty path is given.
// What the written file kept differently from the one it replaced (its
// owner) reaches the user as a message, as a save's does.
CommandResult<JsonValue> pdf_result(Engine& engine, const print::RenderedPdf& pdf, const std::optional<std::string>& path,
                                    bool base64_with_path) {
  JsonValue out = JsonValue::object();
  out.set_ordered("pages", JsonValue(std::uint64_t{pdf.page_count}));
  out.set_ordered("bytes", JsonValue(std::uint64_t{pdf.bytes.size()}));
  if (path) {
    std::vector<std::string> notes;
    // When the write fails the command ends with its error, and no notes are passed on to the
    // host.
    CommandStatus written = write_export_file(*path, pdf.bytes, &notes);
    if (!written.ok()) return written.error();
    for (std::string& note : notes) engine.push_host_request(HostRequest::message(std::move(note)));
  }
  // Without a path the answer is the only way the bytes reach the caller; with one, they are
  // repeated only if asked for.
  if (!path || base64_with_path) out.set_ordered("base64", JsonValue(io::encode_base64(pdf.bytes)));
  if (path) out.set_ordered("path", JsonValue(*path));
  out.set_ordered("warnings", warnings_json(pdf.warnings));
  return out;
}

// An empty path counts as none, so the result carries base64 and no file is written.
std::optional<std::string> non_empty_path(const JsonValue& params) {
  std::optional<std::string> path = arg_str(params, "path");
  if (path && path->empty()) path.reset();
  return path;
}

}  // namespace

// An absent `sheets` and `active` both leave the request as constructed, and `workbook` is taken
// as another word for `all`. An unknown word is an error, not a silent fall back to the active
// sheet.
CommandResult<print::PrintRequest> parse_print_request(const JsonValue& params, std::string_view id) {
  print::PrintRequest request;
  if (std::optional<std::string> sheets = arg_str(params, "sheets")) {
    if (*sheets == "all" || *sheets == "workbook") {
      request.all_sheets = true;
    } else if (*sheets != "active") {
      return CommandError::invalid_params(id, "`sheets` must be active or all, not `" + *sheets + "`");
    }
  }
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<PrintRangeOption> range, parse_print_range_option(params, id));
  if (range) request.range = range->range;
  request.fit_to_page = arg_bool(params, "fitToPage");
  return request;
}

CommandResult<JsonValue> export_pdf_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(print::RenderedPdf pdf, render_print_job(engine, params, "file.exportPdf"));
  return pdf_result(engine, pdf, non_empty_path(params), false);
}

CommandResult<JsonValue> print_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(print::RenderedPdf pdf, render_print_job(engine, params, "file.print", true));
  return pdf_result(engine, pdf, non_empty_path(params), true);
}

CommandResult<JsonValue> print_preview_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(print::PrintRequest request, parse_print_request(params, "file.printPreview"));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  JsonValue listed = print::print_preview_list(*doc->workbook, request, document_info(*doc));
  // The full list is built even when one page is asked for, so the page number and total in that
  // page's header and footer match the full preview.
  if (std::optional<std::uint32_t> page = arg_u32(params, "page")) {
    const auto n = static_cast<std::uint64_t>(listed.find("pages")->as_number().as_f64());
    if (*page > n) {
      return CommandError::invalid_params("file.printPreview", "there are only " + std::to_string(n) + " pages");
    }
    const std::size_t index = *page == 0 ? 0 : *page - 1;
    JsonValue out = JsonValue::object();
    out.set_ordered("pages", JsonValue(n));
    out.set_ordered("page", listed.find("pageList")->items()[index]);
    return out;
  }
  return listed;
}

}  // namespace tabloom::engine
