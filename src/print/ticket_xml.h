// A small namespace-aware element tree of a ticket or capabilities text, and
// the reading helpers the job ticket and the settings check share: features
// by keyword name, the selected option, and numeric property values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tabloom::print {

struct TicketNode {
  std::string uri;  // the element's namespace
  std::string local;
  std::string name;       // the "name" attribute (no namespace), as written
  std::string name_uri;   // the namespace its prefix is bound to here; empty when none
  std::string text;       // the element's own character data
  std::vector<std::unique_ptr<TicketNode>> children;
};

// Bounded like the Print Schema reader; a document type declaration is refused.
core::Result<std::unique_ptr<TicketNode>> read_ticket_tree(std::string_view text);

bool is_psf(const TicketNode& n, std::string_view local);
// The name attribute is "prefix:k" with the prefix bound to the keywords namespace.
bool has_keyword_name(const TicketNode& n, std::string_view keyword);
const TicketNode* find_feature(const TicketNode& root, std::string_view keyword);
const TicketNode* selected_option(const TicketNode& feature);
// The first descendant (the node included) that is psf:<kind> with keyword
// name k, its first psf:Value child, read as an unsigned 32-bit number.
std::optional<std::uint32_t> read_property_value(const TicketNode& node, std::string_view kind,
                                                 std::string_view keyword);

}  // namespace tabloom::print
