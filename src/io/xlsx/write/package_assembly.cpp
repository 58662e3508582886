// The whole save of a workbook as an OOXML package: the checks, every
// worksheet with its related parts, the workbook-wide parts, the kept parts
// of the opened file, relationships, content types and the ZIP.
#include <utility>

#include "core/json.h"
#include "core/unicode.h"
#include "io/xlsx/internal/ink_textures.h"
#include "io/xlsx/internal/num_formats.h"
#include "io/xlsx/package_writer.h"
#include "io/xlsx/internal/styles_writer.h"
#include "io/xlsx/preserve/internal/passthrough.h"
#include "io/xlsx/preserve/internal/write_back.h"
#include "io/xlsx/write/internal/pivot_parts.h"
#include "io/xlsx/write/internal/workbook_part.h"
#include "io/xlsx/write/worksheet_writer.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "package/opc/relationships.h"
#include "package/richdata/checkbox_bags.h"
#include "package/styles/theme_part.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

constexpr std::string_view kThemeContentType = "application/vnd.openxmlformats-officedocument.theme+xml";
constexpr std::string_view kSharedStringsContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr std::string_view kMetadataContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml";
constexpr std::string_view kPersonContentType = "application/vnd.ms-excel.person+xml";
constexpr std::string_view kPersonRelationshipType =
    "http://schemas.microsoft.com/office/2017/10/relationships/person";
constexpr std::string_view kVbaProjectContentType = "application/vnd.ms-office.vbaProject";
constexpr std::string_view kCoreContentType = "application/vnd.openxmlformats-package.core-properties+xml";
constexpr std::string_view kAppContentType =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
// One error for both users of the allocator, the kept sheet entries and the model's own sheets.
XlsxError no_sheet_id() { return XlsxError::invalid("no unused XLSX worksheet id is available"); }

void add_relationships_part(PackageWriter& package, std::string_view source_part,
                            const Relationships& relationships) {
  // A part without relationships gets no .rels part at all. The part that is added needs no
  // content type of its own, since assemble_package registers one for the "rels" extension.
  if (relationships.empty()) return;
  package.add_part(package::relationships_part_name(source_part), relationships.to_xml(), std::nullopt);
}

bool any_visible_sheet(const model::Workbook& workbook) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    if (workbook.sheet(i)->visibility == model::Visibility::Visible) return true;
  }
  return false;
}

// One save's working state, kept together so the steps stay short.
struct Assembly {
  // A reference, so the workbook has to outlive the save.
  const model::Workbook& workbook;
  PackageKind kind;
  PackageWriter package;
  // Filled by nearly every step, from the write-back preparation to the VBA project. Its text is
  // made near the end of write_rest; a relationship added after that would not reach the file.
  Relationships workbook_relationships;
  WorkbookWriteBack kept;
  SheetIdAllocator sheet_ids;
  PivotPartsState pivots;
  ArrayNameCache array_cache;
  // An index among the model's sheets; written_sheet_index turns it into a place in the written
  // list.
  std::size_t active = 0;
  // The sheet elements in tab order, gathered by write_sheets and moved out by write_rest, so each
  // can run only once per save.
  std::string sheets;

  XlsxResult<void> write_sheets();
  XlsxResult<void> write_sheet(std::size_t index, bool all_hidden);
  XlsxResult<void> check_cell_pictures_written() const;
  std::string pivot_caches_element();
  void write_styles_and_pivot_tables();
  XlsxResult<void> write_workbook_wide_parts();
  XlsxResult<void> write_rest();
};

XlsxResult<void> Assembly::write_sheets() {
  const bool all_hidden = !any_visible_sheet(workbook);
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    // Kept entries for this place are appended before the model's sheet, so the order of these
    // calls is the tab order of the file.
    core::Result<std::string> kept_before = write_kept_sheet_entries(kept, i, false, sheet_ids);
    if (!kept_before.ok()) return no_sheet_id();
    sheets += kept_before.value();
    if (XlsxResult<void> written = write_sheet(i, all_hidden); !written) return written;
    // The package holds on to a failure met while parts were added; asking after each sheet ends
    // the save before the next one is written.
    if (package.failure()) return *package.failure();
  }
  // Covers the place after the last model sheet, which the loop does not reach.
  core::Result<std::string> kept_after =
      write_kept_sheet_entries(kept, workbook.sheet_count(), true, sheet_ids);
  if (!kept_after.ok()) return no_sheet_id();
  sheets += kept_after.value();
  // Can run only now, because the rich values are collected while the cells are written.
  return check_cell_pictures_written();
}

