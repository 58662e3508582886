// Frames drawn into a kept picture: what changed since the last frame, per
// tile, and the framebuffer the picture is kept in.
#include "gui/shell/internal/kept_frame.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "gui/shell/internal/opaque_fills.h"
#include "gui/shell/internal/rectangle_batches.h"
#include "platform/thread.h"

namespace tabloom::gui {

namespace pieces {

// A draw list's drawn pieces, position-free (`key`) and placed (`ax`, `ay`
// and, for rectangles, the extent). A rectangle of one colour and texture
// place, or one whose colours and texture places change across one axis
// only (a line along the other), is one piece: its pixels in a tile depend
// only on its extent near the tile, so a long line whose ends moved off
// the tile leaves the tile as it was. Anything else is a triangle.
enum class Kind : std::uint8_t { Triangle, Flat, AlongY, AlongX };

struct Item {
  std::uint64_t key = 0;     // everything but the place
  std::uint64_t motion = 0;  // key with the extent relative to the anchor
  int ax = 0;
  int ay = 0;
  Kind kind = Kind::Triangle;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // a rectangle's extent
  PixelRect box;      // pixels it may reach
  PixelRect scissor;  // its command's
  bool unblended = false;  // drawn over what lies under it, not mixed with it
  // Its colours or texture places vary over it (a glyph, a smoothed edge):
  // a renderer interpolates them from the screen's origin, so the piece
  // drawn a whole number of pixels away may differ in the last shade from
  // its pixels moved there. Only one of one colour throughout moves.
  bool placed = false;
};

// The rows of pixels each piece may reach, kept apart from the pieces: a
// band of rows of tiles passes over all of them to find its own, and reads
// little doing so.
struct Rows {
  int y0 = 0;
  int y1 = 0;
};

}  // namespace pieces

namespace {

using pieces::Item;
using pieces::Kind;
using pieces::Rows;

std::atomic<std::uint64_t> g_texture_changes{0};

constexpr std::uint64_t kSeed = 0x243F6A8885A308D3ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}
std::uint64_t mix_double(std::uint64_t h, double v) { return mix(h, std::bit_cast<std::uint64_t>(v)); }
std::uint64_t mix_float(std::uint64_t h, float v) { return mix(h, std::bit_cast<std::uint32_t>(v)); }
std::uint64_t mix_rect(std::uint64_t h, const PixelRect& r, int ox, int oy) {
  h = mix(h, static_cast<std::uint32_t>(r.x0 - ox) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.y0 - oy)) << 32));
  return mix(h, static_cast<std::uint32_t>(r.x1 - ox) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.y1 - oy)) << 32));
}

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  return PixelRect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
bool contains(const PixelRect& outer, const PixelRect& inner) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}
bool overlaps(const PixelRect& a, const PixelRect& b) { return !intersect(a, b).empty(); }
PixelRect shifted(const PixelRect& r, int dx, int dy) { return PixelRect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy}; }
std::int64_t area_of(const PixelRect& r) {
  return r.empty() ? 0 : static_cast<std::int64_t>(r.x1 - r.x0) * static_cast<std::int64_t>(r.y1 - r.y0);
}

// The pixels a command's scissor box lets through, worked out as the
// toolkit's renderer works out its box from the command's clip rectangle
// (display position 0, scale 1); none when the renderer skips the command.
PixelRect scissor_of(const ImDrawCmd& cmd, int height) {
  const ImVec2 min(cmd.ClipRect.x, cmd.ClipRect.y);
  const ImVec2 max(cmd.ClipRect.z, cmd.ClipRect.w);
  if (max.x <= min.x || max.y <= min.y) return PixelRect{};
  const int x = static_cast<int>(min.x);
  const int y = static_cast<int>(static_cast<float>(height) - max.y);
  const int w = static_cast<int>(max.x - min.x);
  const int h = static_cast<int>(max.y - min.y);
  return PixelRect{x, height - y - h, x + w, height - y};
}

bool same_attributes(const ImDrawVert& a, const ImDrawVert& b) {
  return a.uv.x == b.uv.x && a.uv.y == b.uv.y && a.col == b.col;
}
std::uint64_t mix_attributes(std::uint64_t h, const ImDrawVert& v) {
  return mix(mix_float(mix_float(h, v.uv.x), v.uv.y), v.col);
}

// std::floor and std::ceil as whole numbers, for values within an int's
// range, without the library's calls (the frame's every triangle goes
// through them).
inline int floor_int(double v) {
  const int i = static_cast<int>(v);
  return i - (static_cast<double>(i) > v ? 1 : 0);
}
inline int ceil_int(double v) {
  const int i = static_cast<int>(v);
  return i + (static_cast<double>(i) < v ? 1 : 0);
}

PixelRect box_of(double x0, double y0, double x1, double y1) {
  return PixelRect{floor_int(x0) - 1, floor_int(y0) - 1, ceil_int(x1) + 1, ceil_int(y1) + 1};
}

// The two triangles (a, b, c) and (d, e, f) as one rectangle when they
// make one, split along a diagonal.
bool as_rectangle(const ImDrawVert* t[6], std::uint64_t base, Item& out) {
  const ImDrawVert* corners[4];
  int n = 0;
  for (int i = 0; i < 6; ++i) {
    if (std::find(corners, corners + n, t[i]) != corners + n) continue;
    if (n == 4) return false;
    corners[n++] = t[i];
  }
  if (n != 4) return false;
  // Two columns and two rows of corners, each corner at one of their
  // crossings. A line's ends are placed with normals worked out apart, so
  // its sides may lean by a few millionths of a pixel, far below where a
  // rasteriser places an edge.
  constexpr float kLean = 1.0f / 1024;
  float xs[2] = {corners[0]->pos.x, corners[0]->pos.x}, ys[2] = {corners[0]->pos.y, corners[0]->pos.y};
  for (const ImDrawVert* c : corners) {
    xs[0] = std::min(xs[0], c->pos.x);
    xs[1] = std::max(xs[1], c->pos.x);
    ys[0] = std::min(ys[0], c->pos.y);
    ys[1] = std::max(ys[1], c->pos.y);
  }
  if (!(xs[1] - xs[0] > 2 * kLean) || !(ys[1] - ys[0] > 2 * kLean)) return false;
  bool exact = true;
  const ImDrawVert* at[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  for (const ImDrawVert* c : corners) {
    const int i = c->pos.x - xs[0] <= kLean ? 0 : xs[1] - c->pos.x <= kLean ? 1 : -1;
    const int j = c->pos.y - ys[0] <= kLean ? 0 : ys[1] - c->pos.y <= kLean ? 1 : -1;
    if (i < 0 || j < 0 || at[i][j] != nullptr) return false;
    exact = exact && c->pos.x == xs[i] && c->pos.y == ys[j];
    at[i][j] = c;
  }
  // The corners the two triangles share are opposite ones: they split the
  // rectangle along a diagonal rather than overlap.
  const ImDrawVert* shared[2] = {nullptr, nullptr};
  int s = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::find(t + 3, t + 6, t[i]) == t + 6 || std::find(shared, shared + s, t[i]) != shared + s) continue;
    if (s == 2) return false;
    shared[s++] = t[i];
  }
  const auto pair_is = [&shared](const ImDrawVert* p, const ImDrawVert* q) {
    return (shared[0] == p && shared[1] == q) || (shared[0] == q && shared[1] == p);
  };
  if (s != 2 || !(pair_is(at[0][0], at[1][1]) || pair_is(at[1][0], at[0][1]))) return false;
  const bool flat = exact && same_attributes(*at[0][0], *at[1][0]) && same_attributes(*at[0][0], *at[0][1]) &&
                    same_attributes(*at[0][0], *at[1][1]);
  const bool along_y = same_attributes(*at[0][0], *at[0][1]) && same_attributes(*at[1][0], *at[1][1]);
  const bool along_x = same_attributes(*at[0][0], *at[1][0]) && same_attributes(*at[0][1], *at[1][1]);
  if (!flat && !along_y && !along_x) return false;
  out.kind = flat ? Kind::Flat : along_y ? Kind::AlongY : Kind::AlongX;
  out.placed = !flat && !(same_attributes(*at[0][0], *at[1][1]) && same_attributes(*at[0][0], *at[1][0]) &&
                          same_attributes(*at[0][0], *at[0][1]));
  out.x0 = xs[0];
  out.x1 = xs[1];
  out.y0 = ys[0];
  out.y1 = ys[1];
  out.ax = static_cast<int>(std::floor(out.x0));
  out.ay = static_cast<int>(std::floor(out.y0));
  std::uint64_t key = mix(base, static_cast<std::uint64_t>(out.kind) + 1);
  if (out.kind == Kind::Flat) {
    key = mix_attributes(key, *at[0][0]);
  } else if (out.kind == Kind::AlongY) {
    // Across x, every corner's place is part of what is drawn, relative to the anchor.
    key = mix_attributes(mix_attributes(key, *at[0][0]), *at[1][0]);
    for (const ImDrawVert* c : {at[0][0], at[0][1], at[1][0], at[1][1]}) key = mix_double(key, c->pos.x - out.ax);
  } else {
    key = mix_attributes(mix_attributes(key, *at[0][0]), *at[0][1]);
    for (const ImDrawVert* c : {at[0][0], at[0][1], at[1][0], at[1][1]}) key = mix_double(key, c->pos.y - out.ay);
  }
  out.key = key;
  out.motion = mix_double(mix_double(mix_double(mix_double(key, out.x0 - out.ax), out.y0 - out.ay), out.x1 - out.ax),
                          out.y1 - out.ay);
  out.box = box_of(out.x0, out.y0, out.x1, out.y1);
  return true;
}

// `count` vertices of triangles drawn one after another (three for one,
// six for two) as one piece of kind Triangle: every corner's place
// relative to the anchor and its attributes, in order, are its key.
void triangles_item(const ImDrawVert* const* t, int count, std::uint64_t base, Item& out) {
  out.kind = Kind::Triangle;
  out.ax = static_cast<int>(std::floor(t[0]->pos.x));
  out.ay = static_cast<int>(std::floor(t[0]->pos.y));
  std::uint64_t key = mix(base, count == 3 ? 0 : 5);
  double x0 = t[0]->pos.x, x1 = x0, y0 = t[0]->pos.y, y1 = y0;
  out.placed = false;
  for (int k = 0; k < count; ++k) {
    key = mix_double(mix_double(key, static_cast<double>(t[k]->pos.x) - out.ax), static_cast<double>(t[k]->pos.y) - out.ay);
    key = mix_attributes(key, *t[k]);
    out.placed = out.placed || !same_attributes(*t[0], *t[k]);
    x0 = std::min<double>(x0, t[k]->pos.x);
    x1 = std::max<double>(x1, t[k]->pos.x);
    y0 = std::min<double>(y0, t[k]->pos.y);
    y1 = std::max<double>(y1, t[k]->pos.y);
  }
  out.key = key;
  out.motion = key;
  out.box = box_of(x0, y0, x1, y1);
}

