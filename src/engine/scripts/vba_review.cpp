// The VBA review works on lower-cased identifier tokens line by line, with
// every list capped, so its reply stays small for any module.
#include "engine/scripts/vba_review.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/extra/internal/saved_model.h"
#include "engine/internal/args.h"
#include "model/workbook.h"
#include "package/vba/vba_project.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

constexpr std::string_view kVba = "automate.vbaSource";
// Caps the list of procedure names, but it also gates classification: a procedure past the 256th
// is still counted, yet it is neither named, classified nor located.
constexpr std::size_t kMaxProcedureNames = 256;
constexpr std::size_t kMaxProcedureLocations = 64;
constexpr std::size_t kMaxDeclarations = 64;
constexpr std::size_t kMaxIndicators = 64;
// Counts distinct lines per indicator, not hits, because record_indicator drops repeats on one
// line before it checks this limit.
constexpr std::size_t kMaxIndicatorLines = 32;

// Compared with whole tokens that are already lower-cased, so an entry must be lower case and made
// of letters, digits and underscores to match. There is no prefix matching, which is why
// "shellexecute", "shellexecutea" and "shellexecutew" stand side by side. The array size is
// written out, so it has to change together with the entries.
constexpr std::array<std::string_view, 64> kRiskyIdentifiers = {
    "auto_open", "auto_close", "workbook_open", "workbook_beforeclose", "worksheet_change", "worksheet_calculate",
    "shell", "createobject", "getobject", "kill", "open", "declare", "urldownloadtofile", "winhttp", "xmlhttp",
    "powershell", "shellexecute", "winexec", "createprocess", "filesystemobject", "adodb", "vbproject",
    "vbcomponents", "codemodule", "accessvbom", "followhyperlink", "filecopy", "ontime", "executeexcel4macro",
    "callbyname", "mkdir", "rmdir", "chdir", "savesetting", "getsetting", "deletesetting", "openprocess",
    "virtualalloc", "virtualprotect", "readprocessmemory", "writeprocessmemory", "createremotethread",
    "getprocaddress", "ftpputfile", "internetwritefile", "internetopenurl", "internetopenurla", "internetopenurlw",
    "urldownloadtofilea", "urldownloadtofilew", "winhttpopen", "winhttpconnect", "winhttpopenrequest",
    "winhttpsendrequest", "winhttpreceiveresponse", "winhttpreaddata", "winhttpqueryheaders", "winhttpclosehandle",
    "shellexecutea", "shellexecutew", "wscript", "sendkeys", "environ", "registry"};

// Complete procedure names, unlike the two event tables below, which hold just the part after the
// first underscore.
constexpr std::string_view kAutoMacros[] = {"auto_open",       "auto_close", "auto_activate",
                                            "auto_deactivate", "auto_exec",  "auto_insert"};

constexpr std::string_view kWorksheetEvents[] = {
    "activate", "beforedoubleclick", "beforerightclick", "calculate", "change", "deactivate", "followhyperlink",
    "lensgalleryrendercomplete", "pivottableaftervaluechange", "pivottablebeforeallocatechanges",
    "pivottablebeforecommitchanges", "pivottablebeforediscardchanges", "pivottablechangesync", "pivottableupdate",
    "selectionchange", "tableupdate"};

constexpr std::string_view kWorkbookEvents[] = {
    "activate", "addininstall", "addinuninstall", "aftersave", "afterxmlexport", "afterxmlimport", "beforeclose",
    "beforeprint", "beforesave", "beforexmlexport", "beforexmlimport", "deactivate", "modelchange", "newchart",
    "newsheet", "open", "pivottablecloseconnection", "pivottableopenconnection", "rowsetcomplete", "sheetactivate",
    "sheetbeforedelete", "sheetbeforedoubleclick", "sheetbeforerightclick", "sheetcalculate", "sheetchange",
    "sheetdeactivate", "sheetfollowhyperlink", "sheetlensgalleryrendercomplete", "sheetpivottableaftervaluechange",
    "sheetpivottablebeforeallocatechanges", "sheetpivottablebeforecommitchanges",
    "sheetpivottablebeforediscardchanges", "sheetpivottablechangesync", "sheetpivottableupdate",
    "sheetselectionchange", "sheettableupdate", "sync", "windowactivate", "windowdeactivate", "windowresize"};

