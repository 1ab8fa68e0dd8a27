// What the user of the extraction page waits for with the biggest input there is: the Unicode source
// (65,535 characters) on a 24 × 24 library. One benchmark fills the input box from the source; the
// other clicks "生成->" and stops once the display box holds the 27 million units of array text, has
// painted its first screen and has scrolled to the middle and painted again. The peak resident memory
// of the process is reported with it. The goal is a display box that scrolls within a few seconds.
// Built with -DQUILLET_BENCH=ON; runs on the offscreen platform unless another is asked for.

#include "BenchSupport.h"
#include "CLargeTextEdit.h"
#include "CPickUpDlg.h"
#include "DialogBuilder.h"
#include "Prompter.h"
#include "ResourceIds.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quillet;

// Answers the open dialog with the library and stays silent otherwise; a message would mean the run
// failed, and is counted.
class BenchPrompter final : public Prompter {
public:
    QString libraryPath;
    int messages = 0;

    void showMessage(QWidget*, const QString&, MessageForm) override { ++messages; }
    void showFileError(QWidget*, const QString&) override { ++messages; }
    std::optional<QString> getOpenFileName(QWidget*, const QString&) override { return libraryPath; }
    std::optional<QString> getSaveFileName(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    SaveChoice askToSave(QWidget*, const QString&) override { return SaveChoice::Cancel; }
    std::optional<QFont> getFont(QWidget*, const QFont&) override { return std::nullopt; }
};

// The page as the main window holds it, with the library selected and the Unicode source chosen.
struct BenchPage {
    bench::BenchLibrary library{24}; // a complete library of random dots
    BenchPrompter prompter;
    QWidget window;
    CPickUpDlg* page = new CPickUpDlg(prompter, &window);
    QComboBox* sources = findControl<QComboBox>(page, pickup_ids::kIdSourceCombo);
    CLargeTextEdit* display = findControl<CLargeTextEdit>(page, pickup_ids::kIdDisplayBox);

    BenchPage() {
        prompter.libraryPath = QString::fromStdString(library.path().string());
        window.show();
        findControl<QPushButton>(page, pickup_ids::kIdSelectLibrary)->click();
        QApplication::processEvents();
    }
};

void BM_ChooseUnicodeSource(benchmark::State& state) {
    BenchPage bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.sources->setCurrentIndex(1);
        QApplication::processEvents();
        state.ResumeTiming();
        bench.sources->setCurrentIndex(0);
        QApplication::processEvents();
    }
    state.counters["input_units"] = static_cast<double>(bench.page->inputText().size());
    state.counters["peak_rss_MB"] = bench::peakResidentMegabytes();
}
BENCHMARK(BM_ChooseUnicodeSource)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GenerateUntilDisplayScrolls(benchmark::State& state) {
    BenchPage bench;
    bench.sources->setCurrentIndex(0);
    QApplication::processEvents();
    QPushButton* generate = findControl<QPushButton>(bench.page, pickup_ids::kIdGenerate);
    QScrollBar* bar = bench.display->verticalScrollBar();
    for (auto _ : state) {
        generate->click();
        QApplication::processEvents();
        bench.display->viewport()->repaint();
        bar->setValue(bar->maximum() / 2);
        bench.display->viewport()->repaint();
        if (bench.display->lineCount() != 65535 * 25 + 1 || bench.prompter.messages != 0) {
            state.SkipWithError("the display box does not hold the whole result");
            break;
        }
    }
    state.counters["display_units"] = static_cast<double>(bench.display->text().size());
    state.counters["peak_rss_MB"] = bench::peakResidentMegabytes();
}
BENCHMARK(BM_GenerateUntilDisplayScrolls)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
