// The file form of a document: numbered objects, the cross-reference table
// and the trailer. Pictures shared by several pages are written once.
#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "pdf/document.h"
#include "pdf/internal/append.h"
#include "pdf/internal/embedded_fonts.h"
#include "pdf/internal/flate.h"

namespace tabloom::pdf {
namespace {

using internal::append_uint;

// Zero can stand for "no object" because numbers for pictures begin at 4 or later.
struct ImageObjects {
  std::uint32_t image = 0;
  std::uint32_t mask = 0;  // 0 when the picture is opaque
};

// Appends numbered objects to a string it borrows and remembers where each begins. Callers add
// text to the same string between begin and end, and nothing already written may change length, or
// the recorded offsets would be wrong.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) {}

  void begin(std::uint32_t number) {
    // Objects may come in any order; the table grows to the highest number seen. Every number
    // below that must be begun as well before finish_file, which lists them all as in use.
    if (offsets_.size() <= number) offsets_.resize(number + 1, 0);
    offsets_[number] = out_.size();
    append_uint(out_, number);
    out_ += " 0 obj\n";
  }
  void end() { out_ += "\nendobj\n"; }

  // The head must stop right after "/Length ", as image_head leaves it; the byte count and the
  // closing brackets are added here.
  void stream(std::uint32_t number, const std::string& dictionary_head, std::span<const std::uint8_t> bytes) {
    begin(number);
    out_ += dictionary_head;
    append_uint(out_, bytes.size());
    out_ += " >>\nstream\n";
    out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    out_ += "\nendstream";
    end();
  }

  // A stream of text the writer made, Flate-compressed unless it is empty.
  void content_stream(std::uint32_t number, std::string_view bytes, std::string_view extra_keys = {}) {
    begin(number);
    const std::string packed = internal::flate_compress(bytes);
    out_ += "<< ";
    // Extra keys must end in a space, since "/Length" follows directly.
    out_ += extra_keys;
    out_ += "/Length ";
    append_uint(out_, packed.size());
    // An empty result is not a valid Flate stream, so the filter is named only when there is data
    // to decode.
    if (!packed.empty()) out_ += " /Filter /FlateDecode";
    out_ += " >>\nstream\n";
    out_ += packed;
    out_ += packed.empty() ? "endstream" : "\nendstream";
    end();
  }

  // Call it once, after the last object. It depends on the catalog being object 1 and the
  // information dictionary object 3, as PdfDocument::finish numbers them.
  void finish_file() {
    const std::size_t xref = out_.size();
    const std::size_t size = offsets_.size();
    out_ += "xref\n0 ";
    append_uint(out_, size);
    // Entry 0 is the fixed head of the free list, which is why the loop starts at 1.
    out_ += "\n0000000000 65535 f \n";
    for (std::size_t n = 1; n < size; ++n) {
      std::string digits;
      append_uint(digits, offsets_[n]);
      // Each entry must be exactly 20 bytes, so offsets are padded to ten digits: 15 becomes
      // 0000000015. The space before the line break makes up the last byte.
      out_.append(digits.size() < 10 ? 10 - digits.size() : 0, '0');
      out_ += digits;
      out_ += " 00000 n \n";
    }
    out_ += "trailer\n<< /Size ";
    append_uint(out_, size);
    out_ += " /Root 1 0 R /Info 3 0 R >>\nstartxref\n";
    append_uint(out_, xref);
    out_ += "\n%%EOF\n";
  }