// N is deduced from the table, so the event tables can grow without a count to maintain. The
// search is exact and case-sensitive; callers pass lower-case words.
template <std::size_t N>
bool listed(const std::string_view (&table)[N], std::string_view word) {
  return std::find(std::begin(table), std::end(table), word) != std::end(table);
}

// ASCII only. The bytes of a multi-byte UTF-8 character fail these ranges and act as separators,
// so "größe" yields the tokens "gr" and "e".
bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The line with string literals blanked and the comment after an apostrophe removed.
std::string code_of(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  bool in_string = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_string) {
      // A space per character, rather than nothing, keeps the tokens on both sides of a literal
      // apart and leaves its contents invisible to the scan.
      out += ' ';
      if (c == '"') {
        // A doubled quote inside a literal is an escaped quote and does not end it: "a""b" becomes
        // six spaces. Both characters are consumed here, or the second would be taken for the
        // closing quote.
        if (i + 1 < line.size() && line[i + 1] == '"') {
          out += ' ';
          ++i;
        } else {
          in_string = false;
        }
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
      out += ' ';
      continue;
    }
    // Reached only outside a literal, so an apostrophe within quotes does not start a comment.
    if (c == '\'') break;
    out += c;
  }
  return out;
}

std::vector<std::string> tokens_of(std::string_view code) {
  std::vector<std::string> tokens;
  std::string current;
  for (const char c : code) {
    if (is_word_char(c)) {
      current += core::ascii_lower(c);
    } else if (!current.empty()) {
      tokens.push_back(std::move(current));
      // A moved-from string has an unspecified value; clearing it makes sure the next token starts
      // empty.
      current.clear();
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

struct Classified {
  // A view is enough here because classify_vba_procedure fills it from string literals. The event
  // is an owned copy, as it may be cut out of the caller's name.
  std::string_view kind;
  std::string event;
};

// Expects a lower-cased name, as tokens_of produces. Automatic macros are matched as whole names
// first; otherwise the name is split at its first underscore, and prefix and event must both fit.
// "workbook_open" gives workbook_event with "open", while "worksheet_open" gives nothing because
// "open" is not in the worksheet table.
std::optional<Classified> classify_vba_procedure(std::string_view name) {
  if (listed(kAutoMacros, name)) return Classified{"auto_macro", "automatic_entry_point"};
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  const std::string_view prefix = name.substr(0, underscore);
  const std::string_view event = name.substr(underscore + 1);
  if (prefix == "workbook" && listed(kWorkbookEvents, event)) return Classified{"workbook_event", std::string(event)};
  if (prefix == "worksheet" && listed(kWorksheetEvents, event)) return Classified{"worksheet_event", std::string(event)};
  return std::nullopt;
}

// The procedure name a header line declares, if it is one.
std::optional<std::string> procedure_header(const std::vector<std::string>& tokens) {
  std::size_t i = 0;
  if (!tokens.empty() && (tokens[0] == "public" || tokens[0] == "private" || tokens[0] == "friend" || tokens[0] == "static"))
    i = 1;
  // The keyword must come first or directly after the modifier, so "end sub" and "exit function"
  // are not headers. Nor is a Declare line, where "declare" sits in this place; native_declaration
  // handles those.
  if (i < tokens.size() && (tokens[i] == "sub" || tokens[i] == "function")) {
    if (i + 1 < tokens.size()) return tokens[i + 1];
    return std::nullopt;
  }
  // Property accessors take one token more: "property get total" returns "total". A Get and a Let
  // of the same name are two headers and count as two procedures.
  if (i + 2 < tokens.size() && tokens[i] == "property" &&
      (tokens[i + 1] == "get" || tokens[i + 1] == "let" || tokens[i + 1] == "set"))
    return tokens[i + 2];
  return std::nullopt;
}

// Walks the tokens in their fixed order: optional modifier, "declare", optional "ptrsafe", "sub"
// or "function", then the name. The tokens private, declare, ptrsafe, function, sleep, lib give
// the name "sleep" with ptr_safe true.
std::optional<NativeDeclaration> native_declaration(const std::vector<std::string>& tokens, std::uint64_t line) {
  std::size_t i = 0;
  if (!tokens.empty() && (tokens[0] == "public" || tokens[0] == "private" || tokens[0] == "friend")) i = 1;
  if (i >= tokens.size() || tokens[i] != "declare") return std::nullopt;
  ++i;
  bool ptr_safe = false;
  if (i < tokens.size() && tokens[i] == "ptrsafe") {
    ptr_safe = true;
    ++i;
  }
  if (i >= tokens.size() || (tokens[i] != "sub" && tokens[i] != "function")) return std::nullopt;
  if (++i >= tokens.size()) return std::nullopt;
  const std::string& name = tokens[i];
  // The search begins after the name, so a routine itself called "lib" does not satisfy the test.
  // The library's own name is not available here, because code_of has blanked the literal.
  if (std::find(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1, tokens.end(), "lib") == tokens.end())
    return std::nullopt;
  return NativeDeclaration{name, line, ptr_safe};
}

struct IndicatorLines {
  // Ascending and without repeats, as long as record_indicator is called with line numbers that
  // never go down.
  std::vector<std::uint64_t> lines;
  bool truncated = false;
};

void record_indicator(std::map<std::string, IndicatorLines>& found, const std::string& name, std::uint64_t line) {
  auto it = found.find(name);
  if (it == found.end()) {
    // The cap stops new names only; an indicator already in the map goes on collecting lines.
    if (found.size() >= kMaxIndicators) return;
    it = found.emplace(name, IndicatorLines{}).first;
  }
  IndicatorLines& at = it->second;
  // Comparing with the last entry is enough to drop repeats because lines arrive in ascending
  // order. The test comes before the cap, so a second hit on the 32nd recorded line does not mark
  // the list as truncated.
  if (!at.lines.empty() && at.lines.back() == line) return;
  if (at.lines.size() >= kMaxIndicatorLines) {
    at.truncated = true;
    return;
  }
  at.lines.push_back(line);
}

// Looks for neighbouring tokens. Punctuation is already gone, so the dot in "application.run" is
// implied rather than checked. Writing the bound as i + 1 keeps an empty list from underflowing.
bool has_pair(const std::vector<std::string>& tokens, std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i] == a && tokens[i + 1] == b) return true;
  }
  return false;
}

}  // namespace

