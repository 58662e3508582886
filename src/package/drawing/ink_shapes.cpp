// Recognising ink saved as a freeform shape, and mapping group members onto
// the sheet through the group's child coordinate space.
#include "package/drawing/ink_shapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "model/color.h"
#include "package/drawing/element_helpers.h"

namespace tabloom::package::drawing {

namespace {

// Decides whether a drawing shape has the strict form of an ink stroke, and works out where group
// members sit on the sheet. read_ink_shape runs its checks from cheap to costly: element
// structure, placement, path, pen, and last the points, and the first mismatch gives none, so no
// half-read shape gets out. The group side takes two calls: read_group_transform validates the
// child space once, then map_child_transform uses it for each member, dividing by extents it
// doesn't check again. The functions share no state and report a mismatch only through an empty
// result.
constexpr std::size_t kMaxInkPoints = 20'000;
constexpr std::int64_t kMaxPenPixels = 40;
constexpr std::int64_t kThickPenPixels = 8;  // thicker pens are saved half transparent
constexpr std::int64_t kThickPenAlpha = 45'000;
constexpr std::int64_t kOpaqueAlpha = 100'000;

// A null pointer counts as not bare, so callers can pass a lookup result straight in and a missing
// element is refused along with one that carries content.
bool is_bare(const XmlElement* e) { return e && e->attributes.empty() && e->children.empty(); }

// The value as written when present, or none.
bool attr_equals(const XmlElement& e, std::string_view name, std::string_view value) {
  const auto v = e.attr(name);
  return v && *v == value;
}
bool attr_absent_or_equals(const XmlElement& e, std::string_view name, std::string_view value) {
  const auto v = e.attr(name);
  return !v || *v == value;
}

// A rotation (rot present and not 0) or a flip.
bool rotated_or_flipped(const XmlElement& xfrm) {
  // An attribute that is present but yields no integer also compares unequal to 0, so it counts as
  // rotated and the transform is refused.
  if (xfrm.attr("rot") && xfrm.attr_int("rot") != 0) return true;
  return xfrm.attr_bool_or("flipH", false) || xfrm.attr_bool_or("flipV", false);
}

// Compares in pixels because the anchor holds a 32-bit float while the extent is a whole number of
// EMU. The slack is 0.001 pixel until the relative term, two float rounding steps, overtakes it at
// a size of about 4194 pixels; at 100 pixels that term is only about 0.000024, so the floor
// applies.
bool size_matches(double emu, float pixels) {
  const double size = static_cast<double>(pixels);
  const double tolerance = std::max(0.001, 2.0 * std::ldexp(1.0, -23) * size);
  return std::fabs(emu / kEmuPerPixel - size) <= tolerance;
}

// The finite test and the upper bound keep NaN and infinity out of size_matches, where an infinite
// size would make the tolerance infinite too.
bool usable_anchor_size(float v) { return std::isfinite(v) && v > 0.0f && v <= kMaxSheetUnits; }

// Shortest decimal form that reads back as the same 32-bit float, never in exponent form.
void push_float(std::string& out, float v) {
  // The longest fixed form of a finite 32-bit float, a tiny fraction with its leading zeros, fits
  // in 64 characters. to_chars ignores the locale, so the decimal mark is a point and can't be
  // confused with the comma between x and y. It writes no terminator, hence the append up to
  // r.ptr.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.append(buf, r.ptr);
}

struct Pen {
  std::int64_t width = 0;  // pixels
  model::Color color;
};

// Steps on the outline: flat cap, single compound line, a miter join and one
// solid colour whose opacity follows the pen width.
std::optional<Pen> read_pen(const XmlElement& sp_pr) {
  // Attributes and children outside the lists are refused rather than ignored, because a Pen has
  // room for a width and a colour only and anything else on the outline would be lost.
  const XmlElement* ln = sp_pr.only_child("ln");
  if (!ln || !ln->attrs_within({"w", "cap", "cmpd", "algn"}) || !attr_equals(*ln, "cap", "flat") ||
      !attr_absent_or_equals(*ln, "cmpd", "sng") || !attr_absent_or_equals(*ln, "algn", "ctr") ||
      !ln->children_within({"solidFill", "miter"})) {
    return std::nullopt;
  }
  const auto w = ln->attr_int("w");
  // The width must be a whole number of pixels at 9525 EMU each, from 1 to 40. For example 19050
  // gives 2, while 20000 leaves a remainder and is refused. The upper bound also lets
  // read_ink_shape store the width in one byte.
  if (!w || *w % 9525 != 0 || *w / 9525 < 1 || *w / 9525 > kMaxPenPixels) return std::nullopt;
  Pen pen;
  pen.width = *w / 9525;
  if (!is_bare(ln->only_child("miter"))) return std::nullopt;
  const XmlElement* fill = ln->only_child("solidFill");
  if (!fill || fill->children.size() != 1) return std::nullopt;
  const XmlElement* srgb = fill->only_child("srgbClr");
  if (!srgb || !srgb->attrs_within({"val"}) || !srgb->children_within({"alpha"})) return std::nullopt;
  // Opacity is checked here but not returned, since the width determines it: 8 pixels must be
  // opaque, 9 pixels must have alpha 45000.
  const std::int64_t expected_alpha = pen.width > kThickPenPixels ? kThickPenAlpha : kOpaqueAlpha;
  // No alpha child means fully opaque, which only a pen of at most 8 pixels may be.
  if (srgb->children.empty()) {
    if (expected_alpha != kOpaqueAlpha) return std::nullopt;
  } else {
    const XmlElement* alpha = srgb->only_child("alpha");
    if (!alpha || !alpha->attrs_within({"val"}) || !alpha->children.empty() ||
        alpha->attr_int("val") != expected_alpha) {
      return std::nullopt;
    }
  }
  const auto val = srgb->attr("val");
  const auto color = val ? model::parse_hex_color(*val) : std::nullopt;
  if (!color) return std::nullopt;
  pen.color = *color;
  return pen;
}

// The transform must be the identity placement: off 0,0 and an extent equal
// to the anchor's size.
bool placement_matches(const XmlElement& sp_pr, const model::Anchor& anchor) {
  const XmlElement* xfrm = sp_pr.only_child("xfrm");
  if (!xfrm || !xfrm->attributes.empty() || !xfrm->children_within({"off", "ext"})) return false;
  const XmlElement* off = xfrm->only_child("off");
  const XmlElement* ext = xfrm->only_child("ext");
  if (!off || !ext) return false;
  // A missing coordinate is an empty optional and so differs from 0: off must state both values.
  if (off->attr_int("x") != 0 || off->attr_int("y") != 0) return false;
  const auto cx = ext->attr_int("cx");
  const auto cy = ext->attr_int("cy");
  if (!cx || !cy || *cx < 1 || *cy < 1) return false;
  if (!usable_anchor_size(anchor.width) || !usable_anchor_size(anchor.height)) return false;
  return size_matches(static_cast<double>(*cx), anchor.width) && size_matches(static_cast<double>(*cy), anchor.height);
}

// The single path of the custom geometry, with its guide lists empty.
const XmlElement* single_path(const XmlElement& sp_pr) {
  const XmlElement* geometry = sp_pr.only_child("custGeom");
  if (!geometry || !geometry->attributes.empty() ||
      !geometry->children_within({"avLst", "gdLst", "ahLst", "cxnLst", "rect", "pathLst"})) {
    return nullptr;
  }
  // rect is the one child besides pathLst that may carry attributes, so it gets its own test and
  // is counted; the other lists must be bare.
  std::size_t rects = 0;
  for (const XmlElement& c : geometry->children) {
    if (c.name == "rect") {
      ++rects;
      if (!c.children.empty() || !c.attrs_within({"l", "t", "r", "b"})) return nullptr;
    } else if (c.name != "pathLst" && !is_bare(&c)) {
      return nullptr;
    }
  }
  if (rects > 1) return nullptr;
  const XmlElement* list = geometry->only_child("pathLst");
  if (!list || list->children.size() != 1) return nullptr;
  const XmlElement* path = list->only_child("path");
  if (!path) return nullptr;
  // path_points divides by w and h and dereferences them unchecked, so this test for present,
  // positive values has to come first.
  const auto w = path->attr_int("w");
  const auto h = path->attr_int("h");
  if (!w || !h || *w < 1 || *h < 1 || !attr_equals(*path, "fill", "none") ||
      !path->attrs_within({"w", "h", "fill", "stroke", "extrusionOk"})) {
    return nullptr;
  }
  // stroke may be left out or true, extrusionOk may be left out or false. A value that can't be
  // read as a boolean matches neither and is refused.
  if (path->attr("stroke") && path->attr_bool("stroke") != true) return nullptr;
  if (path->attr("extrusionOk") && path->attr_bool("extrusionOk") != false) return nullptr;
  // Two steps are the least a stroke can have: the opening moveTo and one lnTo.
  if (path->children.size() < 2 || path->children.size() > kMaxInkPoints) return nullptr;
  return path;
}

// "x,y;x,y..." in pixels of the anchor, or none when a step is not a plain point.
std::optional<std::string> path_points(const XmlElement& path, const model::Anchor& anchor) {
  const double w = static_cast<double>(*path.attr_int("w"));
  const double h = static_cast<double>(*path.attr_int("h"));
  std::string text;
  bool first = true;
  for (const XmlElement& step : path.children) {
    // Only the first step may be a moveTo, so a second one, which would start another stroke,
    // refuses the whole path, as do curves and close steps.
    if (step.name != (first ? "moveTo" : "lnTo") || !step.attributes.empty() || step.children.size() != 1) {
      return std::nullopt;
    }
    const XmlElement* pt = step.only_child("pt");
    if (!pt || !pt->attrs_within({"x", "y"}) || !pt->children.empty()) return std::nullopt;
    const auto x = pt->attr_int("x");
    const auto y = pt->attr_int("y");
    if (!x || !y) return std::nullopt;
    const double px = static_cast<double>(*x) * static_cast<double>(anchor.width) / w;
    const double py = static_cast<double>(*y) * static_cast<double>(anchor.height) / h;
    // Points may lie outside the path's box or be negative, up to the sheet limit on either side.
    // Testing the doubles before narrowing keeps the conversion to float within range.
    if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > kMaxSheetUnits ||
        std::fabs(py) > kMaxSheetUnits) {
      return std::nullopt;
    }
    if (!first) text.push_back(';');
    push_float(text, static_cast<float>(px));
    text.push_back(',');
    push_float(text, static_cast<float>(py));
    first = false;
  }
  return text;
}

}  // namespace

