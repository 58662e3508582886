// The JSON DOM value: construction, iterative copy/destruction/equality,
// object and array helpers, and the whole-document parse.
#include <algorithm>
#include <cassert>
#include <utility>

#include "core/json.h"

namespace tabloom::core::json {

// Holds a JSON value as a kind tag plus payload fields, and works on whole trees with explicit
// work lists, so that deep nesting costs heap memory and not call stack. The tag and the two
// container pointers must agree: array() and object() set both together, and code that has checked
// the kind follows the pointer without a further test. set, set_ordered and push_back turn a Null
// into the container they need. Numbers keep their integer or double form until as_f64 converts
// them, which rounds integers that a double cannot hold exactly, such as 2^53 + 1.
double Number::as_f64() const {
  switch (kind) {
    case Kind::U64: return static_cast<double>(u);
    case Kind::I64: return static_cast<double>(i);
    case Kind::F64: return f;
  }
  return f;
}

bool Number::operator==(const Number& o) const {
  // A double never equals an integer, so 5 and 5.0 differ, and NaN is unequal even to itself.
  if (kind == Kind::F64 || o.kind == Kind::F64) return kind == o.kind && f == o.f;
  // Integers compare by value whatever their tag (from_i64(5) equals from_u64(5)).
  bool neg = kind == Kind::I64 && i < 0;
  bool oneg = o.kind == Kind::I64 && o.i < 0;
  // Without this test -1 as I64 would be cast to 18446744073709551615 and match that U64 value.
  if (neg != oneg) return false;
  if (neg) return i == o.i;
  std::uint64_t a = kind == Kind::U64 ? u : static_cast<std::uint64_t>(i);
  std::uint64_t b = o.kind == Kind::U64 ? o.u : static_cast<std::uint64_t>(o.i);
  return a == b;
}

namespace {

// Tags by sign, so 5 is U64 and -5 is I64 whichever signed type it came from.
Number integer_number(std::int64_t v) {
  return v >= 0 ? Number::from_u64(static_cast<std::uint64_t>(v)) : Number::from_i64(v);
}

bool has_children(const JsonValue& v) {
  return (v.is_array() && !v.items().empty()) || (v.is_object() && !v.members().empty());
}

}  // namespace

JsonValue::JsonValue(bool b) : kind_(Kind::Bool), bool_(b) {}
JsonValue::JsonValue(Number n) : kind_(Kind::Number), number_(n) {}
JsonValue::JsonValue(int v) : kind_(Kind::Number), number_(integer_number(v)) {}
JsonValue::JsonValue(unsigned v) : kind_(Kind::Number), number_(Number::from_u64(v)) {}
JsonValue::JsonValue(std::int64_t v) : kind_(Kind::Number), number_(integer_number(v)) {}
JsonValue::JsonValue(std::uint64_t v) : kind_(Kind::Number), number_(Number::from_u64(v)) {}
JsonValue::JsonValue(double v) : kind_(Kind::Number), number_(Number::from_f64(v)) {}
JsonValue::JsonValue(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
JsonValue::JsonValue(std::string_view s) : kind_(Kind::String), string_(s) {}
// Needed for literals: without it "abc" would pick the bool overload, since pointer to bool is a
// standard conversion and outranks the one to a string class. The pointer must not be null.
JsonValue::JsonValue(const char* s) : kind_(Kind::String), string_(s) {}

JsonValue JsonValue::array() {
  JsonValue v;
  v.kind_ = Kind::Array;
  v.items_ = std::make_unique<std::vector<JsonValue>>();
  return v;
}

JsonValue JsonValue::object() {
  JsonValue v;
  v.kind_ = Kind::Object;
  v.members_ = std::make_unique<std::vector<Member>>();
  return v;
}

JsonValue::JsonValue(const JsonValue& other)
    : kind_(other.kind_), bool_(other.bool_), number_(other.number_), string_(other.string_) {
  // Scalars are complete after the initializer list; only containers need the work list.
  if (!other.items_ && !other.members_) return;
  // Copies level by level with an explicit work list: each container gets
  // shallow copies of its children (containers empty), whose contents are
  // filled when their turn comes. Child vectors are sized before any pointer
  // into them is taken, so the pointers stay valid.
  std::vector<std::pair<const JsonValue*, JsonValue*>> work;
  work.emplace_back(&other, this);
  while (!work.empty()) {
    auto [src, dst] = work.back();
    work.pop_back();
    if (src->items_) {
      dst->items_ = std::make_unique<std::vector<JsonValue>>();
      dst->items_->reserve(src->items_->size());
      for (const JsonValue& child : *src->items_) {
        JsonValue& c = dst->items_->emplace_back();
        // The tag may say Array or Object while the vector is still missing; the second loop
        // queues just these children, and their turn creates it.
        c.kind_ = child.kind_;
        c.bool_ = child.bool_;
        c.number_ = child.number_;
        c.string_ = child.string_;
      }
      for (std::size_t k = 0; k < src->items_->size(); ++k) {
        const JsonValue& child = (*src->items_)[k];
        if (child.items_ || child.members_) work.emplace_back(&child, &(*dst->items_)[k]);
      }
    }
    if (src->members_) {
      dst->members_ = std::make_unique<std::vector<Member>>();
      dst->members_->reserve(src->members_->size());
      for (const Member& m : *src->members_) {
        Member& c = dst->members_->emplace_back();
        c.first = m.first;
        c.second.kind_ = m.second.kind_;
        c.second.bool_ = m.second.bool_;
        c.second.number_ = m.second.number_;
        c.second.string_ = m.second.string_;
      }
      for (std::size_t k = 0; k < src->members_->size(); ++k) {
        const JsonValue& child = (*src->members_)[k].second;
        if (child.items_ || child.members_) work.emplace_back(&child, &(*dst->members_)[k].second);
      }
    }
  }
}

JsonValue::JsonValue(JsonValue&& other) noexcept
    : kind_(other.kind_),
      bool_(other.bool_),
      number_(other.number_),
      string_(std::move(other.string_)),
      items_(std::move(other.items_)),
      members_(std::move(other.members_)) {
  // The moved-from value becomes Null, because its container pointers are now empty and an Array
  // or Object tag would promise a vector that is gone.
  other.kind_ = Kind::Null;
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (this != &other) {
    // Copies first, so assigning a value from inside this tree works and a throwing copy leaves
    // the old contents intact.
    JsonValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  if (this == &other) return *this;
  // Take `other` first: it may live inside this value's own tree. The old
  // contents end up in `taken` and are destroyed (iteratively) with it.
  JsonValue taken(std::move(other));
  std::swap(kind_, taken.kind_);
  std::swap(bool_, taken.bool_);
  std::swap(number_, taken.number_);
  string_.swap(taken.string_);
  items_.swap(taken.items_);
  members_.swap(taken.members_);
  return *this;
}

JsonValue::~JsonValue() {
  // Also ends the recursion: a value emptied by detach() or by a move returns here at once.
  if (!items_ && !members_) return;
  // Moves every grandchild container out to a work list before a container's
  // vector is freed, so each destructor call only ever frees leaves.
  std::vector<JsonValue> pending;
  auto detach = [&pending](JsonValue& v) {
    if (v.items_) {
      for (JsonValue& child : *v.items_)
        if (has_children(child)) pending.push_back(std::move(child));
      // Children with contents of their own have been moved out by now; what is freed here are
      // scalars, empty containers and moved-from Nulls.
      v.items_.reset();
    }
    if (v.members_) {
      for (Member& m : *v.members_)
        if (has_children(m.second)) pending.push_back(std::move(m.second));
      v.members_.reset();
    }
  };
  detach(*this);
  while (!pending.empty()) {
    // Moved out before detach() runs, as detach() pushes to the same vector and a reference into
    // it could dangle.
    JsonValue v = std::move(pending.back());
    pending.pop_back();
    detach(v);
  }
}

namespace {

LookupObserver lookup_observer = nullptr;

}  // namespace

void set_lookup_observer(LookupObserver observer) { lookup_observer = observer; }

// Linear search; with duplicate keys the first one wins. Anything but an object gives nullptr, yet
// the observer is called for it too.
const JsonValue* JsonValue::find(std::string_view key) const {
  if (lookup_observer != nullptr) [[unlikely]] lookup_observer(*this, key);
  if (!members_) return nullptr;
  for (const Member& m : *members_)
    if (m.first == key) return &m.second;
  return nullptr;
}

JsonValue* JsonValue::find(std::string_view key) {
  return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->find(key));
}

// Turns Null into an object on first use; other non-object kinds break the precondition. An
// existing key keeps its place and gets the new value, a new one goes to the end. The pointer from
// find() is used before members_ can grow.
void JsonValue::set(std::string key, JsonValue value) {
  if (kind_ == Kind::Null) *this = object();
  assert(kind_ == Kind::Object);
  if (JsonValue* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  members_->emplace_back(std::move(key), std::move(value));
}

void JsonValue::set_ordered(std::string key, JsonValue value) {
  if (kind_ == Kind::Null) *this = object();
  assert(kind_ == Kind::Object);
  // The binary search relies on members already being in byte order by key. Inserting "b" into a,
  // c finds c and goes before it.
  auto it = std::lower_bound(members_->begin(), members_->end(), key,
                             [](const Member& m, const std::string& k) { return m.first < k; });
  if (it != members_->end() && it->first == key) {
    it->second = std::move(value);
  } else {
    members_->emplace(it, std::move(key), std::move(value));
  }
}

void JsonValue::order_keys_deep() {
  std::vector<JsonValue*> pending{this};
  while (!pending.empty()) {
    JsonValue* v = pending.back();
    pending.pop_back();
    if (v->kind_ == Kind::Array) {
      for (JsonValue& item : *v->items_) pending.push_back(&item);
    } else if (v->kind_ == Kind::Object) {
      std::vector<Member>& members = *v->members_;
      // Stable, so that among equal keys the last written is last; keep that one.
      std::stable_sort(members.begin(), members.end(),
                       [](const Member& a, const Member& b) { return a.first < b.first; });
      // For keys b=1, a=2, b=3 the sort gives a=2, b=1, b=3 and this pass leaves a=2, b=3.
      std::vector<Member> unique;
      unique.reserve(members.size());
      for (Member& m : members) {
        if (!unique.empty() && unique.back().first == m.first) {
          unique.back().second = std::move(m.second);
        } else {
          unique.push_back(std::move(m));
        }
      }
      members = std::move(unique);
      // Taken only after the assignment, which replaces the vector's storage; earlier pointers
      // would dangle.
      for (Member& m : members) pending.push_back(&m.second);
    }
  }
}

void JsonValue::push_back(JsonValue value) {
  if (kind_ == Kind::Null) *this = array();
  assert(kind_ == Kind::Array);
  items_->push_back(std::move(value));
}

bool JsonValue::operator==(const JsonValue& other) const {
  std::vector<std::pair<const JsonValue*, const JsonValue*>> work;
  work.emplace_back(this, &other);
  while (!work.empty()) {
    auto [a, b] = work.back();
    work.pop_back();
    if (a->kind_ != b->kind_) return false;
    switch (a->kind_) {
      case Kind::Null: break;
      case Kind::Bool:
        if (a->bool_ != b->bool_) return false;
        break;
      case Kind::Number:
        if (!(a->number_ == b->number_)) return false;
        break;
      case Kind::String:
        if (a->string_ != b->string_) return false;
        break;
      case Kind::Array:
        if (a->items_->size() != b->items_->size()) return false;
        for (std::size_t k = 0; k < a->items_->size(); ++k)
          work.emplace_back(&(*a->items_)[k], &(*b->items_)[k]);
        break;
      // Members are matched by position, so {"a":1,"b":2} and {"b":2,"a":1} differ;
      // order_keys_deep on both sides removes that difference.
      case Kind::Object:
        if (a->members_->size() != b->members_->size()) return false;
        for (std::size_t k = 0; k < a->members_->size(); ++k) {
          if ((*a->members_)[k].first != (*b->members_)[k].first) return false;
          work.emplace_back(&(*a->members_)[k].second, &(*b->members_)[k].second);
        }
        break;
    }
  }
  return true;
}

Result<JsonValue> parse(std::string_view text) {
  TextSource src(text);
  YXO_ASSIGN_OR_RETURN(JsonValue v, src.take_value());
  // A value that was read is still dropped when finish() reports an error.
  YXO_TRY(src.finish());
  return v;
}

}  // namespace tabloom::core::json
