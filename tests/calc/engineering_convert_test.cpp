// CONVERT through formulas with the real function registry: every unit of
// the table under every name against its definition, every prefix, the
// square and cubic prefix powers, temperatures and the failures.
#include <cmath>
#include <string>
#include <vector>

#include "calc_test_util.h"

namespace tabloom::calc {
namespace engineering_convert_test {
namespace {

using namespace testing;

// Expected result of each refused conversion in these tests: a prefix the unit does not take, or
// two units of different categories.
const Value kNA = err(CellError::NA);

// Defining constants, from which the references below are derived.
constexpr long double kPound = 453.59237L;           // g
constexpr long double kInch = 0.0254L;               // m
constexpr long double kFoot = 0.3048L;               // m
constexpr long double kGravity = 9.80665L;           // m/s^2
// 0.45359237 kg times 9.80665 m/s^2 is exactly 4.4482216152605, so the constant loses nothing. The
// slug, psi, foot-pound and horsepower references all rest on it.
constexpr long double kPoundForce = 4.4482216152605L;  // N: the pound times standard gravity
constexpr long double kLightYear = 9460730472580800.0L;  // m: a Julian year at the speed of light
constexpr long double kAu = 149597870700.0L;          // m
// Needed only for the parsec, which is 648000 / pi astronomical units.
constexpr long double kPi = 3.141592653589793238462643383279503L;
// About 0.3048006 m, two parts in a million longer than kFoot. At a tolerance of 1e-15 the two
// feet cannot stand in for each other, so survey_mi and us_acre must use this one.
constexpr long double kSurveyFoot = 1200.0L / 3937.0L;
// 1/72 inch, about 0.000353 m. Twelve of them make the unit pica, a sixth of an inch.
constexpr long double kPoint = kInch / 72.0L;
constexpr long double kUsGallon = 231.0L * kInch * kInch * kInch;
// The US spoon, ounce, cup and quart sizes below are fractions or multiples of this pint, so an
// error here would shift all of them together.
constexpr long double kUsPint = kUsGallon / 8.0L;
constexpr long double kUkGallon = 0.00454609L;
// 550 foot-pounds-force per second, about 745.7 W. Multiplied by 3600 s it also gives the
// horsepower-hour.
constexpr long double kHorsepower = 550.0L * kFoot * kPoundForce;

// One unit with its interchangeable names. The size is how many base units one of it holds:
// 907184.74 for the ton, whose base is the gram.
struct UnitCase {
  std::vector<std::string> names;
  std::string base;  // the category's unit of factor 1
  long double size;  // in that unit
  // Relative, about four and a half times the double epsilon of 2.2e-16. Rows override it where
  // the converted size is itself rounded to fewer digits.
  double tolerance = 1e-15;
};

// Compares by relative error, since sizes run from 1e-30 to about 1e48 and no absolute bound would
// suit them all. An expected zero cannot be divided by, so there the absolute value is held to the
// tolerance instead. The ASSERT leaves only this helper, and the calling loop goes on to its next
// case.
void expect_relative(const Value& got, long double expected, double tolerance, const std::string& what) {
  ASSERT_TRUE(got.is_number()) << what << " gave " << show(got);
  const long double x = got.number_value();
  const long double rel = expected == 0 ? std::fabs(x) : std::fabs((x - expected) / expected);
  EXPECT_LE(rel, tolerance) << what << " gave " << std::to_string(got.number_value()) << ", expected "
                            << std::to_string(static_cast<double>(expected));
}

// The workbook is built on the first call and shared by all later ones. It is const and its one
// sheet gets no cells, so formulas passed here must carry their arguments as literals.
Value eval(const std::string& formula) {
  static const model::Workbook wb = workbook_with_sheets({"Sheet1"});
  return eval_at(wb, formula);
}

// The number is pasted in as formula text and the units as quoted strings: "12", "in", "ft"
// becomes =CONVERT(12,"in","ft"). A text such as "1E+290" thus reaches the formula parser as
// written.
Value convert(const std::string& number, const std::string& from, const std::string& to) {
  return eval("=CONVERT(" + number + ",\"" + from + "\",\"" + to + "\")");
}

TEST(EngineeringConvertTest, EveryUnitUnderEveryName) {
  // Names differ by letter case alone in places: Pica is one point and pica is twelve. Each base
  // unit has a row of its own with size 1.
  const std::vector<UnitCase> cases = {
      // mass, in grams
      {{"g"}, "g", 1.0L},
      // the table keeps 15 significant digits of the slug
      {{"sg"}, "g", 1000.0L * kPoundForce / kFoot, 3e-15},
      {{"lbm"}, "g", kPound},
      {{"u"}, "g", 1.66053906660e-24L},
      {{"ozm"}, "g", kPound / 16.0L},
      {{"grain"}, "g", kPound / 7000.0L},
      {{"cwt", "shweight"}, "g", 100.0L * kPound},
      {{"uk_cwt", "lcwt", "hweight"}, "g", 112.0L * kPound},
      {{"stone"}, "g", 14.0L * kPound},
      {{"ton"}, "g", 2000.0L * kPound},
      {{"uk_ton", "LTON", "brton"}, "g", 2240.0L * kPound},
      // distance, in metres
      {{"m"}, "m", 1.0L},
      {{"mi"}, "m", 5280.0L * kFoot},
      {{"Nmi"}, "m", 1852.0L},
      {{"in"}, "m", kInch},
      {{"ft"}, "m", kFoot},
      {{"yd"}, "m", 3.0L * kFoot},
      {{"ang"}, "m", 1e-10L},
      {{"ell"}, "m", 45.0L * kInch},
      {{"ly"}, "m", kLightYear},
      {{"parsec", "pc"}, "m", 648000.0L / kPi * kAu},
      {{"Picapt", "Pica"}, "m", kPoint},
      {{"pica"}, "m", 12.0L * kPoint},
      {{"survey_mi"}, "m", 5280.0L * kSurveyFoot},
      // time, in seconds
      {{"yr"}, "sec", 365.25L * 86400.0L},
      {{"day", "d"}, "sec", 86400.0L},
      {{"hr"}, "sec", 3600.0L},
      {{"mn", "min"}, "sec", 60.0L},
      {{"sec", "s"}, "sec", 1.0L},
      // pressure, in pascals
      {{"Pa", "p"}, "Pa", 1.0L},
      {{"atm", "at"}, "Pa", 101325.0L},
      {{"mmHg"}, "Pa", 13.5951L * kGravity},  // a 1 mm column of mercury of 13.5951 g/cm^3
      {{"psi"}, "Pa", kPoundForce / (kInch * kInch)},
      {{"Torr"}, "Pa", 101325.0L / 760.0L},
      // force, in newtons
      {{"N"}, "N", 1.0L},
      {{"dyn", "dy"}, "N", 1e-5L},
      {{"lbf"}, "N", kPound / 1000.0L * kGravity},
      {{"pond"}, "N", kGravity / 1000.0L},
      // energy, in joules
      {{"J"}, "J", 1.0L},
      {{"e"}, "J", 1e-7L},
      {{"c"}, "J", 4.184L},
      {{"cal"}, "J", 4.1868L},
      {{"eV", "ev"}, "J", 1.602176634e-19L},
      // the table keeps 15 significant digits of the horsepower-hour
      {{"HPh", "hh"}, "J", kHorsepower * 3600.0L, 2e-15},
      {{"Wh", "wh"}, "J", 3600.0L},
      {{"flb"}, "J", kFoot * kPoundForce},
      {{"BTU", "btu"}, "J", 1055.05585262L},
      // power, in watts
      {{"W", "w"}, "W", 1.0L},
      {{"HP", "h"}, "W", kHorsepower},
      {{"PS"}, "W", 75.0L * kGravity},
      // magnetic flux density, in teslas
      {{"T"}, "T", 1.0L},
      {{"ga"}, "T", 1e-4L},
      // volume, in cubic metres
      {{"l", "L", "lt"}, "m3", 1e-3L},
      {{"tsp"}, "m3", kUsPint / 96.0L},
      {{"tspm"}, "m3", 5e-6L},
      {{"tbs"}, "m3", kUsPint / 32.0L},
      {{"oz"}, "m3", kUsPint / 16.0L},
      {{"cup"}, "m3", kUsPint / 2.0L},
      {{"pt", "us_pt"}, "m3", kUsPint},
      {{"uk_pt"}, "m3", kUkGallon / 8.0L},
      {{"qt"}, "m3", kUsPint * 2.0L},
      {{"uk_qt"}, "m3", kUkGallon / 4.0L},
      {{"gal"}, "m3", kUsGallon},
      {{"uk_gal"}, "m3", kUkGallon},
      {{"m3"}, "m3", 1.0L},
      {{"mi3"}, "m3", std::pow(5280.0L * kFoot, 3.0L)},
      {{"Nmi3"}, "m3", 1852.0L * 1852.0L * 1852.0L},
      {{"yd3"}, "m3", 27.0L * kFoot * kFoot * kFoot},
      {{"ft3"}, "m3", kFoot * kFoot * kFoot},
      {{"in3"}, "m3", kInch * kInch * kInch},
      {{"ang3"}, "m3", 1e-30L},
      {{"ly3"}, "m3", kLightYear * kLightYear * kLightYear},
      {{"Picapt3", "Pica3"}, "m3", kPoint * kPoint * kPoint},
      {{"barrel"}, "m3", 42.0L * kUsGallon},
      {{"bushel"}, "m3", 2150.42L * kInch * kInch * kInch},
      {{"MTON"}, "m3", 40.0L * kFoot * kFoot * kFoot},
      {{"GRT", "regton"}, "m3", 100.0L * kFoot * kFoot * kFoot},
      // area, in square metres
      {{"m2"}, "m2", 1.0L},
      {{"ha"}, "m2", 1e4L},
      {{"ar"}, "m2", 100.0L},
      {{"ft2"}, "m2", kFoot * kFoot},
      {{"in2"}, "m2", kInch * kInch},
      {{"yd2"}, "m2", 9.0L * kFoot * kFoot},
      {{"mi2"}, "m2", std::pow(5280.0L * kFoot, 2.0L)},
      {{"Nmi2"}, "m2", 1852.0L * 1852.0L},
      {{"ang2"}, "m2", 1e-20L},
      {{"ly2"}, "m2", kLightYear * kLightYear},
      {{"Picapt2", "Pica2"}, "m2", kPoint * kPoint},
      {{"uk_acre"}, "m2", 43560.0L * kFoot * kFoot},
      {{"us_acre"}, "m2", 43560.0L * kSurveyFoot * kSurveyFoot},
      {{"Morgen"}, "m2", 2500.0L},
      // information, in bits
      {{"bit"}, "bit", 1.0L},
      {{"byte"}, "bit", 8.0L},
      // speed, in metres per second
      {{"m/s", "m/sec"}, "m/s", 1.0L},
      {{"m/h", "m/hr"}, "m/s", 1.0L / 3600.0L},
      {{"mph"}, "m/s", 5280.0L * kFoot / 3600.0L},
      {{"kn"}, "m/s", 1852.0L / 3600.0L},
      {{"admkn"}, "m/s", 6080.0L * kFoot / 3600.0L},
  };
  // Counts rows, not names, so cwt and shweight add one between them. The table must hold 98 rows
  // for the total below to come out.
  std::size_t units = 0;
  for (const UnitCase& c : cases) {
    for (const std::string& name : c.names) {
      // Converting 1 of the unit gives its size directly, so a wrong table entry shows up here
      // undiluted by other factors.
      expect_relative(convert("1", name, c.base), c.size, c.tolerance, name + " to " + c.base);
      // and back: the conversion divides by the target's size
      expect_relative(convert("1", c.base, name), 1.0L / c.size, 2 * c.tolerance, c.base + " to " + name);
    }
    // Stands outside the name loop so that aliases are not counted as further units.
    ++units;
  }
  // The five temperatures make up the rest of the 103 units.
  EXPECT_EQ(units + 5, 103u);
}

TEST(EngineeringConvertTest, DecimalPrefixes) {
  // Both da and e mean ten.
  const std::vector<std::pair<std::string, long double>> prefixes = {
      {"da", 1e1L}, {"Y", 1e24L}, {"Z", 1e21L},  {"E", 1e18L},  {"P", 1e15L},  {"T", 1e12L},  {"G", 1e9L},
      {"M", 1e6L},  {"k", 1e3L},  {"h", 1e2L},   {"e", 1e1L},   {"d", 1e-1L},  {"c", 1e-2L},  {"m", 1e-3L},
      {"u", 1e-6L}, {"n", 1e-9L}, {"p", 1e-12L}, {"f", 1e-15L}, {"a", 1e-18L}, {"z", 1e-21L}, {"y", 1e-24L},
  };
  for (const auto& [prefix, factor] : prefixes) {
    // Neighbouring doubles lie 1.1e-16 to 2.2e-16 apart in relative terms, so 1e-16 leaves almost
    // no room beyond the double nearest the factor. Where the factor is exact, as 1e3 is, nothing
    // else passes.
    expect_relative(convert("1", prefix + "g", "g"), factor, 1e-16, prefix + "g");
    expect_relative(convert("1", prefix + "J", "J"), factor, 1e-16, prefix + "J");
    expect_relative(convert("1", prefix + "bit", "bit"), factor, 1e-16, prefix + "bit");
    // The prefix belongs to the length and is squared with it: 1 km2 is 1000 * 1000 = 1e6 m2, not
    // 1000 m2. The looser tolerance allows for the rounding of the product.
    expect_relative(convert("1", prefix + "m2", "m2"), factor * factor, 1e-15, prefix + "m2");
    // Cubed in the same way: 1 cm3 is 1e-6 m3.
    expect_relative(convert("1", prefix + "m3", "m3"), factor * factor * factor, 1e-15, prefix + "m3");
    // The caret spelling must take prefixes and their cubes just as m3 does.
    expect_relative(convert("1", prefix + "m^3", "m^3"), factor * factor * factor, 1e-15, prefix + "m^3");
    // Units without prefixes refuse every one.
    EXPECT_EQ(convert("1", prefix + "mi", "m"), kNA) << prefix + "mi";
    // The gram, in the same category, does take prefixes, so the permission goes with the unit and
    // not with its category.
    EXPECT_EQ(convert("1", prefix + "lbm", "g"), kNA) << prefix + "lbm";
  }
}

TEST(EngineeringConvertTest, BinaryPrefixes) {
  const std::vector<std::pair<std::string, int>> prefixes = {
      {"ki", 10}, {"Mi", 20}, {"Gi", 30}, {"Ti", 40}, {"Pi", 50}, {"Ei", 60}, {"Zi", 70}, {"Yi", 80},
  };
  for (const auto& [prefix, power] : prefixes) {
    // Powers of two are exact in a double, so the results are compared for equality: 1 kibit is
    // 1024 bits.
    EXPECT_EQ(convert("1", prefix + "bit", "bit"), num(std::ldexp(1.0, power))) << prefix;
    // A byte is 8 bits, so 1 kibyte is 8 * 1024 = 8192 bits.
    EXPECT_EQ(convert("1", prefix + "byte", "bit"), num(std::ldexp(8.0, power))) << prefix;
    // Only the information units take them.
    EXPECT_EQ(convert("1", prefix + "g", "g"), kNA) << prefix;
    EXPECT_EQ(convert("1", prefix + "m", "m"), kNA) << prefix;
  }
}

TEST(EngineeringConvertTest, ScaledValues) {
  // The number is kept as text because it goes into the formula unchanged.
  struct Case {
    const char* number;
    const char* from;
    const char* to;
    long double expected;
  };
  // Here amounts differ from one, or neither unit is the base, so both factors count. A Mibyte in
  // kbyte is 2^20 / 1000 = 1048.576, mixing a binary and a decimal prefix. A ha in km^2 is 1e4 /
  // 1e6 = 0.01. The result 1e302 still fits a double, whose limit is near 1.8e308.
  const Case cases[] = {
      {"-3", "yd", "ft", -9.0L},
      {"1", "km", "mi", 1000.0L / (5280.0L * kFoot)},
      {"1E+290", "m", "pm", 1e302L},
      {"12", "in", "ft", 1.0L},
      {"1", "GWh", "J", 3.6e12L},
      {"1", "Mibyte", "kbyte", 1048.576L},
      {"60", "mph", "kn", 60.0L * 5280.0L * kFoot / 1852.0L},
      {"1", "ha", "km^2", 0.01L},
      {"1", "ft^3", "l", 28.316846592L},
      {"1", "atm", "mmHg", 101325.0L / (13.5951L * kGravity)},
  };
  for (const Case& c : cases) {
    expect_relative(convert(c.number, c.from, c.to), c.expected, 1e-15,
                    std::string(c.number) + " " + c.from + " to " + c.to);
  }
}

TEST(EngineeringConvertTest, Temperatures) {
  struct Case {
    double x;
    const char* from;
    const char* to;
    long double expected;
  };
  // Scales with different zero points need an offset as well as a factor: 0 F is (0 - 32) * 5 / 9
  // = -160 / 9 C, and 1 kK is 1000 - 273.15 = 726.85 C. Kelvin to Rank is a pure factor of 1.8, so
  // zero stays zero.
  const Case cases[] = {
      {100, "C", "F", 212.0L},
      {0, "C", "K", 273.15L},
      {0, "cel", "kel", 273.15L},
      {1, "K", "mK", 1000.0L},
      {5, "C", "cel", 5.0L},
      {0, "F", "C", -160.0L / 9.0L},
      {-40, "F", "C", -40.0L},
      {-40, "fah", "cel", -40.0L},
      {0, "K", "Rank", 0.0L},
      {100, "K", "Rank", 180.0L},
      {491.67, "Rank", "C", 0.0L},
      {80, "Reau", "C", 100.0L},
      {100, "C", "Reau", 80.0L},
      {273.15, "K", "C", 0.0L},
      {1, "kK", "K", 1000.0L},
      {1000, "mK", "K", 1.0L},
      {1, "kK", "C", 726.85L},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.x) + " " + c.from + " to " + c.to;
    // std::to_string writes six decimals, so 491.67 becomes 491.670000. An input with more
    // decimals would be rounded before the conversion sees it.
    const Value got = convert(std::to_string(c.x), c.from, c.to);
    // Subtracting offsets near 273.15 can leave a remainder of about 6e-14, the spacing of doubles
    // there. The helper would hold a zero to 1e-14, so zeros get an absolute bound of 1e-12 here.
    if (c.expected == 0.0L) {
      ASSERT_TRUE(got.is_number()) << what;
      EXPECT_LE(std::fabs(got.number_value()), 1e-12) << what;
    } else {
      expect_relative(got, c.expected, 1e-14, what);
    }
  }
  // Exact comparisons: converting between two names of one scale, or from a prefixed unit to
  // itself, must return 5 without rounding. Celsius takes no prefix, unlike kelvin, and a
  // temperature does not convert to a length.
  expect_formula_cases({
      {"=CONVERT(5,\"C\",\"cel\")", num(5)},
      {"=CONVERT(5,\"mK\",\"mK\")", num(5)},
      {"=CONVERT(1,\"kC\",\"K\")", kNA},
      {"=CONVERT(1,\"C\",\"m\")", kNA},
  });
}

}  // namespace
}  // namespace engineering_convert_test
}  // namespace tabloom::calc
