// The incremental update of a print-ready PDF: new page bodies under their
// old numbers, wrapper content streams, an optional page tree of collated
// copies, and a new cross-reference section of the input's own kind.
#include "pdf/rewrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace tabloom::pdf {

// Four decimals are asked for, then cut back: 12.5 becomes "12.5000" and then "12.5". The fixed
// format matters because PDF numbers have no exponent form.
std::string format_pdf_real(double x) {
  if (!std::isfinite(x)) return "0";
  // The largest double has 309 digits before the point; with a sign, the point and four decimals
  // it still fits.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4);
  if (ec != std::errc()) return "0";
  std::string s(buf, end);
  // Zeros go first and the point after them, in two loops, so "100.0000" shrinks to "100." and
  // then "100" without losing the zeros before the point.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A tiny negative such as -0.00001 is printed as "-0.0000", stripped to "-0", and ends here as
  // plain "0".
  if (s.empty() || s == "-" || s == "-0") return "0";
  return s;
}

// Takes the name's plain bytes without the slash, so "A B" is written as /A#20B. Text that already
// holds escapes would be escaped a second time, because '#' is escaped too.
void write_pdf_name(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('/');
  for (char ch : bytes) {
    // The unsigned value keeps bytes above 127 from turning negative, which would break both the
    // range test and the index into kHex.
    const auto c = static_cast<std::uint8_t>(ch);
    if (c >= 33 && c <= 126 && !pdf_is_delimiter(c) && c != '#') {
      out.push_back(ch);
    } else {
      out.push_back('#');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
}

// Recurses through write_pdf_dict for nested containers. References are written as references and
// never followed, so a cycle between objects can't make this loop.
void write_pdf_object(std::string& out, const PdfObject& o) {
  switch (o.kind) {
    case PdfKind::Null:
      out += "null";
      return;
    case PdfKind::Bool:
      out += o.boolean ? "true" : "false";
      return;
    case PdfKind::Number:
    case PdfKind::String:
      // Number and string text goes out as it stands. A string's text must therefore already carry
      // its own brackets and escapes.
      out += o.text;
      return;
    case PdfKind::Name:
      write_pdf_name(out, o.text);
      return;
    case PdfKind::Array:
      out.push_back('[');
      for (std::size_t i = 0; i < o.array.size(); ++i) {
        // Without the space, neighbours such as 1 and 2 would be read back as the single number
        // 12.
        if (i != 0) out.push_back(' ');
        write_pdf_object(out, o.array[i]);
      }
      out.push_back(']');
      return;
    case PdfKind::Dict:
      write_pdf_dict(out, o.dict);
      return;
    case PdfKind::Reference:
      out += std::to_string(o.ref.number) + " " + std::to_string(o.ref.generation) + " R";
      return;
  }
}

// Entries are written in stored order with no check for repeats, so callers remove a key before
// they append it again.
void write_pdf_dict(std::string& out, const PdfDict& dict) {
  out += "<<";
  for (const PdfDictEntry& e : dict.entries()) {
    write_pdf_name(out, e.key);
    out.push_back(' ');
    write_pdf_object(out, e.value);
  }
  out += ">>";
}

namespace {

// One entry of the new cross-reference section; offset counts from the first byte of the whole
// output, the copied input included.
struct WrittenObject {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  std::size_t offset = 0;
};

PdfObject real_object(double x) { return PdfObject::number(format_pdf_real(x)); }

PdfObject rect_array(const PdfRect& r) {
  return PdfObject::make_array({real_object(r.x0), real_object(r.y0), real_object(r.x1), real_object(r.y1)});
}

core::Error fit_error(std::string_view reason) {
  return core::make_error("the print-ready PDF can't be fitted to the paper: " + std::string(reason));
}
core::Error copies_error(std::string_view reason) {
  return core::make_error("the copies can't be written: " + std::string(reason));
}

// A null or a directly empty array counts as no annotations. A reference counts as having them,
// even if it leads to an empty array, because nothing is resolved here.
bool has_annotations_entry(const PdfDict& d) {
  const PdfObject* a = d.get("Annots");
  if (a == nullptr || a->kind == PdfKind::Null) return false;
  return !(a->kind == PdfKind::Array && a->array.empty());
}

// Collects the output and the position of each object put into it. The input is copied unchanged
// to the front, so its old offsets, including the one that Prev will name, stay valid. Objects are
// written one at a time between begin_object and end_object, and finish_update closes the file.
class Update {
 public:
  explicit Update(const PrintReadyPdf& pdf) : next_(pdf.size) {
    out_.reserve(pdf.data.size() + 4096);
    out_.append(pdf.data);
    // An input that ends right after its last marker needs a line break, or the first new object
    // would run into it.
    if (out_.empty() || out_.back() != '\n') out_.push_back('\n');
  }

  // The next free object number, none once 32 bits are used up.
  std::optional<std::uint32_t> take_number() {
    if (next_ > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(next_++);
  }
  std::uint64_t next_free() const { return next_; }

  // The offset is taken before the header is appended, because a cross-reference entry has to
  // point at the object number itself. Call it only when the previous object has been ended.
  void begin_object(std::uint32_t number, std::uint16_t generation) {
    written_.push_back({number, generation, out_.size()});
    out_ += std::to_string(number) + " " + std::to_string(generation) + " obj\n";
  }
  void end_object() { out_ += "\nendobj\n"; }
  std::string& out() { return out_; }
  // Mutable, because finish_update sorts the list and adds the cross-reference stream to it.
  std::vector<WrittenObject>& written() { return written_; }

 private:
  std::string out_;
  std::vector<WrittenObject> written_;
  // Wider than an object number, so that the step past the largest 32-bit value is seen by
  // take_number instead of wrapping to 0.
  std::uint64_t next_;
};

// Writes a complete, uncompressed stream under a fresh number and returns a reference to it; none
// when the numbers have run out. It must not be called while another object is open.
std::optional<PdfObject> write_stream_object(Update& u, const std::string& bytes) {
  const std::optional<std::uint32_t> n = u.take_number();
  if (!n) return std::nullopt;
  u.begin_object(*n, 0);
  // Length counts the bytes alone; the line break written before endstream is not part of the
  // data.
  u.out() += "<</Length " + std::to_string(bytes.size()) + ">>\nstream\n";
  u.out() += bytes;
  u.out() += "\nendstream";
  u.end_object();
  return PdfObject::reference({*n, 0});
}

// One fit applied to a copy of its page's dictionary.
core::Result<PdfDict> apply_fit(Update& u, const PrintReadyPdf& pdf, const PageFit& fit) {
  const SourcePage& page = pdf.pages[fit.page_index];
  PdfDict d = page.dict;
  // Removed in every case, since a new Rotate is appended at the end and a dictionary must not
  // hold the key twice.
  d.remove("Rotate");
  if (fit.placement) {
    const PagePlacement& p = *fit.placement;
    // The wrapper streams are written in plain form, while a reader of an encrypted file would try
    // to decrypt them. A fit that only turns the page adds no stream and passes.
    if (pdf.trailer.has("Encrypt")) return fit_error("it is encrypted");
    // Annotation rectangles are placed in page coordinates and do not follow a matrix set in the
    // content, so they would stay behind when the page is scaled.
    if (has_annotations_entry(d)) return fit_error("flatten page annotations before using shrink-to-fit");
    // A matrix of 0.5 0 0 0.5 10 20 and a clip of 0 0 612 792 give "q 0.5 0 0 0.5 10 20 cm 0 0 612
    // 792 re W n". The clip follows cm, so it is measured in the page's own coordinates, before
    // scaling.
    std::string prefix = "q";
    for (double m : p.matrix) prefix += " " + format_pdf_real(m);
    prefix += " cm";
    for (double v : {p.clip_x, p.clip_y, p.clip_width, p.clip_height}) prefix += " " + format_pdf_real(v);
    prefix += " re W n\n";
    const std::optional<PdfObject> before = write_stream_object(u, prefix);
    if (!before) return fit_error("too many objects");
    // Q undoes the matrix and clip that q saved. The leading line break keeps it apart from the
    // last token of the page's content.
    const std::optional<PdfObject> after = write_stream_object(u, "\nQ\n");
    if (!after) return fit_error("too many objects");
    // The order is prefix, old content, suffix; a reader treats the streams as one, so the matrix
    // and clip reach across all of them.
    std::vector<PdfObject> contents{*before};
    if (const PdfObject* c = d.get("Contents")) {
      // An array is spliced in item by item, since a Contents array may hold streams but not
      // further arrays.
      if (c->kind == PdfKind::Array) {
        contents.insert(contents.end(), c->array.begin(), c->array.end());
      } else {
        contents.push_back(*c);
      }
    }
    contents.push_back(*after);
    // The old boxes describe the unscaled page and no longer fit. The keys appended below must
    // also be gone first, or they would appear twice.
    for (const char* key : {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox", "Rotate", "Contents", "Annots"}) {
      d.remove(key);
    }
    const PdfObject box = PdfObject::make_array({real_object(0), real_object(0), real_object(p.media_width),
                                                 real_object(p.media_height)});
    d.append("MediaBox", box);
    d.append("CropBox", box);
    d.append("Contents", PdfObject::make_array(std::move(contents)));
  }
  d.append("Rotate", PdfObject::integer(fit.rotate));
  return d;
}

// Tells whether copies * per_copy + shared stays within kCopyLayoutBudget, checking both steps for
// overflow first. With 20,000,000 bytes per copy and 5,000,000 shared, three copies make
// 65,000,000 and pass, while four make 85,000,000 and fail.
bool copies_within_budget(std::uint64_t per_copy, std::uint64_t shared, std::uint32_t copies) {
  if (copies != 0 && per_copy > std::numeric_limits<std::uint64_t>::max() / copies) return false;
  const std::uint64_t repeated = per_copy * copies;
  if (repeated > std::numeric_limits<std::uint64_t>::max() - shared) return false;
  return repeated + shared <= kCopyLayoutBudget;
}

// Fills a gap without touching a value the page already has, such as the boxes set by apply_fit.
// An explicit null counts as a gap.
void ensure_entry(PdfDict& d, std::string_view key, PdfObject value) {
  const PdfObject* v = d.get(key);
  if (v == nullptr || v->kind == PdfKind::Null) {
    d.remove(key);
    d.append(std::string(key), std::move(value));
  }
}

// Lays the collated copies out in a new page tree; false when declined.
core::Result<bool> write_copies(Update& u, const PrintReadyPdf& pdf, std::map<std::size_t, PdfDict>& rewritten,
                                CopyLayout layout) {
  // A false result is a refusal, not an error. It may come after objects have been added to the
  // Update, so the caller has to drop that Update.
  if (pdf.trailer.has("Encrypt")) return false;
  for (const SourcePage& p : pdf.pages) {
    if (p.has_annotations) return false;
  }
  const PdfObject* root_ref = pdf.trailer.get("Root");
  if (root_ref == nullptr || root_ref->kind != PdfKind::Reference) return false;
  // With two-sided printing an odd page count gets a blank page, so that the next copy starts on a
  // front side.
  const bool blank = layout.two_sided && pdf.pages.size() % 2 == 1;
  const std::uint64_t per_copy_pages = pdf.pages.size() + (blank ? 1 : 0);
  if (per_copy_pages > std::numeric_limits<std::uint64_t>::max() / layout.copies) return false;
  // The last copy needs no blank after it: 3 copies of 5 pages give 3 * 6 - 1 = 17 pages. The
  // caller guarantees at least two copies, so the division above never has a zero divisor.
  const std::uint64_t total = layout.copies * per_copy_pages - (blank ? 1 : 0);
  if (total > kMaxPages) return false;
  // The number is reserved now because each page names the tree as its Parent; the tree itself is
  // written after the pages, once its Kids are known.
  const std::optional<std::uint32_t> tree = u.take_number();
  if (!tree) return copies_error("too many objects");
  const PdfObject parent = PdfObject::reference({*tree, 0});
  std::uint64_t shared = 0;
  std::uint64_t per_copy = 0;
  std::map<const PdfObject*, PdfObject> resources;
  std::vector<std::string> bodies;
  PdfDict last;
  for (std::size_t i = 0; i < pdf.pages.size(); ++i) {
    const SourcePage& page = pdf.pages[i];
    PdfDict d;
    if (auto it = rewritten.find(i); it != rewritten.end()) {
      d = std::move(it->second);
      rewritten.erase(it);
    } else {
      d = page.dict;
    }
    // The pages move under a new tree node that carries no inheritable values. What they used to
    // inherit has to be written into each page, or it would be lost.
    d.remove("Parent");
    ensure_entry(d, "MediaBox", rect_array(page.media_box));
    ensure_entry(d, "CropBox", rect_array(page.crop_box));
    ensure_entry(d, "Rotate", PdfObject::integer(page.rotate));
    if (page.inherited_resources) {
      PdfObject value;
      if (page.inherited_resources->kind == PdfKind::Reference) {
        value = *page.inherited_resources;
      } else if (auto found = resources.find(page.inherited_resources.get()); found != resources.end()) {
        value = found->second;
      } else {
        const std::optional<std::uint32_t> n = u.take_number();
        if (!n) return copies_error("too many objects");
        const std::size_t before = u.out().size();
        u.begin_object(*n, 0);
        write_pdf_object(u.out(), *page.inherited_resources);
        u.end_object();
        shared += u.out().size() - before;
        if (!copies_within_budget(per_copy, shared, layout.copies)) return false;
        value = PdfObject::reference({*n, 0});
        resources.emplace(page.inherited_resources.get(), value);
      }
      d.remove("Resources");
      d.append("Resources", std::move(value));
    }
    d.append("Parent", parent);
    std::string body;
    write_pdf_dict(body, d);
    per_copy += body.size() + 64;
    if (!copies_within_budget(per_copy, shared, layout.copies)) return false;
    bodies.push_back(std::move(body));
    // Kept for the blank page, which takes the size and rotation of the last page after any fit.
    last = std::move(d);
  }
  if (blank) {
    PdfDict b;
    b.append("Type", PdfObject::name("Page"));
    b.append("Parent", parent);
    b.append("Resources", PdfObject::make_dict({}));
    for (const char* key : {"MediaBox", "CropBox", "Rotate"}) {
      if (const PdfObject* v = last.get(key)) b.append(key, *v);
    }
    std::string body;
    write_pdf_dict(body, b);
    bodies.push_back(std::move(body));
  }
  std::vector<PdfObject> kids;
  kids.reserve(static_cast<std::size_t>(total));
  for (std::uint64_t k = 0; k < total; ++k) {
    const std::optional<std::uint32_t> n = u.take_number();
    if (!n) return copies_error("too many objects");
    u.begin_object(*n, 0);
    // Every copy of a page is its own object with the same body. With 5 pages and a blank, page 6
    // of the output takes body 5, the blank, and page 7 starts again at body 0.
    u.out() += bodies[static_cast<std::size_t>(k % bodies.size())];
    u.end_object();
    kids.push_back(PdfObject::reference({*n, 0}));
  }
  PdfDict pages;
  pages.append("Type", PdfObject::name("Pages"));
  pages.append("Kids", PdfObject::make_array(std::move(kids)));
  pages.append("Count", PdfObject::integer(static_cast<std::int64_t>(total)));
  u.begin_object(*tree, 0);
  write_pdf_dict(u.out(), pages);
  u.end_object();
  PdfDict catalog = pdf.catalog;
  // Page labels go by page index and an open action can point at a page of the old tree, so
  // neither would match the new one.
  catalog.remove("Pages");
  catalog.remove("PageLabels");
  catalog.remove("OpenAction");
  catalog.append("Pages", parent);
  // The catalog is replaced under its old number, which lets the trailer's Root entry stay as it
  // is.
  u.begin_object(root_ref->ref.number, root_ref->ref.generation);
  write_pdf_dict(u.out(), catalog);
  u.end_object();
  return true;
}

void append_padded(std::string& out, std::uint64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  out += digits;
}

core::Result<std::string> finish_update(Update& u, const PrintReadyPdf& pdf) {
  std::vector<WrittenObject>& written = u.written();
  // Cross-reference subsections are listed by rising object number, but pages, streams and the
  // tree were written in another order.
  std::stable_sort(written.begin(), written.end(),
                   [](const WrittenObject& a, const WrittenObject& b) { return a.number < b.number; });
  PdfDict trailer;
  for (const char* key : {"Root", "Info", "ID", "Encrypt"}) {
    if (const PdfObject* v = pdf.trailer.get(key)) trailer.append(key, *v);
  }
  // Leads a reader to the older section for each object that this update did not replace.
  trailer.append("Prev", PdfObject::number(std::to_string(pdf.startxref)));
  std::string& out = u.out();
  if (!pdf.xref_is_stream) {
    const std::size_t at = out.size();
    out += "xref\n";
    for (const WrittenObject& w : written) {
      // Each object gets a subsection of its own, so gaps between the numbers need no care.
      out += std::to_string(w.number) + " 1\n";
      append_padded(out, w.offset, 10);
      out.push_back(' ');
      append_padded(out, w.generation, 5);
      // The line ending takes two bytes to bring the entry to the fixed 20: ten digits, a space,
      // five digits, and " n" with CR and LF.
      out += " n\r\n";
    }
    trailer.append("Size", PdfObject::number(std::to_string(u.next_free())));
    out += "trailer\n";
    write_pdf_dict(out, trailer);
    out += "\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    return std::move(out);
  }
  // Taken before Size is computed, because the stream is an object too and Size must lie above its
  // number.
  const std::optional<std::uint32_t> n = u.take_number();
  if (!n) return fit_error("too many objects");
  const std::size_t at = out.size();
  written.push_back({*n, 0, at});
  int width = 1;
  // This stream comes last, so its offset is the largest and sets the field width for all. An
  // offset of 70000, hex 11170, needs 3 bytes.
  for (std::uint64_t v = at; v > 0xFF; v >>= 8) ++width;
  std::string data;
  std::vector<PdfObject> index;
  for (const WrittenObject& w : written) {
    // Type 1 marks an object stored directly in the file. The offset follows with its high byte
    // first, then two bytes of generation, which makes 6 bytes per entry at width 3.
    data.push_back(1);
    for (int b = width - 1; b >= 0; --b) data.push_back(static_cast<char>((w.offset >> (8 * b)) & 0xFF));
    data.push_back(static_cast<char>(w.generation >> 8));
    data.push_back(static_cast<char>(w.generation & 0xFF));
    index.push_back(PdfObject::integer(w.number));
    index.push_back(PdfObject::integer(1));
  }
  trailer.append("Type", PdfObject::name("XRef"));
  trailer.append("Size", PdfObject::number(std::to_string(u.next_free())));
  trailer.append("W", PdfObject::make_array({PdfObject::integer(1), PdfObject::integer(width), PdfObject::integer(2)}));
  trailer.append("Index", PdfObject::make_array(std::move(index)));
  trailer.append("Length", PdfObject::integer(static_cast<std::int64_t>(data.size())));
  out += std::to_string(*n) + " 0 obj\n";
  write_pdf_dict(out, trailer);
  out += "\nstream\n";
  out += data;
  out += "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return std::move(out);
}

}  // namespace

core::Result<std::optional<std::string>> rewrite_print_pdf(const PrintReadyPdf& pdf, const std::vector<PageFit>& fits,
                                                           std::optional<CopyLayout> layout) {
  // Fewer than two copies is no layout at all; this also keeps zero out of the division in
  // write_copies.
  if (layout && layout->copies < 2) layout.reset();
  Update u(pdf);
  std::map<std::size_t, PdfDict> rewritten;
  for (const PageFit& fit : fits) {
    if (fit.page_index >= pdf.pages.size()) return fit_error("no such sheet");
    // Any wrapper streams are written in full here, before the page object is opened below.
    core::Result<PdfDict> d = apply_fit(u, pdf, fit);
    if (!d.ok()) return std::move(d).take_error();
    if (layout) {
      // Held back because write_copies still has to change the Parent. If a page has two fits, the
      // later one wins.
      rewritten[fit.page_index] = std::move(*d);
      continue;
    }
    const std::optional<ObjectId>& id = pdf.pages[fit.page_index].id;
    // Replacing a page in place needs its object number, which an inline page lacks. Laid-out
    // copies get new numbers and don't come this far.
    if (!id) return fit_error("a page is not an object of its own");
    u.begin_object(id->number, id->generation);
    write_pdf_dict(u.out(), *d);
    u.end_object();
  }
  if (layout) {
    core::Result<bool> laid = write_copies(u, pdf, rewritten, *layout);
    if (!laid.ok()) return std::move(laid).take_error();
    if (!*laid) return std::optional<std::string>();
  }
  // No fits and no layout leave nothing to add, so the input is returned byte for byte.
  if (u.written().empty()) return std::optional<std::string>(std::string(pdf.data));
  core::Result<std::string> done = finish_update(u, pdf);
  if (!done.ok()) return std::move(done).take_error();
  return std::optional<std::string>(std::move(*done));
}

core::Result<std::string> rewrite_for_paper(const PrintReadyPdf& pdf, const std::vector<PageFit>& fits) {
  core::Result<std::optional<std::string>> r = rewrite_print_pdf(pdf, fits, std::nullopt);
  if (!r.ok()) return std::move(r).take_error();
  if (!*r) return std::string(pdf.data);
  return std::move(**r);
}

core::Result<std::optional<std::string>> rewrite_with_copies(const PrintReadyPdf& pdf, const std::vector<PageFit>& fits,
                                                             CopyLayout layout) {
  return rewrite_print_pdf(pdf, fits, layout);
}

}  // namespace tabloom::pdf
