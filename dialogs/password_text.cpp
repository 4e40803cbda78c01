/*
 * Converts typed text to CP932 by way of UTF-8, as a whole for the bytes and one character at a
 * time for measuring and cutting. Both of the latter count with CharacterBytes, so a cut text
 * never measures more than its limit.
 */
#include "dialogs/password_text.h"

#include <QList>

#include "keys/password_text.h"

namespace morvik::dialogs {

namespace {

// Bytes of one character in CP932: 1 or 2, and 2 for a character CP932 cannot hold.
std::size_t CharacterBytes(char32_t character) {
    const QByteArray utf8 = QString::fromUcs4(&character, 1).toUtf8();
    const std::optional<std::string> bytes = keys::Utf8ToCp932(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    return bytes ? bytes->size() : 2;
}

}  // namespace

std::optional<std::string> PasswordToCp932(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return keys::Utf8ToCp932(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::size_t Cp932Length(const QString& text) {
    std::size_t length = 0;
    for (const char32_t character : text.toUcs4()) {
        length += CharacterBytes(character);
    }
    return length;
}

QString CutToCp932Bytes(const QString& text, std::size_t max_bytes) {
    std::size_t length = 0;
    QString kept;
    for (const char32_t character : text.toUcs4()) {
        length += CharacterBytes(character);
        // Stopping, not skipping, keeps the result a prefix: with a limit of 4, widths 1, 2, 2, 1
        // sum to 1, 3, 5, and two characters stay.
        if (length > max_bytes) {
            break;
        }
        kept += QString::fromUcs4(&character, 1);
    }
    return kept;
}

}  // namespace morvik::dialogs
