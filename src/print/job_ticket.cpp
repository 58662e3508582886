// The job ticket: paper choice, the delta ticket, the merge under the
// print-ticket lock and the check of what the printer confirmed.
#include "print/job_ticket.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "core/unicode.h"
#include "print/builder.h"
#include "print/capabilities.h"
#include "print/prefix_match.h"
#include "print/schema/reader.h"
#include "print/schema/writer.h"
#include "print/ticket_xml.h"

namespace tabloom::print {

namespace {

// Builds a job's ticket in stages: read the printer's capabilities, pick a paper that fits the
// page, write the wanted settings as a delta ticket, have it merged and validated, then read the
// result back. The read-back compares paper, orientation and scaling with the request, and a
// mismatch gives an error instead of a ticket. Pages come in points, but papers are matched in
// micrometres. Reading capabilities and merging run under the print-ticket lock; the matching
// between them does not. File naming and printer lookup stand apart from this path.
struct StandardPaper {
  double width_pt;
  double height_pt;
  std::array<std::string_view, 3> names;
};

// Sizes are in points with the shorter side first, because the lookup compares them with the
// page's sorted sides. It stops at the first row within 0.5 pt, so two rows that close together
// would hide the later one's names.
constexpr std::array<StandardPaper, 18> kStandardPapers{{
    {612, 792, {"Letter", "US Letter", {}}},
    {612, 1008, {"Legal", "US Legal", {}}},
    {792, 1224, {"Tabloid", "Ledger", "ANSI B"}},
    {419.53, 595.28, {"A5", {}, {}}},
    {595.28, 841.89, {"A4", {}, {}}},
    {841.89, 1190.55, {"A3", {}, {}}},
    {1190.55, 1683.78, {"A2", {}, {}}},
    {1683.78, 2383.94, {"A1", {}, {}}},
    {2383.94, 3370.39, {"A0", {}, {}}},
    {648, 864, {"ARCH A", {}, {}}},
    {864, 1296, {"ARCH B", {}, {}}},
    {1296, 1728, {"ARCH C", {}, {}}},
    {1728, 2592, {"ARCH D", {}, {}}},
    {2160, 3024, {"ARCH E1", {}, {}}},
    {2592, 3456, {"ARCH E", {}, {}}},
    {1224, 1584, {"ANSI C", {}, {}}},
    {1584, 2448, {"ANSI D", {}, {}}},
    {2448, 3168, {"ANSI E", {}, {}}},
}};

// The standard name must be followed by the end of the text or by something other than a letter or
// digit: "A4 Borderless" matches "A4", but "A40" does not, nor does "Letterhead" match "Letter".
// An absent display name or an empty table slot is no match.
bool matches_standard_name(const std::optional<std::string>& display, std::string_view standard) {
  if (!display || standard.empty() || !core::starts_with_ascii_ci(*display, standard)) return false;
  if (display->size() == standard.size()) return true;
  std::size_t pos = standard.size();
  const char32_t next = core::decode_utf8(*display, pos);
  return !core::is_alphabetic(next) && !core::is_numeric(next);
}

// Subtracts the smaller from the larger, since an unsigned difference below zero would wrap to a
// huge number and fail the tolerance tests.
std::uint32_t distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

// An inch is 72 points, so 612 gives "8.50". A number too long for the buffer comes out as "0.00".
std::string inches_text(double points) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, points / 72.0, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buf, end) : std::string("0.00");
}

// Refuses NaN, infinities, zero, negatives and anything over 14400 pt (200 inches), so the cast
// below stays in range. 612 pt gives 215900 and 595.28 pt gives 210002, a little off A4's nominal
// 210000, which is why sizes are compared with a tolerance.
std::optional<std::uint32_t> points_to_microns(double points) {
  if (!std::isfinite(points) || points <= 0 || points > 14400) return std::nullopt;
  const double m = std::round(points * 25400.0 / 72.0);
  return static_cast<std::uint32_t>(std::clamp(m, 0.0, 4294967295.0));
}

