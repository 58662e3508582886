// Custom table styles: read from `tableStyles` with their formats, and
// written back with the formats numbered in the written list.
#include "io/xlsx/table_styles.h"

#include <string_view>

#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Carries custom table styles from a styles part to the next save. Reading copies each referenced
// dxf element as XML text into its style element, so a kept style no longer depends on the
// numbering of the file it came from. Writing appends those texts to the caller's dxf list and
// gives them new ids. The two usual names work in both directions: reading turns them into
// nullopt, and writing puts them back.
constexpr std::string_view kUsualTableStyle = "TableStyleMedium2";
constexpr std::string_view kUsualPivotStyle = "PivotStyleLight16";

// The attribute when it names another style than the usual one.
std::optional<std::string> unusual_default(const package::XmlElement& element, std::string_view name,
                                           std::string_view usual) {
  const auto value = element.attr(name);
  if (!value || *value == usual) return std::nullopt;
  return std::string(*value);
}

// The element as XML in the main namespace; extension lists are left out.
void push_element(std::string& out, const package::XmlElement& element) {
  // Each stack entry pairs an element with the index of its next child, and the closing tag is
  // written once that index reaches the end. Nesting depth therefore costs heap memory and not
  // call stack.
  std::vector<std::pair<const package::XmlElement*, std::size_t>> stack{{&element, 0}};
  const auto open = [&](const package::XmlElement& e) {
    out += '<';
    out += e.name;
    for (const package::XmlAttribute& a : e.attributes) {
      // Namespace declarations are dropped because the text is placed inside another document's
      // elements.
      if (a.name == "xmlns" || a.name.starts_with("xmlns:")) continue;
      package::push_xml_attr(out, a.name, a.value);
    }
    out += '>';
    package::push_xml_escaped_text(out, e.text);
  };
  open(element);
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next == node->children.size()) {
      out += "</";
      out += node->name;
      out += '>';
      stack.pop_back();
      continue;
    }
    // The index is advanced before emplace_back, which may move the stack's storage and leave node
    // and next dangling. child refers to the element tree, so it stays valid.
    const package::XmlElement& child = node->children[next++];
    if (child.name == "extLst") continue;
    open(child);
    stack.emplace_back(&child, 0);
  }
}

}  // namespace

TableStyles read_table_styles(const package::XmlElement& table_styles, const package::XmlElement* dxfs) {
  // Pointers in document order, so that a dxfId is a direct index. With no dxfs section the list
  // is empty and no id resolves.
  std::vector<const package::XmlElement*> formats;
  if (dxfs != nullptr) {
    for (const package::XmlElement& dxf : dxfs->children_named("dxf")) formats.push_back(&dxf);
  }
  TableStyles out;
  out.default_table_style = unusual_default(table_styles, "defaultTableStyle", kUsualTableStyle);
  out.default_pivot_style = unusual_default(table_styles, "defaultPivotStyle", kUsualPivotStyle);
  for (const package::XmlElement& style : table_styles.children_named("tableStyle")) {
    const auto name = style.attr("name");
    if (!name || name->empty()) continue;
    CustomTableStyle kept;
    kept.name = std::string(*name);
    // Kept as optionals so that an absent attribute stays different from an explicit "0" when
    // written back.
    kept.pivot = style.attr_bool("pivot");
    kept.table = style.attr_bool("table");
    for (const package::XmlElement& element : style.children_named("tableStyleElement")) {
      const auto type = element.attr("type");
      if (!type) continue;
      TableStyleElement item;
      item.type = std::string(*type);
      item.size = element.attr_u32("size");
      // An id out of range loses only the format; the element itself is kept with its type and
      // size.
      if (const auto id = element.attr_u32("dxfId"); id && *id < formats.size()) {
        item.format.emplace();
        push_element(*item.format, *formats[*id]);
      }
      kept.elements.push_back(std::move(item));
    }
    out.styles.push_back(std::move(kept));
  }
  return out;
}

// On entry next_dxf must equal the number of formats already in the list that dxf_text continues.
// If it is 5 and two elements have formats, they get ids 5 and 6 and next_dxf is left at 7.
std::string table_styles_xml(const TableStyles& kept, std::size_t& next_dxf, std::string& dxf_text) {
  std::string out = "<tableStyles";
  package::push_xml_attr_u64(out, "count", kept.styles.size());
  package::push_xml_attr(out, "defaultTableStyle", kept.default_table_style.value_or(std::string(kUsualTableStyle)));
  package::push_xml_attr(out, "defaultPivotStyle", kept.default_pivot_style.value_or(std::string(kUsualPivotStyle)));
  if (kept.styles.empty()) return out + "/>";
  out += '>';
  for (const CustomTableStyle& style : kept.styles) {
    out += "<tableStyle";
    package::push_xml_attr(out, "name", style.name);
    if (style.pivot) out += *style.pivot ? " pivot=\"1\"" : " pivot=\"0\"";
    if (style.table) out += *style.table ? " table=\"1\"" : " table=\"0\"";
    package::push_xml_attr_u64(out, "count", style.elements.size());
    out += '>';
    for (const TableStyleElement& element : style.elements) {
      out += "<tableStyleElement";
      package::push_xml_attr(out, "type", element.type);
      if (element.size) package::push_xml_attr_u64(out, "size", *element.size);
      // The text is appended and the number taken together, which keeps ids and positions in step.
      // An element without a format takes no number and writes no dxfId.
      if (element.format) {
        dxf_text += *element.format;
        package::push_xml_attr_u64(out, "dxfId", next_dxf++);
      }
      out += "/>";
    }
    out += "</tableStyle>";
  }
  return out + "</tableStyles>";
}

}  // namespace tabloom::io::xlsx
