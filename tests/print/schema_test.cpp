// The Print Schema model, its reader (with its bounds) and its byte-exact writer.
#include <gtest/gtest.h>

#include <string>

#include "print/schema/model.h"
#include "print/schema/reader.h"
#include "print/schema/writer.h"

namespace tabloom::print {
namespace {

// Builds ticket texts and model values by hand and checks them both ways: the model's lookups, the
// exact bytes the writer gives, a round trip through the reader, and the reader's error texts,
// integer rules and size bounds. Fragments are wrapped by ticket(), which binds the psf, psk, xsi
// and xsd prefixes; error_of() turns a read into one comparable string, and at() works out the
// column that an error should name. The namespaces are kept as std::string so that they join with
// + into those texts.
const std::string kPsf(kPsfNamespace);
const std::string kPsk(kPskNamespace);
const std::string kXsi(kXsiNamespace);
const std::string kXsd(kXsdNamespace);

// A ticket root with the usual prefixes around `body`.
std::string ticket(const std::string& body) {
  // The wrapper adds no newline, so a fragment's column is its offset in the whole text plus one,
  // until the fragment brings newlines of its own.
  return "<psf:PrintTicket xmlns:psf=\"" + kPsf + "\" xmlns:psk=\"" + kPsk + "\" xmlns:xsi=\"" + kXsi +
         "\" xmlns:xsd=\"" + kXsd + "\" version=\"1\">" + body + "</psf:PrintTicket>";
}

// "(at 1:N)" for the first occurrence of `needle` in a one-line text.
std::string at(const std::string& text, const std::string& needle) {
  // Columns count from 1, so a needle at offset 0 is at 1:1. The needle must occur, because npos +
  // 1 wraps to 0. Only the first occurrence counts, which is why the nested PrintTicket case
  // searches with its "/>": the root's tag starts with the same letters.
  return "(at 1:" + std::to_string(text.find(needle) + 1) + ")";
}

std::string error_of(const std::string& text) {
  // This entry point takes a PrintCapabilities root as well as a PrintTicket one, unlike
  // read_print_ticket_document.
  SchemaResult<PrintSchemaDocument> r = read_ticket_document(text);
  return r.ok() ? "ok" : r.error().text();
}

TEST(PrintSchemaModel, NamesAndLookups) {
  const QName a = QName::make("PageMediaSize", kPsk, "psk");
  const QName b = QName::make("PageMediaSize", kPsk, "other");
  // Equality takes in the prefix, while same_name and matches go by local name and namespace: psk
  // and other make a and b unequal, yet they are the same name.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.same_name(b));
  EXPECT_TRUE(a.matches("PageMediaSize", kPsk) && b.matches("PageMediaSize", kPsk));
  const QName bare{"X", std::nullopt, std::nullopt};
  EXPECT_TRUE(bare.same_name(QName{"X", std::nullopt, std::nullopt}));
  // A name without a namespace is not the same as a name in the empty namespace.
  EXPECT_FALSE(bare.matches("X", ""));
  EXPECT_EQ((QName{"Y", kPsk, std::nullopt}).prefixed_name(), "Y");

  ScoredProperty s;
  s.parameter_ref = ParameterRef{QName::keyword("W")};
  s.value = SchemaValue::integer(5);
  EXPECT_EQ(s.resolved_value({}), nullptr);  // the own value is not consulted
  // The init named W supplies 7, which is expected in place of the 5 the property holds itself.
  const std::vector<ParameterInit> inits{{QName::keyword("W"), SchemaValue::integer(7)}};
  ASSERT_NE(s.resolved_value(inits), nullptr);
  EXPECT_EQ(s.resolved_value(inits)->as_integer(), 7);
  // A string of digits is not converted; the value has to be an integer already.
  EXPECT_FALSE(SchemaValue::string("12").as_integer().has_value());

  Option o;
  o.scored_properties.push_back(ScoredProperty{});  // unnamed: skipped by the lookup
  o.scored_properties.push_back(s);
  o.scored_properties.back().name = QName::keyword("MediaSizeWidth");
  // The option now refers to W at two depths: in the named property and in the one nested inside
  // it.
  o.scored_properties.back().scored_properties.push_back(s);
  // Compared by address: the lookup gives a pointer into the option's own vector, so a later
  // push_back there could leave it dangling.
  EXPECT_EQ(o.scored_property("MediaSizeWidth", kPsk), &o.scored_properties[1]);
  EXPECT_EQ(o.parameter_refs().size(), 2u);  // a reference that occurs twice is listed twice

  FeatureOptionPack pack;
  pack.option.name = QName::keyword("ISOA4");
  const std::string only = PrintTicket::from_pack(pack).as_bytes();
  // No value is written here, so the xsi and xsd declarations are absent; the integers in the next
  // test bring them in.
  EXPECT_EQ(only, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket xmlns:psf=\"" + kPsf +
                      "\" xmlns:psk=\"" + kPsk +
                      "\" version=\"1\"><psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\" />"
                      "</psf:Feature></psf:PrintTicket>");
}

TEST(PrintSchemaWriter, WritesTheExactBytes) {
  PrintTicketDocument d;
  d.parameter_inits.push_back({QName::keyword("JobCopiesAllDocuments"), SchemaValue::integer(2)});
  Feature media;
  media.name = QName::keyword("PageMediaSize");
  Option a4;
  a4.name = QName::keyword("ISOA4");
  // The order of the pairs is the order of the elements in the expected bytes, width before
  // height.
  for (auto [n, v] : {std::pair{"MediaSizeWidth", 210000}, std::pair{"MediaSizeHeight", 297000}}) {
    ScoredProperty s;
    s.name = QName::keyword(n);
    s.value = SchemaValue::integer(v);
    a4.scored_properties.push_back(s);
  }
  media.options.push_back(a4);
  Feature orientation;
  orientation.name = QName::keyword("PageOrientation");
  Option portrait;
  portrait.name = QName::keyword("Portrait");
  orientation.options.push_back(portrait);
  d.features = {media, orientation};
  // The order is part of the contract: declarations as psf, psk, xsd, xsi, then version, with
  // parameter inits before features. An option without content closes with " />", blank included.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket xmlns:psf=\"" + kPsf + "\" xmlns:psk=\"" + kPsk +
      "\" xmlns:xsd=\"" + kXsd + "\" xmlns:xsi=\"" + kXsi +
      "\" version=\"1\"><psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value "
      "xsi:type=\"xsd:integer\">2</psf:Value></psf:ParameterInit><psf:Feature name=\"psk:PageMediaSize\"><psf:Option "
      "name=\"psk:ISOA4\"><psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value "
      "xsi:type=\"xsd:integer\">210000</psf:Value></psf:ScoredProperty><psf:ScoredProperty "
      "name=\"psk:MediaSizeHeight\"><psf:Value xsi:type=\"xsd:integer\">297000</psf:Value></psf:ScoredProperty>"
      "</psf:Option></psf:Feature><psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\" />"
      "</psf:Feature></psf:PrintTicket>";
  EXPECT_EQ(write_ticket_document(d), expected);

  // An empty document declares psf alone, the prefix its root needs, and closes the root at once.
  EXPECT_EQ(write_ticket_document({}), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket xmlns:psf=\"" +
                                           kPsf + "\" version=\"1\" />");
  PrintTicketDocument odd;
  Property p;
  // With no namespace or prefix, the written attribute holds nothing but the escaped local name.
  p.name = QName{"n<&\"", std::nullopt, std::nullopt};
  p.value = SchemaValue::string("<&\"");
  odd.properties.push_back(p);
  Property empty;
  empty.name = QName::keyword("E");
  empty.value = SchemaValue::string("");
  odd.properties.push_back(empty);
  const std::string text = write_ticket_document(odd);
  // A quote would end the attribute, so it is escaped here; in element text, checked next, it
  // stays as it is while < and & are escaped.
  EXPECT_NE(text.find("name=\"n&lt;&amp;&quot;\""), std::string::npos);
  EXPECT_NE(text.find(">&lt;&amp;\"</psf:Value>"), std::string::npos);
  // An empty string keeps separate opening and closing tags, unlike the empty option above.
  EXPECT_NE(text.find("<psf:Value xsi:type=\"xsd:string\"></psf:Value>"), std::string::npos);
  // INT32_MIN has no positive counterpart in 32 bits, so code that negated it before writing
  // digits would overflow. The angle brackets in the needle pin the whole element text.
  EXPECT_NE(write_ticket_document(PrintTicketDocument{{}, {{QName::keyword("N"), SchemaValue::integer(INT32_MIN)}}, {}})
                .find(">-2147483648<"),
            std::string::npos);
}

TEST(PrintSchemaReader, ReadsWhatTheWriterWrites) {
  PrintTicketDocument d;
  d.parameter_inits.push_back({QName::keyword("JobCopiesAllDocuments"), SchemaValue::integer(-5)});
  Feature f;
  f.name = QName::keyword("PageMediaSize");
  Option o;
  ScoredProperty s;
  s.name = QName::keyword("MediaSizeWidth");
  // Reference and value are both set: each has to survive the round trip, although resolving the
  // property would use the reference alone.
  s.parameter_ref = ParameterRef{QName::keyword("W")};
  s.value = SchemaValue::qname(QName::keyword("ISOA4"));
  o.scored_properties.push_back(s);
  Property p;
  p.name = QName::keyword("DisplayName");
  // The single blanks at both ends must come back; trimming would break the comparison.
  p.value = SchemaValue::string(" A ");
  o.properties.push_back(p);
  f.options.push_back(o);
  d.features.push_back(f);
  SchemaResult<PrintTicketDocument> back = read_print_ticket_document(write_ticket_document(d));
  ASSERT_TRUE(back.ok()) << back.error().text();
  // QName equality includes the prefix, so the reader has to keep the prefix it met and not just
  // the namespace.
  EXPECT_EQ(*back, d);
}

TEST(PrintSchemaReader, ErrorsNameThePlace) {
  // The Value has no xsi:type and is expected not to count, so the error is placed at the closing
  // tag of the ParameterInit.
  const std::string kNoValue = "<psf:ParameterInit name=\"psk:X\"><psf:Value>1</psf:Value></psf:ParameterInit>";
  // Separate tags let the case tell the closing tag, where the error is expected, from the opening
  // one; a self-closed element has one place for both.
  const std::string kStray = "<psf:Feature name=\"psk:F\"><psf:ScoredProperty></psf:ScoredProperty></psf:Feature>";
  const std::string kBadInteger =
      "<psf:ParameterInit name=\"psk:X\"><psf:Value xsi:type=\"xsd:integer\">0x10</psf:Value></psf:ParameterInit>";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"<a", "Invalid xml"},
      {"<x xmlns=\"urn:other\"/>", "Invalid print schema: (at 1:23) No valid root element found"},
      {"<psf:PrintCapabilities xmlns:psf=\"" + kPsf + "\"/>", "ok"},
      {ticket("\n\n    <psf:Feature/>"), "Invalid print schema: (at 3:5) Feature name not found"},
      {ticket("<psf:Property/>"), "Invalid print schema: " + at(ticket("<psf:Property/>"), "<psf:Property") + " Property name not found"},
      {ticket("<psf:Extra/>"), "Invalid print schema: " + at(ticket("<psf:Extra/>"), "<psf:Extra") + " Invalid element: {" + kPsf + "}psf:Extra"},
      {ticket("<psf:PrintTicket/>"), "Invalid print schema: " + at(ticket("<psf:PrintTicket/>"), "<psf:PrintTicket/>") + " PrintTicket should be root element"},
      {ticket("<psf:ParameterDef name=\"psk:X\"/>"), "Invalid print schema: " + at(ticket("<psf:ParameterDef name=\"psk:X\"/>"), "<psf:ParameterDef") + " ParameterDef cannot be here"},
      {ticket(kNoValue), "Invalid print schema: " + at(ticket(kNoValue), "</psf:ParameterInit>") + " ParameterInit value not found"},
      {ticket(kStray), "Invalid print schema: " + at(ticket(kStray), "</psf:ScoredProperty>") + " ScoredProperty cannot be here"},
      {ticket(kBadInteger), "Invalid print schema: " + at(ticket(kBadInteger), "<psf:Value") + " Invalid integer"},
      {ticket("<psf:Feature name=\"psk:A\"/><psf:Feature name=\"psk:A\"/>") + "<after/>", "ok"},
  };
  // The urn:other text is 22 bytes long, so its 1:23 is the place just past the end. The last case
  // shows that two features may share a name and that an element after the root does not fail the
  // read.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;