void triangle_item(const ImDrawVert* t[3], std::uint64_t base, Item& out) { triangles_item(t, 3, base, out); }

// The triangles (a, b, c) and (d, e, f) as one piece when they share an
// edge (a glyph's quad, a turned text's, a step of a smooth line's edge):
// a quad whose corners carry several colours or texture places is not a
// rectangle of one of the other kinds, and its two triangles reach the
// same few tiles. The piece reaches the tiles either triangle reaches,
// with both in its key, so that a change of either changes those tiles.
bool quad_item(const ImDrawVert* t[6], std::uint64_t base, Item& out) {
  int shared = 0;
  for (int i = 0; i < 3; ++i) shared += (t[i] == t[3] || t[i] == t[4] || t[i] == t[5]) ? 1 : 0;
  if (shared != 2) return false;
  triangles_item(t, 6, base, out);
  return true;
}

}  // namespace

namespace pieces {

// Threads kept for comparing frames. A run hands parts [0, parts) out to
// them and to the calling thread, and returns once every part is done.
// Runs come a few to a frame, each of a fraction of a millisecond, where
// waking a sleeping thread takes about a tenth of one: between the runs
// of a frame the threads wait awake for the next one, for a while, and
// sleep once the frame's runs are over. They start with the first run.
class Workers {
 public:
  explicit Workers(int threads) : wanted_(std::max(threads, 1)) {}
  ~Workers() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      publish(nullptr, nullptr, 0);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  int threads() const { return wanted_; }
  // Runs soon to come: sleeping threads wake (while the caller does other work).
  void wake() {
    if (threads_.empty() || sleeping_.load() == 0) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      publish(nullptr, nullptr, 0);
    }
    wake_.notify_all();
  }
  template <typename Job>
  void run(int parts, const Job& job) {
    run_with(parts, [](const void* j, int part) { (*static_cast<const Job*>(j))(part); }, &job);
  }

 private:
  using Function = void (*)(const void*, int);

  // Under the lock: the run that threads take parts of.
  void publish(Function function, const void* job, int parts) {
    function_ = function;
    job_ = job;
    parts_ = parts;
    left_.store(parts);
    ++generation_;
    ticket_.store(static_cast<std::uint64_t>(generation_) << 32);
  }
  // Does parts of run `generation` while there are some left. A part is
  // taken together with its run's number, so that a thread late for a run
  // takes nothing of the next one.
  void take(std::uint32_t generation, Function function, const void* job, int parts) {
    std::uint64_t t = ticket_.load();
    while ((t >> 32) == generation && static_cast<int>(t & 0xFFFFFFFFu) < parts) {
      if (!ticket_.compare_exchange_weak(t, t + 1)) continue;
      function(job, static_cast<int>(t & 0xFFFFFFFFu));
      left_.fetch_sub(1);
      t = ticket_.load();
    }
  }
  void run_with(int parts, Function function, const void* job) {
    if (parts <= 1 || wanted_ == 1) {
      for (int p = 0; p < parts; ++p) function(job, p);
      return;
    }
    std::uint32_t generation = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      while (static_cast<int>(threads_.size()) + 1 < wanted_) threads_.emplace_back([this] { serve(); });
      publish(function, job, parts);
      generation = generation_;
    }
    if (sleeping_.load() > 0) wake_.notify_all();
    take(generation, function, job, parts);
    while (left_.load() != 0) std::this_thread::yield();
  }
  void serve() {
    platform::set_current_thread_name("frame damage");
    std::uint32_t seen = 0;
    for (;;) {
      // Between runs a thread sleeps: waiting awake for the next run of a
      // frame (200 us at a time) cost the desktop tests' programs about a
      // fifteenth of their processor time.
      Function function = nullptr;
      const void* job = nullptr;
      int parts = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (generation_ == seen && !stop_) {
          ++sleeping_;
          wake_.wait(lock, [this, seen] { return stop_ || generation_ != seen; });
          --sleeping_;
        }
        if (stop_) return;
        seen = generation_;
        function = function_;
        job = job_;
        parts = parts_;
      }
      take(seen, function, job, parts);
    }
  }

  const int wanted_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Under the lock:
  Function function_ = nullptr;
  const void* job_ = nullptr;
  int parts_ = 0;
  std::uint32_t generation_ = 0;
  bool stop_ = false;
  // The run's number and its next part; the parts not done yet; the threads asleep.
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<int> left_{0};
  std::atomic<int> sleeping_{0};
  std::vector<std::thread> threads_;
};

}  // namespace pieces

namespace {

using pieces::Workers;

// A command whose triangles are summed up, with what the callbacks before
// it in its list set.
struct Command {
  const ImDrawIdx* idx = nullptr;
  const ImDrawVert* vtx = nullptr;
  unsigned count = 0;  // indices
  std::uint64_t base = 0;
  PixelRect scissor;
  bool unblended = false;
};

std::vector<Command> commands_of(const ImDrawData& data, int width, int height) {
  std::vector<Command> out;
  const PixelRect screen{0, 0, width, height};
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    std::uint64_t state = kSeed;
    bool unblended = false;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr) {
        // A callback changes how what follows is drawn.
        state = mix(mix(state, reinterpret_cast<std::uintptr_t>(cmd.UserCallback)),
                    reinterpret_cast<std::uintptr_t>(cmd.UserCallbackData));
        unblended = cmd.UserCallback == &blending_off;
        continue;
      }
      const PixelRect scissor = intersect(scissor_of(cmd, height), screen);
      if (scissor.empty() || cmd.ElemCount < 3) continue;
      out.push_back(Command{list.IdxBuffer.Data + cmd.IdxOffset, list.VtxBuffer.Data + cmd.VtxOffset, cmd.ElemCount,
                            mix(state, reinterpret_cast<std::uintptr_t>(cmd.TextureId)), scissor, unblended});
    }
  }
  return out;
}

// Where a piece of a command was read from, and how many pieces came before it.
struct PieceStart {
  unsigned at = 0;
  std::size_t items = 0;
};

// Reads a command's pieces from index `from` on while they start before
// `to`: two triangles where they make a rectangle, else one. Returns where
// the next piece would start; `starts` takes where each one did.
unsigned pieces_of(const Command& c, unsigned from, unsigned to, std::vector<Item>& out,
                   std::vector<PieceStart>* starts) {
  unsigned i = from;
  while (i + 2 < c.count && i < to) {
    if (starts != nullptr) starts->push_back(PieceStart{i, out.size()});
    Item item;
    const ImDrawVert* t[6];
    for (unsigned k = 0; k < 3; ++k) t[k] = c.vtx + c.idx[i + k];
    bool pair = false;
    if (i + 5 < c.count) {
      for (unsigned k = 3; k < 6; ++k) t[k] = c.vtx + c.idx[i + k];
      pair = as_rectangle(t, c.base, item) || quad_item(t, c.base, item);
    }
    if (!pair) triangle_item(t, c.base, item);
    i += pair ? 6 : 3;
    item.scissor = c.scissor;
    item.unblended = c.unblended;
    item.box = intersect(item.box, c.scissor);
    if (!item.box.empty()) out.push_back(item);
  }
  return i;
}

// The least indices a part of the frame's pieces is read from, when they are read on several threads.
constexpr unsigned kLeastIndicesAPart = 6000;

// A frame's pieces, read in parts at once. A part starts at a command's
// start or in its middle, at a multiple of six indices (where two
// triangles of a rectangle usually start). Started in the middle, it may
// read the command's pieces off by a triangle; the part before it then
// tells where its first piece really starts, and the pieces are read
// again from there until both agree on a piece's start, past which they
// agree on all.
void items_of(Workers& workers, const ImDrawData& data, int width, int height, std::vector<Item>& items) {
  const std::vector<Command> commands = commands_of(data, width, height);
  std::uint64_t total = 0;
  for (const Command& c : commands) total += c.count;
  struct Place {
    std::size_t command = 0;
    unsigned at = 0;
    bool operator==(const Place&) const = default;
  };
  std::vector<Place> bounds{Place{}};
  const int wanted = workers.threads() == 1 ? 1
                                             : static_cast<int>(std::clamp<std::uint64_t>(
                                                   total / kLeastIndicesAPart, 1,
                                                   2 * static_cast<std::uint64_t>(workers.threads())));
  std::size_t k = 0;
  std::uint64_t before = 0;  // indices of the commands before k
  for (int p = 1; p < wanted; ++p) {
    const std::uint64_t target = total * static_cast<std::uint64_t>(p) / static_cast<std::uint64_t>(wanted);
    while (k < commands.size() && before + commands[k].count <= target) before += commands[k++].count;
    if (k == commands.size()) break;
    const Place b{k, static_cast<unsigned>((target - before) / 6 * 6)};
    if (!(b == bounds.back())) bounds.push_back(b);
  }
  bounds.push_back(Place{commands.size(), 0});
  const int parts = static_cast<int>(bounds.size()) - 1;
  // Read in one part, the pieces go straight where they are kept (whose
  // room the frame before last left), with nothing to agree on or copy.
  if (parts == 1) {
    items.clear();
    for (const Command& c : commands) pieces_of(c, 0, c.count, items, nullptr);
    return;
  }
  struct Part {
    std::vector<Item> items;
    std::vector<PieceStart> starts;  // of its first command's pieces, when it starts in its middle
    std::size_t first_items = 0;     // the pieces of its first command
    unsigned end = 0;                // where its last command's reading stopped, when it ends in its middle
    std::vector<Item> fixed;         // its first command's pieces read again
    std::size_t skip = 0;            // of its own pieces, those read again
  };
  std::vector<Part> read(static_cast<std::size_t>(parts));
  workers.run(parts, [&](int p) {
    Part& part = read[static_cast<std::size_t>(p)];
    const Place from = bounds[static_cast<std::size_t>(p)], to = bounds[static_cast<std::size_t>(p) + 1];
    // A piece is two triangles or one: room for a piece per four indices.
    part.items.reserve(static_cast<std::size_t>(total / static_cast<std::uint64_t>(parts) / 4 + 16));
    for (std::size_t c = from.command; c < commands.size() && (c < to.command || (c == to.command && to.at > 0)); ++c) {
      const bool first = c == from.command, last = c == to.command;
      const unsigned stop = last ? to.at : commands[c].count;
      const unsigned end = pieces_of(commands[c], first ? from.at : 0, stop, part.items,
                                     first && from.at > 0 ? &part.starts : nullptr);
      if (first) part.first_items = part.items.size();
      if (last) part.end = end;
    }
  });
  for (int p = 1; p < parts; ++p) {
    Part& part = read[static_cast<std::size_t>(p)];
    const Place from = bounds[static_cast<std::size_t>(p)], to = bounds[static_cast<std::size_t>(p) + 1];
    if (from.at == 0) continue;
    const Command& c = commands[from.command];
    const unsigned stop = to.command == from.command ? to.at : c.count;
    unsigned at = read[static_cast<std::size_t>(p) - 1].end;  // where its first piece really starts
    std::size_t j = 0;
    for (;;) {
      while (j < part.starts.size() && part.starts[j].at < at) ++j;
      if (j < part.starts.size() && part.starts[j].at == at) {
        part.skip = part.starts[j].items;
        break;
      }
      if (j == part.starts.size()) {
        // Nothing of its own reading left to agree with: the rest is read again.
        at = pieces_of(c, at, stop, part.fixed, nullptr);
        part.skip = part.first_items;
        if (to.command == from.command) part.end = at;
        break;
      }
      at = pieces_of(c, at, at + 1, part.fixed, nullptr);
    }
  }
  std::vector<std::size_t> offsets(static_cast<std::size_t>(parts) + 1, 0);
  for (int p = 0; p < parts; ++p) {
    const Part& part = read[static_cast<std::size_t>(p)];
    offsets[static_cast<std::size_t>(p) + 1] =
        offsets[static_cast<std::size_t>(p)] + part.fixed.size() + part.items.size() - part.skip;
  }
  items.resize(offsets.back());
  workers.run(parts, [&](int p) {
    const Part& part = read[static_cast<std::size_t>(p)];
    Item* out = items.data() + offsets[static_cast<std::size_t>(p)];
    out = std::copy(part.fixed.begin(), part.fixed.end(), out);
    std::copy(part.items.begin() + static_cast<std::ptrdiff_t>(part.skip), part.items.end(), out);
  });
}

