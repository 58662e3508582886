// The state of one OOXML workbook read: the package, the warnings, and what
// the package-wide parts give every worksheet (shared strings, cell formats,
// differential formats, palette, persons, number formats). Built by the
// package reader and lent to each worksheet read in turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/value.h"
#include "io/codecs.h"
#include "io/import_warnings.h"
#include "io/xlsx/table_styles.h"
#include "model/pivot_table.h"
#include "model/style.h"
#include "package/opc/package.h"
#include "package/opc/relationships.h"
#include "package/richdata/rich_data_reader.h"
#include "package/xml/element.h"

namespace tabloom::io::xlsx {

using package::Package;
using package::Relationship;
using package::XlsxError;
using package::XlsxResult;
using package::XmlElement;

// The error of the OOXML readers: Zip, Xml, Invalid or TooLarge with a detail.
using ReadError = package::XlsxError;

// The content types a package declares: by extension and by part.
struct DeclaredContentTypes {
  std::unordered_map<std::string, std::string> by_extension;  // ASCII lower-case extension
  std::unordered_map<std::string, std::string> by_part;       // ASCII lower-case normalised name
  // The list was present and parsed (else both maps are empty).
  bool readable = false;
};

// The type the list gives the part (its Override, else the Default of its
// extension), or none.
std::optional<std::string> content_type_in(const DeclaredContentTypes& types, std::string_view part_name);

struct WorkbookReadContext {
  explicit WorkbookReadContext(Package& opened, IsLocalFunction support = nullptr);

  Package& package;
  ImportWarnings warnings;
  // Set while one PivotTable definition is read when one of its fields is
  // one the model cannot represent exactly (grouped items, an unsupported
  // grouping): such a PivotTable is kept as plain cells, never saved with its
  // fields renumbered around the one left out.
  bool pivot_inexact = false;
  model::KeptPivotReport inexact_report;  // its name and range, when it is
  // Such PivotTables, kept as read for saving: the worksheet's relationship
  // to the PivotTable part and the cache definition part it uses.
  struct KeptPivotTable {
    std::string sheet_part;
    Relationship relationship;
    std::string cache_part;
    model::KeptPivotReport report;
    // The cache id that the PivotTables read from the same cache carry.
    std::optional<std::uint32_t> cache_id;
  };
  std::vector<KeptPivotTable> kept_pivots;
  // Shared-string texts in part order, as values so that every cell holding
  // the same string shares one text block.
  std::vector<core::Value> shared_strings;
  // Cell-format index (a cell's or row's `s`) -> interned style id.
  std::vector<model::StyleId> xf_styles;
  // Differential formats by position (conditional formats, colour filters).
  std::vector<model::Style> dxfs;
  // The styles part's custom table styles, for the workbook's kept content.
  TableStyles table_styles;
  // The palette behind `indexed` colour attributes, 0xRRGGBB values.
  std::vector<std::uint32_t> indexed_colors;
  model::StyleTable style_table;
  // One entry per value-metadata record: the in-cell picture, or null.
  std::vector<package::SharedCellPicture> rich_values;
  // Person id -> display name, for threaded comments.
  std::unordered_map<std::string, std::string> persons;
  // numFmtId -> format code for the ids the styles part defines.
  std::unordered_map<std::uint32_t, std::string> custom_number_formats;
  // Normalised worksheet part name -> sheet name.
  std::unordered_map<std::string, std::string> sheet_names_by_part;
  // Conditional-format extension id -> position in the sheet's cond_formats;
  // emptied before each worksheet's element walk.
  std::unordered_map<std::string, std::size_t> extension_ids;
  // The extension records of each worksheet part, scanned while its bytes
  // were in memory for reading its cells, so that keeping them neither
  // inflates the part again nor fails on a part too large to read twice.
  struct ScannedExtensions {
    std::optional<std::vector<std::string>> records;  // none: the part could not be scanned
    std::size_t passed_over = 0;
  };
  std::unordered_map<std::string, ScannedExtensions> scanned_extensions;
  IsLocalFunction function_support = nullptr;
  std::uint64_t kept_chart_style_bytes = 0;
  // Bytes of chart user-shape pictures read so far, bounded per workbook.
  std::uint64_t user_shape_picture_bytes = 0;
  // Tables, charts, pictures, shapes and slicers share one id space.
  std::uint32_t next_object_id = 1;
  bool date_1904 = false;
  // The package's [Content_Types].xml, read on first use (see declared_content_type).
  std::optional<DeclaredContentTypes> content_types;

  // The next object id; the counter stops at the largest 32-bit value.
  std::uint32_t take_object_id();
  // The style of a present `s`/`style` index; 0 past the list's end.
  model::StyleId xf_style_id(std::optional<std::uint32_t> index) const;
  model::StyleId xf_style_id_of(const XmlElement& element) const;
};

// Size and budget errors end the whole read; other errors become warnings.
inline bool is_too_large(const XlsxError& error) { return error.kind == package::XlsxErrorKind::TooLarge; }

// The part's element tree, or none after a warning ("missing part {name}"
// when asked, "skipped {name}: {error}" for a damaged part). Only a TooLarge
// error is returned, so that the whole read ends with it.
XlsxResult<std::optional<XmlElement>> read_xml_part_with(WorkbookReadContext& context, std::string_view name,
                                                         bool warn_missing);
XlsxResult<std::optional<XmlElement>> read_xml_part(WorkbookReadContext& context, std::string_view name);
XlsxResult<std::optional<XmlElement>> read_optional_xml_part(WorkbookReadContext& context, std::string_view name);

// The content type [Content_Types].xml gives the part (its Override, else the
// Default of its extension); none when the package declares none for it or
// its content types cannot be read.
std::optional<std::string> declared_content_type(WorkbookReadContext& context, std::string_view part_name);
// The package's declared types, read (and a damaged list told of) on first use.
const DeclaredContentTypes& declared_content_types(WorkbookReadContext& context);

// The part's relationships. A TooLarge error is returned; any other failure
// adds "{subject} could not be read ({error}); {consequence}" and gives an
// empty list.
XlsxResult<std::vector<Relationship>> read_relationships_or_warn(WorkbookReadContext& context,
                                                                 std::string_view part_name,
                                                                 std::string_view subject,
                                                                 std::string_view consequence);

// What is left of a byte budget after `used` (0 once it is spent), and a
// count that stops at the largest value instead of wrapping.
inline std::uint64_t budget_room(std::uint64_t budget, std::uint64_t used) { return used >= budget ? 0 : budget - used; }
inline std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The first relationship of that kind / id, byte for byte; null when none.
const Relationship* relationship_by_kind(const std::vector<Relationship>& relationships, std::string_view kind);
const Relationship* relationship_by_id(const std::vector<Relationship>& relationships, std::string_view id);

// The same lookup by id in constant time, for a part with many relationships
// (a workbook part lists one per sheet). Borrows the list, which must outlive
// it unchanged.
class RelationshipIndex {
 public:
  explicit RelationshipIndex(const std::vector<Relationship>& relationships);
  const Relationship* find(std::string_view id) const;

 private:
  std::unordered_map<std::string_view, const Relationship*> by_id_;
};

// The warning texts that concern one sheet: `sheet "Name" ...`.
std::string sheet_warning(std::string_view sheet_name, std::string_view rest);

}  // namespace tabloom::io::xlsx
