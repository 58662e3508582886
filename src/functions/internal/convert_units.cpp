// The CONVERT unit table as data, the prefix tables, and the lookup and
// conversion of unit names.
#include "functions/internal/convert_units.h"

#include <string>
#include <unordered_map>

namespace tabloom::functions {

namespace {

// The table's short names stay in a namespace of their own: other files of
// the module use the same letters.
namespace unit_rows {

using C = UnitCategory;
using P = PrefixRule;

// Factors are the stored doubles, written as the shortest decimal that reads back to them.
constexpr UnitDef kUnits[] = {
    {{"g"}, P::Decimal, 1, 1.0, C::Mass},
    {{"sg"}, P::None, 1, 14593.9029372064, C::Mass},
    {{"lbm"}, P::None, 1, 453.59237, C::Mass},
    {{"u"}, P::Decimal, 1, 1.6605390666e-24, C::Mass},
    {{"ozm"}, P::None, 1, 28.349523125, C::Mass},
    {{"grain"}, P::None, 1, 0.06479891, C::Mass},
    {{"cwt", "shweight"}, P::None, 1, 45359.237, C::Mass},
    {{"uk_cwt", "lcwt", "hweight"}, P::None, 1, 50802.34544, C::Mass},
    {{"stone"}, P::None, 1, 6350.29318, C::Mass},
    {{"ton"}, P::None, 1, 907184.74, C::Mass},
    {{"uk_ton", "LTON", "brton"}, P::None, 1, 1016046.9088, C::Mass},
    {{"m"}, P::Decimal, 1, 1.0, C::Distance},
    {{"mi"}, P::None, 1, 1609.344, C::Distance},
    {{"Nmi"}, P::None, 1, 1852.0, C::Distance},
    {{"in"}, P::None, 1, 0.0254, C::Distance},
    {{"ft"}, P::None, 1, 0.3048, C::Distance},
    {{"yd"}, P::None, 1, 0.9144, C::Distance},
    {{"ang"}, P::Decimal, 1, 1e-10, C::Distance},
    {{"ell"}, P::None, 1, 1.143, C::Distance},
    {{"ly"}, P::Decimal, 1, 9460730472580800.0, C::Distance},
    {{"parsec", "pc"}, P::Decimal, 1, 3.085677581491367e+16, C::Distance},
    {{"Picapt", "Pica"}, P::None, 1, 0.00035277777777777776, C::Distance},
    {{"pica"}, P::None, 1, 0.004233333333333333, C::Distance},
    {{"survey_mi"}, P::None, 1, 1609.347218694437, C::Distance},
    {{"yr"}, P::None, 1, 31557600.0, C::Time},
    {{"day", "d"}, P::None, 1, 86400.0, C::Time},
    {{"hr"}, P::None, 1, 3600.0, C::Time},
    {{"mn", "min"}, P::None, 1, 60.0, C::Time},
    {{"sec", "s"}, P::Decimal, 1, 1.0, C::Time},
    {{"Pa", "p"}, P::Decimal, 1, 1.0, C::Pressure},
    {{"atm", "at"}, P::Decimal, 1, 101325.0, C::Pressure},
    {{"mmHg"}, P::Decimal, 1, 133.322387415, C::Pressure},
    {{"psi"}, P::None, 1, 6894.75729316836, C::Pressure},
    {{"Torr"}, P::None, 1, 133.32236842105263, C::Pressure},
    {{"N"}, P::Decimal, 1, 1.0, C::Force},
    {{"dyn", "dy"}, P::Decimal, 1, 1e-05, C::Force},
    {{"lbf"}, P::None, 1, 4.4482216152605, C::Force},
    {{"pond"}, P::Decimal, 1, 0.00980665, C::Force},
    {{"J"}, P::Decimal, 1, 1.0, C::Energy},
    {{"e"}, P::Decimal, 1, 1e-07, C::Energy},
    {{"c"}, P::Decimal, 1, 4.184, C::Energy},
    {{"cal"}, P::Decimal, 1, 4.1868, C::Energy},
    {{"eV", "ev"}, P::Decimal, 1, 1.602176634e-19, C::Energy},
    {{"HPh", "hh"}, P::None, 1, 2684519.53769617, C::Energy},
    {{"Wh", "wh"}, P::Decimal, 1, 3600.0, C::Energy},
    {{"flb"}, P::None, 1, 1.3558179483314, C::Energy},
    {{"BTU", "btu"}, P::None, 1, 1055.05585262, C::Energy},
    {{"W", "w"}, P::Decimal, 1, 1.0, C::Power},
    {{"HP", "h"}, P::None, 1, 745.6998715822702, C::Power},
    {{"PS"}, P::None, 1, 735.49875, C::Power},
    {{"T"}, P::Decimal, 1, 1.0, C::Magnetism},
    {{"ga"}, P::Decimal, 1, 0.0001, C::Magnetism},
    {{"C", "cel"}, P::None, 1, 1.0, C::Temperature},
    {{"F", "fah"}, P::None, 1, 1.0, C::Temperature},
    {{"K", "kel"}, P::Decimal, 1, 1.0, C::Temperature},
    {{"Rank"}, P::None, 1, 1.0, C::Temperature},
    {{"Reau"}, P::None, 1, 1.0, C::Temperature},
    {{"l", "L", "lt"}, P::Decimal, 1, 0.001, C::Volume},
    {{"tsp"}, P::None, 1, 4.9289215937500005e-06, C::Volume},
    {{"tspm"}, P::None, 1, 5e-06, C::Volume},
    {{"tbs"}, P::None, 1, 1.478676478125e-05, C::Volume},
    {{"oz"}, P::None, 1, 2.95735295625e-05, C::Volume},
    {{"cup"}, P::None, 1, 0.0002365882365, C::Volume},
    {{"pt", "us_pt"}, P::None, 1, 0.000473176473, C::Volume},
    {{"uk_pt"}, P::None, 1, 0.00056826125, C::Volume},
    {{"qt"}, P::None, 1, 0.000946352946, C::Volume},
    {{"uk_qt"}, P::None, 1, 0.0011365225, C::Volume},
    {{"gal"}, P::None, 1, 0.003785411784, C::Volume},
    {{"uk_gal"}, P::None, 1, 0.00454609, C::Volume},
    {{"m3"}, P::Decimal, 3, 1.0, C::Volume},
    {{"mi3"}, P::None, 1, 4168181825.44058, C::Volume},
    {{"Nmi3"}, P::None, 1, 6352182208.0, C::Volume},
    {{"yd3"}, P::None, 1, 0.764554857984, C::Volume},
    {{"ft3"}, P::None, 1, 0.028316846592000004, C::Volume},
    {{"in3"}, P::None, 1, 1.6387064e-05, C::Volume},
    {{"ang3"}, P::Decimal, 3, 1e-30, C::Volume},
    {{"ly3"}, P::None, 1, 8.467866646237152e+47, C::Volume},
    {{"Picapt3", "Pica3"}, P::None, 1, 4.3903956618655683e-11, C::Volume},
    {{"barrel"}, P::None, 1, 0.158987294928, C::Volume},
    {{"bushel"}, P::None, 1, 0.03523907016688, C::Volume},
    {{"MTON"}, P::None, 1, 1.13267386368, C::Volume},
    {{"GRT", "regton"}, P::None, 1, 2.8316846592, C::Volume},
    {{"m2"}, P::Decimal, 2, 1.0, C::Area},
    {{"ha"}, P::None, 1, 10000.0, C::Area},
    {{"ar"}, P::Decimal, 1, 100.0, C::Area},
    {{"ft2"}, P::None, 1, 0.09290304, C::Area},
    {{"in2"}, P::None, 1, 0.00064516, C::Area},
    {{"yd2"}, P::None, 1, 0.83612736, C::Area},
    {{"mi2"}, P::None, 1, 2589988.110336, C::Area},
    {{"Nmi2"}, P::None, 1, 3429904.0, C::Area},
    {{"ang2"}, P::Decimal, 2, 1e-20, C::Area},
    {{"ly2"}, P::None, 1, 8.950542107481893e+31, C::Area},
    {{"Picapt2", "Pica2"}, P::None, 1, 1.2445216049382715e-07, C::Area},
    {{"uk_acre"}, P::None, 1, 4046.8564224, C::Area},
    {{"us_acre"}, P::None, 1, 4046.872609874252, C::Area},
    {{"Morgen"}, P::None, 1, 2500.0, C::Area},
    {{"bit"}, P::Binary, 1, 1.0, C::Information},
    {{"byte"}, P::Binary, 1, 8.0, C::Information},
    {{"m/s", "m/sec"}, P::Decimal, 1, 1.0, C::Speed},
    {{"m/h", "m/hr"}, P::Decimal, 1, 0.0002777777777777778, C::Speed},
    {{"mph"}, P::None, 1, 0.44704, C::Speed},
    {{"kn"}, P::None, 1, 0.5144444444444445, C::Speed},
    {{"admkn"}, P::None, 1, 0.5147733333333334, C::Speed},
};

}  // namespace unit_rows

using unit_rows::kUnits;

// A row added to or dropped from the unit table stops the build until the number is adjusted.
static_assert(std::size(kUnits) == 103);

// The text is compared with the start of a unit name, case included, so "m" is a thousandth and
// "M" a million. The factor applies to a unit of power 1; lookup_unit raises it for squares and
// cubes.
struct Prefix {
  std::string_view text;
  double factor;
};

// Tried in this order: "da" before "d", and "e" is a second name for deka.
constexpr Prefix kDecimalPrefixes[] = {
    {"da", 10.0}, {"Y", 1e24}, {"Z", 1e21},  {"E", 1e18},   {"P", 1e15},   {"T", 1e12},  {"G", 1e9},
    {"M", 1e6},   {"k", 1e3},  {"h", 100.0}, {"e", 10.0},   {"d", 0.1},    {"c", 0.01},  {"m", 1e-3},
    {"u", 1e-6},  {"n", 1e-9}, {"p", 1e-12}, {"f", 1e-15},  {"a", 1e-18},  {"z", 1e-21}, {"y", 1e-24},
};

// Tried before the decimal prefixes, on units with the Binary rule only.
constexpr Prefix kBinaryPrefixes[] = {
    {"ki", 0x1p10}, {"Mi", 0x1p20}, {"Gi", 0x1p30}, {"Ti", 0x1p40},
    {"Pi", 0x1p50}, {"Ei", 0x1p60}, {"Zi", 0x1p70}, {"Yi", 0x1p80},
};

// The first table row one of whose names equals the text exactly. A name
// lookup may try thirty prefixes, so the names are indexed once.
const UnitDef* find_unit(std::string_view text) {
  // Built on the first lookup. It holds pointers into kUnits, which lives as long as the program,
  // so the results stay valid.
  static const std::unordered_map<std::string_view, const UnitDef*> index = [] {
    std::unordered_map<std::string_view, const UnitDef*> names;
    for (const UnitDef& unit : kUnits) {
      for (std::string_view name : unit.names) {
        // Unused name slots are empty and must stay out of the index. Otherwise a bare prefix such
        // as "k", with nothing left after it, would find a unit.
        if (!name.empty()) names.emplace(name, &unit);  // an earlier row keeps its name
      }
    }
    return names;
  }();
  const auto it = index.find(text);
  return it == index.end() ? nullptr : it->second;
}

// The name with "^2" read as "2" and "^3" as "3" (so m^2 is m2 and ft^3 is ft3).
std::string without_carets(std::string_view name) {
  // Works on a copy, so the caller's text is left as it was.
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Only the caret is skipped; the digit is copied on the next round. A caret before another
    // character, or at the end, is kept, so "m^4" stays as it is and finds no unit.
    if (name[i] == '^' && i + 1 < name.size() && (name[i + 1] == '2' || name[i + 1] == '3')) continue;
    out.push_back(name[i]);
  }
  return out;
}

// Expects the canonical name of the row. An alias such as "fah" would match no test and be taken
// for kelvin. Worked through for F: 212 gives 180 * 5 / 9 + 273.15, which is 373.15.
double to_kelvin(std::string_view name, double x) {
  if (name == "C") return x + 273.15;
  if (name == "F") return (x - 32.0) * 5.0 / 9.0 + 273.15;
  if (name == "Rank") return x * 5.0 / 9.0;
  if (name == "Reau") return x * 1.25 + 273.15;
  // Kelvin itself needs no change and falls through to here.
  return x;
}

// The inverse of to_kelvin, with the same names; a scale added to one has to be added to the
// other. For F, 373.15 gives 100 * 9 / 5 + 32, which is 212.
double from_kelvin(std::string_view name, double k) {
  if (name == "C") return k - 273.15;
  if (name == "F") return (k - 273.15) * 9.0 / 5.0 + 32.0;
  if (name == "Rank") return k * 9.0 / 5.0;
  if (name == "Reau") return (k - 273.15) / 1.25;
  return k;
}

}  // namespace