std::uint64_t pack(int dx, int dy) {
  return static_cast<std::uint32_t>(dx) | (static_cast<std::uint64_t>(static_cast<std::uint32_t>(dy)) << 32);
}

// One piece's part in the tile at (ox, oy), the piece moved by (dx, dy):
// its place relative to the tile and, for rectangles, its extent within a
// pixel around the tile. A piece whose pixels depend on where it lies on
// the screen (Item::placed) moved matches no piece drawn: its tiles are
// drawn again rather than moved.
std::uint64_t tile_part(const Item& item, int dx, int dy, int ox, int oy) {
  const int tile = FrameDamage::kTile;
  std::uint64_t h = mix_rect(item.key, intersect(shifted(item.scissor, dx, dy), PixelRect{ox, oy, ox + tile, oy + tile}), ox, oy);
  if (item.placed && (dx != 0 || dy != 0)) h = mix(h, pack(dx, dy) ^ 0x6A09E667F3BCC908ull);
  const double wx0 = ox - 1, wy0 = oy - 1, wx1 = ox + tile + 1, wy1 = oy + tile + 1;
  switch (item.kind) {
    case Kind::Triangle:
      return mix(h, static_cast<std::uint32_t>(item.ax + dx - ox) |
                        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(item.ay + dy - oy)) << 32));
    case Kind::Flat:
      h = mix_double(mix_double(h, std::max(item.x0 + dx, wx0) - ox), std::min(item.x1 + dx, wx1) - ox);
      return mix_double(mix_double(h, std::max(item.y0 + dy, wy0) - oy), std::min(item.y1 + dy, wy1) - oy);
    case Kind::AlongY:
      h = mix(h, static_cast<std::uint32_t>(item.ax + dx - ox));
      return mix_double(mix_double(h, std::max(item.y0 + dy, wy0) - oy), std::min(item.y1 + dy, wy1) - oy);
    case Kind::AlongX:
      h = mix(h, static_cast<std::uint32_t>(item.ay + dy - oy));
      return mix_double(mix_double(h, std::max(item.x0 + dx, wx0) - ox), std::min(item.x1 + dx, wx1) - ox);
  }
  return h;
}

// Whether a piece's part in a tile stays the same along one axis: across
// the tiles of a column or row its scissor box covers whole and its extent
// reaches past the pixel around them, the part depends on the other axis
// only (or on none, for a flat rectangle). A long line or a large fill then
// costs one part per column or row of tiles, not one per tile.
struct Interior {
  int first = 0;  // tiles [first, end) along the axis
  int end = 0;
};

Interior interior_along(double from, double to, int clip_from, int clip_to, bool varies) {
  const int tile = FrameDamage::kTile;
  if (varies) return Interior{};
  // A tile at o is inside when clip_from <= o, o + tile <= clip_to,
  // from <= o - 1 and o + tile + 1 <= to.
  const double low = std::max<double>(clip_from, from + 1);
  const double high = std::min<double>(clip_to, to - 1) - tile;
  if (!(high >= low)) return Interior{};
  const int first = static_cast<int>(std::ceil(low / tile));
  const int last = static_cast<int>(std::floor(high / tile));
  return last >= first ? Interior{first, last + 1} : Interior{};
}

bool inside(const Interior& i, int t) { return t >= i.first && t < i.end; }

std::vector<Rows> rows_of(const std::vector<Item>& items) {
  std::vector<Rows> out(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) out[i] = Rows{items[i].box.y0, items[i].box.y1};
  return out;
}

// Sums up the pieces, moved by (dx, dy), into the tiles that lie within `limit`.
void hash_tiles(const std::vector<Item>& items, const std::vector<Rows>& rows, int dx, int dy, const PixelRect& limit,
                int tiles_across, std::vector<std::uint64_t>& tiles) {
  const int tile = FrameDamage::kTile;
  std::vector<std::uint64_t> column_parts;
  std::vector<char> column_known;
  for (std::size_t n = 0; n < items.size(); ++n) {
    if (rows[n].y1 + dy <= limit.y0 || rows[n].y0 + dy >= limit.y1) continue;
    const Item& item = items[n];
    const PixelRect box = intersect(shifted(item.box, dx, dy), limit);
    if (box.empty()) continue;
    const int tx0 = box.x0 / tile, tx1 = (box.x1 - 1) / tile;
    const int ty0 = box.y0 / tile, ty1 = (box.y1 - 1) / tile;
    const PixelRect clip = shifted(item.scissor, dx, dy);
    // Along x the part is the same from tile to tile when neither the
    // piece's place nor its extent is part of it there; likewise along y.
    const Interior across = interior_along(item.x0 + dx, item.x1 + dx, clip.x0, clip.x1,
                                           item.kind == Kind::Triangle || item.kind == Kind::AlongY);
    const Interior down = interior_along(item.y0 + dy, item.y1 + dy, clip.y0, clip.y1,
                                         item.kind == Kind::Triangle || item.kind == Kind::AlongX);
    // The parts of the rows inside `down`, per column of tiles, worked out once.
    if (down.end > down.first) {
      column_parts.assign(static_cast<std::size_t>(tx1 - tx0 + 1), 0);
      column_known.assign(column_parts.size(), 0);
    }
    std::uint64_t row_part = 0;
    for (int ty = ty0; ty <= ty1; ++ty) {
      const bool row_inside = inside(down, ty);
      bool row_known = false;
      std::uint64_t* row = tiles.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(tiles_across);
      for (int tx = tx0; tx <= tx1; ++tx) {
        std::uint64_t part;
        if (row_inside) {
          // The same in every row inside: one part per column, or one for all
          // of the columns inside along x too (kept in the first of them).
          const int c = inside(across, tx) ? std::max(across.first, tx0) : tx;
          const std::size_t k = static_cast<std::size_t>(c - tx0);
          if (!column_known[k]) column_parts[k] = tile_part(item, dx, dy, tx * tile, ty * tile);
          column_known[k] = 1;
          part = column_parts[k];
        } else if (inside(across, tx)) {
          if (!row_known) row_part = tile_part(item, dx, dy, tx * tile, ty * tile);
          row_known = true;
          part = row_part;
        } else {
          part = tile_part(item, dx, dy, tx * tile, ty * tile);
        }
        row[tx] = mix(row[tx], part);
      }
    }
  }
}

// Pieces moved by (dx, dy) summed up into the tiles within `limit`.
struct TileSums {
  int dx = 0;
  int dy = 0;
  PixelRect limit;
  std::vector<std::uint64_t>* tiles = nullptr;
};

// Several hash_tiles at once on the workers, each split into bands of rows
// of tiles (the rows are summed up apart from each other).
void hash_tiles(Workers& workers, const std::vector<Item>& items, const std::vector<Rows>& rows,
                const std::vector<TileSums>& sums, int tiles_across) {
  const int tile = FrameDamage::kTile;
  if (sums.empty()) return;
  const int count = static_cast<int>(sums.size());
  const int bands = std::max(1, (2 * workers.threads() + count - 1) / count);
  workers.run(count * bands, [&](int part) {
    const TileSums& sum = sums[static_cast<std::size_t>(part / bands)];
    if (sum.limit.empty()) return;
    const int first = sum.limit.y0 / tile, tile_rows = (sum.limit.y1 - 1) / tile - first + 1;
    const int band = part % bands;
    const int from = first + tile_rows * band / bands, to = first + tile_rows * (band + 1) / bands;
    if (from == to) return;
    const PixelRect limit = intersect(sum.limit, PixelRect{sum.limit.x0, from * tile, sum.limit.x1, to * tile});
    hash_tiles(items, rows, sum.dx, sum.dy, limit, tiles_across, *sum.tiles);
  });
}

// The scrolls that may have moved each large scissor box that both frames
// draw in: the moves that most pieces alike made between them, the most
// voted first (a piece seen many times votes for many moves; the tiles
// decide between them).
struct MoveCandidates {
  PixelRect scissor;
  std::vector<std::pair<int, int>> moves;
};

