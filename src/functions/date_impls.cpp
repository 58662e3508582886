// The date and time family's implementations by function name.
#include "functions/internal/date_common.h"
#include "functions/named_impl.h"

namespace tabloom::functions {

// The table sits in the family's namespace, beside its implementations.
namespace date {
namespace {

constexpr NamedImpl kDateImpls[] = {
    {"DATE", date_fn},
    {"TIME", time_fn},
    {"YEAR", year_fn},
    {"MONTH", month_fn},
    {"DAY", day_fn},
    {"HOUR", hour_fn},
    {"MINUTE", minute_fn},
    {"SECOND", second_fn},
    {"NOW", now_fn},
    {"TODAY", today_fn},
    {"WEEKDAY", weekday_fn},
    {"WEEKNUM", weeknum_fn},
    {"ISOWEEKNUM", isoweeknum_fn},
    {"EDATE", edate_fn},
    {"EOMONTH", eomonth_fn},
    {"DATEDIF", datedif_fn},
    {"DATEVALUE", datevalue_fn},
    {"TIMEVALUE", timevalue_fn},
    {"DAYS", days_fn},
    {"DAYS360", days360_fn},
    {"NETWORKDAYS", networkdays_fn},
    {"NETWORKDAYS.INTL", networkdays_intl_fn},
    {"WORKDAY", workday_fn},
    {"WORKDAY.INTL", workday_intl_fn},
    {"YEARFRAC", yearfrac_fn},
};

}  // namespace
}  // namespace date

std::span<const NamedImpl> date_impls() { return date::kDateImpls; }

}  // namespace tabloom::functions
