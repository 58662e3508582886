// The settings check and the device readings over the ticket tree.
#include "print/settings_check.h"

#include <algorithm>
#include <string>

#include "print/schema/model.h"
#include "print/ticket_xml.h"

namespace tabloom::print {

namespace {

// The message says nothing was sent, which holds only when the check runs before the job goes out.
core::Error not_retained(std::string_view setting) {
  return core::make_error("the printer's driver did not retain the requested " + std::string(setting) +
                          "; nothing was sent");
}

// A missing feature, a feature without a selected option and a different option all give false, so
// an absent setting counts as not retained.
bool selects(const TicketNode& root, std::string_view feature, std::string_view option) {
  const TicketNode* f = find_feature(root, feature);
  const TicketNode* o = f != nullptr ? selected_option(*f) : nullptr;
  return o != nullptr && has_keyword_name(*o, option);
}

// Looks at direct children only, and goes on to further features of the same name when one has no
// wanted option. The plain function pointer means that lambdas passed here can't capture.
bool any_option(const TicketNode& root, std::string_view feature, bool (*wanted)(const TicketNode&)) {
  for (const auto& c : root.children) {
    if (!is_psf(*c, "Feature") || !has_keyword_name(*c, feature)) continue;
    for (const auto& o : c->children) {
      if (is_psf(*o, "Option") && wanted(*o)) return true;
    }
  }
  return false;
}

}  // namespace

core::Status check_job_settings(std::string_view ticket, const PrintOptions& options, std::uint64_t pages,
                                const DeviceAbilities& abilities) {
  core::Result<std::unique_ptr<TicketNode>> tree = read_ticket_tree(ticket);
  if (!tree.ok()) return std::move(tree).take_error();
  const TicketNode& root = **tree;
  const std::uint32_t copies = clamped_copies(options.copies);
  // The ticket is compared with the clamped count, not the raw request. A ticket without this
  // value fails too, even for a single copy.
  if (read_property_value(root, "ParameterInit", "JobCopiesAllDocuments") != copies) return not_retained("copy count");
  // With one copy or one page, collated and uncollated output are the same, so the ticket's
  // collation is ignored.
  if (copies > 1 && pages > 1 && !selects(root, "DocumentCollate", options.collate ? "Collated" : "Uncollated")) {
    if (options.collate && abilities.collate == false) {
      return core::make_error(
          "the printer's driver can't collate copies; nothing was sent (turn collation off, or print one copy at a "
          "time)");
    }
    // Reached with collation off, a device whose collate ability is false passes without the
    // Uncollated keyword, as its copies can't come out collated. In the other cases the missing
    // keyword is an error.
    if (options.collate || abilities.collate != false) return not_retained("collation");
  }
  // An unset duplex option is not checked. One-sided passes on a device that can't duplex even if
  // the ticket lacks the feature, while a two-sided request there still has to be selected.
  if (options.duplex && !(*options.duplex == Duplex::OneSided && abilities.duplex == false) &&
      !selects(root, "JobDuplexAllDocumentsContiguously", duplex_keyword(*options.duplex))) {
    return not_retained("simplex/duplex setting");
  }
  // Either keyword satisfies the request. A device without colour is not held to it.
  if (options.grayscale && abilities.colour != false && !selects(root, "PageOutputColor", "Monochrome") &&
      !selects(root, "PageOutputColor", "Grayscale")) {
    return not_retained("grayscale");
  }
  return {};
}

DeviceAbilities read_device_abilities(std::string_view capabilities) {
  core::Result<std::unique_ptr<TicketNode>> tree = read_ticket_tree(capabilities);
  // Text that can't be read, or whose root is not PrintCapabilities, gives a default
  // DeviceAbilities.
  if (!tree.ok() || !is_psf(**tree, "PrintCapabilities")) return {};
  const TicketNode& root = **tree;
  DeviceAbilities a;
  auto anything = [](const TicketNode&) { return true; };
  a.duplex = any_option(root, "JobDuplexAllDocumentsContiguously", +anything) ||
             any_option(root, "DocumentDuplex", +anything);
  // One option besides the two grey ones is enough: Monochrome with Color gives true, Monochrome
  // alone gives false. A missing feature gives false as well.
  a.colour = any_option(root, "PageOutputColor", [](const TicketNode& o) {
    return !has_keyword_name(o, "Monochrome") && !has_keyword_name(o, "Grayscale");
  });
  a.collate = any_option(root, "DocumentCollate", [](const TicketNode& o) { return has_keyword_name(o, "Collated"); });
  return a;
}

bool needs_collated_copies(const PrintOptions& options, std::uint64_t pages) {
  return options.collate && clamped_copies(options.copies) > 1 && pages > 1;
}

bool collate_by_copying(const PrintOptions& options, std::uint64_t pages, const DeviceAbilities& abilities) {
  return needs_collated_copies(options, pages) && abilities.collate == false;
}

// Gives no value when the ticket can't be read or leaves the answer open. A ticket with no duplex
// feature counts as one-sided.
std::optional<bool> ticket_two_sided(std::string_view ticket) {
  core::Result<std::unique_ptr<TicketNode>> tree = read_ticket_tree(ticket);
  if (!tree.ok()) return std::nullopt;
  bool two_sided = false;
  for (const auto& c : (*tree)->children) {
    if (!is_psf(*c, "Feature")) continue;
    if (has_keyword_name(*c, "JobDuplexAllDocumentsContiguously") || has_keyword_name(*c, "DocumentDuplex")) {
      const TicketNode* o = selected_option(*c);
      if (o == nullptr) return std::nullopt;
      if (has_keyword_name(*o, "TwoSidedLongEdge") || has_keyword_name(*o, "TwoSidedShortEdge")) {
        // Both duplex features are examined, and one two-sided selection decides the result even
        // if the other says OneSided.
        two_sided = true;
      } else if (!has_keyword_name(*o, "OneSided")) {
        return std::nullopt;
      }
    }
  }
  for (const auto& c : (*tree)->children) {
    if (!is_psf(*c, "Feature")) continue;
    if (has_keyword_name(*c, "JobNUpAllDocumentsContiguously") || has_keyword_name(*c, "DocumentNUp")) {
      const std::optional<std::uint32_t> n = read_property_value(*c, "ScoredProperty", "PagesPerSheet");
      if (n && *n > 1) return std::nullopt;
    }
    // An absent binding or stapling feature is fine, but one that is present must select None;
    // having no selected option also ends without an answer.
    for (std::string_view f : {"JobBindAllDocuments", "DocumentBinding", "JobStapleAllDocuments", "DocumentStaple"}) {
      if (!has_keyword_name(*c, f)) continue;
      const TicketNode* o = selected_option(*c);
      if (o == nullptr || !has_keyword_name(*o, "None")) return std::nullopt;
    }
  }
  return two_sided;
}

std::optional<std::uint32_t> unprintable_margin(std::string_view capabilities) {
  core::Result<std::unique_ptr<TicketNode>> tree = read_ticket_tree(capabilities);
  if (!tree.ok()) return std::nullopt;
  const TicketNode* size = nullptr;
  for (const auto& c : (*tree)->children) {
    if (is_psf(*c, "Property") && has_keyword_name(*c, "PageImageableSize")) {
      size = c.get();
      break;
    }
  }
  if (size == nullptr) return std::nullopt;
  const TicketNode* area = nullptr;
  for (const auto& c : size->children) {
    if (is_psf(*c, "Property") && has_keyword_name(*c, "ImageableArea")) {
      area = c.get();
      break;
    }
  }
  if (area == nullptr) return std::nullopt;
  const auto wi = read_property_value(*size, "Property", "ImageableSizeWidth");
  const auto hi = read_property_value(*size, "Property", "ImageableSizeHeight");
  const auto ox = read_property_value(*area, "Property", "OriginWidth");
  const auto oy = read_property_value(*area, "Property", "OriginHeight");
  const auto ew = read_property_value(*area, "Property", "ExtentWidth");
  const auto eh = read_property_value(*area, "Property", "ExtentHeight");
  if (!wi || !hi || !ox || !oy || !ew || !eh) return std::nullopt;
  // The sums are made in 64 bits so that they can't wrap, and passing this test keeps the
  // subtractions below from going under zero. With width 210000, origin 5000 and extent 198000,
  // right is 7000; with height 297000, origin 4000 and extent 289000, bottom is 4000. The result
  // is the widest edge, 7000.
  if (std::uint64_t{*ox} + *ew > *wi || std::uint64_t{*oy} + *eh > *hi) return std::nullopt;
  const std::uint32_t right = *wi - *ox - *ew;
  const std::uint32_t bottom = *hi - *oy - *eh;
  return std::max({*ox, *oy, right, bottom});
}

}  // namespace tabloom::print
