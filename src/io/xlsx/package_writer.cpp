// Queued parts, content-type overrides and relationship lists of a package
// being written.
#include "io/xlsx/package_writer.h"

#include <algorithm>
#include <numeric>
#include <span>

#include "package/opc/package.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Collects the parts of one package in memory and turns them into a ZIP archive. A part comes in
// whole or through a PartStream; its name and bytes go to parts_, or, when compressing on add, its
// deflated data goes to deflated_ at the same index. Relationships and SharedStringTable number
// their entries as they are added. Errors while adding are not returned: the first is held in the
// writer and stops zip_package and zip_package_to before an entry is written, so both must be
// called after the last part is added.
std::span<const std::uint8_t> byte_span(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void PackageWriter::record_failure(package::XlsxError error) {
  // Later failures are dropped, so the save reports the part that failed first.
  if (!failure_) failure_ = std::move(error);
}

void PackageWriter::add_too_large(std::string name, std::uint64_t size) {
  record_failure(package::XlsxError::too_large(name + " would be " + std::to_string(size) + " bytes, more than the " +
                                               std::to_string(part_limit_) + " bytes a part may hold"));
  // An empty part still takes a slot, so later parts keep matching indexes in parts_ and
  // deflated_. It never reaches an archive, as the recorded failure stops the zipping.
  parts_.push_back({std::move(name), {}});
  if (compress_on_add_) deflated_.resize(parts_.size());
}

void PackageWriter::add_part(std::string name, std::string_view bytes,
                             std::optional<std::string_view> content_type) {
  // Built from name before name is moved into the part below, and recorded even when the part is
  // then refused.
  if (content_type) overrides_.emplace_back("/" + name, std::string(*content_type));
  if (bytes.size() > part_limit_) return add_too_large(std::move(name), bytes.size());
  if (!compress_on_add_) {
    parts_.push_back({std::move(name), std::string(bytes)});
    return;
  }
  // Parts added before compression began keep their bytes; keep the lists aligned.
  deflated_.resize(parts_.size());
  package::XlsxResult<package::zip::DeflatedEntry> entry = package::zip::deflate_entry(byte_span(bytes));
  if (!entry.ok()) record_failure(entry.error().prefixed(name + ": "));
  // A failed deflate leaves an empty entry, so index i still means the same part in both lists.
  deflated_.push_back(entry.ok() ? std::move(entry).value() : package::zip::DeflatedEntry{});
  parts_.push_back({std::move(name), {}});
}

void PartStream::flush(std::size_t threshold) {
  if (!deflater_ || failure_ || buffer_.size() < threshold) return;
  // size() counts uncompressed bytes, and flushing leaves it unchanged. With a limit of 100, 80
  // bytes flushed and 30 buffered make 110: the 30 are counted and dropped, and add_part later
  // refuses the part with its size of 110.
  if (size() > limit_) {
    // Refused when the part is added: only its size is still counted.
    deflated_size_ += buffer_.size();
    buffer_.clear();
    return;
  }
  if (auto added = deflater_->add(byte_span(buffer_)); !added) failure_ = std::move(added).take_error();
  deflated_size_ += buffer_.size();
  buffer_.clear();
}

PartStream PackageWriter::begin_part() const {
  PartStream part;
  // Whether the part streams is settled here; a later set_compress_on_add does not change a stream
  // already begun.
  if (compress_on_add_) part.deflater_.emplace();
  part.limit_ = part_limit_;
  return part;
}

void PackageWriter::add_part(std::string name, PartStream&& part, std::optional<std::string_view> content_type) {
  // Without a deflater the buffer holds the whole text, so the plain overload takes it and does
  // its own override and limit check.
  if (!part.deflater_) return add_part(std::move(name), part.buffer_, content_type);
  if (content_type) overrides_.emplace_back("/" + name, std::string(*content_type));
  if (part.size() > part_limit_) return add_too_large(std::move(name), part.size());
  // A threshold of 0 forces out the tail still in the buffer. This must come before finish(), or
  // the end of the part would be lost.
  part.flush(0);
  package::XlsxResult<package::zip::DeflatedEntry> entry =
      part.failure_ ? package::XlsxResult<package::zip::DeflatedEntry>(*part.failure_) : part.deflater_->finish();
  if (!entry.ok()) record_failure(entry.error().prefixed(name + ": "));
  // Fills the slots of parts added without compression: after three such parts deflated_ grows to
  // 3, and the new entry lands at index 3 like its part.
  deflated_.resize(parts_.size());
  deflated_.push_back(entry.ok() ? std::move(entry).value() : package::zip::DeflatedEntry{});
  parts_.push_back({std::move(name), {}});
}

const package::zip::DeflatedEntry* PackageWriter::deflated(std::size_t i) const {
  // deflated_ can be shorter than parts_, because an uncompressed add does not grow it. A part
  // that kept its bytes is written from those.
  if (i >= deflated_.size() || i >= parts_.size() || !parts_[i].bytes.empty()) return nullptr;
  // A part added before compression began, or an empty part, keeps no entry.
  const package::zip::DeflatedEntry& entry = deflated_[i];
  return entry.compressed.empty() ? nullptr : &entry;
}

// Returns the first part added under the name; adding does not check for duplicates. The pointer
// is into parts_, so a later add_part can invalidate it, and a part compressed on add shows empty
// bytes here.
const WrittenPart* PackageWriter::part(std::string_view name) const {
  for (const WrittenPart& p : parts_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::string Relationships::add_raw(std::string_view type, std::string_view target, bool external) {
  // Entries are only appended, so the count gives an unused number: after two entries the next Id
  // is rId3.
  std::string id = "rId" + std::to_string(entries_.size() + 1);
  entries_.push_back({id, std::string(type), std::string(target), external});
  return id;
}

std::string Relationships::add(std::string_view kind, std::string_view target) {
  if (kind == "core-properties")
    return add_raw("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", target,
                   false);
  if (kind == "vbaProject") return add_raw("http://schemas.microsoft.com/office/2006/relationships/vbaProject", target, false);
  return add_raw(std::string(kOfficeDocumentRelationshipsNs) + "/" + std::string(kind), target, false);
}

std::string Relationships::add_external(std::string_view kind, std::string_view target) {
  return add_raw(std::string(kOfficeDocumentRelationshipsNs) + "/" + std::string(kind), target, true);
}

std::string Relationships::add_typed(std::string_view type, std::string_view target) {
  return add_raw(type, target, false);
}

std::string Relationships::add_with_mode(std::string_view type, std::string_view target, bool external) {
  return add_raw(type, target, external);
}

std::uint32_t SharedStringTable::index_of(std::string_view text) {
  ++uses_;
  // The position passed in is stored only when the text is new. Adding a, b, a returns 0, 1, 0 and
  // leaves two texts and three uses.
  auto [it, added] = index_.try_emplace(std::string(text), static_cast<std::uint32_t>(texts_.size()));
  if (added) texts_.emplace_back(text);
  return it->second;
}

void PackageWriter::add_default_content_type(std::string_view extension, std::string_view content_type) {
  defaults_.try_emplace(std::string(extension), std::string(content_type));
}

std::string content_types_xml(const PackageWriter& writer) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
  for (const auto& [extension, type] : writer.default_content_types()) {
    out += "<Default Extension=\"";
    package::push_xml_escaped_attr(out, extension);
    out += "\" ContentType=\"";
    package::push_xml_escaped_attr(out, type);
    out += "\"/>";
  }
  for (const auto& [name, type] : writer.overrides()) {
    out += "<Override PartName=\"";
    package::push_xml_escaped_attr(out, name);
    out += "\" ContentType=\"";
    package::push_xml_escaped_attr(out, type);
    out += "\"/>";
  }
  out += "</Types>";
  return out;
}

int part_order_class(std::string_view part_name) {
  if (part_name == "_rels/.rels") return 0;
  if (part_name.starts_with("docProps/")) return 1;
  if (part_name == "xl/workbook.xml") return 2;
  if (part_name == "xl/_rels/workbook.xml.rels") return 3;
  return 4;
}

namespace {

// Adds the package's entries to the archive in their order.
package::XlsxResult<void> zip_package_entries(const PackageWriter& writer, package::zip::ZipWriter& zip) {
  // Checked before the first entry, because a part that failed stands in parts() with empty bytes
  // and would otherwise be written as an empty file.
  if (writer.failure()) return *writer.failure();
  const std::vector<WrittenPart>& parts = writer.parts();
  // Indexes are sorted instead of parts, since deflated(i) takes the position of adding. A sheet,
  // xl/workbook.xml and _rels/.rels added in that order have classes 4, 2 and 0, so order becomes
  // 2, 1, 0; the stable sort keeps parts of one class in order of adding.
  std::vector<std::size_t> order(parts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return part_order_class(parts[a].name) < part_order_class(parts[b].name);
  });
  const std::string types = content_types_xml(writer);
  if (auto added = package::write_zip_entry(zip, "[Content_Types].xml", byte_span(types)); !added) {
    return std::move(added).take_error();
  }
  for (const std::size_t i : order) {
    // Data deflated on add goes in as it is; null means the part's own bytes are to be written.
    const package::zip::DeflatedEntry* entry = writer.deflated(i);
    package::XlsxResult<void> added = entry ? zip.add_deflated(parts[i].name, *entry)
                                            : package::write_zip_entry(zip, parts[i].name, byte_span(parts[i].bytes));
    if (!added) return std::move(added).take_error();
  }
  return {};
}

}  // namespace

XlsxResultBytes zip_package(const PackageWriter& writer) {
  package::zip::ZipWriter zip = package::new_zip_writer();
  if (auto added = zip_package_entries(writer, zip); !added) return std::move(added).take_error();
  return package::finish_zip_writer(zip);
}

package::XlsxResult<void> zip_package_to(const PackageWriter& writer, package::zip::ZipOutput& output) {
  package::zip::ZipWriter zip = package::new_zip_writer();
  // Set before entries are added, so that they go to the output as they come. If a later entry
  // fails, the output may already hold earlier ones.
  zip.stream_to(output);
  if (auto added = zip_package_entries(writer, zip); !added) return added;
  if (auto finished = package::finish_zip_writer(zip); !finished) return std::move(finished).take_error();
  return {};
}

std::string Relationships::to_xml() const { return relationships_part_xml(entries_); }

std::string relationships_part_xml(const std::vector<RelationshipEntry>& entries) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"";
  out += kPackageRelationshipsNs;
  out += "\">";
  for (const RelationshipEntry& r : entries) {
    out += "<Relationship Id=\"";
    package::push_xml_escaped_attr(out, r.id);
    out += "\" Type=\"";
    package::push_xml_escaped_attr(out, r.type);
    out += "\" Target=\"";
    package::push_xml_escaped_attr(out, r.target);
    out += '"';
    // An internal target needs no TargetMode, as Internal is the default.
    if (r.external) out += " TargetMode=\"External\"";
    out += "/>";
  }
  out += "</Relationships>";
  return out;
}

}  // namespace tabloom::io::xlsx
