// Notes and threaded comments of a sheet: the comments part, the threaded
// comments part with the save's persons, and the legacy VML drawing with one
// note shape per comment (merged with a drawing kept from the opened file).
#include <algorithm>

#include "io/xlsx/preserve/internal/write_back.h"
#include "io/xlsx/write/internal/feature_xml.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {
namespace comments_writing {
namespace {

// Turns the comments of a sheet into package parts. write_comment_parts drives the work: it gives
// the threaded comments their ids first, because the comments part and the threaded part must name
// the same ids, then builds both parts and the VML drawing and links them to the sheet. The legacy
// part covers all comments, threaded ones included, with the replies folded into the text. Authors
// of threaded entries collect in the package's persons list, whose positions become person ids.
// VML shape ids come from blocks that depend on the comment counts of the earlier sheets.
constexpr std::string_view kCommentsContentType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
constexpr std::string_view kThreadedCommentsContentType = "application/vnd.ms-excel.threadedcomments+xml";
constexpr std::string_view kVmlContentType = "application/vnd.openxmlformats-officedocument.vmlDrawing";
constexpr std::string_view kThreadedCommentRelationship =
    "http://schemas.microsoft.com/office/2017/10/relationships/threadedComment";
constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Block b owns the shape ids from b * 1024 to b * 1024 + 1023. The functions that count blocks and
// the one that numbers shapes must share this size, or ids of different sheets could collide.
constexpr std::uint32_t kShapesPerBlock = 1024;

// Writes exactly that many digits, highest first, padded with zeros; bits above them are dropped.
// 255 in 4 digits gives 00FF. The count must lie between 1 and 16 for the shift to stay within 64
// bits.
void push_hex(std::string& out, std::uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// The `t` element of a run: OOXML escapes, then XML escapes with carriage
// returns as references; preserved space as the run-text rule says.
void push_run_text(std::string& out, std::string_view text) {
  const auto edge = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // XML readers may drop white space at the edges unless told to keep it. The empty test comes
  // first because front and back need at least one character.
  const bool preserve =
      !text.empty() && (edge(text.front()) || edge(text.back()) || text.find('\n') != std::string_view::npos);
  out += preserve ? "<t xml:space=\"preserve\">" : "<t>";
  feature_xml::push_text_keeping_cr(out, package::escape_ooxml_text(text));
  out += "</t>";
}

// The legacy text of a comment: its own text, then a line per reply.
std::string legacy_text(const model::Comment& comment) {
  // A comment "Check" with a reply "Done" by A becomes "Check", a line break, then "A: Done". Any
  // reply therefore brings a line break, which makes push_run_text ask for preserved space.
  std::string text = comment.text;
  for (const auto& [author, reply] : comment.replies) {
    text += '\n';
    text += author;
    text += ": ";
    text += reply;
  }
  return text;
}

// Finds the author by exact text or appends it. Entries are only added at the end here, so an
// index handed out earlier keeps its meaning, and one author gets the same person id across the
// sheets that share the list.
std::size_t person_index(std::vector<std::string>& persons, const std::string& author) {
  const auto found = std::find(persons.begin(), persons.end(), author);
  if (found != persons.end()) return static_cast<std::size_t>(found - persons.begin());
  persons.push_back(author);
  return persons.size() - 1;
}

// Index 0 is the comment itself and index i is reply i - 1, while dates and ids use the index
// unshifted. The caller must keep index below ids.size() and within the replies.
void push_threaded_entry(std::string& out, core::CellRef cell, const model::Comment& comment,
                         std::size_t index, const std::vector<std::string>& ids,
                         std::vector<std::string>& persons) {
  const std::string& author = index == 0 ? comment.author : comment.replies[index - 1].first;
  const std::string& text = index == 0 ? comment.text : comment.replies[index - 1].second;
  out += "<threadedComment";
  feature_xml::push_attr(out, "ref", cell.to_a1());
  // The dates list may be shorter than the thread; a missing or malformed date just leaves the
  // attribute out.
  if (index < comment.dates.size() && is_iso_datetime(comment.dates[index])) {
    feature_xml::push_attr(out, "dT", comment.dates[index]);
  }
  feature_xml::push_attr(out, "personId", person_id(person_index(persons, author)));
  feature_xml::push_attr(out, "id", ids[index]);
  // Replies all point to the first entry, not to the reply before them, and the resolved mark
  // belongs to the first entry alone.
  if (index > 0) {
    feature_xml::push_attr(out, "parentId", ids.front());
  } else if (comment.resolved) {
    out += " done=\"1\"";
  }
  out += "><text>";
  feature_xml::push_text_keeping_cr(out, text);
  out += "</text></threadedComment>";
}

}  // namespace
}  // namespace comments_writing

// Raises the counter before use, so the first id of a sheet ends in 1. Sheet index 2 with the
// counter going from 4 to 5 gives {00000002-0000-4000-8001-000000000005}. The sheet index in the
// first group keeps sheets apart, since assign_comment_thread_ids restarts the counter for each.
std::string comment_thread_id(std::size_t sheet_index, std::uint64_t& counter) {
  ++counter;
  std::string out = "{";
  comments_writing::push_hex(out, sheet_index, 8);
  out += "-0000-4000-8001-";
  comments_writing::push_hex(out, counter, 12);
  out += '}';
  return out;
}

CommentThreadIds assign_comment_thread_ids(const model::Sheet& sheet, std::size_t sheet_index) {
  CommentThreadIds ids;
  std::uint64_t counter = 0;
  for (const auto& [cell, comment] : sheet.comments) {
    // Plain notes get no entry, so an empty map means the sheet has no threads, and a present
    // entry holds at least the id of the comment itself. Other functions call front() on that
    // basis.
    if (!comment.threaded) continue;
    std::vector<std::string>& thread = ids[cell];
    thread.reserve(comment.replies.size() + 1);
    // One counter runs through all threads: a comment with two replies takes 1 to 3, and the next
    // thread starts at 4.
    for (std::size_t i = 0; i <= comment.replies.size(); ++i)
      thread.push_back(comment_thread_id(sheet_index, counter));
  }
  return ids;
}

std::string person_id(std::size_t index) {
  // The group 8002 differs from the 8001 of thread ids, so a person id cannot equal a comment id.
  std::string out = "{00000000-0000-4000-8002-";
  comments_writing::push_hex(out, index, 12);
  out += '}';
  return out;
}

// Checks the layout only: YYYY-MM-DDThh:mm:ss, then optional characters for a fraction or zone, 40
// characters at most. The length test must stay first, as the fixed positions below are read
// without bounds checks.
bool is_iso_datetime(std::string_view text) {
  if (text.size() >= 41 || text.size() < 19) return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
    if (!digit(text[i])) return false;
  }
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
  return std::all_of(text.begin() + 19, text.end(), [&](char c) {
    return digit(c) || c == '.' || c == ':' || c == '+' || c == '-' || c == 'Z';
  });
}

