// Descriptor tables of the model's JSON records: one row per field (key,
// member, codec, when it is left out on writing) and one generic reader and
// writer driven by the rows, so that reading and writing agree by
// construction. Included only by .cpp files (it pulls in the JSON module).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "model/b64.h"
#include "model/feature_json.h"
#include "model/record_json.h"
#include "model/shared.h"

namespace tabloom::model::record_codec {

using core::Result;
using core::Status;
using core::json::Peek;
using core::json::Source;
using core::json::Writer;
using record_json::FieldKind;

// The schemas' short names for a field that may be missing: it then keeps
// its default (D), or is absent (O). Shared so that files of one unity batch
// can all take them with `using rc::D;`.
inline constexpr FieldKind D = FieldKind::Default;
inline constexpr FieldKind O = FieldKind::Optional;
inline constexpr FieldKind Ext = FieldKind::Extension;

// A field with its record erased; rows are only made by `field` below, which
// binds the thunks to the record type of the schema they go into.
struct RowBase {
  std::string_view key;
  FieldKind kind = FieldKind::Required;
  Status (*read)(Source&, void* record) = nullptr;
  void (*write)(Writer&, const void* record) = nullptr;
  bool (*omit)(const void* record) = nullptr;  // nullptr: always written
};

// Reads a record given as an object (keys in any order, unknown keys skipped,
// duplicates refused, a missing required key an error) or as an array of its
// field values in row order, with the texts of record_json::read_record.
Status read_rows(Source& src, std::string_view what, std::span<const RowBase> rows, void* record);
// Writes the record as an object, its keys in row order, leaving out the
// fields whose `omit` says so.
void write_rows(Writer& w, std::span<const RowBase> rows, const void* record);

template <class R>
struct Row {
  RowBase base;
};

// ---- when a field is left out on writing ----

struct Never {};
// Left out when absent (an optional) or empty (a list or text).
struct IfAbsent {
  template <class T>
  static bool omit(const std::optional<T>& v) {
    return !v.has_value();
  }
};
struct IfEmpty {
  template <class T>
  static bool omit(const T& v) {
    return v.empty();
  }
};

// Left out when false.
struct IfFalse {
  static bool omit(bool v) { return !v; }
};

// Left out when the value's own test (a const member function) says so.
template <auto Test>
struct IfTrue {
  template <class T>
  static bool omit(const T& v) {
    return (v.*Test)();
  }
};

// ---- codecs: how one value is read into its place and written ----

struct Str {
  static Status read(Source& s, std::string& v) {
    YXO_ASSIGN_OR_RETURN(v, s.read_string());
    return core::ok_status();
  }
  static void write(Writer& w, const std::string& v) { w.string(v); }
};

struct Bool {
  static Status read(Source& s, bool& v) {
    YXO_ASSIGN_OR_RETURN(v, s.read_bool());
    return core::ok_status();
  }
  static void write(Writer& w, bool v) { w.boolean(v); }
};

namespace detail {
inline Result<std::uint32_t> read_u32(Source& s) { return s.read_u32(); }
inline Result<std::int32_t> read_i32(Source& s) { return s.read_i32(); }
inline Result<std::uint64_t> read_u64(Source& s) { return s.read_u64(); }
inline Result<std::uint64_t> read_usize(Source& s) { return s.read_u64("usize"); }
inline Result<double> read_f64(Source& s) { return s.read_f64(); }
}  // namespace detail

// A number of type T read by `Read` (with its range errors) and written in
// the writer's form for `Written`.
template <class T, auto Read, class Written = T>
struct Number {
  static Status read(Source& s, T& v) {
    YXO_ASSIGN_OR_RETURN(v, Read(s));
    return core::ok_status();
  }
  static void write(Writer& w, T v) { w.number(Written{v}); }
};

using U8 = Number<std::uint8_t, &record_json::read_u8, std::uint32_t>;
using U16 = Number<std::uint16_t, &record_json::read_u16, std::uint32_t>;
using I16 = Number<std::int16_t, &record_json::read_i16, std::int64_t>;
using U32 = Number<std::uint32_t, &detail::read_u32>;
using I32 = Number<std::int32_t, &detail::read_i32>;
using U64 = Number<std::uint64_t, &detail::read_u64>;
// A count or index: a u64 whose range errors name "usize".
using Usize = Number<std::uint64_t, &detail::read_usize>;
using F64 = Number<double, &detail::read_f64>;

// A record type of its own: T::read_json and T::write_json.
struct Json {
  template <class T>
  static Result<T> take(Source& s) {
    return T::read_json(s);
  }
  template <class T>
  static Status read(Source& s, T& v) {
    YXO_ASSIGN_OR_RETURN(v, T::read_json(s));
    return core::ok_status();
  }
  template <class T>
  static void write(Writer& w, const T& v) {
    v.write_json(w);
  }
};

// Bytes as base64 text.
struct Base64 {
  static Status read(Source& s, Bytes& v) {
    YXO_ASSIGN_OR_RETURN(v, deserialize_base64(s));
    return core::ok_status();
  }
  static void write(Writer& w, const Bytes& v) { serialize_base64(v, w); }
};

// Shared bytes as base64 text; null is written as no bytes.
struct SharedBase64 {
  static Status read(Source& s, SharedBytes& v) {
    YXO_ASSIGN_OR_RETURN(Bytes bytes, deserialize_base64(s));
    v = make_shared_bytes(std::move(bytes));
    return core::ok_status();
  }
  static void write(Writer& w, const SharedBytes& v) {
    serialize_base64(v ? std::span<const std::uint8_t>(*v) : std::span<const std::uint8_t>(), w);
  }
};

// A whole value read by C: built by C::take where C has one (for types
// without a default value), else default-made and read into.
template <class C, class T>
Result<T> take(Source& s) {
  if constexpr (requires { C::template take<T>(s); }) {
    return C::template take<T>(s);
  } else {
    T value{};
    YXO_TRY(C::read(s, value));
    return value;
  }
}

// An enumeration written as the name of its variant; a value beyond the
// table is written as the empty name (or the first name with FirstIfUnknown).
template <const auto& Names, bool FirstIfUnknown = false>
struct Enum {
  template <class E>
  static Status read(Source& s, E& v) {
    YXO_ASSIGN_OR_RETURN(std::size_t index, record_json::read_unit_variant(s, Names));
    v = static_cast<E>(index);
    return core::ok_status();
  }
  template <class E>
  static void write(Writer& w, E v) {
    const auto i = static_cast<std::size_t>(v);
    if (i < std::size(Names)) {
      w.string(Names[i]);
    } else {
      w.string(FirstIfUnknown ? std::string_view(Names[0]) : std::string_view());
    }
  }
};

// Null for absent, else the value by C.
template <class C>
struct Opt {
  template <class T>
  static Status read(Source& s, std::optional<T>& v) {
    YXO_ASSIGN_OR_RETURN(Peek kind, s.peek());
    if (kind == Peek::Null) {
      v.reset();
      return s.read_null();
    }
    YXO_ASSIGN_OR_RETURN(T inner, (take<C, T>(s)));
    v = std::move(inner);
    return core::ok_status();
  }
  template <class T>
  static void write(Writer& w, const std::optional<T>& v) {
    if (v) {
      C::write(w, *v);
    } else {
      w.null();
    }
  }
};

// A JSON array (another kind refused as "a sequence") of values by C.
template <class C>
struct List {
  template <class T>
  static Status read(Source& s, std::vector<T>& v) {
    v.clear();
    YXO_TRY(s.begin_array());
    for (;;) {
      YXO_ASSIGN_OR_RETURN(bool more, s.next_element());
      if (!more) break;
      YXO_ASSIGN_OR_RETURN(T element, (take<C, T>(s)));
      v.push_back(std::move(element));
    }
    return s.end_array();
  }
  template <class T>
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const T& element : v) C::write(w, element);
    w.end_array();
  }
};

