// Ink strokes saved as plain DrawingML freeform shapes, recognised strictly
// and turned back into ink; and the transforms of group shapes, which map a
// member's position from the group's child space onto the sheet.
#pragma once

#include <optional>

#include "model/drawing.h"
#include "package/xml/element.h"

namespace tabloom::package::drawing {

// The child coordinate space of a group (grpSp) tied to the group's anchor.
struct GroupTransform {
  double ch_off_x = 0.0;  // chOff, EMU of the child space
  double ch_off_y = 0.0;
  double ch_ext_cx = 1.0;  // chExt, greater than 0
  double ch_ext_cy = 1.0;
  model::Anchor anchor;  // width and height greater than 0
};

// An Ink shape when `element` (one child of a drawing anchor) has exactly the
// structure, attributes and values of the freeform form an ink stroke is saved
// in; none for anything else, which the caller reads as an ordinary shape.
std::optional<model::Shape> read_ink_shape(const XmlElement& element, const model::Anchor& anchor);

// The transform of a group that is neither rotated nor flipped and has usable
// child offset and extents; none otherwise.
std::optional<GroupTransform> read_group_transform(const XmlElement& group, const model::Anchor& anchor);

// The sheet anchor of one group member with spPr/xfrm (shapes, connectors,
// pictures); none for nested groups, graphic frames, rotated or flipped
// members, or values that do not map to finite numbers.
std::optional<model::Anchor> map_child_transform(const GroupTransform& transform, const XmlElement& member);

}  // namespace tabloom::package::drawing