  // The same root passes as "ok" above; here the caller asks for a ticket, and the error names the
  // two types instead of a place.
  SchemaResult<PrintTicketDocument> wrong = read_print_ticket_document("<psf:PrintCapabilities xmlns:psf=\"" + kPsf + "\"/>");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().text(), "Wrong document type: expected PrintTicket but found PrintCapabilities");
}

TEST(PrintSchemaReader, IntegersAndStrings) {
  struct Case {
    std::string text;
    // nullopt marks a text that must fail the whole read: empty, hexadecimal, with whitespace at
    // either end, or out of range, as 2147483648 is one more than an int32 holds. A leading + is
    // allowed.
    std::optional<std::int32_t> value;
  } cases[] = {{"42", 42}, {"+7", 7}, {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
               {"", std::nullopt}, {" 42", std::nullopt}, {"42\n", std::nullopt}, {"0x10", std::nullopt}};
  for (const Case& c : cases) {
    SchemaResult<PrintTicketDocument> r = read_print_ticket_document(ticket(
        "<psf:ParameterInit name=\"psk:X\"><psf:Value xsi:type=\"xsd:integer\">" + c.text + "</psf:Value></psf:ParameterInit>"));
    ASSERT_EQ(r.ok(), c.value.has_value()) << c.text;
    if (r.ok()) {
      EXPECT_EQ(r->parameter_inits.at(0).value.as_integer(), c.value);
    }
  }
  SchemaResult<PrintTicketDocument> ws = read_print_ticket_document(ticket(
      "<psf:ParameterInit name=\"psk:X\"><psf:Value xsi:type=\"xsd:string\">\n  </psf:Value></psf:ParameterInit>"));
  ASSERT_TRUE(ws.ok());
  // A newline and two blanks come back as one blank: text of whitespace alone is still a value,
  // but the run shrinks.
  EXPECT_EQ(*ws->parameter_inits[0].value.as_string(), " ");
  // xsd unbound: the value keeps its text as an Other value.
  SchemaResult<PrintTicketDocument> other = read_print_ticket_document(
      "<psf:PrintTicket xmlns:psf=\"" + kPsf + "\" xmlns:xsi=\"" + kXsi +
      "\"><psf:ParameterInit name=\"X\"><psf:Value xsi:type=\"xsd:integer\">1</psf:Value></psf:ParameterInit></psf:PrintTicket>");
  ASSERT_TRUE(other.ok()) << other.error().text();
  // std::get throws if the variant holds another kind, so this also checks that the 1 was not read
  // as an integer.
  EXPECT_EQ(std::get<OtherValue>(other->parameter_inits[0].value.v).text, "1");
}

TEST(PrintSchemaReader, ValueElementsAreRead) {
  // The element is psf:Value; a property keeps the value it holds.
  SchemaResult<PrintTicketDocument> r = read_print_ticket_document(
      ticket("<psf:Property name=\"psk:P\"><psf:Value xsi:type=\"xsd:QName\">psk:ISOA4</psf:Value></psf:Property>"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_TRUE(r->properties.at(0).value.has_value());
  // The prefix inside the text is resolved through the ticket's own declarations, giving local
  // name, namespace and prefix.
  EXPECT_EQ(std::get<QName>(r->properties[0].value->v), QName::make("ISOA4", kPsk, "psk"));
}

TEST(PrintSchemaReader, PrinterSuppliedTextIsBounded) {
  // The entity is never used, so the declaration alone has to be enough for the refusal.
  const std::string doctype = "<!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + ticket("");
  EXPECT_EQ(error_of(doctype), "Invalid xml");
  std::string deep;
  // The ticket root already takes one level, so this many more go one past the bound. The tags are
  // left open, so the depth error has to come before the mismatched closing tag is met.
  for (std::size_t i = 0; i < kSchemaMaxDepth; ++i) deep += "<v:x xmlns:v=\"urn:v\">";
  EXPECT_NE(error_of(ticket(deep)).find("nested deeper than 64"), std::string::npos);
  std::string many;
  // The <= adds one child more than the bound, so it is passed whether or not the root and v:w are
  // counted.
  for (std::size_t i = 0; i <= kSchemaMaxElements; ++i) many += "<v:x/>";
  EXPECT_NE(error_of(ticket("<v:w xmlns:v=\"urn:v\">" + many + "</v:w>")).find("more than 100000 elements"),
            std::string::npos);
  // One byte over is the smallest text that must be refused.
  const std::string huge(kSchemaMaxTextBytes + 1, 'a');
  EXPECT_NE(error_of(ticket("<psf:Property name=\"psk:P\"><psf:Value xsi:type=\"xsd:string\">" + huge +
                            "</psf:Value></psf:Property>"))
                .find("longer than 1048576 bytes"),
            std::string::npos);
}

}  // namespace
}  // namespace tabloom::print
