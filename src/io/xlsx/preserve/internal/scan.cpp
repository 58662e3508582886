// The worksheet scan for kept fragments and the extension-record scanner,
// both cutting raw element text out of the part by byte offsets.
#include "io/xlsx/preserve/internal/scan.h"

#include <algorithm>

#include "package/xml/element.h"
#include "package/xml/utf8.h"

namespace tabloom::io::xlsx {

namespace {

using package::XmlEventKind;
using package::XmlReader;

// Cuts worksheet fragments and extension records out of a part's text and makes each one able to
// stand alone. Both scans take the prefixed namespace declarations from the root's start tag and
// pass every cut piece through standalone_fragment, so the declarations have to be read before any
// piece is taken. The worksheet scan jumps over whole children of the root, whereas the extension
// scan follows depth event by event and pins the reader's window while a record is open. A piece
// beyond a limit is dropped alone, but a reader failure gives up the whole scan.
RootDeclarations root_declarations(const std::vector<package::XmlRawAttribute>& attributes) {
  RootDeclarations out;
  for (const package::XmlRawAttribute& a : attributes) {
    if (!a.name.starts_with("xmlns:")) continue;
    if (package::find_invalid_utf8(a.name) != std::string_view::npos ||
        package::find_invalid_utf8(a.value) != std::string_view::npos) {
      continue;
    }
    std::string value = package::normalize_xml_attribute_value(a.value);
    // standalone_fragment writes the value between double quotes as it is, so a declaration whose
    // value holds a double quote is left out.
    if (value.find('"') != std::string::npos) continue;
    out.emplace_back(std::string(a.name.substr(6)), std::move(value));
  }
  return out;
}

// Reads on to the end tag that closes the element just started; its end
// offset, or none when the text ends first or is malformed.
std::optional<std::size_t> skip_to_element_end(XmlReader& reader) {
  // The element itself is already open, hence 1. For <a><b></b></a>, entered after <a>, the depth
  // goes 2, 1, 0 and the end offset of </a> is returned. Empty tags change nothing, as they have
  // no end tag.
  std::size_t depth = 1;
  while (reader.next()) {
    switch (reader.kind()) {
      case XmlEventKind::StartTag:
        ++depth;
        break;
      case XmlEventKind::EndTag:
        if (--depth == 0) return reader.end_offset();
        break;
      case XmlEventKind::End:
        return std::nullopt;
      default:
        break;
    }
  }
  return std::nullopt;
}

// The bytes as the package layer reads XML text; none when not UTF-8.
std::optional<std::string_view> scannable_text(std::string_view bytes, std::string& storage) {
  // The view may point into `storage`, so callers keep that string alive for as long as they read
  // the text.
  const std::string_view text = package::decode_xml_text_bytes(bytes, storage);
  if (package::find_invalid_utf8(text) != std::string_view::npos) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::string> read_relationship_id_attribute(
    const std::vector<package::XmlRawAttribute>& attributes) {
  for (const package::XmlRawAttribute& a : attributes) {
    const std::size_t colon = a.name.rfind(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    // "r:id" matches whatever its prefix is bound to, as the namespace is not looked up here. A
    // plain "id" was passed over above, and "xmlns:id" merely declares a prefix called id.
    if (a.name.substr(colon + 1) == "id" && !a.name.starts_with("xmlns:")) {
      return package::normalize_xml_attribute_value(a.value);
    }
  }
  return std::nullopt;
}

std::string standalone_fragment(std::string_view fragment, const RootDeclarations& declarations) {
  if (fragment.size() < 2) return std::string(fragment);
  // The search starts at 1 to step over the '<'. Text without an end to its element name is
  // returned unchanged.
  const std::size_t name_end = fragment.find_first_of(" \t\r\n/>", 1);
  if (name_end == std::string_view::npos) return std::string(fragment);
  const std::string_view start_tag = fragment.substr(0, fragment.find('>'));
  std::string added;
  for (const auto& [prefix, uri] : declarations) {
    // A prefix the tag declares itself keeps its own binding; adding it again would repeat an
    // attribute name, which is malformed XML. With only x14 declared on the root, <ext uri="u">
    // becomes <ext xmlns:x14="..." uri="u">.
    if (start_tag.find("xmlns:" + prefix + "=") != std::string_view::npos) continue;
    added += " xmlns:";
    added += prefix;
    added += "=\"";
    added += uri;
    added += '"';
  }
  std::string out(fragment.substr(0, name_end));
  out += added;
  out += fragment.substr(name_end);
  return out;
}

void keep_worksheet_fragment(std::vector<XmlFragment>& fragments, std::string_view text,
                             std::string_view local_name, const RootDeclarations& declarations) {
  std::string standalone = standalone_fragment(text, declarations);
  std::string kind(local_name);
  // A wrapper is filed under what it holds: one whose Choice starts with `controls` takes the kind
  // "controls", so a bare `controls` element after it counts as a duplicate. The stored text still
  // includes the wrapper.
  if (local_name == "AlternateContent") {
    auto parsed = XmlElement::parse(standalone);
    if (!parsed.ok()) return;
    const XmlElement* choice = parsed->child("Choice");
    if (!choice || choice->children.empty()) return;
    kind = choice->children.front().name;
  }
  if (kind != "picture" && kind != "oleObjects" && kind != "controls") return;
  for (const XmlFragment& f : fragments) {
    if (f.element == kind) return;
  }
  fragments.push_back({std::move(kind), std::move(standalone)});
}

WorksheetScan scan_worksheet_for_kept_content(std::string_view bytes) {
  return try_scan_worksheet(bytes).value_or(WorksheetScan{});
}

std::optional<WorksheetScan> try_scan_worksheet(std::string_view bytes) {
  std::string storage;
  const auto text = scannable_text(bytes, storage);
  if (!text) return std::nullopt;
  XmlReader reader(*text);
  WorksheetScan scan;
  RootDeclarations declarations;
  bool root_seen = false;
  while (true) {
    if (!reader.next()) return std::nullopt;
    const XmlEventKind kind = reader.kind();
    if (kind == XmlEventKind::End) return scan;
    if (kind != XmlEventKind::StartTag && kind != XmlEventKind::EmptyTag) continue;
    if (!root_seen) {
      root_seen = true;
      declarations = root_declarations(reader.attributes());
      // An empty root has no children, so there is nothing more to look for.
      if (kind == XmlEventKind::EmptyTag) return scan;
      continue;
    }
    const std::string_view local = package::xml_local_name(reader.name());
    if (local == "pageSetup") scan.page_setup_id = read_relationship_id_attribute(reader.attributes());
    if (local == "legacyDrawing")
      scan.legacy_drawing_id = read_relationship_id_attribute(reader.attributes());
    // Taken now because skip_to_element_end moves the reader on to the end tag.
    const std::size_t start = reader.offset();
    // An empty `picture` is complete, since its reference is an attribute; the other kinds have
    // nothing to keep when they are empty.
    if (kind == XmlEventKind::EmptyTag) {
      if (local == "picture") {
        keep_worksheet_fragment(scan.fragments, text->substr(start, reader.end_offset() - start), local,
                                declarations);
      }
      continue;
    }
    // `local` views the reader's current name, and the reader is about to move on, so the name is
    // copied first.
    const std::string local_copy(local);
    // Jumping to the end tag keeps this loop at the root's children: a `picture` nested deeper is
    // not looked at.
    const auto end = skip_to_element_end(reader);
    if (!end) {
      // Text that runs out inside this element still yields what was found before it, whereas
      // malformed text yields none.
      if (reader.kind() == XmlEventKind::End) return scan;
      return std::nullopt;
    }
    if ((local_copy == "picture" || local_copy == "oleObjects" || local_copy == "controls" ||
         local_copy == "AlternateContent") &&
        *end - start <= kMaxWorksheetFragmentBytes) {
      keep_worksheet_fragment(scan.fragments, text->substr(start, *end - start), local_copy, declarations);
    }
  }
}

std::optional<std::vector<std::string>> scan_extension_records(std::string_view bytes,
                                                               std::size_t* passed_over) {
  // Cleared before the text check, so that a part that is not UTF-8 leaves zero here and not the
  // caller's old value.
  if (passed_over) *passed_over = 0;
  std::string storage;
  const auto text = scannable_text(bytes, storage);
  if (!text) return std::nullopt;
  XmlReader reader(*text);
  return scan_extension_records_from(reader, passed_over);
}

std::optional<std::vector<std::string>> scan_extension_records_from(XmlReader& reader, std::size_t* passed_over) {
  if (passed_over) *passed_over = 0;
  RootDeclarations declarations;
  std::vector<std::string> records;
  std::size_t total = 0;
  std::size_t depth = 0;
  bool in_list = false;
  std::size_t record_start = 0;
  bool in_record = false;
  // A record's bytes are in the reader's window: its start is pinned while
  // it is read.
  std::size_t earlier_pin = 0;
  auto take = [&](std::size_t start, std::size_t end) {
    // Offsets count from the start of the part, while the window may begin later: with a window
    // offset of 4,096, a record starting at 5,000 is found at position 904.
    const std::string_view raw = reader.window().substr(start - reader.window_offset(), end - start);
    std::string record = standalone_fragment(raw, declarations);
    // Sizes are measured with the added declarations. A refused record does not add to the total,
    // so a smaller one after it may still fit.
    if (record.size() > kMaxExtensionRecordBytes || records.size() >= kMaxExtensionRecords ||
        total + record.size() > kMaxExtensionRecordTotal) {
      if (passed_over) ++*passed_over;
      return;
    }
    total += record.size();
    records.push_back(std::move(record));
  };
  while (true) {
    if (!reader.next()) return std::nullopt;
    const XmlEventKind kind = reader.kind();
    if (kind == XmlEventKind::End) return records;
    if (kind == XmlEventKind::StartTag || kind == XmlEventKind::EmptyTag) {
      // The level of this element, whether or not it stays open: the root is 1, its extLst 2 and
      // the records 3.
      const std::size_t count = depth + 1;
      const std::string_view local = package::xml_local_name(reader.name());
      if (count == 1) declarations = root_declarations(reader.attributes());
      // An empty extLst holds no records and has no end tag that would clear in_list again.
      if (count == 2 && local == "extLst" && kind == XmlEventKind::StartTag) {
        in_list = true;
        // Prefixes the list itself declares are in scope for its records
        // too; without them a record would not read back once cut out.
        for (auto& declaration : root_declarations(reader.attributes())) {
          const std::string& prefix = declaration.first;
          auto same = std::find_if(declarations.begin(), declarations.end(),
                                   [&](const auto& d) { return d.first == prefix; });
          if (same != declarations.end()) {
            same->second = std::move(declaration.second);
          } else {
            declarations.push_back(std::move(declaration));
          }
        }
      }
      if (in_list && count == 3 && local == "ext") {
        // An empty record lies wholly within the current event, so it needs no pin.
        if (kind == XmlEventKind::EmptyTag) {
          take(reader.offset(), reader.end_offset());
        } else {
          if (in_record) reader.unpin(earlier_pin);  // an earlier record never closed
          record_start = reader.offset();
          in_record = true;
          // The value returned by pin() is what unpin() must be given later, so the two calls have
          // to stay paired.
          earlier_pin = reader.pin(record_start);
        }
      }
      if (kind == XmlEventKind::StartTag) ++depth;
    } else if (kind == XmlEventKind::EndTag) {
      const std::string_view local = package::xml_local_name(reader.name());
      // Depth has not been lowered yet, so 3 means the record's own end tag; an `ext` nested
      // inside a record closes at a greater depth and is ignored.
      if (in_list && depth == 3 && local == "ext" && in_record) {
        // Must come before unpin(), because it reads the record's bytes out of the window.
        take(record_start, reader.end_offset());
        in_record = false;
        reader.unpin(earlier_pin);
      }
      if (in_list && depth == 2 && local == "extLst") in_list = false;
      if (depth > 0) --depth;
    }
  }
}

}  // namespace tabloom::io::xlsx
