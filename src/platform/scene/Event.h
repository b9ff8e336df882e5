#pragma once
// Multicast delegate lists. A member delegate is identified by its target and method, so the
// same handler can be added twice (and then runs twice) and removed again (the last match).
// Raising walks a snapshot; delegates whose target was destroyed are skipped and pruned.
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/scene/Object.h"

namespace zorbly {

template <class... Args>
class Event {
 public:
  using Token = unsigned long long;

  template <class T, class M>
  void Add(T* target, M method) {
    static_assert(std::is_member_function_pointer_v<M>, "Add(target, &Type::Method)");
    Entry e;
    e.target = target;
    if constexpr (std::is_base_of_v<Object, T>) e.alive = target->handle();
    static_assert(sizeof(M) <= sizeof(e.method), "member pointer too large");
    std::memcpy(e.method, &method, sizeof(M));
    e.methodSize = sizeof(M);
    e.fn = [target, method](Args... args) { (target->*method)(args...); };
    entries_.push_back(std::move(e));
  }

  template <class T, class M>
  void Remove(T* target, M method) {
    unsigned char key[sizeof(Entry::method)] = {};
    std::memcpy(key, &method, sizeof(M));
    auto& v = entries_;
    for (size_t i = v.size(); i-- > 0;) {
      if (v[i].target == target && v[i].methodSize == sizeof(M) && std::memcmp(v[i].method, key, sizeof(M)) == 0) {
        v.erase(v.begin() + static_cast<long>(i));
        return;
      }
    }
  }

  // Free functions and lambdas: removal goes by the returned token. An optional owner makes
  // the delegate lapse with it.
  Token Add(std::function<void(Args...)> fn, const Object* owner = nullptr) {
    Entry e;
    e.token = ++nextToken_;
    if (owner) e.alive = owner->handle();
    e.fn = std::move(fn);
    Token t = e.token;
    entries_.push_back(std::move(e));
    return t;
  }
  void Remove(Token token) {
    auto& v = entries_;
    for (size_t i = v.size(); i-- > 0;)
      if (v[i].token == token) {
        v.erase(v.begin() + static_cast<long>(i));
        return;
      }
  }

  void Raise(Args... args) {
    if (entries_.empty()) return;
    std::vector<Entry> snapshot = entries_;
    bool dead = false;
    for (auto& e : snapshot) {
      if (e.alive && !e.alive->ptr) {
        dead = true;
        continue;
      }
      e.fn(args...);
    }
    if (dead) Prune();
  }
  void operator()(Args... args) { Raise(args...); }

  // Live subscribers only.
  size_t Count() const {
    size_t n = 0;
    for (auto& e : entries_)
      if (!e.alive || e.alive->ptr) ++n;
    return n;
  }
  bool HasSubscribers() const { return Count() > 0; }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    const void* target = nullptr;
    std::shared_ptr<ObjectHandle> alive;
    unsigned char method[16] = {};
    size_t methodSize = 0;
    Token token = 0;
    std::function<void(Args...)> fn;
  };
  void Prune() {
    auto& v = entries_;
    for (size_t i = v.size(); i-- > 0;)
      if (v[i].alive && !v[i].alive->ptr) v.erase(v.begin() + static_cast<long>(i));
  }
  std::vector<Entry> entries_;
  Token nextToken_ = 0;
};

}  // namespace zorbly
