// The print module's commands: PDF export, printing (the PDF the desktop
// program hands to its print worker) and the print preview's page list.
// None of them changes the workbook.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/json.h"
#include "engine/cmd/internal/print_handlers.h"
#include "engine/engine.h"
#include "engine/extra/internal/service_checks.h"
#include "engine/file/file_io.h"
#include "engine/internal/args.h"
#include "engine/print/export.h"
#include "engine/print/header_footer_codes.h"
#include "io/base64.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace {

using core::json::JsonValue;

// Lays out the active document for paper and returns either a finished PDF or a JSON list of its
// pages. The commands first turn their parameters into a print request with parse_print_request,
// then read the active document. Export renders that request straight away; printing lays the
// pages out first, so that a page range can be checked against their number, and both shape their
// reply in pdf_result. The preview uses the same layout step but describes each page instead of
// rendering it. Page numbers count from 1 and run on across sheets.
JsonValue warnings_json(std::vector<std::string> warnings) {
  JsonValue out = JsonValue::array();
  for (std::string& w : warnings) out.push_back(JsonValue(std::move(w)));
  return out;
}

// A document that has no path yet gives an empty string for it.
print::PrintDocumentInfo document_info(const Document& doc) {
  return print::PrintDocumentInfo{doc.display_name(), doc.path.value_or("")};
}

// Keeps the three sections in their array order, so a reader of the reply can tell them apart by
// position. `size` is written even when the section sets none, which keeps the entries alike in
// shape.
JsonValue sections_json(const std::array<print::HeaderFooterSection, 3>& sections) {
  JsonValue out = JsonValue::array();
  for (const print::HeaderFooterSection& s : sections) {
    JsonValue entry = JsonValue::object();
    entry.set_ordered("text", JsonValue(s.text));
    entry.set_ordered("bold", JsonValue(s.bold));
    entry.set_ordered("italic", JsonValue(s.italic));
    entry.set_ordered("size", s.size ? JsonValue(static_cast<double>(*s.size)) : JsonValue());
    out.push_back(std::move(entry));
  }
  return out;
}

// One end of a page range: absent (or null), else a page number from 1.
CommandResult<std::optional<std::uint32_t>> page_bound(const JsonValue& params, std::string_view key, std::string_view id) {
  // Presence is tested apart from the value, because arg_u32 gives an empty result for a value it
  // can't read as well. Without this step a malformed bound would pass for an absent one and
  // quietly print every page.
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
  // The empty result means "no limit", which differs from a span over all pages: it is returned
  // even when the layout has no pages.
  if (!from && !to) return std::optional<print::LineSpan>();
  const std::uint32_t first = from.value_or(1);
  // An absent `fromPage` counts as 1 here, and page_bound lets no 0 through, so `toPage` alone
  // can't fail this test.
  if (to && *to < first) {
    return CommandError::invalid_params(id, "`fromPage` " + std::to_string(first) + " is after `toPage` " +
                                                std::to_string(*to));
  }
  // Only the start is refused for lying past the end. With no pages at all, any given range ends
  // here, since `first` is at least 1.
  if (first > total) {
    return CommandError::invalid_params(id, "there are only " + std::to_string(total) + " pages");
  }
  // With 7 pages, `fromPage` 3 and `toPage` 20 give {3, 7}, and `fromPage` 3 alone gives {3, 7}
  // too. The span holds page numbers from 1, unlike the row and column spans of a layout, which
  // count from 0.
  const auto last = static_cast<std::uint32_t>(std::min<std::size_t>(to.value_or(static_cast<std::uint32_t>(total)), total));
  return std::optional<print::LineSpan>(print::LineSpan{first, last});
}

// `id` is the command named in parameter errors. Unless `takes_pages` is set, `fromPage` and
// `toPage` are not read at all.
CommandResult<print::RenderedPdf> render_print_job(Engine& engine, const JsonValue& params, std::string_view id,
                                                   bool takes_pages = false) {
  YXO_CMD_ASSIGN_OR_RETURN(print::PrintRequest request, parse_print_request(params, id));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  if (!takes_pages) return print::export_pdf(*doc->workbook, request, document_info(*doc));
  const std::vector<print::SheetPages> layouts = print::build_print_pages(*doc->workbook, request);
  std::size_t total = 0;
  // The total covers every sheet in the request, so a range can cross sheets: with sheets of 3 and
  // 4 pages, page 5 is the second page of the second sheet.
  for (const print::SheetPages& layout : layouts) total += layout.pages.size();
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<print::LineSpan> pages, page_range(params, total, id));
  // Renders from the layouts that were just counted, so the checked range and the printed pages
  // agree.
  return print::render_pdf_document(*doc->workbook, layouts, document_info(*doc), pages);
}

// Writes the PDF through the checked writer when a non-empty path is given.
CommandResult<JsonValue> pdf_result(const print::RenderedPdf& pdf, const std::optional<std::string>& path,
                                    bool base64_with_path) {
  JsonValue out = JsonValue::object();
  out.set_ordered("pages", JsonValue(std::uint64_t{pdf.page_count}));
  out.set_ordered("bytes", JsonValue(std::uint64_t{pdf.bytes.size()}));
  // The file is written before the reply mentions its path, so a failed write returns the error
  // and no partial reply.
  if (path) {
    CommandStatus written = write_export_file(*path, pdf.bytes);
    if (!written.ok()) return written.error();
  }
  // Without a path the bytes must travel in the reply, as there is no other copy for the caller.
  // With a path they are added only on request.
  if (!path || base64_with_path) out.set_ordered("base64", JsonValue(io::encode_base64(pdf.bytes)));
  if (path) out.set_ordered("path", JsonValue(*path));
  out.set_ordered("warnings", warnings_json(pdf.warnings));
  return out;
}

