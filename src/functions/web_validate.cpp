// The validation rows ISEMAIL and ISURL: syntax tests of e-mail addresses,
// domain names, URL authorities (host names, IPv4 and IPv6 addresses,
// ports) and the supported URL schemes. Nothing contacts a server.
#include "core/unicode.h"
#include "functions/internal/operator_codes.h"
#include "functions/internal/web_parts.h"
#include "functions/text_common.h"

namespace tabloom::functions {

using core::Value;

namespace {

// Decides by syntax alone whether a text is an e-mail address or a URL. is_url_text picks a rule
// by scheme and passes the rest to is_email_address or is_url_authority, and these lead down to
// the tests for domain names, IPv4 and IPv6. The helpers work on views of the caller's text and
// keep no state. text_test_row adapts the two top-level tests to the function table. Lengths are
// limited in bytes, not characters.
constexpr std::size_t kMaxEmailBytes = 254;
constexpr std::size_t kMaxLocalBytes = 64;
constexpr std::size_t kMaxDomainBytes = 253;
constexpr std::size_t kMaxLabelBytes = 63;
constexpr std::size_t kMaxUrlBytes = 131'068;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a character that is no hex digit, which ipv6_group_count uses as its test.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One label of a domain name; `last` adds the top-level rules.
bool is_domain_label(std::string_view label, bool last) {
  if (label.empty() || label.size() > kMaxLabelBytes) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  // The last label must have at least two bytes and, below, consist of alphabetic characters
  // alone, so "example.c" and "example.123" both fail.
  if (last && label.size() < 2) return false;
  for (std::size_t pos = 0; pos < label.size();) {
    // Decoding advances pos by a whole character, so the rules apply to code points and not to
    // single bytes.
    const char32_t cp = core::decode_utf8(label, pos);
    if (!is_domain_label_char(cp)) return false;
    if (last && !core::is_alphabetic(cp)) return false;
  }
  return true;
}

// A decimal number 0 to 255 without a leading zero.
bool is_ipv4_part(std::string_view part) {
  // Three digits at most also keeps the sum below far from overflowing an int.
  if (part.empty() || part.size() > 3) return false;
  // "0" passes while "01" and "00" do not.
  if (part.size() > 1 && part.front() == '0') return false;
  int value = 0;
  for (char c : part) {
    if (!is_digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value <= 255;
}

bool is_ipv4_address(std::string_view text) {
  // Four parts of three digits and three dots make 15 characters, so a longer text cannot match.
  if (text.size() > 15) return false;
  std::size_t parts = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (!is_ipv4_part(part)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // Counted at the end, so "1.2.3" and "1.2.3.4.5" fail although each of their parts is valid.
  return parts == 4;
}

// The 16-bit groups of a ":"-separated list of 1 to 4 hex digits each, the
// last of which may be a dotted IPv4 address (two groups) when `ipv4_last`;
// -1 when malformed. The empty list has no groups.
int ipv6_group_count(std::string_view list, bool ipv4_last) {
  if (list.empty()) return 0;
  int count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = list.find(':', start);
    const bool last = colon == std::string_view::npos;
    const std::string_view group = list.substr(start, last ? std::string_view::npos : colon - start);
    if (last && ipv4_last && group.find('.') != std::string_view::npos) {
      return is_ipv4_address(group) ? count + 2 : -1;
    }
    // An empty group comes from a leading, trailing or doubled colon and makes the list malformed.
    if (group.empty() || group.size() > 4) return -1;
    for (char c : group) {
      if (hex_value(c) < 0) return -1;
    }
    ++count;
    if (last) return count;
    start = colon + 1;
  }
}

}  // namespace

// An IPv6 address in its standard text form: eight groups, or fewer with
// one "::" standing for at least one zero group.
bool is_ipv6_address(std::string_view text) {
  const std::size_t gap = text.find("::");
  // Without a gap all eight groups must be written out.
  if (gap == std::string_view::npos) return ipv6_group_count(text, true) == 8;
  const std::string_view head = text.substr(0, gap);
  const std::string_view tail = text.substr(gap + 2);
  // A second gap would leave it open how many zero groups each one stands for.
  if (tail.find("::") != std::string_view::npos) return false;
  // A dotted address may stand only at the very end, so the part before the gap does not allow
  // one.
  const int h = ipv6_group_count(head, false);
  const int t = ipv6_group_count(tail, true);
  // The gap must replace at least one group, so at most seven may be written. "::" alone gives 0 +
  // 0 and passes; eight written groups around a gap fail.
  return h >= 0 && t >= 0 && h + t <= 7;
}

// Needs at least one dot and walks the labels from left to right. A trailing dot leaves an empty
// last label, which is_domain_label rejects.
bool is_domain_name(std::string_view text) {
  if (text.size() > kMaxDomainBytes || text.find('.') == std::string_view::npos) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const bool last = dot == std::string_view::npos;
    const std::string_view label = text.substr(start, last ? std::string_view::npos : dot - start);
    if (!is_domain_label(label, last)) return false;
    if (last) return true;
    start = dot + 1;
  }
}

bool is_email_address(std::string_view text) {
  if (text.size() > kMaxEmailBytes) return false;
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) return false;
  const std::string_view local = text.substr(0, at);
  const std::string_view domain = text.substr(at + 1);
  if (local.empty() || local.size() > kMaxLocalBytes) return false;
  // Dots may separate parts of the local name but not start it, end it or follow each other: "a.b"
  // passes, "a..b" fails.
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
  for (char c : local) {
    if (!is_email_local_byte(static_cast<unsigned char>(c))) return false;
  }
  // Labels are judged as decoded characters, so this extra test is what limits mail domains to
  // ASCII.
  return core::is_ascii(domain) && is_domain_name(domain);
}

bool is_url_authority(std::string_view text) {
  std::string_view authority = text.substr(0, text.find_first_of("/?#"));
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos)
    authority = host_after_at({authority.substr(0, at), authority.substr(at + 1)});
  if (!authority.empty() && authority.front() == '[') {
    // The bracketed form is handled first because the colons inside an IPv6 address would
    // otherwise be taken for the start of a port.
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    if (!is_ipv6_address(authority.substr(1, close - 1))) return false;
    const std::string_view after = authority.substr(close + 1);
    return after.empty() || (after.front() == ':' && is_valid_port(after.substr(1)));
  }
  const std::size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (colon != std::string_view::npos && is_bad_port(authority.substr(colon + 1))) return false;
  return is_domain_name(host) || is_ipv4_address(host);
}

