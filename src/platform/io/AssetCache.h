#pragma once
// One cache per kind of loaded asset (animation clips, controllers, sounds), and the common way
// scene data names such an asset. Include from .cpp files only (it pulls in the JSON library).
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/io/Json.h"
#include "platform/scene/Reflection.h"

namespace zorbly {

template <class Ptr>
class AssetCache {
 public:
  // The cached entry for `key`, or the one `make` builds. Failures (null) are kept too, so a
  // broken asset is reported once rather than on every use.
  Ptr GetOrLoad(const std::string& key, const std::function<Ptr()>& make) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = cache_.find(key);
      if (it != cache_.end()) return it->second;
    }
    Ptr p = make();
    std::lock_guard<std::mutex> lock(mutex_);
    cache_[key] = p;
    return p;
  }
  void Put(const std::string& key, Ptr p) {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_[key] = std::move(p);
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    cache_.clear();
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Ptr, std::less<>> cache_;
};

// How scene data names an asset: null, "name", {member: "name"}, or an inline definition
// (recognised by `isInline`, built by `parseInline`).
template <class Ptr>
struct AssetFieldReader {
  const char* member;       // "clip", "controller"
  const char* what;         // "animation clip", for messages
  const char* inlineWhat;   // what an inline definition is called in messages
  const char* expected;     // the accepted forms, for the error message
  std::function<bool(const Json&)> isInline;
  std::function<Ptr(const Json&, std::string* err)> parseInline;
  std::function<Ptr(std::string_view)> load;

  bool Read(const Json& j, Ptr& v, LoadContext& ctx) const {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    std::string name;
    if (j.is_string()) {
      name = j.get<std::string>();
    } else if (const Json* c = Member(j, member); c && c->is_string()) {
      name = c->get<std::string>();
    } else if (j.is_object() && isInline(j)) {
      std::string err;
      v = parseInline(j, &err);
      if (!v) ctx.Error(std::string("bad inline ") + inlineWhat + ": " + err);
      return v != nullptr;
    } else {
      ctx.Error(std::string("expected ") + expected);
      return false;
    }
    v = load(name);
    if (!v) ctx.Error(std::string(what) + " \"" + name + "\" does not load");
    return v != nullptr;
  }
};

}  // namespace zorbly
