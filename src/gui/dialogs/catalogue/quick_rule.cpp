// Quick rule fields: the rule's own values, then the format to apply.
#include "gui/dialogs/catalogue/internal/quick_rule.h"

namespace tabloom::gui {

// Builds the field list in two steps. First come the inputs for the rule type; then the format
// choice is appended for every type, so it is the last field and the list is never empty. Nothing
// is kept between calls, so a change of type or operator needs a new list.
std::vector<DialogField> quick_rule_fields(std::string_view type, std::string_view op) {
  std::vector<DialogField> f;
  if (type == "cellIs") {
    f.push_back(make_field(FieldKind::Text, "value", "Format cells that are (value):"));
    // Only "between" gets a second box: type "cellIs" with "between" gives value, value2, preset,
    // while another operator gives value, preset.
    if (op == "between") f.push_back(make_field(FieldKind::Text, "value2", "and:"));
  } else if (type == "containsText") {
    f.push_back(make_field(FieldKind::Text, "text", "Format cells that contain the text:"));
  } else if (type == "timePeriod") {
    f.push_back(make_field(FieldKind::Choice, "period", "Format cells that contain a date occurring:",
                           {{"yesterday", "Yesterday"},
                            {"today", "Today"},
                            {"tomorrow", "Tomorrow"},
                            {"last7Days", "In the last 7 days"},
                            {"lastWeek", "Last week"},
                            {"thisWeek", "This week"},
                            {"nextWeek", "Next week"},
                            {"lastMonth", "Last month"},
                            {"thisMonth", "This month"},
                            {"nextMonth", "Next month"}}));
  } else {
    // Every type not named above ends up here, so an unknown type is asked for a formula rather
    // than refused.
    f.push_back(make_field(FieldKind::Text, "formula", "Format values where this formula is true:"));
  }
  f.push_back(make_field(FieldKind::Choice, "preset", "with",
                         {{"lightRedFillDarkRedText", "Light Red Fill with Dark Red Text"},
                          {"yellowFillDarkYellowText", "Yellow Fill with Dark Yellow Text"},
                          {"greenFillDarkGreenText", "Green Fill with Dark Green Text"},
                          {"lightRedFill", "Light Red Fill"},
                          {"redText", "Red Text"},
                          {"redBorder", "Red Border"}}));
  return f;
}

}  // namespace tabloom::gui
