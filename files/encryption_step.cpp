#include "files/encryption_step.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "base/posix_io.h"
#include "files/block_schedule.h"
#include "files/encrypted_header.h"
#include "files/file_error.h"
#include "files/input_file.h"
#include "files/integrity_tag.h"
#include "files/messages.h"
#include "files/output_file.h"
#include "files/output_name.h"
#include "files/stored_name.h"

namespace morvik::files {

EncryptionStepResult RunEncryptionStep(const EncryptionStepArgs& args, UserInterface& ui,
                                       std::size_t buffer_size) {
    if (!IsUsableCode(args.code)) {
        ui.Notice(FormatMessage(kUnusableCode, {args.code}));
        return {};
    }
    const std::optional<std::string> stored = StoredNameBytes(args.code, args.stored_name);
    if (!stored) {
        ui.Notice(FormatMessage(kNameCannotBeStored, {args.stored_name}));
        return {};
    }

    const InputFile input(args.item_path);
    EncryptionStepResult result;
    result.output_path = args.output_path;
    OutputFile output;
    do {
        // A file that appears between the check and the creation sends us to the next name.
        MakeUniqueOutputName(result.output_path, ui);
        // Whoever may not read the input may not read it encrypted: the code is handed around.
    } while (!output.Create(result.output_path, input.permissions()));

    ui.SetStatus(args.status_text);

    // The tag goes in with the header, marked incomplete: should the file ever be seen before
    // the data is complete, it is recognised as cut off.
    Header header = BuildHeader(args.code, *stored);
    const auto tag_offset = TagOffset(args.code, *stored);
    if (tag_offset) {
        const auto incomplete = EncodeIncompleteTag();
        std::copy(incomplete.begin(), incomplete.end(),
                  header.begin() + static_cast<std::ptrdiff_t>(*tag_offset));
    }
    if (!base::WriteAll(output.fd(), header.data(), header.size())) {
        throw FileError(result.output_path, errno);
    }
    const std::uint64_t total = input.Size();
    const StreamResult stream = TransformBlocks(input.fd(), args.item_path, output.fd(), args.code,
                                                TransformDirection::kEncrypt, buffer_size,
                                                [&ui, total, stop = args.stop](std::uint64_t done) {
                                                    ThrowIfStopped(stop);
                                                    ui.ShowProgress(done, total);
                                                });
    // Length and CRC are known only now.
    bool tag_written = true;
    if (tag_offset && !stream.write_failed) {
        const auto tag = EncodeTag({stream.plain_length, stream.plain_crc32});
        tag_written = base::PwriteAll(output.fd(), tag.data(), tag.size(), *tag_offset);
    }
    if (stream.write_failed || !tag_written) {
        result.outcome = FinishOutput(false, output, ui);
        return result;
    }
    // The complete file gets its name; a name taken meanwhile sends it to the next one.
    for (;;) {
        const OutputFile::KeepResult kept = output.Keep();
        if (kept != OutputFile::KeepResult::kNameTaken) {
            result.outcome = FinishOutput(kept == OutputFile::KeepResult::kKept, output, ui);
            return result;
        }
        MakeUniqueOutputName(result.output_path, ui);
        output.Rename(result.output_path);
    }
}

StepOutcome FinishOutput(bool kept, OutputFile& output, UserInterface& ui) {
    if (kept) {
        return StepOutcome::kDone;
    }
    output.Discard();
    ui.Notice(kWriteFailed);
    ui.RequestQuit();
    return StepOutcome::kWriteFailed;
}

}  // namespace morvik::files
