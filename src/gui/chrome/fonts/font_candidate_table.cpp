// The candidate files as data, one line per candidate or group:
//   "W:file"            the Windows fonts folder and the file
//   "M:file" "MS:file"  /System/Library/Fonts (and its Supplemental folder)
//   "H:file"            the home folder's Library/Fonts
//   "/path"             the path itself
//   "F5:a|b|c"          each folder of the list F5, every pattern in turn
// and "#n" at the end for face n of a collection.
#include "gui/chrome/fonts/internal/font_candidate_table.h"

namespace tabloom::gui {

namespace {

// Files of all platforms share one list, in order of preference, and rows for other systems simply
// name files that are not there. The full paths at the end cover package folders such as
// google-noto, which no F5 pattern reaches.
constexpr std::string_view kUi[] = {
    "M:SFNS.ttf",
    "M:HelveticaNeue.ttc",
    "W:segoeui.ttf",
    "F5:cantarell/Cantarell-Regular.otf|noto/NotoSans-Regular.ttf|dejavu/DejaVuSans.ttf|liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/abattis-cantarell-fonts/Cantarell-Regular.otf",
    "/usr/share/fonts/google-noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
    "/usr/share/fonts/liberation-sans-fonts/LiberationSans-Regular.ttf",
};
// Face 1 of the same collection that kUi names without a number. Cantarell has no row here, so on
// a system with only that font the bold text comes from another family.
constexpr std::string_view kUiBold[] = {
    "M:HelveticaNeue.ttc#1",
    "W:segoeuib.ttf",
    "F5:noto/NotoSans-Bold.ttf|dejavu/DejaVuSans-Bold.ttf|liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/google-noto/NotoSans-Bold.ttf",
    "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/liberation-sans-fonts/LiberationSans-Bold.ttf",
};
// Debian and its derivatives keep the Liberation faces in "liberation2",
// others in "liberation": both are tried before DejaVu.
#define YXO_CELL_FAMILY(carlito, win_calibri, mac_calibri, mac_arial, win_arial, liberation, dejavu) \
  "/Library/Fonts/" mac_calibri, "H:" mac_calibri, "W:" win_calibri,                                \
      "F5:crosextra/" carlito "|carlito/" carlito, "H:" carlito, "MS:" mac_arial, "W:" win_arial,    \
      "F5:liberation/" liberation "|liberation2/" liberation "|dejavu/" dejavu
// The macro expands to eight rows by joining adjacent string literals, so its arguments must be
// literals too. The fourth row here becomes
// "F5:crosextra/Carlito-Regular.ttf|carlito/Carlito-Regular.ttf". Calibri comes first, then
// Carlito, which has the same character widths and so keeps column contents fitting, then Arial,
// Liberation Sans and DejaVu Sans.
constexpr std::string_view kCell[] = {YXO_CELL_FAMILY("Carlito-Regular.ttf", "calibri.ttf", "Calibri.ttf", "Arial.ttf",
                                                      "arial.ttf", "LiberationSans-Regular.ttf", "DejaVuSans.ttf")};
// All seven arguments are plain strings, so the compiler does not notice two in the wrong order:
// Carlito, Windows and Mac Calibri, Mac and Windows Arial, Liberation, DejaVu.
constexpr std::string_view kCellBold[] = {
    YXO_CELL_FAMILY("Carlito-Bold.ttf", "calibrib.ttf", "Calibri Bold.ttf", "Arial Bold.ttf", "arialbd.ttf",
                    "LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf")};
// DejaVu names its slanted faces Oblique, not Italic, so the last argument differs from the
// pattern of the others.
constexpr std::string_view kCellItalic[] = {
    YXO_CELL_FAMILY("Carlito-Italic.ttf", "calibrii.ttf", "Calibri Italic.ttf", "Arial Italic.ttf", "ariali.ttf",
                    "LiberationSans-Italic.ttf", "DejaVuSans-Oblique.ttf")};
constexpr std::string_view kCellBoldItalic[] = {
    YXO_CELL_FAMILY("Carlito-BoldItalic.ttf", "calibriz.ttf", "Calibri Bold Italic.ttf", "Arial Bold Italic.ttf",
                    "arialbi.ttf", "LiberationSans-BoldItalic.ttf", "DejaVuSans-BoldOblique.ttf")};
#undef YXO_CELL_FAMILY
// The patterns name both Liberation folders here as well, since this list does not go through the
// macro.
constexpr std::string_view kSerif[] = {
    "MS:Times New Roman.ttf",
    "W:times.ttf",
    "F5:liberation/LiberationSerif-Regular.ttf|liberation2/LiberationSerif-Regular.ttf|dejavu/DejaVuSerif.ttf",
};
constexpr std::string_view kMono[] = {
    "M:SFNSMono.ttf",
    "M:Menlo.ttc",
    "W:consola.ttf",
    "F5:dejavu/DejaVuSansMono.ttf",
};

// Japanese and Chinese have separate lists because many Han characters share a code point but are
// drawn differently. In the Noto collection the face number makes that choice: #0 here, #1 for
// Korean and #2 for Simplified Chinese, matching the jp, kr and sc files named beside them. A
// wrong number still loads, but shows the other region's forms.
constexpr std::string_view kHanJa[] = {
    "W:YuGothR.ttc",
    "W:msgothic.ttc",
    "M:\u30D2\u30E9\u30AE\u30CE\u89D2\u30B4\u30B7\u30C3\u30AF W3.ttc",
    "C11:NotoSansCJKjp-Regular.otf|NotoSansCJK-Regular.ttc#0",
};
// The WenQuanYi font is listed under three relative paths, because its folder name differs between
// systems.
constexpr std::string_view kHanZh[] = {
    "W:msyh.ttc",
    "W:simsun.ttc",
    "W:simhei.ttf",
    "M:Hiragino Sans GB.ttc",
    "M:PingFang.ttc",
    "C11:NotoSansCJKsc-Regular.otf|NotoSansCJK-Regular.ttc#2",
    "C11:wqy/wqy-microhei.ttc|wenquanyi/wqy-microhei.ttc|wqy-microhei.ttc",
};
constexpr std::string_view kHangul[] = {
    "W:malgun.ttf",
    "M:AppleSDGothicNeo.ttc",
    "C11:NotoSansCJKkr-Regular.otf|NotoSansCJK-Regular.ttc#1",
};
constexpr std::string_view kThai[] = {
    "W:LeelawUI.ttf", "W:tahoma.ttf", "W:micross.ttf", "MS:Thonburi.ttc", "M:SukhumvitSet.ttc",
    "T5:NotoSansThai-Regular.ttf|tlwg/Garuda.ttf|garuda/Garuda.ttf",
};
// Some files appear under two spellings, such as Lucida Grande with and without the space; each
// needs its own row, as a row names one exact file.
constexpr std::string_view kHebrew[] = {
    "W:david.ttf",       "W:frank.ttf",        "W:tahoma.ttf",  "M:ArialHB.ttc",       "M:SFHebrew.ttf",
    "MS:Arial Hebrew.ttf", "MS:David.ttf",     "M:LucidaGrande.ttc", "M:Lucida Grande.ttc",
    "T5:NotoSansHebrew-Regular.ttf|dejavu/DejaVuSans.ttf|freefont/FreeSans.ttf",
};
// Each Mac file is listed for both the Supplemental folder and its parent, as it may be in either.
// The last row uses C11, the longest folder list, which includes general Noto folders besides the
// CJK ones.
constexpr std::string_view kArabic[] = {
    "W:NotoSansArabic-Regular.ttf", "W:NotoNaskhArabic-Regular.ttf", "W:arial.ttf", "W:trado.ttf",
    "MS:GeezaPro.ttc", "M:GeezaPro.ttc", "MS:Arial.ttf", "M:Arial.ttf",
    "MS:NotoSansArabic-Regular.ttf", "M:NotoSansArabic-Regular.ttf", "MS:NotoNaskhArabic-Regular.ttf",
    "M:NotoNaskhArabic-Regular.ttf",
    "C11:NotoSansArabic-Regular.ttf|NotoNaskhArabic-Regular.ttf",
};
constexpr std::string_view kSymbols[] = {"W:seguisym.ttf", "M:Apple Symbols.ttf", "D7:DejaVuSans.ttf"};
// A family of its own rather than another row of kSymbols, so it can be asked for by name in
// addition to the first symbol font and not just in its place.
constexpr std::string_view kSymbols2[] = {"S7:NotoSansSymbols2-Regular.ttf"};

// Ties each family name to its rows. An array left out here is not reachable through
// font_family_rows, and a changed name must also change wherever it is looked up.
constexpr FontFamilyRows kFamilies[] = {
    {"ui", kUi},
    {"ui-bold", kUiBold},
    {"cell", kCell},
    {"cell-bold", kCellBold},
    {"cell-italic", kCellItalic},
    {"cell-bold-italic", kCellBoldItalic},
    {"serif", kSerif},
    {"mono", kMono},
    {"sys-cjk-han-ja", kHanJa},
    {"sys-cjk-han-zh", kHanZh},
    {"sys-cjk-hangul", kHangul},
    {"sys-thai", kThai},
    {"sys-hebrew", kHebrew},
    {"sys-arabic", kArabic},
    {"sys-symbols", kSymbols},
    {"sys-symbols-2", kSymbols2},
};

// Folders are joined with patterns that carry a subfolder: "dejavu/DejaVuSans.ttf" under the first
// entry gives /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf. A row with four patterns, like the
// one in kUi, stands for 20 paths.
constexpr std::string_view kF5[] = {"/usr/share/fonts/truetype", "/usr/share/fonts", "/usr/local/share/fonts",
                                    "/usr/share/fonts/TTF", "/usr/share/fonts/chromeos"};
constexpr std::string_view kC11[] = {"/usr/share/fonts/opentype/noto", "/usr/share/fonts/google-noto-cjk",
                                     "/usr/share/fonts/noto-cjk", "/usr/share/fonts/truetype/noto",
                                     "/usr/share/fonts/noto", "/usr/share/fonts/truetype", "/usr/share/fonts/TTF",
                                     "/usr/share/fonts", "/usr/local/share/fonts", "/usr/local/share/fonts/noto-cjk",
                                     "/usr/share/fonts/chromeos/notocjk"};
constexpr std::string_view kT5[] = {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto",
                                    "/usr/share/fonts/truetype", "/usr/share/fonts", "/usr/share/fonts/chromeos/noto"};
// Unlike F5, these entries mostly name the DejaVu folder itself, so the pattern in kSymbols is the
// bare file name.
constexpr std::string_view kD7[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu-sans-fonts",
                                    "/usr/share/fonts/TTF", "/usr/share/fonts/dejavu",
                                    "/usr/share/fonts/truetype/ttf-dejavu", "/usr/local/share/fonts/dejavu",
                                    "/usr/local/share/fonts"};
constexpr std::string_view kS7[] = {"/usr/share/fonts/noto", "/usr/share/fonts/truetype/noto",
                                    "/usr/share/fonts/opentype/noto", "/usr/share/fonts/google-noto-sans-symbols-2-fonts",
                                    "/usr/share/fonts/google-noto", "/usr/local/share/fonts/noto",
                                    "/usr/share/fonts/chromeos/noto"};

// The name before the colon in a row must be one of these. The number in each name equals the
// count of its folders, so adding a folder puts the two out of step unless the rows are renamed as
// well.
constexpr FolderList kFolderLists[] = {{"F5", kF5}, {"C11", kC11}, {"T5", kT5}, {"D7", kD7}, {"S7", kS7}};

}  // namespace

// Both functions return views of constant arrays with static storage, so the spans stay valid for
// the whole run and need no lock.
std::span<const FontFamilyRows> font_family_rows() { return kFamilies; }
std::span<const FolderList> font_folder_lists() { return kFolderLists; }

}  // namespace tabloom::gui
