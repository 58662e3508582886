// A job's options turned into a print ticket that the printer has merged
// and validated, proved before anything is sent to keep what was asked for;
// the paper it confirmed; the spool file's name; and the printer of a job.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "platform/print_backend.h"
#include "print/device.h"
#include "print/options.h"
#include "print/schema/model.h"

namespace tabloom::print {

struct JobTicket {
  PrintTicket ticket;
  std::uint32_t paper_width = 0;  // micrometres, as the validated ticket states them
  std::uint32_t paper_height = 0;
};

struct MediaCandidate {
  std::optional<std::string> display_name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool keyword_named = false;
};

std::optional<std::uint32_t> points_to_microns(double points);
inline double microns_to_points(double microns) { return microns * 72.0 / 25400.0; }

std::string job_file_name(std::string_view document_name);
core::Result<PrinterDevice> select_printer_device(const std::vector<PrinterDevice>& devices,
                                                  const std::optional<std::string>& requested,
                                                  const std::optional<std::string>& default_name);
std::string delta_ticket_xml(const PrintOptions& options, bool landscape);
std::optional<std::size_t> pick_media_option(const std::vector<MediaCandidate>& candidates, double width_pt,
                                             double height_pt);
core::Result<std::pair<std::uint32_t, std::uint32_t>> check_ticket_paper(
    std::string_view ticket, std::optional<std::pair<std::uint32_t, std::uint32_t>> requested, bool landscape);

core::Result<JobTicket> build_job_ticket(platform::PrintBackend& backend, const PrinterDevice& device,
                                         const PrintOptions& options, double page_width_pt, double page_height_pt,
                                         bool landscape);

// A two-decimal text of a length in inches.
std::string inches_text(double points);

}  // namespace tabloom::print
