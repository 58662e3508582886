// The lookup family's implementations by function name.
#include "functions/internal/lookup.h"
#include "functions/named_impl.h"

namespace tabloom::functions {

namespace {

// Pairs names with the functions declared in lookup.h; an implementation without a row here is not
// reached through lookup_impls.
constexpr NamedImpl kLookupImpls[] = {
    {"VLOOKUP", vlookup_impl},
    {"HLOOKUP", hlookup_impl},
    {"LOOKUP", lookup_impl},
    {"MATCH", match_impl},
    {"XLOOKUP", xlookup_impl},
    {"XMATCH", xmatch_impl},
    {"INDEX", index_impl},
    {"ROWS", rows_impl},
    {"COLUMNS", columns_impl},
    {"TRANSPOSE", transpose_impl},
    {"ADDRESS", address_impl},
};

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run and the caller
// frees nothing.
std::span<const NamedImpl> lookup_impls() { return kLookupImpls; }

}  // namespace tabloom::functions