std::string write_comments_part(const model::Sheet& sheet, const CommentThreadIds& threads) {
  std::vector<std::string> authors;
  std::vector<std::size_t> author_of;
  author_of.reserve(sheet.comments.size());
  for (const auto& [cell, comment] : sheet.comments) {
    const auto thread = threads.find(cell);
    // A threaded comment uses the id of its thread as its author name, which ties the legacy
    // comment to the thread and gives each thread its own author entry.
    const std::string author = thread != threads.end() ? "tc=" + thread->second.front() : comment.author;
    const auto found = std::find(authors.begin(), authors.end(), author);
    // When the author is new, found is the end, so the difference is the very position push_back
    // then fills. Authors X, Y, X give the indexes 0, 1, 0. Compare found before pushing, since
    // growth can invalidate it.
    author_of.push_back(static_cast<std::size_t>(found - authors.begin()));
    if (found == authors.end()) authors.push_back(author);
  }
  std::string out(comments_writing::kXmlDeclaration);
  out += "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  // The xr prefix is needed only for the uid of threaded comments. Ignorable lets a reader that
  // does not know that namespace skip it.
  if (!threads.empty()) {
    out +=
        " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"xr\""
        " xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\"";
  }
  out += "><authors>";
  for (const std::string& author : authors) {
    out += "<author>";
    feature_xml::push_text_keeping_cr(out, author);
    out += "</author>";
  }
  out += "</authors><commentList>";
  std::size_t k = 0;
  for (const auto& [cell, comment] : sheet.comments) {
    out += "<comment";
    feature_xml::push_attr(out, "ref", cell.to_a1());
    // author_of was filled in the iteration order of sheet.comments, so this loop must visit the
    // comments in that same order.
    feature_xml::push_number_attr(out, "authorId", author_of[k++]);
    if (const auto thread = threads.find(cell); thread != threads.end()) {
      out += " shapeId=\"0\"";
      feature_xml::push_attr(out, "xr:uid", thread->second.front());
    }
    out += "><text><r>";
    comments_writing::push_run_text(out, comments_writing::legacy_text(comment));
    out += "</r></text></comment>";
  }
  out += "</commentList></comments>";
  return out;
}

