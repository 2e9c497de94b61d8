// An owning pointer to a COM interface: Release on destruction, AddRef on
// copy. The WebView2 objects the shell holds and hands around live in these.
#pragma once

#include <unknwn.h>

#include <utility>

namespace quenora::host::win32 {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference to `p`.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Adopts a pointer that already carries a reference (an out parameter).
  static ComPtr adopt(T* p) {
    ComPtr result;
    result.p_ = p;
    return result;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // For an out parameter: drops what is held and gives the slot to fill.
  T** put() {
    reset();
    return &p_;
  }

  // The same object through another of its interfaces, or null.
  template <class U>
  ComPtr<U> query() const {
    ComPtr<U> result;
    if (p_) p_->QueryInterface(U::iid, reinterpret_cast<void**>(result.put()));
    return result;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace quenora::host::win32
