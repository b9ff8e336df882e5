#pragma once
// A component's run-time value that a copy of the component does not take: a prefab instance
// starts with a fresh one (default-constructed), whatever the original was doing. Scene data
// never writes it, so it is not reflected. Reads and writes like the value itself.
#include <utility>

namespace zorbly {

template <class T>
class RunState {
 public:
  RunState() = default;
  RunState(T v) : value_(std::move(v)) {}
  RunState(const RunState&) : value_() {}
  RunState& operator=(const RunState&) {
    value_ = T();
    return *this;
  }
  RunState& operator=(T v) {
    value_ = std::move(v);
    return *this;
  }

  T& get() { return value_; }
  const T& get() const { return value_; }
  operator T&() { return value_; }
  operator const T&() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
};

}  // namespace zorbly