std::span<const UnitDef> unit_table() { return kUnits; }

// Full names go first, then binary prefixes, then decimal ones, so a name in the table is not
// split: "min" is the minute, not a prefixed "in". "kibyte" gives byte with 1024, while "kbyte"
// gives byte with 1000. A name that fits nothing returns nullopt.
std::optional<UnitMatch> lookup_unit(std::string_view raw_name) {
  const std::string name = without_carets(raw_name);
  if (const UnitDef* unit = find_unit(name)) return UnitMatch{unit, 1.0};
  // Refers to the local string, so it must not leave the function. The returned match holds a
  // table pointer and a factor instead.
  const std::string_view view(name);
  for (const Prefix& prefix : kBinaryPrefixes) {
    if (!view.starts_with(prefix.text)) continue;
    const UnitDef* unit = find_unit(view.substr(prefix.text.size()));
    // A unit without the Binary rule does not end the search here; the remaining prefixes, decimal
    // ones included, are still tried.
    if (unit != nullptr && unit->prefixes == PrefixRule::Binary) return UnitMatch{unit, prefix.factor};
  }
  for (const Prefix& prefix : kDecimalPrefixes) {
    if (!view.starts_with(prefix.text)) continue;
    const UnitDef* unit = find_unit(view.substr(prefix.text.size()));
    // A prefix whose remainder is no unit, or a unit that takes no prefix, is passed over and the
    // next is tried. "dang" first splits into "da" and "ng", which fails, and then into "d" and
    // "ang", which gives 0.1. "kft" fails altogether, since ft takes none.
    if (unit == nullptr || unit->prefixes == PrefixRule::None) continue;
    double factor = prefix.factor;
    if (unit->prefixes == PrefixRule::Decimal) {
      // The prefix belongs to the length, so it is multiplied in once per power. The first factor
      // is already there, hence the start at 1: "km2" gives 1000 * 1000, and "cm3" gives 0.01
      // three times over. Units with the Binary rule skip this and keep the single factor.
      for (std::uint8_t i = 1; i < unit->power; ++i) factor *= prefix.factor;
    }
    return UnitMatch{unit, factor};
  }
  return std::nullopt;
}

