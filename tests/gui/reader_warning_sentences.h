// Every sentence the file readers can leave as a warning, read from their
// own sources the way they put each one together: the catalogue test and
// the loss classification test go over all of them, so a new warning is
// seen by both.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "source_sentences.h"

namespace tabloom::gui::test::source {

inline bool names_a_warning_helper(std::string_view w) {
  return w.find("warn") != std::string_view::npos || w.ends_with("_said") || w.ends_with("_note") ||
         w == "told" || w == "lost";
}

// Every sentence the readers can leave as a warning: those under src/io and
// the cell-picture reader of the package layer, which warns through them.
inline std::vector<Sentence> reader_warning_sentences() {
  const std::vector<SourceFile> files = source_files({"src/io", "src/package/richdata"});
  const std::map<std::string, std::string> constants = named_texts(files);
  std::vector<Sentence> out;
  for (const auto& [name, t] : files) {
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
      if (t[i].kind != Token::word) continue;
      const std::string where = name + " near \"" + t[i].value + "\"";
      const bool receiver = t[i].value.find("warn") != std::string::npos;
      // warnings.push(...), warnings->push_back(...)
      if (receiver && (is_mark(t[i + 1], ".") || is_mark(t[i + 1], "->")) && i + 3 < t.size() &&
          is_mark(t[i + 3], "(")) {
        const std::string& method = t[i + 2].value;
        if (method == "push" || method == "push_str" || method == "push_loss" || method == "push_back" ||
            method == "emplace_back") {
          read_sentences(t, i + 4, expression_end(t, i + 4), constants, where, out);
          continue;
        }
      }
      // warnings.read_failed = "...";
      if (receiver && is_mark(t[i + 1], ".") && i + 3 < t.size() && t[i + 2].kind == Token::word &&
          is_mark(t[i + 3], "=")) {
        read_sentences(t, i + 4, expression_end(t, i + 4), constants, where, out);
        continue;
      }
      if (!names_a_warning_helper(t[i].value) || !is_mark(t[i + 1], "(")) continue;
      const std::size_t close = expression_end(t, i + 2);
      // A helper's definition: the sentences it returns. A call: its arguments.
      std::size_t body = close + 1;
      if (body < t.size() && t[body].value == "const") ++body;
      if (body < t.size() && is_mark(t[body], "{")) {
        const std::size_t end = expression_end(t, body + 1);
        for (std::size_t r = body + 1; r < end; ++r) {
          if (t[r].kind == Token::word && t[r].value == "return") {
            read_sentences(t, r + 1, expression_end(t, r + 1), constants, where, out);
          }
        }
      } else {
        read_sentences(t, i + 2, close, constants, where, out);
      }
    }
  }
  // Pieces that hold no word ("\": ", ")") say nothing alone.
  std::erase_if(out, [](const Sentence& s) {
    return std::none_of(s.pieces.begin(), s.pieces.end(), [](const std::string& p) {
      return std::any_of(p.begin(), p.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    });
  });
  return out;
}

}  // namespace tabloom::gui::test::source