// Every in-cell picture becomes a rich value as its cell is written; a sheet
// with pictures and an empty rich-value list means they were not handed
// over, and the save fails rather than lose them.
XlsxResult<void> Assembly::check_cell_pictures_written() const {
  // The list belongs to the whole package, so one rich value from any sheet ends the check here.
  // Otherwise the first sheet with pictures is named in the error.
  if (!package.rich_values.is_empty()) return {};
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    if (sheet.cell_pictures.empty()) continue;
    return XlsxError::invalid("the in-cell pictures of sheet \"" + sheet.name + "\" could not be written");
  }
  return {};
}

XlsxResult<void> Assembly::write_sheet(std::size_t index, bool all_hidden) {
  XlsxResult<WorksheetText> written =
      write_worksheet_part(workbook, index, index == active, package, array_cache);
  if (!written) return std::move(written).take_error();
  WorksheetText text = std::move(written).value();
  // This call and the next receive the sheet's relationship list, so both must come before
  // add_relationships_part turns it into text below.
  write_pivot_parts(pivots, workbook, index, package, text.relationships);
  add_kept_pivot_relationships(kept, *workbook.sheet(index), text.relationships);
  // Part names follow the model index, so index 0 gives sheet1.xml. The number is independent of
  // the sheetId allocated further down, and the two may differ.
  const std::string number = std::to_string(index + 1);
  const std::string part_name = "xl/worksheets/sheet" + number + ".xml";
  package.add_part(part_name, std::move(text.xml), kWorksheetContentType);
  add_relationships_part(package, part_name, text.relationships);
  // The target has no "xl/" because the workbook part's relationships are resolved from the folder
  // that part lies in.
  const std::string id = workbook_relationships.add("worksheet", "worksheets/sheet" + number + ".xml");

  const model::Sheet& sheet = *workbook.sheet(index);
  // The id the sheet had in its file goes to the allocator, which also serves the kept sheets; an
  // empty result ends the save.
  const std::optional<std::uint32_t> sheet_id = allocate_sheet_id(sheet_ids, sheet.file_sheet_id);
  if (!sheet_id) return no_sheet_id();
  sheets += "<sheet name=\"";
  package::push_xml_escaped_attr(sheets, core::utf8_prefix(sheet.name, kMaxSheetNameChars));
  sheets += "\" sheetId=\"" + std::to_string(*sheet_id) + "\"";
  // Spreadsheet programs expect at least one visible sheet. When all the model's sheets are
  // hidden, active_sheet_index has given 0, and sheet 0 is written without a state and so shows;
  // the other sheets keep theirs.
  const bool stated = !(all_hidden && index == active);
  if (stated && sheet.visibility == model::Visibility::Hidden) sheets += " state=\"hidden\"";
  if (stated && sheet.visibility == model::Visibility::VeryHidden) sheets += " state=\"veryHidden\"";
  sheets += " r:id=\"" + id + "\"/>";
  return {};
}

std::string Assembly::pivot_caches_element() {
  // With neither new nor kept caches the element is left out altogether.
  if (pivots.caches.empty() && kept.pivot_caches.empty()) return {};
  std::string out = "<pivotCaches>";
  for (const PivotCacheEntry& cache : pivots.caches) {
    // Making the text also adds the relationships of the new caches, so this method must run once
    // only, and before the workbook's relationships are written. Kept caches already carry their
    // relationship id.
    const std::string id = workbook_relationships.add("pivotCacheDefinition", cache.target);
    out += "<pivotCache cacheId=\"" + std::to_string(cache.cache_id) + "\" r:id=\"" + id + "\"/>";
  }
  for (const KeptPivotCache& cache : kept.pivot_caches) {
    out += "<pivotCache cacheId=\"" + std::to_string(cache.cache_id) + "\" r:id=\"" + cache.relationship_id + "\"/>";
  }
  out += "</pivotCaches>";
  return out;
}