 private:
  std::string& out_;
  std::vector<std::size_t> offsets_;
};

// Serves a picture and its mask alike; a mask is written with mask 0 and so gets no SMask of its
// own. Both take the picture's width and height, so the alpha data must cover the same pixels.
std::string image_head(const PdfImage& image, const char* color_space, std::uint32_t mask) {
  std::string head = "<< /Type /XObject /Subtype /Image /Width ";
  append_uint(head, image.width);
  head += " /Height ";
  append_uint(head, image.height);
  head += " /ColorSpace ";
  head += color_space;
  head += " /BitsPerComponent 8";
  if (mask != 0) {
    head += " /SMask ";
    append_uint(head, mask);
    head += " 0 R";
  }
  head += " /Filter /RunLengthDecode /Length ";
  return head;
}

std::string reference(std::uint32_t number) {
  std::string out;
  append_uint(out, number);
  out += " 0 R";
  return out;
}

// Objects first .. first + 5: Type0 font, CIDFontType2 font, descriptor,
// font file, ToUnicode and code-to-glyph streams. A font whose subset could
// not be made is named without a file, so the pages still parse.
void write_embedded_font(ObjectWriter& writer, std::string& out, std::uint32_t first,
                         const std::optional<internal::FontParts>& parts) {
  // The out parameter has to be the string that writer appends to, because dictionary text goes in
  // directly between begin and end.
  const std::string name = parts ? parts->base_font : std::string("Unavailable");
  writer.begin(first);
  out += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
         reference(first + 1) + "] /ToUnicode " + reference(first + 4) + " >>";
  writer.end();
  writer.begin(first + 1);
  out += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
         reference(first + 2) + " /DW 0 /W " + (parts ? parts->widths : std::string("[]")) + " /CIDToGIDMap " +
         reference(first + 5) + " >>";
  writer.end();
  writer.begin(first + 2);
  out += "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
  // The bits are 1 for fixed pitch, 2 for serif, 4 for symbolic and 64 for italic. A serif italic
  // font gives 2 + 4 + 64 = 70, and a font without parts just 4.
  const int flags = parts ? (parts->fixed_pitch ? 1 : 0) | (parts->serif ? 2 : 0) | 4 | (parts->italic_angle != 0 ? 64 : 0) : 4;
  append_uint(out, static_cast<std::uint64_t>(flags));
  out += " /FontBBox [";
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += ' ';
    append_pdf_number(out, parts ? static_cast<float>(parts->bbox[i]) : 0.0f);
  }
  out += "] /ItalicAngle ";
  append_pdf_number(out, parts ? static_cast<float>(parts->italic_angle) : 0.0f);
  out += " /Ascent ";
  append_pdf_number(out, parts ? static_cast<float>(parts->ascent) : 800.0f);
  out += " /Descent ";
  append_pdf_number(out, parts ? static_cast<float>(parts->descent) : -200.0f);
  out += " /CapHeight ";
  append_pdf_number(out, parts ? static_cast<float>(parts->cap_height) : 700.0f);
  out += " /StemV 80";
  // Without parts the descriptor names no font file, yet objects first + 3 to first + 5 are still
  // written, empty, because their numbers are already taken.
  if (parts) out += " /FontFile2 " + reference(first + 3);
  out += " >>";
  writer.end();
  std::string length1 = "/Length1 ";
  // Length1 is the size of the font before compression, while Length, added by content_stream, is
  // the size after it.
  append_uint(length1, parts ? parts->subset.size() : 0);
  length1 += ' ';
  writer.content_stream(first + 3, parts ? std::string_view(parts->subset) : std::string_view(), length1);
  writer.content_stream(first + 4, parts ? std::string_view(parts->to_unicode) : std::string_view());
  writer.content_stream(first + 5, parts ? std::string_view(parts->code_to_glyph) : std::string_view());
}

}  // namespace

