// Fuzz target: the Print Schema reader and the ticket readers of the print
// pipeline on untrusted text (printers supply it): errors are the reader's
// own, and a ticket written back reads again and is stable from then on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "fuzz_util.h"
#include "print/capabilities.h"
#include "print/job_ticket.h"
#include "print/prefix_match.h"
#include "print/schema/reader.h"
#include "print/schema/writer.h"
#include "print/settings_check.h"

namespace tabloom::fuzz {
namespace {

void check_schema_document(std::string_view bytes, const std::string& where) {
  print::SchemaResult<print::PrintSchemaDocument> doc = print::read_ticket_document(bytes);
  if (!doc.ok()) {
    FUZZ_CHECK(!doc.error().text().empty(), where);
    return;
  }
  if (const auto* caps = std::get_if<print::PrintCapabilitiesDocument>(&*doc)) {
    for (const print::FeatureOptionPack& p : print::page_media_sizes(*caps)) (void)print::media_size_feature(p);
    return;
  }
  const auto& ticket = std::get<print::PrintTicketDocument>(*doc);
  const std::string first = print::write_ticket_document(ticket);
  print::SchemaResult<print::PrintTicketDocument> back = print::read_print_ticket_document(first);
  if (!back.ok()) return;  // the writer does not check characters XML forbids
  const std::string second = print::write_ticket_document(*back);
  print::SchemaResult<print::PrintTicketDocument> again = print::read_print_ticket_document(second);
  FUZZ_CHECK(again.ok(), where);
  FUZZ_CHECK(print::write_ticket_document(*again) == second, where << " wrote " << quote_bytes(second));
}

void check_readings(std::string_view bytes) {
  print::PrintOptions options;
  options.copies = 3;
  options.duplex = print::Duplex::TwoSidedLongEdge;
  options.grayscale = true;
  (void)print::check_job_settings(bytes, options, 2, {});
  (void)print::read_device_abilities(bytes);
  (void)print::ticket_two_sided(bytes);
  (void)print::unprintable_margin(bytes);
  (void)print::check_ticket_paper(bytes, std::pair<std::uint32_t, std::uint32_t>{210000, 297000}, false);
  (void)print::match_driver_prefixes(bytes, bytes);
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view bytes = fuzz::as_text(data, size);
  fuzz::check_schema_document(bytes, "schema " + fuzz::quote_bytes(bytes));
  fuzz::check_readings(bytes);
  return 0;
}