// A JSON object (another kind refused as "a map") from text keys to values
// by C, written in the map's order; a repeated key keeps the value given last.
template <class C>
struct Map {
  template <class M>
  static Status read(Source& s, M& v) {
    YXO_ASSIGN_OR_RETURN(Peek kind, s.peek());
    if (kind != Peek::Object) return s.invalid_type("a map");
    v.clear();
    YXO_TRY(s.begin_object());
    for (;;) {
      YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, s.next_key());
      if (!key) break;
      YXO_ASSIGN_OR_RETURN(typename M::mapped_type value, (take<C, typename M::mapped_type>(s)));
      v.insert_or_assign(std::move(*key), std::move(value));
    }
    return s.end_object();
  }
  template <class M>
  static void write(Writer& w, const M& v) {
    w.begin_object();
    for (const auto& [key, value] : v) {
      w.key(key);
      C::write(w, value);
    }
    w.end_object();
  }
};

// Two parts of one value (`First` and `Second`, pointers to its members) as
// a JSON array of exactly two values: another kind is the type error
// expecting "a tuple of size 2", a shorter array "invalid length {n}", a
// longer one "trailing characters".
template <auto First, class C1, auto Second, class C2>
struct Tuple2 {
  template <class T>
  static Status read(Source& s, T& v) {
    return feature_json::read_tuple2(s, [&](std::size_t i, Source& in) {
      return i == 0 ? C1::read(in, v.*First) : C2::read(in, v.*Second);
    });
  }
  template <class T>
  static void write(Writer& w, const T& v) {
    w.begin_array();
    C1::write(w, v.*First);
    C2::write(w, v.*Second);
    w.end_array();
  }
};

