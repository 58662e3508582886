// The OOXML package writer of one save: parts queued with their
// content-type overrides and Defaults (deflated as they are added when the
// save asks for it), the workbook-wide material part writers collect,
// relationship lists that hand out Ids, the naming state of kept parts and
// of tables, the content-types text and the order in which parts reach the
// ZIP.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <unordered_map>
#include <vector>

#include "io/import_warnings.h"
#include "model/style.h"
#include "package/richdata/rich_data_writer.h"
#include "package/xlsx_error.h"
#include "package/zip/zip_writer.h"

namespace tabloom::io::xlsx {

using XlsxResultBytes = package::XlsxResult<std::vector<std::uint8_t>>;

inline constexpr std::string_view kOfficeDocumentRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kPackageRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// The largest part the reader accepts, and so the largest the writer makes.
inline constexpr std::uint64_t kMaxWrittenPartBytes = 536'870'912;

struct KeptPackageRelationship {
  std::string type;
  std::string target;
  bool external = false;
  bool operator==(const KeptPackageRelationship&) const = default;
};

// The naming state of the kept parts of one save.
struct KeptPartNames {
  std::vector<KeptPackageRelationship> package_relationships;  // for the package root
  std::unordered_set<std::string> used_names;                  // ASCII lower case
  std::uint32_t counter = 0;                                   // last made-up number; saturates
};

// The table names handed out so far in one save (ASCII lower case), the
// last table number used and the first sheet whose tables are not named yet.
struct TableNaming {
  std::unordered_set<std::string> used;
  std::uint32_t id = 0;
  std::size_t next_sheet = 0;
};

struct WrittenPart {
  std::string name;
  std::string bytes;
  bool operator==(const WrittenPart&) const = default;
};

// The texts of shared-string cells in order of first use, with the count
// of uses that becomes the part's `count`.
class SharedStringTable {
 public:
  // The position of the text, appending it when new; counts one use.
  std::uint32_t index_of(std::string_view text);
  const std::vector<std::string>& texts() const { return texts_; }
  std::uint64_t uses() const { return uses_; }

 private:
  std::vector<std::string> texts_;
  std::unordered_map<std::string, std::uint32_t> index_;
  std::uint64_t uses_ = 0;
};

// Part numbers across one save; each is incremented before use, so the
// first number is 1.
struct PartCounters {
  std::uint32_t images = 0;
  std::uint32_t ink = 0;
  std::uint32_t charts = 0;
  std::uint32_t drawings = 0;
  std::uint32_t table_parts = 0;
  std::uint32_t comment_parts = 0;
  std::uint32_t table_ids = 0;
};

// A part written piece by piece: its writer appends to text() and calls
// flush() now and then (after each row of a sheet, say). In a package that
// compresses on add, flush() deflates what the buffer holds once it is
// large and empties it, so the whole text is never held; otherwise the
// text is kept whole (scratch writers read it back).
class PartStream {
 public:
  std::string& text() { return buffer_; }
  // Deflates the buffered text when it holds at least `threshold` bytes.
  void flush(std::size_t threshold = std::size_t{1} << 20);
  // Bytes written so far, deflated or buffered.
  std::uint64_t size() const { return deflated_size_ + buffer_.size(); }
  // Whether flushing deflates (else the text is kept whole).
  bool streams() const { return deflater_.has_value(); }

 private:
  friend class PackageWriter;
  std::string buffer_;
  std::optional<package::zip::EntryDeflater> deflater_;  // none: the text is kept whole
  std::uint64_t deflated_size_ = 0;
  std::uint64_t limit_ = 0;
  std::optional<package::XlsxError> failure_;
};

class PackageWriter {
 public:
  // Workbook-wide material the part writers collect for the package
  // assembly: differential formats (a position is a dxfId), shared strings,
  // chart-data formulas, threaded-comment persons, in-cell pictures that
  // become rich values, part counters, warnings and flags.
  std::vector<model::Style> dxfs;
  SharedStringTable shared_strings;
  std::vector<std::string> chart_data;
  std::vector<std::string> persons;
  package::CellPictureIndex rich_values;
  PartCounters counters;
  TableNaming table_naming;
  // What the save leaves out of the file, told to the user afterwards.
  ImportWarnings warnings;
  bool uses_dynamic_arrays = false;
  bool needs_full_calc_on_load = false;

