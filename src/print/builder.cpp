// The merge and validation of tickets against a printer's capabilities, and
// the conversion of a ticket into IPP job attributes.
#include "print/builder.h"

#include <algorithm>
#include <cstdlib>

#include "print/capabilities.h"
#include "print/schema/reader.h"
#include "print/schema/writer.h"

namespace tabloom::print {

// Builds job tickets in layers and turns a finished one into job attributes. merge parses the base
// and the delta, lays them in that order over a ticket of the printer's defaults, and validates
// the result against a capabilities document generated from the same attributes. The builder keeps
// the merged XML as its next base, so successive deltas accumulate until build moves the text out.
// job_attributes_for parses a ticket again and sets sides, colour and collation only where the
// printer lists the value.
std::string empty_base_ticket() {
  return "<psf:PrintTicket xmlns:psf=\"" + std::string(kPsfNamespace) + "\" xmlns:xsi=\"" +
         std::string(kXsiNamespace) + "\" xmlns:xsd=\"" + std::string(kXsdNamespace) + "\" version=\"1\" xmlns:psk=\"" +
         std::string(kPskNamespace) + "\"></psf:PrintTicket>";
}

namespace {

Feature feature_with(std::string_view name, const Option& option) {
  Feature f;
  f.name = QName::keyword(name);
  f.options.push_back(option);
  return f;
}

// Null means the printer does not offer the option, and the callers then leave the feature out or
// choose another. The pointer refers into `caps`, which must outlive it.
const Option* caps_option(const PrintCapabilitiesDocument& caps, std::string_view feature, std::string_view option) {
  for (const Option* o : feature_options(caps, QName::keyword(feature))) {
    if (o->name && o->name->matches(option, kPskNamespace)) return o;
  }
  return nullptr;
}

// What the printer does when a ticket asks nothing.
PrintTicketDocument default_ticket(const platform::PrinterAttributes& a, const PrintCapabilitiesDocument& caps) {
  PrintTicketDocument d;
  d.parameter_inits.push_back({QName::keyword("JobCopiesAllDocuments"), SchemaValue::integer(1)});
  const platform::PrinterMedia* media = ticket_media(a, nullptr);
  const std::vector<const Option*> papers = feature_options(caps, QName::keyword("PageMediaSize"));
  // capabilities_xml writes one PageMediaSize option for each entry of a.media, in the same order,
  // so one index names the same paper in both lists: if the default is a.media[2], its option is
  // papers[2]. Comparing addresses works because ticket_media returns a pointer into a.media.
  for (std::size_t i = 0; media != nullptr && i < a.media.size() && i < papers.size(); ++i) {
    if (&a.media[i] == media) d.features.push_back(feature_with("PageMediaSize", *papers[i]));
  }
  // An option that the capabilities lack adds no feature, so the defaults never hold something the
  // printer does not offer.
  auto add = [&](std::string_view feature, std::string_view option) {
    if (const Option* o = caps_option(caps, feature, option)) d.features.push_back(feature_with(feature, *o));
  };
  if (a.sides_default == "two-sided-long-edge") {
    add("JobDuplexAllDocumentsContiguously", "TwoSidedLongEdge");
  } else if (a.sides_default == "two-sided-short-edge") {
    add("JobDuplexAllDocumentsContiguously", "TwoSidedShortEdge");
  } else {
    // Any other reported default, an empty one included, counts as one-sided; colour below falls
    // back to Monochrome in the same way.
    add("JobDuplexAllDocumentsContiguously", "OneSided");
  }
  if (a.color_default == "color") {
    add("PageOutputColor", "Color");
  } else if (a.color_default == "process-monochrome") {
    add("PageOutputColor", "Grayscale");
  } else {
    add("PageOutputColor", "Monochrome");
  }
  // Collated is preferred whenever it is offered, whatever the printer's own default is.
  // Uncollated is written into every capabilities document, so it can serve as the fallback.
  if (caps_option(caps, "DocumentCollate", "Collated") != nullptr) {
    add("DocumentCollate", "Collated");
  } else {
    add("DocumentCollate", "Uncollated");
  }
  add("PageScaling", "None");
  add("PageOrientation", "Portrait");
  return d;
}

// Replaces whole features, not single options: a feature in `from` takes the place of the one with
// the same name, and a new one is appended. Parameters follow the same rule, while properties are
// appended without matching names. The last overlay wins: with 1 copy in the defaults, 2 in the
// base and 3 in the delta, the ticket ends up with 3.
void overlay(PrintTicketDocument& onto, PrintTicketDocument from) {
  for (Feature& f : from.features) {
    auto same = std::find_if(onto.features.begin(), onto.features.end(),
                             [&](const Feature& g) { return g.name.same_name(f.name); });
    if (same != onto.features.end()) {
      *same = std::move(f);
    } else {
      onto.features.push_back(std::move(f));
    }
  }
  for (ParameterInit& p : from.parameter_inits) {
    auto same = std::find_if(onto.parameter_inits.begin(), onto.parameter_inits.end(),
                             [&](const ParameterInit& q) { return q.name.same_name(p.name); });
    if (same != onto.parameter_inits.end()) {
      *same = std::move(p);
    } else {
      onto.parameter_inits.push_back(std::move(p));
    }
  }
  for (Property& p : from.properties) onto.properties.push_back(std::move(p));
}

// Each feature keeps its first option when the printer offers it (in the
// printer's own form), else the printer's default, else it is dropped.
void validate(PrintTicketDocument& d, const PrintTicketDocument& defaults, const PrintCapabilitiesDocument& caps,
              const platform::PrinterAttributes& a) {
  std::vector<Feature> kept;
  for (Feature& f : d.features) {
    const std::vector<const Option*> offered = feature_options(caps, f.name);
    const Option* chosen = nullptr;
    // Only the first option is looked at. A feature with no option, or whose first option has no
    // name, cannot match and goes on to the default.
    if (!f.options.empty() && f.options.front().name) {
      for (const Option* o : offered) {
        if (o->name && o->name->same_name(*f.options.front().name)) {
          chosen = o;
          break;
        }
      }
    }
    if (chosen != nullptr) {
      // The option is copied from the capabilities, not kept from the ticket, so a paper carries
      // the width and height the printer states. Any further options of the feature are dropped
      // here.
      f.options = {*chosen};
      kept.push_back(std::move(f));
      continue;
    }
    // When the defaults lack the feature too, nothing is pushed, and this is how it gets dropped.
    for (const Feature& g : defaults.features) {
      if (g.name.same_name(f.name)) kept.push_back(g);
    }
  }
  d.features = std::move(kept);
  for (ParameterInit& p : d.parameter_inits) {
    if (!p.name.matches("JobCopiesAllDocuments", kPskNamespace)) continue;
    // A value that is not an integer counts as 1. The upper bound is raised to at least 1 because
    // std::clamp needs its low bound not to exceed the high one. With copies_max 99, a request for
    // 500 becomes 99 and one for 0 becomes 1; with copies_max 0, the result is 1.
    const std::int32_t asked = p.value.as_integer().value_or(1);
    p.value = SchemaValue::integer(std::clamp<std::int32_t>(asked, 1, std::max<std::int32_t>(1, a.copies_max)));
  }
}

// Takes the first feature of that keyword that has an option, and only its first option, which
// matches what validate keeps.
const Option* selected(const PrintTicketDocument& d, std::string_view feature) {
  for (const Feature& f : d.features) {
    if (f.name.matches(feature, kPskNamespace) && !f.options.empty()) return &f.options.front();
  }
  return nullptr;
}

bool selects(const PrintTicketDocument& d, std::string_view feature, std::string_view option) {
  const Option* o = selected(d, feature);
  return o != nullptr && o->name && o->name->matches(option, kPskNamespace);
}

bool offers(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

core::Outcome<PrintTicketBuilder, PrintFailure> PrintTicketBuilder::create(platform::PrintBackend& backend,
                                                                           const PrinterDevice& device) {
  // The attributes are read once and stored in the builder, so later merges work from this copy
  // without asking the printer again.
  core::Result<platform::PrinterAttributes> a = backend.attributes(device.destination);
  if (!a.ok()) return PrintFailure::make("OpenProviderFailed", "Failed to open print ticket provider", {a.error()});
  return PrintTicketBuilder(std::move(*a));
}

core::Outcome<std::string, PrintFailure> PrintTicketBuilder::merge(const platform::PrinterAttributes& attributes,
                                                                   std::string_view base, std::string_view delta) {
  SchemaResult<PrintTicketDocument> b = read_print_ticket_document(base);
  SchemaResult<PrintTicketDocument> d = read_print_ticket_document(delta);
  // When both tickets are unreadable, the error of the base is the one reported.
  const SchemaResult<PrintTicketDocument>& bad = !b.ok() ? b : d;
  if (!bad.ok()) {
    return PrintFailure::make("MergeFailed", "Failed to merge print tickets", {bad.error().text()},
                              bad.error().text());
  }
  // Passing null leaves out the imageable area, which neither the defaults nor the validation
  // read.
  SchemaResult<PrintCapabilitiesDocument> caps = read_print_capabilities(capabilities_xml(attributes, nullptr));
  if (!caps.ok()) {
    return PrintFailure::make("MergeFailed", "Failed to merge print tickets", {caps.error().text()});
  }
  PrintTicketDocument defaults = default_ticket(attributes, *caps);
  // A copy, because validate still needs the untouched defaults after the overlays have changed
  // `merged`.
  PrintTicketDocument merged = defaults;
  overlay(merged, std::move(*b));
  overlay(merged, std::move(*d));
  validate(merged, defaults, *caps, attributes);
  return write_ticket_document(merged);
}

std::optional<PrintFailure> PrintTicketBuilder::merge_and_validate_ticket(PrintTicket delta) {
  core::Outcome<std::string, PrintFailure> merged = merge(attributes_, base_, delta.as_bytes());
  if (!merged.ok()) return merged.error();
  base_ = std::move(*merged);
  return std::nullopt;
}

// Moves the ticket text out and so uses the builder up, which is why it can only be called on an
// rvalue.
PrintTicket PrintTicketBuilder::build() && { return PrintTicket::from_xml(std::move(base_)); }

core::Outcome<platform::JobAttributes, PrintFailure> job_attributes_for(const PrintTicket& ticket,
                                                                        const platform::PrinterAttributes& a) {
  SchemaResult<PrintTicketDocument> d = read_print_ticket_document(ticket.as_bytes());
  if (!d.ok()) {
    return PrintFailure::make("ConvertPrintTicketToDevModeFailed", "Failed to convert print ticket to dev mode",
                              {d.error().text()}, d.error().text());
  }
  platform::JobAttributes job;
  for (const ParameterInit& p : d->parameter_inits) {
    // Only the lower bound is applied here; the limit from copies_max is applied by validate
    // during a merge.
    if (p.name.matches("JobCopiesAllDocuments", kPskNamespace)) job.copies = std::max(1, p.value.as_integer().value_or(1));
  }
  // A value is set only when the ticket selects it and the printer lists it. Otherwise the field
  // keeps its initial value, as with sides and colour below.
  if (selects(*d, "DocumentCollate", "Collated") && offers(a.document_handling, "separate-documents-collated-copies")) {
    job.document_handling = "separate-documents-collated-copies";
  } else if (selects(*d, "DocumentCollate", "Uncollated") &&
             offers(a.document_handling, "separate-documents-uncollated-copies")) {
    job.document_handling = "separate-documents-uncollated-copies";
  }
  for (const auto& [option, sides] : {std::pair<const char*, const char*>{"OneSided", "one-sided"},
                                      {"TwoSidedLongEdge", "two-sided-long-edge"},
                                      {"TwoSidedShortEdge", "two-sided-short-edge"}}) {
    if (selects(*d, "JobDuplexAllDocumentsContiguously", option) && offers(a.sides, sides)) job.sides = sides;
  }
  for (const auto& [option, mode] : {std::pair<const char*, const char*>{"Color", "color"},
                                     {"Monochrome", "monochrome"},
                                     {"Grayscale", "process-monochrome"}}) {
    if (selects(*d, "PageOutputColor", option) && offers(a.color_modes, mode)) job.color_mode = mode;
  }
  const PrintTicket ticket_copy = PrintTicket::from_xml(ticket.as_bytes());
  // ticket_media falls back to the default paper, so it is asked only when the ticket names a
  // paper; without one, job.media is left as it was. A named size that matches none of the
  // printer's papers still yields the default paper's keyword.
  const platform::PrinterMedia* media = selected(*d, "PageMediaSize") != nullptr ? ticket_media(a, &ticket_copy) : nullptr;
  if (media != nullptr) job.media = media->keyword;
  if (selects(*d, "PageScaling", "None")) job.print_scaling = "none";
  // The pages already stand on the paper in the job's orientation (they are
  // turned in the PDF), so the printer is not asked to turn them again.
  job.orientation = 0;
  return job;
}

core::Outcome<platform::JobAttributes, PrintFailure> ticket_to_job_attributes(platform::PrintBackend& backend,
                                                                              const PrintTicket& ticket,
                                                                              const PrinterDevice& device) {
  core::Result<platform::PrinterAttributes> a = backend.attributes(device.destination);
  if (!a.ok()) return PrintFailure::make("OpenProviderFailed", "Failed to open print ticket provider", {a.error()});
  return job_attributes_for(ticket, *a);
}

}  // namespace tabloom::print