// A std::pair as a two-element tuple.
template <class C1, class C2>
struct Pair {
  template <class A, class B>
  static Status read(Source& s, std::pair<A, B>& v) {
    return Tuple2<&std::pair<A, B>::first, C1, &std::pair<A, B>::second, C2>::read(s, v);
  }
  template <class A, class B>
  static void write(Writer& w, const std::pair<A, B>& v) {
    Tuple2<&std::pair<A, B>::first, C1, &std::pair<A, B>::second, C2>::write(w, v);
  }
};

// A std::pair as a JSON array of length exactly 2, with the texts of
// record_json::read_fixed_array ("an array of length 2").
template <class C1, class C2>
struct Array2 {
  template <class A, class B>
  static Status read(Source& s, std::pair<A, B>& v) {
    return record_json::read_fixed_array(s, 2, [&](std::size_t i, Source& in) {
      return i == 0 ? C1::read(in, v.first) : C2::read(in, v.second);
    });
  }
  template <class A, class B>
  static void write(Writer& w, const std::pair<A, B>& v) {
    Pair<C1, C2>::write(w, v);
  }
};

// A std::array as a JSON array of exactly its length, each element by C.
template <class C>
struct FixedArray {
  template <class T, std::size_t N>
  static Status read(Source& s, std::array<T, N>& v) {
    return record_json::read_fixed_array(s, N, [&](std::size_t i, Source& in) { return C::read(in, v[i]); });
  }
  template <class T, std::size_t N>
  static void write(Writer& w, const std::array<T, N>& v) {
    w.begin_array();
    for (const T& element : v) C::write(w, element);
    w.end_array();
  }
};

// ---- rows and schemas ----

namespace detail {

template <class M>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using record = R;
  using type = T;
};

template <auto Member, class C>
Status read_member(Source& s, void* record) {
  using R = typename MemberOf<decltype(Member)>::record;
  return C::read(s, static_cast<R*>(record)->*Member);
}

template <auto Member, class C>
void write_member(Writer& w, const void* record) {
  using R = typename MemberOf<decltype(Member)>::record;
  C::write(w, static_cast<const R*>(record)->*Member);
}

