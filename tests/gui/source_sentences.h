// Reading C++ sources for the sentences they put together, just enough of
// the language for string literals: the translation tests read the readers'
// and the lower layers' own sources for every message they can give, the way
// they give it, so a new message without a catalogue entry fails there.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.h"

namespace tabloom::gui::test::source {


struct Token {
  enum Kind { word, text, mark } kind;
  std::string value;  // a word, a literal's decoded text, or one punctuation character ("::" kept whole)
};

inline bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A literal's text with its escapes decoded (\" \\ \n and \uXXXX as UTF-8).
inline std::string decoded(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
      continue;
    }
    const char e = body[++i];
    if (e == 'n') {
      out += '\n';
    } else if (e == 'u' && i + 4 < body.size()) {
      core::append_utf8(out, static_cast<char32_t>(std::stoul(std::string(body.substr(i + 1, 4)), nullptr, 16)));
      i += 4;
    } else {
      out += e;
    }
  }
  return out;
}

// The tokens of a source file, comments left out, adjacent literals joined
// as the compiler joins them. Raw literals count as code (XML), not text.
inline std::vector<Token> tokens_of(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (s.substr(i, 2) == "//") {
      i = s.find('\n', i);
      if (i == std::string_view::npos) break;
    } else if (s.substr(i, 2) == "/*") {
      i = s.find("*/", i);
      if (i == std::string_view::npos) break;
      i += 2;
    } else if (c == 'R' && s.substr(i, 2) == "R\"" && (i == 0 || !word_char(s[i - 1]))) {
      const std::size_t open = s.find('(', i);
      const std::string close = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
      i = s.find(close, open) + close.size();
      out.push_back({Token::mark, "R"});
    } else if (c == '"') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
      std::string text = decoded(s.substr(i + 1, j - i - 1));
      if (!out.empty() && out.back().kind == Token::text) {
        out.back().value += text;
      } else {
        out.push_back({Token::text, std::move(text)});
      }
      i = j + 1;
    } else if (c == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(s[i - 1])))) {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != '\'') j += s[j] == '\\' ? 2 : 1;
      out.push_back({Token::mark, "'"});
      i = j + 1;
    } else if (word_char(c) || c == '\'') {
      std::size_t j = i;
      while (j < s.size() && (word_char(s[j]) || (s[j] == '\'' && j > i))) ++j;
      out.push_back({Token::word, std::string(s.substr(i, j - i))});
      i = j;
    } else if (s.substr(i, 2) == "::" || s.substr(i, 2) == "->" || s.substr(i, 2) == "==" ||
               s.substr(i, 2) == "!=") {
      out.push_back({Token::mark, std::string(s.substr(i, 2))});
      i += 2;
    } else {
      out.push_back({Token::mark, std::string(1, c)});
      ++i;
    }
  }
  return out;
}

inline bool is_mark(const Token& t, std::string_view m) { return t.kind == Token::mark && t.value == m; }

// Where the expression that starts at `from` ends: the ")" closing the
// bracket it is inside, or a ";" outside brackets.
inline std::size_t expression_end(const std::vector<Token>& t, std::size_t from) {
  int depth = 0;
  for (std::size_t i = from; i < t.size(); ++i) {
    if (t[i].kind != Token::mark) continue;
    const std::string& m = t[i].value;
    if (m == "(" || m == "[" || m == "{") ++depth;
    if (m == ")" || m == "]" || m == "}") {
      if (--depth < 0) return i;
    }
    if (m == ";" && depth == 0) return i;
  }
  return t.size();
}

inline bool is_constant_name(std::string_view w) {
  return w.size() > 1 && w[0] == 'k' && std::isupper(static_cast<unsigned char>(w[1]));
}

// A warning as its source puts it together: the literal pieces, in order.
struct Sentence {
  std::string where;
  std::vector<std::string> pieces;
};

