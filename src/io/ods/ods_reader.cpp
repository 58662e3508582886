// The OpenDocument package: the media-type test, the manifest check and the
// import entry.
#include "io/ods/ods_reader.h"

#include "io/ods/content_reader.h"
#include "package/opc/package.h"
#include "package/xml/reader.h"

namespace tabloom::io::ods {

namespace {

constexpr std::string_view kManifestNs = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
constexpr std::size_t kMaxManifestDepth = 256;
constexpr std::uint64_t kMaxArchiveEntries = 200'000;

std::string_view as_text(const package::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

bool is_ods_package(std::string_view bytes) {
  auto archive = package::zip::ZipArchive::open_keeping(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, kMaxArchiveEntries,
      [](std::string_view name) { return name == "mimetype"; });
  if (!archive.ok()) return false;
  for (std::size_t i = 0; i < archive->size(); ++i) {
    const package::zip::ZipEntry& entry = archive->entry(i);
    if (entry.name != "mimetype") continue;
    if (entry.uncompressed_size != kOdsMimeType.size()) return false;
    auto read = archive->read(i, kOdsMimeType.size() + 1, kOdsMimeType.size() + 1);
    if (!read.ok() || read->over_limit) return false;
    return as_text(read->bytes) == kOdsMimeType;
  }
  return false;
}

package::XlsxResult<void> check_ods_manifest(std::string_view manifest) {
  std::string storage;
  package::XmlReader reader(package::decode_xml_text_bytes(manifest, storage), {.namespaces = true});
  std::vector<std::string_view> open;
  bool root_seen = false;
  for (;;) {
    if (!reader.next()) {
      if (package::is_doctype_refusal(reader.error())) return ods_xml_error("DOCTYPE is not supported");
      return ods_xml_error(reader.error().text);
    }
    switch (reader.kind()) {
      case package::XmlEventKind::StartTag:
      case package::XmlEventKind::EmptyTag: {
        const package::XmlQualifiedName name = reader.resolve_element_name(reader.name());
        const bool ours = !name.uri.empty() && name.uri == kManifestNs;
        if (ours && name.local == "encryption-data") return XlsxError::invalid(std::string(kEncryptedOds));
        if (open.empty()) {
          if (root_seen || !ours || name.local != "manifest")
            return ods_xml_error("expected one manifest:manifest root");
          root_seen = true;
        }
        if (reader.kind() == package::XmlEventKind::StartTag) {
          open.push_back(reader.name());
          if (open.size() > kMaxManifestDepth) return ods_xml_error("manifest nested too deeply");
        }
        break;
      }
      case package::XmlEventKind::EndTag:
        if (open.empty()) return ods_xml_error("unexpected manifest closing element");
        if (open.back() != reader.name())
          return ods_xml_error("mismatched closing element </" + std::string(reader.name()) + ">");
        open.pop_back();
        break;
      case package::XmlEventKind::End:
        if (!root_seen || !open.empty()) return ods_xml_error("incomplete manifest");
        return {};
      default:
        break;
    }
  }
}

package::XlsxResult<OdsReadOutcome> read_ods_package(std::string_view bytes, const package::PackageLimits& limits) {
  YXO_XLSX_ASSIGN(package::Package package,
                  package::open_package({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, limits));
  if (!is_ods_package(bytes)) return XlsxError::invalid("missing or invalid ODS mimetype");
  YXO_XLSX_ASSIGN(const std::optional<package::Bytes> manifest,
                  package::read_package_part_default(package, "META-INF/manifest.xml"));
  if (manifest) YXO_XLSX_TRY(check_ods_manifest(as_text(*manifest)));
  YXO_XLSX_ASSIGN(const std::optional<package::Bytes> content,
                  package::read_package_part_default(package, "content.xml"));
  if (!content) return XlsxError::invalid("ODS content.xml is missing");
  OdsReader reader;
  YXO_XLSX_TRY(reader.read_content(as_text(*content)));
  if (reader.workbook.sheet_count() == 0) return XlsxError::invalid("ODS contains no worksheets");
  return OdsReadOutcome{std::move(reader.workbook), std::move(reader.warnings)};
}

core::Result<ImportedWorkbook> read_ods(std::string_view bytes) {
  auto read = read_ods_package(bytes);
  if (!read.ok()) {
    if (read.error() == XlsxError::invalid(std::string(kEncryptedOds))) {
      return core::Error{
          "the spreadsheet is password-protected, and encrypted ODS files can't be opened yet. Remove the password "
          "in the program that made it and try again."};
    }
    return core::Error{read.error().message()};
  }
  OdsReadOutcome outcome = std::move(read).value();
  warn_long_texts(outcome.workbook, outcome.warnings);
  std::vector<std::string> losses = outcome.warnings.losses();
  return ImportedWorkbook{std::move(outcome.workbook), std::move(outcome.warnings).take(), std::move(losses)};
}

}  // namespace tabloom::io::ods