// Adds to persons as it writes, so the list is complete only once the threaded parts of all sheets
// have been built.
std::string write_threaded_comments_part(const model::Sheet& sheet, const CommentThreadIds& threads,
                                         std::vector<std::string>& persons) {
  std::string out(comments_writing::kXmlDeclaration);
  out +=
      "<ThreadedComments xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\""
      " xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (const auto& [cell, ids] : threads) {
    const auto found = sheet.comments.find(cell);
    if (found == sheet.comments.end()) continue;
    const model::Comment& comment = found->second;
    // Takes the smaller of the two counts, so that neither the ids nor the replies are read past
    // their end.
    const std::size_t entries = std::min(ids.size(), comment.replies.size() + 1);
    for (std::size_t i = 0; i < entries; ++i) {
      comments_writing::push_threaded_entry(out, cell, comment, i, ids, persons);
    }
  }
  out += "</ThreadedComments>";
  return out;
}

// The extra 1 matters at the boundary: 1023 comments fit one block, but the last of 1024 gets id
// (block + 1) * 1024, which already belongs to the next block.
std::uint32_t vml_blocks_for(std::size_t count) {
  // Ids run from block * 1024 + 1 to block * 1024 + count.
  return static_cast<std::uint32_t>(count / comments_writing::kShapesPerBlock + 1);
}

// Starts at 1 and skips the blocks used by earlier sheets with comments. If the first two sheets
// have 10 and 1024 comments, the first blocks of the first three sheets are 1, 2 and 4.
std::uint32_t vml_first_block(const model::Workbook& workbook, std::size_t sheet_index) {
  std::uint64_t block = 1;
  for (std::size_t i = 0; i < sheet_index && i < workbook.sheet_count(); ++i) {
    const model::Sheet* before = workbook.sheet(i);
    if (before != nullptr && !before->comments.empty()) block += vml_blocks_for(before->comments.size());
  }
  // The cap keeps block * 1024 within 32 bits.
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(block, 0xFFFFFFFFu / comments_writing::kShapesPerBlock));
}

