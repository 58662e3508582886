// The rich-value chain of cell pictures, read with its budgets: 16 MiB per
// part or image, 128 MiB of pictures per workbook, 100,000 records per list.
#include "package/richdata/rich_data_reader.h"

#include <map>
#include <unordered_map>
#include <utility>

#include "core/unicode.h"
#include "package/opc/xml_part.h"
#include "package/richdata/internal/image_check.h"

namespace tabloom::package {
namespace {

// Applies to each metadata part and each image separately; the total for pictures is kept in
// loaded_bytes_.
constexpr std::uint64_t kRichPartLimit = 16'777'216;
constexpr std::size_t kMaxRecords = 100'000;
constexpr std::string_view kRichValueType = "XLRICHVALUE";
constexpr std::string_view kRichValueExtUri = "{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}";

using Records = std::vector<const XmlElement*>;

// Where the image and text keys stand in one structure's key list. Rich values carry no key names,
// so their values are matched to keys by these positions.
struct LocalImageStructure {
  bool local_image = false;
  std::optional<std::size_t> image_key;
  std::optional<std::size_t> text_key;
  std::size_t key_count = 0;
};

// Holds the state of a single read. read() fills structures_, rels_ and images_by_id_ before it
// calls load(), and the latter two point into trees and lists local to read(), so they are not
// usable once it returns and a reader serves one call.
class RichDataReader {
 public:
  RichDataReader(Package& package, const WarningSink& warn) : package_(package), warn_(warn) {}

  XlsxResult<std::vector<SharedCellPicture>> read(const std::vector<Relationship>& workbook_rels);

 private:
  std::optional<std::string> single_relationship_target(const std::vector<Relationship>& pool,
                                                        std::string_view kind);
  XlsxResult<std::optional<XmlElement>> read_part(const std::string& name, std::string_view root);
  XlsxResult<Records> collect(const XmlElement& element, std::string_view child);
  XlsxResult<SharedCellPicture> load(const XmlElement& rv);