std::optional<model::Shape> read_ink_shape(const XmlElement& element, const model::Anchor& anchor) {
  if (element.name != "sp" || !element.children_within({"nvSpPr", "spPr"}) ||
      !element.attrs_within({"macro", "textlink"})) {
    return std::nullopt;
  }
  // macro and textlink may be present only when empty; a value would tie the shape to something an
  // ink shape here doesn't carry.
  for (const XmlAttribute& a : element.attributes) {
    if (!a.value.empty()) return std::nullopt;
  }
  if (const XmlElement* c = element.child_path({"nvSpPr", "cNvSpPr"}); c && c->attr_bool_or("txBox", false)) {
    return std::nullopt;
  }
  const XmlElement* sp_pr = element.only_child("spPr");
  if (!sp_pr || !sp_pr->attributes.empty() || !sp_pr->children_within({"xfrm", "custGeom", "noFill", "ln"})) {
    return std::nullopt;
  }
  if (!is_bare(sp_pr->only_child("noFill")) || !placement_matches(*sp_pr, anchor)) return std::nullopt;
  const XmlElement* path = single_path(*sp_pr);
  if (!path) return std::nullopt;
  const auto pen = read_pen(*sp_pr);
  if (!pen) return std::nullopt;
  auto points = path_points(*path, anchor);
  if (!points) return std::nullopt;

  model::Shape shape;
  shape.kind = model::ShapeKind::Ink;
  shape.text = std::move(*points);
  shape.anchor = anchor;
  // An ink shape keeps its pen width in the red channel of the fill, so this is not a visible
  // colour: a 3 pixel pen gives rgb(3, 0, 0). The stroke's real colour goes in line.
  shape.fill = model::Color::rgb(static_cast<std::uint8_t>(pen->width), 0, 0);
  shape.line = pen->color;
  return shape;
}

