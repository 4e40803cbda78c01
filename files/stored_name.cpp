#include "files/stored_name.h"

#include "base/name_text.h"
#include "base/text_codec.h"
#include "base/utf8.h"
#include "files/encrypted_header.h"

namespace morvik::files {

namespace {

// The CP932 bytes of name, when they read back here as name itself. Reading them back as the
// reader does catches both traps: characters that share one CP932 form come back as another
// (WAVE DASH as FULLWIDTH TILDE, MINUS SIGN as FULLWIDTH HYPHEN-MINUS, the NEC and IBM copies
// of the extensions), and CP932 bytes that happen to be valid UTF-8 (ﾃｽ is "ý") would be
// taken as UTF-8.
std::optional<std::string> Cp932ReadingBackAs(std::string_view name) {
    if (!base::IsValidUtf8(name)) {
        return std::nullopt;
    }
    std::optional<std::string> cp932 = base::ConvertText(name, "UTF-8", "CP932");
    if (!cp932 || base::NameTextFromStored(*cp932) != name) {
        return std::nullopt;
    }
    return cp932;
}

bool HoldsBackslashByte(std::string_view bytes) {
    return bytes.find('\\') != std::string_view::npos;
}

bool Carried(std::string_view code, std::string_view bytes) {
    return CheckStoredName(code, bytes) == StoredNameProblem::kNone;
}

}  // namespace

std::optional<std::string> ExactCp932Name(std::string_view name) {
    std::optional<std::string> cp932 = Cp932ReadingBackAs(name);
    if (cp932 && HoldsBackslashByte(*cp932)) {
        return std::nullopt;
    }
    return cp932;
}

std::optional<std::string> StoredNameBytes(std::string_view code, std::string_view name) {
    // Peers on Windows read the stored name as CP932, so an exact CP932 form is what they can
    // show; their bare-name rule works on bytes and would cut at a 0x5C trail byte, so such a
    // form is not exact for them. Every other name keeps its UTF-8 bytes, as earlier versions
    // stored them.
    const std::optional<std::string> exact = ExactCp932Name(name);
    const std::string preferred = exact ? *exact : std::string(name);
    if (Carried(code, preferred)) {
        return preferred;
    }
    // Which transformed bytes come out zero depends on the code and the name's bytes, so a
    // name that one form cannot carry the other usually can: a refusal, which about one Japanese
    // name in ten met with UTF-8 alone, becomes rare (bench/names counts it). A CP932 form with
    // a 0x5C byte still restores exactly here, which beats refusing the file; a form that reads
    // back as another name never goes in.
    const std::optional<std::string> other =
        exact ? std::optional<std::string>(std::string(name)) : Cp932ReadingBackAs(name);
    if (other && Carried(code, *other)) {
        return other;
    }
    return std::nullopt;
}

}  // namespace morvik::files