void Assembly::write_styles_and_pivot_tables() {
  // The pivot tables' number format codes are gathered first so that the styles part can give them
  // ids. The pending pivot tables are written after it, when those ids can be looked up.
  const std::vector<std::string> codes = pivot_number_format_codes(pivots, workbook);
  // Custom table styles kept from the file read.
  const Passthrough* kept_parts = passthrough_of(workbook.preserved_parts);
  // Takes the differential formats collected in the package, and the sheet writers add to those;
  // writing styles before the sheets would miss them.
  const StylesPartXml styles =
      write_styles_part(workbook, package.dxfs, codes, kept_parts ? &kept_parts->table_styles : nullptr);
  write_pending_pivot_tables(pivots, workbook, package,
                             [&](std::string_view code) -> std::optional<std::uint32_t> {
                               // Built-in formats come first, then the ids the styles part has
                               // just assigned. A code found in neither gives no id.
                               if (auto id = builtin_num_fmt_id(code)) return id;
                               const auto it = styles.num_fmt_ids.find(std::string(code));
                               if (it != styles.num_fmt_ids.end()) return it->second;
                               return std::nullopt;
                             });
  package.add_part("xl/styles.xml", styles.xml, kStylesContentType);
  workbook_relationships.add("styles", "styles.xml");
}

XlsxResult<void> Assembly::write_workbook_wide_parts() {
  for (const model::Style& style : workbook.styles.styles()) {
    // The property bag is one part for the whole workbook, so the loop stops at the first checkbox
    // style; going on would add the same part again for the next one.
    if (style.num_fmt.code() != "checkbox") continue;
    package.add_part(package::kFeaturePropertyBagPart, package::feature_property_bag_xml(),
                     package::kFeaturePropertyBagContentType);
    workbook_relationships.add_typed(package::kFeaturePropertyBagRelType,
                                     "featurePropertyBag/featurePropertyBag.xml");
    break;
  }
  package.add_part("xl/theme/theme1.xml", package::write_theme_part(workbook.theme), kThemeContentType);
  workbook_relationships.add("theme", "theme/theme1.xml");
  package.add_part("xl/sharedStrings.xml", shared_strings_xml(package.shared_strings),
                   kSharedStringsContentType);
  // The string table grows as cells are written, which is why its part is made here, after all the
  // sheets.
  workbook_relationships.add("sharedStrings", "sharedStrings.xml");

  // The rich data writer is told about dynamic arrays as well, so the plain metadata part is made
  // only when there are no rich values. Making the branches independent would describe dynamic
  // arrays twice.
  if (!package.rich_values.is_empty()) {
    XlsxResult<package::RichDataOutput> rich =
        package::write_rich_data_parts(package.rich_values, package.uses_dynamic_arrays);
    if (!rich) return std::move(rich).take_error();
    // A part with an empty content type is added without one of its own; the extension defaults
    // registered after this loop are there for such parts.
    for (const package::RichDataOutput::Part& part : rich->parts) {
      const std::string_view bytes(reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size());
      package.add_part(
          part.name, bytes,
          part.content_type.empty() ? std::nullopt : std::optional<std::string_view>(part.content_type));
    }
    for (const package::RichDataOutput::Default& d : rich->defaults)
      package.add_default_content_type(d.extension, d.content_type);
    for (const package::RichDataOutput::WorkbookRelationship& r : rich->workbook_relationships)
      workbook_relationships.add_typed(r.type, r.target);
  } else if (package.uses_dynamic_arrays) {
    package.add_part("xl/metadata.xml", dynamic_array_metadata_xml(), kMetadataContentType);
    workbook_relationships.add("sheetMetadata", "metadata.xml");
  }

  // There are three outcomes: an error ends the save, an empty result means no ink part, and a
  // text becomes the part.
  XlsxResult<std::optional<std::string>> ink = write_ink_textures_part(workbook);
  if (!ink) return std::move(ink).take_error();
  if (ink.value()) {
    package.add_part("xl/inkTextures.xml", *ink.value(), kInkTexturesContentType);
    workbook_relationships.add_typed(kInkTexturesRelationshipType, "inkTextures.xml");
  }

  // Authors are collected while the threaded comments of the sheets are written, so the list is
  // complete by now.
  if (!package.persons.empty()) {
    package.add_part("xl/persons/person.xml", persons_xml(package.persons), kPersonContentType);
    workbook_relationships.add_typed(kPersonRelationshipType, "persons/person.xml");
  }
  return {};
}

