// Touch on the sheet view: a finger dragged pans the sheet by the same
// rules as the middle button (mirrored on a right-to-left sheet, clamped
// like the wheel), two fingers pinch, the view following their spread
// live, and zoom once they are lifted, and a finger lifted where it went
// down is a click. Elsewhere a finger is the pointer: the events it stands
// for go back to the caller, which routes them as the pointer's.
#include <algorithm>
#include <cmath>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_scroll.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/sheet/internal/sheet_frame.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/window_state.h"

namespace tabloom::gui::grid {

namespace {

// Points a finger goes before a touch pans instead of tapping.
constexpr float kTapSlop = 6.0f;
// A pinch's spread growing by this factor is one step of the zoom ladder.
constexpr float kPinchStepFactor = 1.25f;

float spread_of(const TouchGesture& t) {
  if (t.fingers.size() < 2) return 0.0f;
  const view::PointF a = t.fingers.begin()->second;
  const view::PointF b = std::next(t.fingers.begin())->second;
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The zoom shown while pinching: the level the pinch began at scaled by
// how far the fingers spread since, within the ladder's ends.
std::uint16_t pinch_preview(std::uint16_t base, float start_spread, float spread) {
  if (!(start_spread > 0.0f) || !(spread > 0.0f)) return base;
  const double level = std::round(static_cast<double>(base) * spread / start_spread);
  return static_cast<std::uint16_t>(std::clamp(std::isfinite(level) ? level : base, 10.0, 400.0));
}

void pan_by(const GridParts& parts, float dx, float dy) {
  const std::optional<GridViewport> v = current_viewport(parts.view());
  if (!v) return;
  if (v->right_to_left) dx = -dx;
  std::pair<double, double>& scroll = kept_sheet_scroll_mut(parts.engine, parts.sheet_view);
  scroll = clamp_scroll({scroll.first - dx / v->zoom, scroll.second - dy / v->zoom}, *v);
  parts.window.repaint = true;
}

}  // namespace

bool touch_input(const GridParts& parts, const InputEvent& e, std::vector<InputEvent>& as_pointer) {
  if (e.kind != InputEvent::Kind::Touch) return false;
  GridState& g = parts.grid;
  const view::PointF p{e.x, e.y};
  switch (e.touch) {
    case InputEvent::TouchPhase::Down: {
      if (!g.touch) {
        g.touch = TouchGesture{};
        g.touch->start = p;
        // Off the sheet view (or while a text box is edited) the finger is the pointer.
        if (!parts.sheet_view.grid_area || !parts.sheet_view.grid_area->contains(e.x, e.y) ||
            parts.editing.text_box_edit) {
          g.touch->as_pointer = e.finger;
          as_pointer.push_back(InputEvent::moved(e.x, e.y));
          as_pointer.push_back(InputEvent::button_event(e.x, e.y, PointerButton::Primary, true, {}));
          return true;
        }
      }
      if (g.touch->as_pointer) return true;  // a second finger there does nothing
      g.touch->fingers[e.finger] = p;
      if (g.touch->fingers.size() >= 2) {
        TouchGesture& t = *g.touch;
        t.pinched = true;
        t.spread = spread_of(t);
        if (t.fingers.size() == 2 && !t.preview) {
          // The live zoom starts from what the view shows (an animation's level).
          const engine::Document* doc = parts.engine.active_document();
          if (doc != nullptr && doc->workbook->active() != nullptr) {
            const bool animating =
                g.zoom.target && g.zoom.document == doc->id && g.zoom.sheet == doc->workbook->active_sheet;
            t.pinch_base = animating ? g.zoom.shown : doc->workbook->active()->zoom;
            t.pinch_start_spread = t.spread;
            t.document = doc->id;
            t.sheet = doc->workbook->active_sheet;
          }
        }
      }
      return true;
    }
    case InputEvent::TouchPhase::Move: {
      if (!g.touch) return false;
      TouchGesture& t = *g.touch;
      if (t.as_pointer) {
        if (*t.as_pointer == e.finger) as_pointer.push_back(InputEvent::moved(e.x, e.y));
        return true;
      }
      const auto it = t.fingers.find(e.finger);
      if (it == t.fingers.end()) return true;
      const view::PointF last = it->second;
      it->second = p;
      if (t.fingers.size() >= 2) {
        const float spread = spread_of(t);
        if (t.spread > 0.0f && spread > 0.0f)
          t.zoom_steps += std::log(spread / t.spread) / std::log(kPinchStepFactor);
        t.spread = spread;
        if (t.pinch_start_spread > 0.0f) {
          t.preview = pinch_preview(t.pinch_base, t.pinch_start_spread, spread);
          parts.window.repaint = true;
        }
        return true;
      }
      if (t.pinched) return true;  // what is left of a pinch does not pan
      if (!t.panning && std::hypot(p.x - t.start.x, p.y - t.start.y) < kTapSlop) return true;
      // The first pan step covers the way from where the finger went down.
      const view::PointF from = t.panning ? last : t.start;
      t.panning = true;
      pan_by(parts, p.x - from.x, p.y - from.y);
      return true;
    }
    case InputEvent::TouchPhase::Up: {
      if (!g.touch) return false;
      if (g.touch->as_pointer) {
        if (*g.touch->as_pointer != e.finger) return true;
        g.touch.reset();
        as_pointer.push_back(InputEvent::button_event(e.x, e.y, PointerButton::Primary, false, {}));
        return true;
      }
      g.touch->fingers.erase(e.finger);
      if (g.touch->fingers.size() == 1) g.touch->spread = 0.0f;
      if (!g.touch->fingers.empty()) return true;
      const TouchGesture done = *g.touch;
      g.touch.reset();
      if (done.pinched) {
        // The sheet's zoom changes once, by the ladder steps the pinch
        // gathered; the view glides there from the level it showed live.
        if (std::isfinite(done.zoom_steps) && done.zoom_steps != 0.0f)
          zoom_view_by_steps(parts, done.zoom_steps);
        const engine::Document* doc = parts.engine.active_document();
        if (done.preview && doc != nullptr && done.document == doc->id &&
            done.sheet == doc->workbook->active_sheet && doc->workbook->active() != nullptr) {
          ZoomGesture& z = g.zoom;
          if (!z.target && *done.preview != doc->workbook->active()->zoom) {
            // No ladder step taken: back to the sheet's own level, nothing sent.
            z.document = doc->id;
            z.sheet = doc->workbook->active_sheet;
            z.target = doc->workbook->active()->zoom;
          }
          if (z.target) z.shown = *done.preview;
          parts.window.repaint = true;
        }
      } else if (!done.panning) {
        as_pointer.push_back(InputEvent::moved(done.start.x, done.start.y));
        as_pointer.push_back(
            InputEvent::button_event(done.start.x, done.start.y, PointerButton::Primary, true, {}));
        as_pointer.push_back(
            InputEvent::button_event(done.start.x, done.start.y, PointerButton::Primary, false, {}));
      }
      return true;
    }
  }
  return false;
}

}  // namespace tabloom::gui::grid
