#pragma once
// A table that enumerates in insertion order (the app's catalogue and the
// user data tables rely on that order). Lookups are by key in O(1).
// Two tables are equal when they hold the same pairs in the same order.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vell::DataContainers {

// Thrown by Add when the key is present already.
class DuplicateKeyError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

template <class K, class V>
class OrderedTable {
public:
    using Entry = std::pair<K, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;
    using iterator = typename std::vector<Entry>::iterator;

    std::size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    bool Contains(const K& key) const { return _index.contains(key); }

    const V* Find(const K& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }
    V* Find(const K& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }

    // Adds a new entry at the end; throws DuplicateKeyError when key is present.
    void Add(K key, V value) {
        if (Contains(key)) {
            throw DuplicateKeyError("An item with the same key has already been added. Key: " + KeyText(key));
        }
        _index.emplace(key, _entries.size());
        _entries.emplace_back(std::move(key), std::move(value));
    }

    // Replaces the value in place, or appends a new entry.
    void Set(const K& key, V value) {
        if (V* existing = Find(key)) {
            *existing = std::move(value);
            return;
        }
        Add(key, std::move(value));
    }

    // The value for key, appending a default-constructed one when missing.
    V& operator[](const K& key) {
        if (V* existing = Find(key)) return *existing;
        Add(key, V{});
        return _entries.back().second;
    }

    void Clear() {
        _entries.clear();
        _index.clear();
    }

    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    // Keys must not be changed through these.
    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }

    friend bool operator==(const OrderedTable& a, const OrderedTable& b) { return a._entries == b._entries; }

private:
    template <class T>
    static std::string KeyText(const T& key) {
        if constexpr (std::is_arithmetic_v<T>) {
            return std::to_string(key);
        } else {
            return std::string(key);
        }
    }

    std::vector<Entry> _entries;
    std::unordered_map<K, std::size_t> _index;
};

}  // namespace Vell::DataContainers
