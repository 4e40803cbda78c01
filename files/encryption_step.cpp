#include "files/encryption_step.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/posix_io.h"
#include "files/block_schedule.h"
#include "files/encrypted_header.h"
#include "files/file_error.h"
#include "files/input_file.h"
#include "files/integrity_tag.h"
#include "files/messages.h"
#include "files/output_file.h"
#include "files/output_name.h"

namespace morvik::files {

EncryptionStepResult RunEncryptionStep(const EncryptionStepArgs& args, UserInterface& ui,
                                       WaitCursor& wait, std::size_t buffer_size) {
    if (!IsUsableCode(args.code)) {
        ui.Notice(FormatMessage(kUnusableCode, {args.code}));
        return {};
    }
    if (CheckStoredName(args.code, args.stored_name) != StoredNameProblem::kNone) {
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
    } while (!output.Create(result.output_path));

    ui.SetStatus(args.status_text);
    wait.Begin();

    const Header header = BuildHeader(args.code, args.stored_name);
    if (!base::WriteAll(output.fd(), header.data(), header.size())) {
        throw FileError(result.output_path, errno);
    }
    const std::uint64_t total = input.Size();
    const StreamResult stream = TransformBlocks(
        input.fd(), args.item_path, output.fd(), args.code, TransformDirection::kEncrypt,
        buffer_size, [&ui, total](std::uint64_t done) { ui.ShowProgress(done, total); });
    // The tag needs the data's length and CRC, known only now; it goes into the filler that
    // was written as zeros, before the file is closed.
    bool tag_written = true;
    if (const auto offset = TagOffset(args.code, args.stored_name);
        offset && !stream.write_failed) {
        const auto tag = EncodeTag({stream.plain_length, stream.plain_crc32});
        tag_written = base::PwriteAll(output.fd(), tag.data(), tag.size(), *offset);
    }
    result.outcome = FinishOutput(!stream.write_failed && tag_written, output, ui, wait);
    return result;
}

StepOutcome FinishOutput(bool written, OutputFile& output, UserInterface& ui, WaitCursor& wait) {
    if (written && output.CloseAndKeep()) {
        return StepOutcome::kDone;
    }
    output.Discard();
    ui.Notice(kWriteFailed);
    ui.RequestQuit();
    wait.End();
    return StepOutcome::kWriteFailed;
}

}  // namespace morvik::files
