// The desktop services: the save dialog's proposal and filter order, the
// open dialogs' filters, the helper arguments of the dialogs and of the
// spooler, and the refusal text of links that are not opened.
#include "gui/internal/desktop_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"
#include "gui/internal/open_link.h"
#include "gui/state/internal/chooser_words.h"

namespace tabloom::gui {
namespace {

// Checks the dialog requests as plain data, so no real dialog opens: install_file_pickers takes
// its runner as a callable, and the tests pass lambdas that record each request and return a fixed
// answer. Requests also go to platform::file_dialog_commands, whose argument vectors are inspected
// and not run here. The frame language outlives the call that sets it, so a test that switches it
// must switch it back. filter_labels keeps the filters' order, which lets one comparison cover
// both wording and order.
std::vector<std::string> filter_labels(const platform::FileDialogRequest& r) {
  std::vector<std::string> out;
  for (const platform::FileDialogFilter& f : r.filters) out.push_back(f.label);
  return out;
}

TEST(DesktopServices, SaveDialogProposal) {
  struct Case {
    std::string_view suggested, name, first;
  };
  // The directory is dropped and only the last extension counts: "/home/u/Archive.tar.PDF" becomes
  // "Archive.tar.pdf" with PDF first. An extension that is not a save type is replaced, so
  // "Report.xlsm" turns into "Report.xlsx"; a name without one gains ".xlsx".
  for (const Case& c : {Case{"Budget.CSV", "Budget.csv", "CSV UTF-8 (.csv)"},
                        Case{"Report.xlsm", "Report.xlsx", "Workbook (.xlsx)"},
                        Case{"", "Book1.xlsx", "Workbook (.xlsx)"},
                        Case{"/home/u/Sales 2024.html", "Sales 2024.html", "Web Page (.html)"},
                        Case{"/home/u/Archive.tar.PDF", "Archive.tar.pdf", "PDF (.pdf)"},
                        Case{"notes", "notes.xlsx", "Workbook (.xlsx)"}}) {
    const platform::FileDialogRequest r = save_dialog_for(c.suggested);
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.initial_name, c.name) << c.suggested;
    // Fatal on a mismatch, because front() on an empty vector is undefined.
    ASSERT_EQ(r.filters.size(), 4u);
    EXPECT_EQ(r.filters.front().label, c.first) << c.suggested;
  }
  // The suggested name's own type moves to the front; the other three follow it.
  EXPECT_EQ(filter_labels(save_dialog_for("Budget.csv")),
            (std::vector<std::string>{"CSV UTF-8 (.csv)", "Workbook (.xlsx)", "Web Page (.html)", "PDF (.pdf)"}));
  // The match is case-sensitive, so an extension has to be lower-cased before it is looked up, as
  // the ".PDF" case above needs.
  EXPECT_TRUE(is_save_file_type("pdf"));
  EXPECT_FALSE(is_save_file_type("PDF"));
  EXPECT_FALSE(is_save_file_type("xlsm"));
}

TEST(DesktopServices, PickersHandTheirDialogsToTheRunner) {
  HostServices host;
  std::vector<platform::FileDialogRequest> asked;
  // The recorder is held by reference, so asked must stay alive for as long as the host's pickers
  // are called.
  install_file_pickers(host, [&asked](const platform::FileDialogRequest& r) -> std::optional<std::string> {
    asked.push_back(r);
    if (r.save) return std::nullopt;  // cancelled
    return "/tmp/chosen.xlsx";
  });
  EXPECT_EQ(host.pick_workbook_file(), "/tmp/chosen.xlsx");
  EXPECT_EQ(host.pick_picture_file(), "/tmp/chosen.xlsx");
  // A cancelled dialog reaches the caller as an empty optional.
  EXPECT_FALSE(host.pick_save_path("Budget.csv"));
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(filter_labels(asked[0]).front(), "Spreadsheets");
  // The first filter gathers nine extensions under one label; narrower filters such as CSV come
  // after it.
  EXPECT_EQ(asked[0].filters.front().extensions.size(), 9u);
  EXPECT_EQ(filter_labels(asked[0]).back(), "CSV");
  EXPECT_EQ(asked[1].filters.front().extensions, (std::vector<std::string>{"png", "jpg", "jpeg"}));
  EXPECT_EQ(asked[2].initial_name, "Budget.csv");
}

// The portal's, zenity's and kdialog's choosers are handed the title and
// the file-type names in the interface language of the frame they are
// opened from, as the desktop program installs them.
TEST(DesktopServices, TheDesktopsChoosersAreAskedInTheInterfaceLanguage) {
  HostServices host;
  std::vector<platform::FileDialogRequest> asked;
  install_file_pickers(
      host,
      [&asked](const platform::FileDialogRequest& r) -> std::optional<std::string> {
        asked.push_back(r);
        return std::nullopt;
      },
      chooser_request_in_frame_language);
  // Switched after the pickers are installed, so the German titles below show that the language is
  // read at each pick and not at installation.
  i18n::set_frame_language(i18n::Language::de);
  (void)host.pick_workbook_file();
  (void)host.pick_picture_file();
  (void)host.pick_save_path("Budget.csv");
  // Restored before the first ASSERT, since a fatal failure returns at once and would leave German
  // set for later tests.
  i18n::set_frame_language(i18n::Language::en);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].title, "\u00d6ffnen");
  EXPECT_EQ(asked[1].title, "Bild einf\u00fcgen");
  EXPECT_EQ(asked[2].title, "Speichern unter");
  EXPECT_EQ(filter_labels(asked[0]).front(), "Tabellenkalkulationsdateien");
  EXPECT_EQ(filter_labels(asked[1]), (std::vector<std::string>{"Bilder (PNG, JPEG)"}));
  EXPECT_EQ(filter_labels(asked[2]).front(), "CSV UTF-8 (durch Trennzeichen getrennt) (.csv)");
  // Every name is the table's, none left in English; the patterns stay.
  const std::vector<platform::FileDialogRequest> english = {workbook_open_dialog(), picture_open_dialog(),
                                                            save_dialog_for("Budget.csv")};
  // The english list is in the order the pickers were called, so index i pairs each request with
  // its untranslated source.
  for (std::size_t i = 0; i < asked.size(); ++i) {
    ASSERT_EQ(asked[i].filters.size(), english[i].filters.size());
    for (std::size_t f = 0; f < asked[i].filters.size(); ++f) {
      EXPECT_EQ(asked[i].filters[f].label, i18n::translate(i18n::Language::de, english[i].filters[f].label));
      // The equality above would also hold if translate returned its input unchanged; this line
      // catches such a label.
      EXPECT_NE(asked[i].filters[f].label, english[i].filters[f].label) << english[i].filters[f].label;
      EXPECT_EQ(asked[i].filters[f].extensions, english[i].filters[f].extensions);
    }
  }
  const std::vector<std::vector<std::string>> commands = platform::file_dialog_commands(asked[0]);
  ASSERT_GE(commands.size(), 2u);
  // The order of the commands is fixed: zenity first, kdialog second.
  const std::vector<std::string>& zenity = commands[0];
  EXPECT_NE(std::find(zenity.begin(), zenity.end(), "--title=\u00d6ffnen"), zenity.end());
  // Only the label and separator are matched, leaving the patterns after the bar free to change.
  EXPECT_NE(std::find_if(zenity.begin(), zenity.end(),
                         [](const std::string& a) { return a.starts_with("--file-filter=Arbeitsmappe 97-2003 (Import) | "); }),
            zenity.end());
  const std::vector<std::string>& kdialog = commands[1];
  EXPECT_NE(std::find_if(kdialog.begin(), kdialog.end(),
                         [](const std::string& a) { return a.find("Tabellenkalkulationsdateien (") != std::string::npos; }),
            kdialog.end());
  // The sheet background's picture: the picture dialog under its own title.
  i18n::set_frame_language(i18n::Language::de);
  (void)host.pick_background_file();
  i18n::set_frame_language(i18n::Language::en);
  // The recorder still holds the three earlier requests, so the background picker's is at index 3.
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[3].title, "Blatthintergrund");
  EXPECT_FALSE(asked[3].save);
  EXPECT_EQ(filter_labels(asked[3]), (std::vector<std::string>{"Bilder (PNG, JPEG)"}));
  EXPECT_EQ(asked[3].filters.front().extensions, (std::vector<std::string>{"png", "jpg", "jpeg"}));
}

TEST(DesktopServices, DialogHelpersGetArgumentVectors) {
  // The space, semicolon and command substitution are characters a shell would act on.
  const platform::FileDialogRequest r = save_dialog_for("a b;$(rm -rf x).csv");
  const std::vector<std::vector<std::string>> commands = platform::file_dialog_commands(r);
  ASSERT_GE(commands.size(), 1u);
  const std::vector<std::string>& zenity = commands.front();
  EXPECT_EQ(zenity.front(), "zenity");
  // The whole proposed name is one argument, never split or interpreted.
  EXPECT_NE(std::find(zenity.begin(), zenity.end(), "--filename=a b;$(rm -rf x).csv"), zenity.end());
  // zenity takes a label, a bar and a glob, so the extension "csv" is written as "*.csv".
  EXPECT_NE(std::find(zenity.begin(), zenity.end(), "--file-filter=CSV UTF-8 (.csv) | *.csv"), zenity.end());
}

TEST(DesktopServices, RefusedLinksAreQuotedInTheLog) {
  EXPECT_EQ(quoted_link("file:///etc/passwd"), "\"file:///etc/passwd\"");
  EXPECT_EQ(quoted_link("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u{1}\"");
}

}  // namespace
}  // namespace tabloom::gui
