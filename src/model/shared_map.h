// SharedMap: an ordered map whose entries are one block shared between
// copies and copied only when one of them is written. The records of a
// sheet that every edit copies (row and column records, notes, links,
// in-cell pictures) are kept in it, so an edit or an undo snapshot of a
// sheet does not copy them again.
#pragma once

#include <atomic>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

namespace tabloom::model {

// Reads never copy; the first change of a shared block copies it.
// Iterators are read-only; changes go through the mutators below or through
// mut().
template <class Key, class T, class Compare = std::less<Key>>
class SharedMap {
 public:
  using Map = std::map<Key, T, Compare>;
  using key_type = Key;
  using mapped_type = T;
  using value_type = typename Map::value_type;
  using size_type = typename Map::size_type;
  using const_iterator = typename Map::const_iterator;
  using iterator = const_iterator;
  using const_reverse_iterator = typename Map::const_reverse_iterator;

  SharedMap() = default;
  SharedMap(std::initializer_list<value_type> init) : map_(std::make_shared<Map>(init)) {}
  explicit SharedMap(Map map) : map_(std::make_shared<Map>(std::move(map))) {}

  const_iterator begin() const { return view().begin(); }
  const_iterator end() const { return view().end(); }
  const_iterator cbegin() const { return view().begin(); }
  const_iterator cend() const { return view().end(); }
  const_reverse_iterator rbegin() const { return view().rbegin(); }
  const_reverse_iterator rend() const { return view().rend(); }
  const_iterator find(const Key& key) const { return view().find(key); }
  const_iterator lower_bound(const Key& key) const { return view().lower_bound(key); }
  const_iterator upper_bound(const Key& key) const { return view().upper_bound(key); }
  size_type count(const Key& key) const { return view().count(key); }
  bool contains(const Key& key) const { return view().contains(key); }
  size_type size() const { return view().size(); }
  bool empty() const { return view().empty(); }
  const T& at(const Key& key) const { return view().at(key); }
  // The whole map, read-only.
  const Map& view() const { return map_ ? *map_ : empty_map(); }

  // Write access to the entries; the block is copied first when shared.
  Map& mut() {
    if (!map_) {
      map_ = std::make_shared<Map>();
    } else if (map_.use_count() > 1) {
      map_ = std::make_shared<Map>(*map_);
    } else {
      // The last other holder may have let go on another thread: its reads
      // happen before the writes that follow.
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *map_;
  }
  T& operator[](const Key& key) { return mut()[key]; }
  template <class... Args>
  std::pair<const_iterator, bool> emplace(Args&&... args) {
    return mut().emplace(std::forward<Args>(args)...);
  }
  template <class... Args>
  std::pair<const_iterator, bool> try_emplace(const Key& key, Args&&... args) {
    return mut().try_emplace(key, std::forward<Args>(args)...);
  }
  template <class V>
  std::pair<const_iterator, bool> insert_or_assign(const Key& key, V&& value) {
    return mut().insert_or_assign(key, std::forward<V>(value));
  }
  std::pair<const_iterator, bool> insert(const value_type& entry) { return mut().insert(entry); }
  std::pair<const_iterator, bool> insert(value_type&& entry) { return mut().insert(std::move(entry)); }
  // Erasing what is not there leaves a shared block shared.
  size_type erase(const Key& key) { return contains(key) ? mut().erase(key) : 0; }
  // Erases the entry an iterator of this map (taken before or after the
  // block was copied) points at; the iterator after it.
  const_iterator erase(const_iterator it) {
    const Key key = it->first;
    Map& map = mut();
    return map.erase(map.find(key));
  }
  // Erases the entries [first, last) of this map.
  const_iterator erase(const_iterator first, const_iterator last) {
    if (first == last) return last;
    const Key from = first->first;
    const bool to_end = last == end();
    const Key to = to_end ? from : last->first;
    Map& map = mut();
    return map.erase(map.lower_bound(from), to_end ? map.end() : map.lower_bound(to));
  }
  // Erases the entries `pred` accepts; a shared block is copied only when
  // one is found.
  template <class Pred>
  size_type erase_if(Pred pred) {
    const_iterator first = begin();
    while (first != end() && !pred(*first)) ++first;
    if (first == end()) return 0;
    const Key from = first->first;
    Map& map = mut();
    size_type erased = 0;
    for (auto it = map.lower_bound(from); it != map.end();) {
      if (pred(*it)) {
        it = map.erase(it);
        ++erased;
      } else {
        ++it;
      }
    }
    return erased;
  }
  void clear() { map_.reset(); }

  // Whether two maps hold the very same block (for tests of sharing).
  bool shares_with(const SharedMap& other) const { return map_ && map_ == other.map_; }

  bool operator==(const SharedMap& other) const { return map_ == other.map_ || view() == other.view(); }
  bool operator==(const Map& other) const { return view() == other; }

 private:
  static const Map& empty_map() {
    static const Map none;
    return none;
  }
  std::shared_ptr<Map> map_;
};

}  // namespace tabloom::model
