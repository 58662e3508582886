// A printer's PrintCapabilities document: made from the IPP attributes the
// printer reports (papers with their margins, sides, colour modes,
// collation, copies) and read with the Print Schema reader, with the lookups
// the print pipeline needs on it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "platform/print_backend.h"
#include "print/device.h"
#include "print/failure.h"
#include "print/schema/model.h"

namespace tabloom::print {

// The namespace of paper names that have no Print Schema keyword.
inline constexpr std::string_view kIppMediaNamespace = "urn:yxo-sheets:ipp-media";

using CapabilitiesResult = core::Outcome<std::string, PrintFailure>;

// The capabilities document for the attributes; with `media` (a paper of the
// printer's) its imageable area is that paper's, else the default paper's.
std::string capabilities_xml(const platform::PrinterAttributes& attributes, const platform::PrinterMedia* media);
// The printer's paper that a ticket's PageMediaSize selects, or its default paper.
const platform::PrinterMedia* ticket_media(const platform::PrinterAttributes& attributes, const PrintTicket* ticket);

// The capabilities XML, in the context of `ticket` when given (its paper).
CapabilitiesResult fetch_capabilities_xml(platform::PrintBackend& backend, const PrinterDevice& device,
                                          const PrintTicket* ticket);
core::Outcome<PrintCapabilitiesDocument, PrintFailure> capabilities_for_device(platform::PrintBackend& backend,
                                                                               const PrinterDevice& device);

// The options of every top-level feature of that name (prefixes ignored).
std::vector<const Option*> feature_options(const PrintCapabilitiesDocument& caps, const QName& name);
std::vector<const ParameterDef*> parameter_defs_named(const PrintCapabilitiesDocument& caps,
                                                      const std::vector<QName>& names);
std::vector<FeatureOptionPack> page_media_sizes(const PrintCapabilitiesDocument& caps);
// Width and height in micrometres; 0 where the option does not state them.
std::pair<std::int32_t, std::int32_t> media_size_feature(const FeatureOptionPack& pack);

}  // namespace tabloom::print