// Goes through the base unit of the category: x is scaled up by the source and divided by the
// target. From "mi" to "km", 1 becomes 1609.344 / (1 * 1000), which is 1.609344. An unknown unit
// on either side gives #N/A.
core::CellResult<double> convert_between_units(double x, std::string_view from, std::string_view to) {
  const std::optional<UnitMatch> u = lookup_unit(from);
  if (!u) return core::CellError::NA;
  const std::optional<UnitMatch> v = lookup_unit(to);
  if (!v) return core::CellError::NA;
  // Units of different categories have no common base, so grams to meters gives #N/A as well.
  if (u->unit->category != v->unit->category) return core::CellError::NA;
  // Temperatures are left out because their scales differ by an offset, which a factor cannot
  // express; the 1.0 in their table rows takes no part in the result.
  if (u->unit->category != UnitCategory::Temperature) {
    return ((x * u->unit->factor) * u->prefix_factor) / (v->unit->factor * v->prefix_factor);
  }
  const std::string_view from_name = u->unit->canonical_name();
  const std::string_view to_name = v->unit->canonical_name();
  // The same scale with the same prefix returns x untouched, sparing it the rounding of a trip
  // through kelvin.
  if (from_name == to_name && u->prefix_factor == v->prefix_factor) return x;
  // The prefix is applied before the offset on the way in and divided out after it on the way
  // back, because it scales the unit and not the offset. From "C" to "mK", 1 becomes 274.15 and
  // then 274.15 / 0.001, about 274150.
  const double kelvin = to_kelvin(from_name, x * u->prefix_factor);
  return from_kelvin(to_name, kelvin) / v->prefix_factor;
}

}  // namespace tabloom::functions
