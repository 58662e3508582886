// Kept chart sheets on save: whether each is still valid (its name free and
// its chart formulas naming only existing sheets), where its sheet entry
// goes among the worksheets, and the sheet ids of every entry.
#include <algorithm>
#include <deque>
#include <limits>

#include "core/unicode.h"
#include "io/xlsx/preserve/internal/write_back.h"
#include "io/xlsx/write/internal/workbook_part.h"
#include "package/xml/element.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Names are compared, and written in write_kept_sheet_entries, by this many leading characters, so
// two names that differ only later count as the same.
constexpr std::size_t kComparedNameChars = 31;

bool same_chart_sheet_name(std::string_view a, std::string_view b) {
  return core::equals_ascii_ci(core::utf8_prefix(a, kComparedNameChars),
                               core::utf8_prefix(b, kComparedNameChars));
}

bool names_modelled_sheet(const model::Workbook& workbook, std::string_view name) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    if (const model::Sheet* sheet = workbook.sheet(i); sheet && same_chart_sheet_name(sheet->name, name))
      return true;
  }
  return false;
}

// The sheet names the `f` elements of one chart part's tree refer to.
void collect_chart_formula_sheets(const XmlElement& root, std::vector<std::string>& names) {
  // An explicit stack keeps a deeply nested part from using up the call stack. Children are pushed
  // in reverse, so elements are visited in document order.
  std::vector<const XmlElement*> stack = {&root};
  while (!stack.empty()) {
    const XmlElement* element = stack.back();
    stack.pop_back();
    if (element->name == "f") {
      const std::string_view formula = core::trim_white_space(element->text);
      if (!formula.empty()) {
        for (std::string& name : formula_sheet_names(formula)) names.push_back(std::move(name));
      }
    }
    for (auto it = element->children.rbegin(); it != element->children.rend(); ++it) stack.push_back(&*it);
  }
}

// Gathers names once per relationship id and answers later calls from the cache. Only parts
// reachable from the chart sheet, with data and "chart" in their content type, are parsed.
const std::vector<std::string>& chart_sheet_references(const Passthrough& passthrough,
                                                       const Relationship& relationship,
                                                       ChartSheetNameCache& cache) {
  if (auto it = cache.find(relationship.id); it != cache.end()) return it->second;
  std::vector<std::string> names;
  const auto reachable = reachable_kept_parts(passthrough, relationship.target);
  for (const PassthroughPart& part : passthrough.parts) {
    if (!reachable.count(kept_part_key(part.name)) || part.content_type.find("chart") == std::string::npos ||
        !part.data) {
      continue;
    }
    auto root = XmlElement::parse(
        std::string_view(reinterpret_cast<const char*>(part.data->data()), part.data->size()));
    // A part that does not parse adds no names and so cannot make keep_chart_sheet reject the
    // sheet.
    if (root.ok()) collect_chart_formula_sheets(*root, names);
  }
  return cache.emplace(relationship.id, std::move(names)).first->second;
}

}  // namespace

