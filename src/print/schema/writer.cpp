// Direct writing of ticket documents; the namespace map is collected first
// in the writer's own walk order so the root can declare every prefix.
#include "print/schema/writer.h"

#include <map>
#include <vector>

namespace tabloom::print {

namespace {

using NamespaceMap = std::map<std::string, std::string>;

// The first URI seen for a prefix stays: try_emplace ignores later names with the same prefix. A
// name without a prefix or a URI adds no entry.
void add_binding(NamespaceMap& map, const QName& name) {
  if (name.prefix && name.namespace_uri) map.try_emplace(*name.prefix, *name.namespace_uri);
}

// write_value puts an xsi:type attribute on every value, so one value is enough to need xsi. The
// type's own prefix is collected too, because that attribute's text is a prefixed name.
void collect_value(NamespaceMap& map, const SchemaValue& value) {
  map.try_emplace("psf", std::string(kPsfNamespace));
  map.try_emplace("xsi", std::string(kXsiNamespace));
  add_binding(map, value.xsi_type());
}

// Visits name, value and nested properties in the order write_property writes them. The order
// decides only which URI wins when two names share a prefix.
void collect_property(NamespaceMap& map, const Property& p) {
  map.try_emplace("psf", std::string(kPsfNamespace));
  add_binding(map, p.name);
  if (p.value) collect_value(map, *p.value);
  for (const Property& c : p.properties) collect_property(map, c);
}

void collect_scored(NamespaceMap& map, const ScoredProperty& s) {
  map.try_emplace("psf", std::string(kPsfNamespace));
  if (s.name) add_binding(map, *s.name);
  if (s.parameter_ref) add_binding(map, s.parameter_ref->name);
  if (s.value) collect_value(map, *s.value);
  for (const ScoredProperty& c : s.scored_properties) collect_scored(map, c);
  for (const Property& p : s.properties) collect_property(map, p);
}

// A prefix used only deep inside a nested feature still has to reach the map, since the root is
// the one element that declares namespaces.
void collect_feature(NamespaceMap& map, const Feature& f) {
  map.try_emplace("psf", std::string(kPsfNamespace));
  add_binding(map, f.name);
  for (const Option& o : f.options) {
    map.try_emplace("psf", std::string(kPsfNamespace));
    if (o.name) add_binding(map, *o.name);
    for (const ScoredProperty& s : o.scored_properties) collect_scored(map, s);
    for (const Property& p : o.properties) collect_property(map, p);
  }
  for (const Property& p : f.properties) collect_property(map, p);
  for (const Feature& c : f.features) collect_feature(map, c);
}

// Line breaks in attributes become character references because an XML parser would otherwise
// normalise them to spaces. Quotes are escaped only in attributes: a"b becomes a&quot;b there and
// stays a"b in text. Going byte by byte suits UTF-8, whose multi-byte sequences contain no ASCII
// bytes.
void escape_into(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
        } else {
          out.push_back(c);
        }
        break;
      case '\'':
        if (attribute) {
          out += "&apos;";
        } else {
          out.push_back(c);
        }
        break;
      case '\n':
        if (attribute) {
          out += "&#xA;";
        } else {
          out.push_back(c);
        }
        break;
      case '\r':
        if (attribute) {
          out += "&#xD;";
        } else {
          out.push_back(c);
        }
        break;
      default:
        out.push_back(c);
    }
  }
}

