// Feature property bags of checkbox cell formats, written and read.
#include "package/richdata/checkbox_bags.h"

#include <optional>

#include "core/unicode.h"
#include "package/richdata/rich_data_reader.h"

namespace tabloom::package {
namespace {

constexpr const char* kBagNs = "http://schemas.microsoft.com/office/spreadsheetml/2022/featurepropertybag";
constexpr std::string_view kXfExtUri = "{C7286773-470A-42A8-94C5-96B5CB345126}";
constexpr std::size_t kMaxMappedBags = 100'000;

// An index past the list gives false, so a true result also means that bags[i] may be read.
bool has_type(const std::vector<const XmlElement*>& bags, std::uint64_t i, std::string_view type) {
  return i < bags.size() && bags[i]->attr("type") == std::optional<std::string_view>(type);
}

// The number in the first bagId child keyed `key`, when there is one.
std::optional<std::uint64_t> keyed_bag_id(const XmlElement& bag, std::string_view key) {
  // The first child with the key decides: if its text is not a number the result is none, even
  // when a later child has the same key.
  for (const XmlElement& id : bag.children_named("bagId")) {
    if (id.attr("k") == std::optional<std::string_view>(key)) return parse_unsigned_text(id.text);
  }
  return std::nullopt;
}

// Follows exactly three links, so bags that refer to each other cannot cause a loop. In the part
// written below, mapped id 2 is the XFComplement bag, its XFControls id 1 is the XFControls bag,
// and that bag's CellControl id 0 is the Checkbox bag.
bool leads_to_checkbox(const std::vector<const XmlElement*>& bags, const XmlElement& mapped) {
  const auto c = parse_unsigned_text(mapped.text);
  if (!c || !has_type(bags, *c, "XFComplement")) return false;
  const auto x = keyed_bag_id(*bags[*c], "XFControls");
  if (!x || !has_type(bags, *x, "XFControls")) return false;
  const auto y = keyed_bag_id(*bags[*x], "CellControl");
  return y && has_type(bags, *y, "Checkbox");
}

}  // namespace

// Bag ids are positions in this list, so adding or reordering bags means changing the bagId
// numbers and the count as well.
std::string feature_property_bag_xml() {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<FeaturePropertyBags xmlns=\"") +
         kBagNs +
         "\" count=\"4\"><bag type=\"Checkbox\"/><bag type=\"XFControls\"><bagId k=\"CellControl\">0</bagId></bag>"
         "<bag type=\"XFComplement\"><bagId k=\"XFControls\">1</bagId></bag><bag type=\"XFComplements\">"
         "<a k=\"MappedFeaturePropertyBags\"><bagId>2</bagId></a></bag></FeaturePropertyBags>";
}

// The i value is a position in the mapped list, not a bag number: 0 selects the first mapped
// bagId, which in turn holds bag 2.
std::string checkbox_xf_ext_xml() {
  return std::string("<extLst><ext uri=\"") + std::string(kXfExtUri) + "\" xmlns:xfpb=\"" + kBagNs +
         "\"><xfpb:xfComplement i=\"0\"/></ext></extLst>";
}

std::vector<bool> read_checkbox_feature_bags(const XmlElement& root) {
  std::vector<const XmlElement*> bags;
  for (const XmlElement& bag : root.children_named("bag")) bags.push_back(&bag);
  std::vector<bool> flags;
  for (const XmlElement* bag : bags) {
    if (bag->attr("type") != std::optional<std::string_view>("XFComplements")) continue;
    for (const XmlElement& a : bag->children_named("a")) {
      if (a.attr("k") != std::optional<std::string_view>("MappedFeaturePropertyBags")) continue;
      for (const XmlElement& mapped : a.children_named("bagId")) {
        // Complements past the limit get no flag, and is_checkbox_xf reads a missing flag as no
        // checkbox.
        if (flags.size() == kMaxMappedBags) break;
        // A broken chain still adds a false flag, so later flags keep the positions that cell
        // formats refer to.
        flags.push_back(leads_to_checkbox(bags, mapped));
      }
      // Only the first mapped list of the first XFComplements bag counts.
      return flags;
    }
    return flags;
  }
  return flags;
}

bool is_checkbox_xf(const XmlElement& xf, const std::vector<bool>& flags) {
  const XmlElement* ext_list = xf.child("extLst");
  if (!ext_list) return false;
  for (const XmlElement& ext : ext_list->children_named("ext")) {
    if (!core::equals_ascii_ci(ext.attr("uri").value_or(""), kXfExtUri)) continue;
    const XmlElement* complement = ext.child("xfComplement");
    const auto i = complement ? complement->attr_u32("i") : std::nullopt;
    // A matching extension without a true flag does not end the search; a later one may still
    // succeed.
    if (i && *i < flags.size() && flags[*i]) return true;
  }
  return false;
}

}  // namespace tabloom::package