// An empty `path` counts as none, so the caller gets the PDF as base64 instead of a failed write.
std::optional<std::string> non_empty_path(const JsonValue& params) {
  std::optional<std::string> path = arg_str(params, "path");
  if (path && path->empty()) path.reset();
  return path;
}

}  // namespace

CommandResult<print::PrintRequest> parse_print_request(const JsonValue& params, std::string_view id) {
  print::PrintRequest request;
  if (std::optional<std::string> sheets = arg_str(params, "sheets")) {
    // "workbook" is accepted as another word for "all". "active" and an absent `sheets` both leave
    // the request's own default in place.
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

// Replies with base64 only when no path is given, and ignores page bounds.
CommandResult<JsonValue> export_pdf_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(print::RenderedPdf pdf, render_print_job(engine, params, "file.exportPdf"));
  return pdf_result(pdf, non_empty_path(params), false);
}

// Takes a page range and returns the base64 even when it also writes a file.
CommandResult<JsonValue> print_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(print::RenderedPdf pdf, render_print_job(engine, params, "file.print", true));
  return pdf_result(pdf, non_empty_path(params), true);
}

CommandResult<JsonValue> print_preview_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(print::PrintRequest request, parse_print_request(params, "file.printPreview"));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  JsonValue list = JsonValue::array();
  std::size_t n = 0;
  const std::vector<print::SheetPages> layouts = print::build_print_pages(wb, request);
  // The total is needed before the first page is described, because header and footer fields carry
  // it on every page.
  std::uint64_t total = 0;
  for (const print::SheetPages& layout : layouts) total += layout.pages.size();
  // Read once for the whole list, so all pages show the same date and time.
  const print::HeaderFooterClock clock = print::header_footer_context(wb);
  const print::PrintDocumentInfo info = document_info(*doc);
  for (const print::SheetPages& layout : layouts) {
    const model::Sheet* sheet = wb.sheet(layout.sheet);
    for (std::size_t k = 0; k < layout.pages.size(); ++k) {
      const print::PrintPage& p = layout.pages[k];
      const print::LineSpan rows = layout.row_segments[p.row_segment];
      const print::LineSpan cols = layout.col_segments[p.col_segment];
      JsonValue entry = JsonValue::object();
      // The counter goes up here, before the header and footer fields and the page kind below use
      // it; moving this line down would number them one too low.
      entry.set_ordered("page", JsonValue(std::uint64_t{++n}));
      entry.set_ordered("sheet", JsonValue(sheet ? sheet->name : std::string()));
      entry.set_ordered("range", JsonValue(core::RangeRef::make(rows.first, cols.first, rows.second, cols.second).to_a1()));
      // The spans count from 0 and include both ends, so rows {0, 39} read "1:40".
      entry.set_ordered("rows", JsonValue(std::to_string(rows.first + 1) + ":" + std::to_string(rows.second + 1)));
      entry.set_ordered("columns", JsonValue(core::column_letters(cols.first) + ":" + core::column_letters(cols.second)));
      // Turns the factor into a percentage with one decimal: 0.8567 becomes 856.7, rounds to 857
      // and gives 85.7.
      entry.set_ordered("scale", JsonValue(std::round(static_cast<double>(layout.scale) * 1000.0) / 10.0));
      entry.set_ordered("paper", JsonValue(layout.settings.paper));
      entry.set_ordered("orientation", JsonValue(layout.settings.orientation == model::Orientation::Landscape
                                                     ? "landscape"
                                                     : "portrait"));
      entry.set_ordered("width", JsonValue(static_cast<double>(layout.page_width)));
      entry.set_ordered("height", JsonValue(static_cast<double>(layout.page_height)));
      const print::HeaderFooterFields fields{sheet ? sheet->name : std::string(), info.display_name, info.path,
                                             clock.date, clock.time, static_cast<std::int64_t>(n), total};
      // The two arguments count differently: `k == 0` marks the first page of this sheet, while
      // `n` is the page's number across all sheets.
      const model::HeaderFooterPage kind = layout.settings.page_kind(k == 0, n);
      JsonValue hf = JsonValue::object();
      hf.set_ordered("header", sections_json(print::format_header_footer_sections(
                                   layout.settings.header_footer_text(kind, false), fields)));
      hf.set_ordered("footer", sections_json(print::format_header_footer_sections(
                                   layout.settings.header_footer_text(kind, true), fields)));
      entry.set_ordered("headerFooter", std::move(hf));
      list.push_back(std::move(entry));
    }
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("pages", JsonValue(std::uint64_t{n}));
  // A single page is picked only after the whole list is built, since its number and its header
  // fields depend on the pages before it and on the total. Page 4 is the entry at index 3. The
  // reply then holds `page` in place of `pageList`, and `pages` still gives the full count.
  if (std::optional<std::uint32_t> page = arg_u32(params, "page")) {
    if (*page > n) {
      return CommandError::invalid_params("file.printPreview", "there are only " + std::to_string(n) + " pages");
    }
    const std::size_t index = *page == 0 ? 0 : *page - 1;
    out.set_ordered("page", list.items()[index]);
    return out;
  }
  out.set_ordered("pageList", std::move(list));
  return out;
}

}  // namespace tabloom::engine