XlsxResult<void> Assembly::write_rest() {
  WorkbookPartTexts texts;
  texts.file_version = workbook_fragments_named(workbook, "fileVersion");
  // Kept sheets can shift the positions, so both the active tab and the scopes of the defined
  // names go through written_sheet_index.
  texts.active_tab = written_sheet_index(kept, active);
  // The member is left moved from; nothing after this line reads it.
  texts.sheets = std::move(sheets);
  texts.external_references = kept.external_references;
  // The chart data names are complete only once the sheets have been written.
  texts.defined_names = defined_names_xml(workbook, package.chart_data,
                                          [&](std::size_t i) { return written_sheet_index(kept, i); });
  // Must stay ahead of the workbook text, which contains the element. The full-calculation flag is
  // also read when that text is made, so a step that sets it has to run earlier.
  texts.pivot_caches = pivot_caches_element();
  texts.extensions = kept.extensions;
  // The workbook text is made before the styles so that the pivot caches'
  // relationships come first; the part itself is added after the others.
  const std::string workbook_xml = workbook_part_xml(workbook, texts, package.needs_full_calc_on_load);

  // Both this step and the next add workbook relationships, so they precede the part that lists
  // them.
  write_styles_and_pivot_tables();
  if (XlsxResult<void> wide = write_workbook_wide_parts(); !wide) return wide;

  package.add_part("xl/workbook.xml", workbook_xml, workbook_content_type(kind));
  // Both conditions count: a workbook that holds a project but is saved as a kind without macros
  // is written without it.
  if (workbook.vba_project && is_macro_enabled(kind)) {
    workbook_relationships.add("vbaProject", "vbaProject.bin");
    const std::vector<std::uint8_t>& project = *workbook.vba_project;
    package.add_part("xl/vbaProject.bin",
                     std::string_view(reinterpret_cast<const char*>(project.data()), project.size()),
                     kVbaProjectContentType);
  }
  package.add_part("xl/_rels/workbook.xml.rels", workbook_relationships.to_xml(), std::nullopt);
  package.add_part("docProps/core.xml", core_properties_xml(workbook.props), kCoreContentType);
  package.add_part("docProps/app.xml", app_properties_xml(workbook.props), kAppContentType);

  Relationships root;
  // Targets here start at the package root and so include "xl/", unlike those of the workbook
  // part.
  root.add("officeDocument", "xl/workbook.xml");
  root.add("core-properties", "docProps/core.xml");
  root.add("extended-properties", "docProps/app.xml");
  // Kept relationships join the list last, but before its text is made.
  add_kept_package_relationships(root, package);
  package.add_part("_rels/.rels", root.to_xml(), std::nullopt);
  return {};
}

}  // namespace