// The sentences an expression (tokens [from, to)) builds. Its literals, and
// those inside std::string(...) or plain brackets, are pieces of one
// sentence; "?" and ":" (the two choices of a condition) and "," between
// arguments start another; literals handed to another function
// (find("x"), attr("uri")) are not words of the message, and the warning
// helpers' own calls are read where they are called. A named text with
// words is a sentence of its own.
inline void read_sentences(const std::vector<Token>& t, std::size_t from, std::size_t to,
                    const std::map<std::string, std::string>& constants, const std::string& where,
                    std::vector<Sentence>& out) {
  Sentence current{where, {}};
  const auto finish = [&] {
    if (!current.pieces.empty()) out.push_back(current);
    current.pieces.clear();
  };
  // For each open bracket: whether its literals belong to the message.
  std::vector<bool> message_depth;
  const auto in_message = [&] {
    return std::all_of(message_depth.begin(), message_depth.end(), [](bool b) { return b; });
  };
  for (std::size_t i = from; i < to; ++i) {
    const Token& tok = t[i];
    if (tok.kind == Token::text) {
      if (in_message()) current.pieces.push_back(tok.value);
    } else if (tok.kind == Token::word) {
      if (in_message() && is_constant_name(tok.value)) {
        const auto it = constants.find(tok.value);
        // A named part ("[Content_Types].xml") is a name the sentence holds.
        if (it != constants.end() && it->second.find(' ') != std::string::npos) {
          out.push_back({where, {it->second}});
        }
      }
    } else if (tok.value == "(" || tok.value == "[" || tok.value == "{") {
      const Token* before = i > from ? &t[i - 1] : nullptr;
      const bool wrapper = before == nullptr || before->kind == Token::mark ||
                           before->value == "string" || before->value == "string_view" ||
                           before->value == "move" || before->value == "return";
      message_depth.push_back(wrapper);
    } else if (tok.value == ")" || tok.value == "]" || tok.value == "}") {
      if (!message_depth.empty()) message_depth.pop_back();
    } else if ((tok.value == "?" || tok.value == ":") && in_message()) {
      finish();
    } else if (tok.value == "," && message_depth.empty()) {
      finish();
    }
  }
  finish();
}

// The English readings of a catalogue text: each count's word forms
// ("{count|row|rows}") written in, one reading for each way of choosing.
inline std::vector<std::string> english_readings(std::string_view text) {
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) break;
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    const std::size_t bar = inside.find('|');
    if (bar == std::string_view::npos) continue;
    std::vector<std::string> out;
    const std::vector<std::string> rests = english_readings(text.substr(close + 1));
    std::string_view forms = inside.substr(bar + 1);
    for (;;) {
      const std::size_t next = forms.find('|');
      for (const std::string& rest : rests) out.push_back(std::string(text.substr(0, open)) + std::string(forms.substr(0, next)) + rest);
      if (next == std::string_view::npos) break;
      forms.remove_prefix(next + 1);
    }
    return out;
  }
  return {std::string(text)};
}

// Whether the pieces occur in the text in their order.
inline bool holds_in_order(std::string_view text, const std::vector<std::string>& pieces) {
  std::size_t at = 0;
  for (const std::string& piece : pieces) {
    const std::size_t found = text.find(piece, at);
    if (found == std::string_view::npos) return false;
    at = found + piece.size();
  }
  return true;
}

// A source file's path below the source root and its tokens.
struct SourceFile {
  std::string name;
  std::vector<Token> tokens;
};

// The .cpp and .h files under the folders (below the source root), read.
inline std::vector<SourceFile> source_files(std::initializer_list<const char*> folders) {
  namespace fs = std::filesystem;
  std::vector<SourceFile> files;
  for (const char* folder : folders) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(YXO_SOURCE_ROOT) / folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      files.push_back({e.path().lexically_relative(YXO_SOURCE_ROOT).string(), tokens_of(text.str())});
    }
  }
  return files;
}

// Named texts: kName = "..." "...";
inline std::map<std::string, std::string> named_texts(const std::vector<SourceFile>& files) {
  std::map<std::string, std::string> constants;
  for (const SourceFile& f : files) {
    const std::vector<Token>& t = f.tokens;
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
      if (t[i].kind == Token::word && is_constant_name(t[i].value) && is_mark(t[i + 1], "=") &&
          t[i + 2].kind == Token::text && is_mark(t[i + 3], ";")) {
        constants[t[i].value] = t[i + 2].value;
      }
    }
  }
  return constants;
}

}  // namespace tabloom::gui::test::source