// Refuses spaces and control characters anywhere in the text before looking at its structure, so
// the later tests need not search for them.
bool is_url_text(std::string_view text) {
  if (text.size() > kMaxUrlBytes) return false;
  for (std::size_t pos = 0; pos < text.size();) {
    if (is_url_space_or_control(core::decode_utf8(text, pos))) return false;
  }
  const std::size_t colon = text.find(':');
  // A text without a colon is tested as a bare host, so "example.com/path" passes.
  if (colon == std::string_view::npos) return is_url_authority(text);
  // Lower case makes the comparisons below ignore the case of the scheme: "HTTP" and "http" are
  // the same.
  const std::string scheme = core::to_ascii_lower(text.substr(0, colon));
  const std::string_view rest = text.substr(colon + 1);
  // For mailto, everything from the first "?" on is cut off and not tested.
  if (scheme == "mailto") return is_email_address(rest.substr(0, rest.find('?')));
  if (scheme == "news" || scheme == "aim") return !rest.empty();
  if (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "gopher" || scheme == "telnet") {
    return rest.substr(0, 2) == "//" && is_url_authority(rest.substr(2));
  }
  return false;
}

namespace {

// The test is a template argument, so each row gets a plain function that fits the table. A
// missing argument gives its error, while a value that is not a text gives FALSE.
template <bool (*Test)(std::string_view)>
Value text_test_row(ArgList args, EvalContext&) {
  ArgResult<const FunctionArg*> first = required_arg(args, 0);
  if (!first.ok()) return Value::error(first.error());
  const Value v = first.value()->value.to_scalar();
  // The type is tested first, so text_value is read only from a text.
  return Value::boolean(v.is_text() && Test(v.text_value()));
}

constexpr NamedImpl kWebValidateImpls[] = {
    {"ISEMAIL", text_test_row<is_email_address>},
    {"ISURL", text_test_row<is_url_text>},
};

}  // namespace

std::span<const NamedImpl> web_validate_impls() { return kWebValidateImpls; }

}  // namespace tabloom::functions