namespace {

// Every part of the package, deflated and in the writer, ready to be zipped.
XlsxResult<void> assemble_package(Assembly& a) {
  const model::Workbook& workbook = a.workbook;
  // This test and the two below come before anything is put into the package, so a refused
  // workbook costs no assembly work.
  if (workbook.sheet_count() == 0) return XlsxError::invalid("a workbook needs at least one sheet");
  if (XlsxResult<void> pictures = check_cell_pictures_for_xlsx(workbook); !pictures) return pictures.error();
  if (XlsxResult<void> names = check_sheet_names_for_xlsx(workbook); !names) return names.error();
  // Set before the first part is added so that every part is deflated as it comes in.
  a.package.set_compress_on_add(true);
  a.package.add_default_content_type("rels", "application/vnd.openxmlformats-package.relationships+xml");
  a.package.add_default_content_type("xml", "application/xml");
  // write_sheet compares each index with this value, so it is settled before the sheets.
  a.active = active_sheet_index(workbook);
  // Receives the relationship list and the package while both are still being built; the allocator
  // on the next line is made from its result.
  a.kept = prepare_workbook_write_back(workbook, a.workbook_relationships, a.package, is_macro_enabled(a.kind));
  a.sheet_ids = make_sheet_id_allocator(workbook, a.kept);
  // Reserves the ids of the kept pivot caches before any sheet is written, so that new caches can
  // avoid them.
  for (const KeptPivotCache& cache : a.kept.pivot_caches) a.pivots.reserved_cache_ids.insert(cache.cache_id);
  // Only the shared caches are moved out; `kept.pivot_caches` stays, as pivot_caches_element reads
  // it later.
  a.pivots.kept_caches = std::move(a.kept.shared_pivot_caches);
  if (XlsxResult<void> sheets = a.write_sheets(); !sheets) return sheets.error();
  return a.write_rest();
}

// Takes the archive's bytes for a sink.
class SinkZipOutput final : public package::zip::ZipOutput {
 public:
  // Keeps a reference only, so the sink must live as long as this object.
  explicit SinkZipOutput(core::json::Sink& sink) : sink_(sink) {}
  bool write(std::span<const std::uint8_t> bytes) override {
    // The sink's own result is passed back, so a sink that refuses bytes is seen by the ZIP writer
    // as a failed write.
    return sink_.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

 private:
  core::json::Sink& sink_;
};

}  // namespace

package::XlsxResult<std::vector<std::uint8_t>> write_xlsx_package(const model::Workbook& workbook,
                                                                  PackageKind kind,
                                                                  std::vector<std::string>* warnings) {
  // The initializers follow the order in which Assembly declares its members; adding or moving a
  // member means changing this list and the one in write_xlsx_package_to.
  Assembly a{workbook, kind, {}, {}, {}, {}, {}, {}, 0, {}};
  if (XlsxResult<void> assembled = assemble_package(a); !assembled) return assembled.error();
  XlsxResultBytes zipped = zip_package(a.package);
  // The caller's list is replaced, not added to, and only after the archive is complete. After a
  // failure it is as the caller left it.
  if (zipped && warnings) *warnings = std::move(a.package.warnings).take();
  return zipped;
}

package::XlsxResult<void> write_xlsx_package_to(const model::Workbook& workbook, PackageKind kind,
                                                package::zip::ZipOutput& output,
                                                std::vector<std::string>* warnings) {
  Assembly a{workbook, kind, {}, {}, {}, {}, {}, {}, 0, {}};
  // The whole package is assembled before `output` is first used, so a workbook refused by the
  // checks writes no bytes. A failure in the ZIP step can come after some bytes have gone out.
  if (XlsxResult<void> assembled = assemble_package(a); !assembled) return assembled.error();
  XlsxResult<void> zipped = zip_package_to(a.package, output);
  if (zipped && warnings) *warnings = std::move(a.package.warnings).take();
  return zipped;
}

core::Status write_xlsx_to(const model::Workbook& workbook, PackageKind kind, core::json::Sink& sink,
                           std::vector<std::string>* warnings) {
  SinkZipOutput output(sink);
  package::XlsxResult<void> written = write_xlsx_package_to(workbook, kind, output, warnings);
  // Package errors become core errors here, at the edge of the OOXML code; a failed sink arrives
  // by the same route.
  if (!written) return written.error().to_core();
  return core::ok_status();
}

// Builds the whole archive in memory and then copies it into the string, so both exist at once for
// a moment; write_xlsx_to hands the bytes to a sink instead.
core::Result<std::string> write_xlsx(const model::Workbook& workbook, PackageKind kind,
                                     std::vector<std::string>* warnings) {
  package::XlsxResult<std::vector<std::uint8_t>> bytes = write_xlsx_package(workbook, kind, warnings);
  if (!bytes) return bytes.error().to_core();
  const std::vector<std::uint8_t>& b = bytes.value();
  // The string is a byte container: built from iterators, it keeps the zero bytes of the archive.
  return std::string(b.begin(), b.end());
}

}  // namespace tabloom::io::xlsx
