// The Print Schema document model shared by the printing library and the
// print pipeline: qualified names, typed values, the trees of PrintTicket and
// PrintCapabilities documents, a ticket as XML bytes, and one paper option
// with the parameter initialisers it needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tabloom::print {

inline constexpr std::string_view kPsfNamespace = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
inline constexpr std::string_view kPskNamespace = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

struct QName {
  std::string local_name;
  std::optional<std::string> namespace_uri;
  std::optional<std::string> prefix;

  static QName make(std::string_view local, std::string_view ns, std::string_view prefix);
  static QName keyword(std::string_view local) { return make(local, kPskNamespace, "psk"); }
  std::string prefixed_name() const;
  // Local name equal and namespace present and equal; the prefix is ignored.
  bool matches(std::string_view local, std::string_view ns) const;
  // Local names and namespaces equal (two absent namespaces are equal).
  bool same_name(const QName& other) const;
  bool operator==(const QName&) const = default;
};

struct OtherValue {
  QName value_type;
  std::string text;
  bool operator==(const OtherValue&) const = default;
};

// String, Integer, QName, Other, in that order.
struct SchemaValue {
  std::variant<std::string, std::int32_t, QName, OtherValue> v;

  static SchemaValue string(std::string s) { return {std::move(s)}; }
  static SchemaValue integer(std::int32_t n) { return {n}; }
  static SchemaValue qname(QName q) { return {std::move(q)}; }
  QName xsi_type() const;
  const std::string* as_string() const { return std::get_if<std::string>(&v); }
  std::optional<std::int32_t> as_integer() const;
  bool operator==(const SchemaValue&) const = default;
};

struct Property {
  QName name;
  std::optional<SchemaValue> value;
  std::vector<Property> properties;
  bool operator==(const Property&) const = default;
};

struct ParameterRef {
  QName name;
  bool operator==(const ParameterRef&) const = default;
};

struct ParameterInit;

struct ScoredProperty {
  std::optional<QName> name;
  std::optional<ParameterRef> parameter_ref;
  std::optional<SchemaValue> value;
  std::vector<ScoredProperty> scored_properties;
  std::vector<Property> properties;

  // Without a reference the own value; with one, the first initialiser of
  // that name, and never the own value.
  const SchemaValue* resolved_value(const std::vector<ParameterInit>& inits) const;
  bool operator==(const ScoredProperty&) const = default;
};

struct ParameterInit {
  QName name;
  SchemaValue value;
  bool operator==(const ParameterInit&) const = default;
};

struct ParameterDef {
  QName name;
  std::vector<Property> properties;
  const SchemaValue* default_value() const;
  bool operator==(const ParameterDef&) const = default;
};

struct Option {
  std::optional<QName> name;
  std::vector<ScoredProperty> scored_properties;
  std::vector<Property> properties;

  const ScoredProperty* scored_property(std::string_view local, std::string_view ns) const;
  const Property* property(std::string_view local, std::string_view ns) const;
  // Every parameter the scored properties refer to, depth first, duplicates kept.
  std::vector<QName> parameter_refs() const;
  bool operator==(const Option&) const = default;
};

struct Feature {
  QName name;
  std::vector<Option> options;
  std::vector<Property> properties;
  std::vector<Feature> features;
  bool operator==(const Feature&) const = default;
};

struct PrintTicketDocument {
  std::vector<Property> properties;
  std::vector<ParameterInit> parameter_inits;
  std::vector<Feature> features;
  bool operator==(const PrintTicketDocument&) const = default;
};

struct PrintCapabilitiesDocument {
  std::vector<Property> properties;
  std::vector<ParameterDef> parameter_defs;
  std::vector<Feature> features;
  bool operator==(const PrintCapabilitiesDocument&) const = default;
};

enum class DocumentKind : std::uint8_t { PrintCapabilities, PrintTicket };
std::string_view document_kind_text(DocumentKind kind);

using PrintSchemaDocument = std::variant<PrintCapabilitiesDocument, PrintTicketDocument>;

// One paper-size option of a device with the initialisers its parameters need.
struct FeatureOptionPack {
  Option option;
  std::vector<ParameterInit> parameter_inits;
};

// A print ticket as the bytes of a UTF-8 Print Schema document.
class PrintTicket {
 public:
  PrintTicket() = default;
  static PrintTicket from_xml(std::string text) { return PrintTicket(std::move(text)); }
  static PrintTicket from_document(PrintTicketDocument document);
  static PrintTicket from_pack(FeatureOptionPack pack);
  const std::string& as_bytes() const { return xml_; }

 private:
  explicit PrintTicket(std::string xml) : xml_(std::move(xml)) {}
  std::string xml_;
};

}  // namespace tabloom::print