// A box `changed` finds the same in place is not searched: it did not
// scroll. The boxes are searched at once on the workers.
template <typename Changed>
std::vector<MoveCandidates> find_moves(Workers& workers, const std::vector<Item>& before, const std::vector<Item>& now,
                                       const Changed& changed) {
  constexpr std::int64_t kLeastArea = 64 * 64;
  constexpr std::size_t kMostSampled = 8192;
  constexpr int kMostAlike = 16;
  constexpr std::size_t kMostCandidates = 3;
  constexpr std::size_t kMostBoxes = 32;
  struct Box {
    PixelRect scissor;
    std::vector<const Item*> before, now;
  };
  std::vector<Box> boxes;
  // The pieces of a command follow each other, all of one box: the box
  // of the last piece's scissor is looked up once for them.
  PixelRect last;  // empty: no piece's
  std::size_t last_box = kMostBoxes;  // none
  const auto box_for = [&](const PixelRect& s) -> Box* {
    if (last != s) {
      last = s;
      last_box = kMostBoxes;
      if (area_of(s) >= kLeastArea) {
        const auto found = std::find_if(boxes.begin(), boxes.end(), [&s](const Box& b) { return b.scissor == s; });
        if (found != boxes.end()) {
          last_box = static_cast<std::size_t>(found - boxes.begin());
        } else if (boxes.size() < kMostBoxes) {
          last_box = boxes.size();
          boxes.push_back(Box{s, {}, {}});
        }
      }
    }
    return last_box < boxes.size() ? &boxes[last_box] : nullptr;
  };
  for (const Item& i : now)
    if (Box* b = box_for(i.scissor)) b->now.push_back(&i);
  std::erase_if(boxes, [&changed](const Box& b) { return !changed(b.scissor); });
  if (boxes.empty()) return {};
  last = PixelRect{};
  for (const Item& i : before) {
    if (last != i.scissor) {
      last = i.scissor;
      const auto found =
          std::find_if(boxes.begin(), boxes.end(), [&i](const Box& b) { return b.scissor == i.scissor; });
      last_box = static_cast<std::size_t>(found - boxes.begin());
    }
    if (last_box < boxes.size()) boxes[last_box].before.push_back(&i);
  }
  std::vector<MoveCandidates> searched(boxes.size());
  workers.run(static_cast<int>(boxes.size()), [&](int box) {
    const Box& b = boxes[static_cast<std::size_t>(box)];
    if (b.before.empty() || b.now.size() < 8) return;
    struct Seen {
      int count = 0;
      int ax[kMostAlike] = {}, ay[kMostAlike] = {};
    };
    std::unordered_map<std::uint64_t, Seen> seen;
    const std::size_t step_before = std::max<std::size_t>(1, b.before.size() / kMostSampled);
    seen.reserve(b.before.size() / step_before + 1);
    for (std::size_t i = 0; i < b.before.size(); i += step_before) {
      const Item& it = *b.before[i];
      Seen& s = seen[it.motion];
      if (s.count < kMostAlike) {
        s.ax[s.count] = it.ax;
        s.ay[s.count] = it.ay;
      }
      ++s.count;
    }
    std::unordered_map<std::uint64_t, int> votes;
    const std::size_t step_now = std::max<std::size_t>(1, b.now.size() / kMostSampled);
    votes.reserve(64);
    for (std::size_t i = 0; i < b.now.size(); i += step_now) {
      const Item& it = *b.now[i];
      const auto found = seen.find(it.motion);
      if (found == seen.end() || found->second.count > kMostAlike) continue;
      for (int k = 0; k < found->second.count; ++k) {
        const int dx = it.ax - found->second.ax[k], dy = it.ay - found->second.ay[k];
        if (dx != 0 || dy != 0) ++votes[pack(dx, dy)];
      }
    }
    std::vector<std::pair<int, std::uint64_t>> ranked;
    for (const auto& [d, n] : votes)
      if (n >= 4) ranked.emplace_back(n, d);
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    MoveCandidates& c = searched[static_cast<std::size_t>(box)];
    c.scissor = b.scissor;
    for (std::size_t i = 0; i < ranked.size() && c.moves.size() < kMostCandidates; ++i) {
      const int dx = static_cast<std::int32_t>(static_cast<std::uint32_t>(ranked[i].second & 0xFFFFFFFFu));
      const int dy = static_cast<std::int32_t>(static_cast<std::uint32_t>(ranked[i].second >> 32));
      if (area_of(intersect(b.scissor, shifted(b.scissor, dx, dy))) >= kLeastArea) c.moves.emplace_back(dx, dy);
    }
  });
  std::erase_if(searched, [](const MoveCandidates& c) { return c.moves.empty(); });
  return searched;
}

PixelRect tile_rect(int tx, int ty, const PixelRect& screen) {
  const int tile = FrameDamage::kTile;
  return intersect(PixelRect{tx * tile, ty * tile, (tx + 1) * tile, (ty + 1) * tile}, screen);
}

// The damaged tiles as few rectangles: runs along each row of tiles, a run
// joined to the one above it when they span the same columns.
std::vector<PixelRect> rectangles_of(const std::vector<char>& damaged, int across, int down, int width, int height) {
  const int tile = FrameDamage::kTile;
  std::vector<PixelRect> out;
  std::vector<std::size_t> open;  // rectangles ending at the row above
  for (int ty = 0; ty < down; ++ty) {
    std::vector<std::size_t> next;
    for (int tx = 0; tx < across;) {
      if (!damaged[static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx)]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < across &&
             damaged[static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(end)])
        ++end;
      const PixelRect run{tx * tile, ty * tile, std::min(end * tile, width), std::min((ty + 1) * tile, height)};
      bool joined = false;
      for (std::size_t o : open) {
        if (out[o].x0 == run.x0 && out[o].x1 == run.x1 && out[o].y1 == run.y0) {
          out[o].y1 = run.y1;
          next.push_back(o);
          joined = true;
          break;
        }
      }
      if (!joined) {
        next.push_back(out.size());
        out.push_back(run);
      }
      tx = end;
    }
    open = std::move(next);
  }
  return out;
}

// The rectangles that need clearing before they are drawn again: those
// that no rectangle drawn without blending covers whole (each pixel's
// centre inside it and its scissor box), which overwrites whatever they held.
std::vector<PixelRect> cleared_of(const std::vector<PixelRect>& redraw, const std::vector<Item>& items) {
  std::vector<const Item*> fills;
  for (const Item& i : items)
    if (i.unblended && i.kind == Kind::Flat) fills.push_back(&i);
  std::vector<PixelRect> out;
  for (const PixelRect& r : redraw) {
    const bool covered = std::any_of(fills.begin(), fills.end(), [&r](const Item* f) {
      return f->x0 <= r.x0 && f->y0 <= r.y0 && f->x1 >= r.x1 && f->y1 >= r.y1 && contains(f->scissor, r);
    });
    if (!covered) out.push_back(r);
  }
  return out;
}

// The most rectangles a part of the screen is cleared in: past that, what
// the fills leave uncovered is cleared whole.
constexpr std::size_t kMostClearedPieces = 32;
// Fills of fewer pixels than this are not looked at for what they cover.
constexpr float kLeastCoverArea = 64.0f * 64.0f;

}  // namespace

std::vector<PixelRect> uncovered_by_fills(const ImDrawData& data, const std::vector<PixelRect>& rects, int width,
                                          int height) {
  // The pixels each large rectangle drawn without blending holds whole,
  // within its scissor box (smaller ones would only cut the rest up).
  std::vector<PixelRect> covers;
  for (const Command& c : commands_of(data, width, height)) {
    if (!c.unblended) continue;
    for (unsigned i = 0; i + 5 < c.count; i += 6) {
      const ImDrawVert* v[6];
      for (unsigned k = 0; k < 6; ++k) v[k] = c.vtx + c.idx[i + k];
      float x0 = v[0]->pos.x, y0 = v[0]->pos.y, x1 = x0, y1 = y0;
      for (const ImDrawVert* p : v) {
        x0 = std::min(x0, p->pos.x);
        y0 = std::min(y0, p->pos.y);
        x1 = std::max(x1, p->pos.x);
        y1 = std::max(y1, p->pos.y);
      }
      if ((x1 - x0) * (y1 - y0) < kLeastCoverArea || !covers_a_rectangle(v)) continue;
      const PixelRect whole{static_cast<int>(std::ceil(x0)), static_cast<int>(std::ceil(y0)),
                            static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1))};
      const PixelRect cover = intersect(whole, c.scissor);
      if (!cover.empty()) covers.push_back(cover);
    }
  }
  // The largest first: they leave the fewest pieces for the others.
  std::stable_sort(covers.begin(), covers.end(),
                   [](const PixelRect& a, const PixelRect& b) { return area_of(a) > area_of(b); });
  std::vector<PixelRect> out;
  std::vector<PixelRect> left;
  std::vector<PixelRect> next;
  for (const PixelRect& r : rects) {
    if (r.empty()) continue;
    left.assign(1, r);
    for (const PixelRect& c : covers) {
      if (left.empty() || left.size() > kMostClearedPieces) break;
      next.clear();
      for (const PixelRect& p : left) {
        const PixelRect common = intersect(p, c);
        if (common.empty()) {
          next.push_back(p);
          continue;
        }
        // The rows above and below the cover, then the columns beside it.
        const PixelRect parts[4] = {{p.x0, p.y0, p.x1, common.y0},
                                    {p.x0, common.y1, p.x1, p.y1},
                                    {p.x0, common.y0, common.x0, common.y1},
                                    {common.x1, common.y0, p.x1, common.y1}};
        for (const PixelRect& part : parts)
          if (!part.empty()) next.push_back(part);
      }
      left.swap(next);
    }
    if (left.size() > kMostClearedPieces) left.assign(1, r);
    out.insert(out.end(), left.begin(), left.end());
  }
  return out;
}

void note_texture_change() { g_texture_changes.fetch_add(1, std::memory_order_relaxed); }

struct FrameDamage::State {
  explicit State(int threads) : workers(threads) {}
  pieces::Workers workers;
  bool known = false;
  int width = 0;
  int height = 0;
  std::uint64_t texture_changes = 0;
  std::vector<pieces::Item> items;
  std::vector<pieces::Item> spare;  // the frame's before, its room taken again
  std::vector<pieces::Rows> rows;   // of the items
  std::vector<std::uint64_t> tiles;
};

// What a draw call and a moved pixel cost, in pixels drawn. On llvmpipe
// at 1920 × 1080 a pixel drawn cost about 2.7 ns (a whole frame of a
// filled grid took 5.5 to 6 ms); a frame that drew 46 % of the screen
// again in 37 rectangles, 727 draw calls, took 8 to 15 ms, about 10 µs a
// call; moving 1.2 million pixels took 1 ms (at 3840 × 2160, 6.6 million
// took 2.3 ms).
constexpr double kDrawCallCost = 4000;
constexpr double kMovedPixelCost = 0.25;

bool drawing_whole_costs_less(std::size_t part_calls, std::uint64_t redrawn, std::uint64_t moved,
                              std::size_t whole_calls, std::uint64_t screen) {
  const double part = static_cast<double>(part_calls) * kDrawCallCost + static_cast<double>(redrawn) +
                      static_cast<double>(moved) * kMovedPixelCost;
  return part >= static_cast<double>(whole_calls) * kDrawCallCost + static_cast<double>(screen);
}

FrameDamage::FrameDamage(int threads)
    : state_(std::make_unique<State>(
          std::clamp(threads, 1, static_cast<int>(std::min<std::size_t>(platform::usable_processors(), 64))))) {}
FrameDamage::~FrameDamage() = default;
void FrameDamage::forget() { state_->known = false; }
const std::vector<std::uint64_t>& FrameDamage::tile_sums() const { return state_->tiles; }

constexpr std::size_t kMostRectangles = 48;

