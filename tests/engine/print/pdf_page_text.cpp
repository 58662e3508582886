// Content streams read back through the ToUnicode maps of embedded fonts.
#include "pdf_page_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string_view>

#include "core/unicode.h"
#include "pdf/stream_decode.h"

namespace tabloom::engine::print::test {

namespace {

// Reads the decimal digits starting at `at` and stops at the first other character. With no digit
// there the result is 0, which callers take as "no such object".
std::size_t number_after(const std::string& s, std::size_t at) {
  std::size_t n = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') n = n * 10 + static_cast<std::size_t>(s[at++] - '0');
  return n;
}

// Object number -> its body (between "N 0 obj\n" and "\nendobj").
std::map<std::size_t, std::string> objects(const std::string& pdf) {
  std::map<std::size_t, std::string> out;
  std::size_t at = 0;
  // Only generation 0 objects are matched. The number stands before the match, so the scan steps
  // back over its digits: in "12 0 obj" it goes from the space back to the 1 and reads 12.
  while ((at = pdf.find(" 0 obj\n", at)) != std::string::npos) {
    std::size_t start = at;
    while (start > 0 && pdf[start - 1] >= '0' && pdf[start - 1] <= '9') --start;
    const std::size_t n = number_after(pdf, start);
    const std::size_t body = at + 7;
    const std::size_t end = pdf.find("\nendobj\n", body);
    if (end == std::string::npos) break;
    out[n] = pdf.substr(body, end - body);
    // The search resumes past the body, so bytes inside a stream that happen to spell " 0 obj" are
    // not taken for an object.
    at = end;
  }
  return out;
}

// The stream's bytes, inflated when the dictionary names FlateDecode. An object without a stream
// gives an empty string, so a missing font map or page content reads as empty.
std::string stream_of(const std::string& body) {
  const std::size_t data = body.find(">>\nstream\n");
  if (data == std::string::npos) return {};
  const std::size_t start = data + 10;
  // Searched from the back, since compressed bytes may contain the same word by chance.
  std::size_t end = body.rfind("endstream");
  if (end == std::string::npos || end < start) return {};
  // The line end before "endstream" is not part of the compressed data. Uncompressed streams keep
  // theirs.
  if (end > start && body[end - 1] == '\n' && body.find("/FlateDecode") != std::string::npos) --end;
  const std::string raw = body.substr(start, end - start);
  if (body.find("/FlateDecode") == std::string::npos) return raw;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw.data());
  const pdf::InflateOutcome out = pdf::inflate_bounded(std::span(bytes, raw.size()), true, 1u << 26);
  return std::string(out.output.begin(), out.output.end());
}

// The key must include the space before the number: "/Contents " in "/Contents 5 0 R" gives 5. A
// missing key gives 0.
std::size_t reference_after(const std::string& body, std::string_view key) {
  const std::size_t at = body.find(key);
  return at == std::string::npos ? 0 : number_after(body, at + key.size());
}

unsigned hex_value(std::string_view hex) {
  unsigned v = 0;
  for (char c : hex) {
    v <<= 4;
    if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
  }
  return v;
}

// A ToUnicode CMap's single-code entries: code -> UTF-8.
std::map<unsigned, std::string> cmap_entries(const std::string& cmap) {
  std::map<unsigned, std::string> out;
  std::size_t at = 0;
  // A map may hold several bfchar blocks; each is read line by line, so "<0003> <0041>" maps code
  // 3 to "A".
  while ((at = cmap.find("beginbfchar\n", at)) != std::string::npos) {
    const std::size_t end = cmap.find("endbfchar", at);
    std::size_t line = at + 12;
    while (line < end) {
      const std::size_t eol = cmap.find('\n', line);
      const std::string entry = cmap.substr(line, eol - line);
      const std::size_t a = entry.find('<'), b = entry.find('>'), c = entry.find('<', b), d = entry.find('>', c);
      // Each search starts from the one before it, so finding the last bracket implies the second
      // and third were found too.
      if (a != std::string::npos && d != std::string::npos) {
        const std::string units = entry.substr(c + 1, d - c - 1);
        std::string text;
        // The target is UTF-16, four hex digits a unit, and may hold several letters: <00660069>
        // is "fi".
        for (std::size_t i = 0; i + 4 <= units.size(); i += 4) {
          char32_t u = hex_value(std::string_view(units).substr(i, 4));
          // A surrogate pair makes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
          // 0x1F600. The extra step skips the low half.
          if (u >= 0xD800 && u < 0xDC00 && i + 8 <= units.size()) {
            u = 0x10000 + ((u - 0xD800) << 10) + (hex_value(std::string_view(units).substr(i + 4, 4)) - 0xDC00);
            i += 4;
          }
          core::append_utf8(text, u);
        }
        out[hex_value(std::string_view(entry).substr(a + 1, b - a - 1))] = text;
      }
      line = eol + 1;
    }
    at = end;
  }
  return out;
}

}  // namespace

