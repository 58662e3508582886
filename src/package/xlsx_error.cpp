// The user-facing texts of XlsxError.
#include "package/xlsx_error.h"

namespace tabloom::package {

// Puts a fixed prefix chosen by `kind` in front of the stored text; a value outside the four
// enumerators leaves the switch and gives the text alone.
std::string XlsxError::message() const {
  switch (kind) {
    case XlsxErrorKind::Zip: return "the file is not a valid zip package: " + text;
    case XlsxErrorKind::Xml: return "the file contains invalid XML: " + text;
    case XlsxErrorKind::Invalid: return "the file is not a valid spreadsheet: " + text;
    case XlsxErrorKind::TooLarge: return "the file is too large: " + text;
  }
  return text;
}

}  // namespace tabloom::package
