// Ink textures: the rules in their order, signature and id checks, header
// dimensions, decoded size, ids and the JSON form.
#include "model/ink.h"

#include <gtest/gtest.h>

#include <string>

#include "style_test_util.h"

namespace tabloom::model {
namespace ink_test {
namespace {

using style_testing::expect_read_error;
using style_testing::read_ok;
using style_testing::to_json;

// Builds small PNG and JPEG headers by hand, without pixel data, and feeds them to the texture
// code. The same bytes go through the field rules, the content id, the signature check, the header
// reader and the JSON form. The checks run in a fixed order and report the first failure, so many
// cases break several rules at once to pin that order. Messages from the rules are compared in
// full, so a change of wording has to be made in these constants as well.
constexpr char kNameRule[] = "texture name must be 1\u2013128 bytes without control characters";
constexpr char kMimeRule[] = "textures must be PNG or JPEG images";
constexpr char kDataRule[] = "texture data must be non-empty and at most 4 MiB";
constexpr char kSizeRule[] = "textures are limited to 4096 pixels per side and 4 million pixels";
constexpr char kSignature[] = "texture signature does not match PNG/JPEG MIME type";
constexpr char kIdMismatch[] = "texture id does not match its content";

// Writes the highest byte first, as PNG stores its numbers: 300 becomes 0, 0, 1, 44.
void put_be32(Bytes& b, std::uint32_t v) {
  for (int s : {24, 16, 8, 0}) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// The signature and the IHDR chunk of a PNG file (the CRC is not checked).
Bytes png_header(std::uint32_t width, std::uint32_t height) {
  Bytes b = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // The length counts the chunk body alone: 4 bytes of width, 4 of height and 5 more. With the
  // 8-byte signature before it, the chunk type starts at byte 12, the width at 16 and the height
  // at 20; tests below cut and alter at these places.
  put_be32(b, 13);
  for (char c : std::string("IHDR")) b.push_back(static_cast<std::uint8_t>(c));
  put_be32(b, width);
  put_be32(b, height);
  // The first five bytes complete the 13-byte body, and the last four fill the place of the CRC.
  for (std::uint8_t x : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(x);
  return b;
}

// SOI, an APP0 segment, fill bytes, then a baseline start-of-frame segment.
Bytes jpeg_header(std::uint16_t width, std::uint16_t height, std::uint8_t sof = 0xC0) {
  // The segment length 0x0010 is 16 and includes its own two bytes, so 14 bytes of content follow
  // and the segment ends at byte 20.
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
  for (int i = 0; i < 14; ++i) b.push_back(static_cast<std::uint8_t>(i));
  // The extra 0xFF is a fill byte that a reader must skip before it finds the marker code. The
  // length 0x0011 is 17: 2 for itself, 1 for precision, 4 for the dimensions and 10 for the
  // components.
  b.insert(b.end(), {0xFF, 0xFF, sof, 0x00, 0x11, 0x08});
  // JPEG stores height before width, the reverse of the parameter order here.
  b.insert(b.end(), {static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                     static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width)});
  b.insert(b.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  return b;
}

// Turns the absence of an error into "ok", so that passing and failing cases compare as plain
// strings.
std::string validation(std::string_view name, std::string_view mime, std::uint32_t w, std::uint32_t h,
                       std::size_t len) {
  return validate_ink_texture(name, mime, w, h, len).value_or("ok");
}

TEST(InkTexture, NameRule) {
  EXPECT_EQ(validation(std::string(128, 'a'), "image/png", 1, 1, 1), "ok");
  EXPECT_EQ(validation(std::string(129, 'a'), "image/png", 1, 1, 1), kNameRule);
  std::string three_byte;
  // The limit counts bytes, not characters: 43 characters of 3 bytes make 129 and fail, while 42
  // make 126 and pass.
  for (int i = 0; i < 43; ++i) three_byte += "\u20ac";  // 129 bytes
  EXPECT_EQ(validation(three_byte, "image/png", 1, 1, 1), kNameRule);
  EXPECT_EQ(validation(three_byte.substr(3), "image/png", 1, 1, 1), "ok");
  // Names of nothing but white space fail, wide Unicode spaces included. The control characters
  // cover more than ASCII: U+0085 takes two bytes in UTF-8, so a test of single bytes below 0x20
  // would miss it.
  for (const char* bad : {"", "   ", "\u3000\u2003", "a\tb", "a\u0085b", "a\u007Fb", "a\x01"})
    EXPECT_EQ(validation(bad, "image/png", 1, 1, 1), kNameRule) << bad;
  EXPECT_EQ(validation(" brush", "image/png", 1, 1, 1), "ok");
  // The explicit length keeps the zero byte in the name. As a C string it would end after "a" and
  // pass.
  EXPECT_EQ(validation(std::string_view("a\0b", 3), "image/png", 1, 1, 1), kNameRule);
}

TEST(InkTexture, MimeDataAndSizeRules) {
  // The type must match exactly: other letter case, a leading space or the short form "jpg" is
  // refused.
  for (const char* mime : {"image/PNG", "IMAGE/JPEG", "image/jpg", " image/png", "image/gif", ""})
    EXPECT_EQ(validation("n", mime, 1, 1, 1), kMimeRule) << mime;
  EXPECT_EQ(validation("n", "image/jpeg", 1, 1, 1), "ok");
  EXPECT_EQ(validation("n", "image/png", 1, 1, 0), kDataRule);
  EXPECT_EQ(validation("n", "image/png", 1, 1, 4194305), kDataRule);
  EXPECT_EQ(validation("n", "image/png", 1, 1, 4194304), "ok");
  struct Size {
    std::uint32_t w, h;
    bool ok;
  };
  // The pixel limit is 4,000,000 and inclusive: 2000 * 2000 just fits, 4096 * 976 = 3,997,696
  // passes and 4096 * 977 = 4,001,792 does not. For the last pair a 32-bit product would wrap to 1
  // and look tiny.
  const Size sizes[] = {{4096, 976, true}, {2000, 2000, true}, {4096, 977, false},
                        {0, 5, false},     {5, 0, false},      {4097, 1, false},
                        {1, 4097, false},  {4096, 1, true},    {4294967295u, 4294967295u, false}};
  for (const Size& s : sizes)
    EXPECT_EQ(validation("n", "image/png", s.w, s.h, 1), s.ok ? "ok" : kSizeRule) << s.w << "x" << s.h;
  // The first failing rule is reported.
  EXPECT_EQ(validation("", "bad", 0, 0, 0), kNameRule);
  // Mending one argument at a time uncovers the next rule, which fixes the order as name, type,
  // data, size.
  EXPECT_EQ(validation("n", "bad", 0, 0, 0), kMimeRule);
  EXPECT_EQ(validation("n", "image/png", 0, 0, 0), kDataRule);
}

TEST(InkTexture, CreateSetsTheContentId) {
  Bytes data = png_header(4, 2);
  core::Result<InkTexture> a = InkTexture::create("one", "image/png", 4, 2, data);
  core::Result<InkTexture> b = InkTexture::create("two", "image/png", 4, 2, data);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  // The id depends on the bytes and not on the name, so equal images share one id.
  EXPECT_EQ(a->id, b->id);
  EXPECT_EQ(a->id.size(), 64u);
  EXPECT_EQ(a->id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(ink_texture_id(Bytes{}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_FALSE(check_texture_signature(*a).has_value());
  // Decoded size counts 4 bytes per pixel: 4 * 2 * 4 = 32.
  EXPECT_EQ(a->decoded_size(), 32u);

  core::Result<InkTexture> bad = InkTexture::create("n", "image/png", 4097, 1, data);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), kSizeRule);
}

TEST(InkTexture, SignatureAndIdChecks) {
  InkTexture t = *InkTexture::create("n", "image/png", 4, 2, png_header(4, 2));
  InkTexture jpeg_bytes = t;
  jpeg_bytes.data = jpeg_header(4, 2);
  // The id is renewed so that the signature is the one thing left that does not match. Setting the
  // type to JPEG then makes the same record pass.
  jpeg_bytes.id = ink_texture_id(jpeg_bytes.data);
  EXPECT_EQ(check_texture_signature(jpeg_bytes).value_or("ok"), kSignature);
  jpeg_bytes.mime = "image/jpeg";
  EXPECT_EQ(check_texture_signature(jpeg_bytes).value_or("ok"), "ok");

  InkTexture short_png = t;
  // Seven bytes are one short of the PNG signature. The id is wrong as well, yet the signature is
  // reported, so it is checked before the id.
  short_png.data.resize(7);
  short_png.id = "wrong";
  EXPECT_EQ(check_texture_signature(short_png).value_or("ok"), kSignature);

  InkTexture upper = t;
  // Ids are compared with regard to case, so the same digits in upper case do not match.
  for (char& c : upper.id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(check_texture_signature(upper).value_or("ok"), kIdMismatch);

  InkTexture both = t;
  both.name = "";
  // Name and signature are both broken here, and the field rules come first.
  both.data[0] = 0;
  EXPECT_EQ(check_texture_signature(both).value_or("ok"), kNameRule);
}

TEST(InkTexture, DecodedSizeSaturates) {
  InkTexture t;
  t.width = 4096;
  t.height = 976;
  EXPECT_EQ(t.decoded_size(), 4096ull * 976 * 4);
  // The product of the sides still fits in 64 bits, but four times that does not. The result must
  // stop at the maximum instead of wrapping to a small number.
  t.width = t.height = 4294967295u;
  EXPECT_EQ(t.decoded_size(), std::numeric_limits<std::uint64_t>::max());
}

TEST(InkTexture, ImageHeaderDimensions) {
  EXPECT_EQ(read_image_size("image/png", png_header(300, 200)), (ImageSize{300, 200}));
  EXPECT_EQ(read_image_size("image/jpeg", jpeg_header(640, 480)), (ImageSize{640, 480}));
  EXPECT_EQ(read_image_size("image/jpeg", jpeg_header(7, 9, 0xC2)), (ImageSize{7, 9}));
  // DHT (C4) is not a frame header; a progressive frame after it is found.
  Bytes with_table = jpeg_header(5, 6, 0xC4);
  Bytes frame = jpeg_header(5, 6, 0xC2);
  // Byte 20 is where the APP0 segment ends, so the start marker and APP0 are dropped and just the
  // frame segment is appended.
  with_table.insert(with_table.end(), frame.begin() + 20, frame.end());
  EXPECT_EQ(read_image_size("image/jpeg", with_table), (ImageSize{5, 6}));

  Bytes truncated = png_header(1, 1);
  // Twenty bytes end right after the width, so the height is missing.
  truncated.resize(20);
  EXPECT_FALSE(read_image_size("image/png", truncated).has_value());
  Bytes not_ihdr = png_header(1, 1);
  not_ihdr[12] = 'X';
  EXPECT_FALSE(read_image_size("image/png", not_ihdr).has_value());
  Bytes cut_jpeg = jpeg_header(5, 5);
  // Twenty-six bytes stop after the precision byte, just before the dimensions.
  cut_jpeg.resize(26);
  EXPECT_FALSE(read_image_size("image/jpeg", cut_jpeg).has_value());
  // 0xFFDA starts the scan data. A frame header has to come before it, so the search ends without
  // a size.
  EXPECT_FALSE(read_image_size("image/jpeg", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}).has_value());
  // A width of zero is treated like an unreadable header, so no size is returned.
  EXPECT_FALSE(read_image_size("image/jpeg", jpeg_header(0, 5)).has_value());
  // The type given by the caller chooses the parser; intact PNG bytes under another type give no
  // size.
  EXPECT_FALSE(read_image_size("image/gif", png_header(1, 1)).has_value());
  // Zero-length and endless segments cannot loop.
  EXPECT_FALSE(read_image_size("image/jpeg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00}).has_value());
  EXPECT_FALSE(read_image_size("image/jpeg", Bytes{0xFF, 0xD8, 0xFF, 0xFF, 0xFF}).has_value());
}

TEST(InkTexture, FromImageReadsTheHeaderAndHeaderCheckCatchesUnderstatedSizes) {
  core::Result<InkTexture> t = InkTexture::from_image("n", "image/jpeg", jpeg_header(640, 480));
  ASSERT_TRUE(t.ok()) << t.error();
  EXPECT_EQ(t->width, 640u);
  EXPECT_EQ(t->height, 480u);
  EXPECT_FALSE(check_texture_header(*t).has_value());
  EXPECT_EQ(InkTexture::from_image("n", "image/png", png_header(5000, 10)).error(), kSizeRule);
  EXPECT_EQ(InkTexture::from_image("n", "image/png", Bytes{1, 2, 3}).error(),
            "texture image header is unreadable");
  // The name rule is reported ahead of the unreadable header, although both fail here.
  EXPECT_EQ(InkTexture::from_image("", "image/png", Bytes{1, 2, 3}).error(), kNameRule);

  // The id covers the image bytes and not the stated dimensions, so this record still passes the
  // signature check. Comparing the dimensions with the header takes the separate call below.
  InkTexture lying = *t;
  lying.width = 1;
  lying.height = 1;
  EXPECT_FALSE(check_texture_signature(lying).has_value());
  EXPECT_EQ(check_texture_header(lying).value_or("ok"), "texture size does not match its image header");
}

TEST(InkTextureJson, RoundTripAndRules) {
  InkTexture t = *InkTexture::create("Chalk", "image/png", 4, 2, png_header(4, 2));
  std::string json = to_json(t);
  // Searching backwards from position 0 can match just at the start, which makes this a prefix
  // test. The rest of the encoded data is covered by the round trip.
  EXPECT_EQ(json.rfind(R"({"id":")" + t.id +
                           R"(","name":"Chalk","mime":"image/png","width":4,"height":2,"data":"iVBORw0KGgo)",
                       0),
            0u)
      << json;
  EXPECT_EQ(read_ok<InkTexture>(json, InkTexture::read_json), t);
  // Records that break the rules load unchanged.
  InkTexture odd =
      read_ok<InkTexture>(R"({"id":"X","name":"","mime":"text/plain","width":0,"height":99999,"data":""})",
                          InkTexture::read_json);
  EXPECT_EQ(odd.mime, "text/plain");
  // Loading does not apply the rules, so a caller has to run the check itself to learn that a
  // record breaks them.
  EXPECT_EQ(check_texture_signature(odd).value_or("ok"), kNameRule);
  EXPECT_EQ(read_ok<InkTexture>(R"(["i","n","image/png",1,2,"QQ=="])", InkTexture::read_json).data,
            Bytes{0x41});

  // The "-" belongs to the URL form of base64, which the reader does not accept.
  expect_read_error<InkTexture>(R"({"id":"i","name":"n","mime":"m","width":1,"height":1,"data":"Q-=="})",
                                InkTexture::read_json, "invalid base64");
  expect_read_error<InkTexture>(R"({"id":"i","name":"n","mime":"m","width":1,"height":1})",
                                InkTexture::read_json, "missing field `data`");
  // A duplicate key is reported where it occurs, before the fields that are still missing. A bad
  // value such as the negative width below likewise comes first.
  expect_read_error<InkTexture>(R"({"id":"i","id":"i"})", InkTexture::read_json, "duplicate field `id`");
  expect_read_error<InkTexture>(R"(["i","n","m",1,1])", InkTexture::read_json,
                                "invalid length 5, expected struct InkTexture with 6 elements");
  expect_read_error<InkTexture>(R"({"width":-4})", InkTexture::read_json,
                                "invalid value: integer `-4`, expected u32");
}

}  // namespace
}  // namespace ink_test
}  // namespace tabloom::model
