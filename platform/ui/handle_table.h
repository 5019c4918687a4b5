// Numbered handles for the framework's objects (GDI objects, device contexts,
// menus, icons). A handle is a number that the table resolves, never a pointer
// into an object, so that a stale handle or one of another kind is refused.
//
// Used on the user-interface thread only, like the objects it holds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace norvane::platform::detail {

// All tables draw from one counter, so that no two live objects of any kind
// share a handle value.
std::uintptr_t NextHandleValue();

template <class T>
class HandleTable {
 public:
  template <class Handle>
  Handle Add(std::unique_ptr<T> object) {
    const std::uintptr_t value = NextHandleValue();
    objects_.emplace(value, std::move(object));
    return reinterpret_cast<Handle>(value);
  }

  template <class Handle>
  T* Find(Handle handle) const {
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == objects_.end() ? nullptr : it->second.get();
  }

  template <class Handle>
  std::unique_ptr<T> Remove(Handle handle) {
    auto it = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == objects_.end()) return nullptr;
    std::unique_ptr<T> object = std::move(it->second);
    objects_.erase(it);
    return object;
  }

 private:
  std::map<std::uintptr_t, std::unique_ptr<T>> objects_;
};

}  // namespace norvane::platform::detail
