// Which kinds of relationship a package uses for parts that carry
// something, read under one decompression budget, and whether its workbook
// part asks for a full recalculation on load.
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "check_package.h"
#include "cli_text.h"
#include "package/xml/reader.h"

namespace tabloom::cli {

using package::zip::ZipArchive;

namespace {

enum class PartRead { Done, Skip, LimitReached };
enum class Content { Has, Empty, LimitReached };

// The first bytes of an entry, at most `limit` of them; `complete` tells
// whether the entry ended within them. None when it cannot be read.
struct Prefix {
  std::string bytes;
  bool complete = true;
};

std::optional<Prefix> read_prefix(const ZipArchive& archive, std::size_t index, std::uint64_t limit) {
  auto data = archive.open_entry(index);
  if (!data.ok()) return std::nullopt;
  Prefix prefix;
  if (archive.entry(index).method == package::zip::kMethodStored) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(data->size(), limit));
    prefix.bytes.assign(reinterpret_cast<const char*>(data->data()), n);
    prefix.complete = data->size() <= limit;
    return prefix;
  }
  std::vector<std::uint8_t> out;
  auto produced =
      package::zip::inflate_bounded(*data, out, limit, limit, std::min<std::uint64_t>(limit, 1u << 20));
  if (!produced.ok()) return std::nullopt;
  prefix.bytes.assign(out.begin(), out.end());
  prefix.complete = *produced <= limit;
  return prefix;
}

std::uint64_t read_cap(std::uint64_t budget) {
  const std::uint64_t plus_one = budget == std::numeric_limits<std::uint64_t>::max() ? budget : budget + 1;
  return std::min(kCheckPartCap, plus_one);
}

// Charges `bytes` to the budget: false (and the budget emptied) when they
// are more than it holds.
bool charge(std::uint64_t& budget, std::uint64_t bytes) {
  if (bytes > budget) {
    budget = 0;
    return false;
  }
  budget -= bytes;
  return true;
}

PartRead read_part_within_budget(const ZipArchive& archive, std::size_t index, std::uint64_t& budget,
                                 std::string& out) {
  std::optional<Prefix> prefix = read_prefix(archive, index, read_cap(budget));
  if (!prefix) return PartRead::Skip;
  if (!charge(budget, prefix->bytes.size())) return PartRead::LimitReached;
  out = std::move(prefix->bytes);
  return PartRead::Done;
}

// What the parser decided from a prefix of the part: content, empty, or
// nothing yet (the prefix ended first). `pulled` is where the deciding
// event ended.
struct Verdict {
  std::optional<Content> content;
  std::uint64_t pulled = 0;
};

Verdict judge_prefix(const Prefix& prefix, std::string_view wanted) {
  std::string storage;
  package::XmlReader reader(package::decode_xml_text_bytes(prefix.bytes, storage));
  std::size_t tags = 0;
  while (true) {
    const bool ok = reader.next();
    const std::uint64_t pulled = reader.end_offset();
    if (!ok || reader.kind() == package::XmlEventKind::End) {
      // The end of a cut-off prefix only says that more must be read.
      if (!prefix.complete) return {};
      // Without a root element the bytes are no XML document (a picture,
      // a VBA project): they carry content.
      return {ok && tags > 0 ? Content::Empty : Content::Has, prefix.bytes.size()};
    }
    const package::XmlEventKind kind = reader.kind();
    // Character data before the root element: not XML either. The reader
    // itself is lenient there.
    if (kind == package::XmlEventKind::Text && tags == 0 &&
        reader.content().find_first_not_of(" \t\r\n") != std::string_view::npos) {
      return {Content::Has, pulled};
    }
    if (kind != package::XmlEventKind::StartTag && kind != package::XmlEventKind::EmptyTag) continue;
    ++tags;
    const bool found = wanted.empty() ? tags == 2 : package::xml_local_name(reader.name()) == wanted;
    if (found) return {Content::Has, pulled};
  }
}

// The content test reads a growing prefix of the part, so that a large part
// costs only the bytes up to its first sign of content.
Content part_has_content(const ZipArchive& archive, std::size_t index, std::string_view type_lower,
                         std::uint64_t& budget) {
  const std::string_view wanted = type_lower == "comments"     ? "comment"
                                  : type_lower == "vmldrawing" ? "shape"
                                                               : "";
  const std::uint64_t cap = read_cap(budget);
  std::uint64_t step = std::min<std::uint64_t>(cap, 64 * 1024);
  while (true) {
    const std::optional<Prefix> prefix = read_prefix(archive, index, step);
    if (!prefix) return Content::Has;
    Verdict verdict = judge_prefix(*prefix, wanted);
    if (!verdict.content && step >= cap) verdict = {Content::Has, prefix->bytes.size()};
    if (verdict.content) {
      if (!charge(budget, verdict.pulled)) return Content::LimitReached;
      return *verdict.content;
    }
    step = std::min(cap, step * 16);
  }
}

// The two dialects of the format spell some kinds apart
// (extended-properties, extendedProperties): one key for both.
std::string relationship_kind_key(std::string_view type) {
  std::string key = ascii_lowered(type);
  std::erase(key, '-');
  return key;
}

std::string limit_message(std::string_view part) {
  return std::string(part) + ": relationship check stopped at its decompression limit";
}

}  // namespace

