// The commands run on a worker thread while a scripted person answers on another thread, as the
// desktop program runs them: the window's thread never waits for a file.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "commands_fixture.h"
#include "files/messages.h"
#include "files/ui_thread.h"
#include "files/worker_thread.h"
#include "support/test_ui_thread.h"

namespace morvik::files {
namespace {

using morvik::testing::ReadFile;
using morvik::testing::WriteFile;
using Strings = std::vector<std::string>;

// A scripted person who notes on which thread every call reached them.
class ThreadCheckingUi : public morvik::testing::ScriptedUi {
  public:
    std::atomic<std::thread::id> ui_thread{};
    std::atomic<int> calls_elsewhere{0};
    std::function<void()> on_question;

    void Check() {
        if (std::this_thread::get_id() != ui_thread.load()) {
            ++calls_elsewhere;
        }
    }
    void SetStatus(std::string_view text) override {
        Check();
        ScriptedUi::SetStatus(text);
    }
    void Notice(std::string_view text) override {
        Check();
        ScriptedUi::Notice(text);
    }
    bool Question(std::string_view text) override {
        Check();
        if (on_question) {
            on_question();
        }
        return ScriptedUi::Question(text);
    }
    DialogResult RunRecipientDialog(RecipientDialogData& dialog) override {
        Check();
        return ScriptedUi::RunRecipientDialog(dialog);
    }
    DialogResult RunArchiveNameDialog(ArchiveNameDialogData& dialog,
                                      const std::string& directory) override {
        Check();
        return ScriptedUi::RunArchiveNameDialog(dialog, directory);
    }
};

class OnAWorker : public morvik::testing::CommandsTest {
  protected:
    OnAWorker() { person_.ui_thread = ui_thread_.id(); }

    // Runs a drop on the worker with the person answering on the UI thread; waits for it.
    void DropOnWorker(const std::vector<std::string>& paths) {
        std::promise<void> finished;
        ASSERT_TRUE(worker_.Start(
            [&](const StopToken& stop) {
                UiThreadForwarder forwarder(person_, ui_thread_, &stop);
                FileCommands({forwarder, archiver_, profile_, kOwner, &stop})
                    .Drop(mode_, options_, places_, paths);
            },
            [&] { finished.set_value(); }));
        finished.get_future().wait();
        worker_.Wait();
        // Posted calls still on their way are run before the person's record is read.
        ui_thread_.Call([] {});
    }

    ThreadCheckingUi person_;
    morvik::testing::TestUiThread ui_thread_;
    WorkerThread worker_;
};

TEST_F(OnAWorker, ARecipientDropAsksEveryQuestionOnTheUiThreadAndEndsAsOnIt) {
    mode_ = DropMode::kEncrypt;
    options_.lha_compress = true;
    options_.lha_mode = LhaMode::kOneArchive;
    WriteFile(Data("a.txt"), "a");
    WriteFile(Data("b.txt"), "b");
    WriteFile(Cwd("ALL.LZH"), std::string("\0\0-lh0-", 7));
    person_.archive_names = {{DialogResult::kOk, "ALL.LZH"}};
    person_.questions = {true};
    person_.recipients = {{DialogResult::kOk, "Friend"}};
    DropOnWorker({Data("a.txt"), Data("b.txt")});

    EXPECT_EQ(person_.calls_elsewhere.load(), 0);
    EXPECT_EQ(
        person_.Shown(),
        (Strings{"archive name -> ok",
                 "question: " + FormatMessage(kAddAllToExistingArchive, {"ALL.LZH"}) + " -> yes",
                 "recipient: ALL.LZH |  -> ok", "status: " + Data("a.txt") + "を圧縮中...",
                 "status: " + Data("b.txt") + "を圧縮中...", "status: ALL.LZHを処理中...",
                 "status: "}));
    EXPECT_EQ(Entries(Cwd()), Strings{"ALL.AN"});
}

TEST_F(OnAWorker, ASecondCommandWhileOneRunsIsRefusedNotQueued) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};
    ASSERT_TRUE(worker_.Start([&](const StopToken&) {
        ++runs;
        released.wait();
    }));
    EXPECT_TRUE(worker_.busy());
    EXPECT_FALSE(worker_.Start([&](const StopToken&) { ++runs; }));
    release.set_value();
    worker_.Wait();
    EXPECT_FALSE(worker_.busy());
    EXPECT_TRUE(worker_.Start([&](const StopToken&) { ++runs; }));
    worker_.Wait();
    EXPECT_EQ(runs.load(), 2);
}

