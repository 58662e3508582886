// The colours drawn on the sheet and on its paper that are the same in the
// light and the dark interface, as the sheet itself stays white: marks
// whose colours are fixed so the sheet looks as it prints, and the neutral
// greys of the grid's own marks over white cells. Everything around the
// sheet reads the palette's roles instead (palette.h); a surface of the
// window never holds a colour of its own.
#pragma once

#include "view/types.h"

namespace tabloom::gui::sheet_colours {

inline constexpr view::Rgba kTransparent{0, 0, 0, 0};  // no fill, no line

// Gesture previews over the cells.
inline constexpr view::Rgba kFillTarget{90, 90, 90, 255};     // a fill drag's dashed target
inline constexpr view::Rgba kMoveTarget{110, 110, 110, 255};  // where a cells move lands
inline constexpr view::Rgba kResizeLine{120, 120, 120, 255};  // the dashed line of a row or column resize
inline constexpr view::Rgba kHandleRing = view::kWhite;        // round the fill handle

// Auditing marks.
inline constexpr view::Rgba kInvalidCircle{216, 36, 36, 255};  // round a value its validation refuses
inline constexpr view::Rgba kTraceArrow{31, 95, 201, 255};
inline constexpr view::Rgba kErrorTrace{215, 47, 47, 255};

// Page Break Preview.
inline constexpr view::Rgba kPageBreak{46, 111, 216, 255};  // the pages' dashed outlines and the printed area's border
inline constexpr view::Rgba kOutsidePrintArea{0, 0, 0, 70};
inline constexpr view::Rgba kPageNumber{0, 0, 0, 45};  // "Page n" over each page

// Floating objects.
inline constexpr view::Rgba kObjectShadow{0, 0, 0, 18};            // under charts and slicers
inline constexpr view::Rgba kObjectFrame{120, 120, 120, 255};      // a selected object's frame
inline constexpr view::Rgba kObjectHandleRing{100, 100, 100, 255};  // its handles' rings (filled white)
inline constexpr view::Rgba kDragOutline{60, 60, 60, 255};         // dashes over a white line where a drag puts it
inline constexpr view::Rgba kChartSourceRange{46, 111, 216, 255};  // the ranges a selected chart reads
inline constexpr view::Rgba kInkPreview{31, 95, 201, 255};         // a pen stroke being drawn
inline constexpr view::Rgba kSparkline{43, 124, 211, 255};         // a sparkline that names no colour
inline constexpr view::Rgba kShapeLine{96, 96, 96, 255};           // a shape's line that names no colour
inline constexpr view::Rgba kMissingPicture{230, 230, 230, 255};   // a picture that cannot be shown
inline constexpr view::Rgba kMissingPictureCross{160, 160, 160, 255};
inline constexpr view::Rgba kPictureIcon{130, 130, 130, 255};  // a picture shape without its picture

// The Page Layout view's paper.
inline constexpr view::Rgba kSectionIdle{160, 160, 160, 255};     // the header editor's other sections
inline constexpr view::Rgba kSectionPointed{185, 185, 185, 255};  // a band's sections under the pointer
inline constexpr view::Rgba kBandInvite{120, 120, 120, 255};      // "Add header", "Add footer"
inline constexpr view::Rgba kBlankPageHint{150, 150, 150, 255};   // "Click to add data"
inline constexpr view::Rgba kBlankPageWash{255, 255, 255, 191};   // over a page past the data

}  // namespace tabloom::gui::sheet_colours