FramePlan FrameDamage::plan(const ImDrawData& data, int width, int height) {
  State& s = *state_;
  FramePlan plan;
  const int across = (width + kTile - 1) / kTile;
  const int down = (height + kTile - 1) / kTile;
  s.workers.wake();
  std::vector<Item> items = std::move(s.spare);
  items_of(s.workers, data, width, height, items);
  std::vector<std::uint64_t> tiles(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), kSeed);
  const PixelRect screen{0, 0, width, height};
  std::vector<Rows> rows = rows_of(items);
  hash_tiles(s.workers, items, rows, {TileSums{0, 0, screen, &tiles}}, across);
  const std::uint64_t texture_changes = g_texture_changes.load(std::memory_order_relaxed);
  const bool comparable = s.known && s.width == width && s.height == height && s.texture_changes == texture_changes &&
                          data.DisplayPos.x == 0 && data.DisplayPos.y == 0 && data.FramebufferScale.x == 1 &&
                          data.FramebufferScale.y == 1;
  if (comparable) {
    plan.whole = false;
    std::vector<char> damaged(tiles.size(), 0);
    std::vector<signed char> decided(tiles.size(), 0);
    std::vector<PixelRect> taken;  // the scissor boxes of the moves taken
    // A box whose tiles all match in place did not scroll.
    const auto changed = [&](const PixelRect& box) {
      for (int ty = box.y0 / kTile; ty <= (box.y1 - 1) / kTile; ++ty) {
        for (int tx = box.x0 / kTile; tx <= (box.x1 - 1) / kTile; ++tx) {
          const std::size_t t = static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx);
          if (tiles[t] != s.tiles[t]) return true;
        }
      }
      return false;
    };
    const std::vector<MoveCandidates> candidates = find_moves(s.workers, s.items, items, changed);
    // A box's moves are tried in their order: the one under which most of
    // its area's tiles match is taken, if more than in place; once most of
    // the area matches, the others are not tried. The boxes' tries are
    // summed up at once, a round of one each.
    struct Search {
      std::size_t tried = 0;
      bool done = false;
      std::optional<FramePlan::Move> best;
      std::vector<std::uint64_t> best_moved;
      std::size_t best_matches = 0;
    };
    std::vector<Search> searches(candidates.size());
    for (;;) {
      std::vector<std::size_t> round;
      std::vector<FramePlan::Move> tries;
      std::vector<std::vector<std::uint64_t>> moved;
      for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (searches[k].done || searches[k].tried == candidates[k].moves.size()) continue;
        const auto [dx, dy] = candidates[k].moves[searches[k].tried];
        round.push_back(k);
        const PixelRect& box = candidates[k].scissor;
        tries.push_back(FramePlan::Move{intersect(box, shifted(box, dx, dy)), dx, dy});
      }
      if (round.empty()) break;
      moved.assign(round.size(), std::vector<std::uint64_t>(tiles.size(), kSeed));
      std::vector<TileSums> sums;
      for (std::size_t i = 0; i < round.size(); ++i)
        sums.push_back(TileSums{tries[i].dx, tries[i].dy, tries[i].area, &moved[i]});
      hash_tiles(s.workers, s.items, s.rows, sums, across);
      for (std::size_t i = 0; i < round.size(); ++i) {
        Search& search = searches[round[i]];
        const FramePlan::Move& m = tries[i];
        ++search.tried;
        std::size_t match_moved = 0, match_still = 0, area_tiles = 0;
        for (int ty = m.area.y0 / kTile; ty <= (m.area.y1 - 1) / kTile; ++ty) {
          for (int tx = m.area.x0 / kTile; tx <= (m.area.x1 - 1) / kTile; ++tx) {
            const std::size_t t = static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx);
            if (!contains(m.area, tile_rect(tx, ty, screen))) continue;
            ++area_tiles;
            match_moved += tiles[t] == moved[i][t] ? 1 : 0;
            match_still += tiles[t] == s.tiles[t] ? 1 : 0;
          }
        }
        if (match_moved > match_still && match_moved > search.best_matches) {
          search.best = m;
          search.best_moved = std::move(moved[i]);
          search.best_matches = match_moved;
        }
        search.done = search.best_matches * 2 > area_tiles;
      }
    }
    // Boxes overlapping one whose move was taken keep their tiles.
    struct Taken {
      FramePlan::Move move;
      const std::vector<std::uint64_t>* moved;
    };
    std::vector<Taken> moves;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      const MoveCandidates& c = candidates[k];
      bool apart = true;
      for (const PixelRect& t : taken) apart = apart && !overlaps(t, c.scissor);
      if (!apart || !searches[k].best) continue;
      taken.push_back(c.scissor);
      moves.push_back(Taken{*searches[k].best, &searches[k].best_moved});
    }
    // Boxes side by side that moved alike (panes of one sheet) move as one
    // area: the tiles across the edge between them are compared too,
    // rather than drawn again as partly moved. A tile is summed up alike
    // within any area that holds it whole, so the joined area takes the
    // sums of the tiles either part holds whole from that part, and only
    // those across the edge are summed up.
    std::deque<std::vector<std::uint64_t>> joined_sums;  // stays where it is as it grows
    for (bool again = true; again;) {
      again = false;
      for (std::size_t i = 0; i < moves.size() && !again; ++i) {
        for (std::size_t j = i + 1; j < moves.size() && !again; ++j) {
          const FramePlan::Move& a = moves[i].move;
          const FramePlan::Move& b = moves[j].move;
          if (a.dx != b.dx || a.dy != b.dy) continue;
          const PixelRect u{std::min(a.area.x0, b.area.x0), std::min(a.area.y0, b.area.y0),
                            std::max(a.area.x1, b.area.x1), std::max(a.area.y1, b.area.y1)};
          const bool side_by_side = a.area.y0 == b.area.y0 && a.area.y1 == b.area.y1 &&
                                    (a.area.x1 == b.area.x0 || b.area.x1 == a.area.x0);
          const bool one_above = a.area.x0 == b.area.x0 && a.area.x1 == b.area.x1 &&
                                 (a.area.y1 == b.area.y0 || b.area.y1 == a.area.y0);
          if (!side_by_side && !one_above) continue;
          std::vector<std::uint64_t>& sums = joined_sums.emplace_back(tiles.size(), kSeed);
          PixelRect across_edge{width, height, 0, 0};  // the tiles held whole by neither part
          for (int ty = u.y0 / kTile; ty <= (u.y1 - 1) / kTile; ++ty) {
            for (int tx = u.x0 / kTile; tx <= (u.x1 - 1) / kTile; ++tx) {
              const PixelRect r = tile_rect(tx, ty, screen);
              if (!contains(u, r)) continue;
              const std::size_t t = static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx);
              if (contains(a.area, r)) {
                sums[t] = (*moves[i].moved)[t];
              } else if (contains(b.area, r)) {
                sums[t] = (*moves[j].moved)[t];
              } else {
                across_edge = PixelRect{std::min(across_edge.x0, r.x0), std::min(across_edge.y0, r.y0),
                                        std::max(across_edge.x1, r.x1), std::max(across_edge.y1, r.y1)};
              }
            }
          }
          if (!across_edge.empty()) {
            std::vector<std::uint64_t> edge(tiles.size(), kSeed);
            hash_tiles(s.workers, s.items, s.rows, {TileSums{a.dx, a.dy, across_edge, &edge}}, across);
            for (int ty = across_edge.y0 / kTile; ty <= (across_edge.y1 - 1) / kTile; ++ty) {
              for (int tx = across_edge.x0 / kTile; tx <= (across_edge.x1 - 1) / kTile; ++tx) {
                const PixelRect r = tile_rect(tx, ty, screen);
                if (!contains(u, r) || contains(a.area, r) || contains(b.area, r)) continue;
                const std::size_t t = static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx);
                sums[t] = edge[t];
              }
            }
          }
          moves[i] = Taken{FramePlan::Move{u, a.dx, a.dy}, &sums};
          moves.erase(moves.begin() + static_cast<std::ptrdiff_t>(j));
          again = true;
        }
      }
    }
    for (const Taken& taken_move : moves) {
      const FramePlan::Move& m = taken_move.move;
      const std::vector<std::uint64_t>& best_moved = *taken_move.moved;
      for (int ty = 0; ty < down; ++ty) {
        for (int tx = 0; tx < across; ++tx) {
          const std::size_t t = static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx);
          const PixelRect r = tile_rect(tx, ty, screen);
          if (contains(m.area, r)) {
            decided[t] = 1;
            damaged[t] = tiles[t] != best_moved[t];
          } else if (overlaps(m.area, r)) {
            decided[t] = 1;
            damaged[t] = 1;  // partly moved
          }
        }
      }
      plan.moves.push_back(m);
    }
    std::int64_t damaged_pixels = 0;
    for (int ty = 0; ty < down; ++ty) {
      for (int tx = 0; tx < across; ++tx) {
        const std::size_t t = static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx);
        if (!decided[t]) damaged[t] = tiles[t] != s.tiles[t];
        if (damaged[t]) {
          damaged_pixels += area_of(tile_rect(tx, ty, screen));
        }
      }
    }
    plan.redraw = rectangles_of(damaged, across, down, width, height);
    // Each rectangle draws each command that reaches it once: past a few
    // dozen, the draw calls cost more than the pixels they spare. Each row
    // of tiles is then drawn from its first damaged tile to its last.
    if (plan.redraw.size() > kMostRectangles) {
      for (int ty = 0; ty < down; ++ty) {
        char* row = damaged.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(across);
        const char* first = std::find(row, row + across, 1);
        if (first == row + across) continue;
        const char* last = row + across;
        while (*(last - 1) == 0) --last;
        std::fill(row + (first - row), row + (last - row), 1);
      }
      damaged_pixels = 0;
      for (int ty = 0; ty < down; ++ty)
        for (int tx = 0; tx < across; ++tx)
          if (damaged[static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx)])
            damaged_pixels += area_of(tile_rect(tx, ty, screen));
      plan.redraw = rectangles_of(damaged, across, down, width, height);
    }
    if (plan.redraw.size() > kMostRectangles || static_cast<double>(damaged_pixels) > kKeptFramesMostRedrawn * static_cast<double>(area_of(screen))) {
      plan = FramePlan{};
      plan.most_changed = true;
    }
  }
  if (plan.whole) {
    plan.moves.clear();
    plan.redraw.assign(1, screen);
  }
  plan.clear = plan.whole ? plan.redraw : cleared_of(plan.redraw, items);
  s.known = true;
  s.width = width;
  s.height = height;
  s.texture_changes = texture_changes;
  s.spare = std::move(s.items);
  s.items = std::move(items);
  s.rows = std::move(rows);
  s.tiles = std::move(tiles);
  return plan;
}

namespace {

// Up to this many rectangles, ClippedDrawData tests each triangle against
// each of them rather than looking up the tiles it reaches.
constexpr std::size_t kFewClippedRectangles = 4;

}  // namespace

