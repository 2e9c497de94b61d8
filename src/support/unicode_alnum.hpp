// Whether a code point is a Unicode letter or digit, as event names count
// them: the Alphabetic property, or a numeric general category (Nd, Nl, No).
//
// The answer comes from a range table generated from the Unicode Character
// Database (scripts/gen_unicode_alnum.py writes unicode_alnum_table.inc), so
// the program needs no Unicode library on any platform.
#pragma once

namespace quenora {

// False for anything beyond U+10FFFF and for surrogates.
bool is_unicode_alphanumeric(char32_t code_point);

}  // namespace quenora
