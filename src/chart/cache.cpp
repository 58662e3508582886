// The bounded least-recently-used caches of resolved charts and scenes.
#include "chart/cache.h"

#include <algorithm>
#include <functional>

#include "model/workbook.h"

namespace tabloom::chart {

namespace {

// The result depends on the order of the calls, because the seed is shifted and added before the
// xor: sheet 1 with chart 2 normally hashes apart from sheet 2 with chart 1.
std::size_t mix(std::size_t seed, std::size_t v) { return seed ^ (v + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2)); }

}  // namespace

// Counts capacity rather than size, since that is what stays allocated. Text with a capacity of up
// to 15 is taken to sit inside the string object and adds nothing; a capacity of 40 adds 41 with
// the terminator.
std::size_t scene_memory_bytes(const ChartScene& scene) {
  std::size_t bytes = sizeof(ChartScene) + scene.capacity() * sizeof(ChartPrim);
  for (const ChartPrim& p : scene) {
    if (const auto* l = std::get_if<Polyline>(&p)) bytes += l->points.capacity() * sizeof(Point);
    else if (const auto* g = std::get_if<Polygon>(&p)) bytes += g->points.capacity() * sizeof(Point);
    else if (const auto* t = std::get_if<Text>(&p)) bytes += t->text.capacity() > 15 ? t->text.capacity() + 1 : 0;
  }
  return bytes;
}

// Covers the same fields as Key's equality, so a field added to Key belongs here too. Pointers are
// hashed by address and never followed.
std::size_t ChartCache::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<const void*>{}(k.workbook);
  h = mix(h, k.sheet);
  h = mix(h, k.chart);
  h = mix(h, std::hash<float>{}(k.width));
  h = mix(h, std::hash<float>{}(k.height));
  return mix(h, std::hash<const void*>{}(k.measure));
}

// The caller holds the mutex. A stale entry is erased on sight and counted as a miss, so the
// caller computes the value again and inserts it.
template <class T>
std::shared_ptr<const T> ChartCache::Lru<T>::find(const Key& key, const model::Chart& chart) {
  const auto it = index.find(key);
  if (it == index.end()) {
    ++stats.misses;
    return nullptr;
  }
  // A snapshot that died and whose address was reused is another snapshot;
  // a chart record edited outside the snapshot is another chart.
  if (it->second->owner.expired() || !(it->second->chart == chart)) {
    erase(it->second);
    ++stats.misses;
    return nullptr;
  }
  // Splicing moves the node without invalidating its iterator, so the index needs no update.
  order.splice(order.begin(), order, it->second);
  ++stats.hits;
  return it->second->value;
}

// The key and byte count are read from the node itself, so the node has to go last.
template <class T>
void ChartCache::Lru<T>::erase(typename std::list<Entry>::iterator it) {
  stats.bytes -= it->bytes;
  index.erase(it->key);
  order.erase(it);
  stats.entries = order.size();
}

template <class T>
void ChartCache::Lru<T>::insert(const ChartCacheLimits& limits, const Key& key, const WorkbookRef& owner,
                                const model::Chart& chart, std::shared_ptr<const T> value, std::size_t bytes) {
  // A result that can't fit is refused before anything is evicted for it.
  if (bytes > limits.max_entry_bytes || bytes > limits.max_bytes || limits.max_entries == 0) return;
  // Two threads may miss on the same key and both compute it; the later one replaces the earlier,
  // because emplace below would not overwrite an existing index entry.
  if (const auto it = index.find(key); it != index.end()) erase(it->second);
  // Entries of snapshots that are gone are dropped first.
  for (auto it = order.begin(); it != order.end();) {
    const auto next = std::next(it);
    if (it->owner.expired()) erase(it);
    it = next;
  }
  // Makes room before adding: with 64 entries allowed and 64 held, one goes. It ends at the latest
  // on an empty list, where the size check above guarantees a fit.
  while (!order.empty() && (order.size() >= limits.max_entries || stats.bytes + bytes > limits.max_bytes)) {
    erase(std::prev(order.end()));
  }
  order.push_front(Entry{key, owner, chart, std::move(value), bytes});
  index.emplace(key, order.begin());
  stats.bytes += bytes;
  stats.entries = order.size();
}

// Compares addresses only. An empty span drops every entry, while the hit and miss counts stay.
template <class T>
void ChartCache::Lru<T>::retain(std::span<const model::Workbook* const> current) {
  for (auto it = order.begin(); it != order.end();) {
    const auto next = std::next(it);
    if (std::find(current.begin(), current.end(), it->key.workbook) == current.end()) erase(it);
    it = next;
  }
}

// Each cache gets the full limits, so with the defaults the two together may hold 96 MiB.
ChartCache::ChartCache(ChartCacheLimits limits) : limits_(limits), resolution_limits_(limits) {}
ChartCache::ChartCache(ChartCacheLimits scene_limits, ChartCacheLimits resolution_limits)
    : limits_(scene_limits), resolution_limits_(resolution_limits) {}

void ChartCache::retain_workbooks(std::span<const model::Workbook* const> current) {
  const std::lock_guard lock(mutex_);
  resolved_.retain(current);
  scenes_.retain(current);
}
ChartCache::~ChartCache() = default;

// The lock is released while the chart is resolved, so slow work doesn't block other threads. The
// value is returned even when insert declines to keep it.
std::shared_ptr<const ResolvedChart> ChartCache::resolved(const WorkbookRef& workbook, std::size_t sheet,
                                                          const model::Chart& chart) {
  const Key key{workbook.get(), sheet, chart.id, 0, 0, nullptr};
  {
    const std::lock_guard lock(mutex_);
    if (auto hit = resolved_.find(key, chart)) return hit;
  }
  auto value = std::make_shared<const ResolvedChart>(resolve_chart(*workbook, sheet, chart));
  const std::size_t bytes = value->memory_bytes();
  const std::lock_guard lock(mutex_);
  resolved_.insert(resolution_limits_, key, workbook, chart, value, bytes);
  return value;
}

std::shared_ptr<const ChartScene> ChartCache::scene(const WorkbookRef& workbook, std::size_t sheet,
                                                    const model::Chart& chart, float width, float height,
                                                    const TextMeasure& measure) {
  const Key key{workbook.get(), sheet, chart.id, width, height, &measure};
  {
    const std::lock_guard lock(mutex_);
    if (auto hit = scenes_.find(key, chart)) return hit;
  }
  // Runs with the mutex released, because resolved() locks it again and std::mutex is not
  // recursive.
  const auto r = resolved(workbook, sheet, chart);
  auto value = std::make_shared<const ChartScene>(render_chart(chart, *r, width, height, measure));
  const std::size_t bytes = scene_memory_bytes(*value);
  const std::lock_guard lock(mutex_);
  scenes_.insert(limits_, key, workbook, chart, value, bytes);
  return value;
}

ChartCacheStats ChartCache::resolution_stats() const {
  const std::lock_guard lock(mutex_);
  return resolved_.stats;
}

ChartCacheStats ChartCache::scene_stats() const {
  const std::lock_guard lock(mutex_);
  return scenes_.stats;
}

// Also resets the counters. Results already handed out live on through their shared pointers.
void ChartCache::clear() {
  const std::lock_guard lock(mutex_);
  resolved_ = {};
  scenes_ = {};
}

}  // namespace tabloom::chart