// What a cut keeps from frame to frame: the rectangles within the screen,
// the tiles' owners, and per rectangle the pieces of the list being cut
// and the indices of the triangles taken one by one.
struct ClippedDrawData::Scratch {
  // A callback, or a command's triangles that reach a rectangle: `count`
  // of the rectangle's indices from `first`, or all of the command's,
  // taken as they are (`whole`).
  struct Piece {
    const ImDrawCmd* cmd = nullptr;
    unsigned first = 0;
    unsigned count = 0;
    bool whole = false;
  };
  std::vector<PixelRect> on_screen;
  std::vector<PixelRect> clips;  // a command's scissor box within each rectangle
  std::vector<int> owner;
  std::vector<std::vector<Piece>> pieces;
  std::vector<std::vector<ImDrawIdx>> indices;
  std::vector<int> reached;
  std::vector<const ImDrawCmd*> held;
};

ClippedDrawData::ClippedDrawData() : scratch_(std::make_unique<Scratch>()) {}

ClippedDrawData::ClippedDrawData(const ImDrawData& data, const std::vector<PixelRect>& rects, int width, int height)
    : ClippedDrawData() {
  cut(data, rects, width, height);
}

namespace {

// A part of a cut made empty for the next list: its vertices handed back
// (they were borrowed), its indices and commands kept as room.
void empty_part(ImDrawList& part) {
  part.VtxBuffer.Data = nullptr;
  part.VtxBuffer.Size = part.VtxBuffer.Capacity = 0;
  part.IdxBuffer.resize(0);
  part.CmdBuffer.resize(0);
}

}  // namespace

ImDrawData* ClippedDrawData::cut(const ImDrawData& data, const std::vector<PixelRect>& rects, int width, int height) {
  Scratch& s = *scratch_;
  for (std::size_t i = 0; i < used_; ++i) empty_part(*lists_[i]);
  used_ = 0;
  pointers_.clear();
  triangles_ = 0;
  draw_calls_ = 0;
  const PixelRect screen{0, 0, width, height};
  // Which rectangle each tile lies in (the rectangles are made of whole
  // tiles and do not overlap), so that a triangle finds the few it reaches.
  constexpr int tile = FrameDamage::kTile;
  const int across = (width + tile - 1) / tile;
  const int down = (height + tile - 1) / tile;
  // A few rectangles (the sheet's area alone) are each tested against each
  // triangle instead: a fill over the window would visit thousands of tiles.
  // (The tiles' owners need rectangles of whole tiles.)
  const bool whole_tiles = std::all_of(rects.begin(), rects.end(), [&screen](const PixelRect& r) {
    const auto on_tile = [](int v, int end) { return v % tile == 0 || v == end; };
    return on_tile(r.x0, screen.x1) && on_tile(r.y0, screen.y1) && on_tile(r.x1, screen.x1) && on_tile(r.y1, screen.y1);
  });
  const bool few = rects.size() <= kFewClippedRectangles || !whole_tiles;
  const std::size_t n = rects.size();
  s.on_screen.clear();
  for (const PixelRect& r : rects) s.on_screen.push_back(intersect(r, screen));
  s.clips.resize(n);
  s.owner.assign(few ? 0 : static_cast<std::size_t>(across) * static_cast<std::size_t>(std::max(down, 0)), -1);
  for (std::size_t r = 0; r < n && !few; ++r) {
    const PixelRect& c = s.on_screen[r];
    if (c.empty()) continue;
    for (int ty = c.y0 / tile; ty <= (c.y1 - 1) / tile; ++ty)
      for (int tx = c.x0 / tile; tx <= (c.x1 - 1) / tile; ++tx)
        s.owner[static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx)] =
            static_cast<int>(r);
  }
  // Per rectangle, the list's commands in their order: a callback, or a
  // command's triangles that reach the rectangle. (Only grown: the room of
  // a rectangle not used this frame stays for a later one.)
  if (s.pieces.size() < n) s.pieces.resize(n);
  if (s.indices.size() < n) s.indices.resize(n);
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    for (std::size_t r = 0; r < n; ++r) {
      s.pieces[r].clear();
      s.indices[r].clear();
    }
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr) {
        for (std::size_t r = 0; r < n; ++r) s.pieces[r].push_back(Scratch::Piece{&cmd});
        continue;
      }
      const PixelRect scissor = intersect(scissor_of(cmd, height), screen);
      if (scissor.empty()) continue;
      // A command whose scissor box lies within one rectangle (the sheet's
      // panes within its area) draws there alone: it is taken whole, its
      // triangles not looked at one by one (those off its box draw nothing
      // either way).
      const auto holder = std::find_if(s.on_screen.begin(), s.on_screen.end(),
                                       [&scissor](const PixelRect& r) { return contains(r, scissor); });
      if (holder != s.on_screen.end()) {
        if (cmd.ElemCount >= 3) {
          s.pieces[static_cast<std::size_t>(holder - s.on_screen.begin())].push_back(Scratch::Piece{&cmd, 0, 0, true});
        }
        continue;
      }
      // A command whose box meets none of the rectangles (the ribbon's,
      // when only the sheet is drawn again) has no triangle that reaches one.
      bool meets = false;
      for (std::size_t r = 0; r < n; ++r) {
        s.clips[r] = intersect(scissor, s.on_screen[r]);
        meets = meets || !s.clips[r].empty();
      }
      if (!meets) continue;
      const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        float x0 = vtx[idx[i]].pos.x, x1 = x0, y0 = vtx[idx[i]].pos.y, y1 = y0;
        for (unsigned k = 1; k < 3; ++k) {
          const ImVec2 p = vtx[idx[i + k]].pos;
          x0 = std::min(x0, p.x);
          x1 = std::max(x1, p.x);
          y0 = std::min(y0, p.y);
          y1 = std::max(y1, p.y);
        }
        s.reached.clear();
        if (few) {
          // The triangle's box (box_of: a pixel wider on each side than the
          // whole pixels it reaches) meets the command's box within a
          // rectangle: told from its corners, floor(x0) - 1 < right being
          // x0 < right + 1, and ceil(x1) + 1 > left being x1 > left - 1.
          for (std::size_t r = 0; r < n; ++r) {
            const PixelRect& c = s.clips[r];
            if (!c.empty() && x0 < static_cast<float>(c.x1 + 1) && x1 > static_cast<float>(c.x0 - 1) &&
                y0 < static_cast<float>(c.y1 + 1) && y1 > static_cast<float>(c.y0 - 1)) {
              s.reached.push_back(static_cast<int>(r));
            }
          }
        } else {
          const PixelRect box = intersect(box_of(x0, y0, x1, y1), scissor);
          if (box.empty()) continue;
          for (int ty = box.y0 / tile; ty <= (box.y1 - 1) / tile; ++ty) {
            for (int tx = box.x0 / tile; tx <= (box.x1 - 1) / tile; ++tx) {
              const int r =
                  s.owner[static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx)];
              if (r >= 0 && std::find(s.reached.begin(), s.reached.end(), r) == s.reached.end()) s.reached.push_back(r);
            }
          }
        }
        for (const int r : s.reached) {
          std::vector<Scratch::Piece>& p = s.pieces[static_cast<std::size_t>(r)];
          std::vector<ImDrawIdx>& kept = s.indices[static_cast<std::size_t>(r)];
          if (p.empty() || p.back().cmd != &cmd) {
            p.push_back(Scratch::Piece{&cmd, static_cast<unsigned>(kept.size())});
          }
          kept.insert(kept.end(), idx + i, idx + i + 3);
          p.back().count += 3;
        }
      }
    }
    if (used_ == lists_.size()) lists_.push_back(std::make_unique<ImDrawList>(list._Data));
    ImDrawList* part = lists_[used_].get();
    part->_Data = list._Data;
    part->Flags = list.Flags;
    part->VtxBuffer.Data = list.VtxBuffer.Data;
    part->VtxBuffer.Size = part->VtxBuffer.Capacity = list.VtxBuffer.Size;
    // Callbacks are put in only where something is drawn after them or
    // where they end a rectangle's part: a run of the opaque fills'
    // blending switches with nothing drawn in between comes down to its
    // last (each switch changes the renderer's program).
    std::vector<const ImDrawCmd*>& held = s.held;
    held.clear();
    const auto put_held = [&held, part] {
      const bool switches = std::all_of(held.begin(), held.end(), [](const ImDrawCmd* c) {
        return c->UserCallback == &blending_off || c->UserCallback == &blending_on;
      });
      for (std::size_t i = switches && !held.empty() ? held.size() - 1 : 0; i < held.size(); ++i)
        part->CmdBuffer.push_back(*held[i]);
      held.clear();
    };
    for (std::size_t r = 0; r < n; ++r) {
      for (const Scratch::Piece& p : s.pieces[r]) {
        if (p.cmd->UserCallback != nullptr) {
          held.push_back(p.cmd);
          continue;
        }
        const PixelRect clip = intersect(intersect(scissor_of(*p.cmd, height), screen), rects[r]);
        if (clip.empty() || (p.count == 0 && !p.whole)) continue;
        ImDrawCmd piece = *p.cmd;
        // Whole pixels: the renderer turns the rectangle into this scissor box exactly.
        piece.ClipRect = ImVec4(static_cast<float>(clip.x0), static_cast<float>(clip.y0), static_cast<float>(clip.x1),
                                static_cast<float>(clip.y1));
        piece.IdxOffset = static_cast<unsigned>(part->IdxBuffer.Size);
        const ImDrawIdx* from = p.whole ? list.IdxBuffer.Data + p.cmd->IdxOffset : s.indices[r].data() + p.first;
        piece.ElemCount = p.whole ? p.cmd->ElemCount / 3 * 3 : p.count;
        part->IdxBuffer.resize(part->IdxBuffer.Size + static_cast<int>(piece.ElemCount));
        std::copy(from, from + piece.ElemCount, part->IdxBuffer.Data + piece.IdxOffset);
        triangles_ += piece.ElemCount / 3;
        put_held();
        part->CmdBuffer.push_back(piece);
      }
      put_held();
    }
    // The renderer uploads a list's vertices whole each frame: a part
    // borrows only those from the first its commands draw from to the last
    // they reach, and a part that draws nothing (the ribbon's, when only
    // the sheet is drawn again) is left out, unless it has callbacks other
    // than blending switches (a list ends blended, so they change nothing).
    unsigned first = ~0u, end = 0;
    bool draws = false, other_callbacks = false;
    for (const ImDrawCmd& c : part->CmdBuffer) {
      if (c.UserCallback != nullptr) {
        other_callbacks = other_callbacks || (c.UserCallback != &blending_off && c.UserCallback != &blending_on);
      } else if (c.ElemCount > 0) {
        draws = true;
        const ImDrawIdx* idx = part->IdxBuffer.Data + c.IdxOffset;
        first = std::min(first, c.VtxOffset);
        end = std::max(end, c.VtxOffset + static_cast<unsigned>(*std::max_element(idx, idx + c.ElemCount)) + 1);
      }
    }
    if (!draws && !other_callbacks) {
      empty_part(*part);  // kept for the next list
      continue;
    }
    if (draws) {
      part->VtxBuffer.Data = list.VtxBuffer.Data + first;
      part->VtxBuffer.Size = part->VtxBuffer.Capacity = static_cast<int>(end - first);
      for (ImDrawCmd& c : part->CmdBuffer) {
        if (c.UserCallback == nullptr) c.VtxOffset = c.VtxOffset >= first ? c.VtxOffset - first : 0;
      }
    }
    draw_calls_ += static_cast<std::size_t>(part->CmdBuffer.Size);
    pointers_.push_back(part);
    ++used_;
  }
  if (!data_) data_ = std::make_unique<ImDrawData>();
  *data_ = data;
  data_->CmdLists = pointers_.data();
  data_->CmdListsCount = static_cast<int>(pointers_.size());
  int vertices = 0, indices = 0;
  for (const ImDrawList* p : pointers_) {
    vertices += p->VtxBuffer.Size;
    indices += p->IdxBuffer.Size;
  }
  data_->TotalVtxCount = vertices;
  data_->TotalIdxCount = indices;
  return data_.get();
}

