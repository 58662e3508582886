// Which defined names a person is shown where names are listed or completed.
#pragma once

#include "core/unicode.h"
#include "model/names.h"

namespace tabloom::gui {

// Hidden names and the program's own stores (`_zq_…`, kept as names so that
// they travel with the workbook) are never offered: Go To, the Name Box's
// list and formula completion show the person's own names only.
inline bool is_listed_name(const model::DefinedName& name) {
  return !name.hidden && !core::starts_with_ascii_ci(name.name, "_zq_");
}

}  // namespace tabloom::gui
