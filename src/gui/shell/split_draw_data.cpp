// Draw lists split where their vertex offsets change, for a renderer that
// ignores the offsets.
#include "gui/shell/internal/split_draw_data.h"

#include <imgui.h>

namespace tabloom::gui {

// Points the part at the list's own arrays without copying, so the list must outlive the part's
// use of them. A command's indices count from its vertex offset; moving the base by that offset
// lets them work with offset 0. With 70,000 vertices and offset 65,000 the part sees the last
// 5,000. The index array is shared whole, so each command's index offset still holds.
void borrow_buffers(ImDrawList& part, const ImDrawList& list, unsigned vertex_offset) {
  part.VtxBuffer.Data = list.VtxBuffer.Data + vertex_offset;
  part.VtxBuffer.Size = part.VtxBuffer.Capacity = list.VtxBuffer.Size - static_cast<int>(vertex_offset);
  part.IdxBuffer.Data = list.IdxBuffer.Data;
  part.IdxBuffer.Size = part.IdxBuffer.Capacity = list.IdxBuffer.Size;
}

// An ImVector frees its data when destroyed, so the borrowed pointers must be nulled before a part
// goes, or the original list's memory would be freed here.
void release_borrowed_buffers(ImDrawList& part) {
  part.VtxBuffer.Data = nullptr;
  part.VtxBuffer.Size = part.VtxBuffer.Capacity = 0;
  part.IdxBuffer.Data = nullptr;
  part.IdxBuffer.Size = part.IdxBuffer.Capacity = 0;
}

BorrowedLists::BorrowedLists() = default;

BorrowedLists::~BorrowedLists() {
  // Only the commands were the lists' own.
  for (const std::unique_ptr<ImDrawList>& part : lists_) release_borrowed_buffers(*part);
}

ImDrawList& BorrowedLists::add(std::unique_ptr<ImDrawList> part) {
  if (used_ < lists_.size()) {
    release_borrowed_buffers(*lists_[used_]);
    lists_[used_] = std::move(part);
  } else {
    lists_.push_back(std::move(part));
  }
  pointers_.push_back(lists_[used_].get());
  ++used_;
  return *pointers_.back();
}

// Reuses a list kept from before the last clear() where there is one; resize(0) empties its
// commands but keeps their storage.
ImDrawList& BorrowedLists::next(const ImDrawList& list, unsigned vertex_offset) {
  if (used_ == lists_.size()) lists_.push_back(std::make_unique<ImDrawList>(list._Data));
  ImDrawList& part = *lists_[used_];
  part._Data = list._Data;
  part.Flags = list.Flags;
  part.CmdBuffer.resize(0);
  borrow_buffers(part, list, vertex_offset);
  pointers_.push_back(&part);
  ++used_;
  return part;
}

// Keeps the list objects for next() to refill; get() hands back the original data until
// make_data() runs again.
void BorrowedLists::clear() {
  for (std::size_t i = 0; i < used_; ++i) release_borrowed_buffers(*lists_[i]);
  used_ = 0;
  pointers_.clear();
  made_ = false;
}

void BorrowedLists::make_data(const ImDrawData& like) {
  if (!data_) data_ = std::make_unique<ImDrawData>();
  *data_ = like;
  // Points into pointers_ itself, so call this after the last add() or next(): a later one may
  // move the array.
  data_->CmdLists = pointers_.data();
  data_->CmdListsCount = static_cast<int>(pointers_.size());
  made_ = true;
}

ImDrawData* BorrowedLists::get(ImDrawData* original) const { return made_ ? data_.get() : original; }

SplitDrawData::SplitDrawData(ImDrawData* data) : original_(data) {
  bool offsets = false;
  for (int l = 0; l < data->CmdListsCount && !offsets; ++l)
    for (const ImDrawCmd& c : data->CmdLists[l]->CmdBuffer) offsets = offsets || c.VtxOffset != 0;
  if (!offsets) return;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    ImDrawList* list = data->CmdLists[l];
    ImDrawList* part = nullptr;
    unsigned offset = 0;
    for (const ImDrawCmd& c : list->CmdBuffer) {
      // The null test opens a part for the first command even at offset 0. Offsets 0, 0, 65000, 0
      // give three parts, which keeps the drawing order.
      if (part == nullptr || c.VtxOffset != offset) {
        offset = c.VtxOffset;
        part = &parts_.add(std::make_unique<ImDrawList>(list->_Data));
        part->Flags = list->Flags;
        borrow_buffers(*part, *list, offset);
      }
      ImDrawCmd moved = c;
      moved.VtxOffset = 0;
      part->CmdBuffer.push_back(moved);
    }
  }
  parts_.make_data(*data);
}

ImDrawData* SplitDrawData::get() { return parts_.get(original_); }

int SplitDrawData::lists() const { return parts_.get(original_)->CmdListsCount; }

}  // namespace tabloom::gui
