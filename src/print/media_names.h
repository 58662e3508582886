// The Print Schema names of the papers a printer reports by their PWG media
// names: a keyword and a display name for the common sizes, a private name
// for the rest.
#pragma once

#include <string>
#include <string_view>

namespace tabloom::print {

struct MediaName {
  std::string option;   // "psk:ISOA4", or "ipp:<PWG name>" without a keyword
  std::string display;  // "A4", "Letter", or the size part of the PWG name
};

MediaName media_name(std::string_view pwg);

}  // namespace tabloom::print