std::string write_vml_drawing(const model::Sheet& sheet, std::uint32_t first_block) {
  std::string out =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
      " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap "
      "v:ext=\"edit\""
      " data=\"";
  // The idmap has to claim each block that the shape ids below fall into; a sheet starting at
  // block 2 with 1024 comments lists "2,3".
  const std::uint32_t blocks = vml_blocks_for(sheet.comments.size());
  for (std::uint32_t b = 0; b < blocks; ++b) {
    if (b > 0) out += ',';
    package::push_decimal_u64(out, std::uint64_t{first_block} + b);
  }
  out +=
      "\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\""
      " path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\""
      " o:connecttype=\"rect\"/></v:shapetype>";
  std::uint64_t k = 0;
  for (const auto& [cell, comment] : sheet.comments) {
    const std::uint64_t r = cell.row;
    const std::uint64_t c = cell.col;
    out += "<v:shape id=\"_x0000_s";
    package::push_decimal_u64(out, std::uint64_t{first_block} * comments_writing::kShapesPerBlock + k + 1);
    out +=
        "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;"
        "width:108pt;height:59.25pt;z-index:";
    package::push_decimal_u64(out, k + 1);
    out += comment.visible ? ";visibility:visible" : ";visibility:hidden";
    out +=
        "\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\""
        " color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/><v:textbox"
        " style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
        "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>";
    // The anchor lists column, offset, row, offset for the top left corner, then for the bottom
    // right. A comment at row 2, column 1 gives "2, 15, 2, 2, 4, 15, 6, 16", so the box starts one
    // column right of its cell.
    out += std::to_string(c + 1) + ", 15, " + std::to_string(r) + ", 2, " + std::to_string(c + 3) + ", 15, " +
           std::to_string(r + 4) + ", 16";
    out += "</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + std::to_string(r) + "</x:Row><x:Column>" +
           std::to_string(c) + "</x:Column>";
    // Visibility is stated twice, here and in the shape's style, and the two must agree.
    if (comment.visible) out += "<x:Visible/>";
    out += "</x:ClientData></v:shape>";
    ++k;
  }
  out += "</xml>";
  return out;
}

std::optional<std::string> write_comment_parts(const model::Workbook& workbook, std::size_t sheet_index,
                                               PackageWriter& package, Relationships& sheet_relationships,
                                               SheetWriteBack& write_back) {
  using namespace comments_writing;
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::nullopt;
  // Without comments there is nothing to generate, but a drawing kept from the opened file may
  // still need its part and relationship.
  if (sheet->comments.empty()) return write_kept_legacy_drawing(write_back, sheet_relationships, package);

  // One number names all the parts of this sheet, so the counter must go up exactly once per sheet
  // with comments.
  const std::string n = std::to_string(++package.counters.comment_parts);
  const CommentThreadIds threads = assign_comment_thread_ids(*sheet, sheet_index);
  package.add_part("xl/comments" + n + ".xml", write_comments_part(*sheet, threads), kCommentsContentType);
  // The threaded part and its relationship exist only when there are threads; a sheet of plain
  // notes gets just the comments part and the drawing.
  if (!threads.empty()) {
    package.add_part("xl/threadedComments/threadedComment" + n + ".xml",
                     write_threaded_comments_part(*sheet, threads, package.persons),
                     kThreadedCommentsContentType);
    sheet_relationships.add_typed(kThreadedCommentRelationship,
                                  "../threadedComments/threadedComment" + n + ".xml");
  }
  package.add_default_content_type("vml", kVmlContentType);
  const std::string vml_name = "xl/drawings/vmlDrawing" + n + ".vml";
  // The fresh drawing goes through the merge with the kept one before it is stored. The part names
  // no content type of its own because the default for "vml" covers it.
  const std::string vml = write_vml_drawing(*sheet, vml_first_block(workbook, sheet_index));
  package.add_part(vml_name, merge_legacy_drawing(write_back, vml_name, vml, package), std::nullopt);
  sheet_relationships.add("comments", "../comments" + n + ".xml");
  // Returns the relationship id of the drawing, not that of the comments part.
  return sheet_relationships.add("vmlDrawing", "../drawings/vmlDrawing" + n + ".vml");
}

}  // namespace tabloom::io::xlsx
