// A small result type: a value or an error, never an exception across a
// boundary where page input arrives.
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace quenora {

// Marks a value as an error, so that Expected picks its failure constructor even when T and E are
// the same type.
template <class E>
class Unexpected {
 public:
  explicit Unexpected(E error) : error_(std::move(error)) {}
  E& error() & { return error_; }
  E&& error() && { return std::move(error_); }
  const E& error() const& { return error_; }

 private:
  E error_;
};

template <class E>
Unexpected(E) -> Unexpected<E>;

template <class T, class E>
class [[nodiscard]] Expected {
 public:
  // Excluding Expected itself leaves copies and moves to the implicit constructors; otherwise a
  // non-const Expected could be taken for a value to build T from.
  template <class U = T, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                                  !std::is_same_v<std::decay_t<U>, Expected>>>
  Expected(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  // G may differ from E as long as E can be constructed from it.
  template <class G>
  Expected(Unexpected<G> error) : state_(std::in_place_index<1>, std::move(error).error()) {}

  // Tests the index, not the type, so it still works when T and E are equal.
  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // Check has_value() first: std::get throws std::bad_variant_access when the other alternative is
  // held.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() & { return std::get<1>(state_); }
  const E& error() const& { return std::get<1>(state_); }
  E&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

// Success without a value: default construction means success, so a function can end with return
// {}.
template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  Expected() = default;
  template <class G>
  Expected(Unexpected<G> error) : error_(std::move(error).error()), failed_(true) {}

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  E& error() & { return error_; }
  const E& error() const& { return error_; }
  E&& error() && { return std::move(error_); }

 private:
  // Exists on success too, so E must be default constructible, and error() then yields this empty
  // E instead of throwing.
  E error_{};
  bool failed_ = false;
};

}  // namespace quenora