template <class R, class C>
Status read_whole(Source& s, void* record) {
  return C::read(s, *static_cast<R*>(record));
}

template <class R, class C>
void write_whole(Writer& w, const void* record) {
  C::write(w, *static_cast<const R*>(record));
}

template <auto Member, class O>
bool omit_member(const void* record) {
  using R = typename MemberOf<decltype(Member)>::record;
  return O::omit(static_cast<const R*>(record)->*Member);
}

}  // namespace detail

// The row of the member `Member` (a pointer to a data member), read and
// written by codec C and left out on writing as O says.
template <auto Member, class C, class O = Never>
constexpr Row<typename detail::MemberOf<decltype(Member)>::record> field(
    std::string_view key, FieldKind kind = FieldKind::Required) {
  RowBase row{key, kind, &detail::read_member<Member, C>, &detail::write_member<Member, C>, nullptr};
  if constexpr (!std::is_same_v<O, Never>) row.omit = &detail::omit_member<Member, O>;
  return {row};
}

// The row of a field reached through the record itself (an accessor pair):
// C::read(Source&, R&) and C::write(Writer&, const R&), always written.
template <class R, class C>
constexpr Row<R> entry(std::string_view key, FieldKind kind = FieldKind::Required) {
  return {RowBase{key, kind, &detail::read_whole<R, C>, &detail::write_whole<R, C>, nullptr}};
}

// The fields of record kind R in key order; `what` names the record in the
// reader's errors ("struct Hyperlink").
template <class R, std::size_t N>
struct Schema {
  using record = R;
  // As an alternative of `Variants`.
  static constexpr std::string_view shape = "struct variant";
  std::string_view what;
  std::array<RowBase, N> rows;

  Status read(Source& src, R& record) const { return read_rows(src, what, rows, &record); }
  Result<R> read(Source& src) const {
    R record;
    YXO_TRY(read_rows(src, what, rows, &record));
    return record;
  }
  void write(Writer& w, const R& record) const { write_rows(w, rows, &record); }
};

template <class R, class... Rows>
constexpr Schema<R, sizeof...(Rows)> schema(std::string_view what, const Rows&... rows) {
  static_assert((std::is_same_v<Rows, Row<R>> && ...), "every row belongs to the schema's record");
  return {what, {rows.base...}};
}

// ---- enumerations whose variants carry data ----

// An alternative of `Variants` written as the one value of its record's
// member `Member`, by codec C (a newtype variant).
template <auto Member, class C>
struct Newtype {
  using record = typename detail::MemberOf<decltype(Member)>::record;
  static constexpr std::string_view shape = "newtype variant";
  Status read(Source& s, record& r) const { return C::read(s, r.*Member); }
  void write(Writer& w, const record& r) const { C::write(w, r.*Member); }
};
template <auto Member, class C>
inline constexpr Newtype<Member, C> newtype{};

// A std::variant written externally tagged: {"Name": content}, Names[i] the
// name of alternative i and `Alts` the alternatives' descriptions in the same
// order: a schema (a struct variant, its `what` naming it in the reader's
// errors: "struct variant CfRule::Blanks") or a `newtype`. A bare name is
// refused as a unit variant given for the alternative's shape. Every
// alternative is a distinct type.
template <const auto& Names, const auto&... Alts>
struct Variants {
  template <class V>
  static Status read(Source& s, V& v) {
    static_assert(sizeof...(Alts) == std::variant_size_v<V> && std::size(Names) == std::variant_size_v<V>);
    YXO_ASSIGN_OR_RETURN(record_json::VariantHead head, record_json::open_variant(s, Names));
    Status status = core::ok_status();
    std::size_t i = 0;
    (void)((i++ == head.index && (status = read_alternative(Alts, head.bare, s, v), true)) || ...);
    YXO_TRY(status);
    return record_json::close_variant(s);
  }
  template <class V>
  static void write(Writer& w, const V& v) {
    w.begin_object();
    w.key(Names[v.index()]);
    (void)((write_alternative(Alts, w, v)) || ...);
    w.end_object();
  }