// The group's ext must be present and positive, but it isn't kept: the scale comes from the
// anchor's size over chExt, so the sheet size follows the anchor.
std::optional<GroupTransform> read_group_transform(const XmlElement& group, const model::Anchor& anchor) {
  const XmlElement* xfrm = group.child_path({"grpSpPr", "xfrm"});
  if (!xfrm || rotated_or_flipped(*xfrm)) return std::nullopt;
  const XmlElement* ch_off = xfrm->child("chOff");
  const XmlElement* ch_ext = xfrm->child("chExt");
  const XmlElement* ext = xfrm->child("ext");
  if (!ch_off || !ch_ext || !ext) return std::nullopt;
  const auto x = ch_off->attr_int("x");
  const auto y = ch_off->attr_int("y");
  const auto cx = ch_ext->attr_int("cx");
  const auto cy = ch_ext->attr_int("cy");
  const auto ext_cx = ext->attr_int("cx");
  const auto ext_cy = ext->attr_int("cy");
  if (!x || !y || !cx || !cy || !ext_cx || !ext_cy) return std::nullopt;
  if (*cx <= 0 || *cy <= 0 || *ext_cx <= 0 || *ext_cy <= 0) return std::nullopt;
  // Written as a negated comparison so that NaN is refused too.
  if (!(anchor.width > 0.0f) || !(anchor.height > 0.0f)) return std::nullopt;
  return GroupTransform{static_cast<double>(*x), static_cast<double>(*y), static_cast<double>(*cx),
                        static_cast<double>(*cy), anchor};
}

