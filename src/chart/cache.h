// Caches in front of the pure chart functions: resolved charts keyed by
// (workbook snapshot, sheet, chart) and scenes keyed by (snapshot, sheet,
// chart, size, text measure). A new snapshot misses by identity, so nothing
// needs invalidating; a chart record that differs from the one cached (a
// dialog's preview of an edit) misses too. Entries are bounded in count and
// bytes and evicted least recently used. Safe to share between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

#include "chart/render.h"
#include "chart/resolve.h"
#include "model/chart.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::chart {

// Bytes a scene holds: the list and every point list and text.
std::size_t scene_memory_bytes(const ChartScene& scene);

struct ChartCacheLimits {
  std::size_t max_entries = 64;
  std::size_t max_bytes = 48u << 20;
  std::size_t max_entry_bytes = 12u << 20;  // larger results are handed out but not kept
};

struct ChartCacheStats {
  std::size_t hits = 0;
  std::size_t misses = 0;
  std::size_t entries = 0;
  std::size_t bytes = 0;
};

class ChartCache {
 public:
  using WorkbookRef = std::shared_ptr<const model::Workbook>;

  explicit ChartCache(ChartCacheLimits limits = {});
  // Scenes and resolved charts each with their own bounds.
  ChartCache(ChartCacheLimits scene_limits, ChartCacheLimits resolution_limits);
  ~ChartCache();
  ChartCache(const ChartCache&) = delete;
  ChartCache& operator=(const ChartCache&) = delete;

  std::shared_ptr<const ResolvedChart> resolved(const WorkbookRef& workbook, std::size_t sheet, const model::Chart& chart);
  // The measure's address is part of the key: a measure must keep its
  // metrics for as long as it lives.
  std::shared_ptr<const ChartScene> scene(const WorkbookRef& workbook, std::size_t sheet, const model::Chart& chart,
                                          float width, float height, const TextMeasure& measure);

  // Forgets everything made from any other snapshot than these: the open
  // documents' current ones. A closed document's charts and those of the
  // snapshots an edit replaced go at once instead of waiting for eviction.
  void retain_workbooks(std::span<const model::Workbook* const> current);

  ChartCacheStats resolution_stats() const;
  ChartCacheStats scene_stats() const;
  void clear();

 private:
  struct Key {
    const void* workbook = nullptr;
    std::size_t sheet = 0;
    std::uint32_t chart = 0;
    float width = 0;
    float height = 0;
    const void* measure = nullptr;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  template <class T>
  struct Lru {
    struct Entry {
      Key key;
      std::weak_ptr<const model::Workbook> owner;
      model::Chart chart;
      std::shared_ptr<const T> value;
      std::size_t bytes = 0;
    };
    std::list<Entry> order;  // most recent first
    std::unordered_map<Key, typename std::list<Entry>::iterator, KeyHash> index;
    ChartCacheStats stats;

    std::shared_ptr<const T> find(const Key& key, const model::Chart& chart);
    void insert(const ChartCacheLimits& limits, const Key& key, const WorkbookRef& owner, const model::Chart& chart,
                std::shared_ptr<const T> value, std::size_t bytes);
    void erase(typename std::list<Entry>::iterator it);
    void retain(std::span<const model::Workbook* const> current);
  };

  ChartCacheLimits limits_;
  ChartCacheLimits resolution_limits_;
  mutable std::mutex mutex_;
  Lru<ResolvedChart> resolved_;
  Lru<ChartScene> scenes_;
};

}  // namespace tabloom::chart
