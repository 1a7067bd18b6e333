/*
 * Runs the operator's job without a window: main() gathers the arguments, parse() turns them into
 * Options, and run() drives the main-window controller through a ConsoleView one step at a time,
 * as an operator would click and type. After the connect step, each later step runs only when
 * stepReached() finds the view not terminated and the step keeper at or past that step. The end
 * action and destruction run on every path once the controller exists. The run counts as written
 * only when the write step leaves the view alive and adds no "Creazione flusso abortita" status
 * text.
 */
#include "batch/BatchRun.h"

#include "app/KroStepKeeper.h"
#include "app/TfrmOutput.h"
#include "batch/ConsoleView.h"
#include "core/ProductVersion.h"
#include "core/Text.h"

namespace {

// Step numbers compared with the step keeper's current step; the pocket step is 3 and has no batch
// option of its own.
constexpr int kFlowStep = 1;
constexpr int kPocketStep = 3;
constexpr int kVerifyStep = 4;
constexpr int kWriteStep = 5;
// The status text that marks a failed write; run() compares it with each text that the write step
// adds.
constexpr const char16_t* kWritingFailed = u"Creazione flusso abortita";

// Types a date into a box and leaves it.
void typeDate(TfrmOutput& controller, ConsoleView& view, const char* box,
              const std::optional<std::string>& date) {
    // An absent option leaves the box holding the proposed date; tbDataExit runs the check and the
    // counts that leaving the box would trigger.
    if (date) {
        view.setText(box, text::toWide(*date));
        controller.tbDataExit(box);
    }
}

// False once the view is terminated or there is no step keeper, so every later step is skipped;
// ">=" lets a controller already past the step continue.
bool stepReached(const TfrmOutput& controller, const ConsoleView& view, int step) {
    return !view.terminated() && controller.stepKeeper() != nullptr &&
           controller.stepKeeper()->current() >= step;
}

}  // namespace

BatchRun::BatchRun(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

const char* BatchRun::usage() {
    return "usage: ExportOrvaxBatch --flow N [--home DIR] [--from GG/MM/AAAA] [--to GG/MM/AAAA]\n"
           "                        [--answer yes|no] [--verbose]\n"
           "       ExportOrvaxBatch --help | --version\n"
           "  --flow N     0 selection flow, 1 recalled items, 2 remittances\n"
           "  --home DIR   the start-up directory holding PERCORSI.PAT (default: current)\n"
           "  --from DATE  typed into the first load-date box (default: the proposed date)\n"
           "  --to DATE    typed into the last load-date box (required for flows 0 and 1)\n"
           "  --answer     the answer to every question (default: no)\n"
           "  --verbose    the status-bar texts on standard error too\n"
           "  --help       this text;  --version  the program's name and version\n"
           "Exit status: 0 the flow was written, 1 the run failed, 2 usage error.\n";
}

// argv[0], the program name, is skipped.
int BatchRun::main(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    const std::optional<Options> options = parse(arguments);
    // Usage errors print the usage text on the error stream and exit with 2, after parse() has
    // given the reason.
    if (!options) {
        err_ << usage();
        return kUsageError;
    }
    // Help and version are answered before run(), so they never build the controller or touch the
    // database.
    if (options->help) {
        out_ << usage();
        return kWritten;
    }
    if (options->version) {
        out_ << "ExportOrvaxBatch " << ProductVersion::text() << "\n";
        return kWritten;
    }
    return run(*options);
}

// Scans from left to right. "--help" or "--version" returns at once, ignoring anything after it,
// even arguments that are not valid. Every option except "--verbose" takes the next argument as
// its value. A repeated option keeps its last value.
std::optional<BatchRun::Options> BatchRun::parse(const std::vector<std::string>& arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return options;
        }
        if (name == "--version") {
            options.version = true;
            return options;
        }
        if (name == "--verbose") {
            options.verbose = true;
            continue;
        }
        // An option at the end of the line with no value after it, or an unknown name in that
        // position, stops here; an unknown name followed by another argument consumes it and is
        // reported below.
        if (i + 1 >= arguments.size()) {
            err_ << "ExportOrvaxBatch: " << name << ": unknown option or value missing\n";
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        // Only the single characters 0 to 2 are accepted, so "3" or "01" is refused; "2" - '0'
        // gives 2.
        if (name == "--flow" && (value == "0" || value == "1" || value == "2")) {
            options.flow = value[0] - '0';
        } else if (name == "--home") {
            options.home = value;
        } else if (name == "--from") {
            options.from = value;
        } else if (name == "--to") {
            options.to = value;
        } else if (name == "--answer" && (value == "yes" || value == "no")) {
            options.answerYes = value == "yes";
        } else {
            err_ << "ExportOrvaxBatch: " << name << " " << value << ": not accepted\n";
            return std::nullopt;
        }
    }
    // flow is still -1 when "--flow" was never given.
    if (options.flow < 0) {
        err_ << "ExportOrvaxBatch: --flow is required\n";
        return std::nullopt;
    }
    // Flow 2 is the only flow accepted without "--to".
    if (options.flow != 2 && !options.to) {
        err_ << "ExportOrvaxBatch: --to is required for flows 0 and 1\n";
        return std::nullopt;
    }
    return options;
}

int BatchRun::run(const Options& options) {
    ConsoleView view(out_, err_,
                     options.answerYes ? ConsoleView::kAnswerYes : ConsoleView::kAnswerNo,
                     options.verbose);
    TfrmOutput controller(view, options.home);
    bool written = false;
    // FormCreate always runs; activation and the connect step follow only when start-up succeeded.
    controller.FormCreate();
    if (controller.started()) {
        controller.FormActivate();
    }
    if (controller.started() && !view.terminated()) {
        controller.act01_ConnectExecute();
    }
    if (stepReached(controller, view, kFlowStep)) {
        typeDate(controller, view, "tbDataIn", options.from);
        typeDate(controller, view, "tbDataOut", options.to);
        // Flow N clicks RadioButtonN+1, e.g. "--flow 0" clicks RadioButton1; the button is enabled
        // first so that the click also works for flows the window disables.
        const std::string button = "RadioButton" + std::to_string(options.flow + 1);
        view.setEnabled(button, true);
        controller.RadioButtonClick(button);
        // stepReached() above has already checked that the step keeper exists. The pocket step
        // runs only when the click left the keeper exactly at step 3.
        if (!view.terminated() && controller.stepKeeper()->current() == kPocketStep) {
            controller.act03AssTasExecute();
        }
        if (stepReached(controller, view, kVerifyStep)) {
            controller.act05VerifyExecute();
        }
        if (stepReached(controller, view, kWriteStep)) {
            // Remembers how many status texts there were, so that only texts added by the write
            // are checked.
            const size_t before = view.statusTexts().size();
            controller.act06UnloadExecute();
            written = !view.terminated();
            for (size_t i = before; i < view.statusTexts().size(); ++i) {
                written = written && view.statusTexts()[i] != kWritingFailed;
            }
        }
    }
    // Reached on every path, success or failure, so the end action and destruction always follow
    // construction.
    controller.act0EndExecute();
    controller.FormDestroy();
    return written ? kWritten : kFailed;
}
