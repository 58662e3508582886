// The client's control token for a control address: the explicit token of
// TABLOOM_CONTROL_TOKEN, else the token file of the address's port, read
// only for a loopback address and only from the private token folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tabloom::mcp {

// Reads TABLOOM_CONTROL_TOKEN and calls read_local_control_token.
core::Result<std::string> client_control_token(std::string_view address);

core::Result<std::string> read_local_control_token(std::string_view address,
                                                   const std::optional<std::string>& explicit_token);

// The port after the last colon, or none.
std::optional<std::uint16_t> control_port_of(std::string_view address);

}  // namespace tabloom::mcp
