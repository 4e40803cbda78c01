#pragma once

#include <string_view>

namespace morvik::keys {

// The 78 characters from which every public key code is built. Every code ever registered and
// every code typed into a recipient dialog was derived with this table: changing one character
// or the order makes all of them unmatchable. Never change it.
//
// Only the entries at even indices can appear in a code (an entry is chosen as (2 * v) mod 78),
// so the even slots hold the characters that are easiest to read aloud and retype. Space, the
// double quote and the apostrophe are absent, and so are the look-alikes 0 O o 1 l I | and
// the punctuation that disappears in running text.
inline constexpr std::string_view kCodeTable =
    "A#B$C%D&E(F)G*H+J-K/L<M=N>P?Q@R[S]T_U{V}W~XYZ!abcdefghijkmnpqrstuvwxyz23456789";

// The 13-character signature text mixed into every check string. The first 13 bytes of every
// encrypted file are this text transformed with itself, and that is how encrypted files are
// recognised. Never change it.
inline constexpr std::string_view kSignatureText = "MORVIK-ANGO-1";

static_assert(kCodeTable.size() == 78);
static_assert(kSignatureText.size() == 13);

}  // namespace morvik::keys