ClippedDrawData::~ClippedDrawData() {
  // The vertices were borrowed; the indices and commands are the parts' own.
  for (const std::unique_ptr<ImDrawList>& part : lists_) {
    part->VtxBuffer.Data = nullptr;
    part->VtxBuffer.Size = part->VtxBuffer.Capacity = 0;
  }
}

namespace {

// The bytes of what a frame draws outside its areas, written over those
// of the last frame: as long as they are the bytes already there, they
// are only compared, not copied (a frame of a scroll draws the same around
// the sheet as the last one, the ribbon's thousands of vertices among it).
class OutsideBytes {
 public:
  explicit OutsideBytes(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  void put(const void* from, std::size_t n) {
    if (same_ && at_ + n <= bytes_.size() && std::memcmp(bytes_.data() + at_, from, n) == 0) {
      at_ += n;
      return;
    }
    same_ = false;
    if (bytes_.size() < at_ + n) bytes_.resize(at_ + n);
    std::memcpy(bytes_.data() + at_, from, n);
    at_ += n;
  }
  // Ends the bytes where they were written to; whether they are the bytes
  // held before.
  bool finish() {
    const bool same = same_ && at_ == bytes_.size();
    bytes_.resize(at_);
    return same;
  }

 private:
  std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
  bool same_ = true;
};

template <typename T>
void append_bytes(OutsideBytes& out, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  out.put(&value, sizeof(T));
}

// Tags that keep a callback, a command and a list apart in the bytes.
enum class OutsideTag : std::uint8_t { List = 1, Callback, Command, Whole };

}  // namespace

namespace {

// drawn_outside for `areas` into `out` and, in the same pass, for `wider`
// (when given, which holds each of `areas` within one of its own) into
// `out_wider`: a triangle within the areas lies within the wider ones too.
std::pair<bool, bool> outside_of(const ImDrawData& data, const std::vector<PixelRect>& areas,
                                 const std::vector<PixelRect>* wider, int width, int height,
                                 std::vector<std::uint8_t>& out_bytes, std::vector<std::uint8_t>* wider_bytes) {
  OutsideBytes out_writer(out_bytes);
  std::optional<OutsideBytes> wider_writer;
  if (wider_bytes != nullptr) wider_writer.emplace(*wider_bytes);
  OutsideBytes& out = out_writer;
  OutsideBytes* out_wider = wider_writer ? &*wider_writer : nullptr;
  const PixelRect screen{0, 0, width, height};
  const std::uint64_t texture_changes = g_texture_changes.load(std::memory_order_relaxed);
  const auto start = [&screen, texture_changes](OutsideBytes& bytes, const std::vector<PixelRect>& set) {
    append_bytes(bytes, screen);
    for (const PixelRect& area : set) append_bytes(bytes, area);
    append_bytes(bytes, texture_changes);
  };
  const auto within = [](const std::vector<PixelRect>& set, const PixelRect& r) {
    return std::any_of(set.begin(), set.end(), [&r](const PixelRect& a) { return contains(a, r); });
  };
  start(out, areas);
  if (wider != nullptr) start(*out_wider, *wider);
  const auto both = [&out, out_wider](auto&& put) {
    put(out);
    if (out_wider != nullptr) put(*out_wider);
  };
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    both([](OutsideBytes& bytes) { append_bytes(bytes, OutsideTag::List); });
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr) {
        // A callback may change how everything after it is drawn; but the
        // blending switches around opaque fills do not change their
        // pixels, so a fill inside the areas that became large enough to be
        // drawn unblended (a jump of the selection far down) changes nothing
        // outside them.
        if (cmd.UserCallback == &blending_off || cmd.UserCallback == &blending_on) continue;
        both([&cmd](OutsideBytes& bytes) {
          append_bytes(bytes, OutsideTag::Callback);
          append_bytes(bytes, cmd.UserCallback);
          append_bytes(bytes, cmd.UserCallbackData);
        });
        continue;
      }
      const PixelRect scissor = intersect(scissor_of(cmd, height), screen);
      if (scissor.empty() || within(areas, scissor)) continue;
      const bool wider_too = wider != nullptr && !within(*wider, scissor);
      const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
      // A command whose scissor box meets none of the areas (nor the wider
      // ones, or lies within one of them) draws only outside them: it is
      // recorded whole, its indices and the vertices they reach as they
      // lie, rather than triangle by triangle.
      const auto meets = [&scissor](const std::vector<PixelRect>& set) {
        return std::any_of(set.begin(), set.end(), [&scissor](const PixelRect& a) { return overlaps(a, scissor); });
      };
      if (!meets(areas) && (!wider_too || !meets(*wider))) {
        const unsigned count = cmd.ElemCount / 3 * 3;
        if (count == 0) continue;
        const auto [low, high] = std::minmax_element(idx, idx + count);
        const unsigned first = static_cast<unsigned>(*low), reached = static_cast<unsigned>(*high) + 1 - first;
        const auto put_whole = [&](OutsideBytes& bytes) {
          append_bytes(bytes, OutsideTag::Whole);
          append_bytes(bytes, cmd.TextureId);
          append_bytes(bytes, scissor);
          append_bytes(bytes, count);
          append_bytes(bytes, first);
          append_bytes(bytes, reached);
          bytes.put(idx, count * sizeof(ImDrawIdx));
          bytes.put(vtx + first, reached * sizeof(ImDrawVert));
        };
        put_whole(out);
        if (wider_too) put_whole(*out_wider);
        continue;
      }
      bool started = false, started_wider = false;
      const auto put = [&cmd, &scissor](OutsideBytes& bytes, bool& begun, const ImDrawVert& a,
                                        const ImDrawVert& b, const ImDrawVert& c) {
        if (!begun) {
          append_bytes(bytes, OutsideTag::Command);
          append_bytes(bytes, cmd.TextureId);
          append_bytes(bytes, scissor);
          begun = true;
        }
        append_bytes(bytes, a);
        append_bytes(bytes, b);
        append_bytes(bytes, c);
      };
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const ImDrawVert& a = vtx[idx[i]];
        const ImDrawVert& b = vtx[idx[i + 1]];
        const ImDrawVert& c = vtx[idx[i + 2]];
        const PixelRect box =
            intersect(box_of(std::min({a.pos.x, b.pos.x, c.pos.x}), std::min({a.pos.y, b.pos.y, c.pos.y}),
                             std::max({a.pos.x, b.pos.x, c.pos.x}), std::max({a.pos.y, b.pos.y, c.pos.y})),
                      scissor);
        if (box.empty() || within(areas, box)) continue;
        put(out, started, a, b, c);
        if (wider_too && !within(*wider, box)) put(*out_wider, started_wider, a, b, c);
      }
    }
  }
  const bool same = out.finish();
  return {same, out_wider != nullptr && out_wider->finish()};
}

}  // namespace

bool drawn_outside(const ImDrawData& data, const std::vector<PixelRect>& areas, int width, int height,
                   std::vector<std::uint8_t>& out) {
  return outside_of(data, areas, nullptr, width, height, out, nullptr).first;
}

std::pair<bool, bool> drawn_outside(const ImDrawData& data, const std::vector<PixelRect>& areas,
                                    const std::vector<PixelRect>& wider, int width, int height,
                                    std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& out_wider) {
  return outside_of(data, areas, &wider, width, height, out, &out_wider);
}

// The framebuffer entry points, looked up once, and the scratch framebuffer
// that moved areas pass through (a blit may not read and write overlapping
// pixels of one picture).
struct KeptFramebuffer::Gl {
  PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC framebuffer_texture = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC check_status = nullptr;
  PFNGLBLITFRAMEBUFFERPROC blit = nullptr;
  bool loaded = false;
  bool failed = false;
  int width = 0;
  int height = 0;
  GLuint framebuffer = 0;
  GLuint texture = 0;

