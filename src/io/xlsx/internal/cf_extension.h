// What a worksheet's 2010 conditional-format extension held for one rule
// beyond the model's record: kept on the rule by the reader, so that a save
// writes the rule back where it was and with what it had.
#pragma once

#include <string>
#include <vector>

#include "model/cond_format.h"
#include "model/shared.h"

namespace tabloom::io::xlsx {

struct CfExtensionRecord final : model::OpaqueBlock {
  // The file held the rule in its extension alone, without a 2007 element
  // (icon sets the 2007 list lacks, rules over other sheets): it is written
  // there alone again.
  bool only_in_extension = false;
  // The attributes of the rule's bar or icon element that the record has no
  // field for, each as ` name="value"`, escaped.
  std::string body_attributes;
  // That element's children the record has no field for (a bar's border,
  // axis and negative colours, custom icons), as extension XML.
  std::string body_children;
  // The threshold elements as the file wrote them, and the thresholds the
  // record held when it was read: written as they came while the record
  // still holds those thresholds. Empty when the writer makes the same.
  std::string thresholds_xml;
  std::vector<model::CfValueKind> thresholds_read;

  bool equals(const model::OpaqueBlock& other) const override;
  bool operator==(const CfExtensionRecord& other) const;
};

// The thresholds a record keeps the file's elements of: a data bar's two
// ends and an icon set's list; none for the other kinds.
std::vector<model::CfValueKind> cf_kept_thresholds(const model::CfRule& rule);

// The record kept on the format; null for none.
const CfExtensionRecord* cf_extension_of(const model::CondFormat& format);

// Whether the format goes into the worksheet extension alone: so it was
// read, or its icon set is one the 2007 list does not have.
bool written_in_extension_only(const model::CondFormat& format);

}  // namespace tabloom::io::xlsx