 private:
  template <class A, class V>
  static Status read_alternative(const A& alt, bool bare, Source& s, V& v) {
    if (bare) return record_json::unit_variant_given(s, A::shape);
    typename A::record r{};
    YXO_TRY(alt.read(s, r));
    v = std::move(r);
    return core::ok_status();
  }
  template <class A, class V>
  static bool write_alternative(const A& alt, Writer& w, const V& v) {
    const auto* r = std::get_if<typename A::record>(&v);
    if (r != nullptr) alt.write(w, *r);
    return r != nullptr;
  }
};

// An alternative without content: the bare name, or the name with null.
struct Unit {};
inline constexpr Unit unit{};

// An alternative whose content is a tuple of two members of the record, with
// the texts of record_json::read_tuple (`what`: "tuple variant Color::Theme").
template <auto First, class C1, auto Second, class C2>
struct Tuple2Of {
  using record = typename detail::MemberOf<decltype(First)>::record;
  static constexpr std::string_view shape = "tuple variant";
  std::string_view what;
  Status read(Source& s, record& r) const {
    return record_json::read_tuple(s, what, 2, [&](std::size_t i, Source& in) {
      return i == 0 ? C1::read(in, r.*First) : C2::read(in, r.*Second);
    });
  }
  void write(Writer& w, const record& r) const {
    w.begin_array();
    C1::write(w, r.*First);
    C2::write(w, r.*Second);
    w.end_array();
  }
};
template <auto First, class C1, auto Second, class C2>
constexpr Tuple2Of<First, C1, Second, C2> tuple2(std::string_view what) {
  return {what};
}

// A record whose member `Kind` (an enumeration numbered like Names) tells
// which variant it is, written externally tagged as `Variants` is: `Alts`
// describe each variant's content in order, `unit`, a `newtype` member, a
// `tuple2` of members, or a schema of the record's own fields (a struct
// variant). Reading fills the record the reader is given, so members that
// the variant does not carry keep their defaults.
template <const auto& Names, auto Kind, const auto&... Alts>
struct Tagged {
  template <class R>
  static Status read(Source& s, R& r) {
    static_assert(sizeof...(Alts) == std::size(Names));
    YXO_ASSIGN_OR_RETURN(record_json::VariantHead head, record_json::open_variant(s, Names));
    r.*Kind = static_cast<std::remove_cvref_t<decltype(r.*Kind)>>(head.index);
    Status status = core::ok_status();
    std::size_t i = 0;
    (void)((i++ == head.index && (status = read_content(Alts, head.bare, s, r), true)) || ...);
    YXO_TRY(status);
    if (head.bare) return core::ok_status();  // a unit variant given by its name alone
    return record_json::close_variant(s);
  }
  template <class R>
  static void write(Writer& w, const R& r) {
    const auto index = static_cast<std::size_t>(r.*Kind);
    std::size_t i = 0;
    (void)((i++ == index && (write_content(Alts, Names[index], w, r), true)) || ...);
  }

 private:
  template <class R>
  static Status read_content(const Unit&, bool bare, Source& s, R&) {
    if (bare) return core::ok_status();
    YXO_ASSIGN_OR_RETURN(Peek content, s.peek());
    if (content != Peek::Null) return s.invalid_type("unit");
    return s.read_null();
  }
  template <class A, class R>
  static Status read_content(const A& alt, bool bare, Source& s, R& r) {
    if (bare) return record_json::unit_variant_given(s, A::shape);
    return alt.read(s, r);
  }
  template <class R>
  static void write_content(const Unit&, std::string_view name, Writer& w, const R&) {
    w.string(name);
  }
  template <class A, class R>
  static void write_content(const A& alt, std::string_view name, Writer& w, const R& r) {
    w.begin_object();
    w.key(name);
    alt.write(w, r);
    w.end_object();
  }
};

}  // namespace tabloom::model::record_codec