  // The Default content type of an extension; the first registration wins.
  void add_default_content_type(std::string_view extension, std::string_view content_type);
  // Extension -> content type, in extension order.
  const std::map<std::string, std::string>& default_content_types() const { return defaults_; }

  // Queues the part; with a content type an Override for "/" + name is
  // recorded. A part larger than kMaxWrittenPartBytes, or one that cannot be
  // deflated, is not kept: the first such failure is recorded and ends the
  // save when the package is zipped.
  void add_part(std::string name, std::string_view bytes, std::optional<std::string_view> content_type);
  // A part to be written piece by piece, then added with add_part: it is
  // deflated as it is written when this writer compresses on add.
  PartStream begin_part() const;
  void add_part(std::string name, PartStream&& part, std::optional<std::string_view> content_type);
  // From now on parts are deflated when added and only the compressed bytes
  // kept (their `bytes` stay empty); set by a save, not by scratch writers.
  void set_compress_on_add(bool compress) { compress_on_add_ = compress; }
  // The largest part kept; kMaxWrittenPartBytes unless a test lowers it.
  void set_part_limit(std::uint64_t limit) { part_limit_ = limit; }
  const std::vector<WrittenPart>& parts() const { return parts_; }
  // The deflated data of parts()[i] when it was compressed on add, else null.
  const package::zip::DeflatedEntry* deflated(std::size_t i) const;
  // The first part that could not be kept, as the save's error.
  const std::optional<package::XlsxError>& failure() const { return failure_; }
  // (PartName, ContentType) in the order the parts were added.
  const std::vector<std::pair<std::string, std::string>>& overrides() const { return overrides_; }
  // The part of that exact name, or null.
  const WrittenPart* part(std::string_view name) const;
  KeptPartNames& kept_names() { return kept_names_; }
  const KeptPartNames& kept_names() const { return kept_names_; }

 private:
  void record_failure(package::XlsxError error);
  void add_too_large(std::string name, std::uint64_t size);

  std::vector<WrittenPart> parts_;
  std::vector<package::zip::DeflatedEntry> deflated_;  // parallel to parts_ when compressing
  std::optional<package::XlsxError> failure_;
  bool compress_on_add_ = false;
  std::uint64_t part_limit_ = kMaxWrittenPartBytes;
  std::vector<std::pair<std::string, std::string>> overrides_;
  std::map<std::string, std::string> defaults_;
  KeptPartNames kept_names_;
};

// The text of [Content_Types].xml: the Defaults in extension order, then
// the Overrides in the order their parts were added.
std::string content_types_xml(const PackageWriter& writer);

// 0 for "_rels/.rels", 1 for "docProps/..." parts, 2 for the workbook part,
// 3 for its relationships, 4 for every other part: the ZIP holds the parts
// by class, in order of addition within a class.
int part_order_class(std::string_view part_name);

// The ZIP archive: [Content_Types].xml first, then the parts by class. A
// part the writer could not keep fails here, as does the ZIP writer.
XlsxResultBytes zip_package(const PackageWriter& writer);
// The same archive handed to `output` entry by entry, never held whole.
package::XlsxResult<void> zip_package_to(const PackageWriter& writer, package::zip::ZipOutput& output);

struct RelationshipEntry {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
  bool operator==(const RelationshipEntry&) const = default;
};

// The text of a relationship part holding these relationships, in order.
std::string relationships_part_xml(const std::vector<RelationshipEntry>& entries);

// The relationships of one part being written.
class Relationships {
 public:
  // Appends the relationship; its Id is "rId" + (count before it + 1).
  std::string add_raw(std::string_view type, std::string_view target, bool external);
  // The same with the type in the officeDocument relationships namespace
  // ("core-properties" and "vbaProject" have their own types).
  std::string add(std::string_view kind, std::string_view target);
  // An officeDocument kind with target mode External.
  std::string add_external(std::string_view kind, std::string_view target);
  // A full type URI, internal.
  std::string add_typed(std::string_view type, std::string_view target);
  std::string add_with_mode(std::string_view type, std::string_view target, bool external);
  const std::vector<RelationshipEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  // The relationship part's text.
  std::string to_xml() const;

 private:
  std::vector<RelationshipEntry> entries_;
};

}  // namespace tabloom::io::xlsx