// Start tags stay open until a child or text follows; an element that gets
// neither is closed as " />".
class Writer {
 public:
  Writer() { out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"; }

  void start(std::string_view name) {
    close_open_tag();
    out_.push_back('<');
    out_ += name;
    names_.emplace_back(name);
    open_ = true;
  }
  // Belongs directly after start, before any child, text or end, while the tag is still open; the
  // caller keeps to that order.
  void attribute(std::string_view name, std::string_view value) {
    out_.push_back(' ');
    out_ += name;
    out_ += "=\"";
    escape_into(out_, value, true);
    out_.push_back('"');
  }
  // Empty text closes the start tag as well, so an empty string value gets a separate end tag and
  // is not self-closed.
  void text(std::string_view t) {
    close_open_tag();
    escape_into(out_, t, false);
  }
  // Needs a matching start, whose name it takes off the stack. If open_ stayed set here, the
  // parent's end would write " />" in place of its own end tag.
  void end() {
    if (open_) {
      out_ += " />";
      open_ = false;
    } else {
      out_ += "</" + names_.back() + ">";
    }
    names_.pop_back();
  }
  // Moves the text out, so this is the last call on a writer.
  std::string take() { return std::move(out_); }

 private:
  void close_open_tag() {
    if (open_) out_.push_back('>');
    open_ = false;
  }
  std::string out_;
  std::vector<std::string> names_;
  bool open_ = false;
};

void write_start_with_optional_name(Writer& w, std::string_view element, const std::optional<QName>& name) {
  w.start(element);
  if (name) w.attribute("name", name->prefixed_name());
}

void write_value(Writer& w, const SchemaValue& value) {
  w.start("psf:Value");
  w.attribute("xsi:type", value.xsi_type().prefixed_name());
  // The case numbers follow the order of the variant's alternatives. If that order changes,
  // std::get throws std::bad_variant_access in a mismatched case.
  switch (value.v.index()) {
    case 0:
      w.text(std::get<std::string>(value.v));
      break;
    case 1:
      w.text(std::to_string(std::get<std::int32_t>(value.v)));
      break;
    case 2:
      w.text(std::get<QName>(value.v).prefixed_name());
      break;
    default:
      w.text(std::get<OtherValue>(value.v).text);
  }
  w.end();
}

void write_property(Writer& w, const Property& p) {
  w.start("psf:Property");
  w.attribute("name", p.name.prefixed_name());
  if (p.value) write_value(w, *p.value);
  for (const Property& c : p.properties) write_property(w, c);
  w.end();
}

void write_scored_property(Writer& w, const ScoredProperty& s) {
  write_start_with_optional_name(w, "psf:ScoredProperty", s.name);
  if (s.parameter_ref) {
    w.start("psf:ParameterRef");
    w.attribute("name", s.parameter_ref->name.prefixed_name());
    w.end();
  }
  if (s.value) write_value(w, *s.value);
  for (const ScoredProperty& c : s.scored_properties) write_scored_property(w, c);
  for (const Property& p : s.properties) write_property(w, p);
  w.end();
}

void write_option(Writer& w, const Option& o) {
  write_start_with_optional_name(w, "psf:Option", o.name);
  for (const ScoredProperty& s : o.scored_properties) write_scored_property(w, s);
  for (const Property& p : o.properties) write_property(w, p);
  w.end();
}

void write_feature(Writer& w, const Feature& f) {
  w.start("psf:Feature");
  w.attribute("name", f.name.prefixed_name());
  for (const Option& o : f.options) write_option(w, o);
  for (const Property& p : f.properties) write_property(w, p);
  for (const Feature& c : f.features) write_feature(w, c);
  w.end();
}

void write_parameter_init(Writer& w, const ParameterInit& init) {
  w.start("psf:ParameterInit");
  w.attribute("name", init.name.prefixed_name());
  write_value(w, init.value);
  w.end();
}

}  // namespace

std::string write_ticket_document(const PrintTicketDocument& document) {
  NamespaceMap map;
  // Entering psf before any document name fixes it to kPsfNamespace. A name that binds psf to
  // another URI can't displace it, and the element names written below depend on this binding.
  map.try_emplace("psf", std::string(kPsfNamespace));
  for (const Property& p : document.properties) collect_property(map, p);
  for (const ParameterInit& init : document.parameter_inits) {
    map.try_emplace("psf", std::string(kPsfNamespace));
    add_binding(map, init.name);
    collect_value(map, init.value);
  }
  for (const Feature& f : document.features) collect_feature(map, f);
  Writer w;
  w.start("psf:PrintTicket");
  // std::map iterates in key order, so the same bindings give the same bytes in whatever order
  // they were found, for example ns1, psf, xsi.
  for (const auto& [prefix, uri] : map) {
    // XML reserves both prefixes: xml is bound without a declaration, and xmlns must not be
    // declared.
    if (prefix == "xml" || prefix == "xmlns") continue;
    w.attribute("xmlns:" + prefix, uri);
  }
  w.attribute("version", "1");
  for (const Property& p : document.properties) write_property(w, p);
  for (const ParameterInit& init : document.parameter_inits) write_parameter_init(w, init);
  for (const Feature& f : document.features) write_feature(w, f);
  w.end();
  return w.take();
}

}  // namespace tabloom::print
