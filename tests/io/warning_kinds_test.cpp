// Reader warnings sorted into notes and losses by their words.
#include "io/warning_kinds.h"

#include <gtest/gtest.h>

namespace tabloom::io {
namespace warning_kinds_test {
namespace {

TEST(WarningKinds, LossesAreToldFromNotes) {
  struct Case {
    const char* text;
    ImportWarningKind kind;
  };
  // Texts as the readers word them.
  const Case cases[] = {
      {"xl/drawings/drawing1.xml: a picture without embedded image data was skipped", ImportWarningKind::Skipped},
      {"Chart sheets in .xls files are not imported yet and were skipped.", ImportWarningKind::Skipped},
      {"printer settings were dropped: x", ImportWarningKind::Skipped},
      {"extension metadata could not be scanned and may be lost when saved", ImportWarningKind::Skipped},
      {"the PivotTable in xl/pivotTables/pivotTable1.xml is not saved", ImportWarningKind::Skipped},
      {"sheet \"Macro1\" is a xlMacrosheet and was skipped", ImportWarningKind::Skipped},
      {"sheet \"Data\": a data validation on \"#REF!\" was skipped", ImportWarningKind::Skipped},
      {"2 custom table style(s) were skipped and are not kept on save", ImportWarningKind::Skipped},
      {"a shared formula refers to a missing master cell; kept the cached value", ImportWarningKind::ValueOnly},
      {"What-if data tables are not supported; their values were kept.", ImportWarningKind::ValueOnly},
      {"This workbook was password-protected. YXO Sheets saves it without the password.", ImportWarningKind::Note},
      {"native ink part was missing, undeclared, or unsupported; its picture fallback was used",
       ImportWarningKind::Note},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_import_warning(c.text), c.kind) << c.text;
  EXPECT_EQ(content_loss_warnings({"a note", "x was skipped", "kept as values"}),
            (std::vector<std::string>{"x was skipped", "kept as values"}));
}

}  // namespace
}  // namespace warning_kinds_test
}  // namespace tabloom::io
