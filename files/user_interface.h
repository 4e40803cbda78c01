#pragma once

#include "files/person_dialogs.h"
#include "files/progress_reports.h"

namespace morvik::files {

// Everything a person sees or answers while a command runs reaches the core through this
// interface, in two kinds: reports, which never wait, and the dialogs, which wait for the
// person. The GUI implements it with real windows; tests use a scripted fake that records
// every call. A command may run on a worker thread; it then talks to the person through
// UiThreadForwarder (files/ui_thread.h), which posts the reports and waits only for dialogs.
class UserInterface : public ProgressReports, public PersonDialogs {};

}  // namespace morvik::files