// Meant to run on the result of code_of: with literals blanked, a colon or the word Rem inside
// quotes cannot be taken for code. "x = 1: Rem note" is cut to "x = 1: ".
void cut_rem_statement(std::string& line) {
  bool statement_start = true;
  std::size_t pos = 0;
  while (pos < line.size()) {
    // decode_utf8 advances pos, so the byte offset where the character begins is kept for the
    // comparison and the erase.
    const std::size_t at = pos;
    const char32_t cp = core::decode_utf8(line, pos);
    if (statement_start) {
      // Blanks and further colons leave statement_start set, so an indented Rem or one after ": :"
      // is still found.
      if (cp == U':' || core::is_white_space(cp)) continue;
      if (at + 3 <= line.size() && core::equals_ascii_ci(std::string_view(line).substr(at, 3), "rem")) {
        // Rem must be followed by a blank, a line break, a colon or the end of the line; otherwise
        // names such as "remove" would be cut.
        const bool ends = at + 3 == line.size() || std::string_view(" \t\n\f\r:").find(line[at + 3]) != std::string_view::npos;
        if (ends) {
          line.erase(at);
          return;
        }
      }
      statement_start = false;
    } else if (cp == U':') {
      statement_start = true;
    }
  }
}

// Runs the same three steps as the loop in review_vba_source, in the same order: blank literals,
// cut Rem, split into tokens.
std::vector<std::string> scan_vba_line_tokens(std::string_view line) {
  std::string code = code_of(line);
  cut_rem_statement(code);
  return tokens_of(code);
}

