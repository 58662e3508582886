// JSON form of CellRef, SavedRange and RangeRef: objects written with fixed
// member order; readers accept objects in any member order or two-element
// arrays, on text and tree sources alike.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/addr.h"
#include "core/json.h"

namespace tabloom::core {
namespace {

// Reads a two-member struct {first, second} from an object (members in any
// order, others skipped) or a two-element array. `read_member` reads one
// member value from the source.
template <class T, class ReadMember>
Result<std::pair<T, T>> read_pair(json::Source& src, std::string_view first_name,
                                  std::string_view second_name, std::string_view struct_name,
                                  std::string_view array_expectation, ReadMember read_member) {
  // The peeked kind only picks the branch. Each branch then opens the container itself, and any
  // other kind ends in the invalid_type error at the bottom.
  YXO_ASSIGN_OR_RETURN(json::Peek kind, src.peek());
  if (kind == json::Peek::Object) {
    YXO_TRY(src.begin_object());
    // Empty optionals mark members not yet seen, so a member whose value is 0 still counts as
    // present.
    std::optional<T> first;
    std::optional<T> second;
    for (;;) {
      YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
      if (!key) break;
      std::optional<T>* slot = nullptr;
      if (*key == first_name) {
        slot = &first;
      } else if (*key == second_name) {
        slot = &second;
      }
      // The value of an unknown member must be consumed before the next key can be asked for.
      if (slot == nullptr) {
        YXO_TRY(src.skip_value());
        continue;
      }
      // A repeated member is refused before its second value is read, so {"row": 1, "row": 2} is
      // an error and not a silent overwrite.
      if (slot->has_value()) return src.duplicate_field(*key);
      YXO_ASSIGN_OR_RETURN(*slot, read_member(src));
    }
    YXO_TRY(src.end_object());
    // When both members are absent, the error names the first one.
    if (!first) return src.missing_field(first_name);
    if (!second) return src.missing_field(second_name);
    return std::pair<T, T>{*first, *second};
  }
  if (kind == json::Peek::Array) {
    YXO_TRY(src.begin_array());
    T values[2];
    for (std::size_t n = 0; n < 2; ++n) {
      YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
      // Here n is the number of elements already read: [] reports length 0 and [5] reports length
      // 1. The array is closed first, so a failure there is returned instead.
      if (!more) {
        YXO_TRY(src.end_array());
        return src.invalid_length(n, array_expectation);
      }
      YXO_ASSIGN_OR_RETURN(values[n], read_member(src));
    }
    // Fails with "trailing characters" when a third element follows.
    YXO_TRY(src.end_array());
    return std::pair<T, T>{values[0], values[1]};
  }
  return src.invalid_type(struct_name);
}

}  // namespace

void CellRef::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("row");
  w.number(row);
  w.key("col");
  w.number(col);
  w.end_object();
}

Result<CellRef> CellRef::read_json_unchecked(json::Source& src) {
  YXO_ASSIGN_OR_RETURN(
      auto pair, read_pair<std::uint32_t>(src, "row", "col", "struct CellRef",
                                          "struct CellRef with 2 elements",
                                          [](json::Source& s) { return s.read_u32(); }));
  return CellRef{pair.first, pair.second};
}

Result<CellRef> CellRef::read_json(json::Source& src) {
  YXO_ASSIGN_OR_RETURN(CellRef cell, read_json_unchecked(src));
  // The row is tested before the column, so a cell beyond both limits is reported by its row
  // alone. Indexes are 0-based: 1048575 passes and 1048576 is refused.
  if (cell.row >= kMaxRows)
    return src.invalid_value("integer `" + std::to_string(cell.row) + "`", "a row index below 1048576");
  if (cell.col >= kMaxCols)
    return src.invalid_value("integer `" + std::to_string(cell.col) + "`", "a column index below 16384");
  return cell;
}

void RangeRef::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("start");
  start.write_json(w);
  w.key("end");
  end.write_json(w);
  w.end_object();
}

// Each corner goes through the pair reader again, so object and array forms may be mixed: [[0, 1],
// {"row": 2, "col": 3}] is accepted. Corners stay unchecked because RangeRef::read_json clamps
// them rather than refusing them.
Result<SavedRange> SavedRange::read_json(json::Source& src) {
  YXO_ASSIGN_OR_RETURN(
      auto pair, read_pair<CellRef>(src, "start", "end", "struct SavedRange",
                                    "struct SavedRange with 2 elements",
                                    [](json::Source& s) { return CellRef::read_json_unchecked(s); }));
  return SavedRange{pair.first, pair.second};
}

Result<RangeRef> RangeRef::read_json(json::Source& src) {
  YXO_ASSIGN_OR_RETURN(SavedRange saved, SavedRange::read_json(src));
  // Stored rows 2000000 and 5 become 1048575 and 5, which make then orders as 5 to 1048575. A
  // range lying wholly below the sheet shrinks to the last row instead of failing.
  CellRef a = saved.start.clamp_to_sheet();
  CellRef b = saved.end.clamp_to_sheet();
  return RangeRef::make(a.row, a.col, b.row, b.col);
}

}  // namespace tabloom::core
