// A header or footer section's editor text: its pieces, what it shows, and
// the caret's steps, deletions and typing over it.
#include "gui/page_layout/internal/header_text.h"

#include <algorithm>

#include "engine/print/header_footer_codes.h"

namespace tabloom::gui::page_layout {

namespace {

using K = HeaderPieceKind;

bool text_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t after_character(std::string_view t, std::size_t at) {
  if (at >= t.size()) return t.size();
  std::size_t i = at + 1;
  while (i < t.size() && text_continuation(t[i])) ++i;
  return i;
}

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The hidden code that starts with the ampersand at `at` (which starts no
// tag and is no text): its end, read as printing reads it.
std::size_t code_end(std::string_view t, std::size_t at) {
  const std::size_t n = t.size();
  const char c = t[at + 1];
  if (c == '"') {
    const std::size_t close = t.find('"', at + 2);
    return close == std::string_view::npos ? n : close + 1;
  }
  if (c == 'K' || c == 'k') {
    // A colour: six characters after the letter.
    std::size_t end = at + 2;
    for (int i = 0; i < 6 && end < n; ++i) end = after_character(t, end);
    return end;
  }
  if (ascii_digit(c)) {
    // A size: up to three digits.
    std::size_t end = at + 2;
    for (int i = 0; i < 2 && end < n && ascii_digit(t[end]); ++i) ++end;
    return end;
  }
  return after_character(t, at + 1);
}

// The place of the first piece at or after `pos`, past hidden codes; an
// offset inside a piece counts as its end.
std::size_t stop_in(const std::vector<HeaderPiece>& pieces, std::size_t pos, std::size_t size) {
  pos = std::min(pos, size);
  for (const HeaderPiece& p : pieces) {
    if (p.to <= pos) continue;
    if (p.from < pos || p.kind == K::Code) {
      pos = p.to;
      continue;
    }
    break;
  }
  return pos;
}

// The last shown piece ending at or before `pos`, or none.
const HeaderPiece* shown_before(const std::vector<HeaderPiece>& pieces, std::size_t pos) {
  const HeaderPiece* found = nullptr;
  for (const HeaderPiece& p : pieces) {
    if (p.to > pos) break;
    if (p.kind != K::Code) found = &p;
  }
  return found;
}

// The shown piece starting at `pos`, or none.
const HeaderPiece* shown_at(const std::vector<HeaderPiece>& pieces, std::size_t pos) {
  for (const HeaderPiece& p : pieces)
    if (p.from == pos && p.kind != K::Code) return &p;
  return nullptr;
}

// Where the run of hidden codes that ends at `pos` begins (`pos` itself
// when no code ends there).
std::size_t codes_start(const std::vector<HeaderPiece>& pieces, std::size_t pos) {
  std::size_t start = pos;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    if (it->to > start) continue;
    if (it->to < start || it->kind != K::Code) break;
    start = it->from;
  }
  return start;
}

}  // namespace

std::vector<HeaderPiece> header_pieces(std::string_view t) {
  std::vector<HeaderPiece> out;
  const std::size_t n = t.size();
  for (std::size_t i = 0; i < n;) {
    HeaderPiece p;
    p.from = i;
    if (t[i] != '&') {
      p.kind = t[i] == '\n' ? K::LineBreak : K::Character;
      p.to = after_character(t, i);
    } else if (i + 1 < n && t[i + 1] == '&') {
      p.kind = K::Ampersand;
      p.to = i + 2;
    } else if (const std::size_t tag = engine::print::header_footer_tag_length(t, i); tag > 0) {
      p.kind = K::Field;
      p.to = i + tag;
    } else if (engine::print::header_footer_ampersand_is_text(t, i)) {
      p.kind = K::Ampersand;
      p.to = i + 1;
    } else {
      p.kind = K::Code;
      p.to = code_end(t, i);
    }
    out.push_back(p);
    i = p.to;
  }
  return out;
}

std::vector<HeaderShownLine> header_shown_lines(std::string_view t) {
  std::vector<HeaderShownLine> lines(1);
  for (const HeaderPiece& p : header_pieces(t)) {
    if (p.kind == K::Code) continue;
    HeaderShownLine& line = lines.back();
    line.stops.emplace_back(p.from, line.text.size());
    switch (p.kind) {
      case K::LineBreak: lines.emplace_back(); break;
      case K::Ampersand: line.text += '&'; break;
      default: line.text.append(t.substr(p.from, p.to - p.from)); break;
    }
  }
  lines.back().stops.emplace_back(t.size(), lines.back().text.size());
  return lines;
}

std::string header_shown_text(std::string_view t) {
  std::string out;
  for (const HeaderShownLine& line : header_shown_lines(t)) {
    out += line.text;
    out += '\n';
  }
  out.pop_back();
  return out;
}

bool header_shows_something(std::string_view t) {
  const std::vector<HeaderPiece> pieces = header_pieces(t);
  return std::any_of(pieces.begin(), pieces.end(), [](const HeaderPiece& p) { return p.kind != K::Code; });
}

std::size_t header_caret_stop(std::string_view t, std::size_t at) { return stop_in(header_pieces(t), at, t.size()); }

std::size_t header_caret_step(std::string_view t, std::size_t at, bool forward) {
  const std::vector<HeaderPiece> pieces = header_pieces(t);
  const std::size_t pos = stop_in(pieces, at, t.size());
  if (forward) {
    const HeaderPiece* next = shown_at(pieces, pos);
    return next != nullptr ? stop_in(pieces, next->to, t.size()) : pos;
  }
  const HeaderPiece* before = shown_before(pieces, pos);
  return before != nullptr ? before->from : pos;
}

std::size_t header_erase(std::string& t, std::size_t caret, bool forward) {
  std::vector<HeaderPiece> pieces = header_pieces(t);
  const std::size_t pos = stop_in(pieces, caret, t.size());
  const HeaderPiece* gone = forward ? shown_at(pieces, pos) : shown_before(pieces, pos);
  if (gone == nullptr) return pos;
  const HeaderPiece erased = *gone;
  // A size code of one or two digits just before the piece would take a
  // digit that now follows it for its own: the codes before the piece go to
  // the end of the shown text instead (a section's look does not depend on
  // where its codes stand).
  const auto code_before = std::find_if(pieces.begin(), pieces.end(), [&](const HeaderPiece& p) {
    return p.to == erased.from && p.kind == K::Code;
  });
  const bool short_size = code_before != pieces.end() && ascii_digit(t[code_before->from + 1]) &&
                          code_before->to - code_before->from < 4 && erased.to < t.size() && ascii_digit(t[erased.to]);
  const std::size_t run = codes_start(pieces, erased.from);
  std::string codes;
  if (short_size) codes = t.substr(run, erased.from - run);
  t.erase(erased.from, erased.to - erased.from);
  std::size_t at = erased.from;
  if (short_size) {
    t.erase(run, codes.size());
    at = run;
    pieces = header_pieces(t);
    t.insert(codes_start(pieces, t.size()), codes);
  }
  return header_caret_stop(t, at);
}

namespace {

// Where text goes in for a caret: before the hidden codes at it, so that no
// code takes the text for part of itself (a size before a digit, a colour
// short of its six characters at the end).
std::size_t insertion_place(std::string_view t, std::size_t caret) {
  const std::vector<HeaderPiece> pieces = header_pieces(t);
  return codes_start(pieces, stop_in(pieces, caret, t.size()));
}

}  // namespace

std::size_t header_insert_tag(std::string& t, std::size_t caret, std::string_view tag) {
  const std::size_t at = insertion_place(t, caret);
  t.insert(at, tag);
  return header_caret_stop(t, at + tag.size());
}

std::size_t header_type(std::string& t, std::size_t caret, std::string_view typed) {
  const std::size_t at = insertion_place(t, caret);
  std::string text;
  for (const char c : typed) {
    text += c;
    if (c == '&') text += '&';
  }
  t.insert(at, text);
  std::size_t end = at + text.size();
  // A tag typed whole is the field: its ampersand is not doubled.
  for (bool changed = true; changed;) {
    changed = false;
    for (const HeaderPiece& p : header_pieces(t)) {
      if (p.kind != K::Ampersand || p.to - p.from != 2 || p.from >= end) continue;
      const std::size_t tag = engine::print::header_footer_tag_length(t, p.from + 1);
      if (tag == 0 || p.from + 1 + tag <= at) continue;
      t.erase(p.from, 1);
      --end;
      changed = true;
      break;
    }
  }
  return header_caret_stop(t, end);
}

}  // namespace tabloom::gui::page_layout
