// The dynamic-array family's implementations by function name.
#include "functions/internal/dynamic_fns.h"
#include "functions/named_impl.h"

namespace tabloom::functions {

// The table sits in the family's namespace, beside its implementations.
namespace dynamic {
namespace {

constexpr NamedImpl kDynamicImpls[] = {
    {"FILTER", filter_fn},
    {"SORT", sort_fn},
    {"SORTBY", sortby_fn},
    {"UNIQUE", unique_fn},
    {"SEQUENCE", sequence_fn},
    {"RANDARRAY", randarray_fn},
    {"VSTACK", vstack_fn},
    {"HSTACK", hstack_fn},
    {"TOROW", torow_fn},
    {"TOCOL", tocol_fn},
    {"WRAPROWS", wraprows_fn},
    {"WRAPCOLS", wrapcols_fn},
    {"TAKE", take_fn},
    {"DROP", drop_fn},
    {"CHOOSEROWS", chooserows_fn},
    {"CHOOSECOLS", choosecols_fn},
    {"EXPAND", expand_fn},
    {"GROUPBY", groupby_fn},
    {"PIVOTBY", pivotby_fn},
};

}  // namespace
}  // namespace dynamic

std::span<const NamedImpl> dynamic_impls() { return dynamic::kDynamicImpls; }

}  // namespace tabloom::functions
