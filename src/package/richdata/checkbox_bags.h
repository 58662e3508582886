// Checkbox cell formats: the feature-property-bag part that defines the
// chain of bags ending in a Checkbox bag, the extension a checkbox cell
// format carries, and recognising both when reading.
#pragma once

#include <string>
#include <vector>

#include "package/xml/element.h"

namespace tabloom::package {

inline constexpr const char* kFeaturePropertyBagPart = "xl/featurePropertyBag/featurePropertyBag.xml";
inline constexpr const char* kFeaturePropertyBagContentType = "application/vnd.ms-excel.featurepropertybag+xml";
inline constexpr const char* kFeaturePropertyBagRelType =
    "http://schemas.microsoft.com/office/2022/11/relationships/FeaturePropertyBag";

// The part text: four bags, complement 0 leading to the Checkbox bag.
std::string feature_property_bag_xml();
// The extLst written inside the xf element of a checkbox cell format.
std::string checkbox_xf_ext_xml();
// One flag per bagId of the XFComplements bag's mapped list (at most
// 100,000): whether that complement leads to a Checkbox bag.
std::vector<bool> read_checkbox_feature_bags(const XmlElement& root);
// Whether the cell format's extension names a complement flagged true.
bool is_checkbox_xf(const XmlElement& xf, const std::vector<bool>& flags);

}  // namespace tabloom::package