std::optional<model::Anchor> map_child_transform(const GroupTransform& transform, const XmlElement& member) {
  const XmlElement* xfrm = member.child_path({"spPr", "xfrm"});
  if (!xfrm || rotated_or_flipped(*xfrm)) return std::nullopt;
  const XmlElement* off = xfrm->child("off");
  const XmlElement* ext = xfrm->child("ext");
  if (!off || !ext) return std::nullopt;
  const auto x = off->attr_int("x");
  const auto y = off->attr_int("y");
  const auto cx = ext->attr_int("cx");
  const auto cy = ext->attr_int("cy");
  // Zero extents are allowed, unlike for the group, because a straight horizontal or vertical
  // connector has no height or width.
  if (!x || !y || !cx || !cy || *cx < 0 || *cy < 0) return std::nullopt;
  const model::Anchor& group = transform.anchor;
  // Each axis has its own scale. With a group 100 wide, chExt 2000 and chOff 1000, the scale is
  // 0.05, so a member at x 1400 with cx 500 lands 20 to the right of the group's dx and is 25
  // wide.
  const double sx = static_cast<double>(group.width) / transform.ch_ext_cx;
  const double sy = static_cast<double>(group.height) / transform.ch_ext_cy;
  const double dx = static_cast<double>(group.dx) + (static_cast<double>(*x) - transform.ch_off_x) * sx;
  const double dy = static_cast<double>(group.dy) + (static_cast<double>(*y) - transform.ch_off_y) * sy;
  const double width = static_cast<double>(*cx) * sx;
  const double height = static_cast<double>(*cy) * sy;
  // Has to precede the clamps, which would turn an infinity into a plausible sheet limit and let
  // NaN through.
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(width) || !std::isfinite(height)) {
    return std::nullopt;
  }
  model::Anchor mapped;
  // The offsets were added to the group's own dx and dy, so they hold only relative to the group's
  // cell, which the member must share.
  mapped.cell = group.cell;
  mapped.mode = group.mode;
  mapped.dx = static_cast<float>(std::clamp(dx, -kMaxSheetUnits, kMaxSheetUnits));
  mapped.dy = static_cast<float>(std::clamp(dy, -kMaxSheetUnits, kMaxSheetUnits));
  mapped.width = static_cast<float>(std::clamp(width, 0.0, kMaxSheetUnits));
  mapped.height = static_cast<float>(std::clamp(height, 0.0, kMaxSheetUnits));
  return mapped;
}

}  // namespace tabloom::package::drawing
