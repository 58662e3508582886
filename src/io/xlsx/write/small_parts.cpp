// The small workbook-wide parts of a save: shared strings, the fixed
// dynamic-array metadata, threaded-comment persons and both document
// property parts.
#include <array>
#include <utility>

#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/workbook_part.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// The `t` element of a shared string. A carriage return is written as
// "_x000D_": kept raw, XML readers would turn it into a line feed.
void push_shared_text(std::string& out, std::string_view text) {
  const auto is_edge_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // Without `xml:space="preserve"` a reader may drop white space at the ends, so " a" and "a "
  // need it; a line feed anywhere in the text asks for it as well. "a b" has its space inside and
  // gets a plain `t`. The test for empty text comes first because front() and back() need a
  // character.
  const bool preserve = !text.empty() && (is_edge_space(text.front()) || is_edge_space(text.back()) ||
                                          text.find('\n') != std::string_view::npos);
  out += preserve ? "<t xml:space=\"preserve\">" : "<t>";
  package::push_xml_escaped_text(out, package::escape_ooxml_text_and_cr(text));
  out += "</t>";
}

}  // namespace

// A cell refers to a shared string by its zero-based place in this list, so the loop must keep the
// order of texts() and skip nothing. In the format `count` is the total of references and
// `uniqueCount` the number of entries: three cells sharing one text and a fourth cell with another
// make 4 and 2.
std::string shared_strings_xml(const SharedStringTable& table) {
  std::string out(kXmlDeclaration);
  out += "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
  package::push_decimal_u64(out, table.uses());
  out += "\" uniqueCount=\"";
  package::push_decimal_u64(out, table.texts().size());
  out += "\">";
  for (const std::string& text : table.texts()) {
    out += "<si>";
    push_shared_text(out, text);
    out += "</si>";
  }
  out += "</sst>";
  return out;
}

std::string dynamic_array_metadata_xml() {
  std::string out(kXmlDeclaration);
  // The cell metadata record at the end points back at the blocks before it: `t` counts metadata
  // types from 1 and `v` counts the future-metadata blocks from 0. The counts and these indexes
  // fit exactly one type, so a second one means changing them together.
  out +=
      "<metadata xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:xda=\"http://schemas.microsoft.com/office/spreadsheetml/2017/dynamicarray\">"
      "<metadataTypes count=\"1\"><metadataType name=\"XLDAPR\" minSupportedVersion=\"120000\" copy=\"1\" "
      "pasteAll=\"1\" pasteValues=\"1\" merge=\"1\" splitFirst=\"1\" rowColShift=\"1\" clearFormats=\"1\" "
      "clearComments=\"1\" assign=\"1\" coerce=\"1\" cellMeta=\"1\"/></metadataTypes>"
      "<futureMetadata name=\"XLDAPR\" count=\"1\"><bk><extLst><ext "
      "uri=\"{bdbb8cdc-fa1e-496e-a857-3c3f30c029c3}\">"
      "<xda:dynamicArrayProperties fDynamic=\"1\" fCollapsed=\"0\"/></ext></extLst></bk></futureMetadata>"
      "<cellMetadata count=\"1\"><bk><rc t=\"1\" v=\"0\"/></bk></cellMetadata></metadata>";
  return out;
}

std::string persons_xml(const std::vector<std::string>& persons) {
  std::string out(kXmlDeclaration);
  out +=
      "<personList xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\" "
      "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  // The id depends on the index alone, so reordering `persons` would give a name another id;
  // whatever refers to a person must use the same index. An empty list still gives a valid root
  // element with no children.
  for (std::size_t i = 0; i < persons.size(); ++i) {
    // Escaped once, because the same name fills both `displayName` and `userId`.
    const std::string name = package::xml_escape_attr(persons[i]);
    out += "<person displayName=\"" + name + "\" id=\"" + person_id(i) + "\" userId=\"" + name +
           "\" providerId=\"None\"/>";
  }
  out += "</personList>";
  return out;
}

std::string core_properties_xml(const model::DocProps& props) {
  // The pairs point at the strings inside `props` and copy nothing. The order of the rows is the
  // order of the elements in the part, and the array size has to grow with each new row.
  const std::array<std::pair<const std::string*, std::string_view>, 15> fields{{
      {&props.title, "dc:title"},
      {&props.subject, "dc:subject"},
      {&props.author, "dc:creator"},
      {&props.keywords, "cp:keywords"},
      {&props.description, "dc:description"},
      {&props.last_modified_by, "cp:lastModifiedBy"},
      {&props.revision, "cp:revision"},
      {&props.last_printed, "cp:lastPrinted"},
      {&props.created, "dcterms:created"},
      {&props.modified, "dcterms:modified"},
      {&props.category, "cp:category"},
      {&props.content_status, "cp:contentStatus"},
      {&props.identifier, "dc:identifier"},
      {&props.language, "dc:language"},
      {&props.version, "cp:version"},
  }};
  std::string out(kXmlDeclaration);
  out +=
      "<cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  for (const auto& [value, element] : fields) {
    // An unset property leaves no element: with a title alone the part holds just `dc:title`.
    if (value->empty()) continue;
    out += '<';
    out += element;
    // The two dcterms dates must carry this type. Their text is written as stored, with no
    // conversion, and `cp:lastPrinted` gets no type because its prefix differs.
    if (element.starts_with("dcterms:")) out += " xsi:type=\"dcterms:W3CDTF\"";
    out += '>';
    package::push_xml_escaped_text(out, *value);
    out += "</";
    out += element;
    out += '>';
  }
  out += "</cp:coreProperties>";
  return out;
}

std::string app_properties_xml(const model::DocProps& props) {
  std::string out(kXmlDeclaration);
  out +=
      "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
      "<Application>Tabloom</Application>";
  // The company is the one value taken from the model here; when empty, its element is left out
  // and the application name stands alone.
  if (!props.company.empty()) {
    out += "<Company>";
    package::push_xml_escaped_text(out, props.company);
    out += "</Company>";
  }
  out += "</Properties>";
  return out;
}

}  // namespace tabloom::io::xlsx
