// The IUnknown half of a COM object written here: a reference count that
// deletes the object with its last reference, and a QueryInterface that
// answers IUnknown, each listed interface and every interface a listed one
// extends (ICoreWebView2_2 answers for ICoreWebView2 too).
#pragma once

#include <unknwn.h>

#include <atomic>
#include <type_traits>

namespace quenora::host::win32 {

// An interface's id and the interface it extends. The WebView2 declarations
// carry both (`iid`, `base`); a system interface a test implements gets a
// specialization next to it.
template <class Interface>
struct com_interface {
  static const IID& iid() { return Interface::iid; }
  using base = typename Interface::base;
};

namespace detail {

// Whether `iid` names `Interface` or one of the interfaces it extends.
template <class Interface>
bool names_interface(REFIID iid) {
  if constexpr (std::is_same_v<Interface, IUnknown>) {
    return false;
  } else {
    return IsEqualIID(iid, com_interface<Interface>::iid()) ||
           names_interface<typename com_interface<Interface>::base>(iid);
  }
}

template <class First, class...>
struct first_of {
  using type = First;
};

}  // namespace detail

template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *out = static_cast<typename detail::first_of<Interfaces...>::type*>(this);
    } else {
      (void)((detail::names_interface<Interfaces>(iid) &&
              (*out = static_cast<Interfaces*>(this)) != nullptr) ||
             ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace quenora::host::win32
