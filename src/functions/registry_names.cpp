// The names of the 527 registry rows, family by family, in registry order.
#include "functions/registry_names.h"

namespace tabloom::functions {

namespace {

// Each entry is written as normalize_function_name would return it: upper case, with no leading
// "_XLFN." or "_XLWS.". Only those two prefixes are ever stripped, so "ECMA." and "ISO." belong to
// their names and must stay. The array takes its length from the list, so adding a name needs no
// count changed here.
constexpr std::string_view kMathFunctions[] = {
    "SUM", "PERCENTOF", "SUMSQ", "SUMPRODUCT", "SUMX2MY2", "SUMX2PY2", "SUMXMY2", "PRODUCT", "ROUND",
    "ROUNDUP", "ROUNDDOWN", "MROUND", "CEILING", "ECMA.CEILING", "CEILING.MATH", "CEILING.PRECISE",
    "ISO.CEILING", "FLOOR", "FLOOR.MATH", "FLOOR.PRECISE", "INT", "TRUNC", "MOD", "QUOTIENT", "ABS", "SIGN",
    "SQRT", "SQRTPI", "POWER", "EXP", "LN", "LOG", "LOG10", "PI", "RAND", "RANDBETWEEN", "FACT", "FACTDOUBLE",
    "COMBIN", "COMBINA", "PERMUT", "PERMUTATIONA", "GCD", "LCM", "EVEN", "ODD", "SIN", "COS", "TAN", "ASIN",
    "ACOS", "ATAN", "ATAN2", "SINH", "COSH", "TANH", "ASINH", "ACOSH", "ATANH", "COT", "COTH", "CSC", "CSCH",
    "SEC", "SECH", "ACOT", "ACOTH", "DEGREES", "RADIANS", "ROMAN", "ARABIC", "BASE", "DECIMAL", "MMULT",
    "MDETERM", "MINVERSE", "MUNIT", "SERIESSUM", "MULTINOMIAL", "SUMIF", "SUMIFS", "COUNTIF", "COUNTIFS",
    "AVERAGEIF", "AVERAGEIFS", "MAXIFS", "MINIFS",
};

// Older and newer spellings such as "NORMDIST" and "NORM.DIST" need an entry each, because
// normalisation keeps inner points: "_xlfn.norm.dist" becomes "NORM.DIST", never "NORMDIST".
constexpr std::string_view kStatFunctions[] = {
    "AVERAGE", "AVERAGEA", "MEDIAN", "MODE", "MODE.SNGL", "MODE.MULT", "STDEV", "STDEV.S", "STDEV.P",
    "STDEVP", "STDEVA", "STDEVPA", "VAR", "VAR.S", "VAR.P", "VARP", "VARA", "VARPA", "MIN", "MINA", "MAX",
    "MAXA", "LARGE", "SMALL", "RANK", "RANK.EQ", "RANK.AVG", "PERCENTILE", "PERCENTILE.INC", "PERCENTILE.EXC",
    "QUARTILE", "QUARTILE.INC", "QUARTILE.EXC", "PERCENTRANK", "PERCENTRANK.INC", "PERCENTRANK.EXC", "COUNT",
    "COUNTA", "COUNTBLANK", "CORREL", "PEARSON", "RSQ", "SLOPE", "INTERCEPT", "STEYX", "FORECAST",
    "FORECAST.LINEAR", "TREND", "GROWTH", "LINEST", "LOGEST", "COVARIANCE.P", "COVARIANCE.S", "COVAR",
    "DEVSQ", "AVEDEV", "GEOMEAN", "HARMEAN", "TRIMMEAN", "KURT", "SKEW", "SKEW.P", "STANDARDIZE", "FREQUENCY",
    "PROB", "NORM.DIST", "NORMDIST", "NORM.INV", "NORMINV", "NORM.S.DIST", "NORMSDIST", "NORM.S.INV",
    "NORMSINV", "T.DIST", "T.DIST.2T", "T.DIST.RT", "TDIST", "T.INV", "T.INV.2T", "TINV", "T.TEST", "TTEST",
    "CHISQ.DIST", "CHISQ.DIST.RT", "CHIDIST", "CHISQ.INV", "CHISQ.INV.RT", "CHIINV", "CHISQ.TEST", "CHITEST",
    "F.DIST", "F.DIST.RT", "FDIST", "F.INV", "F.INV.RT", "FINV", "F.TEST", "FTEST", "BINOM.DIST", "BINOMDIST",
    "BINOM.DIST.RANGE", "BINOM.INV", "CRITBINOM", "POISSON.DIST", "POISSON", "EXPON.DIST", "EXPONDIST",
    "GAMMA", "GAMMA.DIST", "GAMMADIST", "GAMMA.INV", "GAMMAINV", "GAMMALN", "GAMMALN.PRECISE", "BETA.DIST",
    "BETADIST", "BETA.INV", "BETAINV", "LOGNORM.DIST", "LOGNORMDIST", "LOGNORM.INV", "LOGINV", "WEIBULL.DIST",
    "WEIBULL", "HYPGEOM.DIST", "HYPGEOMDIST", "NEGBINOM.DIST", "NEGBINOMDIST", "CONFIDENCE",
    "CONFIDENCE.NORM", "CONFIDENCE.T", "Z.TEST", "ZTEST", "FISHER", "FISHERINV", "PHI", "GAUSS",
};

// Kept apart from kStatFunctions, which holds "FORECAST" and "FORECAST.LINEAR", though both lists
// carry the Statistical category in kFamilies.
constexpr std::string_view kEtsFunctions[] = {
    "FORECAST.ETS", "FORECAST.ETS.CONFINT", "FORECAST.ETS.SEASONALITY", "FORECAST.ETS.STAT",
};

// Names are compared whole, so the single letter "T" here does not clash with "T.TEST" or "T.INV"
// in kStatFunctions.
constexpr std::string_view kTextFunctions[] = {
    "CONCATENATE", "CONCAT", "TEXTJOIN", "LEFT", "LEFTB", "RIGHT", "RIGHTB", "MID", "MIDB", "LEN", "LENB",
    "LOWER", "UPPER", "PROPER", "TRIM", "CLEAN", "SUBSTITUTE", "REPLACE", "REPLACEB", "REPT", "FIND", "FINDB",
    "SEARCH", "SEARCHB", "EXACT", "CHAR", "CODE", "UNICHAR", "UNICODE", "VALUE", "NUMBERVALUE", "FIXED",
    "DOLLAR", "USDOLLAR", "BAHTTEXT", "T", "TEXTBEFORE", "TEXTAFTER", "TEXTSPLIT", "VALUETOTEXT",
    "ARRAYTOTEXT", "REGEXTEST", "REGEXEXTRACT", "REGEXREPLACE", "ASC", "DBCS", "JIS", "PHONETIC",
};

// The list carries names alone. That "NOW" must be evaluated in every recalculation is recorded in
// FunctionSpec::is_volatile, which is filled from the catalog row.
constexpr std::string_view kDateFunctions[] = {
    "DATE", "TIME", "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "NOW", "TODAY", "WEEKDAY", "WEEKNUM",
    "ISOWEEKNUM", "EDATE", "EOMONTH", "DATEDIF", "DATEVALUE", "TIMEVALUE", "DAYS", "DAYS360", "NETWORKDAYS",
    "NETWORKDAYS.INTL", "WORKDAY", "WORKDAY.INTL", "YEARFRAC",
};

// Shares the Lookup category with kDynamicFunctions, so the category alone does not tell these two
// families apart.
constexpr std::string_view kLookupFunctions[] = {
    "VLOOKUP", "HLOOKUP", "LOOKUP", "MATCH", "XLOOKUP", "XMATCH", "INDEX", "ROWS", "COLUMNS", "TRANSPOSE",
    "ADDRESS",
};

constexpr std::string_view kDynamicFunctions[] = {
    "FILTER", "SORT", "SORTBY", "UNIQUE", "SEQUENCE", "RANDARRAY", "VSTACK", "HSTACK", "TOROW", "TOCOL",
    "WRAPROWS", "WRAPCOLS", "TAKE", "DROP", "CHOOSEROWS", "CHOOSECOLS", "EXPAND", "GROUPBY", "PIVOTBY",
};

// The entries are not in alphabetical order, so a binary search over this list would miss names.
constexpr std::string_view kFinancialFunctions[] = {
    "PMT", "IPMT", "PPMT", "PV", "FV", "NPER", "RATE", "CUMIPMT", "CUMPRINC", "NPV", "XNPV", "IRR", "XIRR",
    "MIRR", "FVSCHEDULE", "EFFECT", "NOMINAL", "ISPMT", "PDURATION", "RRI", "DOLLARDE", "DOLLARFR", "SLN",
    "SYD", "DB", "DDB", "VDB", "AMORLINC", "AMORDEGRC", "ACCRINT", "ACCRINTM", "COUPDAYBS", "COUPDAYS",
    "COUPDAYSNC", "COUPNCD", "COUPPCD", "COUPNUM", "DISC", "PRICEDISC", "YIELDDISC", "INTRATE", "RECEIVED",
    "TBILLPRICE", "TBILLYIELD", "TBILLEQ", "PRICEMAT", "YIELDMAT", "PRICE", "YIELD", "DURATION", "MDURATION",
    "ODDFPRICE", "ODDFYIELD", "ODDLPRICE", "ODDLYIELD", "EUROCONVERT",
};

// Logical functions such as "IF" and the cube functions stand here too, and all take the one
// category of their row in kFamilies, Information.
constexpr std::string_view kInfoFunctions[] = {
    "ISBLANK", "ISERR", "ISERROR", "ISNA", "ISNUMBER", "ISTEXT", "ISNONTEXT", "ISLOGICAL", "ISEVEN", "ISODD",
    "TYPE", "ERROR.TYPE", "NA", "N", "INFO", "AND", "OR", "XOR", "NOT", "TRUE", "FALSE", "IF", "IFS",
    "IFERROR", "IFNA", "SWITCH", "CHOOSE", "HYPERLINK", "RTD", "ENCODEURL", "WEBSERVICE", "FILTERXML",
    "CUBEKPIMEMBER", "CUBEMEMBER", "CUBEMEMBERPROPERTY", "CUBERANKEDMEMBER", "CUBESET", "CUBESETCOUNT",
    "CUBEVALUE",
};

// "IMLOG", "IMLOG10" and "IMLOG2" are three separate names; trailing digits are part of a name and
// are not read as an argument.
constexpr std::string_view kEngineeringFunctions[] = {
    "BIN2DEC", "BIN2HEX", "BIN2OCT", "DEC2BIN", "DEC2HEX", "DEC2OCT", "HEX2BIN", "HEX2DEC", "HEX2OCT",
    "OCT2BIN", "OCT2DEC", "OCT2HEX", "BITAND", "BITOR", "BITXOR", "BITLSHIFT", "BITRSHIFT", "CONVERT",
    "DELTA", "GESTEP", "ERF", "ERF.PRECISE", "ERFC", "ERFC.PRECISE", "COMPLEX", "IMABS", "IMAGINARY",
    "IMREAL", "IMARGUMENT", "IMCONJUGATE", "IMCOS", "IMCOSH", "IMCOT", "IMCSC", "IMCSCH", "IMDIV", "IMEXP",
    "IMLN", "IMLOG10", "IMLOG2", "IMLOG", "IMTANH", "IMCOTH", "IMPOWER", "IMPRODUCT", "IMSEC", "IMSECH",
    "IMSIN", "IMSINH", "IMSQRT", "IMSUB", "IMSUM", "IMTAN", "BESSELJ", "BESSELY", "BESSELI", "BESSELK",
};

// A leading D does not mark this family: "DB", "DISC" and "DURATION" are in kFinancialFunctions.
constexpr std::string_view kDatabaseFunctions[] = {
    "DSUM", "DAVERAGE", "DCOUNT", "DCOUNTA", "DGET", "DMAX", "DMIN", "DPRODUCT", "DSTDEV", "DSTDEVP", "DVAR",
    "DVARP",
};

// Underscores inside a name survive normalisation, since prefixes are removed only at the front:
// "to_date" becomes "TO_DATE" and is looked up in that form.
constexpr std::string_view kWebStyleFunctions[] = {
    "SORTN", "FLATTEN", "ARRAY_CONSTRAIN", "SPLIT", "JOIN", "AVERAGE.WEIGHTED", "COUNTUNIQUE", "ISBETWEEN",
    "REGEXMATCH", "EPOCHTODATE", "TO_DATE", "TO_DOLLARS", "TO_PERCENT", "TO_PURE_NUMBER", "MARGINOFERROR",
    "ISEMAIL", "ISURL", "QUERY", "ADD", "MINUS", "MULTIPLY", "DIVIDE", "POW", "UMINUS", "UPLUS",
    "UNARY_PERCENT", "EQ", "NE", "GT", "GTE", "LT", "LTE",
};

// Joins each list to its key and category. The key, not the category, identifies a family, because
// Statistical and Lookup each appear twice. Rows refer to the arrays above, so a new list has to
// be declared before this table and given a row here, or function_families will not show it. Row
// order is the order callers see when they walk the families.
constexpr FunctionFamily kFamilies[] = {
    {"math_functions", FunctionCategory::MathTrig, kMathFunctions},
    {"stat_functions", FunctionCategory::Statistical, kStatFunctions},
    {"ets_functions", FunctionCategory::Statistical, kEtsFunctions},
    {"text_functions", FunctionCategory::Text, kTextFunctions},
    {"date_functions", FunctionCategory::DateTime, kDateFunctions},
    {"lookup_functions", FunctionCategory::Lookup, kLookupFunctions},
    {"dynamic_functions", FunctionCategory::Lookup, kDynamicFunctions},
    {"financial_functions", FunctionCategory::Financial, kFinancialFunctions},
    {"info_functions", FunctionCategory::Information, kInfoFunctions},
    {"engineering_functions", FunctionCategory::Engineering, kEngineeringFunctions},
    {"database_functions", FunctionCategory::Database, kDatabaseFunctions},
    {"web_style_functions", FunctionCategory::Web, kWebStyleFunctions},
};

}  // namespace

// The view covers a constant with static storage, so it stays valid for the whole run and the
// caller owns nothing.
std::span<const FunctionFamily> function_families() { return kFamilies; }

// Searches the rows in order for an exact, case-sensitive key. "ets_functions" fails on the first
// two rows and returns the address of the third; "ETS_FUNCTIONS" or a function name such as "SUM"
// matches none.
const FunctionFamily* function_family(std::string_view builder) {
  // The loop variable has to stay a reference: with a copy, the address returned below would point
  // at a local that is gone after the return.
  for (const FunctionFamily& family : kFamilies) {
    if (family.builder == builder) return &family;
  }
  // An unknown or empty key ends here, so callers must test the pointer before using it.
  return nullptr;
}

}  // namespace tabloom::functions
