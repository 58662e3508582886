// The clipboard bridge: copies put the engine's flavours on the system
// clipboard; pastes choose between the engine's own copy and the system's text.
#include "gui/app/internal/clipboard.h"

#include "gui/app/internal/app.h"
#include "gui/app/internal/control_methods.h"
#include "gui/internal/log.h"
#include "gui/internal/params.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Copy and cut run an engine command, turn its plain text into CR LF lines and write it through
// the host's optional callbacks, while session.cut_text remembers the last cut. Paste reads the
// host's text, compares it with the texts the session remembers, and runs edit.paste either
// without parameters or with the text and any HTML. Comparisons disregard line-end differences.
std::string clipboard_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  bool field_start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A quote opens a quoted field only at the start of the text or after a tab or LF; elsewhere
    // it is an ordinary character.
    if (field_start && c == '"') {
      // A quoted field: copied unchanged up to its closing quote.
      std::size_t j = i + 1;
      for (; j < text.size(); ++j) {
        if (text[j] != '"') continue;
        // A doubled quote is an escaped one inside the field, so both are stepped over and the
        // search goes on.
        if (j + 1 < text.size() && text[j + 1] == '"') {
          ++j;
          continue;
        }
        break;
      }
      // Only a field that ends at its closing quote is quoted: "a"b is text.
      const bool closes =
          j < text.size() && (j + 1 == text.size() || text[j + 1] == '\t' || text[j + 1] == '\n' ||
                              (text[j + 1] == '\r' && j + 2 < text.size() && text[j + 2] == '\n'));
      if (closes) {
        out.append(text.substr(i, j - i + 1));
        // Resumes at the separator after the closing quote, so a line break inside the field, as
        // in "x\ny", stays a bare LF.
        i = j;
        field_start = false;
        continue;
      }
    }
    // An LF already preceded by CR is kept as it is: a\nb and a\r\nb both give a\r\nb.
    if (c == '\n' && (i == 0 || text[i - 1] != '\r')) {
      out += "\r\n";
    } else {
      out += c;
    }
    field_start = c == '\t' || c == '\n';
  }
  return out;
}

// An absent text equals nothing, not even another absent one. Trailing line ends are dropped too,
// so "a\r\nb\r\n" equals "a\nb"; a lone CR in the middle still counts.
bool texts_equal_ignoring_line_end(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return false;
  // Other programs holding the clipboard may turn CR LF into LF; our own
  // copy is still ours then.
  auto strip = [](std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
      out += t[i];
    }
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
    return out;
  };
  return strip(*a) == strip(*b);
}

// A missing callback, a failed read and empty text all come back as std::nullopt, so callers have
// one case to test.
std::optional<std::string> GuiApp::read_clipboard_text() const {
  if (!host.read_clipboard_plain) return std::nullopt;
  std::optional<std::string> text = host.read_clipboard_plain();
  if (!text || text->empty()) return std::nullopt;
  return text;
}

void GuiApp::copy_to_system_clipboard(ClipboardTake take) {
  JsonValue p = JsonValue::object();
  // Tells the engine whether the host has a way to write HTML.
  p.set("html", static_cast<bool>(host.set_clipboard_html));
  engine::CommandResult<JsonValue> r = run_guarded(take == ClipboardTake::Cut ? "edit.cut" : "edit.copy", std::move(p));
  // On failure the remembered texts and the system clipboard stay as they were.
  if (!r.ok()) {
    report_command_error(r.error());
    return;
  }
  const std::optional<std::string> plain = text_param(r.value(), "text");
  if (!plain) return;
  const std::string text = clipboard_line_breaks(*plain);
  session.copied_text.reset();
  if (take == ClipboardTake::Cut) {
    std::string lf;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      lf += text[i];
    }
    session.cut_text = std::move(lf);
  } else {
    session.cut_text.reset();
  }
  // The HTML writer takes the plain text as well, so its success ends the copy; without HTML, or
  // when that write fails, the plain writer below is used.
  if (const std::optional<std::string> html = text_param(r.value(), "html");
      html && host.set_clipboard_html) {
    core::Status put = host.set_clipboard_html(*html, text);
    if (put.ok()) return;
    log_record(LogLevel::Warn, "tabloom::gui",
               "HTML clipboard unavailable; copying plain text: " + put.error());
  }
  if (host.set_clipboard_plain) host.set_clipboard_plain(text);
}

void GuiApp::paste_into_selection() {
  const std::optional<std::string> text = read_clipboard_text();
  // With no text on the system clipboard, the paste goes to the engine without parameters.
  if (text && (!engine.has_clipboard() || !texts_equal_ignoring_line_end(text, session.copied_text))) {
    paste_text(*text);
    return;
  }
  execute_and_report("edit.paste", JsonValue::object());
}

void GuiApp::paste_text(const std::string& text) {
  if (texts_equal_ignoring_line_end(text, session.cut_text) && !engine.has_clipboard()) {
    execute_and_report("edit.paste", JsonValue::object());
    return;
  }
  // Pasting any other text ends the memory of the last cut.
  if (!texts_equal_ignoring_line_end(text, session.cut_text)) session.cut_text.reset();
  JsonValue p = JsonValue::object();
  if (host.read_clipboard_html) {
    if (std::optional<std::string> html = host.read_clipboard_html()) p.set("html", *html);
  }
  p.set("text", text);
  execute_and_report("edit.paste", std::move(p));
}

}  // namespace tabloom::gui
