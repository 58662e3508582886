// ISEMAIL and ISURL and the syntax tests under them: e-mail addresses,
// domain names and their label characters, URL authorities with IPv4 and
// IPv6 hosts and ports, the space and control test, and the schemes.
#include "functions/internal/operator_codes.h"
#include "functions/internal/web_parts.h"
#include "text_test_util.h"

namespace tabloom::functions {
namespace web_validate_test {
namespace {

using namespace text_testing;

// Runs the syntax checks under ISEMAIL and ISURL over tables of texts with expected verdicts, then
// the two functions through their registry rows. The checks build on smaller ones, from single
// bytes and code points through ports and IPv6 addresses to whole addresses and URLs, and each
// level has its own table. Most limits are tested on both sides, with the longest accepted text
// and one that goes past it.
struct TextCase {
  std::string text;
  bool accepted;
};

// A plain function pointer lets checks with the same signature share one loop; the label tells
// their failures apart.
void expect_text_cases(bool (*test)(std::string_view), std::span<const TextCase> cases, const char* what) {
  for (const TextCase& c : cases) EXPECT_EQ(test(c.text), c.accepted) << what << ": " << c.text;
}

TEST(WebValidateTest, EmailAddresses) {
  const std::string local64(64, 'a');
  const std::string domain_tail = ".example.com";
  // 254 bytes in all: a 64-byte local part, "@", then labels of 63 bytes.
  const std::string label63(63, 'b');
  const std::string long_domain = label63 + "." + label63 + "." + std::string(57, 'c') + ".org";
  const std::string at_limit = local64 + "@" + long_domain;
  // Stops the test if the construction is off, since the boundary cases below rely on 64 + 1 + 63
  // + 1 + 63 + 1 + 57 + 4 = 254.
  ASSERT_EQ(at_limit.size(), 254u);
  // Dots may not lead, trail or double in the local part. The domain needs at least two labels,
  // the last of two or more letters, so "c" and "c0m" fail. Non-ASCII letters are refused on both
  // sides of the at sign, although the domain check further down accepts them. The last case
  // breaks two limits at once: a 65-byte local part and 255 bytes in total.
  const TextCase cases[] = {
      {"first.last@example.org", true},
      {"a@b.co", true},
      {"x+tag!#$%&'*/=?^_`{|}~-@example.com", true},
      {".first@example.org", false},
      {"first.@example.org", false},
      {"fi..rst@example.org", false},
      {"first@example", false},
      {"first@example.c", false},
      {"first@example.c0m", false},
      {"first@ex\u00e4mple.com", false},
      {"f\u00e9@example.com", false},
      {"a b@example.com", false},
      {"a,b@example.com", false},
      {"@example.com", false},
      {"no-at-sign.example.com", false},
      {"a@b@example.com", false},
      {"a@-example.com", false},
      {"a@example-.com", false},
      {"a@exa-mple.com", true},
      {"a@example..com", false},
      {local64 + "@example.com", true},
      {local64 + "a@example.com", false},
      {at_limit, true},
      {"a" + at_limit, false},
  };
  expect_text_cases(is_email_address, cases, "email");
}

TEST(WebValidateTest, EmailLocalBytes) {
  const std::string_view punctuation = ".!#$%&'*+-/=?^_`{|}~";
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end. Bytes from 128 up match nothing in the expectation, so parts of UTF-8 sequences must be
  // refused.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const bool expected = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                          (b != 0 && punctuation.find(static_cast<char>(b)) != std::string_view::npos);
    EXPECT_EQ(is_email_local_byte(byte), expected) << b;
  }
}

TEST(WebValidateTest, DomainNames) {
  // A label may have 63 characters and the whole name 253: three labels of 63, three dots and 61
  // more make 253, and 62 more make 254. A trailing dot is refused.
  const TextCase cases[] = {
      {"example.com", true},
      {"sub.example.co", true},
      {"xn--bcher-kva.example", true},
      {"b\u00fccher.example", true},         // letters of any script
      {"\u0661\u0662\u0663.example", true},  // Arabic-Indic digits
      {"example", false},
      {"example.c", false},
      {"example.c1", false},
      {"ex_ample.com", false},
      {"ex ample.com", false},
      {"-example.com", false},
      {".example.com", false},
      {"example.com.", false},
      {std::string(63, 'a') + ".com", true},
      {std::string(64, 'a') + ".com", false},
      {std::string(63, 'a') + "." + std::string(63, 'a') + "." + std::string(63, 'a') + "." +
           std::string(61, 'a'),
       true},
      {std::string(63, 'a') + "." + std::string(63, 'a') + "." + std::string(63, 'a') + "." +
           std::string(62, 'a'),
       false},
  };
  expect_text_cases(is_domain_name, cases, "domain");
  // Judges one code point without its position: a hyphen passes here, while "-example.com" fails
  // as a name. The dot fails because it separates labels.
  EXPECT_TRUE(is_domain_label_char(U'\u00e9'));
  EXPECT_TRUE(is_domain_label_char(U'\u0663'));
  EXPECT_TRUE(is_domain_label_char(U'\u2167'));  // a letter number (Roman numeral eight)
  EXPECT_TRUE(is_domain_label_char(U'\u00bd'));  // an other number (one half)
  EXPECT_TRUE(is_domain_label_char(U'-'));
  EXPECT_FALSE(is_domain_label_char(U'_'));
  EXPECT_FALSE(is_domain_label_char(U' '));
  EXPECT_FALSE(is_domain_label_char(U'.'));
}

TEST(WebValidateTest, SpacesAndControls) {
  const char32_t refused[] = {U'\t',  U'\n',  U'\v',  U'\f',  U'\r',  U' ',   0x85, 0xA0, 0x1680, 0x2000,
                              0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0x00, 0x1F, 0x7F,   0x9F};
  for (char32_t cp : refused) EXPECT_TRUE(is_url_space_or_control(cp)) << static_cast<std::uint32_t>(cp);
  // Neighbours of refused values: U+00A1 follows the no-break space, and U+200B, the zero width
  // space, lies just past the refused U+200A.
  const char32_t allowed[] = {U'a', U'/', U'~', 0xA1, 0x200B, 0x1F600};
  for (char32_t cp : allowed) EXPECT_FALSE(is_url_space_or_control(cp)) << static_cast<std::uint32_t>(cp);
}

TEST(WebValidateTest, Ports) {
  // One plus sign and any number of leading zeros are accepted; only the value is limited, to
  // 65535. The twenty nines exceed 64 bits, so parsing must refuse them rather than wrap into
  // range.
  const TextCase cases[] = {
      {"65535", true},
      {"0", true},
      {"080", true},
      {"+80", true},
      {"00000000065535", true},
      {"65536", false},
      {"-1", false},
      {"8o", false},
      {"8 0", false},
      {"", false},
      {"+", false},
      {"++80", false},
      {"99999999999999999999", false},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(is_valid_port(c.text), c.accepted) << c.text;
    // is_bad_port must be the exact opposite for every text, including the empty one.
    EXPECT_EQ(is_bad_port(c.text), !c.accepted) << c.text;
  }
}

TEST(WebValidateTest, Ipv6Addresses) {
  const TextCase cases[] = {
      {"::1", true},
      {"::", true},
      {"1:2:3:4:5:6:7:8", true},
      {"2001:db8::8a2e:370:7334", true},
      {"1:2:3:4:5:6:7::", true},
      {"::ffff:192.0.2.128", true},
      {"1:2:3:4:5:6:1.2.3.4", true},
      {"ABCD:ef01::", true},
      {"1:2:3:4:5:6:7:8:9", false},
      {"1:2:3:4:5:6:7", false},
      {"1::2::3", false},
      {":::", false},
      {":1::", false},
      {"12345::", false},
      {"g::", false},
      {"1:2:3:4:5:6:7:8::", false},
      {"1.2.3.4::", false},
      {"::1.2.3.256", false},
      {"1:2:3:4:5:6:7:1.2.3.4", false},
      {"fe80::1%eth0", false},
      {"", false},
  };
  expect_text_cases(is_ipv6_address, cases, "ipv6");
}

TEST(WebValidateTest, Urls) {
  const TextCase cases[] = {
      {"example.com", true},
      {"example.com/path/to?q=1#frag", true},
      {"https://user:pw@example.com:8443/a/b?c=d#e", true},
      {"http://[::1]:8080/", true},
      {"http://[::1]", true},
      {"http://[::1]x", false},
      {"http://[::1]:", false},
      {"http://[::1", false},
      {"http://[1::2::3]/", false},
      {"HTTP://Example.COM", true},
      {"http://192.168.0.1/", true},
      {"http://256.1.1.1/", false},
      {"http://01.1.1.1/", false},
      {"http://1.1.1/", false},
      {"ftp://files.example.org", true},
      {"ftp:files.example.org", false},
      {"gopher://a.example.com", true},
      {"telnet://a.example.com:23", true},
      {"http://example.com:99999", false},
      {"http://example.com:/", false},
      {"http://a@b@example.com/", true},  // the host follows the last at sign
      {"http://example.com@bad_host/", false},
      {"news:comp.lang", true},
      {"news:", false},
      {"aim:goim?screenname=x", true},
      {"mailto:someone@example.com?subject=hi", true},
      {"mailto:someone", false},
      {"example.com:8080", false},  // "example.com" taken as an unknown scheme
      {"file:///etc/passwd", false},
      {"http://exa mple.com", false},
      {"http://example.com/\u00a0", false},
      {"http://example.com/\t", false},
      {"http://b\u00fccher.example/", true},
      {"localhost", false},
      {"", false},
  };
  expect_text_cases(is_url_text, cases, "url");
  // Takes the pieces between at signs and returns the last, so anything before it counts as user
  // information.
  EXPECT_EQ(host_after_at({"user", "host.example"}), "host.example");
}

TEST(WebValidateTest, RowsRefuseNonText) {
  // Numbers, booleans and errors answer FALSE; the error is not passed on. A range is answered
  // cell by cell.
  const Case cases[] = {
      {"ISEMAIL", {num(123)}, boolean(false)},
      {"ISEMAIL", {err(CellError::NA)}, boolean(false)},
      {"ISEMAIL", {arr({{txt("a@b.co"), num(1)}})}, arr({{boolean(true), boolean(false)}})},
      {"ISURL", {boolean(true)}, boolean(false)},
      {"ISURL", {txt("example.com")}, boolean(true)},
  };
  expect_cases(cases);
  // An error as the argument gives FALSE, but a missing argument is still #VALUE!.
  EXPECT_EQ(call("ISURL", {}), err(CellError::Value));
}

TEST(WebValidateTest, LongUrlText) {
  // 131,068 bytes is the longest URL text looked at.
  const std::string path(131'068 - 12, 'p');
  // "example.com/" is 12 bytes, so this text has exactly 131,068. The extra "p" below is an
  // ordinary path character, leaving length as the only reason to refuse.
  EXPECT_TRUE(is_url_text("example.com/" + path));
  EXPECT_FALSE(is_url_text("example.com/" + path + "p"));
}

}  // namespace
}  // namespace web_validate_test
}  // namespace tabloom::functions
