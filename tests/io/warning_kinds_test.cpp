// Reader warnings sorted into notes and losses: by the readers' declared
// notes, else by their words; and every sentence the readers' sources can
// leave held to one or the other.
#include "io/warning_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../gui/reader_warning_sentences.h"
#include "io/reader_notes.h"
#include "io/xls/xls_reader.h"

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

// A sentence as the reader puts it together, with a name in each place the
// reader fills in.
std::string filled_in(const gui::test::source::Sentence& s) {
  std::string text;
  for (std::size_t i = 0; i < s.pieces.size(); ++i) text += (i == 0 ? "" : "Sheet1") + s.pieces[i];
  return text;
}

bool is_declared_part(std::string_view text) {
  for (const ReaderNotes& reader : declared_reader_notes()) {
    for (std::string_view part : reader.parts) {
      if (matches_note_pattern(text, part)) return true;
    }
  }
  return false;
}

// A new warning either says by its words what it lost, and counts as a
// loss, or its reader declares it a note (or a part of other warnings).
TEST(WarningKinds, EveryReaderWarningIsALossByItsWordsOrADeclaredNote) {
  const std::vector<gui::test::source::Sentence> sentences = gui::test::source::reader_warning_sentences();
  EXPECT_GE(sentences.size(), 180u);
  std::size_t losses = 0;
  for (const auto& s : sentences) {
    const std::string text = filled_in(s);
    if (is_content_loss(classify_import_warning(text))) {
      ++losses;
      continue;
    }
    EXPECT_TRUE(is_declared_note(text) || is_declared_part(text))
        << s.where << ": \"" << text
        << "\" says nothing lost by its words and is not declared a note: word what it skipped, dropped or kept "
           "as a value, or declare it among its reader's notes";
  }
  EXPECT_GE(losses, 150u);
}

// Each declaration is a sentence some reader leaves, and no note says by
// its words that it lost something unless it is declared for that reason.
TEST(WarningKinds, EveryDeclaredNoteIsOneTheReadersLeave) {
  const std::vector<gui::test::source::Sentence> sentences = gui::test::source::reader_warning_sentences();
  const auto left = [&](std::string_view pattern) {
    return std::any_of(sentences.begin(), sentences.end(), [&](const auto& s) {
      return matches_note_pattern(filled_in(s), pattern) || matches_note_pattern(pattern, filled_in(s));
    });
  };
  for (const ReaderNotes& reader : declared_reader_notes()) {
    for (std::string_view note : reader.notes) {
      EXPECT_TRUE(left(note) || note == xls::kXlsSummary) << reader.reader << " declares a note no reader leaves: " << note;
    }
    for (std::string_view part : reader.parts) {
      EXPECT_TRUE(left(part)) << reader.reader << " declares a part no reader leaves: " << part;
    }
  }
}

TEST(WarningKinds, NotesMatchWithTheirFilledInPartsAndTheirEnd) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"sheet \"A\": embedded objects are kept", "embedded objects are kept", true},
      {"embedded objects are kept, but 3 were dropped", "embedded objects are kept", false},
      {"The name On2 was renamed _On2 in every formula.", "The name {} was renamed {} in every formula.", true},
      {"The name On2 was renamed", "The name {} was renamed {} in every formula.", false},
      {"missing part xl/a.xml", "missing part {}", true},
      {"a missing part was dropped", "no such part {}", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matches_note_pattern(c.text, c.pattern), c.matches) << c.text;
}

}  // namespace
}  // namespace warning_kinds_test
}  // namespace tabloom::io
