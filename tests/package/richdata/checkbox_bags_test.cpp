// Checkbox feature property bags: the written part and cell-format extension
// read back, and chains that do not end in a Checkbox bag.
#include "package/richdata/checkbox_bags.h"

#include <gtest/gtest.h>

#include <string>

namespace tabloom::package {
namespace checkbox_bags_test {
namespace {

// A parse failure is recorded and an empty element returned. EXPECT is needed here because ASSERT
// returns without a value and so cannot be used in a function that has one.
XmlElement parse(const std::string& xml) {
  auto root = XmlElement::parse(xml);
  EXPECT_TRUE(root.ok()) << xml;
  return root.ok() ? std::move(root).value() : XmlElement();
}

XmlElement xf_with(const std::string& ext) { return parse("<xf numFmtId=\"0\">" + ext + "</xf>"); }

// The two writers must agree with each other: the index in the cell-format extension has to point
// at the one mapped bag of the written part. With an empty flag list the same extension points
// past the end, which means no checkbox.
TEST(CheckboxBags, WrittenPartAndExtensionReadBack) {
  const std::string part = feature_property_bag_xml();
  EXPECT_EQ(part.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<FeaturePropertyBags ", 0), 0u);
  const std::vector<bool> flags = read_checkbox_feature_bags(parse(part));
  EXPECT_EQ(flags, std::vector<bool>{true});
  EXPECT_TRUE(is_checkbox_xf(xf_with(checkbox_xf_ext_xml()), flags));
  EXPECT_FALSE(is_checkbox_xf(xf_with(checkbox_xf_ext_xml()), {}));
  EXPECT_FALSE(is_checkbox_xf(parse("<xf/>"), flags));
}

TEST(CheckboxBags, EachMappedBagIsFollowedOnItsOwn) {
  // Mapped: 2 (checkbox chain), 4 (an XFComplement whose chain ends in a
  // bag typed otherwise), 0 (not an XFComplement), " 2 " (trimmed), 99 (no such bag), x.
  const std::string part =
      "<FeaturePropertyBags><bag type=\"Checkbox\"/>"
      "<bag type=\"XFControls\"><bagId k=\"CellControl\">0</bagId></bag>"
      "<bag type=\"XFComplement\"><bagId k=\"XFControls\">1</bagId></bag>"
      "<bag type=\"XFControls\"><bagId k=\"CellControl\">5</bagId></bag>"
      "<bag type=\"XFComplement\"><bagId k=\"XFControls\">3</bagId></bag>"
      "<bag type=\"checkbox\"/>"
      "<bag type=\"XFComplements\"><a k=\"Other\"><bagId>2</bagId></a><a k=\"MappedFeaturePropertyBags\">"
      "<bagId>2</bagId><bagId>4</bagId><bagId>0</bagId><bagId> 2 </bagId><bagId>99</bagId><bagId>x</bagId>"
      "</a></bag></FeaturePropertyBags>";
  // Bags are numbered from 0 in document order. Mapped bag 2 leads to 1 and then to 0, a Checkbox.
  // Bag 4 leads to 3 and then to 5, typed "checkbox", which fails because types are
  // case-sensitive. The list under the key "Other" adds no flag.
  const std::vector<bool> flags = read_checkbox_feature_bags(parse(part));
  // Unusable ids keep their place as false, since cell formats refer to mapped bags by position
  // and dropping one would shift the rest.
  EXPECT_EQ(flags, (std::vector<bool>{true, false, false, true, false, false}));
  struct Case {
    const char* ext;
    bool checkbox;
  };
  // The uri is matched ignoring case, and i picks a flag: 3 is true, 1 is false, and 6 is just
  // past the six flags. An extension with another uri is skipped without ending the search.
  const Case cases[] = {
      {"<extLst><ext uri=\"{c7286773-470a-42a8-94c5-96b5cb345126}\"><xfComplement i=\"3\"/></ext></extLst>", true},
      {"<extLst><ext uri=\"{C7286773-470A-42A8-94C5-96B5CB345126}\"><xfComplement i=\"1\"/></ext></extLst>", false},
      {"<extLst><ext uri=\"{C7286773-470A-42A8-94C5-96B5CB345126}\"><xfComplement i=\"6\"/></ext></extLst>", false},
      {"<extLst><ext uri=\"{other}\"><xfComplement i=\"0\"/></ext></extLst>", false},
      {"<extLst><ext uri=\"{other}\"/><ext uri=\"{C7286773-470A-42A8-94C5-96B5CB345126}\"><xfComplement i=\"0\"/>"
       "</ext></extLst>",
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_checkbox_xf(xf_with(c.ext), flags), c.checkbox) << c.ext;
}

// A Checkbox bag alone is not enough, because only bags mapped by an XFComplements bag produce
// flags.
TEST(CheckboxBags, NoComplementsBagMeansNoCheckboxes) {
  const auto flags = read_checkbox_feature_bags(parse("<FeaturePropertyBags><bag type=\"Checkbox\"/></FeaturePropertyBags>"));
  EXPECT_TRUE(flags.empty());
  EXPECT_FALSE(is_checkbox_xf(xf_with(checkbox_xf_ext_xml()), flags));
}

}  // namespace
}  // namespace checkbox_bags_test
}  // namespace tabloom::package
