// The rich-value parts of cell pictures, written in the layout the reader
// of these parts expects.
#include "package/richdata/rich_data_writer.h"

#include "package/richdata/internal/image_check.h"
#include "package/xml/text.h"

namespace tabloom::package {
namespace {

// Turns the distinct pictures collected while sheets are written into the package parts that make
// them appear in cells. CellPictureIndex hands out the numbers first, and write_rich_data_parts
// then empties it once and builds everything in a single pass. The zero-based position k ties the
// parts together: a cell with vm k+1 reaches value metadata k, future metadata k, rich value k,
// relationship entry k, rId(k+1) and finally cellImage(k+1). Changing the order or base of one
// list therefore breaks the whole chain.
constexpr std::size_t kMaxPictures = 100'000;
// 16 MiB for one picture. A picture of exactly this size passes, since the check uses "greater
// than".
constexpr std::uint64_t kPictureLimit = 16'777'216;
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRichDataNs = "http://schemas.microsoft.com/office/spreadsheetml/2017/richdata";
constexpr const char* kDynamicArrayNs = "http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray";
constexpr const char* kRichValueRelNs = "http://schemas.microsoft.com/office/spreadsheetml/2022/richvaluerel";
constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";

Bytes to_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Appends one metadata type. Its place among the calls matters, because records refer to a type by
// its one-based position in the list.
void metadata_type(std::string& out, const char* name, bool coerce, int cell_meta) {
  out += "<metadataType name=\"";
  out += name;
  out +=
      "\" minSupportedVersion=\"120000\" copy=\"1\" pasteAll=\"1\" pasteValues=\"1\" merge=\"1\" "
      "splitFirst=\"1\" "
      "rowColShift=\"1\" clearFormats=\"1\" clearComments=\"1\" assign=\"1\"";
  if (coerce) out += " coerce=\"1\"";
  out += " cellMeta=\"" + std::to_string(cell_meta) + "\"/>";
}

}  // namespace

// Keyed by address, so two equal pictures held in separate objects get separate numbers. Interning
// A, B, A gives 1, 2, 1. The stored shared pointer keeps the object alive, so its address cannot
// be reused by another picture while the key exists.
std::uint32_t CellPictureIndex::intern(const SharedCellPicture& picture) {
  auto [it, inserted] = numbers_.try_emplace(picture.get(), static_cast<std::uint32_t>(pictures_.size() + 1));
  if (inserted) pictures_.push_back(picture);
  return it->second;
}

std::vector<SharedCellPicture> CellPictureIndex::take() {
  // The numbers must go along with the pictures; a key left behind would return a number for a
  // picture no longer in the list. After this, numbering starts again at 1.
  numbers_.clear();
  return std::move(pictures_);
}

std::string metadata_part_xml(std::size_t n, bool dynamic_arrays) {
  // The rich-value type comes second when the dynamic-array type is listed before it, so every t
  // in the value metadata has to follow that shift.
  const std::string type_number = dynamic_arrays ? "2" : "1";
  std::string out = kDeclaration;
  out += std::string("<metadata xmlns=\"") + kMainNs + "\" xmlns:rv=\"" + kRichDataNs + "\" xmlns:xda=\"" +
         kDynamicArrayNs + "\">";
  out += "<metadataTypes count=\"" + type_number + "\">";
  if (dynamic_arrays) metadata_type(out, "XLDAPR", true, 1);
  metadata_type(out, "XLRICHVALUE", false, 0);
  out += "</metadataTypes>";
  if (dynamic_arrays) {
    out +=
        "<futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst><ext "
        "uri=\"{BDBB8CDC-FA1E-496E-A857-3C3F30C029C3}\">"
        "<xda:dynamicArrayProperties fDynamic=\"1\" fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>";
  }
  // Entry i points at rich value i. Its own position is what v in the value metadata below refers
  // to, zero-based, unlike the one-based t.
  out += "<futureMetadata name=\"XLRICHVALUE\" count=\"" + std::to_string(n) + "\">";
  for (std::size_t i = 0; i < n; ++i) {
    out += "<bk><extLst><ext uri=\"{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}\"><rv:rvb i=\"" +
           std::to_string(i) + "\"/></ext></extLst></bk>";
  }
  out += "</futureMetadata>";
  // The single record that cells written with cm="1" refer to: type 1 is XLDAPR here, and v="0" is
  // its only future-metadata entry.
  if (dynamic_arrays) out += "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata>";
  out += "<valueMetadata count=\"" + std::to_string(n) + "\">";
  for (std::size_t i = 0; i < n; ++i) {
    out += "<bk><rc t=\"" + type_number + "\" v=\"" + std::to_string(i) + "\"/></bk>";
  }
  out += "</valueMetadata></metadata>";
  return out;
}

XlsxResult<RichDataOutput> write_rich_data_parts(CellPictureIndex& index, bool dynamic_arrays) {
  // The index is emptied before any check, so a failed call does not leave the pictures in it for
  // another try.
  const std::vector<SharedCellPicture> pictures = index.take();
  const std::size_t n = pictures.size();
  if (n > kMaxPictures) return XlsxError::too_large("too many cell pictures");
  RichDataOutput output;
  // One part for each picture, plus three rich-data parts, the image relationships and the
  // metadata.
  output.parts.reserve(n + 5);
  std::string data = std::string(kDeclaration) + "<rvData xmlns=\"" + kRichDataNs + "\" count=\"" +
                     std::to_string(n) + "\">";
  std::string rels = std::string(kDeclaration) + "<richValueRels xmlns=\"" + kRichValueRelNs +
                     "\" xmlns:r=\"" + kRelationshipsNs + "\">";
  std::string image_rels = std::string(kDeclaration) + "<Relationships xmlns=\"" + kPackageRelsNs + "\">";
  data.reserve(48 * n + 256);
  rels.reserve(24 * n + 256);
  image_rels.reserve(150 * n + 256);
  std::uint64_t total = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const model::CellPicture& picture = *pictures[k];
    const std::uint64_t size = picture.bytes().size();
    // The sum stops at the maximum instead of wrapping, as a wrapped total could fall back under
    // the budget.
    total = total > UINT64_MAX - size ? UINT64_MAX : total + size;
    if (size > kPictureLimit || total > kPictureBudget) {
      return XlsxError::too_large("cell pictures exceed the 16 MiB image or 128 MiB workbook limit");
    }
    // Runs after the size limits, so an oversized picture is refused without being examined. The
    // result also supplies the extension and MIME type, which come from the bytes and not from a
    // file name.
    const auto info = check_cell_picture_image(picture.bytes());
    if (!info) {
      return XlsxError::invalid(
          "cell pictures must be PNG/JPEG with at most 8192 pixels per side and 16 million pixels");
    }
    const std::string file = "cellImage" + std::to_string(k + 1) + "." + info->extension;
    bool known = false;
    // Image parts carry no override and rely on a default for their extension, so each extension
    // is registered once: three PNG and two JPEG pictures add two defaults.
    for (const auto& d : output.defaults) known = known || d.extension == info->extension;
    if (!known) output.defaults.push_back({info->extension, info->mime});
    output.parts.push_back({"xl/media/" + file, Bytes(picture.bytes().begin(), picture.bytes().end()), ""});
    const std::string id = "rId" + std::to_string(k + 1);
    // The target is relative to xl/richData, where the part that owns these relationships lives.
    image_rels += "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipsNs +
                  "/image\" Target=\"../media/" + file + "\"/>";
    rels += "<rel r:id=\"" + id + "\"/>";
    // The three values follow the order of the keys in the structure below: image identifier,
    // CalcOrigin, Text. The identifier is the zero-based position in the rels list, not the rId
    // number. Only the alt text is free text, hence the escaping.
    data += "<rv s=\"0\"><v>" + std::to_string(k) + "</v><v>5</v><v>" + xml_escape_text(picture.alt) +
            "</v></rv>";
  }
  data += "</rvData>";
  rels += "</richValueRels>";
  image_rels += "</Relationships>";
  const std::string structures =
      std::string(kDeclaration) + "<rvStructures xmlns=\"" + kRichDataNs +
      "\" count=\"1\"><s t=\"_localImage\"><k n=\"_rvRel:LocalImageIdentifier\" t=\"i\"/>"
      "<k n=\"CalcOrigin\" t=\"i\"/><k n=\"Text\" t=\"s\"/></s></rvStructures>";
  struct RichPart {
    const char* file;
    const std::string* text;
    const char* content_type;
    const char* type;
  };
  // Holds pointers to the local strings, which must have their closing tags by now. With no
  // pictures the lists are empty but these parts are still produced.
  const RichPart rich_parts[] = {
      {"rdrichvalue.xml", &data, "application/vnd.ms-excel.rdRichValue+xml",
       "http://schemas.microsoft.com/office/2017/06/relationships/rdRichValue"},
      {"rdrichvaluestructure.xml", &structures, "application/vnd.ms-excel.rdRichValueStructure+xml",
       "http://schemas.microsoft.com/office/2017/06/relationships/rdRichValueStructure"},
      {"richValueRel.xml", &rels, "application/vnd.ms-excel.richvaluerel+xml",
       "http://schemas.microsoft.com/office/2022/10/relationships/richValueRel"},
  };
  for (const RichPart& p : rich_parts) {
    output.parts.push_back({std::string("xl/richData/") + p.file, to_bytes(*p.text), p.content_type});
    // Workbook targets are relative to xl/, so they lack the prefix that the part names carry.
    output.workbook_relationships.push_back({p.type, std::string("richData/") + p.file});
  }
  output.parts.push_back({"xl/richData/_rels/richValueRel.xml.rels", to_bytes(image_rels), ""});
  output.parts.push_back({"xl/metadata.xml", to_bytes(metadata_part_xml(n, dynamic_arrays)),
                          "application/vnd.openxmlformats-officedocument.spreadsheetml.sheetMetadata+xml"});
  output.workbook_relationships.push_back({std::string(kRelationshipsNs) + "/sheetMetadata", "metadata.xml"});
  return output;
}

}  // namespace tabloom::package
