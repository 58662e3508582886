// The frame's draw data for a renderer that reads each list's vertices from
// the list's start (the OpenGL 2.1 back-end): with 16-bit indices a list of
// more than 65,536 vertices (a 4K screen of cell texts) starts new vertex
// offsets, which such a renderer would draw wrongly. Each run of commands
// at one offset is handed over as a list of its own, borrowing the original
// list's buffers. The toolkit's header stays in the shell's sources.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct ImDrawData;
struct ImDrawList;

namespace tabloom::gui {

// Gives `part` the vertices of `list` from `vertex_offset` on and all of its
// indices without copying them; release_borrowed_buffers hands them back
// untouched, and must be called before `part` is destroyed.
void borrow_buffers(ImDrawList& part, const ImDrawList& list, unsigned vertex_offset);
void release_borrowed_buffers(ImDrawList& part);

// Lists that borrow another draw data's buffers, handed back when this goes
// or is cleared, and the draw data made of them. Cleared and filled again
// each frame, it keeps its lists and their room for commands: a frame
// like the last one allocates nothing.
class BorrowedLists {
 public:
  BorrowedLists();
  ~BorrowedLists();
  BorrowedLists(const BorrowedLists&) = delete;
  BorrowedLists& operator=(const BorrowedLists&) = delete;

  // Takes a list whose buffers are borrowed (borrow_buffers), in drawing order.
  ImDrawList& add(std::unique_ptr<ImDrawList> part);
  // A list without commands that borrows `list`'s buffers from
  // `vertex_offset` on (borrow_buffers), in drawing order: one of an
  // earlier frame's when there is one.
  ImDrawList& next(const ImDrawList& list, unsigned vertex_offset);
  // Hands every borrowed buffer back and forgets the lists and the draw
  // data, keeping them for the next frame's.
  void clear();
  // Makes the draw data of the lists added, `like`'s other fields kept.
  void make_data(const ImDrawData& like);
  // That draw data, or `original` before make_data.
  ImDrawData* get(ImDrawData* original) const;
  // How many lists were added since the last clear.
  int size() const { return static_cast<int>(used_); }

 private:
  std::vector<std::unique_ptr<ImDrawList>> lists_;  // the first used_ in use, the rest spare
  std::size_t used_ = 0;
  std::vector<ImDrawList*> pointers_;
  std::unique_ptr<ImDrawData> data_;
  bool made_ = false;
};

class SplitDrawData {
 public:
  // Borrows `data` and its lists, which must outlive this object.
  explicit SplitDrawData(ImDrawData* data);
  SplitDrawData(const SplitDrawData&) = delete;
  SplitDrawData& operator=(const SplitDrawData&) = delete;

  // The draw data to render: the original when no list starts a new offset.
  ImDrawData* get();
  // How many lists it holds.
  int lists() const;

 private:
  ImDrawData* original_;
  BorrowedLists parts_;
};

}  // namespace tabloom::gui