core::Result<RelationshipInventory> relationship_inventory(std::string_view bytes, std::uint64_t budget) {
  YXO_ASSIGN_OR_RETURN(const ZipArchive archive, open_check_package(bytes));
  const std::vector<std::string> parts = package_part_names(archive);
  std::unordered_map<std::string, std::size_t> index_of;
  {
    const std::size_t count = std::min(archive.size(), kCheckMaxEntries);
    std::unordered_map<std::string, std::size_t> by_name;
    for (std::size_t i = 0; i < count; ++i) by_name.emplace(archive.entry(i).name, i);
    for (const std::string& part : parts) index_of.emplace(normalize_check_part_name(part), by_name.at(part));
  }
  std::map<std::pair<std::string, std::string>, bool> content_cache;
  RelationshipInventory inventory;
  for (const std::string& part : parts) {
    const std::string normalized = normalize_check_part_name(part);
    const std::optional<RelsPartInfo> info = relationship_part_info(normalized);
    if (!info) continue;
    std::string text;
    const PartRead read = read_part_within_budget(archive, index_of.at(normalized), budget, text);
    if (read == PartRead::LimitReached) return core::make_error(limit_message(part));
    if (read == PartRead::Skip) continue;
    auto elements = parse_xml_elements(text);
    if (!elements.ok()) continue;
    for (const CheckXmlElement& e : *elements) {
      if (e.name != "Relationship") continue;
      const std::optional<std::string_view> type_attr = e.attr("Type");
      if (!type_attr) continue;
      const std::size_t slash = type_attr->rfind('/');
      const std::string type(slash == std::string_view::npos ? *type_attr : type_attr->substr(slash + 1));
      const std::string_view target = e.attr("Target").value_or("");
      if (type == "hyperlink" && target.starts_with('#')) continue;
      const std::string key = relationship_kind_key(type);
      bool counts = true;
      if (e.attr("TargetMode") != std::optional<std::string_view>("External")) {
        const std::string resolved =
            ascii_lowered(resolve_relationship_target(info->source_directory, target));
        const auto found = index_of.find(resolved);
        if (found != index_of.end()) {
          const auto cached = content_cache.find({resolved, key});
          if (cached != content_cache.end()) {
            counts = cached->second;
          } else {
            const Content content = part_has_content(archive, found->second, key, budget);
            if (content == Content::LimitReached)
              return core::make_error(limit_message(archive.entry(found->second).name));
            counts = content == Content::Has;
            content_cache.emplace(std::make_pair(resolved, key), counts);
          }
        }
      }
      if (counts) inventory.emplace(key, type);
    }
  }
  return inventory;
}

namespace {

// The tags of one part, none when it cannot be read.
std::vector<CheckXmlElement> part_elements(const package::zip::ZipArchive& archive,
                                           const std::vector<std::string>& parts, std::string_view path) {
  const std::optional<std::string> name = find_check_part(parts, normalize_check_part_name(path));
  if (!name) return {};
  auto text = read_check_part(archive, *name);
  if (!text.ok()) return {};
  auto elements = parse_xml_elements(*text);
  return elements.ok() ? std::move(elements).value() : std::vector<CheckXmlElement>{};
}

// The target of the first relationship of `from` whose type ends in
// `type_end`, resolved; none without one.
std::optional<std::string> related_target(const package::zip::ZipArchive& archive,
                                          const std::vector<std::string>& parts, std::string_view from,
                                          std::string_view type_end) {
  const std::size_t slash = from.rfind('/');
  const std::string folder = slash == std::string_view::npos ? std::string() : std::string(from.substr(0, slash));
  const std::string file(slash == std::string_view::npos ? from : from.substr(slash + 1));
  const std::string rels = (folder.empty() ? "" : folder + "/") + "_rels/" + file + ".rels";
  for (const CheckXmlElement& e : part_elements(archive, parts, rels)) {
    if (e.name != "Relationship" || !e.attr("Type").value_or("").ends_with(type_end)) continue;
    if (auto target = e.attr("Target")) return resolve_relationship_target(folder, *target);
  }
  return std::nullopt;
}

// The workbook part the package's officeDocument relationship names.
std::string workbook_part_path(const package::zip::ZipArchive& archive, const std::vector<std::string>& parts) {
  return related_target(archive, parts, "", "/officeDocument").value_or("xl/workbook.xml");
}

}  // namespace

bool requests_full_calc_on_load(std::string_view bytes) {
  auto archive = open_check_package(bytes);
  if (!archive.ok()) return false;
  const std::vector<std::string> parts = package_part_names(*archive);
  for (const CheckXmlElement& e : part_elements(*archive, parts, workbook_part_path(*archive, parts))) {
    if (e.name != "calcPr") continue;
    const std::optional<std::string_view> full = e.attr("fullCalcOnLoad");
    if (full == std::optional<std::string_view>("1") || full == std::optional<std::string_view>("true"))
      return true;
  }
  return false;
}

std::set<std::string> custom_table_style_names(std::string_view bytes) {
  std::set<std::string> out;
  auto archive = open_check_package(bytes);
  if (!archive.ok()) return out;
  const std::vector<std::string> parts = package_part_names(*archive);
  const std::optional<std::string> styles =
      related_target(*archive, parts, workbook_part_path(*archive, parts), "/styles");
  if (!styles) return out;
  for (const CheckXmlElement& e : part_elements(*archive, parts, *styles)) {
    if (e.name != "tableStyle") continue;
    if (auto name = e.attr("name")) out.insert(std::string(*name));
  }
  return out;
}

}  // namespace tabloom::cli