// Work that has finished stays busy until it is waited for: a Wait posted by its end to the UI
// thread must join that work, never a command started in between (which could be waiting for
// the UI thread itself).
TEST_F(OnAWorker, FinishedWorkIsBusyUntilWaitedFor) {
    // Says when the thread that made it ends: its thread_local objects go at its exit, after
    // the work and the finished callback.
    struct ThreadEnd {
        std::promise<void>* ended = nullptr;
        ~ThreadEnd() {
            if (ended != nullptr) {
                ended->set_value();
            }
        }
    };
    std::promise<void> thread_ended;
    ASSERT_TRUE(worker_.Start([&](const StopToken&) {
        thread_local ThreadEnd end;
        end.ended = &thread_ended;
    }));
    thread_ended.get_future().wait();
    EXPECT_TRUE(worker_.busy());
    std::atomic<int> runs{0};
    EXPECT_FALSE(worker_.Start([&](const StopToken&) { ++runs; }));
    worker_.Wait();
    EXPECT_FALSE(worker_.busy());
    EXPECT_TRUE(worker_.Start([&](const StopToken&) { ++runs; }));
    worker_.Wait();
    EXPECT_EQ(runs.load(), 1);
}

// A stop asked for while the person answers a question ends the batch before the next file:
// the file done stays done, the others are untouched.
TEST_F(OnAWorker, AStopEndsTheBatchBeforeTheNextFileAndLeavesItsInputsAlone) {
    mode_ = DropMode::kSimpleEncrypt;
    options_.delete_original = DeleteRule::kAsk;
    for (const char* name : {"a", "b", "c"}) {
        WriteFile(Data(name), name);
    }
    person_.questions = {false};
    person_.on_question = [this] { worker_.RequestStop(); };
    DropOnWorker({Data("a"), Data("b"), Data("c")});
    EXPECT_EQ(Entries(Cwd()), Strings{"a.AN"});
    EXPECT_EQ(Entries(Data()), (Strings{"a", "b", "c"}));
    EXPECT_EQ(person_.Shown().back(), "status: ");
}

// The UI thread seen through a window that notes when the first call reaches its queue.
class NotingUiThread final : public UiThread {
  public:
    explicit NotingUiThread(UiThread& inner) : inner_(inner) {}
    void Post(std::function<void()> call) override {
        inner_.Post(std::move(call));
        if (!noted_.exchange(true)) {
            first_posted_.set_value();
        }
    }
    bool IsCurrent() const override { return inner_.IsCurrent(); }
    void WaitForFirstPost() { first_posted_.get_future().wait(); }

  private:
    UiThread& inner_;
    std::atomic<bool> noted_{false};
    std::promise<void> first_posted_;
};

// What the person would see of every waiting call, asked once a stop is under way.
std::string AskEverything(UserInterface& ui) {
    std::string answers;
    answers += ui.Question("later") ? "yes " : "no ";
    RecipientDialogData recipient{"a.txt", "Friend"};
    answers += ui.RunRecipientDialog(recipient) == DialogResult::kOk ? "ok " : "cancel ";
    ArchiveNameDialogData archive{"ALL.LZH"};
    answers += ui.RunArchiveNameDialog(archive, "/") == DialogResult::kOk ? "ok " : "cancel ";
    answers += ui.OpenFile(FileToOpen::kToEncrypt, "/") ? "file" : "none";
    ui.Notice("notice");
    ui.StopNotice("stop");
    ui.FileErrorNotice("path", "reason");
    return answers;
}

