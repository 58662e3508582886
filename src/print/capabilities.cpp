// The PrintCapabilities document synthesised from IPP attributes, and the
// lookups over the parsed document.
#include "print/capabilities.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "package/xml/text.h"
#include "print/media_names.h"
#include "print/schema/reader.h"

namespace tabloom::print {

namespace {

// Writes a PrintCapabilities document as XML text from a printer's attributes, and answers lookups
// on the parsed form. fetch_capabilities_xml asks the backend, checks the ticket, and lets
// ticket_media pick the paper whose imageable area capabilities_xml writes;
// capabilities_for_device parses that text back through the reader. feature_options and
// parameter_defs_named return pointers into the document they are given, so it must outlive them.
// page_media_sizes instead copies each paper's option into a pack, from which media_size_feature
// reads the size.
void escape(std::string& out, std::string_view text) { out += package::xml_escape_attr(text); }

// Nothing is escaped here, so `element` and `name` must be text that needs no escaping; the calls
// in capabilities_xml pass literals.
void integer_property(std::string& out, std::string_view element, std::string_view name, std::int64_t value) {
  out += "<psf:";
  out += element;
  out += " name=\"";
  out += name;
  out += "\"><psf:Value xsi:type=\"xsd:integer\">" + std::to_string(value) + "</psf:Value></psf:";
  out += element;
  out += ">";
}

void option(std::string& out, std::string_view name) {
  out += "<psf:Option name=\"";
  escape(out, name);
  out += "\"/>";
}

bool has(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// The result points into a.media, so the attributes must outlive it and the list must not change
// meanwhile. It is null only when the printer lists no paper.
const platform::PrinterMedia* ticket_media(const platform::PrinterAttributes& a, const PrintTicket* ticket) {
  if (ticket != nullptr) {
    SchemaResult<PrintTicketDocument> doc = read_print_ticket_document(ticket->as_bytes());
    if (doc.ok()) {
      for (const Feature& f : doc->features) {
        if (!f.name.matches("PageMediaSize", kPskNamespace) || f.options.empty()) continue;
        const Option& o = f.options.front();
        const ScoredProperty* w = o.scored_property("MediaSizeWidth", kPskNamespace);
        const ScoredProperty* h = o.scored_property("MediaSizeHeight", kPskNamespace);
        const SchemaValue* wv = w != nullptr ? w->resolved_value(doc->parameter_inits) : nullptr;
        const SchemaValue* hv = h != nullptr ? h->resolved_value(doc->parameter_inits) : nullptr;
        // Only the first PageMediaSize feature with an option counts. If its width or height is
        // missing, cannot be resolved with the ticket's own parameters or is not an integer, the
        // search stops and the default paper is used.
        if (wv == nullptr || hv == nullptr || !wv->as_integer() || !hv->as_integer()) break;
        for (const platform::PrinterMedia& m : a.media) {
          // Sizes are in micrometres, and each side may be off by up to 250, a quarter of a
          // millimetre, so slightly rounded sizes still match. For a paper of 210000 by 297000, a
          // ticket with 210200 by 296900 matches, and one with a width of 210300 does not. The
          // sides are not swapped, so 297000 by 210000 does not match either. The first match in
          // the printer's order wins.
          if (std::abs(m.width - *wv->as_integer()) <= 250 && std::abs(m.height - *hv->as_integer()) <= 250) return &m;
        }
        break;
      }
    }
  }
  // Reached without a ticket, with an unreadable one, or when no paper matched. If no keyword
  // equals media_default, the first paper stands in.
  for (const platform::PrinterMedia& m : a.media) {
    if (m.keyword == a.media_default) return &m;
  }
  return a.media.empty() ? nullptr : &a.media.front();
}

std::string capabilities_xml(const platform::PrinterAttributes& a, const platform::PrinterMedia* imageable) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  out += "<psf:PrintCapabilities xmlns:psf=\"" + std::string(kPsfNamespace) + "\" xmlns:psk=\"" +
         std::string(kPskNamespace) + "\" xmlns:xsi=\"" + std::string(kXsiNamespace) + "\" xmlns:xsd=\"" +
         std::string(kXsdNamespace) + "\" xmlns:ipp=\"" + std::string(kIppMediaNamespace) + "\" version=\"1\">";
  out += "<psf:Feature name=\"psk:PageMediaSize\">";
  // Each paper gives exactly one option, in list order. default_ticket pairs the two lists by
  // index, so skipping, merging or sorting entries here would give it the wrong paper.
  for (const platform::PrinterMedia& m : a.media) {
    const MediaName name = media_name(m.keyword);
    out += "<psf:Option name=\"";
    escape(out, name.option);
    out += "\"><psf:Property name=\"psk:DisplayName\"><psf:Value xsi:type=\"xsd:string\">";
    escape(out, name.display);
    out += "</psf:Value></psf:Property>";
    integer_property(out, "ScoredProperty", "psk:MediaSizeWidth", m.width);
    integer_property(out, "ScoredProperty", "psk:MediaSizeHeight", m.height);
    out += "</psf:Option>";
  }
  out += "</psf:Feature>";
  // A printer that reports no sides gets no duplex feature at all. The defaults then lack it as
  // well, and validate drops a ticket's duplex request; colour below works alike.
  if (!a.sides.empty()) {
    out += "<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\">";
    if (has(a.sides, "one-sided")) option(out, "psk:OneSided");
    if (has(a.sides, "two-sided-long-edge")) option(out, "psk:TwoSidedLongEdge");
    if (has(a.sides, "two-sided-short-edge")) option(out, "psk:TwoSidedShortEdge");
    out += "</psf:Feature>";
  }
  if (!a.color_modes.empty()) {
    out += "<psf:Feature name=\"psk:PageOutputColor\">";
    if (has(a.color_modes, "color")) option(out, "psk:Color");
    if (has(a.color_modes, "monochrome")) option(out, "psk:Monochrome");
    if (has(a.color_modes, "process-monochrome")) option(out, "psk:Grayscale");
    out += "</psf:Feature>";
  }
  out += "<psf:Feature name=\"psk:DocumentCollate\">";
  if (has(a.document_handling, "separate-documents-collated-copies")) option(out, "psk:Collated");
  // Offered whatever the printer reports, so this feature has at least one option.
  // job_attributes_for still checks the printer's own list before it sets the attribute.
  option(out, "psk:Uncollated");
  out += "</psf:Feature>";
  out += "<psf:Feature name=\"psk:PageScaling\"><psf:Option name=\"psk:None\"/></psf:Feature>";
  out += "<psf:Feature name=\"psk:PageOrientation\">";
  option(out, "psk:Portrait");
  option(out, "psk:Landscape");
  out += "</psf:Feature>";
  out += "<psf:ParameterDef name=\"psk:JobCopiesAllDocuments\">";
  integer_property(out, "Property", "psf:DefaultValue", 1);
  integer_property(out, "Property", "psf:MinValue", 1);
  // Held to at least 1 so that the maximum never falls below the minimum; validate clamps the
  // copies to the same bound.
  integer_property(out, "Property", "psf:MaxValue", std::max<std::int32_t>(1, a.copies_max));
  out += "</psf:ParameterDef>";
  // Without a paper the whole PageImageableSize property is left out, not written with zeros.
  if (imageable != nullptr) {
    const platform::PrinterMedia& m = *imageable;
    out += "<psf:Property name=\"psk:PageImageableSize\">";
    integer_property(out, "Property", "psk:ImageableSizeWidth", m.width);
    integer_property(out, "Property", "psk:ImageableSizeHeight", m.height);
    out += "<psf:Property name=\"psk:ImageableArea\">";
    integer_property(out, "Property", "psk:OriginWidth", m.left);
    integer_property(out, "Property", "psk:OriginHeight", m.top);
    // The extent is what the margins leave: a width of 210000 with 5000 on the left and 5000 on
    // the right gives 200000. Margins that add up to more than the paper give 0, not a negative
    // extent.
    integer_property(out, "Property", "psk:ExtentWidth", std::max(0, m.width - m.left - m.right));
    integer_property(out, "Property", "psk:ExtentHeight", std::max(0, m.height - m.top - m.bottom));
    out += "</psf:Property></psf:Property>";
  }
  out += "</psf:PrintCapabilities>";
  return out;
}

CapabilitiesResult fetch_capabilities_xml(platform::PrintBackend& backend, const PrinterDevice& device,
                                          const PrintTicket* ticket) {
  core::Result<platform::PrinterAttributes> a = backend.attributes(device.destination);
  if (!a.ok()) {
    return PrintFailure::make("OpenProviderFailed", "Failed to open print ticket provider", {a.error()});
  }
  // ticket_media passes over an unreadable ticket and returns the default paper, so the ticket is
  // parsed here first to report the failure to the caller.
  if (ticket != nullptr) {
    SchemaResult<PrintTicketDocument> doc = read_print_ticket_document(ticket->as_bytes());
    if (!doc.ok()) {
      return PrintFailure::make("GetCapabilitiesFailed", "Cannot get print capabilities", {doc.error().text()},
                                doc.error().text());
    }
  }
  return capabilities_xml(*a, ticket_media(*a, ticket));
}

core::Outcome<PrintCapabilitiesDocument, PrintFailure> capabilities_for_device(platform::PrintBackend& backend,
                                                                               const PrinterDevice& device) {
  // With no ticket, the imageable area in the result is that of the default paper.
  CapabilitiesResult xml = fetch_capabilities_xml(backend, device, nullptr);
  if (!xml.ok()) return std::move(xml).take_error();
  SchemaResult<PrintCapabilitiesDocument> caps = read_print_capabilities(std::move(*xml));
  if (!caps.ok()) {
    return PrintFailure::make("ParseFailed", "Failed to parse print capabilities", {caps.error().text()});
  }
  return std::move(*caps);
}

std::vector<const Option*> feature_options(const PrintCapabilitiesDocument& caps, const QName& name) {
  const QName key{name.local_name, name.namespace_uri, std::nullopt};
  std::vector<const Option*> out;
  // Several features of the same name pool their options in document order; if none matches, the
  // list is empty.
  for (const Feature& f : caps.features) {
    if (!f.name.same_name(key)) continue;
    for (const Option& o : f.options) out.push_back(&o);
  }
  return out;
}

std::vector<const ParameterDef*> parameter_defs_named(const PrintCapabilitiesDocument& caps,
                                                      const std::vector<QName>& names) {
  using Key = std::pair<std::string_view, std::optional<std::string_view>>;
  std::vector<Key> keys;
  keys.reserve(names.size());
  for (const QName& n : names) {
    // The keys are views into the strings of `names`, so nothing is copied and `names` must stay
    // unchanged during the search. A name without a namespace matches only a definition that has
    // none either.
    keys.emplace_back(n.local_name, n.namespace_uri ? std::optional<std::string_view>(*n.namespace_uri) : std::nullopt);
  }
  // binary_search below needs this order. The result follows the order of the document, not that
  // of `names`, and a name given twice does not repeat its definition.
  std::sort(keys.begin(), keys.end());
  std::vector<const ParameterDef*> out;
  for (const ParameterDef& d : caps.parameter_defs) {
    const Key k{d.name.local_name,
                d.name.namespace_uri ? std::optional<std::string_view>(*d.name.namespace_uri) : std::nullopt};
    if (std::binary_search(keys.begin(), keys.end(), k)) out.push_back(&d);
  }
  return out;
}

std::vector<FeatureOptionPack> page_media_sizes(const PrintCapabilitiesDocument& caps) {
  std::vector<FeatureOptionPack> packs;
  for (const Option* o : feature_options(caps, QName::keyword("PageMediaSize"))) {
    FeatureOptionPack pack{*o, {}};
    // The defaults of the parameters an option refers to travel with it, so a size given by
    // reference can be resolved from the pack alone. A definition without a default adds nothing.
    for (const ParameterDef* d : parameter_defs_named(caps, o->parameter_refs())) {
      if (const SchemaValue* v = d->default_value()) pack.parameter_inits.push_back({d->name, *v});
    }
    packs.push_back(std::move(pack));
  }
  return packs;
}

std::pair<std::int32_t, std::int32_t> media_size_feature(const FeatureOptionPack& pack) {
  auto read = [&](std::string_view local) -> std::int32_t {
    const ScoredProperty* s = pack.option.scored_property(local, kPskNamespace);
    const SchemaValue* v = s != nullptr ? s->resolved_value(pack.parameter_inits) : nullptr;
    // Each side is read on its own, so a missing property, an unresolved reference or a value that
    // is not an integer gives 0 for that side only, for example {210000, 0}.
    return v != nullptr ? v->as_integer().value_or(0) : 0;
  };
  return {read("MediaSizeWidth"), read("MediaSizeHeight")};
}

}  // namespace tabloom::print
