// The worksheet's extension list: the 2010 data validations, sparkline
// groups and conditional formats the model holds, and a warning naming the
// extension content it does not.
#include <set>
#include <string>

#include "core/unicode.h"
#include "io/xlsx/internal/colors.h"
#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace {

// An absent type compares unequal to both strings, so a group with no type, or with one not listed
// here, reads as Line.
model::SparklineKind sparkline_kind(std::optional<std::string_view> type) {
  if (type == "column") return model::SparklineKind::Column;
  if (type == "stacked") return model::SparklineKind::WinLoss;
  return model::SparklineKind::Line;
}

void read_sparkline_group(const WorkbookReadContext& context, const XmlElement& group, model::Sheet& sheet) {
  // Kind, colour and markers belong to the group, so they are read once here and copied into each
  // of its sparklines.
  const model::SparklineKind kind = sparkline_kind(group.attr("type"));
  const model::Color color = read_color_child(group, "colorSeries", context.indexed_colors);
  const bool markers = group.attr_bool_or("markers", false);
  const XmlElement* list = group.child("sparklines");
  if (list == nullptr) return;
  for (const XmlElement& item : list->children_named("sparkline")) {
    const XmlElement* sqref = item.child("sqref");
    if (sqref == nullptr) continue;
    // The position must parse as a cell reference once trimmed. One that does not drops this
    // sparkline alone and the loop goes on to the next.
    const auto cell = core::CellRef::parse_a1(core::trim_white_space(sqref->text));
    if (!cell) continue;
    const XmlElement* source = item.child("f");
    model::Sparkline sparkline;
    sparkline.cell = *cell;
    // A sparkline without a formula is still kept, with an empty source.
    sparkline.source = source == nullptr ? std::string() : std::string(core::trim_white_space(source->text));
    sparkline.kind = kind;
    sparkline.color = color;
    sparkline.markers = markers;
    sheet.sparklines.push_back(std::move(sparkline));
  }
}

}  // namespace

void read_worksheet_ext_list(WorkbookReadContext& context, const XmlElement& ext_list, model::Sheet& sheet) {
  // A set names repeated content once and in sorted order: children "b", "a", "b" give "a, b" in
  // the warning.
  std::set<std::string> unsupported;
  for (const XmlElement& ext : ext_list.children_named("ext")) {
    // The loop over children does nothing for such an entry, so without this line it would leave
    // no trace in the warning.
    if (ext.children.empty()) unsupported.insert("empty extension metadata");
    for (const XmlElement& child : ext.children) {
      if (child.name == "dataValidations") {
        // Validations none of which the model can hold are kept with the
        // record; among others they are lost.
        if (validations_all_unreadable(child)) continue;
        for (const XmlElement& item : child.children_named("dataValidation")) {
          // Validations are taken one by one: an unreadable one costs a warning naming the sheet,
          // while its readable neighbours are still added.
          if (auto validation = read_data_validation(item)) {
            sheet.validations.push_back(std::move(*validation));
          } else {
            context.warnings.push(skipped_validation(sheet.name, item));
          }
        }
      } else if (child.name == "sparklineGroups") {
        for (const XmlElement& group : child.children_named("sparklineGroup")) {
          read_sparkline_group(context, group, sheet);
        }
      } else if (child.name == "conditionalFormattings") {
        read_cf_extensions(context, child, sheet);
      } else {
        unsupported.insert(child.name);
      }
    }
  }
  // Names are gathered over the whole list first, so a sheet gets at most one warning of this
  // kind, and none when nothing was collected.
  if (unsupported.empty()) return;
  std::string names;
  for (const std::string& name : unsupported) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  context.warnings.push("unsupported worksheet extension metadata (" + names +
                        ") was detected; records may be retained as opaque XML, but feature behavior may not "
                        "survive saving");
}

}  // namespace tabloom::io::xlsx
