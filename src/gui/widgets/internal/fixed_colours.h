// The colours that are the same in the light and the dark interface, in
// one place: the sheet's and its paper's (the sheet stays white, so its
// marks are fixed and it looks as it prints), the pictures of the document
// shown in previews, and the few marks of the chrome whose colours are
// their own meaning (a comment card is paper, a warning badge gold).
// Everything else reads the palette's roles (palette.h); drawing code
// holds no colour of its own.
#pragma once

#include "view/types.h"

namespace tabloom::gui::fixed_colours {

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
inline constexpr view::Rgba kOtherSheetTrace{0, 0, 0, 255};  // the dashed arrow and frame of another sheet's icon
inline constexpr view::Rgba kOtherSheetPage = view::kWhite;  // that icon's page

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
inline constexpr view::Rgba kGalaxySparkle{216, 236, 255, 255};  // along a galaxy ink stroke

// The Page Layout view's paper.
inline constexpr view::Rgba kSectionIdle{160, 160, 160, 255};     // the header editor's other sections
inline constexpr view::Rgba kSectionPointed{185, 185, 185, 255};  // a band's sections under the pointer
inline constexpr view::Rgba kBandInvite{120, 120, 120, 255};      // "Add header", "Add footer"
inline constexpr view::Rgba kBlankPageHint{150, 150, 150, 255};   // "Click to add data"
inline constexpr view::Rgba kBlankPageWash{255, 255, 255, 191};   // over a page past the data

// Pictures of the document: previews and samples draw the sheet's white
// paper with its gridlines, as it prints.
inline constexpr view::Rgba kPrintedGridline{210, 210, 210, 255};  // the print preview's, as printing draws them
inline constexpr view::Rgba kPictureLoading{220, 220, 220, 255};   // a picture whose pixels are not on screen yet
inline constexpr view::Rgba kUnknownSeries{160, 160, 160, 255};    // a chart series whose colour is not known yet
inline constexpr view::Rgba kDefaultInk{0x1F, 0x5F, 0xC9, 255};     // a pen whose colour does not read
inline constexpr view::Rgba kPenSparkle{255, 255, 255, 220};        // the galaxy pen's sparks on its button

// The comment card is paper on the light and the dark pane alike: dark
// text on white, its field and buttons light.
inline constexpr view::Rgba kCardFill = view::kWhite;
inline constexpr view::Rgba kCardResolvedFill{240, 240, 240, 255};
inline constexpr view::Rgba kCardBorder{215, 215, 215, 255};
inline constexpr view::Rgba kCardText{36, 36, 36, 255};
inline constexpr view::Rgba kCardAuthor{90, 90, 90, 255};
inline constexpr view::Rgba kCardReply{60, 60, 60, 255};
inline constexpr view::Rgba kCardResolvedText{16, 124, 65, 255};
inline constexpr view::Rgba kCardLink{5, 99, 193, 255};
inline constexpr view::Rgba kCardLinkHover{3, 64, 125, 255};
inline constexpr view::Rgba kCardField = view::kWhite;
inline constexpr view::Rgba kCardFieldBorder{190, 190, 190, 255};
inline constexpr view::Rgba kCardButton{235, 235, 235, 255};
inline constexpr view::Rgba kCardButtonHovered{222, 222, 222, 255};
inline constexpr view::Rgba kCardButtonPressed{205, 205, 205, 255};
inline constexpr view::Rgba kCardTextDisabled{120, 120, 120, 255};

// The File view's column on the light interface's green: white labels,
// the chosen entry a shade darker; on the dark one's a light wash.
inline constexpr view::Rgba kNavOnAccent = view::kWhite;
inline constexpr view::Rgba kNavChosenOnAccent{0, 0, 0, 46};
inline constexpr view::Rgba kNavChosenOnDark{255, 255, 255, 30};

// A colour swatch's edge, and its ring under the pointer or the keys (orange,
// never a colour of the set it stands in).
inline constexpr view::Rgba kSwatchEdge{200, 200, 200, 255};
inline constexpr view::Rgba kSwatchPointed{0xE8, 0x7D, 0x2B, 255};

// The message box's gold badge with its white "!".
inline constexpr view::Rgba kAlertBadge{242, 195, 46, 255};
inline constexpr view::Rgba kAlertBadgeMark = view::kWhite;

}  // namespace tabloom::gui::fixed_colours
