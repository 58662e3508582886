// Whether the printer kept the copies, collation, duplex and grayscale
// settings of a job, what the device can do, whether the job makes its own
// collated copies, whether the ticket prints two-sided, and the widest
// unprintable margin.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/result.h"
#include "print/options.h"

namespace tabloom::print {

struct DeviceAbilities {
  std::optional<bool> duplex;
  std::optional<bool> colour;
  std::optional<bool> collate;
};

core::Status check_job_settings(std::string_view ticket, const PrintOptions& options, std::uint64_t pages,
                                const DeviceAbilities& abilities);
DeviceAbilities read_device_abilities(std::string_view capabilities);
bool needs_collated_copies(const PrintOptions& options, std::uint64_t pages);
bool collate_by_copying(const PrintOptions& options, std::uint64_t pages, const DeviceAbilities& abilities);
std::optional<bool> ticket_two_sided(std::string_view ticket);
std::optional<std::uint32_t> unprintable_margin(std::string_view capabilities);

}  // namespace tabloom::print