// Works in two passes: the first gives every object its number, the second writes them. Numbers
// are needed early because the page tree names pages that come later in the file. It can be called
// only on an expiring document, since it closes open states and empties the pages' content as it
// goes.
std::string PdfDocument::finish() && {
  // A document without pages gets one blank page of 612 by 792, so the page tree is never empty.
  if (pages_.empty()) add_page(612, 792);

  bool fonts_used[kStandardFontCount] = {};
  for (const PdfPage& page : pages_) {
    for (std::size_t f = 0; f < kStandardFontCount; ++f) fonts_used[f] = fonts_used[f] || page.fonts_used_[f];
  }

  // Object numbers: 1 catalog, 2 page tree, 3 information, then the fonts,
  // then per page its new pictures (each followed by its mask), its content and the page.
  std::uint32_t next = 4;
  // Zero marks a font that no page uses; the writing loop below skips it.
  std::uint32_t font_objects[kStandardFontCount] = {};
  std::string font_resources;
  for (std::size_t f = 0; f < kStandardFontCount; ++f) {
    if (!fonts_used[f]) continue;
    font_objects[f] = next++;
    // The name comes from the font's fixed place, not from a running count: the third font is F3
    // even when the first two are unused.
    font_resources += "/F";
    append_uint(font_resources, f + 1);
    font_resources += ' ';
    append_uint(font_resources, font_objects[f]);
    font_resources += " 0 R ";
  }
  // Each embedded font: its Type0 font, descendant, descriptor, font file,
  // ToUnicode map and code-to-glyph map.
  const std::size_t embedded_count = embedded_ ? embedded_->count() : 0;
  // Kept so that the writing pass can find font e at embedded_first + 6 * e. With two standard
  // fonts in use it is 6, and the second embedded font begins at 12.
  const std::uint32_t embedded_first = next;
  for (std::size_t e = 0; e < embedded_count; ++e) {
    font_resources += "/E";
    append_uint(font_resources, e + 1);
    font_resources += ' ';
    append_uint(font_resources, next);
    font_resources += " 0 R ";
    next += 6;
  }
  std::unordered_map<const PdfImage*, ImageObjects> image_objects;
  std::vector<std::uint32_t> page_objects;
  std::vector<std::uint32_t> content_objects;
  for (const PdfPage& page : pages_) {
    for (const auto& image : page.images_) {
      // Pictures are told apart by address, so a repeat gets no new number. Without fonts, a first
      // page with masked picture A takes 4 and 5 for A, 6 for content and 7 for the page. A second
      // page with A and B then takes 8 for B, 9 and 10.
      auto [it, fresh] = image_objects.try_emplace(image.get());
      if (!fresh) continue;
      it->second.image = next++;
      if (!image->alpha.empty()) it->second.mask = next++;
    }
    content_objects.push_back(next++);
    page_objects.push_back(next++);
  }

  // The four bytes above 127 in the comment line tell transfer programs that the file is binary.
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  ObjectWriter writer(out);
  writer.begin(1);
  out += "<< /Type /Catalog /Pages 2 0 R >>";
  writer.end();
  writer.begin(2);
  out += "<< /Type /Pages /Kids [";
  for (std::size_t i = 0; i < page_objects.size(); ++i) {
    if (i > 0) out += ' ';
    append_uint(out, page_objects[i]);
    out += " 0 R";
  }
  out += "] /Count ";
  append_uint(out, page_objects.size());
  out += " >>";
  writer.end();
  writer.begin(3);
  out += "<< /Producer " + pdf_text_string("Tabloom PDF");
  out += " /Creator " + pdf_text_string(creator.empty() ? std::string_view("Tabloom") : std::string_view(creator));
  if (!title.empty()) out += " /Title " + pdf_text_string(title);
  if (!author.empty()) out += " /Author " + pdf_text_string(author);
  out += " >>";
  writer.end();
  for (std::size_t f = 0; f < kStandardFontCount; ++f) {
    if (font_objects[f] == 0) continue;
    writer.begin(font_objects[f]);
    out += "<< /Type /Font /Subtype /Type1 /BaseFont /";
    out += base_font_name(static_cast<StandardFont>(f));
    out += " /Encoding /WinAnsiEncoding >>";
    writer.end();
  }

  for (std::size_t e = 0; e < embedded_count; ++e) {
    write_embedded_font(writer, out, embedded_first + static_cast<std::uint32_t>(6 * e),
                        embedded_->parts(static_cast<std::uint32_t>(e)));
  }

  std::uint32_t written_up_to = 0;  // pictures are numbered in first-use order
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    PdfPage& page = pages_[p];
    while (page.depth_ > 0) page.restore_state();
    std::string xobjects;
    for (std::size_t i = 0; i < page.images_.size(); ++i) {
      const PdfImage& image = *page.images_[i];
      const ImageObjects objects = image_objects.at(&image);
      // Picture names count within the page, so one shared picture can be Im1 here and Im2
      // elsewhere. The name is added before the check below, since a page must list a picture even
      // if an earlier page wrote it.
      xobjects += "/Im";
      append_uint(xobjects, i + 1);
      xobjects += ' ';
      append_uint(xobjects, objects.image);
      xobjects += " 0 R ";
      // This loop visits pictures in the order they were numbered, so one number is enough to know
      // what is done. After picture 4 with mask 5 the mark is 5: meeting 4 again skips it, and a
      // new picture 8 is written.
      if (objects.image <= written_up_to) continue;
      written_up_to = objects.mask != 0 ? objects.mask : objects.image;
      writer.stream(objects.image, image_head(image, "/DeviceRGB", objects.mask), run_length_encode(image.rgb));
      if (objects.mask != 0) {
        writer.stream(objects.mask, image_head(image, "/DeviceGray", 0), run_length_encode(image.alpha));
      }
    }
    writer.content_stream(content_objects[p], page.content_);
    // Swapping with an empty string gives the memory back at once, so large documents don't hold
    // all page content and the finished output together.
    std::string().swap(page.content_);
    writer.begin(page_objects[p]);
    out += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    append_pdf_number(out, page.width_);
    out += ' ';
    append_pdf_number(out, page.height_);
    out += "] /Resources << /ProcSet [/PDF /Text /ImageB /ImageC] /Font << ";
    // All pages list the same fonts, used or not, which lets one string serve them all.
    out += font_resources;
    out += ">>";
    if (!xobjects.empty()) out += " /XObject << " + xobjects + ">>";
    out += " >> /Contents ";
    append_uint(out, content_objects[p]);
    out += " 0 R >>";
    writer.end();
  }
  writer.finish_file();
  return out;
}

}  // namespace tabloom::pdf