JsonValue review_vba_source(std::string_view source) {
  std::vector<std::string> lines;
  // The condition allows start to equal the size, so text after the last line feed is taken even
  // when empty: "a\n" gives "a" and an empty line. The break on reaching the end is what stops the
  // loop.
  for (std::size_t start = 0; start <= source.size();) {
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == source.size()) break;
    start = end + 1;
  }
  // The loop above yields one empty line for empty input; dropping it means nothing is scanned,
  // and the reply keeps its full set of keys with empty lists.
  if (source.empty()) lines.clear();

  std::uint64_t procedure_count = 0;
  JsonValue procedures = JsonValue::array();
  JsonValue classified = JsonValue::array();
  JsonValue events = JsonValue::array();
  JsonValue auto_macros = JsonValue::array();
  JsonValue locations = JsonValue::array();
  bool locations_truncated = false;
  JsonValue declarations = JsonValue::array();
  bool declarations_truncated = false;
  std::map<std::string, IndicatorLines> indicators;
  // Last token of a continued line, kept as an owned copy because the tokens it came from die with
  // their iteration.
  std::optional<std::string> carried;

  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::uint64_t number = index + 1;
    // The steps of scan_vba_line_tokens are spelled out here because the stripped text is needed
    // again below, where the continuation mark is looked for.
    std::string code = code_of(lines[index]);
    cut_rem_statement(code);
    const std::vector<std::string> tokens = tokens_of(code);

    if (const std::optional<std::string> name = procedure_header(tokens)) {
      if (procedure_count < std::numeric_limits<std::uint64_t>::max()) ++procedure_count;
      if (procedures.items().size() < kMaxProcedureNames) {
        procedures.push_back(*name);
        if (const std::optional<Classified> kind = classify_vba_procedure(*name)) {
          JsonValue object = JsonValue::object();
          object.set("event", kind->event);
          object.set("kind", kind->kind);
          object.set("name", *name);
          // Pushed as a copy, since the same object may be moved into the event list further down.
          classified.push_back(object);
          // This limit affects the locations alone; the classified, event and auto-macro lists go
          // on growing up to the name cap.
          if (locations.items().size() < kMaxProcedureLocations) {
            JsonValue at = JsonValue::object();
            at.set("event", kind->event);
            at.set("kind", kind->kind);
            at.set("line", number);
            at.set("name", *name);
            locations.push_back(std::move(at));
          } else {
            locations_truncated = true;
          }
          if (kind->kind == "auto_macro") {
            auto_macros.push_back(*name);
          } else {
            events.push_back(std::move(object));
          }
        }
      }
    }
    if (const std::optional<NativeDeclaration> declared = native_declaration(tokens, number)) {
      if (declarations.items().size() < kMaxDeclarations) {
        declarations.push_back(declared->to_json());
      } else {
        declarations_truncated = true;
      }
    }

    for (const std::string& token : tokens) {
      if (std::find(kRiskyIdentifiers.begin(), kRiskyIdentifiers.end(), token) != kRiskyIdentifiers.end())
        record_indicator(indicators, token, number);
    }
    std::vector<std::string> joined;
    if (carried) joined.push_back(*carried);
    joined.insert(joined.end(), tokens.begin(), tokens.end());
    if (has_pair(joined, "application", "run")) record_indicator(indicators, "application.run", number);
    if (has_pair(joined, "application", "onkey")) record_indicator(indicators, "application.onkey", number);
    if (has_pair(joined, "querytable", "refresh")) record_indicator(indicators, "querytable.refresh", number);
    if (has_pair(joined, "workbook", "refreshall")) record_indicator(indicators, "workbook.refreshall", number);
    // Tokens are compared whole, so "thisworkbook" does not match the "workbook" test before it
    // and needs its own.
    if (has_pair(joined, "thisworkbook", "refreshall")) record_indicator(indicators, "thisworkbook.refreshall", number);
    if (has_pair(joined, "workbookconnection", "refresh"))
      record_indicator(indicators, "workbookconnection.refresh", number);

    // A line continued with " _" carries its last token into the next line's pairs.
    carried.reset();
    std::string_view trimmed = code;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\r' ||
                                trimmed.back() == '\n' || trimmed.back() == '\f' || trimmed.back() == '\v'))
      trimmed.remove_suffix(1);
    // The underscore needs a blank before it; otherwise a line ending in an identifier such as
    // "total_" would pass for a continued one.
    if (trimmed.size() >= 2 && trimmed.back() == '_' &&
        (trimmed[trimmed.size() - 2] == ' ' || trimmed[trimmed.size() - 2] == '\t')) {
      // The continuation mark is itself a token, because an underscore is a word character, so the
      // search goes backwards past it to the last real token.
      for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        if (*it != "_") {
          carried = *it;
          break;
        }
      }
    }
  }

  JsonValue names = JsonValue::array();
  JsonValue indicator_locations = JsonValue::array();
  // The map iterates in name order, so both lists come out sorted and entry n of one describes the
  // same indicator as entry n of the other.
  for (const auto& [name, at] : indicators) {
    names.push_back(name);
    JsonValue entry = JsonValue::object();
    JsonValue line_list = JsonValue::array();
    for (const std::uint64_t line : at.lines) line_list.push_back(line);
    entry.set("lines", std::move(line_list));
    entry.set("name", name);
    entry.set("truncated", at.truncated);
    indicator_locations.push_back(std::move(entry));
  }
  JsonValue review = JsonValue::object();
  review.set("autoMacros", std::move(auto_macros));
  review.set("classifiedProcedures", std::move(classified));
  review.set("eventProcedures", std::move(events));
  review.set("executed", false);
  review.set("indicatorLocations", std::move(indicator_locations));
  review.set("indicators", std::move(names));
  review.set("kind", "static_identifier_scan");
  review.set("nativeDeclarations", std::move(declarations));
  review.set("nativeDeclarationsTruncated", declarations_truncated);
  review.set("note",
             "Heuristic source-review indicators and line locations only; they do not prove behavior or safety and "
             "are not a VBA parser.");
  review.set("procedureCount", procedure_count);
  review.set("procedureLocations", std::move(locations));
  review.set("procedureLocationsTruncated", locations_truncated);
  // Works because the count goes on past the cap: 256 procedures give false, 257 give true.
  const bool names_truncated = procedure_count > kMaxProcedureNames;
  review.set("procedures", std::move(procedures));
  review.set("proceduresTruncated", names_truncated);
  review.order_keys_deep();
  return review;
}