std::string job_file_name(std::string_view document_name) {
  std::string_view name = document_name;
  if (name.ends_with(".pdf")) {
    name.remove_suffix(4);
  } else if (name.ends_with(".PDF")) {
    name.remove_suffix(4);
  }
  name = core::utf8_prefix(name, 100);
  std::string out;
  std::size_t pos = 0;
  while (pos < name.size()) {
    const std::size_t start = pos;
    const char32_t c = core::decode_utf8(name, pos);
    // The test runs on whole decoded characters, so a rejected one becomes a single underscore
    // however many bytes it took: "a/b:c" turns into "a_b_c". Letters and digits of other scripts
    // are kept.
    const bool keep = core::is_alphabetic(c) || core::is_numeric(c) || c == ' ' || c == '(' || c == ')' ||
                      c == '-' || c == '.' || c == '_';
    if (keep) {
      out.append(name.substr(start, pos - start));
    } else {
      out.push_back('_');
    }
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  std::size_t lead = 0;
  while (lead < out.size()) {
    std::size_t p = lead;
    if (!core::is_white_space(core::decode_utf8(out, p))) break;
    lead = p;
  }
  out.erase(0, lead);
  if (out.empty()) return "Print.pdf";
  // Windows reserves these device names even when an extension follows, so the part before the
  // first dot is compared in upper case: "con.txt.pdf" becomes "_con.txt.pdf".
  std::string stem = out.substr(0, out.find('.'));
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  const bool reserved = stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" ||
                        (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' &&
                         stem[3] <= '9');
  return (reserved ? "_" : "") + out + ".pdf";
}

core::Result<PrinterDevice> select_printer_device(const std::vector<PrinterDevice>& devices,
                                                  const std::optional<std::string>& requested,
                                                  const std::optional<std::string>& default_name) {
  // A requested name replaces the default entirely. If it is not in the list the call fails and
  // does not fall back to the default, so a job cannot end up on a printer the user did not pick.
  const std::optional<std::string>& name = requested ? requested : default_name;
  if (!name) return core::make_error("there is no default printer; choose a printer");
  for (const PrinterDevice& d : devices) {
    if (d.name == *name) return d;
  }
  return core::make_error("the printer is not available: " + *name + " (reopen Print to refresh the list)");
}

// Inserts nothing but fixed keywords, namespace constants and a clamped number, so no XML escaping
// is needed; free text from the options would need it. Copies of 0 are written as 1 and 5000 as
// 999.
std::string delta_ticket_xml(const PrintOptions& options, bool landscape) {
  std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  t += "<psf:PrintTicket version=\"1\" xmlns:psf=\"" + std::string(kPsfNamespace) + "\" xmlns:psk=\"" +
       std::string(kPskNamespace) + "\" xmlns:xsi=\"" + std::string(kXsiNamespace) + "\" xmlns:xsd=\"" +
       std::string(kXsdNamespace) + "\">\n";
  t += " <psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">" +
       std::to_string(clamped_copies(options.copies)) + "</psf:Value></psf:ParameterInit>\n";
  t += std::string(" <psf:Feature name=\"psk:DocumentCollate\"><psf:Option name=\"psk:") +
       (options.collate ? "Collated" : "Uncollated") + "\"/></psf:Feature>";
  // Without a duplex request the feature is left out, so the merge keeps the printer's own
  // setting. Grayscale works the same way: false asks for nothing rather than for colour.
  if (options.duplex) {
    t += std::string("\n <psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"psk:") +
         duplex_keyword(*options.duplex) + "\"/></psf:Feature>";
  }
  if (options.grayscale) {
    t += "\n <psf:Feature name=\"psk:PageOutputColor\"><psf:Option name=\"psk:Monochrome\"/></psf:Feature>";
  }
  t += "\n <psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"psk:None\"/></psf:Feature>\n";
  t += std::string(" <psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:") +
       (landscape ? "Landscape" : "Portrait") + "\"/></psf:Feature>\n";
  t += "</psf:PrintTicket>";
  return t;
}

// Returns an index into candidates, or nothing when no paper is within 250 micrometres on both
// sides. Sides are sorted first, so a landscape page finds a portrait paper. Among those that fit,
// a matching standard name wins, then a keyword name, then the smallest total deviation.
std::optional<std::size_t> pick_media_option(const std::vector<MediaCandidate>& candidates, double width_pt,
                                             double height_pt) {
  const std::optional<std::uint32_t> shorter = points_to_microns(std::min(width_pt, height_pt));
  const std::optional<std::uint32_t> longer = points_to_microns(std::max(width_pt, height_pt));
  if (!shorter || !longer) return std::nullopt;
  std::vector<std::string_view> names;
  // Finds the names people use for this size. A size outside the table leaves the list empty, so
  // every candidate counts as a name miss and the later criteria decide.
  for (const StandardPaper& row : kStandardPapers) {
    if (std::abs(row.width_pt - std::min(width_pt, height_pt)) <= 0.5 &&
        std::abs(row.height_pt - std::max(width_pt, height_pt)) <= 0.5) {
      for (std::string_view n : row.names) {
        if (!n.empty()) names.push_back(n);
      }
      break;
    }
  }
  struct Scored {
    bool name_miss;
    bool not_keyword;
    std::uint64_t score;
    std::size_t index;
  };
  std::vector<Scored> qualifying;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const MediaCandidate& c = candidates[i];
    const std::uint32_t a = std::min(c.width, c.height);
    const std::uint32_t b = std::max(c.width, c.height);
    // For an A4 page the targets are 210002 and 297000; a paper of 210000 by 297000 passes with a
    // score of 2.
    if (distance(a, *shorter) > 250 || distance(b, *longer) > 250) continue;
    const bool hit = std::any_of(names.begin(), names.end(),
                                 [&](std::string_view n) { return matches_standard_name(c.display_name, n); });
    qualifying.push_back({!hit, !c.keyword_named, std::uint64_t{distance(a, *shorter)} + distance(b, *longer), i});
  }
  std::stable_sort(qualifying.begin(), qualifying.end(), [](const Scored& x, const Scored& y) {
    // False sorts before true, which is why the flags record misses. The stable sort leaves full
    // ties in the printer's own order.
    return std::tie(x.name_miss, x.not_keyword, x.score) < std::tie(y.name_miss, y.not_keyword, y.score);
  });
  if (qualifying.empty()) return std::nullopt;
  return qualifying.front().index;
}

// Reads the paper, orientation and scaling back from the final ticket. Without a requested size,
// any paper with two nonzero sides is accepted. The result is the size as the ticket states it,
// which may be the request with its sides swapped.
core::Result<std::pair<std::uint32_t, std::uint32_t>> check_ticket_paper(
    std::string_view ticket, std::optional<std::pair<std::uint32_t, std::uint32_t>> requested, bool landscape) {
  core::Result<std::unique_ptr<TicketNode>> root = read_ticket_tree(ticket);
  if (!root.ok()) return std::move(root).take_error();
  const TicketNode* media = find_feature(**root, "PageMediaSize");
  if (media == nullptr) return core::make_error("the printer's driver did not confirm the paper size; nothing was sent");
  const std::optional<std::uint32_t> w = read_property_value(*media, "ScoredProperty", "MediaSizeWidth");
  const std::optional<std::uint32_t> h = read_property_value(*media, "ScoredProperty", "MediaSizeHeight");
  if (!w || !h || *w == 0 || *h == 0) {
    return core::make_error("the printer's driver gave a paper without a size (a roll?); nothing was sent");
  }
  if (requested) {
    const auto [rw, rh] = *requested;
    // Either order of the sides counts as the same paper: for a request of 210000 by 297000, a
    // ticket saying 297000 by 210000 passes. Both sides must agree in the same order.
    const bool same = distance(*w, rw) <= 250 && distance(*h, rh) <= 250;
    const bool swapped = distance(*w, rh) <= 250 && distance(*h, rw) <= 250;
    if (!same && !swapped) {
      return core::make_error(
          "the printer's driver changed the paper size; nothing was sent (choose a paper size it has)");
    }
  }
  // A missing orientation, or one with no selected option, is refused like a wrong one, because
  // nothing then confirms how the sheet will lie.
  const TicketNode* orientation = find_feature(**root, "PageOrientation");
  const TicketNode* chosen = orientation != nullptr ? selected_option(*orientation) : nullptr;
  if (chosen == nullptr || !has_keyword_name(*chosen, landscape ? "Landscape" : "Portrait")) {
    return core::make_error("the printer's driver changed the orientation; nothing was sent");
  }
  // Unlike orientation, a missing scaling feature passes. When it is present, one of its options
  // must be called None; the part up to the last colon is dropped, so the prefix does not matter.
  if (const TicketNode* scaling = find_feature(**root, "PageScaling")) {
    bool none = false;
    for (const auto& c : scaling->children) {
      if (!is_psf(*c, "Option")) continue;
      const std::size_t colon = c->name.rfind(':');
      const std::string_view local =
          colon == std::string::npos ? std::string_view(c->name) : std::string_view(c->name).substr(colon + 1);
      none = none || local == "None";
    }
    if (!none) return core::make_error("the printer's driver would scale the sheets; nothing was sent");
  }
  return std::pair<std::uint32_t, std::uint32_t>{*w, *h};
}

core::Result<JobTicket> build_job_ticket(platform::PrintBackend& backend, const PrinterDevice& device,
                                         const PrintOptions& options, double page_width_pt, double page_height_pt,
                                         bool landscape) {
  // A unique_lock, because the lock is dropped after the capabilities are read and taken again for
  // the merge. Its destructor releases it on the early returns in between.
  std::unique_lock<std::mutex> lock(print_ticket_lock());
  core::Outcome<PrintCapabilitiesDocument, PrintFailure> caps = capabilities_for_device(backend, device);
  lock.unlock();
  if (!caps.ok()) return core::make_error(caps.error().joined());

  std::vector<FeatureOptionPack> packs = page_media_sizes(*caps);
  std::vector<MediaCandidate> candidates;
  // Adds one candidate per pack, even for a pack without a display name, so that an index into
  // candidates is also valid for packs. Skipping an entry here would make the ticket ask for a
  // different paper.
  for (const FeatureOptionPack& p : packs) {
    MediaCandidate c;
    if (const Property* d = p.option.property("DisplayName", kPskNamespace); d != nullptr && d->value) {
      if (const std::string* s = d->value->as_string()) c.display_name = *s;
    }
    const auto [w, h] = media_size_feature(p);
    // Negative sizes are raised to 0 before the conversion, as -1 would otherwise become
    // 4294967295.
    c.width = static_cast<std::uint32_t>(std::max(0, w));
    c.height = static_cast<std::uint32_t>(std::max(0, h));
    c.keyword_named = p.option.name && p.option.name->namespace_uri == std::string(kPskNamespace);
    candidates.push_back(std::move(c));
  }
  const std::optional<std::size_t> chosen = pick_media_option(candidates, page_width_pt, page_height_pt);
  std::optional<std::pair<std::uint32_t, std::uint32_t>> requested;
  // When nothing matches and fit_to_paper is set, requested stays empty: the delta names no paper,
  // and the final check accepts the size the merged ticket gives.
  if (chosen) {
    requested = std::pair{candidates[*chosen].width, candidates[*chosen].height};
  } else if (!options.fit_to_paper) {
    return core::make_error(device.name + " has no " + inches_text(page_width_pt) + " \u00d7 " +
                            inches_text(page_height_pt) +
                            " inch paper; choose a paper size it has, or add this one in its driver");
  }

  SchemaResult<PrintTicketDocument> delta = read_print_ticket_document(delta_ticket_xml(options, landscape));
  if (!delta.ok()) return core::make_error(delta.error().text());
  // Adds the chosen pack's features together with its parameter initialisers, so that an option
  // which refers to parameters arrives in the delta with their values.
  if (chosen) {
    const PrintTicket fragment = PrintTicket::from_pack(packs[*chosen]);
    SchemaResult<PrintTicketDocument> piece = read_print_ticket_document(fragment.as_bytes());
    if (!piece.ok()) return core::make_error(piece.error().text());
    for (Feature& f : piece->features) delta->features.push_back(std::move(f));
    for (ParameterInit& p : piece->parameter_inits) delta->parameter_inits.push_back(std::move(p));
  }
  // If the printer lists its own None option for scaling, that option replaces the plain one from
  // the delta text, contents included. The old feature is erased first so the ticket does not
  // carry two PageScaling entries. If none is listed, the plain request stays.
  for (const Option* o : feature_options(*caps, QName::keyword("PageScaling"))) {
    if (!o->name || o->name->local_name != "None") continue;
    std::erase_if(delta->features, [](const Feature& f) { return f.name.matches("PageScaling", kPskNamespace); });
    Feature scaling;
    scaling.name = QName::keyword("PageScaling");
    scaling.options.push_back(*o);
    delta->features.push_back(std::move(scaling));
    break;
  }

  // The builder's creation, the merge and the final build share one hold of the lock, so no other
  // holder can get in between these steps. A value returned by the merge is a failure; an empty
  // one means success.
  lock.lock();
  core::Outcome<PrintTicketBuilder, PrintFailure> builder = PrintTicketBuilder::create(backend, device);
  if (!builder.ok()) return core::make_error(builder.error().joined());
  if (std::optional<PrintFailure> merged =
          builder->merge_and_validate_ticket(PrintTicket::from_document(std::move(*delta)))) {
    return core::make_error(merged->joined());
  }
  PrintTicket validated = std::move(*builder).build();
  lock.unlock();

  // The check comes after the driver prefixes are added, so it reads the very text that is
  // returned in the JobTicket. Validating the UTF-8 first keeps malformed bytes away from the XML
  // reader.
  PrintTicket completed = complete_with_driver_prefixes(backend, device, std::move(validated));
  if (!core::is_valid_utf8(completed.as_bytes())) return core::make_error("the print ticket is not valid UTF-8");
  core::Result<std::pair<std::uint32_t, std::uint32_t>> paper =
      check_ticket_paper(completed.as_bytes(), requested, landscape);
  if (!paper.ok()) return std::move(paper).take_error();
  return JobTicket{std::move(completed), paper->first, paper->second};
}

}  // namespace tabloom::print
