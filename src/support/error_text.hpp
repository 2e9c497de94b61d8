// The texts a page is answered with when a call fails are named constants
// with "{}" where a value goes ("The resource id {} is invalid."): the code
// fills them, and the page API reference lists them as they stand, so what
// the reference promises is what the code answers.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quenora {

// `text` with its "{}" replaced by `values`, in order. A "{}" left without a
// value stays as it is; the values themselves are never searched.
std::string fill_text(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace quenora
