// The reader of a print-ready PDF: the cross-reference chain (tables,
// streams, hybrid files, object streams), the catalog and the page tree,
// giving one record per page with its effective boxes, rotation, inherited
// resources and annotation facts, and what an incremental update needs. Every
// step is bounded; a damaged or hostile file ends in a message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "pdf/object.h"

namespace tabloom::pdf {

inline constexpr std::size_t kMaxXrefSections = 256;
inline constexpr std::size_t kMaxPages = 100'000;
inline constexpr std::size_t kMaxPageTreeDepth = 64;

struct PdfRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  bool empty() const { return !(x1 > x0 && y1 > y0); }
};

// A value inherited down the page tree; pages below one node share it.
using SharedObject = std::shared_ptr<const PdfObject>;

struct SourcePage {
  PdfDict dict;  // resolved, Contents normalised
  PdfRect media_box;
  PdfRect crop_box;
  SharedObject inherited_resources;  // only when the page has no usable Resources of its own
  std::optional<ObjectId> id;        // absent for a page written inline in Kids
  std::uint32_t rotate = 0;          // 0, 90, 180 or 270
  bool annotations_print_only = true;
  bool has_annotations = false;
};

struct PrintReadyPdf {
  std::vector<SourcePage> pages;
  PdfDict trailer;
  PdfDict catalog;
  std::string_view data;  // borrowed: the caller keeps the bytes alive
  std::uint64_t startxref = 0;
  std::uint32_t size = 0;
  bool xref_is_stream = false;
};

inline constexpr std::string_view kPdfReaderPrefix = "the print-ready PDF could not be read for printing: ";
inline constexpr std::string_view kPdfNoPages = "the print-ready PDF has no pages";

core::Result<PrintReadyPdf> parse_print_pdf(std::string_view data);

}  // namespace tabloom::pdf
