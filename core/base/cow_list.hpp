#pragma once

// A list value whose copies share storage until one of them is written.
//
// The application copies and compares the whole project on every edit, so its lists (clips,
// assets, grants) must copy in constant time and compare quickly when only a little changed.
// Elements live in fixed-size chunks that copies share; writing one element copies only the
// chunk table and that chunk, and equality skips chunks that are still shared.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace quorvale {

template <class T>
class CowList {
  static constexpr std::size_t chunkSize = 64;
  using Chunk = std::vector<T>;
  // Storage is written only while this list is its sole holder (use count 1).
  using Table = std::vector<std::shared_ptr<Chunk>>;

 public:
  using value_type = T;
  using size_type = std::size_t;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const CowList* list, std::size_t index) : list_(list), index_(index) {}
    reference operator*() const { return (*list_)[index_]; }
    pointer operator->() const { return &(*list_)[index_]; }
    reference operator[](difference_type n) const {
      return (*list_)[index_ + static_cast<std::size_t>(n)];
    }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      auto old = *this;
      ++index_;
      return old;
    }
    const_iterator& operator--() {
      --index_;
      return *this;
    }
    const_iterator operator--(int) {
      auto old = *this;
      --index_;
      return old;
    }
    const_iterator& operator+=(difference_type n) {
      index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    auto operator<=>(const const_iterator& other) const { return index_ <=> other.index_; }

   private:
    const CowList* list_ = nullptr;
    std::size_t index_ = 0;
  };

  CowList() = default;
  CowList(std::initializer_list<T> values) { assign(std::vector<T>(values)); }
  explicit CowList(std::vector<T> values) { assign(std::move(values)); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return (*(*table_)[i / chunkSize])[i % chunkSize]; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size_ - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

  // Replaces the whole list (structural edits build a new vector and assign it).
  void assign(std::vector<T> values) {
    auto table = std::make_shared<Table>();
    table->reserve((values.size() + chunkSize - 1) / chunkSize);
    for (std::size_t start = 0; start < values.size(); start += chunkSize) {
      const std::size_t stop = std::min(values.size(), start + chunkSize);
      table->push_back(std::make_shared<Chunk>(
          std::make_move_iterator(values.begin() + static_cast<std::ptrdiff_t>(start)),
          std::make_move_iterator(values.begin() + static_cast<std::ptrdiff_t>(stop))));
    }
    size_ = values.size();
    table_ = std::move(table);
  }

  // Changes one element in place; only its chunk stops being shared.
  template <class Fn>
  void modify(std::size_t i, Fn&& fn) {
    Chunk& chunk = writableChunk(i / chunkSize);
    std::forward<Fn>(fn)(chunk[i % chunkSize]);
  }
  void set(std::size_t i, T value) {
    modify(i, [&](T& element) { element = std::move(value); });
  }

  void push_back(T value) {
    if (size_ % chunkSize == 0) {
      // A list built element by element copies its chunk table only while it shares it.
      if (table_.use_count() != 1) table_ = std::make_shared<Table>(*table_);
      table_->push_back(std::make_shared<Chunk>());
    }
    Chunk& last = writableChunk(table_->size() - 1);
    last.reserve(chunkSize);
    last.push_back(std::move(value));
    ++size_;
  }

  void clear() {
    table_ = emptyTable();
    size_ = 0;
  }

  // Lists that still share their storage are equal without looking at the elements.
  friend bool operator==(const CowList& a, const CowList& b) {
    if (a.size_ != b.size_) return false;
    if (a.table_ == b.table_) return true;
    for (std::size_t c = 0; c < a.table_->size(); ++c) {
      const auto& left = (*a.table_)[c];
      const auto& right = (*b.table_)[c];
      if (left != right && !(*left == *right)) return false;
    }
    return true;
  }

 private:
  static const std::shared_ptr<Table>& emptyTable() {
    static const std::shared_ptr<Table> empty = std::make_shared<Table>();
    return empty;
  }

  Chunk& writableChunk(std::size_t c) {
    // The table and the chunk are copied unless this list is their only holder.
    if (table_.use_count() != 1) table_ = std::make_shared<Table>(*table_);
    auto& table = *table_;
    if (table[c].use_count() != 1) table[c] = std::make_shared<Chunk>(*table[c]);
    return *table[c];
  }

  std::shared_ptr<Table> table_ = emptyTable();
  std::size_t size_ = 0;
};

}  // namespace quorvale

template <class T>
struct std::hash<quorvale::CowList<T>> {
  std::size_t operator()(const quorvale::CowList<T>& list) const noexcept {
    std::size_t seed = std::hash<std::size_t>{}(list.size());
    for (const T& element : list)
      seed ^= std::hash<T>{}(element) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
  }
};
