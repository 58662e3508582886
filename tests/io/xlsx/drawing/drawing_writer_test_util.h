// Small helpers of the drawing writer tests: a written part parsed back
// (a parse failure fails the test) and needles counted in a text.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "package/xml/element.h"

namespace tabloom::io::xlsx::drawing_writer_testing {

inline package::XmlElement parsed(const std::string& text) {
  auto root = package::XmlElement::parse(text);
  EXPECT_TRUE(root.ok()) << root.error().message() << "\n" << text;
  return root.ok() ? std::move(root).value() : package::XmlElement();
}

inline std::size_t count_of(const std::string& text, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace tabloom::io::xlsx::drawing_writer_testing