// Without a "module" parameter the reply is just the listing; with one it also carries that
// module's review and full source. Having no active document, no VBA project, an unreadable
// project or an unknown module name ends the command with an error.
CommandResult<JsonValue> vba_source(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::SharedBytes& bytes = doc->workbook->vba_project;
  if (!bytes) return CommandError::invalid_params(kVba, "This workbook has no preserved VBA project.");
  core::Result<package::VbaProject> project = package::read_vba_project(*bytes);
  if (!project.ok()) return CommandError::invalid_params(kVba, project.error());
  JsonValue modules = JsonValue::array();
  for (const package::VbaModule& module : project.value().modules) {
    JsonValue entry = JsonValue::object();
    entry.set("kind", package::vba_module_kind_name(module.kind));
    entry.set("name", module.name);
    entry.set("private", module.is_private);
    entry.set("readOnly", module.read_only);
    // The length in bytes, not in characters or lines, so a caller can judge the size before
    // asking for the text.
    entry.set("sourceBytes", static_cast<std::uint64_t>(module.source.size()));
    entry.set("stream", module.stream);
    modules.push_back(std::move(entry));
  }
  JsonValue reply = JsonValue::object();
  reply.set("codePage", static_cast<std::uint64_t>(project.value().code_page));
  reply.set("executed", false);
  reply.set("modules", std::move(modules));
  if (const std::optional<std::string> wanted = arg_str(params, "module")) {
    const auto& list = project.value().modules;
    // Takes the first module whose name matches without regard to ASCII case. The reply then gives
    // the stored spelling, which can differ from the requested one.
    const auto found = std::find_if(list.begin(), list.end(), [&wanted](const package::VbaModule& m) {
      return core::equals_ascii_ci(m.name, *wanted);
    });
    if (found == list.end()) return CommandError::invalid_params(kVba, "No such VBA module.");
    reply.set("module", found->name);
    reply.set("review", review_vba_source(found->source));
    reply.set("source", found->source);
  }
  reply.order_keys_deep();
  return reply;
}

}  // namespace tabloom::engine
