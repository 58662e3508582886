// The Print Schema reader: PrintTicket and PrintCapabilities XML read in one
// forward pass into the document model, strict about where Print Schema
// elements stand and lenient about everything else. Printers supply the
// text, so it refuses a document type declaration and bounds the nesting,
// the number of elements and the length of text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "print/schema/model.h"

namespace tabloom::print {

inline constexpr std::size_t kSchemaMaxDepth = 64;
inline constexpr std::size_t kSchemaMaxElements = 100'000;
inline constexpr std::size_t kSchemaMaxTextBytes = 1'048'576;

// Line and column counted from 0; written 1-based as "line:column".
struct SourcePosition {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  bool operator==(const SourcePosition&) const = default;
};

struct DocumentReadError {
  enum class Kind : std::uint8_t { InvalidXml, InvalidSchema, WrongDocumentType } kind = Kind::InvalidXml;
  std::string xml_error;  // InvalidXml: the XML reader's own text, not shown
  SourcePosition position;
  std::string message;  // InvalidSchema
  DocumentKind expected = DocumentKind::PrintTicket;
  DocumentKind found = DocumentKind::PrintTicket;

  std::string text() const;
};

template <class T>
using SchemaResult = core::Outcome<T, DocumentReadError>;

SchemaResult<PrintSchemaDocument> read_ticket_document(std::string_view text);
SchemaResult<PrintTicketDocument> read_print_ticket_document(std::string_view text);
SchemaResult<PrintCapabilitiesDocument> read_print_capabilities(std::string text);

}  // namespace tabloom::print
