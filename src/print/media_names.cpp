// The table of PWG media names with a Print Schema keyword.
#include "print/media_names.h"

#include <array>
#include <cctype>

namespace tabloom::print {

namespace {

// Maps a PWG media name to an option name and a display text. An exact hit in the table gives a
// "psk:" keyword; any other name is kept whole behind "ipp:", with its display text cut from the
// name itself.
struct KnownMedia {
  std::string_view pwg;
  std::string_view keyword;
  std::string_view display;
};

constexpr std::array<KnownMedia, 14> kKnownMedia{{
    {"iso_a0_841x1189mm", "ISOA0", "A0"},
    {"iso_a1_594x841mm", "ISOA1", "A1"},
    {"iso_a2_420x594mm", "ISOA2", "A2"},
    {"iso_a3_297x420mm", "ISOA3", "A3"},
    {"iso_a4_210x297mm", "ISOA4", "A4"},
    {"iso_a5_148x210mm", "ISOA5", "A5"},
    {"iso_a6_105x148mm", "ISOA6", "A6"},
    {"na_letter_8.5x11in", "NorthAmericaLetter", "Letter"},
    {"na_legal_8.5x14in", "NorthAmericaLegal", "Legal"},
    {"na_ledger_11x17in", "NorthAmericaTabloid", "Tabloid"},
    {"na_executive_7.25x10.5in", "NorthAmericaExecutive", "Executive"},
    {"iso_dl_110x220mm", "ISODLEnvelope", "DL Envelope"},
    {"iso_c5_162x229mm", "ISOC5Envelope", "C5 Envelope"},
    {"na_number-10_4.125x9.5in", "NorthAmericaNumber10Envelope", "#10 Envelope"},
}};

}  // namespace

MediaName media_name(std::string_view pwg) {
  // A variant such as "iso_a4_210x297mm.Borderless" keeps its own name.
  for (const KnownMedia& k : kKnownMedia) {
    if (pwg == k.pwg) return {"psk:" + std::string(k.keyword), std::string(k.display)};
  }
  std::string display(pwg);
  const std::size_t first = pwg.find('_');
  const std::size_t last = pwg.rfind('_');
  // Takes the text between the first and last underscore: "iso_b5_176x250mm" shows as "B5". With
  // one underscore, or nothing between the two, as in "custom_100x200mm", the whole name is shown.
  if (first != std::string_view::npos && last > first + 1) {
    display = std::string(pwg.substr(first + 1, last - first - 1));
    // The cast to unsigned char is required, since toupper is undefined for negative char values.
    if (!display.empty()) display[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(display[0])));
  }
  return {"ipp:" + std::string(pwg), display};
}

}  // namespace tabloom::print