std::vector<std::string> stream_bodies(const std::string& pdf) {
  const auto objs = objects(pdf);
  // Indexed by object number, so the size is the highest number plus one; unused numbers stay
  // empty.
  std::vector<std::string> out(objs.empty() ? 0 : objs.rbegin()->first + 1);
  for (const auto& [n, body] : objs) out[n] = stream_of(body);
  return out;
}

std::vector<std::string> page_streams(const std::string& pdf) {
  const auto objs = objects(pdf);
  // An unknown number, 0 included, gives an empty body, so a chain of references can be followed
  // without checking each step.
  auto body = [&](std::size_t n) -> const std::string& {
    static const std::string kNone;
    auto it = objs.find(n);
    return it == objs.end() ? kNone : it->second;
  };
  std::vector<std::string> out;
  // The page tree is expected as object 2, with its pages listed directly in /Kids.
  const std::string& tree = body(2);
  std::size_t at = tree.find("/Kids [");
  if (at == std::string::npos) return out;
  at += 7;
  while (at < tree.size() && tree[at] != ']') {
    const std::size_t page = number_after(tree, at);
    at = tree.find(" 0 R", at) + 4;
    while (at < tree.size() && tree[at] == ' ') ++at;
    const std::string& p = body(page);
    // The embedded fonts this page names: /E1 N 0 R ...
    std::map<std::string, std::map<unsigned, std::string>> maps;
    for (std::size_t e = p.find("/E"); e != std::string::npos; e = p.find("/E", e + 2)) {
      std::size_t name_end = e + 2;
      while (name_end < p.size() && p[name_end] >= '0' && p[name_end] <= '9') ++name_end;
      // A name such as /ExtGState also starts with /E but has no digit next, so it is no font.
      if (name_end == e + 2) continue;
      const std::size_t font = number_after(p, name_end + 1);
      const std::size_t unicode = reference_after(body(font), "/ToUnicode ");
      // Keyed with the slash, "/E1", just as the content stream spells the font when selecting it.
      maps[p.substr(e, name_end - e)] = cmap_entries(stream_of(body(unicode)));
    }
    const std::string content = stream_of(body(reference_after(p, "/Contents ")));
    // Each text object in an embedded font gets its decoded text before "ET".
    std::string shown;
    std::size_t pos = 0;
    while (pos < content.size()) {
      const std::size_t bt = content.find("BT\n", pos);
      if (bt == std::string::npos) {
        shown += content.substr(pos);
        break;
      }
      const std::size_t et = content.find("\nET", bt);
      if (et == std::string::npos) {
        shown += content.substr(pos);
        break;
      }
      const std::string block = content.substr(bt, et - bt);
      shown += content.substr(pos, bt - pos);
      // Text in the standard fonts is already readable and is copied unchanged.
      if (block.find("/E") == std::string::npos) {
        shown += block;
      } else {
        // The lines before the glyphs (colour, first font, matrix), then the text.
        std::size_t cut = block.find("\n[");
        // A text rise set before the glyph array belongs to the glyphs, so the cut moves up to the
        // start of its line.
        const std::size_t rise = block.find(" Ts\n");
        if (rise != std::string::npos) cut = std::min(cut, block.rfind('\n', rise));
        shown += block.substr(0, cut);
        std::string text;
        // The font in force decides how codes decode and may change within one text object. Until
        // a known one is selected, hex strings are skipped.
        const std::map<unsigned, std::string>* current = nullptr;
        for (std::size_t i = 0; i < block.size(); ++i) {
          if (block.compare(i, 2, "/E") == 0) {
            std::size_t j = i + 2;
            while (j < block.size() && block[j] >= '0' && block[j] <= '9') ++j;
            auto it = maps.find(block.substr(i, j - i));
            current = it == maps.end() ? nullptr : &it->second;
            i = j;
          } else if (block[i] == '<' && current != nullptr) {
            const std::size_t close = block.find('>', i);
            const std::string hex = block.substr(i + 1, close - i - 1);
            // Codes are two bytes, four hex digits each; a code the map lacks adds nothing.
            for (std::size_t k = 0; k + 4 <= hex.size(); k += 4) {
              auto it = current->find(hex_value(std::string_view(hex).substr(k, 4)));
              if (it != current->end()) text += it->second;
            }
            i = close;
          }
        }
        // All the object's glyphs become one string right after the kept lines, so a test can
        // match position and text together, as in " 762.4 Tm\n(Top)".
        shown += "\n(" + text + ") Tj";
      }
      shown += "\nET";
      pos = et + 3;
    }
    // Every page adds an entry, even with empty content, so an index here is the page's index.
    out.push_back(shown);
  }
  return out;
}

bool tool_installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The exit status is not reported: a command that cannot start or prints nothing gives an empty
// string.
std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

}  // namespace tabloom::engine::print::test