// Scans for tokens and keeps those directly followed by '!'. In SUM(Data!A1,'Q1''s'!B2) the token
// SUM is followed by '(' and dropped, and the result is Data and Q1's.
std::vector<std::string> formula_sheet_names(std::string_view formula) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < formula.size()) {
    std::string name;
    std::size_t end = at;
    bool read = false;
    if (formula[at] == '\'') {
      read = true;
      end = at + 1;
      while (end < formula.size()) {
        if (formula[end] == '\'') {
          // Two quotes in a row stand for one inside the name; a single one closes it.
          if (end + 1 < formula.size() && formula[end + 1] == '\'') {
            name += '\'';
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        name += formula[end++];
      }
    } else {
      // An unquoted token ends at any of these characters. If the scan stands on one already, the
      // token is empty and the branch below steps over it, which keeps the loop moving.
      end = formula.find_first_of(" !'(),", at);
      if (end == std::string_view::npos) end = formula.size();
      name = std::string(formula.substr(at, end - at));
      read = end > at;
    }
    if (!read) {
      ++at;
      continue;
    }
    at = end;
    if (at < formula.size() && formula[at] == '!') {
      // A name with '[' refers to another workbook, as in [1]Data!A1, so it is not checked against
      // this one's sheets.
      if (!name.empty() && name.find('[') == std::string::npos) names.push_back(std::move(name));
      ++at;
    }
  }
  return names;
}

// Follows internal relationships breadth first from target. The result holds keys, including
// target's own and those of parts that passthrough does not contain.
std::unordered_set<std::string> reachable_kept_parts(const Passthrough& passthrough,
                                                     std::string_view target) {
  std::unordered_map<std::string, const PassthroughPart*> by_key;
  for (const PassthroughPart& part : passthrough.parts) by_key.emplace(kept_part_key(part.name), &part);
  std::unordered_set<std::string> reached;
  std::deque<std::string> queue = {kept_part_key(target)};
  while (!queue.empty()) {
    std::string key = std::move(queue.front());
    queue.pop_front();
    // Marking the key before following its links ends cycles, such as two parts that refer to each
    // other.
    if (!reached.insert(key).second) continue;
    const auto it = by_key.find(key);
    if (it == by_key.end()) continue;
    for (const Relationship& r : it->second->relationships) {
      if (!r.external) queue.push_back(kept_part_key(r.target));
    }
  }
  return reached;
}

// Tests the name first, which needs no parsing. A chart sheet whose charts name no sheet is kept,
// since all_of is true for an empty list.
bool keep_chart_sheet(const model::Workbook& workbook, const Passthrough& passthrough,
                      const ChartSheetEntry& entry, ChartSheetNameCache& cache) {
  if (names_modelled_sheet(workbook, entry.name)) return false;
  const Relationship* relationship = relationship_by_id(passthrough.relationships, entry.relationship_id);
  if (!relationship) return false;
  const auto& names = chart_sheet_references(passthrough, *relationship, cache);
  return std::all_of(names.begin(), names.end(),
                     [&](const std::string& name) { return names_modelled_sheet(workbook, name); });
}

// Reserves the ids of worksheets and kept chart sheets before any is handed out, so a new sheet
// cannot take one that a later entry will ask for.
SheetIdAllocator make_sheet_id_allocator(const model::Workbook& workbook,
                                         const WorkbookWriteBack& write_back) {
  SheetIdAllocator allocator;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    if (const model::Sheet* sheet = workbook.sheet(i); sheet && sheet->file_sheet_id) {
      allocator.reserved.insert(*sheet->file_sheet_id);
    }
  }
  for (const ChartSheetEntry& entry : write_back.chart_sheets) {
    if (entry.sheet_id) allocator.reserved.insert(*entry.sheet_id);
  }
  return allocator;
}

std::optional<std::uint32_t> allocate_sheet_id(SheetIdAllocator& allocator,
                                               std::optional<std::uint32_t> preferred) {
  // The erase succeeds once per reserved id. A second entry asking for the same id falls through
  // to the search and gets a new one.
  if (preferred && *preferred != 0 && allocator.reserved.erase(*preferred)) {
    allocator.used.insert(*preferred);
    return preferred;
  }
  // With next at 1 and ids 1 and 3 reserved, the first sheet without an id gets 2. Passing the
  // 32-bit maximum gives nullopt, which write_kept_sheet_entries turns into an error.
  while (allocator.next <= std::numeric_limits<std::uint32_t>::max()) {
    const auto candidate = static_cast<std::uint32_t>(allocator.next++);
    if (!allocator.reserved.count(candidate) && allocator.used.insert(candidate).second) return candidate;
  }
  return std::nullopt;
}

// Shifts a worksheet's index by the chart sheets written before it. With chart sheets at positions
// 0 and 2, worksheets 0, 1 and 2 land at 1, 2 and 4.
std::size_t written_sheet_index(const WorkbookWriteBack& write_back, std::size_t index) {
  const auto before = std::count_if(write_back.chart_sheets.begin(), write_back.chart_sheets.end(),
                                    [&](const ChartSheetEntry& entry) { return entry.position <= index; });
  return index + static_cast<std::size_t>(before);
}

core::Result<std::string> write_kept_sheet_entries(const WorkbookWriteBack& write_back, std::size_t n,
                                                   bool at_end, SheetIdAllocator& allocator) {
  std::string out;
  for (const ChartSheetEntry& entry : write_back.chart_sheets) {
    // Before worksheet n only entries at exactly n are written. At the end, entries at n or beyond
    // are taken, so a position past the last worksheet is not lost.
    if (at_end ? entry.position < n : entry.position != n) continue;
    const auto id = allocate_sheet_id(allocator, entry.sheet_id);
    if (!id) return core::make_error("no unused XLSX worksheet id is available");
    out += "<sheet name=\"";
    package::push_xml_escaped_attr(out, core::utf8_prefix(entry.name, kComparedNameChars));
    out += "\" sheetId=\"" + std::to_string(*id) + "\"";
    // Any state other than 1 or 2 writes no attribute, which leaves the sheet visible.
    if (entry.state == 1) out += " state=\"hidden\"";
    if (entry.state == 2) out += " state=\"veryHidden\"";
    out += " r:id=\"";
    package::push_xml_escaped_attr(out, entry.relationship_id);
    out += "\"/>";
  }
  return out;
}

}  // namespace tabloom::io::xlsx