  bool load() {
    auto get = [](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
      return fn != nullptr;
    };
    loaded = get(gen_framebuffers, "glGenFramebuffers") && get(delete_framebuffers, "glDeleteFramebuffers") &&
             get(bind_framebuffer, "glBindFramebuffer") && get(framebuffer_texture, "glFramebufferTexture2D") &&
             get(check_status, "glCheckFramebufferStatus") && get(blit, "glBlitFramebuffer");
    return loaded;
  }
  void release() {
    if (framebuffer != 0) delete_framebuffers(1, &framebuffer);
    if (texture != 0) glDeleteTextures(1, &texture);
    framebuffer = texture = 0;
    width = height = 0;
  }
  bool make(int w, int h) {
    release();
    glGenTextures(1, &texture);
    gen_framebuffers(1, &framebuffer);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    bind_framebuffer(GL_FRAMEBUFFER, framebuffer);
    framebuffer_texture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = check_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    bind_framebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (!complete) {
      release();
      return false;
    }
    width = w;
    height = h;
    return true;
  }
  // Copies `from` (rows counted from the top) of one framebuffer to `to` of another.
  void copy(GLuint source, GLuint target, const PixelRect& from, const PixelRect& to) const {
    bind_framebuffer(GL_READ_FRAMEBUFFER, source);
    bind_framebuffer(GL_DRAW_FRAMEBUFFER, target);
    blit(from.x0, height - from.y1, from.x1, height - from.y0, to.x0, height - to.y1, to.x1, height - to.y0,
         GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
};

namespace {

// The back buffer's pixels, to see whether a swap keeps them.
std::vector<std::uint8_t> read_back_buffer(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace

namespace {

// Moves an area of the back buffer by its scroll. Straight up, down or
// across, it is copied within the back buffer in bands no thicker than
// the scroll, each read before anything is written over it (a copy
// within one picture must not overlap itself): a copy between pictures
// of one format, which a software rasteriser does as plain row copies.
// Even a band a pixel thick costs less than the way through the scratch
// framebuffer (on llvmpipe a band of 1440 pixels took 1.2 to 1.5 µs, and
// 256 of them 0.3 ms, where the scratch took 1.9 ms; at 3840 × 2160 a
// notch of the grid's three panes took 2.3 ms in bands, 13.7 through the
// scratch, whose copies are drawn as a shaded blit). A move along both
// axes goes through the scratch framebuffer.
template <typename Gl>
void move_area(const Gl& gl, const FramePlan::Move& m) {
  const PixelRect& to = m.area;
  const int along = m.dx == 0 ? std::abs(m.dy) : std::abs(m.dx);
  const int extent = m.dx == 0 ? to.y1 - to.y0 : to.x1 - to.x0;
  if ((m.dx != 0 && m.dy != 0) || along == 0) {
    const PixelRect from = shifted(to, -m.dx, -m.dy);
    gl.copy(0, gl.framebuffer, from, from);
    gl.copy(gl.framebuffer, 0, from, to);
    return;
  }
  // Bands of the destination, starting on the side the picture moves towards.
  const bool forward = (m.dx == 0 ? m.dy : m.dx) < 0;
  for (int k = 0; k * along < extent; ++k) {
    const int start = forward ? k * along : extent - (k + 1) * along;
    const int a = std::max(start, 0), b = std::min(start + along, extent);
    const PixelRect band = m.dx == 0 ? PixelRect{to.x0, to.y0 + a, to.x1, to.y0 + b}
                                     : PixelRect{to.x0 + a, to.y0, to.x0 + b, to.y1};
    gl.copy(0, 0, shifted(band, -m.dx, -m.dy), band);
  }
}

}  // namespace

KeptFramebuffer::KeptFramebuffer() : gl_(std::make_unique<Gl>()) {}
KeptFramebuffer::~KeptFramebuffer() = default;

void KeptFramebuffer::release() {
  if (gl_->loaded) gl_->release();
  damage_.forget();
  outside_known_ = false;
}

namespace {

// Whether drawing `plan`'s changes of `data`, cut out as `clipped`, costs
// more than drawing it whole on a `width` × `height` framebuffer.
bool costs_more_kept(const ImDrawData& data, const FramePlan& plan, const ClippedDrawData& clipped, int width,
                     int height) {
  std::uint64_t redrawn = 0, moved = 0;
  for (const PixelRect& r : plan.redraw) redrawn += static_cast<std::uint64_t>(area_of(r));
  for (const FramePlan::Move& m : plan.moves) moved += static_cast<std::uint64_t>(area_of(m.area));
  std::size_t calls = 0;
  for (int l = 0; l < data.CmdListsCount; ++l) calls += static_cast<std::size_t>(data.CmdLists[l]->CmdBuffer.Size);
  return drawing_whole_costs_less(clipped.draw_calls(), redrawn, moved, calls,
                                  static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height));
}

}  // namespace

bool KeptFramebuffer::draw_with(ImDrawData* data, int width, int height, void (*render)(void*, ImDrawData*),
                                void* user) {
  Gl& gl = *gl_;
  // What this frame draws outside the sheet's area is not worked out.
  outside_known_ = false;
  if (gl.failed || width <= 0 || height <= 0) return false;
  if (!gl.loaded && !gl.load()) {
    gl.failed = true;
    return false;
  }
  // The picture is kept in the window's back buffer itself, where the
  // frames are drawn as they are without keeping: a framebuffer object
  // counts its rows the other way, and the same triangles drawn there may
  // round an edge's colour otherwise. That needs a swap that leaves the
  // back buffer as it was (a software rasteriser's copy to the window
  // does): checked once, on the second frame, and never kept again if not.
  // Kept pictures are compared pixel for pixel: a window drawn at another
  // scale than its framebuffer's is drawn whole.
  if (data->FramebufferScale.x != 1 || data->FramebufferScale.y != 1 || data->DisplayPos.x != 0 ||
      data->DisplayPos.y != 0) {
    return false;
  }
  if (!swap_kept_picture(width, height)) return false;
  if (gl.width != width || gl.height != height) {
    damage_.forget();
    if (!gl.make(width, height)) {
      gl.failed = true;
      return false;
    }
  }
  // Until the swap is known to keep the picture, each frame is drawn whole.
  if (!swap_keeps_) damage_.forget();
  const FramePlan plan = damage_.plan(*data, width, height);
  // The changes cut out of the frame; drawn whole instead when that costs less.
  bool clipped = false;
  bool whole = plan.whole;
  if (!whole && !plan.redraw.empty()) {
    clipped_.cut(*data, plan.redraw, width, height);
    clipped = true;
    if (costs_more_kept(*data, plan, clipped_, width, height)) {
      whole = true;
      clipped = false;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
  pixels_redrawn_ = 0;
  moves_ = 0;
  if (whole) {
    glClear(GL_COLOR_BUFFER_BIT);
    render(user, data);
    pixels_redrawn_ = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  } else if (clipped) {
    for (const FramePlan::Move& m : plan.moves) move_area(gl, m);
    gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
    moves_ = static_cast<int>(plan.moves.size());
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : plan.clear) {
      glScissor(r.x0, height - r.y1, r.x1 - r.x0, r.y1 - r.y0);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    render(user, clipped_.get());
    for (const PixelRect& r : plan.redraw) pixels_redrawn_ += static_cast<std::uint64_t>(area_of(r));
  } else {
    for (const FramePlan::Move& m : plan.moves) move_area(gl, m);
    gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
    moves_ = static_cast<int>(plan.moves.size());
  }
  note_drawn(width, height);
  return true;
}

bool KeptFramebuffer::swap_kept_picture(int width, int height) {
  if (!swap_checked_.empty() && (checked_width_ != width || checked_height_ != height)) {
    swap_checked_.clear();  // resized in between: checked again later
    frames_ = 0;
  }
  if (!swap_checked_.empty()) {
    const bool kept = read_back_buffer(width, height) == swap_checked_;
    swap_checked_.clear();
    swap_keeps_ = kept;
    if (!kept) {
      gl_->failed = true;
      damage_.forget();
      outside_known_ = false;
      return false;
    }
  }
  return true;
}

void KeptFramebuffer::note_drawn(int width, int height) {
  if (!swap_keeps_ && ++frames_ == 2) {
    swap_checked_ = read_back_buffer(width, height);
    checked_width_ = width;
    checked_height_ = height;
  }
}

std::vector<PixelRect> areas_drawn_again(const std::vector<PixelRect>& areas, int width, int height) {
  std::vector<PixelRect> out;
  for (const PixelRect& a : areas) {
    if (a.empty()) continue;
    PixelRect t = intersect(PixelRect{a.x0 - kAreaMargin, a.y0 - kAreaMargin, a.x1 + kAreaMargin, a.y1 + kAreaMargin},
                            PixelRect{0, 0, width, height});
    if (t.empty()) continue;
    for (auto other = out.begin(); other != out.end();) {
      if (overlaps(*other, t)) {
        t = PixelRect{std::min(t.x0, other->x0), std::min(t.y0, other->y0), std::max(t.x1, other->x1),
                      std::max(t.y1, other->y1)};
        out.erase(other);
        other = out.begin();  // the joined one may reach others now
      } else {
        ++other;
      }
    }
    out.push_back(t);
  }
  return out;
}

void KeptFramebuffer::note_outside(const ImDrawData& data, int width, int height, const std::vector<PixelRect>& areas,
                                   const std::vector<PixelRect>& more) {
  const std::vector<PixelRect> tiles = areas_drawn_again(areas, width, height);
  if (tiles.empty() || gl_->failed) return;
  outside_known_ = true;
  more_known_ = !more.empty();
  if (more_known_) {
    std::vector<PixelRect> all = areas;
    all.insert(all.end(), more.begin(), more.end());
    drawn_outside(data, tiles, areas_drawn_again(all, width, height), width, height, outside_, outside_more_);
  } else {
    drawn_outside(data, tiles, width, height, outside_);
  }
}

bool KeptFramebuffer::within_with(ImDrawData* data, int width, int height, const std::vector<PixelRect>& areas,
                                  const std::vector<PixelRect>& more, void (*render)(void*, ImDrawData*), void* user) {
  Gl& gl = *gl_;
  area_only_ = false;
  const bool plain = data->FramebufferScale.x == 1 && data->FramebufferScale.y == 1 && data->DisplayPos.x == 0 &&
                     data->DisplayPos.y == 0;
  if (gl.failed || width <= 0 || height <= 0 || !plain || (!gl.loaded && !gl.load())) {
    outside_known_ = false;
    return false;
  }
  if (!swap_kept_picture(width, height)) return false;
  std::vector<PixelRect> tiles = areas_drawn_again(areas, width, height);
  // What lies outside the areas and `more` too is recorded as well, in the
  // same pass over the frame: when only something in `more` changed, they
  // are drawn again with the areas.
  std::vector<PixelRect> all_tiles;
  // Each written over the last frame's, which says whether it changed.
  bool same = false, more_same = false;
  if (!more.empty()) {
    std::vector<PixelRect> all = areas;
    all.insert(all.end(), more.begin(), more.end());
    all_tiles = areas_drawn_again(all, width, height);
    std::tie(same, more_same) = drawn_outside(*data, tiles, all_tiles, width, height, outside_, outside_more_);
  } else {
    same = drawn_outside(*data, tiles, width, height, outside_);
  }
  area_only_ = outside_known_ && swap_keeps_ && !tiles.empty() && same;
  if (!more.empty() && !area_only_ && outside_known_ && more_known_ && swap_keeps_ && more_same) {
    area_only_ = true;
    tiles = all_tiles;
  }
  more_known_ = !more.empty();
  outside_known_ = true;
  damage_.forget();  // the tiles' plan has not seen this frame
  moves_ = 0;
  gl.bind_framebuffer(GL_FRAMEBUFFER, 0);
  if (area_only_) {
    clipped_.cut(*data, tiles, width, height);
    glEnable(GL_SCISSOR_TEST);
    pixels_redrawn_ = 0;
    // What a fill drawn without blending covers is written over whatever
    // it held: only the rest is cleared first.
    for (const PixelRect& t : uncovered_by_fills(*data, tiles, width, height)) {
      glScissor(t.x0, height - t.y1, t.x1 - t.x0, t.y1 - t.y0);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    for (const PixelRect& t : tiles) pixels_redrawn_ += static_cast<std::uint64_t>(area_of(t));
    glDisable(GL_SCISSOR_TEST);
    render(user, clipped_.get());
  } else {
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    render(user, data);
    pixels_redrawn_ = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  }
  note_drawn(width, height);
  return true;
}

}  // namespace tabloom::gui
