// Names, values and lookups of the Print Schema model.
#include "print/schema/model.h"

#include "print/schema/writer.h"

namespace tabloom::print {

// Implements the small operations of the model: comparing names, telling a value's type, searching
// lists and building tickets. Lookups scan in document order, return the first match as a pointer
// into the object or list searched, and give null when nothing fits. Tickets are built as a
// document tree and turned into XML by the writer.
QName QName::make(std::string_view local, std::string_view ns, std::string_view prefix) {
  return QName{std::string(local), std::string(ns), std::string(prefix)};
}

std::string QName::prefixed_name() const { return prefix ? *prefix + ":" + local_name : local_name; }

bool QName::matches(std::string_view local, std::string_view ns) const {
  return local_name == local && namespace_uri && *namespace_uri == ns;
}

bool QName::same_name(const QName& other) const {
  return local_name == other.local_name && namespace_uri == other.namespace_uri;
}

QName SchemaValue::xsi_type() const {
  // The cases follow the order of the variant's alternatives, so reordering those would give
  // values the wrong type. An OtherValue reports the type it was read with.
  switch (v.index()) {
    case 0:
      return QName::make("string", kXsdNamespace, "xsd");
    case 1:
      return QName::make("integer", kXsdNamespace, "xsd");
    case 2:
      return QName::make("QName", kXsdNamespace, "xsd");
    default:
      return std::get<OtherValue>(v).value_type;
  }
}

std::optional<std::int32_t> SchemaValue::as_integer() const {
  if (const auto* n = std::get_if<std::int32_t>(&v)) return *n;
  return std::nullopt;
}

const SchemaValue* ScoredProperty::resolved_value(const std::vector<ParameterInit>& inits) const {
  // A reference without a matching initialiser gives null even when the property also has a value
  // of its own.
  if (!parameter_ref) return value ? &*value : nullptr;
  for (const ParameterInit& init : inits) {
    if (init.name == parameter_ref->name) return &init.value;
  }
  return nullptr;
}

const SchemaValue* ParameterDef::default_value() const {
  for (const Property& p : properties) {
    // The first DefaultValue decides: if it has no value the result is null, and later ones are
    // not tried.
    if (p.name.matches("DefaultValue", kPsfNamespace)) return p.value ? &*p.value : nullptr;
  }
  return nullptr;
}

const ScoredProperty* Option::scored_property(std::string_view local, std::string_view ns) const {
  for (const ScoredProperty& s : scored_properties) {
    if (s.name && s.name->matches(local, ns)) return &s;
  }
  return nullptr;
}

const Property* Option::property(std::string_view local, std::string_view ns) const {
  for (const Property& p : properties) {
    if (p.name.matches(local, ns)) return &p;
  }
  return nullptr;
}

std::vector<QName> Option::parameter_refs() const {
  std::vector<QName> names;
  // Pre-order, depth first, with an explicit stack.
  std::vector<const ScoredProperty*> work;
  // Pushed in reverse so that the first property is popped first. For A with child A1, then B, the
  // stack yields A, A1, B, which is document order.
  for (auto it = scored_properties.rbegin(); it != scored_properties.rend(); ++it) work.push_back(&*it);
  while (!work.empty()) {
    const ScoredProperty* s = work.back();
    work.pop_back();
    if (s->parameter_ref) names.push_back(s->parameter_ref->name);
    for (auto it = s->scored_properties.rbegin(); it != s->scored_properties.rend(); ++it) work.push_back(&*it);
  }
  return names;
}

std::string_view document_kind_text(DocumentKind kind) {
  return kind == DocumentKind::PrintTicket ? "PrintTicket" : "PrintCapabilities";
}

PrintTicket PrintTicket::from_document(PrintTicketDocument document) {
  return PrintTicket(write_ticket_document(document));
}

PrintTicket PrintTicket::from_pack(FeatureOptionPack pack) {
  Feature feature;
  // The pack's option becomes the single choice of one PageMediaSize feature, with its
  // initialisers at the top level of the ticket.
  feature.name = QName::keyword("PageMediaSize");
  feature.options.push_back(std::move(pack.option));
  PrintTicketDocument doc;
  doc.parameter_inits = std::move(pack.parameter_inits);
  doc.features.push_back(std::move(feature));
  return from_document(std::move(doc));
}

}  // namespace tabloom::print
