#include "files/restore_step.h"

#include <climits>

#include "base/name_text.h"
#include "base/temp_owner.h"
#include "files/block_schedule.h"
#include "files/encrypted_header.h"
#include "files/file_tests.h"
#include "files/input_file.h"
#include "files/integrity_tag.h"
#include "files/messages.h"
#include "files/output_file.h"
#include "files/paths.h"

namespace morvik::files {

namespace {

std::string AfterLastSeparator(std::string_view name) {
    const std::size_t separator = name.find_last_of("\\/:");
    return std::string(separator == std::string_view::npos ? name : name.substr(separator + 1));
}

}  // namespace

std::string BareStoredName(std::string_view stored_name) {
    // Cut in the text, not in the bytes: in CP932 a 0x5C byte may be the second half of a
    // character (予, ソ, 表), and cutting there would lose the start of the name. In UTF-8 a
    // byte below 0x80 is always a character of its own.
    std::string bare = AfterLastSeparator(base::NameTextFromStored(stored_name));
    // A half-width katakana takes one byte in CP932 and three in UTF-8: a long name from
    // Windows may come out longer than a file name can be here. Its bytes, which always fit,
    // still restore the file.
    if (bare.size() > NAME_MAX) {
        bare = AfterLastSeparator(stored_name);
    }
    return bare;
}

RestoreStepResult RunRestoreStep(const RestoreStepArgs& args, UserInterface& ui,
                                 std::size_t buffer_size) {
    const InputFile input(args.item_path);
    ui.SetStatus(args.status_text);

    RestoreStepResult result;
    auto refuse = [&](std::string_view notice) {
        ui.Notice(notice);
        return result;
    };

    Header header{};
    const std::size_t header_length =
        ReadFull(input.fd(), args.item_path, header.data(), header.size());
    if (!IsUsableCode(args.code) || !HeaderMatchesCode(header, header_length, args.code)) {
        return refuse(kCannotRestoreWithPassword);
    }

    // With a tag, what can be checked before anything is written is checked now.
    const TagReading tag = ReadTag(header, args.code);
    const std::string not_verified = FormatMessage(kRestoreNotVerified, {args.item_path});
    if (tag.state == TagState::kDamaged || tag.state == TagState::kIncomplete ||
        (tag.state == TagState::kPresent && input.Size() != tag.tag.plain_length + kHeaderSize)) {
        return refuse(not_verified);
    }

    const std::string name = BareStoredName(ReadStoredName(header, args.code));
    const std::string& directory = args.directory.empty() ? args.current_directory : args.directory;
    result.output_path = args.directory.empty() ? name : JoinPath(args.directory, name);
    result.output_file = JoinPath(directory, name);
    // An empty name (also what a name ending in a separator leaves), "." or ".." would name
    // the directory itself or its parent. A zero byte, which only a damaged or foreign header
    // holds, would cut the name short: the file would be created under another name than the
    // one shown. A name kept for temporaries could be taken for one and removed by a later run.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos ||
        base::IsReservedForTemporaries(name)) {
        return refuse(FormatMessage(kStoredNameUnusable, {args.item_path}));
    }
    if (PathExists(result.output_file)) {
        return refuse(SameNameNotice(result.output_path));
    }
    OutputFile output;
    if (!output.Create(result.output_file, input.permissions())) {
        return refuse(SameNameNotice(result.output_path));
    }

    const std::uint64_t total = input.Size() - header_length;  // what the stream reads
    const StreamResult stream = TransformBlocks(input.fd(), args.item_path, output.fd(), args.code,
                                                TransformDirection::kDecrypt, buffer_size,
                                                [&ui, total, stop = args.stop](std::uint64_t done) {
                                                    ThrowIfStopped(stop);
                                                    ui.ShowProgress(done, total);
                                                });
    if (!stream.write_failed && tag.state == TagState::kPresent &&
        (stream.plain_length != tag.tag.plain_length ||
         stream.plain_crc32 != tag.tag.plain_crc32)) {
        output.Discard();
        return refuse(not_verified);
    }
    if (stream.write_failed) {
        result.outcome = FinishOutput(false, output, ui);
        return result;
    }
    // Only the checked file gets its name, and never over one that appeared meanwhile.
    const OutputFile::KeepResult kept = output.Keep();
    if (kept == OutputFile::KeepResult::kNameTaken) {
        output.Discard();
        return refuse(SameNameNotice(result.output_path));
    }
    result.outcome = FinishOutput(kept == OutputFile::KeepResult::kKept, output, ui);
    return result;
}

}  // namespace morvik::files
