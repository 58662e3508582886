// The prefill rules of the form catalogue: what each dialog reads from the
// active workbook or the opener when it opens.
#pragma once

#include "gui/dialogs/catalogue/internal/catalogue.h"

namespace tabloom::gui::prefill {

// Each rule has the signature that FormRow::prefill expects, so a catalogue row can point straight
// at it. A rule returns nothing: its result is what it changes in the dialog of the opening it is
// given. The document in that opening may be null, and a rule then leaves a value unset or writes
// a blank or a default.
void new_cell_style(FormOpening& o);
void merge_styles(FormOpening& o);
void row_height(FormOpening& o);
void column_width(FormOpening& o);
void default_width(FormOpening& o);
void rename_sheet(FormOpening& o);
void move_sheet(FormOpening& o);
void unhide_sheet(FormOpening& o);
void allow_edit_ranges(FormOpening& o);
void open_password(FormOpening& o);
void comment(FormOpening& o);
void open_link(FormOpening& o);
void trust_scripts(FormOpening& o);
void save_over_source(FormOpening& o);
void save_without_macros(FormOpening& o);
void edit_link(FormOpening& o);
void sparkline(FormOpening& o);
void chart_title(FormOpening& o);
void insert_picture(FormOpening& o);
void texture_import(FormOpening& o);
void header_footer(FormOpening& o);
void page_setup(FormOpening& o);
void zoom(FormOpening& o);
void define_name(FormOpening& o);
void data_validation(FormOpening& o);
void cf_quick(FormOpening& o);
void pivot_calculated_field(FormOpening& o);
void text_to_columns(FormOpening& o);
void data_table(FormOpening& o);
void advanced_filter(FormOpening& o);
void consolidate(FormOpening& o);
void print_titles(FormOpening& o);

}  // namespace tabloom::gui::prefill