  Package& package_;
  const WarningSink& warn_;
  // Indexed by a rich value's "s" attribute.
  std::vector<LocalImageStructure> structures_;
  // Indexed by the number stored in a rich value's image key.
  Records rels_;
  std::unordered_map<std::string, const Relationship*> images_by_id_;
  // Keyed by normalised part name and alt text, because a picture object carries its alt text. One
  // image with two alt texts is therefore loaded, and counted against the budget, twice.
  std::map<std::pair<std::string, std::string>, SharedCellPicture> cache_;
  // Never more than kPictureBudget; load() checks before adding.
  std::uint64_t loaded_bytes_ = 0;
};

// Empty for a part that is merely absent, since that is not an error.
std::string detail_of(const XlsxResult<std::optional<Bytes>>& r) { return r.ok() ? "" : r.error().message(); }

// Records key positions for a _localImage structure. With the keys _rvRel:LocalImageIdentifier
// (type i), CalcOrigin and Text (type s), image_key is 0, text_key is 2 and key_count is 3. A key
// that is repeated or has another type stays unset: without the image key no picture loads,
// without the text key the alt text is empty.
LocalImageStructure parse_local_image_structure(const XmlElement& s) {
  LocalImageStructure out;
  if (s.attr("t") != std::optional<std::string_view>("_localImage")) return out;
  out.local_image = true;
  std::size_t image_hits = 0, text_hits = 0;
  std::optional<std::size_t> image_pos, text_pos;
  bool image_typed = false, text_typed = false;
  for (const XmlElement& k : s.children_named("k")) {
    const auto n = k.attr("n");
    if (n == std::optional<std::string_view>("_rvRel:LocalImageIdentifier")) {
      ++image_hits;
      image_pos = out.key_count;
      image_typed = k.attr("t") == std::optional<std::string_view>("i");
    } else if (n == std::optional<std::string_view>("Text")) {
      ++text_hits;
      text_pos = out.key_count;
      text_typed = k.attr("t") == std::optional<std::string_view>("s");
    }
    // Unknown keys count too, since they take up a value position in each rich value.
    ++out.key_count;
  }
  if (image_hits == 1 && image_typed) out.image_key = image_pos;
  if (text_hits == 1 && text_typed) out.text_key = text_pos;
  return out;
}

}  // namespace

std::optional<std::uint64_t> parse_unsigned_text(std::string_view text) {
  text = core::trim_white_space(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  // Nineteen digits reach at most 9,999,999,999,999,999,999, which fits in 64 bits, so the loop
  // cannot overflow. Leading zeros count towards the 19.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

// vm counts from 1 and 0 means no metadata: vm 1 gives pictures[0]. The result is also null for an
// entry whose picture could not be loaded.
SharedCellPicture cell_picture_for_vm(const std::vector<SharedCellPicture>& pictures, std::uint32_t vm) {
  if (vm == 0 || vm > pictures.size()) return nullptr;
  return pictures[vm - 1];
}

// Finds the one internal target of a kind. Repeated relationships are accepted when their targets
// normalise to the same name. Finding none gives no warning here, so callers that need the part
// warn themselves.
std::optional<std::string> RichDataReader::single_relationship_target(const std::vector<Relationship>& pool,
                                                                      std::string_view kind) {
  std::optional<std::string> found;
  for (const Relationship& r : pool) {
    if (r.kind != kind) continue;
    if (r.external) {
      warn_("external " + std::string(kind) + " relationship is unsupported; cell pictures may be missing");
      return std::nullopt;
    }
    if (found && normalize_part_name(*found) != normalize_part_name(r.target)) {
      warn_("conflicting " + std::string(kind) + " relationships; cell pictures may be missing");
      return std::nullopt;
    }
    found = r.target;
  }
  return found;
}

XlsxResult<std::optional<XmlElement>> RichDataReader::read_part(const std::string& name,
                                                                std::string_view root) {
  auto bytes = read_package_part(package_, name, kRichPartLimit);
  // Only an oversized part fails the read. Other failures become a warning and an empty result, so
  // the workbook still opens without its pictures.
  if (!bytes.ok() && bytes.error().kind == XlsxErrorKind::TooLarge) return bytes.error();
  if (!bytes.ok() || !bytes->has_value()) {
    warn_("missing or damaged cell-picture part " + name + ": " + detail_of(bytes));
    return std::optional<XmlElement>();
  }
  const Bytes& b = **bytes;
  auto parsed = XmlElement::parse(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  if (!parsed.ok() || parsed->name != root) {
    warn_("invalid cell-picture part " + name);
    return std::optional<XmlElement>();
  }
  return std::optional<XmlElement>(std::move(parsed).value());
}

// The records point into `element`, so its tree must outlive them.
XlsxResult<Records> RichDataReader::collect(const XmlElement& element, std::string_view child) {
  Records records;
  for (const XmlElement& c : element.children_named(child)) {
    // Tested before adding, so exactly 100,000 records pass and one more is an error.
    if (records.size() == kMaxRecords) return XlsxError::too_large("too many cell-picture metadata records");
    records.push_back(&c);
  }
  // The declared count is only a hint: a mismatch warns and the records found are used.
  if (element.attr("count") && element.attr_u32("count") != std::optional<std::uint32_t>(records.size())) {
    warn_("cell-picture " + element.name + " count does not match its records");
  }
  return records;
}

// Goes from a rich value to its picture: "s" picks the structure, the structure says which value
// is the image number, that number picks a rel element, and its id picks the image relationship.
// With image_key 0 and text_key 2, the values "0", "5", "Logo" use rels_[0] and the alt text
// "Logo". Anything that does not fit gives a null picture, not an error.
XlsxResult<SharedCellPicture> RichDataReader::load(const XmlElement& rv) {
  const auto s = rv.attr_u32("s");
  if (!s || *s >= structures_.size() || !structures_[*s].local_image) return SharedCellPicture();
  const LocalImageStructure& st = structures_[*s];
  std::vector<const XmlElement*> values;
  for (const XmlElement& v : rv.children_named("v")) values.push_back(&v);
  // With fewer or more values than keys, positions could not be trusted to match. The equal count
  // also keeps the two indexed reads of `values` in range.
  if (values.size() != st.key_count || !st.image_key) return SharedCellPicture();
  const auto rel_index = parse_unsigned_text(values[*st.image_key]->text);
  if (!rel_index || *rel_index >= rels_.size()) return SharedCellPicture();
  const auto id = rels_[*rel_index]->attr("id");
  if (!id) return SharedCellPicture();
  auto it = images_by_id_.find(std::string(*id));
  if (it == images_by_id_.end()) return SharedCellPicture();
  const Relationship& image = *it->second;
  if (image.external || image.kind != "image") {
    warn_("a cell picture has an external or invalid image relationship; kept its scalar fallback");
    return SharedCellPicture();
  }
  std::string alt = st.text_key ? values[*st.text_key]->text : std::string();
  auto key = std::make_pair(normalize_part_name(image.target), alt);
  // A hit shares the existing picture and adds nothing to the budget.
  if (auto cached = cache_.find(key); cached != cache_.end()) return cached->second;
  auto bytes = read_package_part(package_, image.target, kRichPartLimit);
  // Unlike in read_part, an oversized image is only a warning and costs just this picture.
  if (!bytes.ok() || !bytes->has_value()) {
    warn_("missing, damaged or oversized cell picture " + image.target + ": " + detail_of(bytes) +
          "; kept its scalar fallback");
    return SharedCellPicture();
  }
  const auto info = check_cell_picture_image(**bytes);
  if (!info) {
    warn_(
        "a cell picture is not a supported PNG/JPEG or exceeds 8192 pixels per side / 16 million pixels; "
        "kept "
        "its scalar fallback");
    return SharedCellPicture();
  }
  // Taken now because the bytes are moved into the picture below.
  const std::uint64_t size = (*bytes)->size();
  // The first test keeps the subtraction from wrapping, and comparing with the remainder avoids
  // overflow in a sum.
  if (size > kPictureBudget || loaded_bytes_ > kPictureBudget - size) {
    warn_("cell pictures exceed the 128 MiB workbook limit; remaining pictures kept their scalar fallbacks");
    return SharedCellPicture();
  }
  loaded_bytes_ += size;
  auto picture = std::make_shared<model::CellPicture>();
  picture->data = model::make_shared_bytes(std::move(**bytes));
  picture->mime = info->mime;
  picture->alt = std::move(alt);
  SharedCellPicture shared = std::move(picture);
  cache_.emplace(std::move(key), shared);
  return shared;
}

// Builds one entry per valueMetadata bk, in order, as cell_picture_for_vm expects. The metadata
// part maps a cell to a rich value number, and the rich-value parts map that number to a picture.
// The rich values are loaded first, and the two index lists are joined at the end.
XlsxResult<std::vector<SharedCellPicture>> RichDataReader::read(
    const std::vector<Relationship>& workbook_rels) {
  using Result = std::vector<SharedCellPicture>;
  const auto md = single_relationship_target(workbook_rels, "sheetMetadata");
  if (!md) return Result();
  auto metadata_r = read_part(*md, "metadata");
  YXO_XLSX_TRY(metadata_r);
  if (!metadata_r->has_value()) return Result();
  const XmlElement& metadata = **metadata_r;
  const XmlElement* types = metadata.child("metadataTypes");
  if (!types) return Result();
  auto type_records = collect(*types, "metadataType");
  YXO_XLSX_TRY(type_records);
  std::optional<std::size_t> type_pos;
  std::size_t rich_types = 0;
  for (std::size_t i = 0; i < type_records->size(); ++i) {
    if ((*type_records)[i]->attr("name") != std::optional<std::string_view>(kRichValueType)) continue;
    if (!type_pos) type_pos = i;
    ++rich_types;
  }
  if (!type_pos) return Result();
  // With two such types it would be unclear which number the rc records mean.
  if (rich_types > 1) {
    warn_("duplicate XLRICHVALUE metadata types; cell pictures were not loaded");
    return Result();
  }
  // The "t" attribute of rc counts types from 1, while type_pos counts from 0.
  const std::uint64_t type_number = *type_pos + 1;

  // The rich-value relationships may hang from the workbook, the metadata part or the rich-value
  // part, so the pool grows as each is found and every search covers all sources so far.
  std::vector<Relationship> pool = workbook_rels;
  auto md_rels = read_part_relationships(package_, *md);
  YXO_XLSX_TRY(md_rels);
  pool.insert(pool.end(), md_rels->begin(), md_rels->end());
  const auto rv_part = single_relationship_target(pool, "rdRichValue");
  if (!rv_part) {
    warn_("missing rich-value data relationship; cell pictures were not loaded");
    return Result();
  }
  auto rv_rels = read_part_relationships(package_, *rv_part);
  YXO_XLSX_TRY(rv_rels);
  pool.insert(pool.end(), rv_rels->begin(), rv_rels->end());
  const auto structure_part = single_relationship_target(pool, "rdRichValueStructure");
  const auto rel_part = single_relationship_target(pool, "richValueRel");
  if (!structure_part || !rel_part) {
    warn_("missing rich-value structure or image relationships; cell pictures were not loaded");
    return Result();
  }
  auto rv_data = read_part(*rv_part, "rvData");
  YXO_XLSX_TRY(rv_data);
  if (!rv_data->has_value()) return Result();
  auto structures = read_part(*structure_part, "rvStructures");
  YXO_XLSX_TRY(structures);
  if (!structures->has_value()) return Result();
  auto rel_list = read_part(*rel_part, "richValueRels");
  YXO_XLSX_TRY(rel_list);
  if (!rel_list->has_value()) return Result();

  auto images = read_part_relationships(package_, *rel_part);
  YXO_XLSX_TRY(images);
  auto s_records = collect(**structures, "s");
  YXO_XLSX_TRY(s_records);
  // Structures that are not local images are added too, because "s" refers to them by position.
  for (const XmlElement* s : *s_records) structures_.push_back(parse_local_image_structure(*s));
  auto rel_records = collect(**rel_list, "rel");
  YXO_XLSX_TRY(rel_records);
  rels_ = std::move(rel_records).value();
  // The map stores pointers into *images, so that list must stay unchanged while load() runs.
  for (const Relationship& r : *images) images_by_id_.emplace(r.id, &r);

  auto rv_records = collect(**rv_data, "rv");
  YXO_XLSX_TRY(rv_records);
  std::vector<SharedCellPicture> pictures;
  pictures.reserve(rv_records->size());
  for (const XmlElement* rv : *rv_records) {
    auto picture = load(*rv);
    YXO_XLSX_TRY(picture);
    // A null picture is still added below, so the numbers in rvb keep pointing at the right rich
    // value.
    if (!*picture) {
      warn_(
          "some rich values are unsupported or malformed; their scalar fallbacks were retained (cell "
          "pictures may "
          "be missing)");
    }
    pictures.push_back(std::move(picture).value());
  }

  const XmlElement* future = nullptr;
  for (const XmlElement& f : metadata.children_named("futureMetadata")) {
    if (f.attr("name") == std::optional<std::string_view>(kRichValueType)) {
      future = &f;
      break;
    }
  }
  if (!future) {
    warn_("missing XLRICHVALUE future metadata; cell pictures were not loaded");
    return Result();
  }
  auto future_bks = collect(*future, "bk");
  YXO_XLSX_TRY(future_bks);
  std::vector<std::optional<std::uint32_t>> future_index;
  for (const XmlElement* bk : *future_bks) {
    std::optional<std::uint32_t> index;
    if (const XmlElement* ext_list = bk->child("extLst")) {
      for (const XmlElement& ext : ext_list->children_named("ext")) {
        // Only the first extension with this URI is used, in any ASCII letter case.
        if (!core::equals_ascii_ci(ext.attr("uri").value_or(""), kRichValueExtUri)) continue;
        if (const XmlElement* rvb = ext.child("rvb")) index = rvb->attr_u32("i");
        break;
      }
    }
    // A bk without a usable extension adds an empty index to keep the positions that rc "v" values
    // refer to.
    future_index.push_back(index);
  }

  const XmlElement* value_metadata = metadata.child("valueMetadata");
  if (!value_metadata) return Result();
  auto value_bks = collect(*value_metadata, "bk");
  YXO_XLSX_TRY(value_bks);
  Result result;
  result.reserve(value_bks->size());
  // Joins the lists. With type number 1, an rc with t 1 and v 0 reads future_index[0]; if that
  // holds 2, the entry becomes pictures[2].
  for (const XmlElement* bk : *value_bks) {
    SharedCellPicture picture;
    for (const XmlElement& rc : bk->children_named("rc")) {
      if (rc.attr_u32("t") != std::optional<std::uint32_t>(type_number)) continue;
      const auto v = rc.attr_u32("v");
      if (v && *v < future_index.size() && future_index[*v] && *future_index[*v] < pictures.size()) {
        picture = pictures[*future_index[*v]];
      }
      // The first rc of the rich-value type decides, even when its index is out of range and the
      // picture stays null.
      break;
    }
    // Null entries are kept, because dropping one would shift every later vm.
    result.push_back(std::move(picture));
  }
  return result;
}

// The reader is temporary, but the pictures are shared pointers that own their bytes, so the
// result does not depend on it.
XlsxResult<std::vector<SharedCellPicture>> read_rich_data_parts(
    Package& package, const std::vector<Relationship>& workbook_rels, const WarningSink& warn) {
  return RichDataReader(package, warn).read(workbook_rels);
}

}  // namespace tabloom::package