// A question waiting for the UI thread when the person stops is answered No without reaching
// them, and so is every later question, dialog and notice: the work winds up without waiting.
TEST_F(OnAWorker, AStopAnswersAPendingQuestionAndEveryLaterOneAsCancel) {
    std::promise<void> release;
    ui_thread_.Post([released = release.get_future().share()] { released.wait(); });
    NotingUiThread noting(ui_thread_);
    person_.questions = {true, true};
    person_.recipients = {{DialogResult::kOk, "Friend"}};
    person_.archive_names = {{DialogResult::kOk, "ALL.LZH"}};
    person_.open_files = {"/a.txt"};
    std::string answers;
    ASSERT_TRUE(worker_.Start([&](const StopToken& stop) {
        UiThreadForwarder forwarder(person_, noting, &stop);
        answers = forwarder.Question("pending") ? "yes " : "no ";
        answers += AskEverything(forwarder);
    }));
    noting.WaitForFirstPost();
    worker_.RequestStop();
    release.set_value();
    worker_.Wait();
    ui_thread_.Call([] {});
    EXPECT_EQ(answers, "no no cancel cancel none");
    EXPECT_EQ(person_.events, Strings{});
}

// The UI thread itself stops a worker that is waiting for it and then waits for the worker,
// as the window does when it goes: the worker must not wait for the UI thread meanwhile.
TEST_F(OnAWorker, TheUiThreadCanStopAndWaitForAWorkerThatAsksIt) {
    person_.questions = {true};
    NotingUiThread noting(ui_thread_);
    bool yes = true;
    // All on the UI thread, so that the question stays queued behind this very call.
    ui_thread_.Call([&] {
        ASSERT_TRUE(worker_.Start([&](const StopToken& stop) {
            UiThreadForwarder forwarder(person_, noting, &stop);
            yes = forwarder.Question("delete?");
        }));
        noting.WaitForFirstPost();
        worker_.RequestStop();
        worker_.Wait();
    });
    ui_thread_.Call([] {});
    EXPECT_FALSE(yes);
    EXPECT_EQ(person_.events, Strings{});
}

// A person who stops while a large file streams: the step stops at its next progress report,
// the partial output goes and the input stays as it was. Large buffers keep the stream on the
// caller's thread; the default ones read and write on threads of their own, which must be
// wound up before the stop leaves the step.
struct StreamStopCase {
    const char* name;
    std::size_t buffer_size;
    DropMode mode;
    friend void PrintTo(const StreamStopCase& c, std::ostream* os) { *os << c.name; }
};

class StopWhileStreaming : public morvik::testing::CommandsTest,
                           public ::testing::WithParamInterface<StreamStopCase> {};

TEST_P(StopWhileStreaming, RemovesThePartialOutputAndLeavesTheInput) {
    const std::string big(40u << 20, 'x');
    std::string input = Data("big.bin");
    if (GetParam().mode == DropMode::kRestore) {
        input = Data("big.AN");
        MakeEncrypted(input, kOwner, "big.bin", big);
    } else {
        WriteFile(input, big);
    }
    const std::string before = ReadFile(input);
    mode_ = GetParam().mode;
    options_.delete_original = DeleteRule::kDelete;
    options_.delete_encrypted = DeleteRule::kDelete;
    StopToken stop;
    struct StoppingUi : morvik::testing::ScriptedUi {
        StopToken* stop = nullptr;
        void ShowProgress(std::uint64_t done, std::uint64_t total) override {
            ScriptedUi::ShowProgress(done, total);
            stop->RequestStop();
        }
    } person;
    person.stop = &stop;
    FileCommands({person, archiver_, profile_, kOwner, &stop, GetParam().buffer_size})
        .Drop(mode_, options_, places_, {input});
    EXPECT_EQ(person.progress_reports, 1);
    EXPECT_EQ(Entries(Cwd()), Strings{});
    EXPECT_EQ(ReadFile(input), before);
    EXPECT_FALSE(person.quit_requested);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StopWhileStreaming,
    ::testing::Values(StreamStopCase{"EncryptOnOneThread", 8u << 20, DropMode::kSimpleEncrypt},
                      StreamStopCase{"EncryptOnThreeThreads", 1u << 20, DropMode::kSimpleEncrypt},
                      StreamStopCase{"RestoreOnOneThread", 8u << 20, DropMode::kRestore},
                      StreamStopCase{"RestoreOnThreeThreads", 1u << 20, DropMode::kRestore}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace morvik::files
