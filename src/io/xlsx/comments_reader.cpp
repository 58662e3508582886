// Notes (legacy comments parts), threaded comments with their replies, and
// the VML drawing's say on which notes stay shown.
#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/internal/sheet_features.h"
#include "package/styles/theme_part.h"

namespace tabloom::io::xlsx {
namespace {

// VML groups nest; deeper shapes are not looked at.
constexpr std::size_t kMaxVmlDepth = 256;

// Gives nullopt for a missing `ref`, and both comment readers then skip the element.
std::optional<core::CellRef> comment_cell(const XmlElement& element) {
  const auto ref = element.attr("ref");
  if (!ref) return std::nullopt;
  return core::CellRef::parse_a1(*ref);
}

// The note text without the "Author:" line that some programs put first.
std::string strip_author_prefix(std::string text, std::string_view author) {
  // The size test comes first so that text[author.size()] stays in range; text that is just the
  // author's name is returned whole.
  if (author.empty() || text.size() <= author.size() || text.compare(0, author.size(), author) != 0 ||
      text[author.size()] != ':') {
    return text;
  }
  // With author "Ann", "Ann:\nHi" is cut at 5 and gives "Hi"; "Ann: Hi" is cut at 4 and keeps its
  // leading space.
  std::size_t cut = author.size() + 1;
  if (cut < text.size() && text[cut] == '\n') ++cut;
  return text.substr(cut);
}

std::optional<std::uint32_t> vml_number(const XmlElement* element) {
  if (element == nullptr) return std::nullopt;
  const std::string_view text = core::trim_white_space(element->text);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text has to be digits that fit 32 bits: " 7 " gives 7, while "7px", "-1" and
  // empty text give nullopt.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Only flags a note already in sheet.comments, so the comments have to be read before the VML
// drawing; a shape over a cell without one changes nothing.
void mark_visible_note(const XmlElement& shape, model::Sheet& sheet) {
  const XmlElement* data = shape.child("ClientData");
  if (data == nullptr || data->attr("ObjectType") != "Note" || data->child("Visible") == nullptr) return;
  const auto row = vml_number(data->child("Row"));
  const auto col = vml_number(data->child("Column"));
  if (!row || !col) return;
  model::CellMap<model::Comment>& comments = sheet.comments.mut();
  const auto found = comments.find(core::CellRef{*row, *col});
  if (found != comments.end() && !found->second.threaded) found->second.visible = true;
}

// A reply held back until all threads of the part are known.
struct PendingReply {
  std::string parent_id;
  std::string author;
  std::string text;
  std::string date;
};

}  // namespace

void read_comments_part(const XmlElement& root, model::Sheet& sheet) {
  std::vector<std::string> authors;
  if (const XmlElement* list = root.child("authors")) {
    // Empty names are kept too, since authorId is a position in this list.
    for (const XmlElement& author : list->children_named("author")) authors.push_back(author.text);
  }
  const XmlElement* comments = root.child("commentList");
  if (comments == nullptr) return;
  for (const XmlElement& comment : comments->children_named("comment")) {
    const auto cell = comment_cell(comment);
    if (!cell) continue;
    std::string author;
    // An id past the end leaves the author empty, and strip_author_prefix then returns the text
    // unchanged.
    if (const auto id = comment.attr_u32("authorId"); id && *id < authors.size()) author = authors[*id];
    std::string text;
    if (const XmlElement* body = comment.child("text")) text = package::rich_text_plain(*body);
    // Has to run before the next statement moves `author` away.
    text = strip_author_prefix(std::move(text), author);
    sheet.comments.insert_or_assign(*cell, model::Comment::note(std::move(author), std::move(text)));
  }
}

// Works in two passes: threads are stored first, then replies are attached in file order, so a
// reply may stand before its parent.
void read_threaded_comments_part(WorkbookReadContext& context, const XmlElement& root, model::Sheet& sheet) {
  std::unordered_map<std::string, core::CellRef> threads;
  std::vector<PendingReply> replies;
  for (const XmlElement& item : root.children_named("threadedComment")) {
    const auto cell = comment_cell(item);
    // Applies to replies as well: one without a readable `ref` is dropped, although its parent
    // decides where it goes.
    if (!cell) continue;
    std::string author;
    if (const auto person = item.attr("personId")) {
      const auto found = context.persons.find(std::string(*person));
      if (found != context.persons.end()) author = found->second;
    }
    std::string text;
    if (const XmlElement* body = item.child("text")) text = body->text;
    std::string date(item.attr("dT").value_or(""));
    if (const auto parent = item.attr("parentId")) {
      replies.push_back({std::string(*parent), std::move(author), std::move(text), std::move(date)});
      continue;
    }
    // Replies never reach this line, so their ids are not registered and a reply naming another
    // reply as its parent is dropped below.
    if (const auto id = item.attr("id")) threads.insert_or_assign(std::string(*id), *cell);
    model::Comment comment = model::Comment::thread(std::move(author), std::move(text));
    comment.resolved = item.attr_bool_or("done", false);
    if (!date.empty()) comment.dates.push_back(std::move(date));
    // Replaces whatever comment the cell already had, including a note read earlier.
    sheet.comments.insert_or_assign(*cell, std::move(comment));
  }
  for (PendingReply& reply : replies) {
    const auto thread = threads.find(reply.parent_id);
    if (thread == threads.end()) continue;
    model::CellMap<model::Comment>& comments = sheet.comments.mut();
    const auto found = comments.find(thread->second);
    if (found == comments.end()) continue;
    model::Comment& comment = found->second;
    if (!reply.date.empty()) {
      // Keeps dates[0] for the thread and dates[i + 1] for reply i by padding with empty strings.
      // With an undated thread and an undated first reply, a dated second reply finds no dates and
      // one reply: the list grows to 2 and its date lands at index 2. Undated replies at the end
      // add nothing, so the list may be shorter than the replies.
      if (comment.dates.size() < comment.replies.size() + 1) comment.dates.resize(comment.replies.size() + 1);
      comment.dates.push_back(std::move(reply.date));
    }
    comment.replies.emplace_back(std::move(reply.author), std::move(reply.text));
  }
}

// Walks down through every element that is not a shape; shapes themselves are not searched for
// nested ones.
void read_vml_note_visibility(const XmlElement& element, model::Sheet& sheet, std::size_t depth) {
  if (depth > kMaxVmlDepth) return;
  for (const XmlElement& child : element.children) {
    if (child.name == "shape") {
      mark_visible_note(child, sheet);
    } else {
      read_vml_note_visibility(child, sheet, depth + 1);
    }
  }
}

}  // namespace tabloom::io::xlsx
