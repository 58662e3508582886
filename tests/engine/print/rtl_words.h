// Hebrew and Arabic words for the tests of right-to-left text on screen and
// on printed pages.
#pragma once

#include <string>

namespace tabloom::engine::print::test {

inline const std::string kShalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // שלום
inline const std::string kOlam = "\xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";    // עולם
inline const std::string kYafe = "\xD7\x99\xD7\xA4\xD7\x94";              // יפה
inline const std::string kSalam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";    // سلام
inline const std::string kKitab = "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8";    // كتاب

}  // namespace tabloom::engine::print::test
